// The data module's start-up of a generated SQLite project with 10,000 variables on 200 PLCs: the
// first start (history tables created) and a usual start.
#include "DataSet.h"
#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "ProgramDir.h"
#include "VarsFromDm.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using namespace tarvindo;
using Clock = std::chrono::steady_clock;

namespace {

// Runs one start-up on the current program folder and returns its seconds. Both output values are
// set anew on every call, so they describe the latest run alone.
double StartOnce(int &varsBuilt, int &errors) {
  // DmVars is shared by the whole process; without this reset a run would begin with what the
  // previous one left there.
  DmVars() = TDmVars();
  TDm dm;
  TVars vars;
  TStartUpHooks hooks;
  errors = 0;
  hooks.WErrorInfo = [&errors](const QString &t) {
    // The post-increment counts every message but prints the first three only, each cut to 200
    // characters.
    if (errors++ < 3)
      std::fprintf(stderr, "%s\n", qPrintable(t.left(200)));
  };
  hooks.ShowMessage = hooks.WErrorInfo;
  hooks.Pause = [](int) {};
  ConnectVarsToStartUp(hooks, vars, dm);
  const auto t0 = Clock::now();
  if (qEnvironmentVariableIsSet("BENCH_STEPS")) {
    hooks.SetInf = [t0](const QString &t, int) {
      std::fprintf(stderr, "%8.3f %s\n", std::chrono::duration<double>(Clock::now() - t0).count(),
                   qPrintable(t));
    };
    // The existing handler is copied before it is replaced, so the timed wrapper can still call
    // it. ConnectVarsToStartUp therefore has to run before this point.
    auto inner = hooks.NewVar;
    auto total = std::make_shared<double>(0);
    hooks.NewVar = [inner, total](TDataSet &d) {
      const auto a = Clock::now();
      inner(d);
      *total += std::chrono::duration<double>(Clock::now() - a).count();
    };
    // This assignment replaces the VarsBuilt handler instead of wrapping it, so the list is sorted
    // here explicitly.
    hooks.VarsBuilt = [total, &vars] {
      vars.Sort();
      std::fprintf(stderr, "NewVar total %.3f\n", *total);
    };
  }
  DataModuleCreate(dm, hooks);
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  varsBuilt = vars.Count();
  return s;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("LOG"));
  int built = 0, errors = 0;
  StartOnce(built, errors); // the empty project's tables

  constexpr int kVars = 10000, kPlcs = 200;
  {
    // The connection lives in its own block and is gone before the timed starts open the same
    // file.
    TConnection c(QStringLiteral("gen"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                          dir.filePath(QStringLiteral("ADAT/Tarvindo.db")));
    c.Open();
    // With a single transaction SQLite does not commit each of the 10,000 inserts separately.
    c.BeginTrans();
    c.Exec(QStringLiteral("DELETE FROM ValuesSets"));
    c.Exec(QStringLiteral("INSERT INTO Users (UserNev, PassNev, Rights) VALUES ('kezelo', '-', 10)"));
    // Counting begins at 2 because the new project already has an example PLC; 199 more make 200.
    for (int p = 2; p <= kPlcs; ++p)
      c.Exec(QStringLiteral("INSERT INTO Plc (Name, CommTypeI, IP, Port) VALUES (?, 3, '127.0.0.1', 502)"),
             {QStringLiteral("PLC%1").arg(p)});
    QSqlQuery ins(c.Database());
    ins.prepare(
        QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, TypeI, FCode, WordNo, BitNo, Scale, "
                       "SaveFlag, Expression, LongName) VALUES (?, ?, ?, ?, ?, ?, 0, 0.1, ?, ?, ?)"));
    for (int i = 0; i < kVars; ++i) {
      // 7919 shares no factor with 10,000, so k takes each value from 0 to 9999 once, in scattered
      // order: i = 1 gives 7919, i = 2 gives 5838.
      const int k = (i * 7919) % kVars;
      ins.addBindValue(1 + k % kPlcs);
      ins.addBindValue(QStringLiteral("Block%1").arg(k / 50));
      ins.addBindValue(QStringLiteral("Value_%1").arg(k));
      ins.addBindValue(k % 4 == 0 ? 8 : 3);
      ins.addBindValue(k % 3 == 0 ? 4 : 3);
      // Each PLC gets 50 variables at even words 0 to 98: k = 7919 goes to PlcID 120, word 78.
      ins.addBindValue(k / kPlcs * 2);
      ins.addBindValue(k % 5 == 0 ? 1 : -1); // a fifth of the variables save history
      ins.addBindValue(k % 10 == 0 ? QStringLiteral("Block0.Value_0 * 2 + 1") : QString());
      ins.addBindValue(QStringLiteral("Mért érték %1").arg(k));
      ins.exec();
    }
    c.CommitTrans();
  }

  const double first = StartOnce(built, errors);
  double usual = 0;
  constexpr int kRuns = 3;
  for (int r = 0; r < kRuns; ++r)
    usual += StartOnce(built, errors);
  usual /= kRuns;
  if (built != kVars || errors) {
    std::fprintf(stderr, "variables built: %d, messages: %d\n", built, errors);
    return 1;
  }
  std::printf("first start, 10000 variables, 200 PLCs, history tables created: %.3f s\n", first);
  std::printf("start-up, 10000 variables, 200 PLCs: %.3f s\n", usual);
  return 0;
}
