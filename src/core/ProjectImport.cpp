#include "ProjectImport.h"

#include "BackupRepair.h"
#include "Dm.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace tarvindo {

TSaveAsResult SaveProjectAs(const QString &target, QString &failure) {
  const TDmVars &v = DmVars();
  QFileInfo info(target);
  if (info.suffix().isEmpty())
    info.setFile(target + QStringLiteral(".db"));
  const QString project = v.DataDir + v.ProjectDbName;
  if (QDir::cleanPath(info.absoluteFilePath()) == QDir::cleanPath(QFileInfo(project).absoluteFilePath()))
    return TSaveAsResult::SameFile;
  const QString temporary =
      info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".mentes");
  QFile::remove(temporary);
  QFile source(project);
  if (!source.copy(temporary)) {
    failure = source.errorString();
    QFile::remove(temporary);
    return TSaveAsResult::Failed;
  }
  if (!ReplaceFile(temporary, info.absoluteFilePath())) {
    failure = QStringLiteral("A másolat nem nevezhető át: ") + info.absoluteFilePath();
    QFile::remove(temporary);
    return TSaveAsResult::Failed;
  }
  // A journal of an older file of that name would be played into the copy.
  RemoveCompanionFiles(info.absoluteFilePath());
  TIniFile ini(ProgramIniPath());
  if (!ini.WriteString(QStringLiteral("Database"), QStringLiteral("Path"),
                       info.absolutePath() + QLatin1Char('/')) ||
      !ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name"), info.fileName())) {
    failure = ini.ErrorString();
    return TSaveAsResult::Failed;
  }
  return TSaveAsResult::Saved;
}

QString ImportDataFileOf(const QString &projectFile) {
  const QFileInfo fi(projectFile);
  return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("Data.db");
}

namespace {

TConnection *ConnectionOf(TDataSet &dest) {
  auto *t = qobject_cast<TSqlTable *>(&dest);
  return t ? t->Connection() : nullptr;
}

// Runs 'work' in one transaction on the connection of 'dest'; on failure rolls back, reads the
// datasets again and reports 'what' + " import hiba. " + message.
template <typename F>
bool InTransaction(const QString &what, std::initializer_list<TDataSet *> dests, F &&work) {
  TConnection *c = ConnectionOf(**dests.begin());
  try {
    for (TDataSet *d : dests)
      if (!d->Active()) {
        if (auto *t = qobject_cast<TSqlTable *>(d))
          OpenTable(*t);
        else
          d->Open();
      }
    if (c && !c->BeginTrans())
      throw EDatabaseError(QStringLiteral("A tranzakció nem kezdhető el."));
    try {
      work();
      if (c && !c->CommitTrans())
        throw EDatabaseError(QStringLiteral("A tranzakció nem véglegesíthető."));
    } catch (...) {
      if (c)
        c->RollbackTrans();
      for (TDataSet *d : dests) {
        try {
          d->Cancel();
          d->Close();
          d->Open();
        } catch (const EDatabaseError &) {
        }
      }
      throw;
    }
    return true;
  } catch (...) {
    DmErrorInfo(what + QStringLiteral(" import hiba. ") + CurrentExceptionText());
    return false;
  }
}

// The rows of 'table' on 'source', in key order.
std::unique_ptr<TSqlQuery> SourceRows(TConnection &source, const QString &table) {
  auto q = std::make_unique<TSqlQuery>(&source);
  q->SetSql(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QuoteIdent(table, source.Dialect())));
  q->Open();
  return q;
}

// Appends a row to 'dest' with the same-named values of the current row of 'source'.
int AppendCopy(TDataSet &dest, TDataSet &source) {
  dest.Append();
  CopyRecordFields(dest, source);
  dest.Post();
  return dest.Fields(0).AsInteger();
}

QString TableNameOf(TDataSet &dest) {
  auto *t = qobject_cast<TSqlTable *>(&dest);
  return t ? t->TableName() : dest.TableDef().name;
}

} // namespace

bool ImportTables(TDataSet &dest, TConnection &source) {
  const QString table = TableNameOf(dest);
  return InTransaction(table, {&dest}, [&] {
    auto rows = SourceRows(source, table);
    for (rows->First(); !rows->Eof(); rows->Next())
      AppendCopy(dest, *rows);
  });
}

bool ImportForms(TDm &dm, TConnection &source) {
  TDataSet &forms = dm.DataSet(QStringLiteral("UrLapT"));
  TDataSet &lists = dm.DataSet(QStringLiteral("UrLapListT"));
  return InTransaction(QStringLiteral("UrLap"), {&forms, &lists}, [&] {
    QHash<int, int> newIds;
    auto sourceForms = SourceRows(source, QStringLiteral("UrLap"));
    for (sourceForms->First(); !sourceForms->Eof(); sourceForms->Next())
      newIds.insert(sourceForms->Fields(0).AsInteger(), AppendCopy(forms, *sourceForms));
    auto sourceLists = SourceRows(source, QStringLiteral("UrlapList"));
    for (sourceLists->First(); !sourceLists->Eof(); sourceLists->Next()) {
      const auto it = newIds.constFind(sourceLists->FieldByName("UrlapID").AsInteger());
      if (it == newIds.constEnd())
        continue;
      // The list is a detail of the forms: its form is the current one when the row is posted.
      forms.Locate(QStringLiteral("ID"), *it);
      lists.Append();
      CopyRecordFields(lists, *sourceLists);
      lists.FieldByName("UrlapID").SetAsInteger(*it);
      lists.Post();
    }
  });
}

bool ImportCharts(TDm &dm, TConnection &sourceData) {
  TDataSet &charts = dm.DataSet(QStringLiteral("GrafikonT"));
  TDataSet &lines = dm.DataSet(QStringLiteral("GrafikonLinesT"));
  return InTransaction(QStringLiteral("Grafikon"), {&charts, &lines}, [&] {
    auto sourceCharts = SourceRows(sourceData, QStringLiteral("Grafikon"));
    auto sourceLines = SourceRows(sourceData, QStringLiteral("GrafikonLines"));
    for (sourceCharts->First(); !sourceCharts->Eof(); sourceCharts->Next()) {
      const int oldId = sourceCharts->Fields(0).AsInteger();
      const int newId = AppendCopy(charts, *sourceCharts);
      for (sourceLines->First(); !sourceLines->Eof(); sourceLines->Next()) {
        if (sourceLines->FieldByName("GrafikonID").AsInteger() != oldId)
          continue;
        lines.Append();
        CopyRecordFields(lines, *sourceLines);
        lines.FieldByName("GrafikonID").SetAsInteger(newId);
        lines.Post();
      }
    }
  });
}

} // namespace tarvindo
