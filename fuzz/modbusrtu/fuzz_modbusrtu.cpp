// Feeds arbitrary byte streams to the Modbus RTU reply parsers, serial and over TCP, after an
// arbitrary request. Input: the head of FuzzKit.h, whose byte 0 picks the transport (bit 7), the
// slave address (bits 3-6) and the request (bits 0-2); the rest is what the "slave" sends.
// Checks that no event delivers more data than arrived, that a request raises at most one
// event, and that the clients never read outside what they received.
#include "../ModbusFuzzKit.h"
#include "raModbusRTUClient.h"
#include "raModbusRTUxTCPClient.h"

#include <memory>

using namespace tarvindo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzkit::THead head;
  if (!fuzzkit::ReadHead(data, size, head))
    return 0;
  std::unique_ptr<TraModBusRTUFramedClient> client;
  if (head.Pick & 0x80)
    client = std::make_unique<fuzzkit::TOffline<TraModBusRTUxTCPClient>>();
  else
    client = std::make_unique<fuzzkit::TOffline<TraModBusRTUClient>>();
  client->SetSlaveAddress((head.Pick >> 3) & 0x0F);
  fuzzkit::TModbusWatch watch;
  fuzzkit::Watch(*client, watch, 264);
  fuzzkit::Ask(*client, head.Pick & 0x07, head.RegNo, head.Count);
  fuzzkit::FeedInPieces(data, fuzzkit::HeadSize, size, head.Cut % 17, watch.Received,
                        [&](const QByteArray &piece) { client->ReceiveBytes(piece); });
  fuzzkit::Check(watch.Events <= 1);
  QList<quint16> small(3, 0);
  client->ReadResponse(small);
  return 0;
}
