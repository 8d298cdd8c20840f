// Scanner of the formula language: blanks and comments, tokens, word constants expanded in
// place, identifiers classified, and the error positions in the text as written.
#include "ArtFormula.h"
#include "ArtFormulaTokens.h"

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

bool TArtFormula::IsIdentChar(QChar c, bool first) const {
  char16_t u = c.unicode();
  if (u < 128)
    return identAscii[u] || (!first && IsDigit(u));
  return fvarnameliterals.contains(c);
}

void TArtFormula::SetErrorAt(TFormulaError e, int at) {
  if (ferror != ER_Ok)
    return; // the first specific error stays
  ferror = e;
  const int written = WrittenPosition(at);
  errStrPos = written + 1;
  errPos = written - WrittenPosition(lineStart) + 1;
  errLine = lines;
}

void TArtFormula::SetError(TFormulaError e, int at) {
  SetErrorAt(e, at < 0 ? p : at);
}

void TArtFormula::SetLimitError(const QString &detail) {
  if (ferror == ER_Ok)
    errDetail = detail;
  SetError(ER_SYNTAX);
}

void TArtFormula::NoteExpansion(int start, int oldLength, int newLength) {
  expansions.push_back({start, oldLength, newLength});
}

// Each expansion's positions count in the text as it was after the expansions before it, so
// they are taken back from the last one to the first.
int TArtFormula::WrittenPosition(int at) const {
  for (auto it = expansions.rbegin(); it != expansions.rend(); ++it) {
    if (at >= it->start + it->newLength)
      at -= it->newLength - it->oldLength;
    else if (at > it->start)
      at = it->start;
  }
  return at;
}

void TArtFormula::NewLine(int at) {
  ++lines;
  lineStart = at + 1;
}

// Blanks and comments: "{...}" (with closing braces right after it) and "//" to the line end.
void TArtFormula::SkipBlanks() {
  const int n = int(input.size());
  const QChar *s = input.constData();
  for (;;) {
    if (p >= n)
      return;
    char16_t c = s[p].unicode();
    if (IsBlank(c)) {
      if (c == u'\n')
        NewLine(p);
      ++p;
    } else if (c == u'{') {
      while (p < n && s[p] != u'}') {
        if (s[p] == u'\n')
          NewLine(p);
        ++p;
      }
      while (p < n && s[p] == u'}')
        ++p;
    } else if (c == u'/' && p + 1 < n && s[p + 1] == u'/') {
      while (p < n && s[p] != u'\n')
        ++p;
    } else {
      return;
    }
  }
}

int TArtFormula::NextToken(bool peek, bool unknownAsString, bool declaring) {
  if (!peek)
    return ReadToken(unknownAsString, declaring);
  const int sp = p, sl = lines, sls = lineStart;
  const TFormulaError se = ferror;
  const QString stmp = tmp;
  const double sd = dataValue;
  int t = ReadToken(unknownAsString, declaring);
  p = sp;
  lines = sl;
  lineStart = sls;
  tmp = stmp;
  dataValue = sd;
  if (t == TK_FAIL) {
    ferror = se; // the real read reports it at its own place
    t = -1;
  }
  return t;
}

