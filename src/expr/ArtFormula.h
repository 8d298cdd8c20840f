// The formula engine: compiles expressions and programs of the formula language into byte
// code and runs it on its value stack.
#pragma once

#include "CalcItem.h"
#include "FormulaScanner.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace tarvindo {

class TArtFormula;

// Byte code: a string of 16-bit code units.
using TByteCode = QString;

// Default value of each parameter position; an item of type fdtgetvar marks "no default".
using TDefArray = std::vector<TCalcItem>;

class TFormulaCalc;

// The routine of a function: reads its arguments from the stack, returns the result.
using TFormulaFunction = std::function<TCalcItem(TFormulaCalc &calc)>;

struct FTableItem {
  QString name;       // upper case
  int paramcount = 0; // -1: any number of arguments
  std::shared_ptr<TDefArray> defvalues;
  TFormulaFunction fun;
  bool module = false;
  bool replaced = false;                         // a built-in row whose routine the host replaced
  std::vector<std::unique_ptr<FTableItem>> funs; // members of a module function
};

// The code of a text that computes with numbers only (numbers, its variables, arithmetic,
// comparisons, AND, OR, ABS, SQRT), for a plain stack of doubles (ArtFormulaNumeric.cpp).
struct TNumericCode;

struct TArtSubFormula {
  QString name;
  int paramcount = 0;
  QStringList varnames;
  std::vector<TCalcItem> values;
  std::shared_ptr<TDefArray> defvalues;
  TByteCode fcompiled;
  bool trusted = false;                        // fcompiled comes from the compiler
  std::shared_ptr<const TNumericCode> numeric; // fcompiled for numbers only, when it has that form
};

struct TConstItem {
  QString name; // upper case
  QString value;
};

// The byte code of the formula engine: one 16-bit code per operation, its operands in the words
// after it. An operator with a character of its own is coded by that character.
enum TOpcode : quint16 {
  opNot = '!',          // logical NOT of the top item
  opMod = '%',          // remainder
  opAnd = '&',          // logical AND
  opMul = '*',          // multiplication
  opAdd = '+',          // addition
  opSub = '-',          // subtraction
  opDiv = '/',          // division
  opLess = '<',         // less than
  opEqual = '=',        // equal
  opGreater = '>',      // greater than
  opConcat = '@',       // text concatenation
  opIntDiv = '\\',      // whole-number division
  opPower = '^',        // power
  opOr = '|',           // logical OR
  opLine = 219,         // the line of what follows: 32-bit line number
  opCallSub = 220,      // call a subroutine: its index, the argument count
  opGlobalVar = 222,    // push a variable of the main formula: its index
  opLike = 223,         // text LIKE mask
  opEnd = 224,          // end of the run; the top item is the result
  opBitNot = 225,       // bitwise NOT
  opBitAnd = 226,       // bitwise AND
  opBitOr = 227,        // bitwise OR
  opBitXor = 228,       // bitwise XOR
  opShr = 229,          // shift right
  opShl = 230,          // shift left
  opExtVarName = 231,   // push the name of an external variable to be read: 32-bit length, characters
  opModuleMember = 232, // select a member of the selected module: its index
  opModule = 233,       // select a user module: its index
  opModuleCall = 234,   // call the selected member: its index, the module's argument count, its own
  opPop = 241,          // drop the top item
  opJump = 242,         // jump: 32-bit target
  opJumpIfZero = 244,   // pop the top item; jump when it is zero: 32-bit target
  opFunc = 245,         // call a built-in function: its index, the argument count (65535: any)
  opString = 246,       // push a text: 32-bit length, characters
  opXor = 247,          // logical XOR
  opUserFunc = 248,     // call a user function: its index, the argument count (65535: any)
  opLessEqual = 249,    // less than or equal
  opGreaterEqual = 250, // greater than or equal
  opNeg = 251,          // unary minus
  opNotEqual = 252,     // not equal
  opLocalVar = 253,     // push a variable of the running formula or subroutine: its index
  opNumber = 254,       // push a number: a 64-bit double in four words
};

