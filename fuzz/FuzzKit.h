// What the protocol fuzz targets share: the head of their input, a PLC client whose transport is
// cut off, so that frames go nowhere and replies come from the input, and the input cut into reads.
// Their Qt application comes from QtApplication.cpp (tarvindo_add_fuzzer's EVENT_LOOP).
#pragma once

#include <QByteArray>

#include <algorithm>

#include <cstdint>
#include <cstdlib>

namespace fuzzkit {

// The head of a protocol target's input: byte 0 picks the request, bytes 1-2 the register and
// bytes 3-4 the count (low byte first), byte 5 how the rest, from byte HeadSize on, is cut into
// reads. ReadHead is false for an input too short to hold it.
constexpr size_t HeadSize = 6;

struct THead {
  uint8_t Pick = 0;
  quint16 RegNo = 0;
  quint16 Count = 0;
  uint8_t Cut = 0;
};

inline bool ReadHead(const uint8_t *data, size_t size, THead &head) {
  if (size < HeadSize)
    return false;
  head.Pick = data[0];
  head.RegNo = static_cast<quint16>(data[1] | (data[2] << 8));
  head.Count = static_cast<quint16>(data[3] | (data[4] << 8));
  head.Cut = data[5];
  return true;
}

template <class Client> class TOffline : public Client {
 protected:
  bool PrepareTransport(bool &openedHere) override {
    openedHere = false;
    return true;
  }
  qint64 WriteFrame(const QByteArray &frame) override { return frame.size(); }
  void AfterSend(bool, bool) override {}
  void RequestFinished() override {}
};

inline void Check(bool condition) {
  if (!condition)
    std::abort();
}

// Hands data[from, size) to 'receive' in reads of 'step' bytes, or all at once when step is 0.
// Each read is a heap copy of its own so the sanitizer sees any read past it; 'received' counts
// the bytes handed on before each read is judged.
template <class Receive>
void FeedInPieces(const uint8_t *data, size_t from, size_t size, size_t step, qsizetype &received,
                  Receive receive) {
  for (size_t at = from; at < size;) {
    const size_t n = step == 0 ? size - at : std::min(step, size - at);
    const QByteArray piece(reinterpret_cast<const char *>(data + at), static_cast<qsizetype>(n));
    received += piece.size();
    receive(piece);
    at += n;
  }
}

} // namespace fuzzkit