int TArtFormula::ReadToken(bool unknownAsString, bool declaring) {
  tokenKeyword = false;
  for (;;) {
    SkipBlanks();
    const int n = int(input.size());
    lastTokenStart = p;
    if (p >= n)
      return TK_END;
    const char16_t c = input.at(p).unicode();
    auto at = [&](int i) -> char16_t { return i < n ? input.at(i).unicode() : 0; };

    if (IsIdentChar(QChar(c), true)) {
      const int start = p;
      while (p < n && IsIdentChar(input.at(p), false))
        ++p;
      tmp = input.mid(start, p - start);
      const QString up = tmp.toUpper();
      auto kw = Keywords().constFind(up);
      if (kw != Keywords().constEnd()) {
        tokenKeyword = true;
        if (*kw == TK_NUMBER)
          dataValue = 3.141592653589793;
        return *kw;
      }
      if (!fexsyntax) {
        auto ci = constIndex.constFind(up);
        if (ci != constIndex.constEnd()) {
          const QString &value = ConstTable[size_t(*ci)].value;
          const int len = p - start;
          if (int(expansions.size()) >= kMaxExpansions) {
            SetLimitError(QStringLiteral("túl sok szókonstans (legfeljebb %1)").arg(kMaxExpansions));
            return TK_FAIL;
          }
          if (n - len + value.size() > kMaxInputLength) {
            SetLimitError(QStringLiteral("a szókonstansokkal túl hosszú a szöveg (legfeljebb %1 karakter)")
                              .arg(kMaxInputLength));
            return TK_FAIL;
          }
          input.replace(start, len, value);
          NoteExpansion(start, len, int(value.size()));
          p = start;
          continue;
        }
      }
      if (declaring)
        return TK_IDENT;
      int k = ClassifyIdentifier(tmp);
      if (k != TK_IDENT)
        return k;
      if (unknownAsString)
        return TK_STRING;
      if (fexgetvar)
        return TK_EXTVAR;
      if (funquotedstring)
        return TK_STRING;
      errText = tmp;
      SetErrorAt(ER_UNKNOWN, p - 1);
      return TK_FAIL;
    }

    if (IsDigit(c) || (c == u'.' && fnozero && IsDigit(at(p + 1)))) {
      const int start = p;
      while (IsDigit(at(p)))
        ++p;
      if (at(p) == u'.') {
        ++p;
        while (IsDigit(at(p)))
          ++p;
      }
      if (at(p) == u'e' || at(p) == u'E') {
        ++p;
        if (at(p) == u'+' || at(p) == u'-')
          ++p;
        if (!IsDigit(at(p))) {
          SetError(ER_SYNTAX);
          return TK_FAIL;
        }
        while (IsDigit(at(p)))
          ++p;
      }
      if (!TryStrToFloat(input.mid(start, p - start), dataValue)) {
        SetError(ER_SYNTAX);
        return TK_FAIL;
      }
      return TK_NUMBER;
    }

    switch (c) {
    case u'$': {
      if (!IsDigit(at(p + 1))) {
        ++p;
        return '$';
      }
      ++p;
      quint64 v = 0;
      int significant = 0;
      for (;;) {
        char16_t h = at(p);
        int d;
        if (IsDigit(h))
          d = h - u'0';
        else if (h >= u'a' && h <= u'f')
          d = h - u'a' + 10;
        else if (h >= u'A' && h <= u'F')
          d = h - u'A' + 10;
        else
          break;
        ++p;
        if (v != 0 || d != 0)
          ++significant;
        if (significant > 8) {
          SetError(ER_SYNTAX); // beyond 32 bits
          return TK_FAIL;
        }
        v = v * 16 + quint64(d);
      }
      dataValue = double(qint32(quint32(v)));
      return TK_NUMBER;
    }
    case u'\'':
    case u'"':
    case u'#': {
      QString s;
      for (;;) {
        char16_t q = at(p);
        if (q == u'\'' || q == u'"') {
          ++p;
          const qsizetype pieceStart = s.size();
          for (;;) {
            if (p >= n) {
              SetError(ER_SYNTAX); // not closed before the end of the text
              return TK_FAIL;
            }
            char16_t ch = input.at(p).unicode();
            if (ch == 0) {
              errText = QStringLiteral("#0");
              SetErrorAt(ER_ILLEGAL, p);
              return TK_FAIL;
            }
            if (ch == q) {
              if (s.size() > pieceStart && at(p + 1) == q) {
                s += QChar(q);
                p += 2;
                continue;
              }
              ++p;
              break;
            }
            if (ch == u'\n')
              NewLine(p);
            s += QChar(ch);
            ++p;
          }
        } else if (q == u'#') {
          ++p;
          if (!IsDigit(at(p))) {
            SetError(ER_SYNTAX);
            return TK_FAIL;
          }
          quint32 v = 0;
          while (IsDigit(at(p))) {
            v = v * 10 + quint32(at(p) - u'0');
            ++p;
            if (v > 0xFFFF) {
              SetError(ER_SYNTAX);
              return TK_FAIL;
            }
          }
          s += QChar(char16_t(v));
        } else {
          break;
        }
        CheckStringLength(s.size());
      }
      tmp = s;
      return TK_STRING;
    }
    case u':':
      if (at(p + 1) == u'=') {
        p += 2;
        return TK_ASSIGN;
      }
      ++p;
      SetError(ER_SYNTAX);
      return TK_FAIL;
    case u'=':
      if (at(p + 1) == u'=') {
        p += 2;
        return opLike;
      }
      ++p;
      return '=';
    case u'<':
      ++p;
      if (at(p) == u'=') {
        ++p;
        return opLessEqual;
      }
      if (at(p) == u'>') {
        ++p;
        return opNotEqual;
      }
      if (at(p) == u'<') {
        ++p;
        return opShl;
      }
      return '<';
    case u'>':
      ++p;
      if (at(p) == u'=') {
        ++p;
        return opGreaterEqual;
      }
      if (at(p) == u'>') {
        ++p;
        return opShr;
      }
      return '>';
    case u'+':
    case u'-':
    case u'|':
    case u'&':
    case u'!': {
      // Two of these signs in a row, blanks or a word constant (NOT NOT) between them or
      // not, are one pair token.
      ++p;
      const int sp = p, sl = lines, sls = lineStart;
      for (;;) {
        SkipBlanks();
        const int m = int(input.size());
        if (p < m && input.at(p).unicode() == c) {
          ++p;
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
        if (fexsyntax || p >= m || !IsIdentChar(input.at(p), true))
          break;
        int e = p;
        while (e < m && IsIdentChar(input.at(e), false))
          ++e;
        const QString up = input.mid(p, e - p).toUpper();
        if (Keywords().contains(up))
          break;
        auto ci = constIndex.constFind(up);
        if (ci == constIndex.constEnd())
          break;
        const QString &value = ConstTable[size_t(*ci)].value;
        // At a limit the token stays single; reading the constant itself reports the limit.
        if (int(expansions.size()) >= kMaxExpansions || m - (e - p) + value.size() > kMaxInputLength)
          break;
        input.replace(p, e - p, value);
        NoteExpansion(p, e - p, int(value.size()));
      }
      p = sp;
      lines = sl;
      lineStart = sls;
      return c;
    }
    case u';':
      ++p;
      if (at(p) == u')') {
        ++p;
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
      ++p;
      return c;
    default:
      // A control character is named by its code, as the language writes it (#0).
      errText = c < 0x20 ? QLatin1Char('#') + QString::number(c) : QString(QChar(c));
      SetErrorAt(ER_ILLEGAL, p);
      return TK_FAIL;
    }
  }
}

int TArtFormula::ClassifyIdentifier(const QString &ident) {
  const QString up = ident.toUpper();
  const auto &table = BuiltinTable();
  static const QHash<QString, int> builtinIndex = [&] {
    QHash<QString, int> h;
    for (size_t i = 0; i < table.size(); ++i)
      h.insert(table[i]->name, int(i));
    return h;
  }();
  auto bi = builtinIndex.constFind(up);
  if (bi != builtinIndex.constEnd()) {
    dataValue = *bi;
    return TK_FUNC;
  }
  for (size_t i = 0; i < userfunc.size(); ++i)
    if (userfunc[i]->name == up) {
      dataValue = double(i);
      return TK_USERFUNC;
    }
  const int pc = std::min<int>(pformula->paramcount, int(pformula->varnames.size()));
  for (int i = 0; i < pc; ++i)
    if (NamesEqual(pformula->varnames[i], ident)) {
      dataValue = i;
      if (size_t(i) < usedvars.size())
        usedvars[size_t(i)] = true;
      return TK_VAR;
    }
  if (pformula != &formula) {
    const int gc = std::min<int>(formula.paramcount, int(formula.varnames.size()));
    for (int i = 0; i < gc; ++i)
      if (NamesEqual(formula.varnames[i], ident)) {
        dataValue = i;
        return TK_GLOBAL;
      }
  }
  for (size_t i = 0; i < fsubformula.size(); ++i)
    if (NamesEqual(fsubformula[i]->name, ident)) {
      dataValue = double(i);
      return TK_SUB;
    }
  return TK_IDENT;
}

// True when 'name' already names a function, a variable or a subroutine.
bool TArtFormula::NameKnown(const QString &name) {
  const bool saveUsed = false;
  Q_UNUSED(saveUsed);
  const QString up = name.toUpper();
  for (const auto &row : BuiltinTable())
    if (row->name == up)
      return true;
  for (const auto &f : userfunc)
    if (f->name == up)
      return true;
  for (const QString &v : pformula->varnames)
    if (NamesEqual(v, name))
      return true;
  for (const QString &v : formula.varnames)
    if (NamesEqual(v, name))
      return true;
  for (const auto &s : fsubformula)
    if (s.get() != pformula && NamesEqual(s->name, name))
      return true;
  return false;
}

} // namespace tarvindo
