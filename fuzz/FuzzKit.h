// What the protocol fuzz targets share: a PLC client whose transport is cut off, so that frames
// go nowhere and replies come from the input, and the input cut into reads.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace fuzzkit {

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
