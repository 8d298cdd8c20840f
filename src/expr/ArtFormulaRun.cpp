// The engine's state, the interpreter of the byte code, variables, user functions,
// constants, messages and the cache of compiled texts.
#include "ArtFormula.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cstring>

namespace tarvindo {

namespace {

// Both pointers refer to string literals, so the table needs no clean-up. The key must match,
// letter for letter, what callers pass to Msg, because that lookup is case-sensitive.
struct MsgDef {
  const char *key;
  const char *text;
};

// The engine's messages with their English defaults, in the order a language file sets them.
const MsgDef kMsgDefs[] = {
    {"cGetVarValueNotSet", "GetVarValue not set!"},
    {"cGetVarsCountorGetVarValuenotset", "GetVarsCount or GetVarValue not set!"},
    {"cReturnsZeroVars", "returns zero vars!"},
    {"cDoesNotExists", "does not exists"},
    {"cVariable", "Variable"},
    {"cAlreadyExists", "already exists"},
    {"cFunction", "Function"},
    {"cAlreadyDefined", "already defined"},
    {"cUserFunction", "User Function"},
    {"cConstant", "Constant"},
    {"cWrongbytecode", "Wrong bytecode!"},
    {"cIllegalCharacter", "Illegal character"},
    {"cUnknownIdentifier", "Unknown identifier"},
    {"cExpected", "expected"},
    {"cSyntaxError", "Syntax error"},
    {"cVariableNotUsed", "Variable not used"},
    {"cNotEnoughParameters", "Not enough parameters"},
    {"cIdentifierAlreadyDefined", "Identifier already defined"},
};

// The table is built from kMsgDefs on first use and is a function static, so engines in the
// process share it: a text set through one engine shows up in the messages of the others.
QHash<QString, QString> &Texts() {
  static QHash<QString, QString> texts = [] {
    QHash<QString, QString> h;
    for (const MsgDef &d : kMsgDefs)
      h.insert(QString::fromLatin1(d.key), QString::fromLatin1(d.text));
    return h;
  }();
  return texts;
}

// The word constants every instance starts with.
const char *const kWordConstants[][2] = {
    {"FALSE", "0"},       {"TRUE", "1"},
    {"DIV", "\\"},        {"MOD", "%"},
    {"AND", "&"},         {"OR", "|"},
    {"NOT", "!"},         {"BAND", "&&"},
    {"BOR", "||"},        {"BNOT", "!!"},
    {"SHL", "<<"},        {"SHR", ">>"},
    {"BEGIN", "BLOCK("},  {"END", ")"},
    {"ENDD", "))"},       {"VAR", "DEFINES("},
    {"IF", "CONDITION("}, {"THEN", ",BLOCK("},
    {"ELSE", "),BLOCK("}, {"ENDIF", "),0)"},
    {"WHILE", "LOOP("},   {"DO", ",BLOCK("},
    {"WEND", "))"},       {"FOR", "SERIES("},
    {"NEXT", "))"},       {"REPEAT", "TILL(BLOCK("},
    {"UNTIL", "),"},      {"LN", "LOG"},
    {"PROCEDURE", "SUB"}, {"FUNCTION", "SUB"},
};

} // namespace

TArtFormula::TArtFormula() : C(this, 200), pformula(&formula) {
  SetVarNameLiterals(QStringLiteral("_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // constIndex maps a word to its position in ConstTable, so the index is taken before the push.
  // The values are fragments that join into calls: with each word replaced by its text, IF a THEN
  // b ELSE c ENDIF becomes CONDITION( a ,BLOCK( b ),BLOCK( c ),0). Changing one fragment can
  // therefore unbalance the brackets of its partners.
  for (const auto &wc : kWordConstants) {
    const QString name = QString::fromLatin1(wc[0]);
    constIndex.insert(name, int(ConstTable.size()));
    ConstTable.push_back({name, QString::fromLatin1(wc[1])});
  }
  BuiltinTable();
}

TArtFormula::~TArtFormula() = default;

// Like the setters below, this changes how a text compiles. Byte code made under the old setting
// must not be reused, hence the ClearCache after the new value is stored.
void TArtFormula::SetUnQuotedString(bool v) {
  funquotedstring = v;
  ClearCache();
}
void TArtFormula::SetTestUsedVars(bool v) {
  ftestused = v;
  ClearCache();
}
void TArtFormula::SetCaseSensitive(bool v) {
  fcasesensitive = v;
  ClearCache();
}
void TArtFormula::SetStoreLines(bool v) {
  flines = v;
  ClearCache();
}
void TArtFormula::SetExternGetVar(bool v) {
  fexgetvar = v;
  ClearCache();
}
void TArtFormula::SetNoLeadingZero(bool v) {
  fnozero = v;
  scan.SetNoLeadingZero(v);
  ClearCache();
}
void TArtFormula::SetVarNameLiterals(const QString &v) {
  fvarnameliterals = v;
  scan.SetNameLetters(v);
  ClearCache();
}

// Raising the generation is what reaches the handles: a TFormulaHandle keeps its own shared
// pointer to an entry, and ActivateHandle recompiles when its generation differs. Use DropCache
// instead when the entries are still valid and just the map has to be emptied.
void TArtFormula::ClearCache() {
  ++compileGeneration;
  DropCache();
}

void TArtFormula::DropCache() {
  // The pointer is raw and may refer to an entry owned by the cache, so it is forgotten before the
  // entries can go, even when the clearing itself is postponed to the end of the run.
  activeEntry = nullptr;
  if (runDepth > 0) {
    clearPending = true; // a run is using an entry's byte code
    return;
  }
  cache.clear();
}

// AddUserFunction raises builtinGeneration when it replaces a built-in row. Comparing the counter
// before each cache lookup drops code that was compiled against the earlier table.
void TArtFormula::CheckBuiltinGeneration() {
  const quint64 gen = builtinGeneration.load(std::memory_order_relaxed);
  if (cacheGeneration != gen) {
    ClearCache();
    cacheGeneration = gen;
  }
}

// Marks a run of the engine; a cache clear asked for meanwhile happens at its end.
struct TArtFormula::RunGuard {
  TArtFormula &f;
  explicit RunGuard(TArtFormula &e) : f(e) { ++f.runDepth; }
  ~RunGuard() {
    if (--f.runDepth == 0 && f.clearPending) {
      f.clearPending = false;
      f.cache.clear();
    }
  }
};

// A step count of zero or less means no limit; a length of zero or less selects the default of
// 268435456 characters. The budget is copied to fstepsleft at the start of a run, so a new value
// applies from the next one.
void TArtFormula::SetRunLimits(qint64 steps, qint64 maxStringLength) {
  fstepbudget = steps;
  fmaxstrlen = maxStringLength > 0 ? maxStringLength : 256 * 1024 * 1024;
}

void TArtFormula::CheckStringLength(qint64 len) const {
  if (len > fmaxstrlen)
    throw FormulaException(QStringLiteral("Túl hosszú szöveg (legfeljebb %1 karakter)").arg(fmaxstrlen));
}

// A run uses the shared stack, the variables and the current code, all of which a second compile
// or run would overwrite. Callbacks invoked during a run therefore get an exception here.
void TArtFormula::RefuseNestedRun() const {
  if (runDepth > 0)
    throw FormulaException(QStringLiteral(
        "The formula engine is running an expression: it cannot compile or run another meanwhile"));
}

// With a budget of 3, three calls bring fstepsleft to 2, 1 and 0, and the fourth makes it -1 and
// throws. Run charges backward jumps and CallSub charges calls, so straight code costs nothing
// while loops and recursion are bounded.
void TArtFormula::StepBudget() {
  if (fstepbudget > 0 && --fstepsleft < 0)
    throw FormulaException(QStringLiteral("Evaluation stopped (limit is %1 steps)").arg(fstepbudget));
}

void TArtFormula::WrongBytecode() {
  throw FormulaException(Msg("cWrongbytecode"));
}

// An unknown key gives an empty string, not an error, so a misspelt key shows up as a missing word
// in the message.
QString TArtFormula::Msg(const char *key) {
  return Texts().value(QLatin1String(key));
}

QString TArtFormula::ErrorText(TFormulaError e) {
  switch (e) {
  case ER_Ok:
    return QStringLiteral("Ok");
  case ER_ILLEGAL:
    return Msg("cIllegalCharacter");
  case ER_UNKNOWN:
    return Msg("cUnknownIdentifier");
  case ER_RIGHT:
    return QStringLiteral("\")\" ") + Msg("cExpected");
  case ER_LEFT:
    return QStringLiteral("\"(\" ") + Msg("cExpected");
  case ER_SYNTAX:
    return Msg("cSyntaxError");
  case ER_VARS:
    return Msg("cVariableNotUsed");
  case ER_NOTENOUGH:
    return Msg("cNotEnoughParameters");
  case ER_IDENT:
    return Msg("cIdentifierAlreadyDefined");
  }
  return {};
}

// The first line with the name wins, without regard to case. The name is trimmed but the value is
// not: "cExpected = x" yields " x" with its leading space. A line with nothing after the equals
// sign counts as not translated and gives the default.
QString TArtFormula::GetLocalString(const QString &name, const QString &defvalue) const {
  for (const QString &line : flocalstrings) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
      const QString v = line.mid(eq + 1);
      return v.isEmpty() ? defvalue : v;
    }
  }
  return defvalue;
}

void TArtFormula::SetLocalString(const QString &name, const QString &value) {
  for (const MsgDef &d : kMsgDefs)
    if (name.compare(QLatin1String(d.key), Qt::CaseInsensitive) == 0) {
      // The text is stored under the spelling of kMsgDefs, not the caller's, since Msg looks it up
      // case-sensitively. A name that matches no key is ignored.
      Texts()[QString::fromLatin1(d.key)] = value;
      return;
    }
}

// The "key=value" lines of one section of an ini file (section name without regard to case);
// empty when the file or the section is missing.
static QStringList ReadIniSection(const QString &fileName, const QString &section) {
  QStringList out;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return out;
  const QString text = QString::fromUtf8(file.readAll());
  bool inSection = false;
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
      // A header switches collecting on or off, so a section that occurs twice contributes the
      // lines of both places.
      inSection = t.mid(1, t.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
      continue;
    }
    // The tests use the trimmed copy, but the untrimmed line is kept, so that spaces at the ends
    // of a translated text survive.
    if (inSection && !t.isEmpty() && !t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('=')))
      out.append(line);
  }
  return out;
}

