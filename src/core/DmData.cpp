#include "DmData.h"

#include "Dm.h"
#include "MemTable.h"
#include "Schema.h"

namespace tarvindo {

void IDmData::OpenPlcT() {
  TDataSet *plc = PlcT();
  if (!plc)
    return;
  if (auto *table = qobject_cast<TSqlTable *>(plc))
    OpenTable(*table);
  else
    plc->Open();
}

QVariant SettingOf(IDmData *data, const char *field, const QVariant &fallback) {
  TDataSet *settings = data ? data->SettingsT() : nullptr;
  if (!settings || !settings->Active() || settings->IsEmpty())
    return fallback;
  const TField &f = settings->FieldByName(field);
  return f.IsNull() ? fallback : f.AsVariant();
}

bool ThisPcSavesData(IDmData *data) {
  TDm *dm = data ? data->Dm() : nullptr;
  if (!dm || !dm->HasDataSet(QStringLiteral("SetByPCT")))
    return false;
  TDataSet &pc = dm->DataSet(QStringLiteral("SetByPCT"));
  return pc.Active() && !pc.IsEmpty() && pc.FieldByName("SaveData").AsBoolean();
}

// --- A started data module -----------------------------------------------------------------------

TDataSet *TDmData::SettingsT() {
  return &dm.DataSet(QStringLiteral("SettingsT"));
}

TDataSet *TDmData::UserT() {
  return &dm.DataSet(QStringLiteral("UserT"));
}

TDataSet *TDmData::UserNowT() {
  return &dm.DataSet(QStringLiteral("UserNowT"));
}

TDataSet *TDmData::MapsT() {
  return &dm.DataSet(QStringLiteral("MapsT"));
}

TDataSet *TDmData::GrafikonT() {
  return &dm.DataSet(QStringLiteral("GrafikonT"));
}

TDataSet *TDmData::PlcT() {
  return &dm.DataSet(QStringLiteral("PlcT"));
}

TConnection *TDmData::Connection() {
  return &dm.Connection;
}

void TDmData::CloseConnection(const QString &name) {
  TConnection *c = name == QLatin1String("ConnectData")       ? &dm.ConnectData
                   : name == QLatin1String("BlockConnection") ? &dm.BlockConnection
                   : name == QLatin1String("ClipConnection")  ? &dm.ClipConnection
                   : name == QLatin1String("UndoConnection")  ? &dm.UndoConnection
                   : name == QLatin1String("Connection")      ? &dm.Connection
                                                              : nullptr;
  if (c)
    c->Close();
}

// --- The tables of a start without a project ---------------------------------------------------

namespace {

// A memory table named 'component' with the field list the data module declares for it.
std::unique_ptr<TMemTable> DeclaredTable(const QString &component) {
  size_t count = 0;
  const TTableDecl *decls = DmTableDecls(&count);
  for (size_t i = 0; i < count; ++i) {
    if (!QString::fromUtf8(decls[i].components).split(QLatin1Char(';')).contains(component))
      continue;
    auto table = std::make_unique<TMemTable>(ToTableDef(decls[i]));
    table->SetName(component);
    return table;
  }
  throw EDatabaseError(QStringLiteral("Nincs ilyen tábla deklaráció: ") + component);
}

} // namespace

struct TStandInData::TTables {
  std::unique_ptr<TMemTable> settings = DeclaredTable(QStringLiteral("SettingsT"));
  std::unique_ptr<TMemTable> users = DeclaredTable(QStringLiteral("UserT"));
  std::unique_ptr<TMemTable> userNow = DeclaredTable(QStringLiteral("UserNowT"));
  std::unique_ptr<TMemTable> maps = DeclaredTable(QStringLiteral("MapsT"));
  std::unique_ptr<TMemTable> grafikon = DeclaredTable(QStringLiteral("GrafikonT"));
  std::unique_ptr<TMemTable> plc = DeclaredTable(QStringLiteral("PlcT"));
};

TStandInData::TStandInData() : t(std::make_unique<TTables>()) {
  for (TMemTable *ds :
       {t->settings.get(), t->users.get(), t->userNow.get(), t->maps.get(), t->grafikon.get()})
    ds->Open();
  t->settings->Append();
  t->settings->FieldByName("ScanTimeSec").SetAsFloat(1.0);
  t->settings->Post();
  // While nobody is logged in the table holds one empty row.
  t->userNow->Append();
  t->userNow->Post();
}

TStandInData::~TStandInData() = default;

TDataSet *TStandInData::SettingsT() {
  return t->settings.get();
}
TDataSet *TStandInData::UserT() {
  return t->users.get();
}
TDataSet *TStandInData::UserNowT() {
  return t->userNow.get();
}
TDataSet *TStandInData::MapsT() {
  return t->maps.get();
}
TDataSet *TStandInData::GrafikonT() {
  return t->grafikon.get();
}
TDataSet *TStandInData::PlcT() {
  return t->plc.get();
}

} // namespace tarvindo