// The value stack on which byte code runs, and the routines of the operators.
class TFormulaCalc {
 public:
  explicit TFormulaCalc(TArtFormula *parent, int capacity = 200);
  ~TFormulaCalc();
  TFormulaCalc(const TFormulaCalc &) = delete;
  TFormulaCalc &operator=(const TFormulaCalc &) = delete;

  TArtFormula *Parent() const { return fParent; }
  int Count() const { return pos; }
  // Items the stack holds before it must grow: a multiple of 200.
  int Capacity() const { return max; }
  void Clear() { pos = 0; }
  void SetCount(int n) { pos = n; }

  __attribute__((always_inline)) void PushN(double v) {
    if (pos == max) [[unlikely]]
      Grow();
    data[pos++].SetN(v);
  }
  void PushS(QString s) {
    if (pos == max) [[unlikely]]
      Grow();
    data[pos++].SetS(std::move(s));
  }
  void Push(const TCalcItem &it) {
    if (pos == max) [[unlikely]]
      Grow();
    if (it.typ == fdtnumber)
      data[pos++].SetN(it.data);
    else
      data[pos++] = it;
  }
  double PopN();
  QString PopS();
  void Pop(int n) { pos -= n; }
  double TopN() const { return ItemN(0); }
  QString TopS() const { return ItemS(0); }
  // The item i places below the top (0 = the top item).
  TCalcItem &Item(int i) { return data[pos - 1 - i]; }
  const TCalcItem &Item(int i) const { return data[pos - 1 - i]; }
  double ItemN(int i) const;
  QString ItemS(int i) const;

  // Conversions of one item with the owning engine's settings and callbacks.
  double CalcItemN(const TCalcItem &it) const;
  QString CalcItemS(const TCalcItem &it) const;
  // As CalcItemN, false (no exception) when a text does not read as a number.
  bool TryCalcItemN(const TCalcItem &it, double &v) const;

  // Operator routines: each replaces its operand(s) on the top by the result.
  void Plus();
  void PlusS();
  void Minus();
  void Mult();
  void Division();
  void cDiv();
  void cMod();
  void Pow();
  void Compare(int op); // op: the code of =, <>, <, <=, >, >=
  void Like();
  void cAND();
  void cOR();
  void cXOR();
  void cNOT();
  void bAND();
  void bOR();
  void bXOR();
  void bNOT();
  void bSHL();
  void bSHR();
  void Uminus();

  // Calls 'fun' with 'cnt' arguments (65535: the count is on the top) and puts the result
  // in the place of the lowest of its cnt + addcnt items.
  void DoFunction(const FTableItem &fun, int cnt, bool module, int addcnt);

  // Power as the language defines it (integral exponents by repeated products).
  static double Power(double base, double exponent);

 private:
  friend class TArtFormula;
  void Grow();
  int max;
  int pos = 0;
  TCalcItem *data;
  TArtFormula *fParent;
};

using TArtFormulaGetVarProc = std::function<void(const QString &vname, int n, QString &val, bool wantnumber)>;
using TArtFormulaGetVarsCountProc = std::function<void(const QString &vname, int &count, bool wantnumber)>;
using TArtFormulaLoadLangProc = std::function<void()>;
using TArtFormulaStepProc = std::function<void(TArtFormula &af)>;

// A compiled text: its byte code, or the error it gave.
struct TCompiledText {
  // What a run by handle reads first, side by side.
  std::shared_ptr<const TNumericCode> numeric;
  int num = 0;
  TFormulaError error = ER_Ok;
  QStringList vars;
  TByteCode code;
  int errPos = 0, errLine = 0, errStrPos = 0;
  QString errText, errDetail;
};