// Each message is set again, from the file or from its default. Loading a missing file therefore
// brings back the English texts, and nothing of a previously loaded language remains.
void TArtFormula::LoadLang(const QString &lngfile) {
  flocalstrings = ReadIniSection(lngfile, QStringLiteral("ArtFormula"));
  for (const MsgDef &d : kMsgDefs)
    Texts()[QString::fromLatin1(d.key)] =
        GetLocalString(QString::fromLatin1(d.key), QString::fromLatin1(d.text));
  if (OnLoadLang)
    OnLoadLang();
}

// ---------------------------------------------------------------------------------------
// Running

const TArtFormula::CacheEntry *TArtFormula::CompileCached(const QString &instr, int num,
                                                          const QStringList &vars) {
  RefuseNestedRun();
  S.clear();
  C.Clear();
  // While a subroutine is the current formula, the text is compiled straight into it and the cache
  // is bypassed, because Activate installs an entry in the main formula. The null result tells the
  // caller that no entry is in use.
  if (pformula != &formula) {
    Compile(instr, num, vars);
    return nullptr;
  }
  CheckBuiltinGeneration();
  // The cache keeps the entry alive until the next clear, which also forgets 'activeEntry'.
  const CacheEntry *e = LookupOrCompile(instr, num, vars).get();
  Activate(*e);
  return e;
}

