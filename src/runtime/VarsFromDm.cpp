#include "VarsFromDm.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "Schema.h"

#include <QHash>
#include <QSet>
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

} // namespace

TVarFields VarFieldsOfRow(TDataSet &d, bool mdHalf) {
  TVarFields f;
  f.ID = IntOr(d, "ID", 0);
  f.PlcID = IntOr(d, "PlcID", 0);
  f.Block = Text(d, "Block");
  f.ValueName = Text(d, "ValueName");
  f.Expression = Text(d, "Expression");
  f.TypeI = IntOr(d, "TypeI", 0);
  f.FCode = IntOr(d, "FCode", 0);
  f.WordNo = IntOr(d, "WordNo", 0);
  if (TField *w = d.FindField("WrAddr"); w && !w->IsNull())
    f.WrAddr = w->AsInteger();
  f.BitNo = IntOr(d, "BitNo", 0);
  if (TField *s = d.FindField("Scale"); s && !s->IsNull())
    f.Scale = s->AsFloat();
  f.SaveFlag = IntOr(d, "SaveFlag", -1);
  f.LongName = Text(d, "LongName");
  if (TField *w = d.FindField("WriteToPlc"))
    f.WriteToPlc = !w->IsNull() && w->AsBoolean();
  f.MDHalf = mdHalf;
  f.LifeSign = IntOr(d, "LifeSign", 0);
  f.SaveLinkId1 = IntOr(d, "SaveLinkId1", 0);
  f.SaveLinkId2 = IntOr(d, "SaveLinkId2", 0);
  f.SaveLinkId3 = IntOr(d, "SaveLinkId3", 0);
  f.Minimum = Text(d, "Minimum");
  f.Maximum = Text(d, "Maximum");
  f.Prefix = Text(d, "Prefix");
  f.Suffix = Text(d, "Suffix");
  if (TField *v = d.FindField("VarType"); v && !v->IsNull())
    f.VarType = v->AsInteger();
  f.Decimals = IntOr(d, "Decimals", 0);
  if (TField *r = d.FindField("ReadOnly"))
    f.ReadOnly = !r->IsNull() && r->AsBoolean();
  f.Rights = IntOr(d, "Rights", 0);
  f.VSize = IntOr(d, "VSize", 0);
  return f;
}

namespace {

// The MDHalf option of each PLC; none when the Plc table lacks the column.
QHash<int, bool> PlcMdHalves(TDm &dm) {
  QHash<int, bool> m;
  try {
    QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT ID, MDHalf FROM Plc"));
    while (q.next())
      m.insert(q.value(0).toInt(), q.value(1).toBool());
  } catch (const EDatabaseError &) {
    // a Plc table without the column: no PLC halves its addresses
  }
  return m;
}

} // namespace

void ConnectVarsToStartUp(TStartUpHooks &hooks, TVars &vars, TDm &dm) {
  // The MDHalf option of each PLC, read once when the first variable is built.
  auto mdHalf = std::make_shared<std::optional<QHash<int, bool>>>();
  hooks.NewVar = [&vars, &dm, mdHalf](TDataSet &row) {
    if (!*mdHalf)
      *mdHalf = PlcMdHalves(dm);
    const TVarFields f = VarFieldsOfRow(row, (*mdHalf)->value(IntOr(row, "PlcID", 0), false));
    TVar *v = vars.NewFromValuesSets(f);
    QSqlDatabase db = dm.ConnectData.Database();
    v->ResetSavedData(db);
  };
  hooks.VarsBuilt = [&vars] { vars.Sort(); };
}

void SyncVarsWithValuesSets(TVars &vars, TDm &dm) {
  const QHash<int, bool> mdHalf = PlcMdHalves(dm);
  TDataSet &rows = dm.DataSet(QStringLiteral("ValuesSetsT"));
  QSet<int> ids;
  QSqlDatabase db = dm.ConnectData.Database();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    const TVarFields f = VarFieldsOfRow(rows, mdHalf.value(IntOr(rows, "PlcID", 0), false));
    ids.insert(f.ID);
    if (vars.GetVarByID(f.ID)) {
      vars.UpdateFromValuesSets(f);
    } else {
      vars.NewFromValuesSets(f)->ResetSavedData(db);
    }
  }
  QList<int> gone;
  for (int i = 0; i < vars.Count(); ++i)
    if (!ids.contains(vars.Items(i)->ID))
      gone.append(vars.Items(i)->ID);
  for (int id : gone)
    vars.DeleteID(id);
  vars.Sort();
}

