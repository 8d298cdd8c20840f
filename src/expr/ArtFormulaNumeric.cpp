// The numbers-only form of compiled code: a translator from byte code that fuses operands into
// their operators and folds constants, and its run on a plain stack of doubles.
#include "ArtFormula.h"

#include <cmath>
#include <cstring>

namespace tarvindo {

namespace {

// The binary operators of the numbers-only code.
constexpr int bAdd = 0, bSub = 1, bMul = 2, bDiv = 3, bLt = 4, bLe = 5, bGt = 6, bGe = 7, bEq = 8, bNe = 9,
              bAnd = 10, bOr = 11, kNumBinaries = 12;

// Where a binary operator finds its operands: the right one is the accumulator (S), a variable (V)
// or a constant (C); the left one the stack below (S) or a variable (V). A form with a variable on
// the left puts the accumulator on the stack first.
constexpr int fSS = 0, fSV = 1, fSC = 2, fVV = 3, fVC = 4;

// 'x' op 'y' into 'r' as the byte code computes it; false when the step would leave the finite
// numbers (overflow, division by zero, an operand's own infinity or NaN): the byte code then gives
// the exact result or message.
template <int B> __attribute__((always_inline)) inline bool NumApply(double x, double y, double &r) {
  if constexpr (B == bAdd)
    r = x + y;
  else if constexpr (B == bSub)
    r = x - y;
  else if constexpr (B == bMul)
    r = x * y;
  else if constexpr (B == bDiv) {
    if (y == 0) [[unlikely]]
      return false;
    r = x / y;
  } else {
    bool b;
    if constexpr (B == bLt)
      b = x < y;
    else if constexpr (B == bLe)
      b = x <= y;
    else if constexpr (B == bGt)
      b = x > y;
    else if constexpr (B == bGe)
      b = x >= y;
    else if constexpr (B == bEq)
      b = x == y;
    else if constexpr (B == bNe)
      b = x != y;
    else if constexpr (B == bAnd)
      b = x != 0 && y != 0;
    else
      b = x != 0 || y != 0;
    r = b ? 1 : 0;
    return true;
  }
  return __builtin_isfinite(r);
}

bool NumApplyAny(int b, double x, double y, double &r) {
  switch (b) {
  case bAdd:
    return NumApply<bAdd>(x, y, r);
  case bSub:
    return NumApply<bSub>(x, y, r);
  case bMul:
    return NumApply<bMul>(x, y, r);
  case bDiv:
    return NumApply<bDiv>(x, y, r);
  case bLt:
    return NumApply<bLt>(x, y, r);
  case bLe:
    return NumApply<bLe>(x, y, r);
  case bGt:
    return NumApply<bGt>(x, y, r);
  case bGe:
    return NumApply<bGe>(x, y, r);
  case bEq:
    return NumApply<bEq>(x, y, r);
  case bNe:
    return NumApply<bNe>(x, y, r);
  case bAnd:
    return NumApply<bAnd>(x, y, r);
  default:
    return NumApply<bOr>(x, y, r);
  }
}

} // namespace

// Code for an accumulator (the top of the stack) and a stack of doubles below it; the operands of
// most operators are fused into them (a + b * 2 is three steps: push a, multiply b by 2 onto the
// stack, add).
struct TNumericCode {
  enum TOp : quint8 {
    nEnd,    // the accumulator is the result
    nVar,    // push variable 'a'
    nConst,  // push 'k'
    nNeg,    // unary minus of the accumulator
    nAbs,    // ABS of the accumulator
    nSqrt,   // SQRT of the accumulator
    nBinary, // nBinary + form * kNumBinaries + operator
  };
  struct TStep {
    quint8 op;
    quint16 a, b; // variable slots
    double k;     // a constant
  };
  static constexpr int kMaxDepth = 32;
  std::vector<TStep> steps;
  int varLimit = 0;              // one more than the highest slot read
  quint64 builtinGeneration = 0; // ABS and SQRT stand for the rows of the function table then
};

std::shared_ptr<const TNumericCode> TArtFormula::NumericForm(const TByteCode &code) {
  using N = TNumericCode;
  auto out = std::make_shared<N>();
  out->builtinGeneration = builtinGeneration.load(std::memory_order_relaxed);
  std::vector<N::TStep> &steps = out->steps;
  const char16_t *c = reinterpret_cast<const char16_t *>(code.constData());
  const int n = int(code.size());
  int depth = 0; // values on the stack, the accumulator included
  // How many steps at the end are plain pushes, which the next operator may fuse: a push followed
  // by an operator of its own value is no such step any more.
  int pushes = 0;
  auto push = [&](N::TStep s) {
    steps.push_back(s);
    ++depth;
    pushes = std::min(pushes + 1, 2);
  };
  auto isPush = [&](int back, quint8 op) {
    return pushes >= back && steps[steps.size() - size_t(back)].op == op;
  };
  for (int pc = 0; pc < n;) {
    const char16_t op = c[pc++];
    int binary;
    switch (op) {
    case opNumber: {
      if (pc + 4 > n || depth == N::kMaxDepth)
        return nullptr;
      double v;
      std::memcpy(&v, c + pc, 8);
      pc += 4;
      push({N::nConst, 0, 0, v});
      continue;
    }
    case opLocalVar: {
      if (pc >= n || depth == N::kMaxDepth)
        return nullptr;
      const quint16 slot = c[pc++];
      push({N::nVar, slot, 0, 0});
      out->varLimit = std::max(out->varLimit, slot + 1);
      continue;
    }
    case opNeg:
    case opFunc: {
      if (depth < 1)
        return nullptr;
      quint8 unary = N::nNeg;
      if (op == opFunc) {
        if (pc + 2 > n)
          return nullptr;
        const size_t fi = c[pc];
        const int cnt = c[pc + 1];
        pc += 2;
        const auto &table = BuiltinTable();
        if (fi >= table.size() || cnt != 1 || table[fi]->paramcount != 1 || table[fi]->replaced)
          return nullptr;
        if (table[fi]->name == QLatin1String("ABS"))
          unary = N::nAbs;
        else if (table[fi]->name == QLatin1String("SQRT"))
          unary = N::nSqrt;
        else
          return nullptr;
      }
      // A constant operand is folded while the result stays a finite number.
      if (isPush(1, N::nConst)) {
        double &k = steps.back().k;
        const double r = unary == N::nNeg ? -k : unary == N::nAbs ? std::fabs(k) : std::sqrt(k);
        if (__builtin_isfinite(r)) {
          k = r;
          continue;
        }
      }
      steps.push_back({unary, 0, 0, 0});
      pushes = 0;
      continue;
    }
    case opEnd:
      if (pc != n || depth != 1)
        return nullptr;
      steps.push_back({N::nEnd, 0, 0, 0});
      return out;
    case opAdd:
      binary = bAdd;
      break;
    case opSub:
      binary = bSub;
      break;
    case opMul:
      binary = bMul;
      break;
    case opDiv:
      binary = bDiv;
      break;
    case opLess:
      binary = bLt;
      break;
    case opLessEqual:
      binary = bLe;
      break;
    case opGreater:
      binary = bGt;
      break;
    case opGreaterEqual:
      binary = bGe;
      break;
    case opEqual:
      binary = bEq;
      break;
    case opNotEqual:
      binary = bNe;
      break;
    case opAnd:
      binary = bAnd;
      break;
    case opOr:
      binary = bOr;
      break;
    default:
      return nullptr;
    }
    if (depth < 2)
      return nullptr;
    --depth;
    auto fused = [&](int form, N::TStep s) {
      s.op = quint8(N::nBinary + form * kNumBinaries + binary);
      steps.push_back(s);
      pushes = 0;
    };
    if (isPush(2, N::nConst) && isPush(1, N::nConst)) {
      // Two constants are folded while the result stays a finite number.
      double r;
      if (NumApplyAny(binary, steps[steps.size() - 2].k, steps.back().k, r)) {
        steps.pop_back();
        steps.back().k = r;
        pushes = 1;
        continue;
      }
    }
    const N::TStep right = steps.back();
    if (isPush(2, N::nVar)) { // and the right operand is the push after it
      const N::TStep left = steps[steps.size() - 2];
      steps.resize(steps.size() - 2);
      if (right.op == N::nVar)
        fused(fVV, {0, left.a, right.a, 0});
      else
        fused(fVC, {0, left.a, 0, right.k});
    } else if (isPush(1, N::nVar)) {
      steps.pop_back();
      fused(fSV, {0, right.a, 0, 0});
    } else if (isPush(1, N::nConst)) {
      steps.pop_back();
      fused(fSC, {0, 0, 0, right.k});
    } else {
      fused(fSS, {});
    }
  }
  return nullptr;
}

bool TArtFormula::RunNumeric(const TNumericCode &code, const TCalcItem *values, std::size_t count,
                             double &result) {
  // A replaced row of the function table is no longer the ABS or SQRT of the steps.
  if (code.builtinGeneration != builtinGeneration.load(std::memory_order_relaxed)) [[unlikely]]
    return false;
  // Every slot up to the highest one read must hold a number, read or not: cheaper than finding
  // those read, and a text in a slot the steps never read only sends the run to the byte code.
  if (count < std::size_t(code.varLimit))
    return false;
  for (int i = 0; i < code.varLimit; ++i)
    if (values[i].typ != fdtnumber)
      return false;
  return RunNumericSteps(code, values, result);
}

bool TArtFormula::RunNumericSteps(const TNumericCode &code, const TCalcItem *values, double &result) {
  using N = TNumericCode;
  // One more than the depth: a push onto an empty stack stores the unused accumulator.
  double st[N::kMaxDepth + 1];
  int sp = 0;
  double acc = 0;
#define TV_STEP(expr)                                                                                        \
  if (!(expr)) [[unlikely]]                                                                                  \
    return false;                                                                                            \
  continue;
#define TV_FORMS(B)                                                                                          \
  case N::nBinary + fSS *kNumBinaries + B:                                                                   \
    TV_STEP(NumApply<B>(st[--sp], acc, acc))                                                                 \
  case N::nBinary + fSV *kNumBinaries + B:                                                                   \
    TV_STEP(NumApply<B>(acc, values[s->a].data, acc))                                                        \
  case N::nBinary + fSC *kNumBinaries + B:                                                                   \
    TV_STEP(NumApply<B>(acc, s->k, acc))                                                                     \
  case N::nBinary + fVV *kNumBinaries + B:                                                                   \
    st[sp++] = acc;                                                                                          \
    TV_STEP(NumApply<B>(values[s->a].data, values[s->b].data, acc))                                          \
  case N::nBinary + fVC *kNumBinaries + B:                                                                   \
    st[sp++] = acc;                                                                                          \
    TV_STEP(NumApply<B>(values[s->a].data, s->k, acc))
  for (const N::TStep *s = code.steps.data();; ++s) {
    switch (s->op) {
    case N::nEnd:
      result = acc;
      return true;
    case N::nVar:
      st[sp++] = acc;
      acc = values[s->a].data;
      continue;
    case N::nConst:
      st[sp++] = acc;
      acc = s->k;
      continue;
    case N::nNeg:
      acc = -acc;
      continue;
    case N::nAbs:
      acc = std::fabs(acc);
      continue;
    case N::nSqrt:
      acc = std::sqrt(acc);
      TV_STEP(__builtin_isfinite(acc))
      TV_FORMS(bAdd)
      TV_FORMS(bSub)
      TV_FORMS(bMul)
      TV_FORMS(bDiv)
      TV_FORMS(bLt)
      TV_FORMS(bLe)
      TV_FORMS(bGt)
      TV_FORMS(bGe)
      TV_FORMS(bEq)
      TV_FORMS(bNe)
      TV_FORMS(bAnd)
      TV_FORMS(bOr)
    default: // every step is one of the above
      __builtin_unreachable();
    }
  }
#undef TV_FORMS
#undef TV_STEP
}

// The run of the main formula by its numbers-only form 'code' (null: none), when every variable
// of it has a number in 'vals' ('num' of them) and nothing else needs the byte code: it leaves the
// engine as the run of the byte code leaves it. False, having changed nothing, otherwise.
bool TArtFormula::RunNumericMain(const TNumericCode *code, int num, TCalcItem *vals, double &result) {
  const int pc = std::max(0, formula.paramcount);
  if (!code || !vals || num < pc || fstep || runDepth > 0 ||
      code->builtinGeneration != builtinGeneration.load(std::memory_order_relaxed) || code->varLimit > pc)
    return false;
  // The variables are put in place as for the byte code, which runs on them when this cannot.
  if (!StartRun(formula, pc, vals) || !RunNumericSteps(*code, formula.values.data(), result))
    return false;
  EndNumericRun();
  fstepsleft = fstepbudget;
  return true;
}

void TArtFormula::EndNumericRun() {
  C.Clear();
  callDepth = 0;
  stopped = false;
  fstop = false;
  ferror = ER_Ok;
}

} // namespace tarvindo