// The key is the text alone; number and names of variables are compared afterwards. The same text
// with other variables therefore compiles again and replaces the earlier entry. The entry is
// shared, so a handle can keep it after the cache has let it go.
std::shared_ptr<const TArtFormula::CacheEntry> TArtFormula::LookupOrCompile(const QString &instr, int num,
                                                                            const QStringList &vars) {
  auto sameVars = [&](const CacheEntry &e) {
    if (e.num != num)
      return false;
    // With no variables the names do not matter. Lists that share their storage are equal without
    // comparing strings, which makes the repeated call with the same list cheap.
    if (num == 0 || e.vars.isSharedWith(vars))
      return true;
    for (int i = 0; i < num; ++i) {
      // The list may be shorter than num. A position missing in both lists counts as equal, one
      // missing in a single list as different: with num 2, (a) matches (a) but not (a, b).
      const bool inE = i < e.vars.size(), inV = i < vars.size();
      if (inE != inV || (inE && e.vars.at(i) != vars.at(i)))
        return false;
    }
    return true;
  };
  auto it = cache.constFind(instr);
  if (it != cache.constEnd() && sameVars(**it))
    return *it;
  // Test leaves its outcome in the main formula or in the error fields, and the entry takes a
  // copy. Failures are stored too, so a faulty text that is evaluated repeatedly raises its error
  // from the cache without being compiled again.
  const bool ok = Test(instr, num, vars);
  auto e = std::make_shared<CacheEntry>();
  e->num = num;
  if (num > 0)
    e->vars = formula.varnames;
  if (ok) {
    e->code = formula.fcompiled;
    e->numeric = formula.numeric;
  } else {
    e->error = ferror;
    e->errPos = errPos;
    e->errLine = errLine;
    e->errStrPos = errStrPos;
    e->errText = errText;
    e->errDetail = errDetail;
  }
  // A full cache is emptied as a whole rather than entry by entry. DropCache leaves the generation
  // alone, so handles go on using the entries they hold. It must come before the insert, or the
  // new entry would be lost as well.
  if (cache.size() >= kCacheSize)
    DropCache();
  cache.insert(instr, e);
  return e;
}

// Makes an entry the current code, or raises its stored error just as the first compile did. The
// entry must outlive its use, because activeEntry is a plain pointer: the cache or a handle has to
// hold it.
void TArtFormula::Activate(const CacheEntry &e) {
  if (e.error != ER_Ok) {
    ferror = e.error;
    errPos = e.errPos;
    errLine = e.errLine;
    errStrPos = e.errStrPos;
    errText = e.errText;
    errDetail = e.errDetail;
    activeEntry = nullptr;
    // The old code is removed before the error is raised; otherwise a later Compute without a text
    // could run the previous expression.
    formula.fcompiled.clear();
    RaiseError();
  }
  activeEntry = &e;
  formula.paramcount = e.num;
  if (e.num > 0) {
    // Names are assigned just when the storage differs, which spares work on repeated runs of one
    // entry. The values are resized to match, since the byte code addresses variables by position.
    if (!formula.varnames.isSharedWith(e.vars))
      formula.varnames = e.vars;
    formula.values.resize(size_t(e.num));
  }
  ferror = ER_Ok;
}

void TArtFormula::ActivateHandle(TFormulaHandle &h) {
  RefuseNestedRun();
  if (pformula != &formula) {
    Compile(h.text_, h.num_, h.vars_);
    return;
  }
  CheckBuiltinGeneration();
  // The compiled form depends on the engine and its settings, so a handle moved to another engine,
  // or older than the last ClearCache, is compiled again. Releasing the old entry first leaves the
  // handle empty, not stale, if the compile throws.
  if (!h.compiled_ || h.engine_ != this || h.generation_ != compileGeneration) {
    h.compiled_.reset();
    h.compiled_ = LookupOrCompile(h.text_, h.num_, h.vars_);
    h.engine_ = this;
    h.generation_ = compileGeneration;
  }
  Activate(*h.compiled_);
}

// The handle's code stays current only while the run needs it: the handle may be gone before
// the next Compute without a text.
struct TArtFormula::HandleRunEnd {
  TArtFormula &f;
  ~HandleRunEnd() {
    if (f.activeEntry && f.pformula == &f.formula)
      f.ForgetMainCode();
  }
};

void TArtFormula::ForgetMainCode() {
  activeEntry = nullptr;
  if (!formula.fcompiled.isNull())
    formula.fcompiled.clear();
  formula.trusted = false;
  if (formula.numeric)
    formula.numeric.reset();
}

QString TArtFormula::Compute(TFormulaHandle &h, TCalcItem *vals) {
  S.clear();
  ActivateHandle(h);
  // Created after the activation has succeeded and before the run, so its destructor forgets the
  // handle's code both after a normal return and after an exception.
  HandleRunEnd end{*this};
  return Compute(h.num_, vals);
}

double TArtFormula::ComputeN(TFormulaHandle &h, TCalcItem *vals) {
  S.clear();
  // A current handle with a numbers-only form runs it on 'vals' as they are: neither its code nor
  // its variables become the main formula's.
  if (h.compiled_ && h.engine_ == this && h.generation_ == compileGeneration && h.compiled_->numeric &&
      vals && pformula == &formula && runDepth == 0 && !fstep) {
    double r;
    // RunNumeric reads the caller's items directly, which saves copying them into the main
    // formula. If it returns false, the general path below starts from the beginning with the same
    // items.
    if (RunNumeric(*h.compiled_->numeric, vals, size_t(std::max(0, h.num_)), r)) {
      EndNumericRun();
      ForgetMainCode();
      return r;
    }
  }
  ActivateHandle(h);
  HandleRunEnd end{*this};
  return ComputeN(h.num_, vals);
}

QString TArtFormula::ComputeStr(const QString &instr, int num, const QStringList &vars, TCalcItem *vals) {
  CompileCached(instr, num, vars);
  return Compute(num, vals);
}

double TArtFormula::ComputeStrN(const QString &instr, int num, const QStringList &vars, TCalcItem *vals) {
  CompileCached(instr, num, vars);
  return ComputeN(num, vals);
}

QString TArtFormula::Compute(int num, TCalcItem *vals) {
  RefuseNestedRun();
  RunGuard guard(*this);
  C.Clear();
  callDepth = 0;
  // The budget is refilled here and not in CallSub, so subroutine calls share the steps of the run
  // that made them.
  fstepsleft = fstepbudget;
  stopped = false;
  ExecuteCode(Compiled(), num, vals, CompiledTrusted());
  // A stop request ends one run: the flag is cleared so that the next run can start, while
  // 'stopped' still tells that this one has no result. The answer is then an empty string, or 0 in
  // ComputeN.
  fstop = false;
  if (stopped)
    return {};
  if (C.pos < 1)
    WrongBytecode();
  return C.PopS();
}