// A text compiled once for many runs (TArtFormula::ComputeN and Compute with a handle): a run
// looks nothing up by the text. The handle keeps its compiled code alive; after any change of
// what texts compile to on its engine (constants, functions, settings, a program) or on another
// engine, its next run compiles the text again.
class TFormulaHandle {
 public:
  TFormulaHandle() = default;
  explicit TFormulaHandle(QString text, int num = 0, QStringList vars = {})
      : num_(num), text_(std::move(text)), vars_(std::move(vars)) {}
  const QString &Text() const { return text_; }
  int Num() const { return num_; }
  const QStringList &Vars() const { return vars_; }

 private:
  friend class TArtFormula;
  // What a run reads first, side by side.
  std::shared_ptr<const TCompiledText> compiled_;
  const TArtFormula *engine_ = nullptr;
  quint64 generation_ = 0;
  int num_ = 0;
  QString text_;
  QStringList vars_;
};

// Answers the dialogs of INPUT and MSG; the engine itself knows no widgets.
class TFormulaDialogs {
 public:
  virtual ~TFormulaDialogs() = default;
  // The text entered, or an empty string when cancelled.
  virtual QString Input(const QString &caption, const QString &prompt, const QString &defaultText) = 0;
  // 'flags': the message-box style bits; returns the id of the button pressed (1 to 7).
  virtual int Message(const QString &text, const QString &caption, int flags) = 0;
};

class TArtFormula final : private TFormulaScanner::Host {
 public:
  TArtFormula();
  ~TArtFormula();
  TArtFormula(const TArtFormula &) = delete;
  TArtFormula &operator=(const TArtFormula &) = delete;

  // Settings (the properties of the component).
  bool UnQuotedString() const { return funquotedstring; }
  void SetUnQuotedString(bool v);
  bool TestUsedVars() const { return ftestused; }
  void SetTestUsedVars(bool v);
  bool CaseSensitive() const { return fcasesensitive; }
  void SetCaseSensitive(bool v);
  bool Step() const { return fstep; }
  void SetStep(bool v) { fstep = v; }
  bool StoreLines() const { return flines; }
  void SetStoreLines(bool v);
  bool CaseSensitiveString() const { return fcasesensitivestring; }
  void SetCaseSensitiveString(bool v) { fcasesensitivestring = v; }
  bool ExternGetVar() const { return fexgetvar; }
  void SetExternGetVar(bool v);
  QString VarNameLiterals() const { return fvarnameliterals; }
  void SetVarNameLiterals(const QString &v);
  bool NoLeadingZero() const { return fnozero; }
  void SetNoLeadingZero(bool v);
  bool ZeroEmptyString() const { return fzero; }
  void SetZeroEmptyString(bool v) { fzero = v; }
  bool AutoCreateVars() const { return fautovar; }
  void SetAutoCreateVars(bool v) { fautovar = v; }
  TArtFormulaGetVarProc GetVarValue;
  TArtFormulaGetVarsCountProc GetVarsCount;
  TArtFormulaStepProc OnStep;
  TArtFormulaLoadLangProc OnLoadLang;
  // The dialogs of INPUT and MSG; without one they fail with an error.
  TFormulaDialogs *Dialogs = nullptr;

  TFormulaCalc &Calc() { return C; }
  TFormulaError Error() const { return ferror; }
  int ErrPos() const { return errPos; }
  int ErrLine() const { return errLine; }
  int ErrStrPos() const { return errStrPos; }
  void SetStop(bool v) { fstop = v; }
  const TByteCode &Compiled() const {
    return activeEntry && pformula == &formula ? activeEntry->code : pformula->fcompiled;
  }
  void SetCompiled(const TByteCode &code) {
    activeEntry = nullptr;
    formula.fcompiled = code;
    formula.trusted = false;
    formula.numeric.reset();
  }
  QString FunctionName() const { return fcurrentfun ? fcurrentfun->name : QString(); }
  QString ModuleName() const { return fmodulename; }
  int ParamCount() const { return fcurrentfun ? fcurrentfun->paramcount : 0; }
  TArtSubFormula &Global() { return formula; }
  TArtSubFormula &Subroutine() { return *pformula; }
  const std::vector<std::unique_ptr<TArtSubFormula>> &SubFormula() const { return fsubformula; }
  QStringList LocalStrings() const { return flocalstrings; }
  void SetLocalStrings(const QStringList &v) { flocalstrings = v; }

