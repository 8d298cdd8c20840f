// Saves history without end for the kill test: a project in the folder of the first argument, the
// data store of the connection string of the second, 300 variables in the dense mode whose values
// all change at every pass (the value is the pass number). Prints "pass N" after each pass.
#include "ArtFormula.h"
#include "CalcValue.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "History.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "Schema.h"

#include <QCoreApplication>

#include <cstdio>

using namespace tarvindo;

namespace {

constexpr int VariableCount = 300;

struct TNoWindow : IHistoryHost {
  void ShowSaveAdatLabel(bool) override {}
  bool GrafikonTabShown() const override { return false; }
  bool TerkepTabShown() const override { return false; }
  void ChooseSavingPc() override {}
};

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: history_writer <folder> <data store connection>\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  SetProgramDir(dir);
  TDm dm;
  dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + dir +
                                    QStringLiteral("/Tarvindo.db"));
  dm.Connection.Open();
  dm.ConnectData.SetConnectionString(QString::fromLocal8Bit(argv[2]));
  dm.ConnectData.Open();
  TSqlTable &pc = dm.Table(QStringLiteral("SetByPCT"));
  OpenTable(pc);
  pc.Append();
  pc.FieldByName("PcName").SetAsString(PcName());
  pc.FieldByName("SaveData").SetAsBoolean(true);
  pc.Post();
  TVars vars;
  dm.ConnectData.BeginTrans();
  for (int id = 1; id <= VariableCount; ++id) {
    TVarFields f;
    f.ID = id;
    f.ValueName = QStringLiteral("V%1").arg(id);
    f.TypeI = 2;
    f.FCode = 3;
    f.WordNo = id;
    f.SaveFlag = 0;
    vars.NewFromValuesSets(f);
    dm.ConnectData.Exec(CreateTableSql(TDm::SavedTableDef(id), dm.ConnectData.Dialect()));
  }
  dm.ConnectData.CommitTrans();
  vars.Sort();
  std::printf("ready\n");
  std::fflush(stdout);

  TRunState run;
  TDmData tables(dm);
  TArtFormula formula;
  TCalcValue calc(vars, formula);
  TRuntimeContext context{{run, ErrorChannel(), nullptr, &tables}, vars, calc};
  TNoWindow host;
  THistoryChartsStandIn charts;
  THistory history(context, host, charts);
  QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 0));
  history.SetClock([&now] { return now; });
  ErrorChannel().SetErrorLineHook(
      [](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
  for (int pass = 1;; ++pass) {
    now = now.addSecs(1);
    for (int i = 0; i < vars.Count(); ++i)
      vars.Items(i)->Value = double(pass);
    history.AdatMentes();
    std::printf("pass %d\n", pass);
    std::fflush(stdout);
  }
}