double TArtFormula::ComputeN(int num, TCalcItem *vals) {
  double r;
  // The numbers-only form is tried before the stack is prepared, and is taken from the active
  // entry if there is one. A false result leads to the ordinary run below.
  if (pformula == &formula &&
      RunNumericMain(activeEntry ? activeEntry->numeric.get() : formula.numeric.get(), num, vals, r))
    return r;
  RefuseNestedRun();
  RunGuard guard(*this);
  C.Clear();
  callDepth = 0;
  fstepsleft = fstepbudget;
  stopped = false;
  ExecuteCode(Compiled(), num, vals, CompiledTrusted());
  fstop = false;
  if (stopped)
    return 0;
  if (C.pos < 1)
    WrongBytecode();
  return C.PopN();
}

namespace {

// Variables created by the last run of 'f' are dropped: 'f' keeps its 'pc' parameters.
__attribute__((noinline, cold)) void TrimVariables(TArtSubFormula &f, int pc) {
  // Names and values are brought to the same count, because an index in the byte code addresses
  // both. With pc 2, the names a, b, tmp become a, b; a lone name a gets an empty second name.
  if (f.varnames.size() > pc)
    f.varnames.erase(f.varnames.begin() + pc, f.varnames.end());
  while (f.varnames.size() < pc)
    f.varnames.append(QString());
  f.values.resize(size_t(pc));
}

// 'from' into 'to' where either is no plain number; whether 'from' is a number.
__attribute__((noinline)) bool CopyValue(TCalcItem &to, const TCalcItem &from) {
  if (from.typ == fdtnumber) {
    to.SetN(from.data);
    return true;
  }
  to = from;
  return false;
}

} // namespace

// Resets the state of the previous run and copies the first m arguments into the variables. The
// result tells whether the copied arguments were all numbers; with m = 0 it is true.
bool TArtFormula::StartRun(TArtSubFormula &f, int m, const TCalcItem *vals) {
  runLine = 1;
  if (!fmodulename.isNull())
    fmodulename.clear();
  memberList = nullptr;
  ferror = ER_Ok;
  const int pc = std::max(0, f.paramcount);
  if (f.varnames.size() != pc || f.values.size() != size_t(pc)) [[unlikely]]
    TrimVariables(f, pc);
  TCalcItem *values = f.values.data();
  // CopyValue stands to the left of && on purpose: the copy must happen even after 'numbers' has
  // become false. With the operands swapped, arguments after the first text would not be copied.
  bool numbers = true;
  for (int i = 0; i < m; ++i) {
    // A number over a number (whose text is null) is one store.
    if (vals[i].typ == fdtnumber && values[i].typ == fdtnumber && values[i].str.isNull()) [[likely]]
      values[i].data = vals[i].data;
    else
      numbers = CopyValue(values[i], vals[i]) && numbers;
  }
  return numbers;
}

// Runs code on the current formula and leaves the result on the stack. Arguments beyond paramcount
// are ignored, and a null 'vals' passes none. After the run the parameters are copied back, so an
// assignment inside the expression reaches the caller's items; an exception skips that copy.
void TArtFormula::ExecuteCode(const TByteCode &code, int num, TCalcItem *vals, bool trusted) {
  TArtSubFormula &f = *pformula;
  const int m = vals ? std::min(num, std::max(0, f.paramcount)) : 0;
  StartRun(f, m, vals);
  TCalcItem *values = f.values.data();
  if (!fstep) {
    // The numeric form is accepted just when it belongs to the very code passed in, which is
    // tested by address. Step mode leaves it out, because the step callback is driven by the loop
    // in Run.
    const TNumericCode *numeric = activeEntry && pformula == &formula && &code == &activeEntry->code
                                      ? activeEntry->numeric.get()
                                  : &code == &f.fcompiled ? f.numeric.get()
                                                          : nullptr;
    double r;
    if (numeric && RunNumeric(*numeric, values, f.values.size(), r)) {
      C.PushN(r);
      return; // no variable can have changed
    }
  }
  // Code from our own compiler needs no checks of its operands and stack depths.
  if (fstep)
    trusted ? Run<true, false>(code) : Run<true, true>(code);
  else
    trusted ? Run<false, false>(code) : Run<false, true>(code);
  // The values are read through f.values again and not through the pointer taken above: a variable
  // added during the run may have moved the storage.
  for (int i = 0; i < m && size_t(i) < f.values.size(); ++i) {
    const TCalcItem &v = f.values[size_t(i)];
    if (v.typ == fdtnumber)
      vals[i].SetN(v.data);
    else
      vals[i] = v;
  }
}