  // Compiles 'instr' with the variables 'vars' into the current formula; false with Error
  // and the position set when it does not compile.
  bool Test(const QString &instr, int num = 0, const QStringList &vars = {});
  // As Test; raises FormulaException with the message of the error. Returns the byte code.
  TByteCode Compile(const QString &instr, int num = 0, const QStringList &vars = {});
  QString Compute(int num = 0, TCalcItem *vals = nullptr);
  double ComputeN(int num = 0, TCalcItem *vals = nullptr);
  // Compile (through the cache of compiled texts) and Compute.
  QString ComputeStr(const QString &instr, int num = 0, const QStringList &vars = {},
                     TCalcItem *vals = nullptr);
  double ComputeStrN(const QString &instr, int num = 0, const QStringList &vars = {},
                     TCalcItem *vals = nullptr);
  // Runs the text of 'h' with the values 'vals' of its variables, compiling it first when the
  // handle is new or stale; raises as ComputeStr does. A run by handle leaves no current code
  // behind for Compute without a text, and what GetVar and the like find after it is unspecified
  // (the next run with a text sets its own variables).
  QString Compute(TFormulaHandle &h, TCalcItem *vals = nullptr);
  double ComputeN(TFormulaHandle &h, TCalcItem *vals = nullptr);
  void CompileProgram(const QString &instr);
  QString RunSub(const QString &name, std::vector<TCalcItem> &vals);
  QString RunSub(int idx, std::vector<TCalcItem> &vals);

  int FindVar(const QString &name) const;
  TCalcItem &GetVar(const QString &name);
  void SetVar(const QString &name, const TCalcItem &value);
  void AddVar(const QString &name, const TCalcItem &value);
  TCalcItem &IncVar(const QString &name);
  TCalcItem &DecVar(const QString &name);

  // Argument walk of a function of any number of arguments: the arguments from the last to
  // the first, each external variable expanded into its values. GetNextVar returns whether
  // values remain after the one it delivered.
  void StartGetVars(int n);
  bool GetNextVar(TCalcItem &x, bool wantnumber = false);

  FTableItem *AddUserFunction(const QString &name, int paramcount, TFormulaFunction fun,
                              const TDefArray *defval = nullptr, bool ismodule = false, bool replace = false);
  FTableItem *AddModuleFunction(FTableItem *module, const QString &name, int paramcount, TFormulaFunction fun,
                                bool ismodule = false, bool replace = false);
  void AddUserConstant(const QString &name, const QString &value, bool test = false);

  void LoadLang(const QString &lngfile);
  QString GetLocalString(const QString &name, const QString &defvalue) const;
  static void SetLocalString(const QString &name, const QString &value);

  // Bounds for hosts that run untrusted texts: at most 'steps' loop turns and calls per
  // run (0: no limit) and strings of at most 'maxStringLength' characters.
  void SetRunLimits(qint64 steps, qint64 maxStringLength);
  qint64 MaxStringLength() const { return fmaxstrlen; }
  void CheckStringLength(qint64 len) const override;
  // Raises an error when a run of this engine is in progress: a function or a step handler
  // must not compile or run a text on the engine that called it.
  void RefuseNestedRun() const;

  [[noreturn]] static void WrongBytecode();

  // Clears the cache of compiled texts (any change of what a text compiles to does this).
  void ClearCache();

  // The message text of an error code (shared by all instances).
  static QString ErrorText(TFormulaError e);
  // Texts of the engine's own messages, by key ("cWrongbytecode", ...).
  static QString Msg(const char *key);

