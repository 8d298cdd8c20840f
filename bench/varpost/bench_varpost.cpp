// Posting new variables one by one through the variable table into a SQLite project of 10,000
// variables, saving off, as the new-variable dialog and the imports do: the time of a whole post and
// the part of it spent in the steps after the row is stored (run-time list, mirrors, saved list,
// PLC list mark, hints).
#include "DataSet.h"
#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "ProgramDir.h"
#include "VarTableRules.h"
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

constexpr int kVars = 10000, kPlcs = 200, kPosts = 1000;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The file must already hold the project's tables, so a start-up has to come first. The local
// connection ends on return, before the next start reads the rows.
void Generate(const QString &file) {
  TConnection c(QStringLiteral("gen"));
  c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
  c.Open();
  c.BeginTrans();
  c.Exec(QStringLiteral("DELETE FROM ValuesSets"));
  for (int p = 2; p <= kPlcs; ++p)
    c.Exec(QStringLiteral("INSERT INTO Plc (Name, CommTypeI, IP, Port) VALUES (?, 3, '127.0.0.1', 502)"),
           {QStringLiteral("PLC%1").arg(p)});
  QSqlQuery ins(c.Database());
  ins.prepare(
      QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, TypeI, FCode, WordNo, BitNo, Scale, "
                     "SaveFlag, LongName) VALUES (?, ?, ?, ?, ?, ?, 0, 0.1, -1, ?)"));
  for (int i = 0; i < kVars; ++i) {
    // The multiplier has no factor in common with kVars, so the names are stored out of order but
    // none repeats.
    const int k = (i * 7919) % kVars;
    ins.addBindValue(1 + k % kPlcs);
    ins.addBindValue(QStringLiteral("Block%1").arg(k / 50));
    ins.addBindValue(QStringLiteral("Value_%1").arg(k));
    ins.addBindValue(k % 4 == 0 ? 8 : 3);
    ins.addBindValue(k % 3 == 0 ? 4 : 3);
    ins.addBindValue(k / kPlcs * 2);
    ins.addBindValue(QStringLiteral("Mért érték %1").arg(k));
    ins.exec();
  }
  c.CommitTrans();
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("LOG"));
  int errors = 0;
  // The caller owns dm and vars because the attached handlers go on working with them after this
  // lambda returns. The error counter belongs to main for the same reason.
  auto start = [&](TDm &dm, TVars &vars) {
    DmVars() = TDmVars();
    TStartUpHooks hooks;
    hooks.WErrorInfo = [&errors](const QString &t) {
      if (errors++ < 3)
        std::fprintf(stderr, "%s\n", qPrintable(t.left(200)));
    };
    hooks.ShowMessage = hooks.WErrorInfo;
    hooks.Pause = [](int) {};
    ConnectVarsToStartUp(hooks, vars, dm);
    TValuesSetsHooks varHooks;
    varHooks.WErrorInfo = hooks.WErrorInfo;
    varHooks.ShowMessage = hooks.WErrorInfo;
    // Marking the PLC list does nothing here, so the after-post time contains only the call of the
    // hook.
    varHooks.MarkPlcListBad = [] {};
    AttachValuesSetsHandlers(vars, dm, varHooks);
    return DataModuleCreate(dm, hooks);
  };
  {
    // This first pair is destroyed at the end of the block, before rows are written into the file
    // behind its back.
    TDm dm; // the empty project's tables
    TVars vars;
    start(dm, vars);
  }
  Generate(dir.filePath(QStringLiteral("ADAT/Tarvindo.db")));

  TDm dm;
  TVars vars;
  // The measurement needs exactly the generated rows in the run-time list, so a failed start or a
  // different count ends the program here.
  if (!start(dm, vars) || vars.Count() != kVars) {
    std::fprintf(stderr, "variables built: %d\n", vars.Count());
    return 1;
  }
  errors = 0; // the start-up's own notices (no administrator account in a generated project)
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  double after = 0, before = 0;
  // The attached handler is copied first and called from the wrapper; calling vs.AfterPost inside
  // it would recurse without end. The copy and the sums are locals of main, so they outlive the
  // posts that use them.
  const auto afterPost = vs.AfterPost;
  vs.AfterPost = [&](TDataSet &d) {
    const auto t = Clock::now();
    afterPost(d);
    after += Seconds(t);
  };
  const auto beforePost = vs.BeforePost;
  vs.BeforePost = [&](TDataSet &d) {
    const auto t = Clock::now();
    beforePost(d);
    before += Seconds(t);
  };
  // The total covers appending and filling the fields as well as the post. The before and after
  // sums are parts of it, not additions to it.
  const auto t0 = Clock::now();
  for (int i = 0; i < kPosts; ++i) {
    vs.Append();
    // The 1000 posts spread evenly, five to each PLC: i = 0, 200, 400, 600 and 800 all go to PlcID
    // 1.
    vs.FieldByName("PlcID").SetAsInteger(1 + i % kPlcs);
    vs.FieldByName("Block").SetAsString(QStringLiteral("Uj%1").arg(i / 50));
    vs.FieldByName("ValueName").SetAsString(QStringLiteral("Valtozo_%1").arg(i));
    vs.FieldByName("TypeI").SetAsInteger(3);
    vs.FieldByName("FCode").SetAsInteger(3);
    // Words 5000 to 5999 stay clear of the generated variables, which end at word 98.
    vs.FieldByName("WordNo").SetAsInteger(5000 + i);
    vs.FieldByName("Scale").SetAsFloat(1);
    vs.FieldByName("SaveFlag").SetAsInteger(-1);
    vs.Post();
  }
  const double total = Seconds(t0);
  // No start-up runs between the posts and this check, so a count of 11,000 shows that the
  // handlers added every new row to the run-time list.
  if (vars.Count() != kVars + kPosts || errors) {
    std::fprintf(stderr, "variables: %d, messages: %d\n", vars.Count(), errors);
    return 1;
  }
  // Seconds become milliseconds per post: a total of 2.5 s over 1000 posts prints 2.500 ms. It is
  // an average over a list growing from 10,000 to 11,000 variables.
  std::printf("post of a new variable into 10000, saving off: %.3f ms\n", total * 1000 / kPosts);
  std::printf("after-post steps of a new variable: %.3f ms\n", after * 1000 / kPosts);
  std::printf("name rules of a new variable: %.3f ms\n", before * 1000 / kPosts);
  return 0;
}
