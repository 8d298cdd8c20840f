// Parser and code generation of the formula language: one pass over the tokens, byte code
// emitted in postfix order through an operator stack.
#include "ArtFormula.h"
#include "ArtFormulaTokens.h"

#include <cstring>

namespace tarvindo {

// Ranks of operator-stack entries, tightest first; barriers never pop.
int TArtFormula::Rank(quint16 e) {
  // A smaller rank binds tighter. ParseExpression pops stacked entries whose rank is not above
  // that of the incoming operator, so these numbers alone decide precedence.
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
  // Binary operators rank 7 at most, so none of them can pop a "("; the "," barrier has no case
  // here and gets 100 with the same effect.
  case '(':
  case ')':
    return 8;
  default:
    return 100;
  }
}

// The cases must match the binary operators in Rank. One missing here would end the expression
// early; one missing in Rank would get 100 and pop even the barriers.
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
  // Barriers live on the operator stack but have no byte code, so popping one emits nothing.
  if (op != '(' && op != ',')
    Emit(op);
}

void TArtFormula::PopOpsDownTo(int keep) {
  // Callers take 'keep' before they push their barrier, so this removes the barrier as well as
  // what lies above it, the last pushed operator being emitted first.
  while (int(S.size()) > keep) {
    EmitOp(S.back());
    S.pop_back();
  }
}

// The low half goes first, and PatchJump has to write the same order: 70000 becomes the units 4464
// and 1.
void TArtFormula::Emit32(qint32 v) {
  quint32 u = quint32(v);
  Emit(quint16(u & 0xFFFF));
  Emit(quint16(u >> 16));
}

void TArtFormula::EmitNumber(double v) {
  Emit(opNumber);
  // The double is copied bit for bit into four 16-bit units in the machine's memory order, so a
  // number takes five units with its code.
  quint16 units[4];
  std::memcpy(units, &v, 8);
  for (quint16 u : units)
    Emit(u);
}

void TArtFormula::EmitString(quint16 code, const QString &s) {
  Emit(code);
  // The length in 16-bit units comes before the characters, so the text needs no terminator and
  // may contain any unit. "ab" takes five units: code, two for the length, two characters.
  Emit32(qint32(s.size()));
  temp.append(s);
}

int TArtFormula::EmitJump(quint16 op) {
  Emit(op);
  // The returned position is that of the operand, not of the jump code. The placeholder already
  // has its full two units, so patching it later moves no code.
  int at = int(temp.size());
  Emit32(0);
  return at;
}

// Patches the jump operand at 'at' to go to 'target'.
void TArtFormula::PatchJump(int at, int target) {
  // Targets are unit positions counted from the start of 'temp', split low half first as in
  // Emit32.
  quint32 u = quint32(target);
  temp[at] = QChar(quint16(u & 0xFFFF));
  temp[at + 1] = QChar(quint16(u >> 16));
}

