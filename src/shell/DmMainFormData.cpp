#include "DmMainFormData.h"

#include "Dm.h"

namespace tarvindo {

TDataSet *TDmMainFormData::SettingsT() {
  return &dm.DataSet(QStringLiteral("SettingsT"));
}

TDataSet *TDmMainFormData::UserT() {
  return &dm.DataSet(QStringLiteral("UserT"));
}

TDataSet *TDmMainFormData::UserNowT() {
  return &dm.DataSet(QStringLiteral("UserNowT"));
}

TDataSet *TDmMainFormData::MapsT() {
  return &dm.DataSet(QStringLiteral("MapsT"));
}

TDataSet *TDmMainFormData::GrafikonT() {
  return &dm.DataSet(QStringLiteral("GrafikonT"));
}

TDataSet *TDmMainFormData::PlcT() {
  return &dm.DataSet(QStringLiteral("PlcT"));
}

TConnection *TDmMainFormData::Connection() {
  return &dm.Connection;
}

void TDmMainFormData::CloseConnection(const QString &name) {
  TConnection *c = name == QLatin1String("ConnectData")       ? &dm.ConnectData
                   : name == QLatin1String("BlockConnection") ? &dm.BlockConnection
                   : name == QLatin1String("ClipConnection")  ? &dm.ClipConnection
                   : name == QLatin1String("UndoConnection")  ? &dm.UndoConnection
                   : name == QLatin1String("Connection")      ? &dm.Connection
                                                              : nullptr;
  if (c)
    c->Close();
}

} // namespace tarvindo
