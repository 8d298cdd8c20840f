// A project that saves the history of many variables without windows, for the programs that drive
// history saving from outside a test (the kill test's writer, the history benchmark).
#pragma once

#include "ArtFormula.h"
#include "CalcValue.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "History.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "SavedVar.h"
#include "Schema.h"
#include "Vars.h"

#include <QDateTime>
#include <QString>

namespace tarvindo::test {

struct TNoHistoryWindow : IHistoryHost {
  void ShowSaveAdatLabel(bool) override {}
  bool GrafikonTabShown() const override { return false; }
  bool TerkepTabShown() const override { return false; }
  void ChooseSavingPc() override {}
};

// The project file Tarvindo.db in 'dir' with this computer as the saving computer, the data store
// of 'dataConnection', and 'count' whole-number variables V1..Vn saved at every pass, each with its
// "Saved" table made anew. The passes run on the clock 'now', which Pass steps.
class THistoryProject {
 public:
  THistoryProject(const QString &dir, const QString &dataConnection, int count) {
    dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + dir +
                                      QStringLiteral("/Tarvindo.db"));
    dm.Connection.Open();
    dm.ConnectData.SetConnectionString(dataConnection);
    dm.ConnectData.Open();
    // One project file may serve several data stores in a row.
    TSqlTable &pc = dm.Table(QStringLiteral("SetByPCT"));
    OpenTable(pc);
    if (pc.IsEmpty()) {
      pc.Append();
      pc.FieldByName("PcName").SetAsString(PcName());
      pc.FieldByName("SaveData").SetAsBoolean(true);
      pc.Post();
    }
    TConnection &data = dm.ConnectData;
    const TSqlDialect d = data.Dialect();
    // In slices: one transaction making thousands of tables runs out of a server's lock table.
    for (int id = 1; id <= count; ++id) {
      if (id % 500 == 1)
        data.BeginTrans();
      vars.NewFromValuesSets(SavedVarFields(id, 0));
      data.Exec(QStringLiteral("DROP TABLE IF EXISTS ") + QuoteIdent(QStringLiteral("Saved%1").arg(id), d));
      data.Exec(CreateTableSql(TDm::SavedTableDef(id), d));
      if (id % 500 == 0 || id == count)
        data.CommitTrans();
    }
    vars.Sort();
    history.SetClock([this] { return now; });
  }

  // One saving pass a second after the last, with every variable's value set to 'value'.
  void Pass(double value) {
    now = now.addSecs(1);
    for (int i = 0; i < vars.Count(); ++i)
      vars.Items(i)->Value = value;
    history.AdatMentes();
  }

  TDm dm;
  TVars vars;
  TRunState run;
  TDmData tables{dm};
  TArtFormula formula;
  TCalcValue calc{vars, formula};
  TRuntimeContext context{{run, ErrorChannel(), nullptr, &tables}, vars, calc};
  TNoHistoryWindow host;
  THistoryChartsStandIn charts;
  THistory history{context, host, charts};
  QDateTime now{QDate(2024, 5, 6), QTime(10, 0, 0)};
};

} // namespace tarvindo::test
