#include "DmMainFormData.h"

#include "Application.h"
#include "MainForm.h"
#include "MessageBoxes.h"
#include "StartUp.h"

#include <cstdio>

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

void TMainFormDmHost::DbNameLabelClick() {
  form.DbNameLabelClick(nullptr);
}

namespace {

void ToConsole(const QString &text) {
  std::fprintf(stderr, "%s\n",
               QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).toUtf8().constData());
  std::fflush(stderr);
}

} // namespace

void TMainFormDmHost::ShowMessage(const QString &text) {
  if (consoleOnly)
    ToConsole(text);
  else
    ShowMessageBox(text);
}

bool TMainFormDmHost::AskYesNo(const QString &text) {
  if (consoleOnly) {
    ToConsole(text + QStringLiteral(" -> Nem"));
    return false;
  }
  return tarvindo::AskYesNo(&form, form.windowTitle(), text);
}

void TMainFormDmHost::SetInf(const QString &text, int step) {
  LogoBoxSetInf(text, step);
}

} // namespace tarvindo