  // Limits of the language implementation.
  static constexpr int kMaxNesting = 400;         // nested parentheses, calls and constructs
  static constexpr int kMaxExpansions = 10000;    // word constants expanded in one text
  static constexpr int kMaxInputLength = 1 << 20; // characters after expansion
  static constexpr int kMaxCallDepth = 200;       // nested subroutine calls at run time
  static constexpr int kCacheSize = 4096;         // compiled texts kept

  // Shared built-in function table (rows in byte-code order).
  static std::vector<std::unique_ptr<FTableItem>> &BuiltinTable();

 private:
  friend class TFormulaCalc;
  using CacheEntry = TCompiledText;

  // Bumped whenever a shared built-in row is replaced: every instance's cache and every
  // numbers-only form is then stale.
  static inline std::atomic<quint64> builtinGeneration{1};

  // Names and errors of the text being read (ArtFormulaNames.cpp).
  int NextToken(bool peek = false, bool unknownAsString = false, bool declaring = false);
  int ReadToken(bool unknownAsString, bool declaring);
  int ClassifyIdentifier(const QString &ident);
  bool NameKnown(const QString &name);
  void SetError(TFormulaError e, int at = -1);
  void SetErrorAt(TFormulaError e, int at);
  // A syntax error at the reading position because a limit of the language was reached;
  // 'detail' names the limit.
  void SetLimitError(const QString &detail);
  const QString *WordConstant(const QString &upper) const override;
  void ScanError(TFormulaError e, int at, const QString &text) override;
  void ScanLimitError(const QString &detail) override;

  // Parser and code generation (ArtFormulaCompiler.cpp).
  int ParseExpression();
  int ParseOperand(int t);
  int ParseCall(int kind, int index);
  int ParseArguments(int n, const TDefArray *defs);
  int ParseIndirect();
  int ParseConstruct(int kind);
  int ParseBarrierArgument(int barrier);
  void PushOp(quint16 op) { S.push_back(op); }
  void PopOpsDownTo(int keep);
  void EmitOp(quint16 op);
  void Emit(quint16 u) { temp.append(QChar(u)); }
  void Emit32(qint32 v);
  void EmitNumber(double v);
  void EmitString(quint16 code, const QString &s);
  int EmitJump(quint16 op);
  void PatchJump(int at, int target);
  bool IsBinaryOp(int t) const;
  static int Rank(quint16 entry);
  bool TestInternal(const QString &instr, int num, const QStringList &vars, bool resetInput);
  QString ErrorMessage() const;
  [[noreturn]] void RaiseError() const;
  int ReadSectionToken();
  int ParseSubSection();
  int ParseConstSection();
  int ParseGlobalSection();
  bool ReadDefaultValue(TCalcItem &value);
  bool ClassifyIdentifierNoMark(const QString &name);

  // Interpreter (ArtFormulaRun.cpp).
  void ExecuteCode(const TByteCode &code, int num, TCalcItem *vals, bool trusted);
  bool CompiledTrusted() const { return activeEntry && pformula == &formula ? true : pformula->trusted; }
  template <bool StepMode, bool Checked> void Run(const TByteCode &code);
  // Prepares the variables of 'f' for a run: drops those the last run created and puts the first
  // 'm' of 'vals' into its slots. Whether those were all numbers.
  bool StartRun(TArtSubFormula &f, int m, const TCalcItem *vals);
  void CallSub(int idx, int cnt);
  void StepBudget();
  bool NamesEqual(const QString &a, const QString &b) const;
  int FindVarIn(const TArtSubFormula &f, const QString &name) const;
  TCalcItem &VarRef(const QString &name);

