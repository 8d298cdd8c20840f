// The engine's side of reading a text: names classified against its functions, variables and
// subroutines, and errors placed for their messages. The scanner itself is TFormulaScanner.
#include "ArtFormula.h"

namespace tarvindo {

void TArtFormula::SetErrorAt(TFormulaError e, int at) {
  if (ferror != ER_Ok)
    return; // the first specific error stays
  ferror = e;
  const TFormulaScanner::TPlace place = scan.Place(at);
  errStrPos = place.strPos;
  errPos = place.pos;
  errLine = place.line;
}

void TArtFormula::SetError(TFormulaError e, int at) {
  SetErrorAt(e, at < 0 ? scan.Pos() : at);
}

void TArtFormula::SetLimitError(const QString &detail) {
  if (ferror == ER_Ok)
    errDetail = detail;
  SetError(ER_SYNTAX);
}

const QString *TArtFormula::WordConstant(const QString &upper) const {
  if (fexsyntax)
    return nullptr;
  auto ci = constIndex.constFind(upper);
  return ci == constIndex.constEnd() ? nullptr : &ConstTable[size_t(*ci)].value;
}

void TArtFormula::ScanError(TFormulaError e, int at, const QString &text) {
  if (!text.isEmpty())
    errText = text;
  SetErrorAt(e, at);
}

void TArtFormula::ScanLimitError(const QString &detail) {
  SetLimitError(detail);
}

int TArtFormula::NextToken(bool peek, bool unknownAsString, bool declaring) {
  if (!peek)
    return ReadToken(unknownAsString, declaring);
  const TFormulaScanner::TMark mark = scan.Mark();
  const TFormulaError se = ferror;
  int t = ReadToken(unknownAsString, declaring);
  scan.Reset(mark);
  if (t == TK_FAIL) {
    ferror = se; // the real read reports it at its own place
    t = -1;
  }
  return t;
}

// A name that is not declared here is a built-in or user function, a variable, a subroutine,
// or else, as the settings say, a string, an external variable or an error.
int TArtFormula::ReadToken(bool unknownAsString, bool declaring) {
  const int t = scan.Read();
  if (t != TK_IDENT || declaring)
    return t;
  const QString &name = scan.token.text;
  int k = ClassifyIdentifier(name);
  if (k != TK_IDENT)
    return k;
  if (unknownAsString)
    return TK_STRING;
  if (fexgetvar)
    return TK_EXTVAR;
  if (funquotedstring)
    return TK_STRING;
  errText = name;
  SetErrorAt(ER_UNKNOWN, scan.Pos() - 1);
  return TK_FAIL;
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
    scan.token.value = *bi;
    return TK_FUNC;
  }
  for (size_t i = 0; i < userfunc.size(); ++i)
    if (userfunc[i]->name == up) {
      scan.token.value = double(i);
      return TK_USERFUNC;
    }
  const int pc = std::min<int>(pformula->paramcount, int(pformula->varnames.size()));
  for (int i = 0; i < pc; ++i)
    if (NamesEqual(pformula->varnames[i], ident)) {
      scan.token.value = i;
      if (size_t(i) < usedvars.size())
        usedvars[size_t(i)] = true;
      return TK_VAR;
    }
  if (pformula != &formula) {
    const int gc = std::min<int>(formula.paramcount, int(formula.varnames.size()));
    for (int i = 0; i < gc; ++i)
      if (NamesEqual(formula.varnames[i], ident)) {
        scan.token.value = i;
        return TK_GLOBAL;
      }
  }
  for (size_t i = 0; i < fsubformula.size(); ++i)
    if (NamesEqual(fsubformula[i]->name, ident)) {
      scan.token.value = double(i);
      return TK_SUB;
    }
  return TK_IDENT;
}

// True when 'name' already names a function, a variable or a subroutine.
bool TArtFormula::NameKnown(const QString &name) {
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