// Expression -> Operand { BinaryOp Operand }, with unary operators and one leading "+"
// in front of each operand. Returns the token that ended it, TK_END, or TK_FAIL.
int TArtFormula::ParseExpression() {
  // The failing path returns before the common exit, so it takes back its own increment. A call
  // argument costs two levels, because ParseBarrierArgument counts one too; a plain "(" costs one.
  if (++nesting > kMaxNesting) {
    --nesting;
    SetError(ER_SYNTAX); // nested too deeply
    return TK_FAIL;
  }
  int result = TK_FAIL;
  for (;;) {
    int t = NextToken();
    // Only one "+" is skipped before each operand or after a unary operator; a second "+" token
    // goes to ParseOperand and is a syntax error.
    if (t == '+')
      t = NextToken();
    if (t == TK_FAIL)
      break;
    if (t == TK_END) {
      SetError(ER_SYNTAX); // an operand is missing
      break;
    }
    if (t == '!' || t == opBitNot || t == '-') {
      // A prefix operator is pushed without popping anything, since its operand is still to come.
      // In -2^2 the "^" has rank 2 and leaves opNeg with rank 3 on the stack, so the order is 2 2
      // ^ opNeg; in -2*3 the "*" has rank 4 and pops opNeg first.
      PushOp(t == '!' ? opNot : t == opBitNot ? opBitNot : opNeg);
      continue;
    }
    // A line mark is written only when an operand starts on another line than the last mark, and
    // before that operand's code.
    if (flines && scan.Line() != lastLineMark) {
      lastLineMark = scan.Line();
      Emit(opLine);
      Emit32(scan.Line());
    }
    t = ParseOperand(t);
    if (t == TK_FAIL || t == TK_END) {
      result = t;
      break;
    }
    if (IsBinaryOp(t)) {
      const int r = Rank(quint16(t));
      // Equal ranks pop too, which makes every binary operator group to the left, "^" included:
      // 8-3-2 gives 8 3 - 2 -. In 1+2*3 the "*" (4) does not pop the "+" (5), giving 1 2 3 * +.
      while (!S.empty() && Rank(S.back()) <= r) {
        EmitOp(S.back());
        S.pop_back();
      }
      PushOp(quint16(t));
      continue;
    }
    // Any other token ends the expression, and the caller decides whether it fits there. Operators
    // still pending stay on S; the caller must pop them down to its own depth.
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
    EmitNumber(scan.token.value);
    return NextToken();
  case TK_STRING:
    EmitString(opString, scan.token.text);
    return NextToken();
  case TK_EXTVAR:
    EmitString(opExtVarName, scan.token.text);
    return NextToken();
  case TK_VAR:
    Emit(opLocalVar);
    Emit(quint16(scan.token.value));
    return NextToken();
  case TK_GLOBAL:
    // The same token code serves for the GLOBAL keyword and for a global variable; only the
    // keyword flag tells them apart. The keyword inside an expression is a syntax error, and
    // TK_SUB below works the same way.
    if (scan.token.keyword)
      break;
    Emit(opGlobalVar);
    Emit(quint16(scan.token.value));
    return NextToken();
  case '(': {
    // The depth is taken before "(" is pushed, so the closing pop removes the inner operators and
    // the "(" but no outer operator: (2+3)*4 gives 2 3 + 4 *.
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
    return ParseCall(t, int(scan.token.value));
  case TK_SUB:
    if (scan.token.keyword)
      break;
    return ParseCall(t, int(scan.token.value));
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
  // The barrier keeps operators inside the argument from popping those outside. Without it, in
  // 2*f(3+1) the "+" would pop the waiting "*" before the call had been emitted.
  PushOp(quint16(barrier));
  int r = ParseExpression();
  // On success S is back to its size at entry. After a failure the leftovers stay until
  // TestInternal clears S for the next run.
  if (r != TK_FAIL)
    PopOpsDownTo(depth);
  --nesting;
  return r;
}

// Emits the default of position 'i' of 'defs'; false when the position has none.
static bool EmitDefault(TArtFormula &, const TDefArray *defs, int i,
                        const std::function<void(const TCalcItem &)> &out) {
  // A type of fdtgetvar marks a position without a default. The limit of 256 matches the array
  // that ParseSubSection creates.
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
  // Defaults are written into the caller's code as constants, so the callee finds all n values on
  // the stack whether or not they were given.
  auto emitItem = [this](const TCalcItem &d) {
    if (d.typ == fdtnumber)
      EmitNumber(d.data);
    else
      EmitString(opString, d.str);
  };
  if (n == -1) {
    int t = NextToken(true);
    // The count is itself a stack item and is included in the result: f() emits 0 and returns 1,
    // f(a,b) emits a b 2 and returns 3.
    if (t == ')') {
      NextToken();
      EmitNumber(0);
      return 1;
    }
    int count = 0;
    for (;;) {
      t = NextToken(true);
      // An empty position has no default in a variable-length list, so "f(a,)" is refused.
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
    // The "," or ")" has only been peeked at; after the default is emitted it is read as the end
    // token, just as a parsed argument would return it. So f(1,,3) takes the default of position
    // 1.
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
      // A comma after the last position means there are too many arguments.
      if (i == n - 1) {
        SetError(ER_RIGHT);
        return -1;
      }
      continue;
    }
    if (r == ')') {
      // An early ")" fills the rest from the defaults: with n = 3, f(1) emits the defaults of
      // positions 1 and 2, and one missing default makes the call fail.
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
  // 'fun' stays null for a subroutine, which keeps it out of the member-call branch below.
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
  // Without parameters the parentheses are optional, but a "(" must be followed directly by ")".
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
  // 65535 in the count operand marks a variable argument list, whose real count lies on the stack.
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
  // The selectors are collected apart and appended only after the arguments of the last member.
  // For m.a(1).b(2), where m takes no arguments and a is a module too, the code is 1, 2, opModule
  // m, opModuleMember a, opModuleCall b with addcnt 1 and count 1.
  selectors.append(QChar(quint16(opModule)));
  selectors.append(QChar(quint16(index)));
  int addcnt = items;
  const FTableItem *owner = fun;
  for (;;) {
    int m = NextToken(false, false, true);
    // A member may share its name with a function, so those tokens are accepted here and only
    // their text is used.
    if (m != TK_IDENT && m != TK_FUNC && m != TK_USERFUNC) {
      SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    const QString memberName = scan.token.text;
    const QString up = memberName.toUpper();
    int midx = -1;
    // This only peeks: ":=" is read by the NextToken inside the branch, any other token by the one
    // after the member lookup.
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
      // The right side runs as far as an expression can, so m.p := 1 + 2 passes the whole sum. Its
      // end token is already read and is returned as the token after the call.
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
    // Member names are compared in upper case, so the table has to hold them that way. The loop
    // does not stop at a match, so of two equal names the later one counts.
    for (size_t i = 0; i < owner->funs.size(); ++i)
      if (owner->funs[i]->name == up)
        midx = int(i);
    if (midx < 0) {
      errText = memberName;
      SetErrorAt(ER_UNKNOWN, scan.Pos() - 1);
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
      // Members get no default list, so an empty position in their arguments fails with
      // ER_NOTENOUGH.
      mitems = ParseArguments(member->paramcount, nullptr);
      if (mitems < 0)
        return TK_FAIL;
      t = NextToken();
    }
    if (member->module && t == '.') {
      selectors.append(QChar(quint16(opModuleMember)));
      selectors.append(QChar(quint16(midx)));
      // 'addcnt' gathers the stack items of the module and of the members passed on the way; those
      // of the final member are described by its own count operand.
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
    // The "(" is already read, so it is pushed here as the barrier and the expression must end at
    // ")". Its value serves as the name, and no "[" index is taken after it.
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
    // Whatever the name stands for elsewhere, only its text is emitted, not the value of that
    // variable or function.
    EmitString(opString, scan.token.text);
    break;
  case TK_GLOBAL:
  case TK_SUB:
    if (scan.token.keyword) {
      SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    EmitString(opString, scan.token.text);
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
      // Each index is joined to the name with "@", with "_" between indexes: $a[i,j] emits "a" i @
      // "_" @ j @, so indexes 1 and 2 give the name a1_2.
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
  // 'row' is a fixed position in BuiltinTable: 0 for ":=", 1 for a plain read, 5 for "++" and 6
  // for "--". Moving those rows in the table breaks the code emitted here.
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
    // The expression has already read the token after it, so it is handed on; "++" and "--" have
    // to read theirs.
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
    // 'argNo' counts across the calls, so arg() has to run once per argument in source order; only
    // the last one must end at ")", the others at ",".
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
    // Layout: c, jump-if-zero to b, a, jump to the end, b. The first jump is patched after the
    // second is emitted, so a zero condition lands on b and only one branch leaves its value.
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
    // The counter starts at -1 and is raised before each test, so on exit it equals the completed
    // passes: true, true, false gives 0, 1, 2 and leaves 2. A condition that is zero at once
    // leaves 0.
    EmitNumber(-1);
    int l0 = here();
    EmitNumber(1);
    Emit('+');
    if (!arg())
      return TK_FAIL;
    int j1 = EmitJump(opJumpIfZero);
    if (!arg())
      return TK_FAIL;
    // The value of the body is dropped so that the counter is on top again when the loop goes back
    // to raise it.
    Emit(opPop);
    jumpTo(opJump, l0);
    PatchJump(j1, here());
    break;
  }
  case TK_TILL: {
    // The body comes before the test here, so it runs at least once and the counter can start at
    // 0. The jump back is taken while the condition is zero.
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
    // The counter works as in LOOP and becomes the value of SERIES; the value of the first
    // argument was dropped before it.
    EmitNumber(-1);
    int l0 = here();
    EmitNumber(1);
    Emit('+');
    if (!arg())
      return TK_FAIL;
    int j3 = EmitJump(opJumpIfZero);
    // One pass emits the step before the body although it runs after it, so jumps restore the
    // order: test, jump over the step to the body, body, back to the step at l1, then to l0. A
    // zero test leaves through j3.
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
    // This is the same code that closes a whole formula, placed here in the middle. What follows
    // is still parsed and emitted.
    Emit(opEnd);
    break;
  }
  return NextToken();
}

bool TArtFormula::TestInternal(const QString &instr, int num, const QStringList &vars, bool resetInput) {
  RefuseNestedRun();
  TArtSubFormula &f = *pformula;
  // The old code and numeric form are dropped before parsing, so a failed compile leaves no code
  // from an earlier text behind.
  activeEntry = nullptr;
  f.fcompiled.clear();
  f.trusted = false;
  f.numeric.reset();
  // With num 0 the names and values are left alone, so variables declared by GLOBAL sections
  // remain.
  if (num > 0) {
    usedvars.assign(size_t(num), false);
    // The list is cut or padded with empty names to exactly 'num' entries, in step with 'values'.
    f.varnames = vars.size() == num ? vars : vars.mid(0, num); // shared with the caller's list
    while (f.varnames.size() < num)
      f.varnames.append(QString());
    f.values.resize(size_t(num));
  } else {
    usedvars.clear();
  }
  // Without a reset the scanner goes on from where it stands and 'instr' is not used;
  // ParseSubSection compiles a body in the middle of the program text this way.
  if (resetInput) {
    scan.Start(instr);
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
    // Setting the mark here as well keeps ParseExpression from writing a second one for an operand
    // on the same line.
    lastLineMark = scan.Line();
    Emit(opLine);
    Emit32(scan.Line());
  }
  // The extended mode is off while the expression is parsed and back on before the end token is
  // judged. If parsing throws, CompileProgram resets it.
  const bool saved = fexsyntax;
  fexsyntax = false;
  int r = ParseExpression();
  fexsyntax = saved;
  // The end token and its keyword flag are kept in fields because the result is only a bool;
  // ParseSubSection needs both to go on.
  tc = r;
  tcKeyword = scan.token.keyword;
  bool ok = r != TK_FAIL;
  if (ok && r != TK_END) {
    // A subroutine body may also end at "," or at the start of the next section; a plain formula
    // only at TK_END. SUB and GLOBAL pass whatever the flag says, and CompileProgram refuses them
    // later if they are not keywords.
    const bool sectionEnd = r == ',' ||
                            (scan.token.keyword && (r == TK_SUB || r == TK_CONST || r == TK_GLOBAL)) ||
                            (!scan.token.keyword && (r == TK_SUB || r == TK_GLOBAL));
    if (!fexsyntax || !sectionEnd) {
      SetError(ER_SYNTAX);
      ok = false;
    }
  }
  if (ok) {
    // ParseExpression leaves its last operators on the stack, so they must be emitted before
    // opEnd.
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
    // A false result always comes with an error code, even if nothing below had set one.
    if (ferror == ER_Ok)
      SetError(ER_SYNTAX);
    temp.clear();
    return false;
  }
  // The results are stored only after every check has passed, and NumericForm works on the stored
  // code.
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
  // RaiseError throws, so the return is reached only with valid code; Test reports the same
  // failure as false.
  if (!Test(instr, num, vars))
    RaiseError();
  return pformula->fcompiled;
}

QString TArtFormula::ErrorMessage() const {
  QString m = ErrorText(ferror);
  // These codes quote 'errText', so whoever raises one has to set it first.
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
    auto ci = constIndex.constFind(scan.token.text.toUpper());
    if (ci != constIndex.constEnd()) {
      // Case and outer spaces do not matter: a constant with the value " sub " starts a subroutine
      // section.
      const QString v = ConstTable[size_t(*ci)].value.trimmed().toUpper();
      // The flag is set before the returns because callers test it along with the token; it is
      // cleared again when the constant stands for no section.
      scan.token.keyword = true;
      if (v == QLatin1String("SUB"))
        return TK_SUB;
      if (v == QLatin1String("CONST"))
        return TK_CONST;
      if (v == QLatin1String("GLOBAL"))
        return TK_GLOBAL;
      scan.token.keyword = false;
    }
  }
  return t;
}

// "= number" or "= string" after a declared name; 'value' gets it. False on a bad token.
bool TArtFormula::ReadDefaultValue(TCalcItem &value) {
  int t = NextToken(false, false, true);
  bool negative = false;
  // The sign is a token of its own and is applied here, so "= -5" yields -5; a minus before a
  // string is refused. 'value' is left unchanged on failure.
  if (t == '-') {
    negative = true;
    t = NextToken();
  }
  if (t == TK_NUMBER) {
    value = TCalcItem::Number(negative ? -scan.token.value : scan.token.value);
    return true;
  }
  if (t == TK_STRING && !negative) {
    value = TCalcItem::String(scan.token.text);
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
  if (NameKnown(scan.token.text)) {
    errText = scan.token.text;
    SetErrorAt(ER_IDENT, scan.Pos() - 1);
    return TK_FAIL;
  }
  if (fsubformula.size() >= 65535) {
    SetError(ER_SYNTAX); // subroutine numbers are 16-bit in the byte code
    return TK_FAIL;
  }
  auto sub = std::make_unique<TArtSubFormula>();
  sub->name = scan.token.text;
  // The entry is added before its parameters and body are read, so it exists while its own code is
  // compiled. The vector holds pointers, so 'f' stays valid if the vector grows.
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
        if (NameKnown(scan.token.text)) {
          errText = scan.token.text;
          SetErrorAt(ER_IDENT, scan.Pos() - 1);
          return TK_FAIL;
        }
        if (f.paramcount >= 256) {
          SetError(ER_SYNTAX); // more parameters than default positions
          return TK_FAIL;
        }
        f.varnames.append(scan.token.text);
        f.values.emplace_back();
        if (!f.defvalues) {
          // All positions start as "no default" and only those with "=" are overwritten. A
          // subroutine without parameters keeps a null array, which EmitDefault accepts.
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
  // A separate list is passed because TestInternal assigns to f.varnames while reading its
  // argument.
  const QStringList names = f.varnames;
  if (!TestInternal(QString(), f.paramcount, names, false))
    return TK_FAIL;
  // Only success resets this here; after a failure CompileProgram does it.
  pformula = &formula;
  t = tc;
  if (t == ',')
    return ReadSectionToken();
  // CompileProgram tests the flag in the scanner together with the returned token, so the saved
  // one is put back.
  scan.token.keyword = tcKeyword;
  return t;
}

// CONST name "=" raw text up to the end of its line, for as many names as follow.
int TArtFormula::ParseConstSection() {
  for (;;) {
    int t = ReadSectionToken();
    // The first token that is not a plain name ends the section and goes back to CompileProgram,
    // which treats it as the next section, the end or a failure.
    if (t != TK_IDENT || scan.token.keyword)
      return t;
    const QString name = scan.token.text;
    const QString up = name.toUpper();
    // Functions, global variables and subroutines are checked, but not the constants themselves.
    if (ClassifyIdentifierNoMark(name)) {
      errText = name;
      SetErrorAt(ER_IDENT, scan.Pos() - 1);
      return TK_FAIL;
    }
    t = NextToken();
    if (t != '=') {
      if (t != TK_FAIL)
        SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    // The text is taken directly after "=", with no token read or peeked at in between, so it
    // reaches AddUserConstant unparsed. An empty value is an error.
    const QString value = scan.RestOfLine();
    if (value.isEmpty()) {
      SetError(ER_SYNTAX);
      return TK_FAIL;
    }
    AddUserConstant(name, value, false);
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
    const QString name = scan.token.text;
    if (NameKnown(name)) {
      errText = name;
      SetErrorAt(ER_IDENT, scan.Pos() - 1);
      return TK_FAIL;
    }
    if (formula.varnames.size() >= 65535) {
      SetError(ER_SYNTAX); // variable numbers are 16-bit in the byte code
      return TK_FAIL;
    }
    TCalcItem value = TCalcItem::Number(0);
    // Only a peek, so that without "=" the token is still there for ReadSectionToken below. The
    // value is then 0.
    t = NextToken(true);
    if (t == '=') {
      NextToken();
      if (!ReadDefaultValue(value))
        return TK_FAIL;
    }
    // Name, value and count grow together, so one index fits both lists.
    formula.varnames.append(name);
    formula.values.push_back(value);
    ++formula.paramcount;
    t = ReadSectionToken();
    if (t != ',')
      return t;
  }
}

bool TArtFormula::ClassifyIdentifierNoMark(const QString &name) {
  // Table names are compared in upper case, variables and subroutines through NamesEqual. The test
  // changes no state.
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
  // The old program is discarded before the new text is read, so a failure does not bring it back.
  ClearCache();
  activeEntry = nullptr;
  fsubformula.clear();
  formula.varnames.clear();
  formula.values.clear();
  formula.paramcount = 0;
  pformula = &formula;
  scan.Start(instr);
  ferror = ER_Ok;
  errText.clear();
  errDetail.clear();
  S.clear();
  C.Clear();
  fexsyntax = true;
  bool ok = true;
  try {
    int t = ReadSectionToken();
    // Each section parser returns the token that follows its section, with the keyword flag left
    // in the scanner. An empty text gives TK_END at once and is accepted.
    while (t != TK_END) {
      if (t == TK_FAIL) {
        ok = false;
        break;
      }
      if (scan.token.keyword && t == TK_SUB)
        t = ParseSubSection();
      else if (scan.token.keyword && t == TK_CONST)
        t = ParseConstSection();
      else if (scan.token.keyword && t == TK_GLOBAL)
        t = ParseGlobalSection();
      else {
        SetError(ER_SYNTAX);
        ok = false;
        break;
      }
    }
  } catch (...) {
    // An exception may arrive while 'pformula' points to a subroutine; it is set back to the main
    // formula before the exception goes on.
    fexsyntax = false;
    pformula = &formula;
    ClearCache();
    throw;
  }
  // Mode, 'pformula' and cache are restored before the error is raised, so a caller that catches
  // it finds the plain mode again.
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
