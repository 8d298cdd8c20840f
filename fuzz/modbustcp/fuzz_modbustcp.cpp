// Feeds arbitrary byte streams to the Modbus TCP reply parser after an arbitrary request.
// Input: the head of FuzzKit.h (byte 0 picks the function); the rest is what the "server" sends.
// Checks that no event delivers more data than arrived and that the client never reads outside
// what it received.
#include "../ModbusFuzzKit.h"
#include "raModbusTCPClient.h"

using namespace tarvindo;

namespace {

// The TCP client with its transport cut off: frames go nowhere, replies come from the input.
class TOfflineClient : public fuzzkit::TOffline<TraModBusTCPClient> {
 public:
  TOfflineClient() { AutoConnect = false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzkit::THead head;
  if (!fuzzkit::ReadHead(data, size, head))
    return 0;
  TOfflineClient client;
  fuzzkit::TModbusWatch watch;
  fuzzkit::Watch(client, watch, 269);
  fuzzkit::Ask(client, head.Pick, head.RegNo, head.Count);
  // Stream in reads of 1 to 16 bytes, or all at once.
  fuzzkit::FeedInPieces(data, fuzzkit::HeadSize, size, head.Cut % 17, watch.Received,
                        [&](const QByteArray &piece) { client.ReceiveBytes(piece); });
  QList<quint16> small(3, 0);
  client.ReadResponse(small);
  return 0;
}