// Runs 'code' until its end instruction. The top of the value stack lives in locals ('sp'
// items in 'base') and is written back to the stack object around every out-of-line call.
template <bool StepMode, bool Checked> void TArtFormula::Run(const TByteCode &code) {
  const char16_t *c = reinterpret_cast<const char16_t *>(code.constData());
  const int n = int(code.size());
  TFormulaCalc &k = C;
  TCalcItem *base = k.data;
  int sp = k.pos;
  int pc = 0;
#define TV_SYNC() (k.pos = sp)
// The base pointer is reloaded along with the count because a called method may grow the stack and
// move its items. References such as 'a' or 'top' into the stack must not be used after a TV_CALL
// for the same reason.
#define TV_RELOAD() (sp = k.pos, base = k.data)
#define TV_CALL(expr)                                                                                        \
  do {                                                                                                       \
    TV_SYNC();                                                                                               \
    expr;                                                                                                    \
    TV_RELOAD();                                                                                             \
  } while (0)
  auto need = [&](int units) {
    if (Checked && pc + units > n) [[unlikely]]
      WrongBytecode();
  };
  auto operands = [&](int count) {
    if (Checked && sp < count) [[unlikely]]
      WrongBytecode();
  };
  // The lower 16 bits come first: the units 1 and 2 give 1 + 2 * 65536 = 131073. Callers check
  // with need(2) beforehand, as this reads without a test.
  auto read32 = [&]() -> qint32 {
    quint32 v = quint32(c[pc]) | (quint32(c[pc + 1]) << 16);
    pc += 2;
    return qint32(v);
  };
  auto pushN = [&](double v) {
    if (sp == k.max) [[unlikely]] {
      TV_SYNC();
      k.Grow();
      base = k.data;
    }
    base[sp++].SetN(v);
  };
  for (;;) {
    if constexpr (StepMode) {
      if (fstop) {
        TV_SYNC();
        stopped = true;
        return;
      }
      // Handling events between instructions lets the user interface react during a stepped run,
      // which is how a stop request can arrive while the loop is busy.
      if (QCoreApplication::instance())
        TV_CALL(QCoreApplication::processEvents());
    }
    if (Checked && pc >= n) [[unlikely]]
      WrongBytecode();
    const char16_t op = c[pc++];
    switch (op) {
    case opNumber: {
      need(4);
      double v;
      // A double fills four 16-bit units. It is copied bytewise since the code is aligned just for
      // 16-bit units, and reading it through a double pointer would be undefined.
      std::memcpy(&v, c + pc, 8);
      pc += 4;
      pushN(v);
      break;
    }
    case opString:
    case opExtVarName: {
      need(2);
      const qint32 len = read32();
      // The length is compared with what is left, n - pc, instead of adding it to pc, where a huge
      // length could overflow.
      if (Checked && (len < 0 || len > n - pc))
        WrongBytecode();
      TV_CALL(k.PushS(QString(reinterpret_cast<const QChar *>(c + pc), len)));
      pc += len;
      // The item holds a name, not a text value. The tag makes GetNextVar ask the host's callbacks
      // for the values behind that name.
      if (op == opExtVarName)
        base[sp - 1].typ = fdtgetvar;
      break;
    }
    case opLocalVar:
    case opGlobalVar: {
      need(1);
      const size_t idx = c[pc++];
      TArtSubFormula &f = op == opLocalVar ? *pformula : formula;
      // This test stays in the unchecked variant too, because the number of values is known just
      // at run time.
      if (idx >= f.values.size())
        WrongBytecode();
      const TCalcItem &v = f.values[idx];
      if (v.typ == fdtnumber)
        pushN(v.data);
      else
        TV_CALL(k.Push(v));
      break;
    }
    case opLine:
      need(2);
      runLine = read32();
      errLine = runLine;
      break;
    case opPop:
      operands(1);
      --sp;
      break;
    case opJump: {
      need(2);
      const qint32 t = read32();
      if (Checked && (t < 0 || t >= n))
        WrongBytecode();
      // A loop has to jump backwards to repeat, so charging these jumps is enough to bound it,
      // while forward jumps over a branch stay free. At this point pc is already past the operand.
      if (t < pc)
        StepBudget();
      pc = t;
      break;
    }
    case opJumpIfZero: {
      need(2);
      const qint32 t = read32();
      if (Checked && (t < 0 || t >= n))
        WrongBytecode();
      operands(1);
      // The condition is removed whether or not the jump is taken. It leaves the stack after the
      // conversion, since CalcItemN still reads the item in place. Other types than numbers are
      // converted first.
      const TCalcItem &top = base[sp - 1];
      double v;
      if (top.typ == fdtnumber)
        v = top.data;
      else
        TV_CALL(v = k.CalcItemN(top));
      --sp;
      if (v == 0) {
        if (t < pc)
          StepBudget();
        pc = t;
      }
      break;
    }
    case opEnd:
      TV_SYNC();
      return;
    case opFunc:
    case opUserFunc: {
      need(2);
      const size_t fi = c[pc];
      const int cnt = c[pc + 1];
      pc += 2;
      const auto &table = op == opFunc ? BuiltinTable() : userfunc;
      if (fi >= table.size())
        WrongBytecode();
      // A plain function must not see the module path left by an earlier module call.
      if (!fmodulename.isNull())
        fmodulename.clear();
      TV_CALL(k.DoFunction(*table[fi], cnt, false, 0));
      break;
    }
    case opCallSub: {
      need(2);
      const int si = c[pc], cnt = c[pc + 1];
      pc += 2;
      TV_CALL(CallSub(si, cnt));
      // The call has already written the stack position back, so a stopped subroutine can end this
      // level at once; the callers further up do the same.
      if (stopped)
        return;
      break;
    }
    // A module call is spread over several instructions. opModule selects the user function's
    // member list, opModuleMember goes one level down and extends the name, for example from "A"
    // to "A.B", and opModuleCall runs a member of the list reached. The state between them lives
    // in memberList and fmodulename.
    case opModule: {
      need(1);
      const size_t fi = c[pc++];
      if (fi >= userfunc.size())
        WrongBytecode();
      fmodulename = userfunc[fi]->name;
      memberList = &userfunc[fi]->funs;
      break;
    }
    case opModuleMember: {
      need(1);
      const size_t mi = c[pc++];
      if (!memberList || mi >= memberList->size())
        WrongBytecode();
      const FTableItem &m = *(*memberList)[mi];
      fmodulename = fmodulename.isEmpty() ? m.name : fmodulename + QLatin1Char('.') + m.name;
      memberList = &m.funs;
      break;
    }
    case opModuleCall: {
      need(3);
      const size_t mi = c[pc];
      const int addcnt = c[pc + 1], cnt = c[pc + 2];
      pc += 3;
      if (!memberList || mi >= memberList->size())
        WrongBytecode();
      const FTableItem &m = *(*memberList)[mi];
      // The path is used up by the call. A member instruction that follows without a new opModule
      // then fails with the wrong bytecode error instead of using an old list.
      memberList = nullptr;
      TV_CALL(k.DoFunction(m, cnt, true, addcnt));
      break;
    }
    case '+':
    case '-':
    case '*': {
      operands(2);
      TCalcItem &a = base[sp - 2];
      const TCalcItem &b = base[sp - 1];
      // Two numbers are handled in place: the result overwrites the lower operand and the upper
      // one is dropped. For 7 - 2, 'a' is 7 and 'b' is 2, because the left operand was pushed
      // first. Other types go to the stack object's methods.
      if (a.typ == fdtnumber && b.typ == fdtnumber) [[likely]] {
        const double x = a.data, y = b.data;
        const double r = op == '+' ? x + y : op == '-' ? x - y : x * y;
        CheckFloat(r, x, y);
        a.data = r;
        --sp;
      } else if (op == '+') {
        TV_CALL(k.Plus());
      } else if (op == '-') {
        TV_CALL(k.Minus());
      } else {
        TV_CALL(k.Mult());
      }
      break;
    }
    case '/': {
      operands(2);
      TCalcItem &a = base[sp - 2];
      const TCalcItem &b = base[sp - 1];
      // A zero divisor is kept out of the short path and left to Division, as are operands that
      // are not numbers.
      if (a.typ == fdtnumber && b.typ == fdtnumber && b.data != 0) [[likely]] {
        const double r = a.data / b.data;
        CheckFloat(r, a.data, b.data);
        a.data = r;
        --sp;
      } else {
        TV_CALL(k.Division());
      }
      break;
    }
    case '<':
    case '=':
    case '>':
    case opLessEqual:
    case opGreaterEqual:
    case opNotEqual: {
      operands(2);
      TCalcItem &a = base[sp - 2];
      const TCalcItem &b = base[sp - 1];
      if (a.typ == fdtnumber && b.typ == fdtnumber) [[likely]] {
        const double x = a.data, y = b.data;
        bool r;
        switch (op) {
        case '<':
          r = x < y;
          break;
        case '=':
          r = x == y;
          break;
        case '>':
          r = x > y;
          break;
        case opLessEqual:
          r = x <= y;
          break;
        case opGreaterEqual:
          r = x >= y;
          break;
        default:
          r = x != y;
          break;
        }
        // Truth is an ordinary number: 2 < 3 leaves 1 and 3 < 2 leaves 0, which opJumpIfZero can
        // test directly.
        a.data = r ? 1 : 0;
        --sp;
      } else {
        TV_CALL(k.Compare(op));
      }
      break;
    }
    case '&':
    case '|': {
      operands(2);
      TCalcItem &a = base[sp - 2];
      const TCalcItem &b = base[sp - 1];
      if (a.typ == fdtnumber && b.typ == fdtnumber) [[likely]] {
        // Both operands have been evaluated by now, so this operator does not skip its right side.
        // Nonzero counts as true: 5 & 2 gives 1, unlike a bitwise and, which would give 0.
        const bool r = op == '&' ? (a.data != 0 && b.data != 0) : (a.data != 0 || b.data != 0);
        a.data = r ? 1 : 0;
        --sp;
      } else if (op == '&') {
        TV_CALL(k.cAND());
      } else {
        TV_CALL(k.cOR());
      }
      break;
    }
    case opNeg: {
      operands(1);
      TCalcItem &a = base[sp - 1];
      if (a.typ == fdtnumber)
        a.data = -a.data;
      else
        TV_CALL(k.Uminus());
      break;
    }
    // From here on the operators have no short path in the loop. The operand count tested must
    // match what the called method takes from the stack.
    case opNot:
      operands(1);
      TV_CALL(k.cNOT());
      break;
    case opBitNot:
      operands(1);
      TV_CALL(k.bNOT());
      break;
    case '%':
      operands(2);
      TV_CALL(k.cMod());
      break;
    case '\\':
      operands(2);
      TV_CALL(k.cDiv());
      break;
    case '^':
      operands(2);
      TV_CALL(k.Pow());
      break;
    case '@':
      operands(2);
      TV_CALL(k.PlusS());
      break;
    case opLike:
      operands(2);
      TV_CALL(k.Like());
      break;
    case opBitAnd:
      operands(2);
      TV_CALL(k.bAND());
      break;
    case opBitOr:
      operands(2);
      TV_CALL(k.bOR());
      break;
    case opBitXor:
      operands(2);
      TV_CALL(k.bXOR());
      break;
    case opShr:
      operands(2);
      TV_CALL(k.bSHR());
      break;
    case opShl:
      operands(2);
      TV_CALL(k.bSHL());
      break;
    case opXor:
      operands(2);
      TV_CALL(k.cXOR());
      break;
    default:
      WrongBytecode();
    }
    if constexpr (StepMode) {
      // Called after the instruction has finished and with the stack position written back, so the
      // callback sees the stack as the next instruction will find it.
      if (OnStep)
        TV_CALL(OnStep(*this));
    }
  }
#undef TV_CALL
#undef TV_RELOAD
#undef TV_SYNC
}

