// Feeds arbitrary byte streams to the Modbus RTU reply parsers, serial and over TCP, after an
// arbitrary request. Input: byte 0 picks the transport (bit 7), the slave address (bits 3-6) and
// the request (bits 0-2), bytes 1-4 the register and count, byte 5 how the rest is cut into
// reads; the rest is what the "slave" sends. Checks that no event delivers more data than
// arrived, that a request raises at most one event, and that the clients never read outside
// what they received.
#include "../FuzzKit.h"
#include "raModbusConsts.h"
#include "raModbusRTUClient.h"
#include "raModbusRTUxTCPClient.h"

#include <QCoreApplication>

#include <memory>

using namespace tarvindo;

namespace {

using fuzzkit::Check;

qsizetype received = 0;
int events = 0;

void CheckData(const QList<quint16> &buffer, int count, bool bits) {
  ++events;
  Check(buffer.size() == ResponseBlockWords);
  Check(count >= 0);
  if (bits)
    Check(count <= MaxReadBits && count <= received * 8);
  else
    Check(count <= MaxReadRegisters && count * 2 <= received);
}

void Watch(TraModBusClient &client) {
  QObject::connect(&client, &TraModBusClient::OnReadCoils,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, true); });
  QObject::connect(&client, &TraModBusClient::OnReadInputBits,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, true); });
  QObject::connect(&client, &TraModBusClient::OnReadHoldingRegisters,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, false); });
  QObject::connect(&client, &TraModBusClient::OnReadInputRegisters,
                   [](QObject *, const QList<quint16> &b, int n) { CheckData(b, n, false); });
  QObject::connect(&client, &TraModBusClient::OnWriteResult, [](QObject *, const QList<quint16> &b, int n) {
    CheckData(b, n, false);
    Check(n == 0);
  });
  QObject::connect(&client, &TraModBusClient::OnResponseError, [](quint8, quint8, const QByteArray &r) {
    ++events;
    Check(r.size() == 264);
  });
  QObject::connect(&client, &TraModBusClient::OnResponseMismatch, [](quint8, quint8, const QByteArray &r) {
    ++events;
    Check(r.size() == 264);
  });
}

void Ask(TraModBusClient &client, int which, quint16 regNo, quint16 count) {
  switch (which % 8) {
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
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
  static QCoreApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 6)
    return 0;
  const bool tcp = data[0] & 0x80;
  std::unique_ptr<TraModBusRTUFramedClient> client;
  if (tcp)
    client = std::make_unique<fuzzkit::TOffline<TraModBusRTUxTCPClient>>();
  else
    client = std::make_unique<fuzzkit::TOffline<TraModBusRTUClient>>();
  client->SetSlaveAddress((data[0] >> 3) & 0x0F);
  Watch(*client);
  received = 0;
  events = 0;
  Ask(*client, data[0] & 0x07, static_cast<quint16>(data[1] | (data[2] << 8)),
      static_cast<quint16>(data[3] | (data[4] << 8)));
  fuzzkit::FeedInPieces(data, 6, size, data[5] % 17, received,
                        [&](const QByteArray &piece) { client->ReceiveBytes(piece); });
  Check(events <= 1);
  QList<quint16> small(3, 0);
  client->ReadResponse(small);
  return 0;
}
