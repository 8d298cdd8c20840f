#include "CaseFold.h"

namespace tarvindo {

namespace {

// The folded code points of one code point into 'out'; how many (one or two).
int FoldCodePoint(char32_t c, char32_t out[2]) {
  if (c < 0x80) {
    out[0] = c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
    return 1;
  }
  switch (c) {
  case 0x130: // capital I with dot above: "i" and a combining dot above
    out[0] = u'i';
    out[1] = 0x307;
    return 2;
  case 0x3C2: // final sigma
    out[0] = 0x3C3;
    return 1;
  default:
    out[0] = QChar::toLower(c);
    return 1;
  }
}

// The folded code points of a text, one at a time.
class TFoldedReader {
 public:
  explicit TFoldedReader(QStringView s) : s_(s) {}
  bool Next(char32_t &c) {
    if (pendingAt_ < pendingCount_) {
      c = pending_[pendingAt_++];
      return true;
    }
    if (at_ >= s_.size())
      return false;
    char32_t u = s_[at_++].unicode();
    if (QChar::isHighSurrogate(u) && at_ < s_.size() && s_[at_].isLowSurrogate())
      u = QChar::surrogateToUcs4(char16_t(u), s_[at_++].unicode());
    pendingCount_ = FoldCodePoint(u, pending_);
    pendingAt_ = 1;
    c = pending_[0];
    return true;
  }

 private:
  QStringView s_;
  qsizetype at_ = 0;
  char32_t pending_[2] = {};
  int pendingCount_ = 0, pendingAt_ = 0;
};

} // namespace

QString FoldCase(QStringView s) {
  QString out;
  out.reserve(s.size());
  TFoldedReader r(s);
  for (char32_t c; r.Next(c);) {
    if (QChar::requiresSurrogates(c)) {
      out.append(QChar(QChar::highSurrogate(c)));
      out.append(QChar(QChar::lowSurrogate(c)));
    } else {
      out.append(QChar(char16_t(c)));
    }
  }
  return out;
}

int CompareFolded(QStringView a, QStringView b) {
  TFoldedReader ra(a), rb(b);
  for (;;) {
    char32_t ca = 0, cb = 0;
    const bool moreA = ra.Next(ca), moreB = rb.Next(cb);
    if (!moreA || !moreB)
      return moreA == moreB ? 0 : (moreA ? 1 : -1);
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
}

bool StartsWithFolded(QStringView s, QStringView prefix) {
  TFoldedReader rs(s), rp(prefix);
  for (char32_t cp = 0; rp.Next(cp);) {
    char32_t cs = 0;
    if (!rs.Next(cs) || cs != cp)
      return false;
  }
  return true;
}

} // namespace tarvindo