  // Numbers-only form (ArtFormulaNumeric.cpp).
  // The numbers-only form of compiled code 'code'; null when it has none.
  static std::shared_ptr<const TNumericCode> NumericForm(const TByteCode &code);
  // Runs 'code' on the variables 'values'; false, having changed nothing, when a variable is no
  // number or a step would fail or give no finite number (the byte code then runs for the exact
  // outcome).
  static bool RunNumeric(const TNumericCode &code, const TCalcItem *values, std::size_t count,
                         double &result);
  // As RunNumeric on values known to be numbers.
  static bool RunNumericSteps(const TNumericCode &code, const TCalcItem *values, double &result);
  bool RunNumericMain(const TNumericCode *code, int num, TCalcItem *vals, double &result);
  // The engine's state after a run of a numbers-only form, as after a run of byte code.
  void EndNumericRun();

  // Cache of compiled texts (ArtFormulaRun.cpp).
  const CacheEntry *CompileCached(const QString &instr, int num, const QStringList &vars);
  // The compiled form of a text from the cache, compiled and kept there when missing; an entry
  // holds the error of a text that does not compile.
  std::shared_ptr<const CacheEntry> LookupOrCompile(const QString &instr, int num, const QStringList &vars);
  // Makes 'e' the main formula's code; raises the error of a text that did not compile.
  void Activate(const CacheEntry &e);
  // Makes the code of 'h' current, compiling it when it is new or stale.
  void ActivateHandle(TFormulaHandle &h);
  // Leaves no current code for Compute without a text (after a run by handle).
  void ForgetMainCode();
  // Drops the cached texts when a row of the shared function table was replaced.
  void CheckBuiltinGeneration();
  // Drops the cached texts without making the handles stale (the cache is only full).
  void DropCache();

  // Settings.
  bool funquotedstring = false, ftestused = false, fcasesensitive = false, fstep = false, flines = false;
  bool fcasesensitivestring = true, fexgetvar = false, fnozero = false, fzero = false, fautovar = false;
  QString fvarnameliterals;

  // Reading state.
  TFormulaScanner scan{*this};
  int nesting = 0;
  bool tcKeyword = false;
  bool fexsyntax = false;
  TFormulaError ferror = ER_Ok;
  int errPos = 0, errLine = 0, errStrPos = 0;
  QString errText;   // offending character or name
  QString errDetail; // which limit a syntax error reached
  int tc = 0;
  int lastLineMark = 0;
  std::vector<quint16> S; // operator stack
  TByteCode temp;         // byte code being emitted

  // Run state.
  TFormulaCalc C;
  bool fstop = false;
  const FTableItem *fcurrentfun = nullptr; // the function being called
  QString fmodulename;
  const std::vector<std::unique_ptr<FTableItem>> *memberList = nullptr;
  int callDepth = 0;
  bool stopped = false;
  qint64 fstepbudget = 0, fstepsleft = 0;
  qint64 fmaxstrlen = 256 * 1024 * 1024;
  int ncnt = 0, gvcnt = 0, gvpos = 0, npos = 0;
  QStringList vals;
  int runLine = 0;

  TArtSubFormula formula;
  TArtSubFormula *pformula;
  std::vector<std::unique_ptr<TArtSubFormula>> fsubformula;
  std::vector<bool> usedvars;
  std::vector<std::unique_ptr<FTableItem>> userfunc;
  std::vector<TConstItem> ConstTable;
  QHash<QString, int> constIndex;
  QStringList flocalstrings;

  // Cache of compiled texts.
  QHash<QString, std::shared_ptr<CacheEntry>> cache;
  quint64 cacheGeneration = 0;
  // Counts the changes of what texts compile to; a handle compiled at another count is stale.
  quint64 compileGeneration = 1;
  const CacheEntry *activeEntry = nullptr; // the main formula's code after a cache hit
  struct RunGuard;
  struct HandleRunEnd;
  int runDepth = 0;
  bool clearPending = false;
};

// The mask match of the LIKE operator: true when all of 'text' matches 'mask'.
bool LikeMatch(const QString &text, const QString &mask);

} // namespace tarvindo