namespace {

void Report(const TValuesSetsHooks &hooks, const QString &text) {
  if (hooks.WErrorInfo)
    hooks.WErrorInfo(text);
  else
    WErrorInfo(text);
}

// Runs one step; its failure is reported with 'text' in front and the next step runs.
template <typename F> void Step(const TValuesSetsHooks &hooks, const QString &text, F &&step) {
  try {
    step();
  } catch (const std::exception &e) {
    Report(hooks, text + MessageOf(e));
  }
}

// Puts the columns of 'row' into the row of 'table' with the same ID, appending one when there is
// none; 'onAppend' fills what a new row needs beyond the copy.
void CopyIntoRowOfId(TDataSet &table, TDataSet &row, const QVariant &id,
                     const std::function<void(TDataSet &)> &onAppend = {}) {
  if (table.Locate(QStringLiteral("ID"), id)) {
    table.Edit();
  } else {
    table.Append();
    if (onAppend)
      onAppend(table);
  }
  CopyRecordFields(table, row);
  table.Post();
}

bool DataTableExists(TConnection &data, const QString &name) {
  QStringList names;
  GetDataTableNames(data, names);
  return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

void ValuesSetsTAfterPost(TVars &vars, TDm &dm, TDataSet &posted, const TValuesSetsHooks &hooks) {
  const int id = IntOr(posted, "ID", 0);
  // The row as stored: the dataset that posted it may carry only some of its columns.
  TSqlQuery row(&dm.Connection);
  try {
    row.SetSql(QStringLiteral("SELECT * FROM ValuesSets WHERE ID = :id"));
    row.SetParam(QStringLiteral("id"), id);
    row.Open();
    if (row.IsEmpty())
      return;
  } catch (const std::exception &e) {
    Report(hooks, QStringLiteral("Hiba a változó beolvasásakor. ") + MessageOf(e));
    return;
  }
  const QVariant idValue = row.FieldByName("ID").AsVariant();

  Step(hooks, QStringLiteral("Hiba a változó lista frissítésekor. "), [&] {
    bool mdHalf = false;
    QSqlQuery plc =
        dm.Connection.Exec(QStringLiteral("SELECT MDHalf FROM Plc WHERE ID = ?"), {IntOr(row, "PlcID", 0)});
    if (plc.next())
      mdHalf = plc.value(0).toBool();
    const TVarFields f = VarFieldsOfRow(row, mdHalf);
    bool plcListBad = true;
    if (const TVar *v = vars.GetVarByID(id)) {
      // The read blocks are built from these; a change of any of them moves or resizes a block.
      plcListBad = v->PlcID != f.PlcID || v->FWordNo != f.WordNo || v->FCode != f.FCode ||
                   v->VType != f.TypeI || v->VSize != f.VSize;
      vars.UpdateFromValuesSets(f);
    } else {
      vars.NewFromValuesSets(f);
    }
    vars.Sort();
    if (plcListBad && hooks.MarkPlcListBad)
      hooks.MarkPlcListBad();
  });

  Step(hooks, QStringLiteral("Hiba a pillanat tábla frissítésekor. "), [&] {
    TDataSet &now = dm.DataSet(QStringLiteral("ValuesNowT"));
    if (!now.Active())
      return;
    CopyIntoRowOfId(now, row, idValue, [](TDataSet &t) { t.FieldByName("Value").SetAsFloat(0); });
    now.SetIndexFieldNames(QStringLiteral("PlcID;FCode;WordNo;BitNo"));
  });

  Step(hooks, QStringLiteral("A mentés táblát nem lehet létrehozni!\r\r"), [&] {
    TField &saveFlag = row.FieldByName("SaveFlag");
    if (saveFlag.IsNull() || saveFlag.AsInteger() < 0)
      return;
    const TTableDef def = TDm::SavedTableDef(id);
    if (!DataTableExists(dm.ConnectData, def.name)) {
      dm.ConnectData.Exec(CreateTableSql(def, dm.ConnectData.Dialect()));
      for (const TIndexStatement &ix : IndexStatements(def, dm.ConnectData.Dialect(), def.name))
        dm.ConnectData.Exec(ix.sql);
    }
  });

  Step(hooks, QStringLiteral("Hiba a szimulátor tábla frissítésekor. "), [&] {
    TDataSet &sim = dm.DataSet(QStringLiteral("SimulatorT"));
    if (!sim.Active())
      return;
    CopyIntoRowOfId(sim, row, idValue, [](TDataSet &t) { t.FieldByName("AValue").SetAsFloat(0); });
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

void AttachValuesSetsHandlers(TVars &vars, TDm &dm, TValuesSetsHooks hooks) {
  const auto afterPost = [&vars, &dm, hooks](TDataSet &d) { ValuesSetsTAfterPost(vars, dm, d, hooks); };
  TDataSet &valuesSets = dm.DataSet(QStringLiteral("ValuesSetsT"));
  valuesSets.AfterPost = afterPost;
  valuesSets.BeforeDelete = [&vars, &dm](TDataSet &d) { ValuesSetsTBeforeDelete(vars, dm, d); };
  valuesSets.AfterDelete = [hooks](TDataSet &) { ValuesSetsTAfterDelete(hooks); };
  dm.DataSet(QStringLiteral("SavedFieldsT")).AfterPost = afterPost;
}

} // namespace tarvindo
