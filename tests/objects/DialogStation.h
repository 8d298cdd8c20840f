// The property dialogs over a started SQLite project: the main form checks the expressions and
// answers the size of the last object of a kind; the host records what the dialogs offer (new
// variables, help) and gives the zoom and the map's place. The test plays the designer: it puts a
// Controls row into edit state before a dialog and posts or cancels it afterwards.
#pragma once

#include "DataSet.h"
#include "DmData.h"
#include "MainForm.h"
#include "ModalHelper.h"
#include "PropertyDialog.h"
#include "StartedProject.h"
#include "VarsFromDm.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>

#include <functional>

namespace tarvindo::test {

class TDialogHost : public IPropertyDialogHost {
 public:
  explicit TDialogHost(TMainForm &form) : form(form) {}
  TMainForm &form;
  QStringList newVariables; // the texts of the editors offered, in order
  QStringList help;
  double zoom = 1.0;
  QPoint mapOrigin{200, 150};
  int colourSchemaCalls = 0;

  void EditFieldExpression(TDataSet &dataSet, const QString &fieldName, bool onlyOne) override {
    form.PropertyDialogHost().EditFieldExpression(dataSet, fieldName, onlyOne);
  }
  IExpressionCheck &ExpressionCheck() override { return form.PropertyDialogHost().ExpressionCheck(); }
  void UjValueBtnClick(QObject *sender) override {
    auto *edit = qobject_cast<QLineEdit *>(sender);
    newVariables << (edit ? edit->text() : QStringLiteral("<no editor>"));
  }
  void HH(const QString &keyword) override { help << keyword; }
  bool ShowColorSchemaForm(QWidget *parent) override {
    ++colourSchemaCalls;
    return form.PropertyDialogHost().ShowColorSchemaForm(parent);
  }
  QPoint MapTabOrigin() override { return mapOrigin; }
  double Zoom() override { return zoom; }
  bool GetLastSizeValues(const QString &controlType, const QString &displayContent) override {
    return form.PropertyDialogHost().GetLastSizeValues(controlType, displayContent);
  }
  const TVars &Vars() override { return form.Vars; }
  // The gauge dialog's preview
  double CalcValueOf(const QString &oName, const QString &vName, const QString &s) override {
    return form.PropertyDialogHost().CalcValueOf(oName, vName, s);
  }
  std::array<quint32, 4> ColorArray(int id, float min, float max, float value) override {
    return form.PropertyDialogHost().ColorArray(id, min, max, value);
  }
};

struct TDialogStation {
  TStartedProject p;
  TMainForm form;
  TDmData data{*p.dm};
  TDialogHost host{form};
  TDataSet &ControlsT;

  TDialogStation() : ControlsT(p.dm->DataSet(QStringLiteral("ControlsT"))) {
    form.Arguments.clear();
    form.SetData(&data);
    if (!ControlsT.Active())
      ControlsT.Open();
  }

  // A variable of the project's first PLC; its id.
  int AddVar(const QString &block, const QString &name, int saveFlag) {
    TDataSet &vs = p.dm->DataSet(QStringLiteral("ValuesSetsT"));
    const int plc = p.Scalar(p.dm->Connection, QStringLiteral("SELECT MIN(ID) FROM Plc")).toInt();
    vs.Append();
    vs.FieldByName("PlcID").SetAsInteger(plc);
    vs.FieldByName("Block").SetAsString(block);
    vs.FieldByName("ValueName").SetAsString(name);
    vs.FieldByName("LongName").SetAsString(block + QLatin1Char('.') + name);
    vs.FieldByName("TypeI").SetAsInteger(2);
    vs.FieldByName("FCode").SetAsInteger(3);
    vs.FieldByName("WordNo").SetAsInteger(vs.RecordCount() + 10);
    vs.FieldByName("SaveFlag").SetAsInteger(saveFlag);
    vs.Post();
    const int id = vs.FieldByName("ID").AsInteger();
    SyncVarsWithValuesSets(form.Vars, *p.dm);
    return id;
  }

  // A Controls row of the shape kind 'kind' on the first map, with 'fields' set; its id.
  int AddShape(int kind, const QVariantMap &fields = {}) {
    const int map = p.Scalar(p.dm->Connection, QStringLiteral("SELECT MIN(ID) FROM Maps")).toInt();
    ControlsT.Append();
    ControlsT.FieldByName("MapID").SetAsInteger(map);
    ControlsT.FieldByName("ControlType").SetAsString(QStringLiteral("Alakzat"));
    ControlsT.FieldByName("DisplayContent").SetAsInteger(kind);
    ControlsT.FieldByName("Xpoz").SetAsInteger(30);
    ControlsT.FieldByName("YPoz").SetAsInteger(40);
    ControlsT.FieldByName("Width").SetAsInteger(100);
    ControlsT.FieldByName("Height").SetAsInteger(100);
    for (auto f = fields.cbegin(); f != fields.cend(); ++f)
      ControlsT.FieldByName(f.key()).SetValue(f.value());
    ControlsT.Post();
    return ControlsT.FieldByName("ID").AsInteger();
  }

  // The designer's double click: the object's row in edit state.
  void EditRow(int id) {
    QVERIFY(ControlsT.Locate(QStringLiteral("ID"), id));
    ControlsT.Edit();
  }

  // Every column of the stored row 'id', as texts.
  QStringList StoredRow(int id) {
    QSqlQuery q = p.dm->Connection.Exec(QStringLiteral("SELECT * FROM Controls WHERE ID = ?"), {id});
    QStringList out;
    if (q.next())
      for (int i = 0; i < q.record().count(); ++i)
        out << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
    return out;
  }
  QVariant Stored(int id, const QString &column) {
    return p.Scalar(p.dm->Connection, QStringLiteral("SELECT %1 FROM Controls WHERE ID = ?").arg(column),
                    {id});
  }
};

// Runs 'act' on the next modal dialog T, and rejects it afterwards when 'act' left it open (a
// failing check returns early).
template <typename T> void OnModal(std::function<void(T &)> act) {
  fixture::WhenModal<T>([act](T &dialog) {
    act(dialog);
    if (dialog.isVisible())
      dialog.reject();
  });
}

// Answers every message box that comes first (their texts in 'messages'), then runs 'act' on the
// modal dialog T. The poll ends as fixture::PollModal's does.
template <typename T> void AfterMessages(QStringList &messages, std::function<void(T &)> act) {
  fixture::PollModal([&messages, act](QWidget &w) {
    if (auto *box = qobject_cast<QMessageBox *>(&w)) {
      messages << box->text();
      box->accept();
      return false;
    }
    auto *dialog = qobject_cast<T *>(&w);
    if (!dialog)
      return false;
    act(*dialog);
    if (dialog->isVisible())
      dialog->reject();
    return true;
  });
}

} // namespace tarvindo::test
