/*
 * Connects the trends to the main window in both directions. TFormTrendsHost answers the trends'
 * questions by looking up the window's widgets by object name, or by passing the call on to the
 * form, its PLC ports or its context. The two font handlers of TMainForm, which the host also
 * forwards to, take the present font, let the user pick another, write it to the settings record
 * as text and then call CreateTree. They leave that record in its edit state, so posting happens
 * elsewhere.
 */
#include "MainFormTrends.h"

#include "CalcValue.h"
#include "DataSet.h"
#include "DmData.h"
#include "FontString.h"
#include "FontText.h"
#include "MainForm.h"
#include "PlcFrm.h"
#include "TrendsHost.h"
#include "UserRights.h"
#include "Vars.h"

#include <QFontDialog>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace tarvindo {

namespace {

// Refers to the form without owning it. The widget lookups give null and the yes/no questions give
// false once the form has been destroyed.
class TFormTrendsHost : public ITrendsHost {
 public:
  TFormTrendsHost(TMainForm &form, TDm &dm) : form(&form), data(dm) {}

  void WErrorInfo(const QString &text) override {
    if (form)
      form->WErrorInfo(text);
  }
  QTabBar *GrafikonPages() override {
    // Searched again at each call and not cached, so a widget built after the host is found too,
    // and a deleted one is no longer returned.
    return form ? form->findChild<QTabBar *>(QStringLiteral("GrafikonPages")) : nullptr;
  }
  QWidget *GrafikonSetPanel() override {
    return form ? form->findChild<QWidget *>(QStringLiteral("GrafikonSetPanel")) : nullptr;
  }
  QWidget *GrafikonMinMaxPanel() override {
    return form ? form->findChild<QWidget *>(QStringLiteral("GrafikonMinMaxPanel")) : nullptr;
  }
  QWidget *GrafikonTab() override {
    return form ? form->findChild<QWidget *>(QStringLiteral("GrafikonTab")) : nullptr;
  }
  QTabWidget *SetPages() override {
    return form ? form->findChild<QTabWidget *>(QStringLiteral("SetPages")) : nullptr;
  }
  QTabWidget *Pages() override {
    return form ? form->findChild<QTabWidget *>(QStringLiteral("Pages")) : nullptr;
  }
  // Read afresh at each call, so a login or logout takes effect at the next question.
  int UserRights() override { return LoggedInUser(&data).Rights; }
  IRecordEditor &RecordEditor() override { return form->RecordEditor(); }
  void CreateTree() override {
    if (form)
      form->CreateTree();
  }
  void SetTreeChartPage(const QString &name) override {
    if (form)
      form->SelectChartInTrees(name);
  }
  bool UserOkForComp(QWidget *object, int rights) override {
    // Without a form the answer is a refusal.
    return form && form->ObjectUserOk(object, rights);
  }
  bool PlcConnected(int plcId) override {
    // A null PLC form counts as not connected, the same as a PLC whose connection is down.
    TPlcForm *plc = form ? form->PlcPorts().GetPLCForm(plcId) : nullptr;
    return plc && plc->Connected();
  }
  bool SimulatorDown() override {
    auto *button = form ? form->findChild<QToolButton *>(QStringLiteral("SimulatorBtn")) : nullptr;
    return button && button->isChecked();
  }
  bool WriteRegisters(int plcId, int fCode, int wordNo, const QList<quint16> &values) override {
    TPlcForm *plc = form ? form->PlcPorts().GetPLCForm(plcId) : nullptr;
    // False covers a missing form and a missing PLC as well as a write that the PLC form reports
    // as failed; the caller cannot tell them apart.
    return plc && plc->WriteRegisters(fCode, wordNo, values);
  }
  double CalcValueOf(const QString &objectName, const QString &valueName, const QString &text) override {
    // Without a form there is no calculator to ask, so the base class's own version answers.
    if (!form)
      return ITrendsHost::CalcValueOf(objectName, valueName, text);
    QString unknown;
    // The call needs a string as its last argument; whatever is put in it is dropped here and only
    // the number goes back.
    return form->Context().CalcValue.CalcValueOf(objectName, valueName, text, unknown);
  }
  void HH(const QString &keyword) override {
    if (form)
      form->ShowHelpTopic(keyword);
  }
  QWidget *MainWindow() override { return form; }
  void GrafikonTreeFontBtnClick() override {
    if (form)
      form->GrafikonTreeFontBtnClick();
  }
  void GrafikonPagesFontBtnClick() override {
    if (form)
      form->GrafikonPagesFontBtnClick();
  }
  TVars *Vars() override { return form ? &form->Context().Vars : nullptr; }

