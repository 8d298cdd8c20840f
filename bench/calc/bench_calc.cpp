// One scan cycle's worth of calculated variables: 1,000 expressions of two to four variables
// (arithmetic and comparisons) evaluated through CalcValueOf, by the handle each calculated
// variable keeps and by the text, while the input values change every cycle, against the same
// arithmetic compiled once in muparser.
#include "ArtFormula.h"
#include "CalcValue.h"

#include <muParser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace tarvindo;
using Clock = std::chrono::steady_clock;

namespace {

struct TShape {
  const char *ours; // names a, b, c, d are replaced by variable names
  const char *mu;
  int vars;
};

const TShape kShapes[] = {
    {"a + b * c", "a + b * c", 3},
    {"(a - b) / 2", "(a - b) / 2", 2},
    {"a > b", "a > b", 2},
    {"a * 0.1 + b - c / 4", "a * 0.1 + b - c / 4", 3},
    {"(a + b) * (c - d)", "(a + b) * (c - d)", 4},
    {"(a >= b) AND (c < d)", "(a >= b) && (c < d)", 4},
    {"a * a - b", "a * a - b", 2},
    {"(a + b + c) / 3", "(a + b + c) / 3", 3},
};

QString Replace(QString text, const QStringList &names) {
  static const char *letters[] = {"a", "b", "c", "d"};
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const int k = c.unicode() - u'a';
    const bool standalone = k >= 0 && k < 4 && (i == 0 || !text.at(i - 1).isLetter()) &&
                            (i + 1 == text.size() || !text.at(i + 1).isLetter());
    out += standalone ? names.at(k) : QString(c);
  }
  Q_UNUSED(letters);
  return out;
}

} // namespace

int main() {
  constexpr int kInputs = 1000;
  constexpr int kCalcs = 1000;
  constexpr int kCycles = 300;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> val(-100.0, 100.0);
  std::uniform_int_distribution<int> pick(0, kInputs - 1);

  TVars vars;
  std::vector<TVar *> inputs;
  for (int i = 0; i < kInputs; ++i) {
    TVarFields f;
    f.ID = i + 1;
    f.PlcID = 1;
    f.Block = QStringLiteral("Blk%1").arg(i / 50);
    f.ValueName = QStringLiteral("Temp_%1").arg(i);
    f.TypeI = 9;
    f.FCode = 3;
    f.WordNo = i * 4;
    inputs.push_back(vars.NewFromValuesSets(f));
  }
  vars.Sort();

  struct TCalcVar {
    QString expr;
    std::vector<int> in;
    int shape;
    TVar *var = nullptr; // the calculated variable, evaluated by its handle
  };
  std::vector<TCalcVar> calcs;
  for (int i = 0; i < kCalcs; ++i) {
    TCalcVar c;
    c.shape = i % int(sizeof kShapes / sizeof kShapes[0]);
    QStringList names;
    for (int k = 0; k < kShapes[c.shape].vars; ++k) {
      c.in.push_back(pick(rng));
      names.append(inputs[std::size_t(c.in.back())]->VarName());
    }
    c.expr = Replace(QString::fromLatin1(kShapes[c.shape].ours), names);
    TVarFields f;
    f.ID = kInputs + i + 1;
    f.PlcID = 0;
    f.Block = QStringLiteral("Calc");
    f.ValueName = QStringLiteral("C_%1").arg(i);
    f.Expression = c.expr;
    f.TypeI = 9;
    c.var = vars.NewFromValuesSets(f);
    calcs.push_back(std::move(c));
  }
  vars.Sort();

  TArtFormula calc;
  TCalcValue cv(vars, calc);
  std::vector<double> values(kInputs);
  auto setInputs = [&](int cycle) {
    for (int i = 0; i < kInputs; ++i) {
      // A tenth of the inputs changes each cycle, as measured values do.
      if (cycle == 0 || (i + cycle) % 10 == 0)
        values[std::size_t(i)] = std::round(val(rng) * 10) / 10;
      inputs[std::size_t(i)]->Value = TVarValue(values[std::size_t(i)]);
    }
  };

  // muparser: each expression compiled once, bound to the input array.
  double sink = 0;
  std::vector<std::unique_ptr<mu::Parser>> parsers;
  for (const TCalcVar &c : calcs) {
    auto p = std::make_unique<mu::Parser>();
    static const char *letters[] = {"a", "b", "c", "d"};
    for (std::size_t k = 0; k < c.in.size(); ++k)
      p->DefineVar(letters[k], &values[std::size_t(c.in[k])]);
    p->SetExpr(kShapes[c.shape].mu);
    sink += p->Eval();
    parsers.push_back(std::move(p));
  }

  QString unknown;
  setInputs(0);
  for (TCalcVar &c : calcs) { // warm: the first cycle of a run finds the names
    sink += cv.CalcValueOf(*c.var, unknown);
    sink += cv.CalcValueOf(QString(), QString(), c.expr, unknown);
  }
  // The median cycle: a machine shared with other work adds outliers to a mean. The three ways
  // take turns within each cycle, so that a busy machine slows them alike.
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  auto seconds = [](Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  std::vector<double> byHandle, byText, mu;
  double sumHandle = 0, sumText = 0, sumMu = 0;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    setInputs(cycle);
    // Both paths share what a text resolved to and its last result: the one that runs second in
    // a cycle finds the new values converted already, so they take turns at going first.
    for (int turn = 0; turn < 2; ++turn) {
      const auto t0 = Clock::now();
      if ((turn + cycle) % 2 == 0) {
        for (TCalcVar &c : calcs)
          sumHandle += cv.CalcValueOf(*c.var, unknown);
        byHandle.push_back(seconds(t0));
      } else {
        for (const TCalcVar &c : calcs)
          sumText += cv.CalcValueOf(QString(), QString(), c.expr, unknown);
        byText.push_back(seconds(t0));
      }
    }
    const auto t0 = Clock::now();
    for (auto &p : parsers)
      sumMu += p->Eval();
    mu.push_back(seconds(t0));
  }
  if (!unknown.isEmpty()) {
    std::fprintf(stderr, "unexpected messages: %s\n", qPrintable(unknown.left(300)));
    return 1;
  }
  if (sumHandle != sumText)
    std::fprintf(stderr, "the handle and text paths differ: %g %g\n", sumHandle, sumText);
  sink += sumHandle + sumText + sumMu;

  const double handleMs = median(byHandle) * 1000;
  const double textMs = median(byText) * 1000;
  const double muMs = median(mu) * 1000;
  std::printf("cycle of 1000 calculated variables by handle (median): %.3f ms\n", handleMs);
  std::printf("cycle of 1000 calculated variables by text (median): %.3f ms\n", textMs);
  std::printf("muparser cycle of 1000 (median): %.3f ms\n", muMs);
  std::printf("ratio CalcValueOf cycle to muparser: %.2f\n", handleMs / muMs);
  std::printf("ratio CalcValueOf text cycle to muparser: %.2f\n", textMs / muMs);
  std::fflush(stdout);
  std::fprintf(stderr, "(checksum %g)\n", sink);
  return 0;
}
