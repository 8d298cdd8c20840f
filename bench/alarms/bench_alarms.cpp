// One run of the alarm handling over 1,000 event conditions on 2,000 variables whose values do not
// change, so that nothing is written: switch-on expressions of two to four variables with
// comparisons and logic, half with a switch-off expression, 100 of them active with a value in
// braces in their text. Against the evaluation of the same expressions by their handles alone
// (switch-on, switch-off and the braces), the two taking turns. SQLite data store.
#include "AlarmEngine.h"
#include "Alarms.h"
#include "DataStoreFixture.h"
#include "MailQueue.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>

using namespace tarvindo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kVariables = 2000;
constexpr int kConditions = 1000;
constexpr int kActive = 100;
constexpr int kRuns = 4000;

// Values are 0 to 100: these never hold.
const char *const kFalse[] = {
    "(a > 100) AND (b < 30)",        "(a + b) > 250",
    "(a > b) AND (a < 0)",           "(c < -1) OR (d > 200)",
    "(a * 2 > 300) OR (b + c < -5)", "((a - b) > 150) AND (c = d)",
};
// These always hold.
const char *const kTrue[] = {
    "(a >= 0) AND (b <= 100)",
    "(a + b + c) >= 0",
    "(a <= 100) OR (b > c)",
};
// Switch-off expressions: some hold, some do not.
const char *const kOff[] = {
    "(a <= 100) AND (b >= 0)",
    "a < 50",
    "(a + b) < 120",
};

QString Fill(const char *shape, std::mt19937 &rng) {
  std::uniform_int_distribution<int> pick(1, kVariables);
  QString out;
  for (const char *p = shape; *p; ++p) {
    const bool letter = *p >= 'a' && *p <= 'd' && (p == shape || !std::isalpha(p[-1])) && !std::isalpha(p[1]);
    out += letter ? QStringLiteral("V%1").arg(pick(rng)) : QString(QLatin1Char(*p));
  }
  return out;
}

struct TMailNone : IMailQueue {
  void MakeEmail(const QString &) override {}
  void QueryUnsentMails() override {}
  void SendEmail() override {}
  bool EmailStatusVisible() override { return false; }
};

struct THost : IAlarmPopups, IAlarmMail, IAlarmPhone, IAlarmExpressions {
  void PopupMap(int) override {}
  IMailQueue &MailQueue() override { return mail; }
  bool CallsEnabled() override { return false; }
  bool PhoneBoxChecked(TPhoneBox) override { return false; }
  void SetPhoneBoxChecked(TPhoneBox, bool) override {}
  bool ConfirmPhoneBox(const QString &) override { return false; }
  void EditFieldExpression(TDataSet &, const QString &) override {}
  TMailNone mail;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  test::TDataStoreFixture f(QStringLiteral("sqlite"));
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> value(0, 100);
  for (int id = 1; id <= kVariables; ++id)
    f.vars.NewFromValuesSets(test::SavedVarFields(id, -1))->Value = TVarValue(double(value(rng)));
  f.vars.Sort();
  for (const char *t : {"EventsT", "AlarmsT"})
    OpenTable(f.dm.Table(QString::fromLatin1(t)));
  TDataSet &x = f.dm.DataSet(QStringLiteral("EventXT"));
  x.Open();

  struct TExpr {
    TCalcHandle handle;
    QString owner;
  };
  std::vector<TExpr> alone;
  for (int id = 1; id <= kConditions; ++id) {
    const bool active = id % (kConditions / kActive) == 0;
    const QString on = Fill(active ? kTrue[id % 3] : kFalse[id % 6], rng);
    const QString off = id % 2 ? Fill(kOff[id % 3], rng) : QString();
    const QString text =
        active ? QStringLiteral("Szint %1: {V%2} %").arg(id).arg(id) : QStringLiteral("Esemény %1").arg(id);
    x.Append();
    x.FieldByName("ID").SetAsInteger(id);
    x.FieldByName("EventGroupID").SetAsInteger(1);
    x.FieldByName("ExpOn").SetAsString(on);
    x.FieldByName("ExpOff").SetAsString(off);
    x.FieldByName("StrOn").SetAsString(text);
    x.FieldByName("AlarmOn").SetAsBoolean(id % 4 != 0);
    x.FieldByName("EventOff").SetAsBoolean(true);
    x.Post();
    alone.push_back({TCalcHandle(on), QStringLiteral("EseményID:%1 On:").arg(id) + on});
    if (!off.isEmpty())
      alone.push_back({TCalcHandle(off), QStringLiteral("EseményID:%1 Off:").arg(id) + off});
    if (active)
      alone.push_back({TCalcHandle(QStringLiteral("V%1").arg(id)), QStringLiteral("Riasztás szöveg ")});
  }

  THost host;
  TAlarms alarms(f.context, {host, host, host, host});
  alarms.Engine().SetClock([&f] { return f.now; });
  // The first run starts the active conditions and writes their rows; the runs after it write
  // nothing.
  f.now = f.now.addSecs(1);
  alarms.HandleAlarms();
  const int startRows = [&] {
    QSqlQuery q = f.Data().Exec(QStringLiteral("SELECT COUNT(*) FROM Events"));
    q.next();
    return q.value(0).toInt();
  }();
  if (startRows != kActive ||
      alarms.Engine().AlarmLines().size() + alarms.Engine().EventLines().size() != std::size_t(kActive)) {
    std::fprintf(stderr, "expected %d active conditions, found %d start rows\n", kActive, startRows);
    return 1;
  }

  auto seconds = [](Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  std::vector<double> runs, evaluations;
  QString unknown;
  double sink = 0;
  for (int i = 0; i < kRuns; ++i) {
    f.now = f.now.addSecs(1);
    for (int turn = 0; turn < 2; ++turn) {
      const auto t0 = Clock::now();
      if ((turn + i) % 2 == 0) {
        alarms.HandleAlarms();
        runs.push_back(seconds(t0));
      } else {
        for (TExpr &e : alone)
          sink += f.calc.CalcValueOf(e.handle, e.owner, QStringLiteral("-"), unknown);
        evaluations.push_back(seconds(t0));
      }
    }
  }
  QSqlQuery q = f.Data().Exec(QStringLiteral("SELECT COUNT(*) FROM Events"));
  q.next();
  if (q.value(0).toInt() != startRows || !unknown.isEmpty() || !f.errors.isEmpty()) {
    std::fprintf(stderr, "the runs wrote or reported: %d rows, %s %s\n", q.value(0).toInt(),
                 qPrintable(unknown), qPrintable(f.errors.join(QLatin1Char('|'))));
    return 1;
  }
  const double runMs = Median(runs) * 1000;
  const double aloneMs = Median(evaluations) * 1000;
  std::printf("alarm run: %.3f ms\n", runMs);
  std::printf("evaluation alone: %.3f ms\n", aloneMs);
  std::printf("ratio alarm run to evaluation alone: %.2f\n", runMs / aloneMs);
  std::fflush(stdout);
  std::fprintf(stderr, "(checksum %g)\n", sink);
  return 0;
}
