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

TFieldDef F(const char *name, TFieldType type, int size = 0) {
  return TFieldDef::Make(QString::fromLatin1(name), type, size);
}

TTableDef Def(const char *name, std::initializer_list<TFieldDef> fields) {
  TTableDef def;
  def.name = QString::fromLatin1(name);
  def.fields = QVector<TFieldDef>(fields);
  return def;
}

} // namespace

struct TStandInData::TTables {
  TMemTable settings{
      Def("Settings",
          {F("ID", TFieldType::AutoInc), F("Zoom", TFieldType::Integer), F("ScanTimeSec", TFieldType::Float),
           F("GsmModem", TFieldType::Boolean), F("NoCloseUnder90", TFieldType::Boolean),
           F("QuestionBeforeClose", TFieldType::Boolean), F("Monitors", TFieldType::Integer),
           F("PlcStatError", TFieldType::Float), F("RestartHours", TFieldType::Integer)})};
  TMemTable users{
      Def("Users", {F("ID", TFieldType::AutoInc), F("UserNev", TFieldType::String, 30),
                    F("PassNev", TFieldType::String, 255), F("PassNow", TFieldType::String, 30),
                    F("Rights", TFieldType::Integer), F("UserGroup", TFieldType::String, 30),
                    F("ExpiredMinutes", TFieldType::Integer), F("AccessDenied", TFieldType::Boolean)})};
  TMemTable userNow{
      Def("UserNow", {F("ID", TFieldType::Integer), F("UserNev", TFieldType::String, 30),
                      F("PassNev", TFieldType::String, 255), F("Rights", TFieldType::Integer),
                      F("PassNow", TFieldType::String, 30), F("UserGroup", TFieldType::String, 30),
                      F("ExpiredMinutes", TFieldType::Integer), F("ExpiredTime", TFieldType::DateTime)})};
  TMemTable maps{Def("Maps", {F("ID", TFieldType::AutoInc), F("MapName", TFieldType::String, 50),
                              F("UserGroup", TFieldType::String, 30), F("Rights", TFieldType::Integer),
                              F("OnlyPopup", TFieldType::Boolean), F("OnlyTreeRoot", TFieldType::Boolean),
                              F("NoClosePopup", TFieldType::Boolean)})};
  TMemTable grafikon{Def("Grafikon", {F("ID", TFieldType::AutoInc), F("Grafikon", TFieldType::String, 30),
                                      F("OnlyTreeRoot", TFieldType::Boolean)})};
  TMemTable plc{Def("Plc", {F("ID", TFieldType::AutoInc), F("Name", TFieldType::String, 50)})};
};

TStandInData::TStandInData() : t(std::make_unique<TTables>()) {
  t->settings.SetName(QStringLiteral("SettingsT"));
  t->users.SetName(QStringLiteral("UserT"));
  t->userNow.SetName(QStringLiteral("UserNowT"));
  t->maps.SetName(QStringLiteral("MapsT"));
  t->grafikon.SetName(QStringLiteral("GrafikonT"));
  t->plc.SetName(QStringLiteral("PlcT"));
  for (TDataSet *ds : {static_cast<TDataSet *>(&t->settings), static_cast<TDataSet *>(&t->users),
                       static_cast<TDataSet *>(&t->userNow), static_cast<TDataSet *>(&t->maps),
                       static_cast<TDataSet *>(&t->grafikon)})
    ds->Open();
  t->settings.Append();
  t->settings.FieldByName("ScanTimeSec").SetAsFloat(1.0);
  t->settings.Post();
  // While nobody is logged in the table holds one empty row.
  t->userNow.Append();
  t->userNow.Post();
}

TStandInData::~TStandInData() = default;

TDataSet *TStandInData::SettingsT() {
  return &t->settings;
}
TDataSet *TStandInData::UserT() {
  return &t->users;
}
TDataSet *TStandInData::UserNowT() {
  return &t->userNow;
}
TDataSet *TStandInData::MapsT() {
  return &t->maps;
}
TDataSet *TStandInData::GrafikonT() {
  return &t->grafikon;
}
TDataSet *TStandInData::PlcT() {
  return &t->plc;
}

} // namespace tarvindo