 private:
  // QPointer turns null by itself when the form is deleted, which is what the checks above rely
  // on.
  QPointer<TMainForm> form;
  TDmData data;
};

} // namespace

namespace {

// The font as the settings keep it: the text form with the colour the setting had.
QString FontText(const QFont &font, const QString &old) {
  // A QFont carries no colour, so the colour is read from the old text and joined to the new font.
  // The font parsed along with it is thrown away; an empty old text gives clWindowText.
  QFont unused;
  qint32 color = clWindowText;
  if (!old.isEmpty())
    StringToFont(old, unused, color);
  return FontToString(font, color);
}

// The shared font dialog started from 'font', or the form's stand-in for it.
bool PickFont(TMainForm &form, QFont &font) {
  // When ChooseFont is set it replaces the dialog completely, and its result decides whether the
  // caller goes on.
  if (form.ChooseFont)
    return form.ChooseFont(font);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, &form);
  // Overwritten only on acceptance, so after a cancel 'font' still holds what the caller passed
  // in.
  if (ok)
    font = chosen;
  return ok;
}

} // namespace

void TMainForm::GrafikonTreeFontBtnClick() {
  TDataSet *settings = SettingsT();
  if (!settings || !settings->Active() || !GrafTree)
    return;
  const bool equalMap = settings->FieldByName("GrafTreeEqualMap").AsBoolean();
  // With GrafTreeEqualMap set, the dialog starts from the maps tree's font, since both trees will
  // get the choice; without a maps tree it falls back to the chart tree's own.
  QFont font = equalMap && MapsTree ? MapsTree->font() : GrafTree->font();
  if (!PickFont(*this, font))
    return;
  // A record already in Edit or Insert is used as it is, so changes the user has begun there stay
  // in the same edit.
  if (settings->State() != TDataSetState::Edit && settings->State() != TDataSetState::Insert)
    settings->Edit();
  settings->FieldByName("GrafTreeFont")
      .SetAsString(FontText(font, settings->FieldByName("GrafTreeFont").AsString()));
  // The same font goes to the maps tree's field, but each field keeps its own colour because
  // FontText reads that from the field's own old text.
  if (equalMap)
    settings->FieldByName("TreeFont").SetAsString(FontText(font, settings->FieldByName("TreeFont").AsString()));
  CreateTree();
}

void TMainForm::GrafikonPagesFontBtnClick() {
  TDataSet *settings = SettingsT();
  if (!settings || !settings->Active() || !GrafikonPages)
    return;
  // Starts from the font the tab bar shows now, not from the stored text.
  QFont font = GrafikonPages->font();
  if (!PickFont(*this, font))
    return;
  if (settings->State() != TDataSetState::Edit && settings->State() != TDataSetState::Insert)
    settings->Edit();
  settings->FieldByName("GrafPagesFont")
      .SetAsString(FontText(font, settings->FieldByName("GrafPagesFont").AsString()));
  CreateTree();
}

std::unique_ptr<ITrendsHost> MakeTrendsHost(TMainForm &form, TDm &dm) {
  return std::make_unique<TFormTrendsHost>(form, dm);
}

} // namespace tarvindo
