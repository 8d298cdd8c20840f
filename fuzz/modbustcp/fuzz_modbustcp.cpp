// Feeds arbitrary byte streams to the Modbus TCP reply parser after an arbitrary request.
// Input: byte 0 picks the function, bytes 1-4 the register and count, byte 5 how the rest is
// cut into reads; the rest is what the "server" sends. Writes stay within one frame (longer
// ones are refused before anything is built, through the error channel). Checks that no event delivers more
// data than arrived and that the client never reads outside what it received.
#include "../FuzzKit.h"
#include "raModbusConsts.h"
#include "raModbusTCPClient.h"

using namespace tarvindo;

namespace {

using fuzzkit::Check;

// The TCP client with its transport cut off: frames go nowhere, replies come from the input.
class TOfflineClient : public fuzzkit::TOffline<TraModBusTCPClient> {
 public:
  TOfflineClient() { AutoConnect = false; }
};

qsizetype received = 0;

void CheckData(const QList<quint16> &buffer, int count, bool bits) {
  Check(buffer.size() == ResponseBlockWords);
  Check(count >= 0);
  if (bits)
    Check(count <= MaxReadBits && count <= received * 8);
  else
    Check(count <= MaxReadRegisters && count * 2 <= received);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzkit::THead head;
  if (!fuzzkit::ReadHead(data, size, head))
    return 0;
  TOfflineClient client;
  received = 0;
  QObject::connect(&client, &TraModBusClient::OnReadCoils,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, true); });
  QObject::connect(&client, &TraModBusClient::OnReadInputBits,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, true); });
  QObject::connect(&client, &TraModBusClient::OnReadHoldingRegisters,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, false); });
  QObject::connect(&client, &TraModBusClient::OnReadInputRegisters,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, false); });
  QObject::connect(&client, &TraModBusClient::OnWriteResult,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, false), Check(n == 0); });
  QObject::connect(&client, &TraModBusClient::OnResponseError,
                   [](quint8, quint8, const QByteArray &r) { Check(r.size() == 269); });
  QObject::connect(&client, &TraModBusClient::OnResponseMismatch,
                   [](quint8, quint8, const QByteArray &r) { Check(r.size() == 269); });

  const quint16 regNo = head.RegNo;
  const quint16 count = head.Count;
  switch (head.Pick % 8) {
  case 0:
    client.ReadCoils(regNo, count);
    break;
  case 1:
    client.ReadInputBits(regNo, count);
    break;
  case 2:
    client.ReadHoldingRegisters(regNo, count);
    break;
  case 3:
    client.ReadInputRegisters(regNo, count);
    break;
  case 4:
    client.WriteCoil(regNo, count & 1);
    break;
  case 5:
    client.WriteRegister(regNo, count);
    break;
  case 6:
    client.WriteCoils(regNo, 0, QList<bool>(count % (MaxWriteCoils + 1), true));
    break;
  default:
    client.WriteRegisters(regNo, QList<quint16>(count % (MaxWriteRegisters + 1), 0x5555));
    break;
  }
  // Stream in reads of 1 to 16 bytes, or all at once.
  fuzzkit::FeedInPieces(data, fuzzkit::HeadSize, size, head.Cut % 17, received,
                        [&](const QByteArray &piece) { client.ReceiveBytes(piece); });
  QList<quint16> small(3, 0);
  client.ReadResponse(small);
  return 0;
}
