// Feeds arbitrary byte streams to the FINS/TCP reply parser after an arbitrary request.
// Input: byte 0 picks the request (reads, writes, the node exchange), bytes 1-4 the register
// and count, byte 5 how the rest is cut into reads; the rest is what the "server" sends. Checks
// that no event delivers more words than arrived or than were asked for, that the node answer
// comes only to the node request, and that the client never reads outside what it received.
#include "../FuzzKit.h"
#include "raFinsConsts.h"
#include "raFinsTCPClient.h"

using namespace tarvindo;
using fuzzkit::Check;

namespace {

qsizetype received = 0;
int asked = 0;
bool nodeAsked = false;

void CheckData(const QList<quint16> &buffer, int count) {
  Check(buffer.size() == fnsMaxWords);
  Check(count >= 0 && count <= asked && count * 2 <= received);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzkit::THead head;
  if (!fuzzkit::ReadHead(data, size, head))
    return 0;
  fuzzkit::TOffline<TraFinsTCPClient> client;
  received = 0;
  QObject::connect(&client, &TraPlcClient::OnReadHoldingRegisters,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n); });
  QObject::connect(&client, &TraPlcClient::OnWriteResult, [](QObject *, const QList<quint16> &b, int n) {
    CheckData(b, n);
    Check(n == 0);
  });
  for (auto signal :
       {&TraPlcClient::OnReadCoils, &TraPlcClient::OnReadInputBits, &TraPlcClient::OnReadInputRegisters})
    QObject::connect(&client, signal, [](QObject *, const QList<quint16> &, int) { Check(false); });
  QObject::connect(&client, &TraFinsTCPClient::OnResponseError,
                   [](quint16, quint16 code, const QByteArray &r) { Check(code != 0 && r.size() == 2028); });
  QObject::connect(&client, &TraFinsTCPClient::OnResponseMismatch,
                   [](quint16, quint16, const QByteArray &r) { Check(r.size() == 2028); });
  QObject::connect(&client, &TraFinsTCPClient::OnGetNode,
                   [](QObject *, quint8, quint8) { Check(nodeAsked); });

  const quint16 regNo = head.RegNo;
  const quint16 count = head.Count;
  asked = 0;
  nodeAsked = false;
  switch (head.Pick % 5) {
  case 0:
    asked = std::min<int>(count, fnsMaxWords);
    client.ReadHoldingRegisters(regNo, count);
    break;
  case 1:
    asked = std::min<int>(count, fnsMaxWords);
    client.ReadCoils(regNo, count);
    break;
  case 2:
    client.WriteRegister(regNo, count);
    break;
  case 3:
    client.WriteRegisters(regNo, QList<quint16>(count % (fnsMaxWords + 1), 0x5555));
    break;
  default:
    nodeAsked = true;
    client.SendNode();
    break;
  }
  fuzzkit::FeedInPieces(data, fuzzkit::HeadSize, size, head.Cut % 41, received,
                        [&](const QByteArray &piece) { client.ReceiveBytes(piece); });
  return 0;
}