// opCallSub: calls subroutine 'idx' with the 'cnt' items on the top as its arguments; the
// subroutine's result replaces them.
void TArtFormula::CallSub(int idx, int cnt) {
  if (idx < 0 || size_t(idx) >= fsubformula.size() || cnt > C.pos)
    WrongBytecode();
  // A call recurses natively through ExecuteCode and Run, so unlimited nesting would exhaust the
  // thread's stack. The depth limit turns that into an ordinary exception.
  if (callDepth >= kMaxCallDepth)
    throw FormulaException(
        QStringLiteral("Túl sok egymásba ágyazott hívás (legfeljebb %1)").arg(kMaxCallDepth));
  StepBudget();
  // Item(0) is the top, which is the last argument. With cnt = 3, args[0] takes Item(2), so the
  // arguments end up in written order. They are copies: what the subroutine assigns to its
  // parameters goes back into 'args' and not to the caller's variables.
  std::vector<TCalcItem> args(static_cast<size_t>(cnt));
  for (int i = 0; i < cnt; ++i)
    args[size_t(i)] = C.Item(cnt - 1 - i);
  C.pos -= cnt;
  const int base = C.pos;
  TArtSubFormula *saved = pformula;
  // StartRun clears the module path, but the caller may be between opModule and opModuleCall while
  // it evaluates an argument. The path is therefore saved here and put back after the call.
  const auto *savedMembers = memberList;
  const QString savedModule = fmodulename;
  pformula = fsubformula[size_t(idx)].get();
  ++callDepth;
  try {
    ExecuteCode(pformula->fcompiled, cnt, args.data(), pformula->trusted);
  } catch (...) {
    // The caller's formula must be current again before the exception travels on, or later
    // variable lookups would go to the subroutine.
    --callDepth;
    pformula = saved;
    throw;
  }
  --callDepth;
  pformula = saved;
  memberList = savedMembers;
  fmodulename = savedModule;
  if (stopped)
    return;
  // 'base' is the position once the arguments are gone, so a finished call must leave at least one
  // item above it.
  if (C.pos <= base)
    WrongBytecode();
  // A RETURN inside an expression leaves its pending operands below the result: only the
  // result stays, so that the caller's operators find their own operands.
  if (C.pos > base + 1) {
    C.data[base] = std::move(C.data[C.pos - 1]);
    C.pos = base + 1;
  }
}

