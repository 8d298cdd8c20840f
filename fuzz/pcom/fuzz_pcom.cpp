// Feeds arbitrary byte streams to the PCOM reply parsers, serial and TCP, after an arbitrary
// request. Input: byte 0 picks the client and the request, bytes 1-4 the register and count,
// byte 5 how the rest is cut into reads; the rest is what the "PLC" sends. Checks that no event
// delivers more values than arrived or than the block holds, and that the clients never read
// outside what they received.
#include "../FuzzKit.h"
#include "raPComTCP.h"
#include "raPcom.h"
#include "raPcomConsts.h"

#include <memory>

using namespace tarvindo;

namespace {

using fuzzkit::Check;

qsizetype received = 0;

void CheckData(const QList<quint16> &buffer, int count, bool bits) {
  Check(buffer.size() == pcmBlockWords);
  Check(count >= 0);
  if (bits)
    Check(count <= pcmMaxBits && count <= received);
  else
    Check(count <= pcmBlockWords && count * 4 <= received);
}

void Watch(TraPComClient &client, int recordSize) {
  QObject::connect(&client, &TraPlcClient::OnReadCoils,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, true); });
  QObject::connect(&client, &TraPlcClient::OnReadInputBits,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, true); });
  QObject::connect(&client, &TraPlcClient::OnReadHoldingRegisters,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, false); });
  QObject::connect(&client, &TraPlcClient::OnReadInputRegisters,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, false); });
  QObject::connect(&client, &TraPlcClient::OnWriteResult, [](QObject *, const QList<quint16> &b, int n) {
    CheckData(b, n, false);
    Check(n == 0);
  });
  QObject::connect(&client, &TraPComClient::OnResponseError,
                   [recordSize](quint8, quint8 code, const QByteArray &r) {
                     Check(code == pcmBadReply && r.size() == recordSize);
                   });
}

void Ask(TraPComClient &client, int which, quint16 regNo, quint16 count) {
  switch (which % 8) {
  case 0:
    client.ReadCoils(regNo, count % 200);
    break;
  case 1:
    client.ReadInputBits(regNo, count % 200);
    break;
  case 2:
    client.ReadHoldingRegisters(regNo, count % 300);
    break;
  case 3:
    client.ReadInputRegisters(regNo, count % 300);
    break;
  case 4:
    client.WriteCoil(regNo, count & 1);
    break;
  case 5:
    client.WriteRegister(regNo, count);
    break;
  case 6:
    client.WriteCoils(regNo, 0, QList<bool>(count % 300, true));
    break;
  default:
    client.WriteRegisters(regNo, QList<quint16>(count % 300, 0x5555));
    break;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzkit::THead head;
  if (!fuzzkit::ReadHead(data, size, head))
    return 0;
  const bool tcp = head.Pick & 0x80;
  std::unique_ptr<TraPComClient> client;
  if (tcp)
    client = std::make_unique<fuzzkit::TOffline<TraPComTCP>>();
  else
    client = std::make_unique<fuzzkit::TOffline<TraPCom>>();
  Watch(*client, tcp ? 269 : 264);
  received = 0;
  Ask(*client, head.Pick & 0x7F, head.RegNo, head.Count);
  fuzzkit::FeedInPieces(data, fuzzkit::HeadSize, size, head.Cut % 41, received, [&](const QByteArray &piece) {
    if (tcp)
      static_cast<TraPComTCP &>(*client).ReceiveBytes(piece);
    else
      static_cast<TraPCom &>(*client).ReceiveBytes(piece);
  });
  QList<quint16> small(3, 0);
  client->ReadResponse(small);
  return 0;
}
