/*
 * Turns ValuesSets rows into TVarFields and keeps a TVars list in step with them. At start-up,
 * hooks build a variable from each row they are handed and sort the lists once at the end. A later
 * sync updates variables by ID, creates new ones and deletes those whose row is gone. Both paths
 * take MDHalf from the Plc table, by the row's PlcID, and load saved history data only for newly
 * created variables.
 */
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

// A missing column and a Null both give 'def', so a table without an optional column still loads.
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
  // Null must stay an empty optional, not 0: TVar then falls back to the read address, while a
  // stored 0 is a real write address.
  if (TField *w = d.FindField("WrAddr"); w && !w->IsNull())
    f.WrAddr = w->AsInteger();
  f.BitNo = IntOr(d, "BitNo", 0);
  // A Null keeps the initial factor 1; a stored 0 is passed on as 0.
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
  // The shared pointer lets copies of the hook use one cache. A failed read is cached too, as an
  // empty map, and is not retried. 'vars' and 'dm' are held by reference and must outlive the
  // hooks.
  hooks.NewVar = [&vars, &dm, mdHalf](TDataSet &row) {
    if (!*mdHalf)
      *mdHalf = PlcMdHalves(dm);
    const TVarFields f = VarFieldsOfRow(row, (*mdHalf)->value(IntOr(row, "PlcID", 0), false));
    TVar *v = vars.NewFromValuesSets(f);
    QSqlDatabase db = dm.ConnectData.Database();
    v->ResetSavedData(db);
  };
  // NewFromValuesSets only appends, so lookups need this sort first.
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
  // IDs are collected before deleting, because each removal would shift the indexes this loop
  // walks. With variables 1, 2, 3 and rows 1, 3, only 2 is deleted.
  QList<int> gone;
  for (int i = 0; i < vars.Count(); ++i)
    if (!ids.contains(vars.Items(i)->ID))
      gone.append(vars.Items(i)->ID);
  for (int id : gone)
    vars.DeleteID(id);
  vars.Sort();
}

} // namespace tarvindo
