// Evaluations per second of the formula engine on a fixed set of expressions with six
// variables: compiled byte code, ComputeStr on a cache hit, and muparser on the same
// arithmetic compiled once.
#include "ArtFormula.h"

#include <muParser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace tarvindo;
using Clock = std::chrono::steady_clock;

namespace {

struct Case {
  const char *ours;
  const char *mu;
};

// Arithmetic, comparisons and logic, nested parentheses, a function call.
const Case kCases[] = {
    {"a + b * c - d / e + f", "a + b * c - d / e + f"},
    {"(a > b) AND (c <= d) OR (e <> f)", "(a > b) && (c <= d) || (e != f)"},
    {"((a + b) * (c - d)) / ((e + f) * 2)", "((a + b) * (c - d)) / ((e + f) * 2)"},
    {"SQRT(a * a + b * b) + ABS(c - d)", "sqrt(a * a + b * b) + abs(c - d)"},
};
constexpr int kCaseCount = int(sizeof kCases / sizeof kCases[0]);
const QStringList kNames = {"a", "b", "c", "d", "e", "f"};

double Seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

} // namespace

int main() {
  // Each figure is the median of several interleaved rounds, so that a busy machine slows
  // the three alike.
  constexpr int kReps = 7;
  constexpr int kRounds = 60000;
  double sink = 0;

  std::vector<std::unique_ptr<TArtFormula>> engines;
  for (const Case &c : kCases) {
    engines.push_back(std::make_unique<TArtFormula>());
    engines.back()->Compile(QString::fromLatin1(c.ours), 6, kNames);
  }
  TArtFormula f;
  QStringList texts;
  for (const Case &c : kCases)
    texts << QString::fromLatin1(c.ours);
  double mv[6];
  std::vector<mu::Parser> parsers(kCaseCount);
  for (int k = 0; k < kCaseCount; ++k) {
    for (int i = 0; i < 6; ++i)
      parsers[size_t(k)].DefineVar(std::string(1, char('a' + i)), &mv[i]);
    parsers[size_t(k)].SetExpr(kCases[k].mu);
    parsers[size_t(k)].Eval();
  }
  TCalcItem vals[6];
  std::vector<double> oursRates, cachedRates, muRates;
  for (int rep = 0; rep < kReps; ++rep) {
    // Our interpreter on byte code compiled once per expression.
    auto t0 = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
      for (int i = 0; i < 6; ++i)
        vals[i].SetN(1.5 + i + (r & 7));
      for (int k = 0; k < kCaseCount; ++k)
        sink += engines[size_t(k)]->ComputeN(6, vals);
    }
    oursRates.push_back(double(kRounds) * kCaseCount / Seconds(t0));

    // ComputeStr with the text every time: the cache hands back the byte code.
    t0 = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
      for (int i = 0; i < 6; ++i)
        vals[i].SetN(1.5 + i + (r & 7));
      for (int k = 0; k < kCaseCount; ++k)
        sink += f.ComputeStr(texts.at(k), 6, kNames, vals).size();
    }
    cachedRates.push_back(double(kRounds) * kCaseCount / Seconds(t0));

    // muparser, each expression parsed once.
    t0 = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
      for (int i = 0; i < 6; ++i)
        mv[i] = 1.5 + i + (r & 7);
      for (int k = 0; k < kCaseCount; ++k)
        sink += parsers[size_t(k)].Eval();
    }
    muRates.push_back(double(kRounds) * kCaseCount / Seconds(t0));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double ours = median(oursRates), cached = median(cachedRates), mu = median(muRates);

  // Texts whose work grows with their size: a call of many arguments, and the case change of
  // letters that grow (ß is SS).
  QString manyArguments = QStringLiteral("MAX(0");
  for (int i = 1; i < 200000; ++i)
    manyArguments += QLatin1Char(',') + QString::number(i % 1000);
  manyArguments += QLatin1Char(')');
  auto t0 = Clock::now();
  sink += f.ComputeStr(manyArguments).size();
  const double manyMs = Seconds(t0) * 1000;
  t0 = Clock::now();
  sink += f.ComputeStr(QStringLiteral("UPPERCASE(STRINGOFCHAR('ß', 10000000))")).size();
  const double upperMs = Seconds(t0) * 1000;

  std::fprintf(stderr, "(checksum %g)\n", sink);
  std::fflush(stderr);
  std::printf("compiled evaluation: %.0f evals/s\n", ours);
  std::printf("ComputeStr cache hit: %.0f evals/s\n", cached);
  std::printf("muparser evaluation: %.0f evals/s\n", mu);
  std::printf("ratio compiled evaluation/muparser: %.2f\n", mu / ours);
  std::printf("ratio ComputeStr cache hit/muparser: %.2f\n", mu / cached);
  std::printf("MAX of 200000 arguments: %.0f ms\n", manyMs);
  std::printf("UPPERCASE of 10000000 sharp s: %.0f ms\n", upperMs);
  std::fflush(stdout);
  return 0;
}
