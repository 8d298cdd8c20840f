#include "VarTableRules.h"

#include "CaseFold.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "NameChange.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "Vars.h"
#include "VarsFromDm.h"

#include <QSqlQuery>

#include <memory>

namespace tarvindo {

namespace {

int IntOr(TDataSet &d, const char *name, int def) {
  TField *f = d.FindField(name);
  return f && !f->IsNull() ? f->AsInteger() : def;
}

QString Text(TDataSet &d, const char *name) {
  TField *f = d.FindField(name);
  return f ? f->AsString() : QString();
}

void Report(const TValuesSetsHooks &hooks, const QString &text) {
  if (hooks.WErrorInfo)
    hooks.WErrorInfo(text);
  else
    WErrorInfo(text);
}

void ShowMessage(const TValuesSetsHooks &hooks, const QString &text) {
  if (hooks.ShowMessage)
    hooks.ShowMessage(text);
  else
    ErrorChannel().ShowMessage(text);
}

// Runs one step; its failure is reported with 'text' in front and the next step runs.
template <typename F>
void Step(const std::function<void(const QString &)> &report, const QString &text, F &&step) {
  try {
    step();
  } catch (const std::exception &e) {
    report(text + MessageOf(e));
  }
}

// Puts the columns of 'row' into the row of 'table' with the same ID, appending one when there is
// none ('appended' tells which); 'onAppend' fills what a new row needs beyond the copy.
void CopyIntoRowOfId(TDataSet &table, TDataSet &row, const QVariant &id, bool &appended,
                     const std::function<void(TDataSet &)> &onAppend = {}) {
  appended = !table.Locate(QStringLiteral("ID"), id);
  if (appended) {
    table.Append();
    if (onAppend)
      onAppend(table);
  } else {
    table.Edit();
  }
  CopyRecordFields(table, row);
  table.Post();
}

bool DataTableExists(TConnection &data, const QString &name) {
  QStringList names;
  GetDataTableNames(data, names);
  return names.contains(name, Qt::CaseInsensitive);
}

bool IsAsciiLetter(char16_t u) {
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// The value of the column 'name' in 'rec' of 'd'; null when the dataset has no such column.
QVariant ValueOf(TDataSet &d, const TRecord &rec, const char *name) {
  const int i = d.TableDef().IndexOf(QString::fromLatin1(name));
  return i < 0 || i >= rec.size() ? QVariant() : rec[i];
}

} // namespace

std::optional<QString> VarNameRefusal(const QString &name) {
  if (name.isEmpty())
    return QStringLiteral("Meg kell adnia egy változó nevet.");
  // Every character outside ASCII counts as a letter, as every byte above 127 did in the ANSI code
  // page the names were once checked in.
  const char16_t first = name[0].unicode();
  if (!(IsAsciiLetter(first) || first == u'_' || first >= 128))
    return QStringLiteral("A változó neveknek betűvel kell kezdődnie.");
  for (qsizetype i = 1; i < name.size(); ++i) {
    const char16_t u = name[i].unicode();
    if (IsAsciiLetter(u) || (u >= u'0' && u <= u'9') || u == u'_' || u >= 128)
      continue;
    return QStringLiteral("A változó nevek nem tartalmazhatnak speciális karaktereket.\r") + name[i] +
           QLatin1Char('\r') + name;
  }
  return std::nullopt;
}

QString DuplicateVarNameText(const QString &block, const QString &name) {
  return QStringLiteral(
             "Már létezik ezzel a névvel változó. Nem lehet két azonos nevű ugyanabban a blokkban!\r") +
         block + QLatin1Char('.') + name;
}

bool VarNameTaken(TDm &dm, const QString &block, const QString &name, const QVariant &id) {
  const TSqlDialect dialect = dm.Connection.Dialect();
  // Folding keeps the length of a name, but for each capital I with dot above, which folds to two
  // characters: names of another length that hold none are passed over before any is folded.
  const qsizetype foldedLength = FoldCase(name).toUcs4().size();
  const QString sql =
      QStringLiteral("SELECT ID FROM ValuesSets WHERE (length(ValueName) = ? OR %1(ValueName, ?) > 0) "
                     "AND %2 = %3 AND %4 = %5")
          .arg(dialect == TSqlDialect::SQLite ? QStringLiteral("instr") : QStringLiteral("strpos"),
               FoldedSql(QStringLiteral("ValueName"), dialect), FoldedSql(QStringLiteral("?"), dialect),
               FoldedSql(QStringLiteral("COALESCE(Block, '')"), dialect),
               FoldedSql(QStringLiteral("COALESCE(?, '')"), dialect));
  QSqlQuery q = dm.Connection.Exec(sql, {foldedLength, QString(QChar(0x130)), name, block});
  int count = 0;
  bool other = false;
  while (q.next()) {
    ++count;
    if (id.isNull() || q.value(0).toInt() != id.toInt())
      other = true;
  }
  return count > 1 || other;
}

void ValuesSetsTBeforeInsert(TValuesSetsState &state) {
  state.NewValues = true;
  state.OldID = -1;
  state.OldBlock.clear();
  state.OldName.clear();
  state.OldWordNo = -1;
  state.OldPlcID = -1;
}

void ValuesSetsTBeforeEdit(TValuesSetsState &state, TDataSet &row) {
  state.NewValues = false;
  state.OldID = IntOr(row, "ID", -1);
  state.OldBlock = Text(row, "Block");
  state.OldName = Text(row, "ValueName");
  // Read as the run-time variable reads them, so that an empty column is no change.
  state.OldWordNo = IntOr(row, "WordNo", 0);
  state.OldPlcID = IntOr(row, "PlcID", 0);
}

void ValuesSetsTBeforePost(TValuesSetsState &state, TDm &dm, TDataSet &row, const TValuesSetsHooks &hooks) {
  const QString name = Text(row, "ValueName");
  if (const std::optional<QString> refusal = VarNameRefusal(name)) {
    ShowMessage(hooks, *refusal);
    throw EAbort();
  }
  const QString block = Text(row, "Block");
  const QVariant id = row.FieldByName("ID").AsVariant();
  if (VarNameTaken(dm, block, name, id)) {
    ShowMessage(hooks, DuplicateVarNameText(block, name));
    throw EAbort();
  }
  state.Inserted = row.State() == TDataSetState::Insert;
  if (TField *scale = row.FindField("Scale"); scale && scale->IsNull())
    scale->SetAsFloat(1);
}

void ValuesSetsTAfterPost(TValuesSetsState &state, TVars &vars, TDm &dm, TDataSet &posted,
                          const TValuesSetsHooks &hooks) {
  const int id = IntOr(posted, "ID", 0);
  const auto report = [&hooks](const QString &text) { Report(hooks, text); };
  // The row as stored: the dataset that posted it may carry only some of its columns.
  TSqlQuery row(&dm.Connection);
  try {
    row.SetSql(QStringLiteral("SELECT * FROM ValuesSets WHERE ID = :id"));
    row.SetParam(QStringLiteral("id"), id);
    row.Open();
    if (row.IsEmpty())
      return;
  } catch (const std::exception &e) {
    report(QStringLiteral("Hiba a változó beolvasásakor. ") + MessageOf(e));
    return;
  }
  const QVariant idValue = row.FieldByName("ID").AsVariant();
  const QString block = Text(row, "Block");
  const QString name = Text(row, "ValueName");

  // What the variable was before this post: the remembered edit when it is this row's (the saved
  // variables' view edits without that notice), else the run-time variable as it stood.
  bool known = state.OldID == id;
  QString oldBlock = state.OldBlock, oldName = state.OldName;
  int oldWordNo = state.OldWordNo, oldPlcID = state.OldPlcID;
  bool readBlocksMoved = true;
  // Without its variable, the row may have been anywhere; a new row was in no list.
  bool wasSaved = !state.Inserted;
  if (const TVar *v = vars.GetVarByID(id)) {
    wasSaved = v->SaveFlag >= 0;
    if (!known) {
      oldBlock = v->Block;
      oldName = v->ValueName;
      oldWordNo = v->FWordNo;
      oldPlcID = v->PlcID;
      known = true;
    }
    // The read blocks are built per address space and width as well: a variable moved to another
    // space or widened would be read from blocks that do not cover it.
    readBlocksMoved = v->FCode != IntOr(row, "FCode", 0) || v->VType != IntOr(row, "TypeI", 0) ||
                      v->VSize != IntOr(row, "VSize", 0);
  }

  Step(report, QStringLiteral("Hiba a változó lista frissítésekor. "), [&] {
    bool mdHalf = false;
    QSqlQuery plc =
        dm.Connection.Exec(QStringLiteral("SELECT MDHalf FROM Plc WHERE ID = ?"), {IntOr(row, "PlcID", 0)});
    if (plc.next())
      mdHalf = plc.value(0).toBool();
    vars.PlaceFromValuesSets(VarFieldsOfRow(row, mdHalf));
  });

  {
    bool appended = false;
    TDataSet *now = nullptr;
    QVariant current;
    try {
      now = &dm.DataSet(QStringLiteral("ValuesNowT"));
      if (now->Active()) {
        now->DisableControls();
        current = now->RecNo() >= 0 ? now->FieldByName("ID").AsVariant() : QVariant();
        CopyIntoRowOfId(*now, row, idValue, appended,
                        [](TDataSet &t) { t.FieldByName("Value").SetAsFloat(0); });
      }
    } catch (const std::exception &e) {
      if (now && now->State() != TDataSetState::Browse)
        now->Cancel();
      ShowMessage(hooks, (appended ? QStringLiteral("Hiba a pillanat táblába való felvételkor. ")
                                   : QStringLiteral("Hiba a pillanat tábla frissítésekor. ")) +
                             MessageOf(e));
    }
    if (now && now->Active()) {
      Step(report, QStringLiteral("Hiba a pillanat tábla frissítésekor. "), [&] {
        // Once in this order, the table keeps it as rows are posted: sorting again would only cost.
        const QString order = QStringLiteral("PlcID;FCode;WordNo;BitNo");
        if (now->IndexFieldNames() != order)
          now->SetIndexFieldNames(order);
        if (!current.isNull())
          now->Locate(QStringLiteral("ID"), current);
      });
      now->EnableControls();
    }
  }

  const bool saves = IntOr(row, "SaveFlag", -1) >= 0;
  Step(report, QStringLiteral("Hiba a mentett változók frissítésekor. "), [&] {
    TDataSet &saved = dm.DataSet(QStringLiteral("SavedFieldsT"));
    // Read again where it stands, or nothing while an edit of its own is open. A row that neither
    // was nor is a saved variable changes nothing there: the reading (every row of the table) is
    // spared.
    if ((saves || wasSaved) && saved.Active() && saved.State() == TDataSetState::Browse)
      saved.Refresh();
  });

  {
    QString statement;
    Step(
        [&](const QString &text) {
          report(statement.isEmpty() ? text : text + QStringLiteral("\r\r") + statement);
        },
        QStringLiteral("A mentés táblát nem lehet létrehozni!\r\r"),
        [&] {
          TField &saveFlag = row.FieldByName("SaveFlag");
          if (saveFlag.IsNull() || saveFlag.AsInteger() < 0)
            return;
          const TTableDef def = TDm::SavedTableDef(id);
          if (DataTableExists(dm.ConnectData, def.name))
            return;
          statement = CreateTableSql(def, dm.ConnectData.Dialect());
          dm.ConnectData.Exec(statement);
          for (const TIndexStatement &ix : IndexStatements(def, dm.ConnectData.Dialect(), def.name)) {
            statement = ix.sql;
            dm.ConnectData.Exec(statement);
          }
        });
  }

  // Only the case of the name changed: the references still name it.
  if (!state.NewValues && known && (CompareFolded(name, oldName) != 0 || CompareFolded(block, oldBlock) != 0))
    Step(report, QStringLiteral("Hiba a hivatkozások átnevezésekor. "),
         [&] { NameChange(dm, vars, hooks, oldBlock, oldName, block, name); });

  Step(report, QStringLiteral("Hiba a pillanat táblába frissítésekor. "), [&] {
    TDataSet &sim = dm.DataSet(QStringLiteral("SimulatorT"));
    if (!sim.Active())
      return;
    bool appended = false;
    CopyIntoRowOfId(sim, row, idValue, appended, [](TDataSet &t) { t.FieldByName("AValue").SetAsFloat(0); });
  });

  if (hooks.MarkPlcListBad && (state.Inserted || state.NewValues || !known || readBlocksMoved ||
                               IntOr(row, "WordNo", 0) != oldWordNo || IntOr(row, "PlcID", 0) != oldPlcID))
    hooks.MarkPlcListBad();

  // The remembered edit is used up: a later post of this row without an edit of its own (through
  // the saved variables' view) compares with the variable as this post left it.
  state.OldID = -1;

  Step(report, QStringLiteral("Hiba a térkép elemek súgójának frissítésekor. "), [&] {
    const TVar *v = vars.GetVarByID(id);
    if (!v || !hooks.VisitMapControls)
      return;
    const QString varInfo = v->Info();
    hooks.VisitMapControls([&](int varId, QString &info) {
      if (varId == id)
        info = info.section(QLatin1Char('\r'), 0, 0) + varInfo;
    });
    if (hooks.RepaintResizer)
      hooks.RepaintResizer();
  });
}

void ValuesSetsTBeforeDelete(TVars &vars, TDm &dm, TDataSet &row) {
  const QVariant id = row.FieldByName("ID").AsVariant();
  // Each step on its own: what is already gone needs no removing.
  try {
    vars.DeleteID(id.toInt());
  } catch (const std::exception &) {
  }
  for (const char *component : {"ValuesNowT", "SimulatorT"}) {
    try {
      TDataSet &table = dm.DataSet(QString::fromLatin1(component));
      if (table.Active() && table.Locate(QStringLiteral("ID"), id))
        table.Delete();
    } catch (const std::exception &) {
    }
  }
}

void ValuesSetsTAfterDelete(const TValuesSetsHooks &hooks) {
  if (hooks.MarkPlcListBad)
    hooks.MarkPlcListBad();
}

QString BitNoText(TDataSet &d, const TRecord &rec, bool display) {
  const int type = ValueOf(d, rec, "TypeI").toInt();
  if (type == 1 || type == 11)
    return ValueOf(d, rec, "BitNo").toString();
  return display ? QStringLiteral("-") : QStringLiteral("-1");
}

QString LongNameText(TDataSet &d, const TRecord &rec, bool display) {
  const QString stored = ValueOf(d, rec, "LongName").toString();
  if (!display || !stored.isEmpty())
    return stored;
  const QString block = ValueOf(d, rec, "Block").toString();
  const QString name = ValueOf(d, rec, "ValueName").toString();
  return block.isEmpty() ? name : block + QLatin1Char('.') + name;
}

QString VarTypeText(TDataSet &d, const TRecord &rec, bool) {
  const QVariant v = ValueOf(d, rec, "VarType");
  return v.isNull() ? QStringLiteral("-1") : v.toString();
}

void AttachValuesSetsHandlers(TVars &vars, TDm &dm, TValuesSetsHooks hooks) {
  auto state = std::make_shared<TValuesSetsState>();
  const auto beforePost = [state, &dm, hooks](TDataSet &d) { ValuesSetsTBeforePost(*state, dm, d, hooks); };
  const auto afterPost = [state, &vars, &dm, hooks](TDataSet &d) {
    ValuesSetsTAfterPost(*state, vars, dm, d, hooks);
  };
  const auto beforeDelete = [&vars, &dm](TDataSet &d) { ValuesSetsTBeforeDelete(vars, dm, d); };
  TDataSet &valuesSets = dm.DataSet(QStringLiteral("ValuesSetsT"));
  valuesSets.BeforeInsert = [state](TDataSet &) { ValuesSetsTBeforeInsert(*state); };
  valuesSets.BeforeEdit = [state](TDataSet &d) { ValuesSetsTBeforeEdit(*state, d); };
  valuesSets.BeforePost = beforePost;
  valuesSets.AfterPost = afterPost;
  valuesSets.BeforeDelete = beforeDelete;
  valuesSets.AfterDelete = [hooks](TDataSet &) { ValuesSetsTAfterDelete(hooks); };
  valuesSets.SetOnGetText(QStringLiteral("BitNo"), BitNoText);
  valuesSets.SetOnGetText(QStringLiteral("LongName"), LongNameText);
  valuesSets.SetOnGetText(QStringLiteral("VarType"), VarTypeText);
  TDataSet &saved = dm.DataSet(QStringLiteral("SavedFieldsT"));
  saved.BeforePost = beforePost;
  saved.AfterPost = afterPost;
  saved.BeforeDelete = beforeDelete;
  TDataSet &newValues = dm.DataSet(QStringLiteral("NewValuesT"));
  newValues.AfterInsert = [](TDataSet &d) { d.FieldByName("Multi").SetAsInteger(1); };
  newValues.SetOnGetText(QStringLiteral("LongName"), LongNameText);
}

} // namespace tarvindo
