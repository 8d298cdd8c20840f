// Blanks and comments, tokens by class, word constants expanded in place, and the error
// positions in the text as written.
#include "FormulaScanner.h"
#include "ArtFormula.h"

#include <QHash>

namespace tarvindo {

namespace {

const QHash<QString, int> &Keywords() {
  static const QHash<QString, int> k = {
      {QStringLiteral("GLOBAL"), TK_GLOBAL}, {QStringLiteral("CONST"), TK_CONST},
      {QStringLiteral("SUB"), TK_SUB},       {QStringLiteral("XOR"), opXor},
      {QStringLiteral("BXOR"), opBitXor},    {QStringLiteral("LIKE"), opLike},
      {QStringLiteral("PI"), TK_NUMBER},     {QStringLiteral("CONDITION"), TK_CONDITION},
      {QStringLiteral("LOOP"), TK_LOOP},     {QStringLiteral("TILL"), TK_TILL},
      {QStringLiteral("SERIES"), TK_SERIES}, {QStringLiteral("RETURN"), TK_RETURN},
  };
  return k;
}

inline bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
inline bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

void TFormulaScanner::SetNameLetters(const QString &letters) {
  nameLetters_ = letters;
  std::fill(std::begin(nameAscii_), std::end(nameAscii_), false);
  for (QChar c : letters)
    if (c.unicode() < 128)
      nameAscii_[c.unicode()] = true;
}

void TFormulaScanner::Start(const QString &text) {
  input_ = text;
  p_ = 0;
  lineStart_ = 0;
  lines_ = 1;
  expansions_.clear();
}

void TFormulaScanner::Reset(const TMark &m) {
  p_ = m.p;
  lines_ = m.lines;
  lineStart_ = m.lineStart;
  token.text = m.text;
  token.value = m.value;
}

bool TFormulaScanner::IsNameChar(QChar c, bool first) const {
  char16_t u = c.unicode();
  if (u < 128)
    return nameAscii_[u] || (!first && IsDigit(u));
  return nameLetters_.contains(c);
}

TFormulaScanner::TPlace TFormulaScanner::Place(int at) const {
  const int written = WrittenPosition(at);
  return {written + 1, written - WrittenPosition(lineStart_) + 1, lines_};
}

void TFormulaScanner::NoteExpansion(int start, int oldLength, int newLength) {
  expansions_.push_back({start, oldLength, newLength});
}

// Each expansion's positions count in the text as it was after the expansions before it, so
// they are taken back from the last one to the first.
int TFormulaScanner::WrittenPosition(int at) const {
  for (auto it = expansions_.rbegin(); it != expansions_.rend(); ++it) {
    if (at >= it->start + it->newLength)
      at -= it->newLength - it->oldLength;
    else if (at > it->start)
      at = it->start;
  }
  return at;
}

void TFormulaScanner::NewLine(int at) {
  ++lines_;
  lineStart_ = at + 1;
}

// Blanks and comments: "{...}" (with closing braces right after it) and "//" to the line end.
void TFormulaScanner::SkipBlanks() {
  const int n = int(input_.size());
  const QChar *s = input_.constData();
  for (;;) {
    if (p_ >= n)
      return;
    char16_t c = s[p_].unicode();
    if (IsBlank(c)) {
      if (c == u'\n')
        NewLine(p_);
      ++p_;
    } else if (c == u'{') {
      while (p_ < n && s[p_] != u'}') {
        if (s[p_] == u'\n')
          NewLine(p_);
        ++p_;
      }
      while (p_ < n && s[p_] == u'}')
        ++p_;
    } else if (c == u'/' && p_ + 1 < n && s[p_ + 1] == u'/') {
      while (p_ < n && s[p_] != u'\n')
        ++p_;
    } else {
      return;
    }
  }
}

QString TFormulaScanner::RestOfLine() {
  const int n = int(input_.size());
  while (p_ < n && input_.at(p_) == u' ')
    ++p_;
  const int start = p_;
  while (p_ < n && input_.at(p_) != u'\t' && input_.at(p_) != u'\r' && input_.at(p_) != u'\n' &&
         !input_.at(p_).isNull())
    ++p_;
  return input_.mid(start, p_ - start);
}

int TFormulaScanner::Read() {
  token.keyword = false;
  for (;;) {
    SkipBlanks();
    if (p_ >= int(input_.size()))
      return TK_END;
    const char16_t c = input_.at(p_).unicode();
    if (IsNameChar(QChar(c), true)) {
      const int t = ReadWord();
      if (t == kExpanded)
        continue;
      return t;
    }
    if (IsDigit(c) || (c == u'.' && noLeadingZero_ && IsDigit(At(p_ + 1))))
      return ReadNumber();
    return ReadSign(c);
  }
}

// A keyword, a word constant (expanded, then read again) or another name.
int TFormulaScanner::ReadWord() {
  const int n = int(input_.size());
  const int start = p_;
  while (p_ < n && IsNameChar(input_.at(p_), false))
    ++p_;
  token.text = input_.mid(start, p_ - start);
  const QString up = token.text.toUpper();
  auto kw = Keywords().constFind(up);
  if (kw != Keywords().constEnd()) {
    token.keyword = true;
    if (*kw == TK_NUMBER)
      token.value = 3.141592653589793;
    return *kw;
  }
  if (const QString *value = host_.WordConstant(up)) {
    const int len = p_ - start;
    if (int(expansions_.size()) >= TArtFormula::kMaxExpansions) {
      host_.ScanLimitError(
          QStringLiteral("túl sok szókonstans (legfeljebb %1)").arg(TArtFormula::kMaxExpansions));
      return TK_FAIL;
    }
    if (n - len + value->size() > TArtFormula::kMaxInputLength) {
      host_.ScanLimitError(QStringLiteral("a szókonstansokkal túl hosszú a szöveg (legfeljebb %1 karakter)")
                               .arg(TArtFormula::kMaxInputLength));
      return TK_FAIL;
    }
    input_.replace(start, len, *value);
    NoteExpansion(start, len, int(value->size()));
    p_ = start;
    return kExpanded;
  }
  return TK_IDENT;
}

int TFormulaScanner::ReadNumber() {
  const int start = p_;
  while (IsDigit(At(p_)))
    ++p_;
  if (At(p_) == u'.') {
    ++p_;
    while (IsDigit(At(p_)))
      ++p_;
  }
  if (At(p_) == u'e' || At(p_) == u'E') {
    ++p_;
    if (At(p_) == u'+' || At(p_) == u'-')
      ++p_;
    if (!IsDigit(At(p_))) {
      Fail(ER_SYNTAX, p_);
      return TK_FAIL;
    }
    while (IsDigit(At(p_)))
      ++p_;
  }
  if (!TryStrToFloat(input_.mid(start, p_ - start), token.value)) {
    Fail(ER_SYNTAX, p_);
    return TK_FAIL;
  }
  return TK_NUMBER;
}

// "$" and hexadecimal digits, a 32-bit number with its sign; "$" alone is a sign.
int TFormulaScanner::ReadHex() {
  ++p_;
  if (!IsDigit(At(p_)))
    return '$';
  quint64 v = 0;
  int significant = 0;
  for (;;) {
    char16_t h = At(p_);
    int d;
    if (IsDigit(h))
      d = h - u'0';
    else if (h >= u'a' && h <= u'f')
      d = h - u'a' + 10;
    else if (h >= u'A' && h <= u'F')
      d = h - u'A' + 10;
    else
      break;
    ++p_;
    if (v != 0 || d != 0)
      ++significant;
    if (significant > 8) {
      Fail(ER_SYNTAX, p_); // beyond 32 bits
      return TK_FAIL;
    }
    v = v * 16 + quint64(d);
  }
  token.value = double(qint32(quint32(v)));
  return TK_NUMBER;
}

// Quoted pieces and "#code" characters written side by side are one string.
int TFormulaScanner::ReadString() {
  QString s;
  for (;;) {
    const char16_t q = At(p_);
    if (q == u'\'' || q == u'"') {
      if (!ReadQuoted(s))
        return TK_FAIL;
    } else if (q == u'#') {
      if (!ReadCharCode(s))
        return TK_FAIL;
    } else {
      break;
    }
    host_.CheckStringLength(s.size());
  }
  token.text = s;
  return TK_STRING;
}

// One quoted piece; its quote written twice inside it stands for itself.
bool TFormulaScanner::ReadQuoted(QString &s) {
  const char16_t q = At(p_);
  const int n = int(input_.size());
  ++p_;
  const qsizetype pieceStart = s.size();
  for (;;) {
    if (p_ >= n) {
      Fail(ER_SYNTAX, p_); // not closed before the end of the text
      return false;
    }
    char16_t ch = input_.at(p_).unicode();
    if (ch == 0) {
      Fail(ER_ILLEGAL, p_, QStringLiteral("#0"));
      return false;
    }
    if (ch == q) {
      if (s.size() > pieceStart && At(p_ + 1) == q) {
        s += QChar(q);
        p_ += 2;
        continue;
      }
      ++p_;
      return true;
    }
    if (ch == u'\n')
      NewLine(p_);
    s += QChar(ch);
    ++p_;
  }
}

// "#" and a decimal character code of at most 16 bits.
bool TFormulaScanner::ReadCharCode(QString &s) {
  ++p_;
  if (!IsDigit(At(p_))) {
    Fail(ER_SYNTAX, p_);
    return false;
  }
  quint32 v = 0;
  while (IsDigit(At(p_))) {
    v = v * 10 + quint32(At(p_) - u'0');
    ++p_;
    if (v > 0xFFFF) {
      Fail(ER_SYNTAX, p_);
      return false;
    }
  }
  s += QChar(char16_t(v));
  return true;
}

// ":=", "=", "==", "<", "<=", "<>", "<<", ">", ">=", ">>".
int TFormulaScanner::ReadComparison(char16_t c) {
  ++p_;
  const char16_t next = At(p_);
  switch (c) {
  case u':':
    if (next == u'=') {
      ++p_;
      return TK_ASSIGN;
    }
    Fail(ER_SYNTAX, p_);
    return TK_FAIL;
  case u'=':
    if (next == u'=') {
      ++p_;
      return opLike;
    }
    return '=';
  case u'<':
    if (next == u'=') {
      ++p_;
      return opLessEqual;
    }
    if (next == u'>') {
      ++p_;
      return opNotEqual;
    }
    if (next == u'<') {
      ++p_;
      return opShl;
    }
    return '<';
  default:
    if (next == u'=') {
      ++p_;
      return opGreaterEqual;
    }
    if (next == u'>') {
      ++p_;
      return opShr;
    }
    return '>';
  }
}

// Two of these signs in a row, blanks or a word constant (NOT NOT) between them or not, are
// one pair token.
int TFormulaScanner::ReadDoubled(char16_t c) {
  ++p_;
  const int sp = p_, sl = lines_, sls = lineStart_;
  for (;;) {
    SkipBlanks();
    if (p_ < int(input_.size()) && input_.at(p_).unicode() == c) {
      ++p_;
      switch (c) {
      case u'+':
        return TK_INC;
      case u'-':
        return TK_DEC;
      case u'|':
        return opBitOr;
      case u'&':
        return opBitAnd;
      default:
        return opBitNot;
      }
    }
    if (!ExpandConstantAhead())
      break;
  }
  p_ = sp;
  lines_ = sl;
  lineStart_ = sls;
  return c;
}

// Expands the word constant at the reading position, if one stands there and the limits allow.
bool TFormulaScanner::ExpandConstantAhead() {
  const int m = int(input_.size());
  if (p_ >= m || !IsNameChar(input_.at(p_), true))
    return false;
  int e = p_;
  while (e < m && IsNameChar(input_.at(e), false))
    ++e;
  const QString up = input_.mid(p_, e - p_).toUpper();
  if (Keywords().contains(up))
    return false;
  const QString *value = host_.WordConstant(up);
  if (!value)
    return false;
  // At a limit the token stays single; reading the constant itself reports the limit.
  if (int(expansions_.size()) >= TArtFormula::kMaxExpansions ||
      m - (e - p_) + value->size() > TArtFormula::kMaxInputLength)
    return false;
  input_.replace(p_, e - p_, *value);
  NoteExpansion(p_, e - p_, int(value->size()));
  return true;
}

int TFormulaScanner::ReadSign(char16_t c) {
  switch (c) {
  case u'$':
    return ReadHex();
  case u'\'':
  case u'"':
  case u'#':
    return ReadString();
  case u':':
  case u'=':
  case u'<':
  case u'>':
    return ReadComparison(c);
  case u'+':
  case u'-':
  case u'|':
  case u'&':
  case u'!':
    return ReadDoubled(c);
  case u';':
    ++p_;
    if (At(p_) == u')') {
      ++p_;
      return ')';
    }
    return ',';
  case u'%':
  case u'(':
  case u')':
  case u'*':
  case u',':
  case u'.':
  case u'/':
  case u'@':
  case u'[':
  case u'\\':
  case u']':
  case u'^':
    ++p_;
    return c;
  default:
    // A control character is named by its code, as the language writes it (#0).
    Fail(ER_ILLEGAL, p_, c < 0x20 ? QLatin1Char('#') + QString::number(c) : QString(QChar(c)));
    return TK_FAIL;
  }
}

} // namespace tarvindo
