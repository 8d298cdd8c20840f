// Lexer and compiler of the formula language: one pass over the text, byte code emitted in
// postfix order through an operator stack.
#include "ArtFormula.h"

#include <cstring>

namespace tarvindo {

namespace {

// Token codes beyond the single-character ones.
enum : int {
  TK_FAIL = 0,
  TK_END = 255,
  TK_NUMBER = 254,
  TK_VAR = 253,
  TK_USERFUNC = 248,
  TK_STRING = 246,
  TK_FUNC = 245,
  TK_CONDITION = 244,
  TK_LOOP = 243,
  TK_ASSIGN = 240,
  TK_TILL = 239,
  TK_SERIES = 238,
  TK_INC = 237,
  TK_DEC = 236,
  TK_IDENT = 235,
  TK_EXTVAR = 231,
  TK_RETURN = 224,
  TK_GLOBAL = 222,
  TK_CONST = 221,
  TK_SUB = 220,
};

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
            SetLimitError(QStringLiteral("too many word constants (limit is %1)").arg(kMaxExpansions));
            return TK_FAIL;
          }
          if (n - len + value.size() > kMaxInputLength) {
            SetLimitError(QStringLiteral("text too long with the word constants (limit is %1 characters)")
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

// Ranks of operator-stack entries, tightest first; barriers never pop.
int TArtFormula::Rank(quint16 e) {
  switch (e) {
  case '^':
    return 2;
  case opNot:
  case opBitNot:
  case opNeg:
    return 3;
  case '*':
  case '/':
  case '\\':
  case '%':
  case '&':
  case opBitAnd:
  case opShr:
  case opShl:
    return 4;
  case '+':
  case '-':
  case '@':
    return 5;
  case '|':
  case opBitOr:
  case opBitXor:
  case opXor:
    return 6;
  case '<':
  case '=':
  case '>':
  case opLike:
  case opLessEqual:
  case opGreaterEqual:
  case opNotEqual:
    return 7;
  case '(':
  case ')':
    return 8;
  default:
    return 100;
  }
}

bool TArtFormula::IsBinaryOp(int t) const {
  switch (t) {
  case '^':
  case '*':
  case '/':
  case '\\':
  case '%':
  case '&':
  case opBitAnd:
  case opShr:
  case opShl:
  case '+':
  case '-':
  case '@':
  case '|':
  case opBitOr:
  case opBitXor:
  case opXor:
  case '<':
  case '=':
  case '>':
  case opLike:
  case opLessEqual:
  case opGreaterEqual:
  case opNotEqual:
    return true;
  default:
    return false;
  }
}

void TArtFormula::EmitOp(quint16 op) {
  if (op != '(' && op != ',')
    Emit(op);
}

void TArtFormula::PopOpsDownTo(int keep) {
  while (int(S.size()) > keep) {
    EmitOp(S.back());
    S.pop_back();
  }
}

void TArtFormula::Emit32(qint32 v) {
  quint32 u = quint32(v);
  Emit(quint16(u & 0xFFFF));
  Emit(quint16(u >> 16));
}

void TArtFormula::EmitNumber(double v) {
  Emit(opNumber);
  quint16 units[4];
  std::memcpy(units, &v, 8);
  for (quint16 u : units)
    Emit(u);
}

void TArtFormula::EmitString(quint16 code, const QString &s) {
  Emit(code);
  Emit32(qint32(s.size()));
  temp.append(s);
}

int TArtFormula::EmitJump(quint16 op) {
  Emit(op);
  int at = int(temp.size());
  Emit32(0);
  return at;
}

// Patches the jump operand at 'at' to go to 'target'.
void TArtFormula::PatchJump(int at, int target) {
  quint32 u = quint32(target);
  temp[at] = QChar(quint16(u & 0xFFFF));
  temp[at + 1] = QChar(quint16(u >> 16));
}

// Expression -> Operand { BinaryOp Operand }, with unary operators and one leading "+"
// in front of each operand. Returns the token that ended it, TK_END, or TK_FAIL.
int TArtFormula::ParseExpression() {
  if (++nesting > kMaxNesting) {
    --nesting;
    SetError(ER_SYNTAX); // nested too deeply
    return TK_FAIL;
  }
  int result = TK_FAIL;
  for (;;) {
    int t = NextToken();
    if (t == '+')
      t = NextToken();
    if (t == TK_FAIL)
      break;
    if (t == TK_END) {
      SetError(ER_SYNTAX); // an operand is missing
      break;
    }
    if (t == '!' || t == opBitNot || t == '-') {
      PushOp(t == '!' ? opNot : t == opBitNot ? opBitNot : opNeg);
      continue;
    }
    if (flines && lines != lastLineMark) {
      lastLineMark = lines;
      Emit(opLine);
      Emit32(lines);
    }
    t = ParseOperand(t);
    if (t == TK_FAIL || t == TK_END) {
      result = t;
      break;
    }
    if (IsBinaryOp(t)) {
      const int r = Rank(quint16(t));
      while (!S.empty() && Rank(S.back()) <= r) {
        EmitOp(S.back());
        S.pop_back();
      }
      PushOp(quint16(t));
      continue;
    }
    result = t;
    break;
  }
  --nesting;
  return result;
}

// Emits one operand that starts with token 't'; returns the token after it.
int TArtFormula::ParseOperand(int t) {
  switch (t) {
  case TK_NUMBER:
    EmitNumber(dataValue);
    return NextToken();
  case TK_STRING:
    EmitString(opString, tmp);
    return NextToken();
  case TK_EXTVAR:
    EmitString(opExtVarName, tmp);
    return NextToken();
  case TK_VAR:
    Emit(opLocalVar);
    Emit(quint16(dataValue));
    return NextToken();
  case TK_GLOBAL:
    if (tokenKeyword)
      break;
    Emit(opGlobalVar);
    Emit(quint16(dataValue));
    return NextToken();
  case '(': {
    const int depth = int(S.size());
    PushOp('(');
    int r = ParseExpression();
    if (r == TK_FAIL)
      return TK_FAIL;
    if (r != ')') {
      SetError(ER_RIGHT);
      return TK_FAIL;
    }
    PopOpsDownTo(depth);
    return NextToken();
  }
  case TK_FUNC:
  case TK_USERFUNC:
    return ParseCall(t, int(dataValue));
  case TK_SUB:
    if (tokenKeyword)
      break;
    return ParseCall(t, int(dataValue));
  case '$':
    return ParseIndirect();
  case TK_CONDITION:
  case TK_LOOP:
  case TK_TILL:
  case TK_SERIES:
  case TK_RETURN:
    return ParseConstruct(t);
  default:
    break;
  }
  SetError(ER_SYNTAX);
  return TK_FAIL;
}

// One argument behind a barrier: parsed, its operators popped. Returns its end token.
int TArtFormula::ParseBarrierArgument(int barrier) {
  if (++nesting > kMaxNesting) {
    --nesting;
    SetError(ER_SYNTAX);
    return TK_FAIL;
  }
  const int depth = int(S.size());
  PushOp(quint16(barrier));
  int r = ParseExpression();
  if (r != TK_FAIL)
    PopOpsDownTo(depth);
  --nesting;
  return r;
}

// Emits the default of position 'i' of 'defs'; false when the position has none.
static bool EmitDefault(TArtFormula &, const TDefArray *defs, int i,
                        const std::function<void(const TCalcItem &)> &out) {
  if (!defs || i >= int(defs->size()) || i >= 256)
    return false;
  const TCalcItem &d = (*defs)[size_t(i)];
  if (d.typ == fdtgetvar)
    return false;
  out(d);
  return true;
}

// Arguments of a call after "(": n positions, or any number when n is -1 (the count is
// emitted after them). Returns the number of stack items emitted, or -1 on failure.
int TArtFormula::ParseArguments(int n, const TDefArray *defs) {
  auto emitItem = [this](const TCalcItem &d) {
    if (d.typ == fdtnumber)
      EmitNumber(d.data);
    else
      EmitString(opString, d.str);
  };
  if (n == -1) {
    int t = NextToken(true);
    if (t == ')') {
      NextToken();
      EmitNumber(0);
      return 1;
    }
    int count = 0;
    for (;;) {
      t = NextToken(true);
      if (t == ',' || t == ')') {
        SetError(ER_NOTENOUGH);
        return -1;
      }
      int r = ParseBarrierArgument(',');
      if (r == TK_FAIL)
        return -1;
      ++count;
      if (r == ',')
        continue;
      if (r == ')')
        break;
      SetError(r == TK_END ? ER_SYNTAX : ER_RIGHT);
      return -1;
    }
    EmitNumber(count);
    return count + 1;
  }
  for (int i = 0; i < n; ++i) {
    int r;
    int t = NextToken(true);
    if (t == ',' || t == ')') {
      if (!EmitDefault(*this, defs, i, emitItem)) {
        SetError(ER_NOTENOUGH);
        return -1;
      }
      r = NextToken();
    } else {
      r = ParseBarrierArgument(',');
    }
    if (r == TK_FAIL)
      return -1;
    if (r == ',') {
      if (i == n - 1) {
        SetError(ER_RIGHT);
        return -1;
      }
      continue;
    }
    if (r == ')') {
      for (int j = i + 1; j < n; ++j)
        if (!EmitDefault(*this, defs, j, emitItem)) {
          SetError(ER_NOTENOUGH);
          return -1;
        }
      return n;
    }
    SetError(ER_RIGHT);
    return -1;
  }
  return n;
}

// Call -> Name [ "(" Arguments ")" ] { "." Member [ "(" Arguments ")" | ":=" Expression ] }
// 'kind' is TK_FUNC, TK_USERFUNC or TK_SUB; returns the token after the call.
int TArtFormula::ParseCall(int kind, int index) {
  int n;
  const TDefArray *defs;
  const FTableItem *fun = nullptr;
  if (kind == TK_SUB) {
    const TArtSubFormula &sub = *fsubformula[size_t(index)];
    n = sub.paramcount;
    defs = sub.defvalues.get();
  } else {
    fun = kind == TK_FUNC ? BuiltinTable()[size_t(index)].get() : userfunc[size_t(index)].get();
    n = fun->paramcount;
    defs = fun->defvalues.get();
  }
  int items;
  int t;
  if (n == 0) {
    t = NextToken();
    if (t == '(') {
      if (NextToken() != ')') {
        SetError(ER_RIGHT);
        return TK_FAIL;
      }
      t = NextToken();
    }
    items = 0;
  } else {
    t = NextToken();
    if (t != '(') {
      SetError(ER_LEFT);
      return TK_FAIL;
    }
    items = ParseArguments(n, defs);
    if (items < 0)
      return TK_FAIL;
    t = NextToken();
  }
  const quint16 cnt = n == -1 ? 65535 : quint16(n);
  if (!(fun && fun->module && t == '.')) {
    Emit(kind == TK_SUB ? opCallSub : kind == TK_FUNC ? opFunc : opUserFunc);
    Emit(quint16(index));
    Emit(cnt);
    return t;
  }

  // Member calls of a module function: the module's arguments stay on the stack and are
  // consumed by the member call; the codes that select the member list precede it.
  TByteCode selectors;
  selectors.append(QChar(quint16(opModule)));
  selectors.append(QChar(quint16(index)));
  int addcnt = items;
  const FTableItem *owner = fun;
  for (;;) {
    int m = NextToken(false, false, true);
    if (m != TK_IDENT && m != TK_FUNC && m != TK_USERFUNC) {
      SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    const QString memberName = tmp;
    const QString up = memberName.toUpper();
    int midx = -1;
    int a = NextToken(true);
    if (a == TK_ASSIGN) {
      // m.p := expr calls the member "SET" + p with one argument
      for (size_t i = 0; i < owner->funs.size(); ++i)
        if (owner->funs[i]->name == QStringLiteral("SET") + up)
          midx = int(i);
      if (midx < 0 || owner->funs[size_t(midx)]->paramcount != 1) {
        SetError(ER_SYNTAX);
        return TK_FAIL;
      }
      NextToken();
      int r = ParseBarrierArgument(',');
      if (r == TK_FAIL)
        return TK_FAIL;
      temp.append(selectors);
      Emit(opModuleCall);
      Emit(quint16(midx));
      Emit(quint16(addcnt));
      Emit(1);
      return r;
    }
    for (size_t i = 0; i < owner->funs.size(); ++i)
      if (owner->funs[i]->name == up)
        midx = int(i);
    if (midx < 0) {
      errText = memberName;
      SetErrorAt(ER_UNKNOWN, p - 1);
      return TK_FAIL;
    }
    const FTableItem *member = owner->funs[size_t(midx)].get();
    int mitems = 0;
    t = NextToken();
    if (member->paramcount == 0) {
      if (t == '(') {
        if (NextToken() != ')') {
          SetError(ER_RIGHT);
          return TK_FAIL;
        }
        t = NextToken();
      }
    } else {
      if (t != '(') {
        SetError(ER_SYNTAX); // a member with parameters named without "("
        return TK_FAIL;
      }
      mitems = ParseArguments(member->paramcount, nullptr);
      if (mitems < 0)
        return TK_FAIL;
      t = NextToken();
    }
    if (member->module && t == '.') {
      selectors.append(QChar(quint16(opModuleMember)));
      selectors.append(QChar(quint16(midx)));
      addcnt += mitems;
      owner = member;
      continue;
    }
    temp.append(selectors);
    Emit(opModuleCall);
    Emit(quint16(midx));
    Emit(quint16(addcnt));
    Emit(member->paramcount == -1 ? quint16(65535) : quint16(member->paramcount));
    return t;
  }
}

// "$" Name [ "[" Index { "," Index } "]" ] [ ":=" Expression | "++" | "--" ], or "$(" Expression ")".
int TArtFormula::ParseIndirect() {
  int t = NextToken(false, true);
  bool named = true;
  switch (t) {
  case '(': {
    int r = ParseBarrierArgument('(');
    if (r == TK_FAIL)
      return TK_FAIL;
    if (r != ')') {
      SetError(ER_RIGHT);
      return TK_FAIL;
    }
    named = false;
    break;
  }
  case TK_STRING:
  case TK_FUNC:
  case TK_USERFUNC:
  case TK_VAR:
  case TK_EXTVAR:
    EmitString(opString, tmp);
    break;
  case TK_GLOBAL:
  case TK_SUB:
    if (tokenKeyword) {
      SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    EmitString(opString, tmp);
    break;
  case TK_FAIL:
    return TK_FAIL;
  default:
    SetError(ER_SYNTAX);
    return TK_FAIL;
  }
  t = NextToken();
  if (named && t == '[') {
    bool first = true;
    for (;;) {
      if (!first) {
        EmitString(opString, QStringLiteral("_"));
        Emit('@');
      }
      int r = ParseBarrierArgument(',');
      if (r == TK_FAIL)
        return TK_FAIL;
      Emit('@');
      first = false;
      if (r == ',')
        continue;
      if (r == ']')
        break;
      SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    t = NextToken();
  }
  auto emitCall = [this](quint16 row, quint16 cnt) {
    Emit(opFunc);
    Emit(row);
    Emit(cnt);
  };
  if (t == TK_ASSIGN) {
    int r = ParseBarrierArgument(',');
    if (r == TK_FAIL)
      return TK_FAIL;
    emitCall(0, 2);
    return r;
  }
  if (t == TK_INC) {
    emitCall(5, 1);
    return NextToken();
  }
  if (t == TK_DEC) {
    emitCall(6, 1);
    return NextToken();
  }
  emitCall(1, 1);
  return t;
}

// CONDITION(c, a, b), LOOP(c, s), TILL(s, c), SERIES(i, c, t, s), RETURN(e) with their jumps.
int TArtFormula::ParseConstruct(int kind) {
  int t = NextToken();
  if (t != '(') {
    if (t != TK_FAIL)
      SetError(ER_LEFT);
    return TK_FAIL;
  }
  int argsTotal = kind == TK_CONDITION ? 3 : kind == TK_SERIES ? 4 : kind == TK_RETURN ? 1 : 2;
  int argNo = 0;
  // Parses the next argument; false on failure with the error set.
  auto arg = [&]() -> bool {
    const bool last = ++argNo == argsTotal;
    int pk = NextToken(true);
    if (pk == ',' || pk == ')') {
      SetError(ER_NOTENOUGH);
      return false;
    }
    int r = ParseBarrierArgument(argNo == 1 ? '(' : ',');
    if (r == TK_FAIL)
      return false;
    if (last) {
      if (r != ')') {
        SetError(ER_RIGHT);
        return false;
      }
    } else if (r != ',') {
      SetError(r == ')' ? ER_NOTENOUGH : ER_RIGHT);
      return false;
    }
    return true;
  };
  auto here = [this] { return int(temp.size()); };
  auto jumpTo = [this](quint16 op, int target) {
    Emit(op);
    Emit32(target);
  };
  switch (kind) {
  case TK_CONDITION: {
    if (!arg())
      return TK_FAIL;
    int j1 = EmitJump(opJumpIfZero);
    if (!arg())
      return TK_FAIL;
    int j2 = EmitJump(opJump);
    PatchJump(j1, here());
    if (!arg())
      return TK_FAIL;
    PatchJump(j2, here());
    break;
  }
  case TK_LOOP: {
    EmitNumber(-1);
    int l0 = here();
    EmitNumber(1);
    Emit('+');
    if (!arg())
      return TK_FAIL;
    int j1 = EmitJump(opJumpIfZero);
    if (!arg())
      return TK_FAIL;
    Emit(opPop);
    jumpTo(opJump, l0);
    PatchJump(j1, here());
    break;
  }
  case TK_TILL: {
    EmitNumber(0);
    int l0 = here();
    EmitNumber(1);
    Emit('+');
    if (!arg())
      return TK_FAIL;
    Emit(opPop);
    if (!arg())
      return TK_FAIL;
    jumpTo(opJumpIfZero, l0);
    break;
  }
  case TK_SERIES: {
    if (!arg())
      return TK_FAIL;
    Emit(opPop);
    EmitNumber(-1);
    int l0 = here();
    EmitNumber(1);
    Emit('+');
    if (!arg())
      return TK_FAIL;
    int j3 = EmitJump(opJumpIfZero);
    int j2 = EmitJump(opJump);
    int l1 = here();
    if (!arg())
      return TK_FAIL;
    Emit(opPop);
    jumpTo(opJump, l0);
    PatchJump(j2, here());
    if (!arg())
      return TK_FAIL;
    Emit(opPop);
    jumpTo(opJump, l1);
    PatchJump(j3, here());
    break;
  }
  default: // RETURN
    if (!arg())
      return TK_FAIL;
    Emit(opEnd);
    break;
  }
  return NextToken();
}

bool TArtFormula::TestInternal(const QString &instr, int num, const QStringList &vars, bool resetInput) {
  RefuseNestedRun();
  TArtSubFormula &f = *pformula;
  activeEntry = nullptr;
  f.fcompiled.clear();
  f.trusted = false;
  f.numeric.reset();
  if (num > 0) {
    usedvars.assign(size_t(num), false);
    f.varnames = vars.size() == num ? vars : vars.mid(0, num); // shared with the caller's list
    while (f.varnames.size() < num)
      f.varnames.append(QString());
    f.values.resize(size_t(num));
  } else {
    usedvars.clear();
  }
  if (resetInput) {
    input = instr;
    p = 0;
    lineStart = 0;
    lines = 1;
    expansions.clear();
    ferror = ER_Ok;
    errText.clear();
    errDetail.clear();
  }
  f.paramcount = num;
  temp.clear();
  S.clear();
  nesting = 0;
  lastLineMark = 0;
  if (flines) {
    lastLineMark = lines;
    Emit(opLine);
    Emit32(lines);
  }
  const bool saved = fexsyntax;
  fexsyntax = false;
  int r = ParseExpression();
  fexsyntax = saved;
  tc = r;
  tcKeyword = tokenKeyword;
  bool ok = r != TK_FAIL;
  if (ok && r != TK_END) {
    const bool sectionEnd = r == ',' || (tokenKeyword && (r == TK_SUB || r == TK_CONST || r == TK_GLOBAL)) ||
                            (!tokenKeyword && (r == TK_SUB || r == TK_GLOBAL));
    if (!fexsyntax || !sectionEnd) {
      SetError(ER_SYNTAX);
      ok = false;
    }
  }
  if (ok) {
    PopOpsDownTo(0);
    Emit(opEnd);
    if (ftestused && !fexsyntax)
      for (size_t i = 0; i < usedvars.size(); ++i)
        if (!usedvars[i]) {
          SetError(ER_VARS);
          ok = false;
          break;
        }
  }
  if (!ok) {
    if (ferror == ER_Ok)
      SetError(ER_SYNTAX);
    temp.clear();
    return false;
  }
  f.fcompiled = temp;
  f.trusted = true;
  f.numeric = NumericForm(f.fcompiled);
  return true;
}

bool TArtFormula::Test(const QString &instr, int num, const QStringList &vars) {
  return TestInternal(instr, num, vars, true);
}

TByteCode TArtFormula::Compile(const QString &instr, int num, const QStringList &vars) {
  RefuseNestedRun();
  S.clear();
  C.Clear();
  if (!Test(instr, num, vars))
    RaiseError();
  return pformula->fcompiled;
}

QString TArtFormula::ErrorMessage() const {
  QString m = ErrorText(ferror);
  if (ferror == ER_ILLEGAL || ferror == ER_UNKNOWN || ferror == ER_IDENT)
    m += QStringLiteral(" '") + errText + QLatin1Char('\'');
  else if (ferror == ER_SYNTAX && !errDetail.isEmpty())
    m += QStringLiteral(": ") + errDetail;
  return m;
}

void TArtFormula::RaiseError() const {
  throw FormulaException(ErrorMessage());
}

// A section keyword, also when written as a constant that stands for one (PROCEDURE).
int TArtFormula::ReadSectionToken() {
  int t = NextToken(false, false, true);
  if (t == TK_IDENT) {
    auto ci = constIndex.constFind(tmp.toUpper());
    if (ci != constIndex.constEnd()) {
      const QString v = ConstTable[size_t(*ci)].value.trimmed().toUpper();
      tokenKeyword = true;
      if (v == QLatin1String("SUB"))
        return TK_SUB;
      if (v == QLatin1String("CONST"))
        return TK_CONST;
      if (v == QLatin1String("GLOBAL"))
        return TK_GLOBAL;
      tokenKeyword = false;
    }
  }
  return t;
}

// "= number" or "= string" after a declared name; 'value' gets it. False on a bad token.
bool TArtFormula::ReadDefaultValue(TCalcItem &value) {
  int t = NextToken(false, false, true);
  bool negative = false;
  if (t == '-') {
    negative = true;
    t = NextToken();
  }
  if (t == TK_NUMBER) {
    value = TCalcItem::Number(negative ? -dataValue : dataValue);
    return true;
  }
  if (t == TK_STRING && !negative) {
    value = TCalcItem::String(tmp);
    return true;
  }
  if (t != TK_FAIL)
    SetError(ER_SYNTAX);
  return false;
}

// SUB name [ "(" param [ "=" default ] { "," ... } ")" ] body
int TArtFormula::ParseSubSection() {
  int t = NextToken(false, false, true);
  if (t != TK_IDENT) {
    if (t != TK_FAIL)
      SetError(ER_SYNTAX);
    return TK_FAIL;
  }
  if (NameKnown(tmp)) {
    errText = tmp;
    SetErrorAt(ER_IDENT, p - 1);
    return TK_FAIL;
  }
  if (fsubformula.size() >= 65535) {
    SetError(ER_SYNTAX); // subroutine numbers are 16-bit in the byte code
    return TK_FAIL;
  }
  auto sub = std::make_unique<TArtSubFormula>();
  sub->name = tmp;
  fsubformula.push_back(std::move(sub));
  pformula = fsubformula.back().get();
  TArtSubFormula &f = *pformula;
  if (NextToken(true) == '(') {
    NextToken();
    t = NextToken(false, false, true);
    if (t != ')') {
      for (;;) {
        if (t != TK_IDENT) {
          if (t != TK_FAIL)
            SetError(ER_SYNTAX);
          return TK_FAIL;
        }
        if (NameKnown(tmp)) {
          errText = tmp;
          SetErrorAt(ER_IDENT, p - 1);
          return TK_FAIL;
        }
        if (f.paramcount >= 256) {
          SetError(ER_SYNTAX); // more parameters than default positions
          return TK_FAIL;
        }
        f.varnames.append(tmp);
        f.values.emplace_back();
        if (!f.defvalues) {
          f.defvalues = std::make_shared<TDefArray>(256);
          for (auto &d : *f.defvalues)
            d.typ = fdtgetvar;
        }
        ++f.paramcount;
        t = NextToken();
        if (t == '=') {
          if (!ReadDefaultValue((*f.defvalues)[size_t(f.paramcount - 1)]))
            return TK_FAIL;
          t = NextToken();
        }
        if (t == ',') {
          t = NextToken(false, false, true);
          continue;
        }
        if (t == ')')
          break;
        if (t != TK_FAIL)
          SetError(ER_SYNTAX);
        return TK_FAIL;
      }
    }
  }
  S.clear();
  C.Clear();
  const QStringList names = f.varnames;
  if (!TestInternal(QString(), f.paramcount, names, false))
    return TK_FAIL;
  pformula = &formula;
  t = tc;
  if (t == ',')
    return ReadSectionToken();
  tokenKeyword = tcKeyword;
  return t;
}

// CONST name "=" raw text up to the end of its line, for as many names as follow.
int TArtFormula::ParseConstSection() {
  for (;;) {
    int t = ReadSectionToken();
    if (t != TK_IDENT || tokenKeyword)
      return t;
    const QString name = tmp;
    const QString up = name.toUpper();
    if (ClassifyIdentifierNoMark(name)) {
      errText = name;
      SetErrorAt(ER_IDENT, p - 1);
      return TK_FAIL;
    }
    t = NextToken();
    if (t != '=') {
      if (t != TK_FAIL)
        SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    const int n = int(input.size());
    while (p < n && input.at(p) == u' ')
      ++p;
    const int start = p;
    while (p < n && input.at(p) != u'\t' && input.at(p) != u'\r' && input.at(p) != u'\n' &&
           !input.at(p).isNull())
      ++p;
    if (p == start) {
      SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    AddUserConstant(name, input.mid(start, p - start), false);
  }
}

// GLOBAL name [ "=" value ] { "," name [ "=" value ] }
int TArtFormula::ParseGlobalSection() {
  for (;;) {
    int t = NextToken(false, false, true);
    if (t != TK_IDENT) {
      if (t != TK_FAIL)
        SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    const QString name = tmp;
    if (NameKnown(name)) {
      errText = name;
      SetErrorAt(ER_IDENT, p - 1);
      return TK_FAIL;
    }
    if (formula.varnames.size() >= 65535) {
      SetError(ER_SYNTAX); // variable numbers are 16-bit in the byte code
      return TK_FAIL;
    }
    TCalcItem value = TCalcItem::Number(0);
    t = NextToken(true);
    if (t == '=') {
      NextToken();
      if (!ReadDefaultValue(value))
        return TK_FAIL;
    }
    formula.varnames.append(name);
    formula.values.push_back(value);
    ++formula.paramcount;
    t = ReadSectionToken();
    if (t != ',')
      return t;
  }
}

bool TArtFormula::ClassifyIdentifierNoMark(const QString &name) {
  const QString up = name.toUpper();
  for (const auto &row : BuiltinTable())
    if (row->name == up)
      return true;
  for (const auto &f : userfunc)
    if (f->name == up)
      return true;
  for (const QString &v : formula.varnames)
    if (NamesEqual(v, name))
      return true;
  for (const auto &s : fsubformula)
    if (NamesEqual(s->name, name))
      return true;
  return false;
}

void TArtFormula::CompileProgram(const QString &instr) {
  RefuseNestedRun();
  ClearCache();
  activeEntry = nullptr;
  fsubformula.clear();
  formula.varnames.clear();
  formula.values.clear();
  formula.paramcount = 0;
  pformula = &formula;
  input = instr;
  p = 0;
  lineStart = 0;
  lines = 1;
  expansions.clear();
  ferror = ER_Ok;
  errText.clear();
  errDetail.clear();
  S.clear();
  C.Clear();
  fexsyntax = true;
  bool ok = true;
  try {
    int t = ReadSectionToken();
    while (t != TK_END) {
      if (t == TK_FAIL) {
        ok = false;
        break;
      }
      if (tokenKeyword && t == TK_SUB)
        t = ParseSubSection();
      else if (tokenKeyword && t == TK_CONST)
        t = ParseConstSection();
      else if (tokenKeyword && t == TK_GLOBAL)
        t = ParseGlobalSection();
      else {
        SetError(ER_SYNTAX);
        ok = false;
        break;
      }
    }
  } catch (...) {
    fexsyntax = false;
    pformula = &formula;
    ClearCache();
    throw;
  }
  fexsyntax = false;
  pformula = &formula;
  ClearCache();
  if (!ok) {
    if (ferror == ER_Ok)
      SetError(ER_SYNTAX);
    RaiseError();
  }
}

} // namespace tarvindo