// Looks up the first subroutine with this name, under the engine's case setting, and runs it by
// index. An unknown name raises an error that carries the name.
QString TArtFormula::RunSub(const QString &name, std::vector<TCalcItem> &vals) {
  for (size_t i = 0; i < fsubformula.size(); ++i)
    if (NamesEqual(fsubformula[i]->name, name))
      return RunSub(int(i), vals);
  ferror = ER_UNKNOWN;
  errText = name;
  RaiseError();
}

// Runs a subroutine directly, outside an expression. The current formula is switched to it for the
// run and set back to the main one on both ways out. Since parameters are copied back, 'vals' may
// be changed afterwards. A stopped run gives an empty string.
QString TArtFormula::RunSub(int idx, std::vector<TCalcItem> &vals) {
  RefuseNestedRun();
  if (idx < 0 || size_t(idx) >= fsubformula.size()) {
    ferror = ER_UNKNOWN;
    errText = QString::number(idx);
    RaiseError();
  }
  const int savedS = int(S.size()), savedC = C.pos;
  TArtSubFormula *sub = fsubformula[size_t(idx)].get();
  // The number of arguments must match exactly; a subroutine without parameters accepts just an
  // empty list. The test comes before the run guard and the switch of formula, so a refusal
  // changes neither.
  const bool argsOk = sub->paramcount > 0 ? int(vals.size()) == sub->paramcount : vals.empty();
  if (!argsOk) {
    ferror = ER_NOTENOUGH;
    throw FormulaException(ErrorText(ER_NOTENOUGH));
  }
  RunGuard guard(*this);
  pformula = sub;
  callDepth = 0;
  fstepsleft = fstepbudget;
  stopped = false;
  QString result;
  try {
    ExecuteCode(sub->fcompiled, int(vals.size()), vals.data(), sub->trusted);
    fstop = false;
    if (!stopped) {
      if (C.pos < 1)
        WrongBytecode();
      result = C.TopS();
    }
  } catch (...) {
    pformula = &formula;
    throw;
  }
  pformula = &formula;
  // Both stacks go back to their earlier height, which also discards the result that TopS left in
  // place. The minimum prevents raising the position over items that no longer exist.
  S.resize(size_t(savedS));
  C.pos = std::min(C.pos, savedC);
  return result;
}

// ---------------------------------------------------------------------------------------
// Variables

bool TArtFormula::NamesEqual(const QString &a, const QString &b) const {
  return fcasesensitive ? a == b : a.compare(b, Qt::CaseInsensitive) == 0;
}

int TArtFormula::FindVarIn(const TArtSubFormula &f, const QString &name) const {
  // The two lists can differ in length, so the search covers just the positions that have both a
  // name and a value.
  const int n = int(std::min<size_t>(size_t(f.varnames.size()), f.values.size()));
  for (int i = 0; i < n; ++i)
    if (NamesEqual(f.varnames[i], name))
      return i;
  return -1;
}

// A subroutine's own variable hides one of the same name in the main formula. The index alone does
// not say which of the two formulas it belongs to; VarRef repeats the search to return the
// variable itself.
int TArtFormula::FindVar(const QString &name) const {
  int i = FindVarIn(*pformula, name);
  if (i < 0 && pformula != &formula)
    i = FindVarIn(formula, name);
  return i;
}

static QString VarMessage(const QString &name, const char *key) {
  return TArtFormula::Msg("cVariable") + QLatin1Char(' ') + name + QLatin1Char(' ') + TArtFormula::Msg(key);
}

// The reference points into the vector of values, so it must not be kept across AddVar, which may
// move them.
TCalcItem &TArtFormula::VarRef(const QString &name) {
  int i = FindVarIn(*pformula, name);
  if (i >= 0)
    return pformula->values[size_t(i)];
  if (pformula != &formula) {
    i = FindVarIn(formula, name);
    if (i >= 0)
      return formula.values[size_t(i)];
  }
  throw FormulaException(VarMessage(name, "cDoesNotExists"));
}

TCalcItem &TArtFormula::GetVar(const QString &name) {
  return VarRef(name);
}

// An unknown name creates a variable in the current formula if fautovar is set; otherwise VarRef
// throws.
void TArtFormula::SetVar(const QString &name, const TCalcItem &value) {
  if (FindVar(name) < 0 && fautovar) {
    AddVar(name, value);
    return;
  }
  // 'value' may refer to the very variable being set, so the copy is completed before the target
  // changes.
  TCalcItem copy = value;
  VarRef(name) = std::move(copy);
}

void TArtFormula::AddVar(const QString &name, const TCalcItem &value) {
  TArtSubFormula &f = *pformula;
  // Just the current formula is searched, so a subroutine may add a variable with the name of a
  // main one, which it then hides.
  if (FindVarIn(f, name) >= 0)
    throw FormulaException(VarMessage(name, "cAlreadyExists"));
  // Variables are addressed by one 16-bit unit in the byte code, and the limit keeps the index
  // within it.
  if (f.values.size() >= 65535)
    throw FormulaException(QStringLiteral("Túl sok változó (legfeljebb 65535)"));
  const int n = int(f.values.size());
  // A name must get the same index as its value. With three values and one name, two empty names
  // are added first, so the new pair lands at index 3 in both lists.
  while (f.varnames.size() > n)
    f.varnames.removeLast();
  while (f.varnames.size() < n)
    f.varnames.append(QString());
  f.varnames.append(name);
  f.values.push_back(value);
}

TCalcItem &TArtFormula::IncVar(const QString &name) {
  TCalcItem &v = VarRef(name);
  // A text is converted to a number here, and the variable is a number afterwards. It is stored
  // after CheckFloat, so an exception there leaves the old value.
  const double x = C.CalcItemN(v);
  const double r = x + 1;
  CheckFloat(r, x, 1);
  v.SetN(r);
  return v;
}

TCalcItem &TArtFormula::DecVar(const QString &name) {
  TCalcItem &v = VarRef(name);
  const double x = C.CalcItemN(v);
  const double r = x - 1;
  CheckFloat(r, x, 1);
  v.SetN(r);
  return v;
}

// Must precede the GetNextVar calls of a function. It also discards values left over from an
// external name that the previous function did not read to the end.
void TArtFormula::StartGetVars(int n) {
  npos = 1;
  ncnt = n;
  gvpos = gvcnt = 0;
}

