// A station without windows over a real data store: a SQLite project file in a temporary folder
// (with this computer's SetByPC row), the data store on SQLite or PostgreSQL, run-time variables
// built by hand, a clock the test sets, and the reports of the error channel.
#pragma once

#include "ArtFormula.h"
#include "CalcValue.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "SavedVar.h"
#include "Schema.h"
#include "TestDb.h"
#include "Vars.h"

#include <QtTest>

namespace tarvindo::test {

struct TDataStoreFixture {
  explicit TDataStoreFixture(const QString &kind) : db(kind) {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                                      dir.filePath(QStringLiteral("Tarvindo.db")));
    dm.Connection.Open();
    dm.ConnectData.SetConnectionString(db.ConnectionString());
    dm.ConnectData.Open();
    ErrorChannel().Clear();
    ErrorChannel().SetClock([this] { return now; });
    // Every report, also one the channel keeps from the log as a repeat.
    ErrorChannel().SetErrorLineHook([this](const QString &text) { errors << text; });
    TSqlTable &pc = dm.Table(QStringLiteral("SetByPCT"));
    OpenTable(pc);
    pc.Append();
    pc.FieldByName("PcName").SetAsString(PcName());
    pc.FieldByName("SaveData").SetAsBoolean(true);
    pc.Post();
  }
  ~TDataStoreFixture() {
    ErrorChannel().SetClock({});
    ErrorChannel().SetErrorLineHook({});
    dm.ConnectData.Close();
    dm.Connection.Close();
    SetProgramDir(QString());
  }

  bool IsPg() const { return db.IsPg(); }
  TConnection &Data() { return dm.ConnectData; }

  TVar &AddVar(int id, int saveFlag, int link1 = 0, int link2 = 0, int link3 = 0) {
    TVarFields f = SavedVarFields(id, saveFlag);
    f.SaveLinkId1 = link1;
    f.SaveLinkId2 = link2;
    f.SaveLinkId3 = link3;
    TVar *v = vars.NewFromValuesSets(f);
    vars.Sort();
    return *v;
  }

  // The history table "Saved" + id as the start-up creates it.
  void CreateSaved(int id, bool link1 = false, bool link2 = false, bool link3 = false) {
    Data().Exec(CreateTableSql(TDm::SavedTableDef(id, link1, link2, link3), Data().Dialect()));
  }

  // The rows of a table as "yyyy-MM-dd HH:mm:ss.zzz value [links]", NULL for a missing value, in
  // insert order; 'columns' are the columns after the time stamp.
  QStringList Rows(const QString &table, const QStringList &columns,
                   const QString &timeColumn = QStringLiteral("Idopont"),
                   const QString &key = QStringLiteral("Id")) {
    const TSqlDialect d = Data().Dialect();
    QStringList cols{QuoteIdent(timeColumn, d)};
    for (const QString &c : columns)
      cols << QuoteIdent(c, d);
    QSqlQuery q =
        Data().Exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                        .arg(cols.join(QStringLiteral(", ")), QuoteIdent(table, d), QuoteIdent(key, d)));
    QStringList out;
    while (q.next()) {
      QStringList line;
      const QVariant t = q.value(0);
      line << (t.metaType().id() == QMetaType::QDateTime
                   ? t.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                   : t.toString());
      for (int i = 1; i <= columns.size(); ++i) {
        const QVariant v = q.value(i);
        line << (v.isNull() ? QStringLiteral("NULL") : FloatToStrDot(v.toDouble()));
      }
      out << line.join(QLatin1Char(' '));
    }
    return out;
  }

  // The reports that begin with 'head'.
  QStringList Errors(const QString &head = QString()) const {
    QStringList out;
    for (const QString &e : errors)
      if (e.startsWith(head))
        out << e;
    return out;
  }

  static QDateTime At(const QString &text) {
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }

  QTemporaryDir dir;
  TTestDb db;
  TDm dm;
  TDmData data{dm};
  TRunState run;
  TVars vars;
  TArtFormula formula;
  TCalcValue calc{vars, formula};
  QObject messages;
  TRuntimeContext context{{run, ErrorChannel(), &messages, &data}, vars, calc};
  QStringList errors;
  QDateTime now = At(QStringLiteral("2024-05-06 10:00:00"));
};

} // namespace tarvindo::test