// Delivers one argument per call and returns whether more follow. Reading starts at Item(1) and
// moves deeper into the stack. An item tagged as an external name can expand to several values,
// which are handed out one by one before the next stack item is read.
bool TArtFormula::GetNextVar(TCalcItem &x, bool wantnumber) {
  if (gvcnt > 0) {
    x = TCalcItem::String(vals.value(gvpos));
    ++gvpos;
    if (gvpos >= gvcnt)
      gvcnt = 0;
  } else {
    if (npos > ncnt || npos >= C.pos)
      throw FormulaException(ErrorText(ER_NOTENOUGH)); // read past the arguments
    const TCalcItem &it = C.Item(npos);
    if (it.typ != fdtgetvar) {
      x = it;
      ++npos;
    } else {
      if (!GetVarsCount || !GetVarValue)
        throw FormulaException(Msg("cGetVarsCountorGetVarValuenotset"));
      // The name is copied because the callbacks are foreign code, while 'it' is a reference into
      // the stack.
      const QString name = it.str;
      int count = 0;
      GetVarsCount(name, count, wantnumber);
      if (count <= 0)
        throw FormulaException(QLatin1Char('"') + name + QStringLiteral("\" ") + Msg("cReturnsZeroVars"));
      vals.clear();
      // The values are fetched from last to first, matching the direction in which the stack is
      // read. With count 3, indexes 2, 1, 0 are requested; 2 is returned now, and gvpos 1 and
      // gvcnt 3 make the next two calls return the others. Then gvcnt falls to 0.
      for (int k = 0; k < count; ++k) {
        QString v;
        GetVarValue(name, count - 1 - k, v, wantnumber);
        vals.append(v);
      }
      ++npos;
      gvpos = 1;
      x = TCalcItem::String(vals.first());
      gvcnt = count == 1 ? 0 : count;
    }
  }
  return ncnt >= npos || gvcnt > 0;
}

// ---------------------------------------------------------------------------------------
// User functions and constants

static std::shared_ptr<TDefArray> MakeDefaults(const TDefArray *defval) {
  if (!defval)
    return nullptr;
  // The row gets its own copy, so the caller's array need not stay alive. It is cut to 256
  // entries, the largest parameter count accepted.
  auto d = std::make_shared<TDefArray>(*defval);
  if (d->size() > 256)
    d->resize(256);
  return d;
}

// Registers a function or, with 'replace', rewrites an existing row in place. Built-in rows are
// searched before user rows, and names are compared in upper case. Rewriting keeps the row's
// position, which byte code uses to address it.
FTableItem *TArtFormula::AddUserFunction(const QString &name, int paramcount, TFormulaFunction fun,
                                         const TDefArray *defval, bool ismodule, bool replace) {
  // With the test flag set nothing is added; the call just throws if a constant already has this
  // name.
  AddUserConstant(name, QString(), true);
  if (paramcount < -1 || paramcount > 256)
    throw FormulaException(QStringLiteral("Túl sok paraméter (legfeljebb 256)"));
  const QString up = name.toUpper();
  auto fill = [&](FTableItem &row) {
    row.name = up;
    row.paramcount = paramcount;
    // The function object is moved, so 'fill' may run once per call. Each branch below returns
    // after using it.
    row.fun = std::move(fun);
    row.defvalues = MakeDefaults(defval);
    row.module = ismodule;
  };
  for (auto &row : BuiltinTable())
    if (row->name == up) {
      if (!replace)
        throw FormulaException(Msg("cFunction") + QStringLiteral(" \"") + name + QStringLiteral("\" ") +
                               Msg("cAlreadyDefined"));
      fill(*row);
      row->replaced = true;
      // Replacing a built-in row also raises the shared counter, which CheckBuiltinGeneration
      // compares; a change to a user row needs just this engine's own cache cleared.
      ++builtinGeneration;
      ClearCache();
      return row.get();
    }
  for (auto &row : userfunc)
    if (row->name == up) {
      if (!replace)
        throw FormulaException(Msg("cUserFunction") + QStringLiteral(" \"") + name + QStringLiteral("\" ") +
                               Msg("cAlreadyDefined"));
      fill(*row);
      ClearCache();
      return row.get();
    }
  if (userfunc.size() >= 65535)
    throw FormulaException(QStringLiteral("Túl sok felhasználói függvény (legfeljebb 65535)"));
  // Rows are held by pointer, so the address returned stays valid when the vector grows.
  userfunc.push_back(std::make_unique<FTableItem>());
  fill(*userfunc.back());
  ClearCache();
  return userfunc.back().get();
}

// 'module' must be a valid row, as it is used without a test. Names have to be unique within that
// module alone, so two modules may have members of the same name.
FTableItem *TArtFormula::AddModuleFunction(FTableItem *module, const QString &name, int paramcount,
                                           TFormulaFunction fun, bool ismodule, bool replace) {
  if (paramcount < -1 || paramcount > 256)
    throw FormulaException(QStringLiteral("Túl sok paraméter (legfeljebb 256)"));
  const QString up = name.toUpper();
  FTableItem *row = nullptr;
  for (auto &m : module->funs)
    if (m->name == up) {
      if (!replace)
        throw FormulaException(Msg("cFunction") + QStringLiteral(" \"") + name + QStringLiteral("\" ") +
                               Msg("cAlreadyDefined"));
      row = m.get();
    }
  if (!row) {
    module->funs.push_back(std::make_unique<FTableItem>());
    row = module->funs.back().get();
  }
  row->name = up;
  row->paramcount = paramcount;
  row->fun = std::move(fun);
  row->module = ismodule;
  ClearCache();
  return row;
}

// With 'test' set this is just a check that the name is free. Otherwise a new name is appended,
// and an existing one, including the built-in words, can be given a new value if fexsyntax is on.
// The position in ConstTable stays the same, so constIndex remains correct.
void TArtFormula::AddUserConstant(const QString &name, const QString &value, bool test) {
  const QString up = name.toUpper();
  auto it = constIndex.constFind(up);
  if (it != constIndex.constEnd()) {
    if (test || !fexsyntax)
      throw FormulaException(Msg("cConstant") + QStringLiteral(" \"") + name + QStringLiteral("\" ") +
                             Msg("cAlreadyDefined"));
    ConstTable[size_t(*it)].value = value;
  } else {
    if (test)
      return;
    constIndex.insert(up, int(ConstTable.size()));
    ConstTable.push_back({up, value});
  }
  ClearCache();
}

} // namespace tarvindo
