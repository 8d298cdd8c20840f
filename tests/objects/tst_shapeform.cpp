// The shape dialog and the property dialog pattern it follows, offscreen over a started project:
// the close sequence with its new-variable offers, cancel dropping every edit, the polygon points,
// the tool buttons, the jump targets, the position switch, the hint editor, the colour schema and
// help.
#include "DataEditors.h"
#include "DialogStation.h"
#include "ExpressionForm.h"
#include "HintEditForm.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "PolygonForm.h"
#include "RowBinder.h"
#include "ShapeForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

QLineEdit *ExprEditor(TShapeForm &f, TShapeForm::TPage page, const char *field) {
  return qobject_cast<QLineEdit *>(f.Editor(page, QString::fromLatin1(field)));
}

// The user types 'text' into an expression editor in place of its text.
void Type(QLineEdit *edit, const QString &text) {
  QVERIFY(edit);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

QList<QPoint> PolyRows(TDataSet &poly) {
  QList<QPoint> out;
  poly.First();
  while (!poly.Eof()) {
    out << QPoint(poly.FieldByName("X").AsInteger(), poly.FieldByName("Y").AsInteger());
    poly.Next();
  }
  return out;
}

int PressedButton(TShapeForm &f) {
  int pressed = 0;
  for (int n = 1; n <= 25; ++n)
    if (f.ToolButtons[std::size_t(n - 1)]->isChecked()) {
      if (pressed)
        return -1; // more than one
      pressed = n;
    }
  return pressed;
}

} // namespace

class TestShapeForm : public QObject {
  Q_OBJECT

 private slots:
  void closeOffersNewVariables_data();
  void closeOffersNewVariables();
  void cancelDropsEveryEdit();
  void expressionBuilder_data();
  void expressionBuilder();
  void polygonPointsOnOk_data();
  void polygonPointsOnOk();
  void pointsThatAreNoIntegers();
  void arcSizeFromTheLastArc_data();
  void arcSizeFromTheLastArc();
  void toolButtonOfTheRow_data();
  void toolButtonOfTheRow();
  void toolButtonWrites_data();
  void toolButtonWrites();
  void refusingDialog();
  void jumpTargets_data();
  void jumpTargets();
  void popupTrendVariable_data();
  void popupTrendVariable();
  void hintEditor_data();
  void hintEditor();
  void colourSchema_data();
  void colourSchema();
  void helpByKeyword();
  void placementKept();
};

// OK runs ControlUjValues over the close list in its order, whatever order the user typed in; the
// row is posted with the failing texts.
void TestShapeForm::closeOffersNewVariables_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("blink");
  QTest::addColumn<QStringList>("offers");
  QTest::newRow("every expression valid") << "Tank.Level"
                                          << "1" << QStringList();
  QTest::newRow("two failing, in the list's order")
      << "Nincs.Egy"
      << "Nincs.Ketto" << QStringList{"Nincs.Egy", "Nincs.Ketto"};
}

void TestShapeForm::closeOffersNewVariables() {
  QFETCH(QString, caption);
  QFETCH(QString, blink);
  QFETCH(QStringList, offers);
  TDialogStation s;
  s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  const int id = s.AddShape(0);
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  OnModal<TShapeForm>([&](TShapeForm &f) {
    Type(ExprEditor(f, TShapeForm::pgNone, "Blink"), blink);
    Type(ExprEditor(f, TShapeForm::pgRectangle, "CaptionValue"), caption);
    const bool failing = !offers.isEmpty();
    QCOMPARE(ExprEditor(f, TShapeForm::pgRectangle, "CaptionValue")->palette().color(QPalette::Text) ==
                 QColor(Qt::red),
             failing);
    f.OkBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  QCOMPARE(s.host.newVariables, offers);
  // The designer posts after OK.
  QCOMPARE(s.ControlsT.State(), TDataSetState::Edit);
  s.ControlsT.Post();
  QCOMPARE(s.Stored(id, QStringLiteral("CaptionValue")).toString(), caption);
  QCOMPARE(s.Stored(id, QStringLiteral("Blink")).toString(), blink);
}

// The editors wrote into the row while the dialog was open (the position switch at once, with its
// editors swapped); the close box cancels, Files is not rewritten, and the designer's cancel leaves
// the stored row as it was.
void TestShapeForm::cancelDropsEveryEdit() {
  TDialogStation s;
  const int id = s.AddShape(6, {{QStringLiteral("Files"), QStringLiteral("10,0;0,20;20,20;")}});
  const QStringList before = s.StoredRow(id);
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  OnModal<TShapeForm>([&](TShapeForm &f) {
    Type(ExprEditor(f, TShapeForm::pgPolygon, "CaptionValue"), QStringLiteral("1+1"));
    QCOMPARE(s.ControlsT.FieldByName("CaptionValue").AsString(), QStringLiteral("1+1"));
    QWidget *x = f.Editor(TShapeForm::pgNone, QStringLiteral("Xpoz"));
    QWidget *varX = f.Editor(TShapeForm::pgNone, QStringLiteral("VarXPoz"));
    QVERIFY(!x->isHidden() && varX->isHidden());
    f.VarPozCheck->click();
    QVERIFY(x->isHidden() && !varX->isHidden());
    QVERIFY(!f.Editor(TShapeForm::pgNone, QStringLiteral("Width"))->isHidden());
    QCOMPARE(s.ControlsT.FieldByName("VarPoz").AsBoolean(), true);
    // The points in the grid change, but only OK writes them.
    f.PolyT.First();
    f.PolyT.Edit();
    f.PolyT.FieldByName("X").SetAsInteger(99);
    f.PolyT.Post();
    f.ButtonModeCombo->setCurrentIndex(4);
    QCOMPARE(s.ControlsT.FieldByName("ClickOperation").AsInteger(), 3);
    f.close();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Rejected));
  QVERIFY(s.host.newVariables.isEmpty());
  QCOMPARE(s.ControlsT.FieldByName("Files").AsString(), QStringLiteral("10,0;0,20;20,20;"));
  s.ControlsT.Cancel();
  QCOMPARE(s.StoredRow(id), before);
  QCOMPARE(s.ControlsT.FieldByName("VarPoz").AsBoolean(), false);
}

// A double click on an expression editor, or its ellipsis, opens the builder on its column; on
// the builder's OK the column takes the text and the editors of the column show it, checked.
void TestShapeForm::expressionBuilder_data() {
  QTest::addColumn<bool>("ellipsis");
  QTest::addColumn<bool>("ok");
  QTest::newRow("double click, OK") << false << true;
  QTest::newRow("ellipsis, OK") << true << true;
  QTest::newRow("double click, closed") << false << false;
}

void TestShapeForm::expressionBuilder() {
  QFETCH(bool, ellipsis);
  QFETCH(bool, ok);
  TDialogStation s;
  const int id = s.AddShape(6, {{QStringLiteral("Rotating"), QStringLiteral("1")}});
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  dialog.show();
  auto *edit =
      qobject_cast<TExpressionEdit *>(dialog.Editor(TShapeForm::pgPolygon, QStringLiteral("Rotating")));
  QVERIFY(edit);
  QString field;
  QString offered;
  OnModal<TExpressionForm>([&](TExpressionForm &b) {
    field = b.FieldName;
    b.Edit1->setPlainText(QStringLiteral("Nincs.Ilyen"));
    // The unknown name makes the builder offer a new variable in a dialog of its own as it closes,
    // declined here. Closed without OK, the offer comes once the check of the text has run.
    fixture::PollModal([&offered](QWidget &w) {
      if (qobject_cast<TExpressionForm *>(&w))
        return false;
      offered = w.windowTitle();
      if (auto *d = qobject_cast<QDialog *>(&w))
        d->reject();
      return true;
    });
    if (ok)
      b.cyBitBtn1->click();
  });
  if (ellipsis)
    edit->EllipsisAction->trigger();
  else
    QTest::mouseDClick(edit, Qt::LeftButton);
  QCOMPARE(field, QStringLiteral("Rotating"));
  if (ok)
    QCOMPARE(offered, QStringLiteral("Változó adatai"));
  const QString text = ok ? QStringLiteral("Nincs.Ilyen") : QStringLiteral("1");
  QCOMPARE(s.ControlsT.FieldByName("Rotating").AsString(), text);
  QCOMPARE(edit->text(), text);
  QCOMPARE(
      qobject_cast<QLineEdit *>(dialog.Editor(TShapeForm::pgRectangle, QStringLiteral("Rotating")))->text(),
      text);
  QCOMPARE(edit->palette().color(QPalette::Text) == QColor(Qt::red), ok);
  dialog.reject();
  s.ControlsT.Cancel();
}

// Files read into the point table when shown (the defaults for an empty text) and written back on
// OK only for the polygon kind.
void TestShapeForm::polygonPointsOnOk_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("files");
  QTest::addColumn<QString>("stored");
  QTest::newRow("polygon, empty: the defaults") << 6 << ""
                                                << "30,0;0,100;100,100;70,0;";
  QTest::newRow("polygon, read and written") << 6 << "10,20;30,40;"
                                             << "10,20;30,40;";
  QTest::newRow("rectangle: not written") << 0 << ""
                                          << "";
  QTest::newRow("first comma after the semicolon: defaults") << 6 << "10;20,30;"
                                                             << "30,0;0,100;100,100;70,0;";
}

void TestShapeForm::polygonPointsOnOk() {
  QFETCH(int, kind);
  QFETCH(QString, files);
  QFETCH(QString, stored);
  TDialogStation s;
  const int id = s.AddShape(kind, {{QStringLiteral("Files"), files}});
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  QList<QPoint> shown;
  OnModal<TShapeForm>([&](TShapeForm &f) {
    shown = PolyRows(f.PolyT);
    QCOMPARE(f.PC->currentIndex(), kind == 6 ? int(TShapeForm::pgPolygon) : int(TShapeForm::pgRectangle));
    QCOMPARE(f.PolygonForm->isVisible(), kind == 6);
    f.OkBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  if (files.isEmpty() || files.startsWith(QLatin1String("10;")))
    QCOMPARE(shown, (QList<QPoint>{{30, 0}, {0, 100}, {100, 100}, {70, 0}}));
  s.ControlsT.Post();
  QCOMPARE(s.Stored(id, QStringLiteral("Files")).toString(), kind == 6 ? stored : files);
  QVERIFY(!dialog.PolygonForm);
}

// A pair that is no integers: a message naming the text, from the dialog and from the polygon
// editor, the default points, and Files kept on cancel.
void TestShapeForm::pointsThatAreNoIntegers() {
  TDialogStation s;
  const int id = s.AddShape(6, {{QStringLiteral("Files"), QStringLiteral("a,b;")}});
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  QStringList messages;
  QList<QPoint> shown, inEditor;
  AfterMessages<TShapeForm>(messages, [&](TShapeForm &f) {
    shown = PolyRows(f.PolyT);
    inEditor = f.PolygonForm->EditorPoints;
    // "Mégse" of the editor loads the points again, with the message once more.
    OnModal<QMessageBox>([&](QMessageBox &box) {
      messages << box.text();
      box.accept();
    });
    f.PolygonForm->ToolButton2->click();
    inEditor += f.PolygonForm->EditorPoints;
    f.CancelBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Rejected));
  const QList<QPoint> defaults{{30, 0}, {0, 100}, {100, 100}, {70, 0}};
  QCOMPARE(shown, defaults);
  QCOMPARE(inEditor, defaults + defaults);
  QCOMPARE(messages.size(), 3);
  for (const QString &m : std::as_const(messages))
    QVERIFY2(m.contains(QLatin1String("\"a,b;\"")), qPrintable(m));
  QCOMPARE(s.ControlsT.FieldByName("Files").AsString(), QStringLiteral("a,b;"));
}

// An arc button takes the size of the newest arc, or 16 x 16 without one.
void TestShapeForm::arcSizeFromTheLastArc_data() {
  QTest::addColumn<bool>("earlierArc");
  QTest::addColumn<QSize>("size");
  QTest::newRow("no arc yet") << false << QSize(16, 16);
  QTest::newRow("an earlier arc") << true << QSize(40, 24);
}

void TestShapeForm::arcSizeFromTheLastArc() {
  QFETCH(bool, earlierArc);
  QFETCH(QSize, size);
  TDialogStation s;
  if (earlierArc) {
    s.AddShape(102, {{QStringLiteral("Width"), 50}, {QStringLiteral("Height"), 50}});
    s.AddShape(102, {{QStringLiteral("Width"), 40}, {QStringLiteral("Height"), 24}});
  }
  const int id = s.AddShape(0, {{QStringLiteral("Width"), 70}, {QStringLiteral("Height"), 30}});
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  OnModal<TShapeForm>([&](TShapeForm &f) {
    f.ToolButtons[9]->click(); // ToolButton10: the arc turned by 90
    QCOMPARE(f.Alakzat->currentText(), QStringLiteral("Ív"));
    QCOMPARE(f.PC->currentIndex(), int(TShapeForm::pgArc));
    f.OkBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  QCOMPARE(s.ControlsT.FieldByName("DisplayContent").AsInteger(), 102);
  QCOMPARE(s.ControlsT.FieldByName("Rotating").AsString(), QStringLiteral("90"));
  QCOMPARE(s.ControlsT.FieldByName("Sebesseg").AsString(), QStringLiteral("0"));
  QCOMPARE(QSize(s.ControlsT.FieldByName("Width").AsInteger(), s.ControlsT.FieldByName("Height").AsInteger()),
           size);
  s.ControlsT.Cancel();
}

// Showing presses the button of the row's kind and variant, or none.
void TestShapeForm::toolButtonOfTheRow_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QString>("rotating");
  QTest::addColumn<int>("type2");
  QTest::addColumn<int>("pressed");
  QTest::addColumn<int>("page");
  QTest::newRow("pipe wider than high") << 101 << QSize(50, 20) << "" << 0 << 7 << int(TShapeForm::pgPipe);
  QTest::newRow("square pipe") << 101 << QSize(20, 20) << "" << 0 << 8 << int(TShapeForm::pgPipe);
  QTest::newRow("pipe higher than wide") << 101 << QSize(20, 50) << "" << 0 << 8 << int(TShapeForm::pgPipe);
  QTest::newRow("lamp of form 4") << 103 << QSize(20, 20) << "" << 4 << 0 << int(TShapeForm::pgLed);
  QTest::newRow("rectangular lamp") << 103 << QSize(20, 20) << "" << 0 << 14 << int(TShapeForm::pgLed);
  QTest::newRow("arc turned by 180") << 102 << QSize(16, 16) << "180" << 0 << 11 << int(TShapeForm::pgArc);
  QTest::newRow("arc turned by 45") << 102 << QSize(16, 16) << "45" << 0 << 0 << int(TShapeForm::pgArc);
  QTest::newRow("arc pipe 3") << 105 << QSize(16, 16) << "270" << 3 << 19 << int(TShapeForm::pgArcPipe);
  QTest::newRow("line up") << 5 << QSize(16, 16) << "" << 0 << 6 << int(TShapeForm::pgLineUp);
  QTest::newRow("unknown kind") << 77 << QSize(16, 16) << "" << 0 << 0 << int(TShapeForm::pgNone);
}

void TestShapeForm::toolButtonOfTheRow() {
  QFETCH(int, kind);
  QFETCH(QSize, size);
  QFETCH(QString, rotating);
  QFETCH(int, type2);
  QFETCH(int, pressed);
  QFETCH(int, page);
  TDialogStation s;
  const int id = s.AddShape(kind, {{QStringLiteral("Width"), size.width()},
                                   {QStringLiteral("Height"), size.height()},
                                   {QStringLiteral("Rotating"), rotating},
                                   {QStringLiteral("ControlType2"), type2}});
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(PressedButton(dialog), pressed);
  QCOMPARE(dialog.PC->currentIndex(), page);
  dialog.reject();
  s.ControlsT.Cancel();
}

// A tool button chooses its kind and variant: the type list, the page and the columns it writes.
void TestShapeForm::toolButtonWrites_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<QVariantMap>("written");
  QTest::addColumn<int>("page");
  QTest::newRow("ToolButton3: rounded rectangle")
      << 3 << QVariantMap{{"DisplayContent", 2}} << int(TShapeForm::pgRoundRectangle);
  QTest::newRow("ToolButton7: pipe") << 7 << QVariantMap{{"DisplayContent", 101}} << int(TShapeForm::pgPipe);
  QTest::newRow("ToolButton13: round lamp")
      << 13 << QVariantMap{{"DisplayContent", 103}, {"ControlType2", 1}, {"Rotating", QVariant()}}
      << int(TShapeForm::pgLed);
  QTest::newRow("ToolButton16: triangular lamp")
      << 16 << QVariantMap{{"DisplayContent", 103}, {"ControlType2", 3}} << int(TShapeForm::pgLed);
  QTest::newRow("ToolButton19: arc pipe")
      << 19
      << QVariantMap{{"DisplayContent", 105}, {"Sebesseg", "16"}, {"Rotating", "180"}, {"ControlType2", 3}}
      << int(TShapeForm::pgArcPipe);
  QTest::newRow("ToolButton24: arc pipe")
      << 24
      << QVariantMap{{"DisplayContent", 105}, {"Sebesseg", "16"}, {"Rotating", "270"}, {"ControlType2", 7}}
      << int(TShapeForm::pgArcPipe);
  QTest::newRow("ToolButton25: polygon")
      << 25 << QVariantMap{{"DisplayContent", 6}} << int(TShapeForm::pgPolygon);
}

void TestShapeForm::toolButtonWrites() {
  QFETCH(int, button);
  QFETCH(QVariantMap, written);
  QFETCH(int, page);
  TDialogStation s;
  const int id = s.AddShape(0, {{QStringLiteral("Rotating"), QStringLiteral("45")},
                                {QStringLiteral("ControlType2"), 6},
                                {QStringLiteral("Sebesseg"), QStringLiteral("3")}});
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  dialog.show();
  dialog.ToolButtons[std::size_t(button - 1)]->click();
  for (auto w = written.cbegin(); w != written.cend(); ++w) {
    const QVariant v = s.ControlsT.FieldByName(w.key()).AsVariant();
    if (w.value().isNull())
      QVERIFY2(v.isNull() || v.toString().isEmpty(), qPrintable(w.key()));
    else
      QCOMPARE(v.toString(), w.value().toString());
  }
  QCOMPARE(dialog.PC->currentIndex(), page);
  QCOMPARE(dialog.Alakzat->currentIndex(), page);
  QCOMPARE(PressedButton(dialog), button);
  QCOMPARE(dialog.PolygonForm->isVisible(), page == TShapeForm::pgPolygon);
  dialog.reject();
  s.ControlsT.Cancel();
}

namespace {

// A dialog of the pattern that refuses its first OK and writes a column no editor has.
class TRefusingDialog : public TPropertyDialog {
  Q_OBJECT

 public:
  TRefusingDialog(TDm &dm, IPropertyDialogHost &host)
      : TPropertyDialog(dm, host, QStringLiteral("RefusingForm"), QStringLiteral("proba"), false, nullptr) {
    auto *layout = new QVBoxLayout(this);
    Caption = MakeExpressionEdit(QStringLiteral("CaptionValue"), this);
    layout->addWidget(Caption);
    Frame = new TNumberEdit(this);
    Frame->SetLimits(0, 100);
    Frame->SetDisplayFormat(QStringLiteral("#0"));
    Binder().BindNumber(Frame, QStringLiteral("YIncrement"));
    layout->addWidget(Frame);
    layout->addWidget(ButtonRow());
    RestorePlacement();
  }
  TExpressionEdit *Caption;
  TNumberEdit *Frame;
  int refusals = 0;
  QVariant frameAtRefusal;

 protected:
  bool CloseRefused() override {
    if (refusals == 0)
      frameAtRefusal = ControlsT.FieldByName("YIncrement").AsVariant();
    if (refusals++ > 0)
      return false;
    ShowMessageBox(QStringLiteral("Még nem."));
    return true;
  }
  QList<QWidget *> NewVariableList() override { return {Caption}; }
  void WriteUnboundColumns() override {
    ControlsT.FieldByName("Caption").SetAsString(QStringLiteral("kész"));
  }
};

} // namespace

// "OKÉ" first moves the focus on, so that the number being typed is written (kept in its limits)
// before the close steps. A refusal keeps the dialog open after its message, with nothing offered
// or written; the next OK offers the new variable and writes the column no editor has.
void TestShapeForm::refusingDialog() {
  TDialogStation s;
  const int id = s.AddShape(0, {{QStringLiteral("CaptionValue"), QStringLiteral("Nincs.Ilyen")}});
  s.EditRow(id);
  TRefusingDialog dialog(*s.p.dm, s.host);
  QStringList messages;
  OnModal<TRefusingDialog>([&](TRefusingDialog &d) {
    QCOMPARE(d.Caption->text(), QStringLiteral("Nincs.Ilyen"));
    d.activateWindow();
    d.Frame->setFocus();
    QTRY_VERIFY(d.Frame->hasFocus());
    QTest::keyClicks(d.Frame, QStringLiteral("150"));
    // While typed, only a number within the limits counts: "15" did, "150" not yet.
    QCOMPARE(s.ControlsT.FieldByName("YIncrement").AsFloat(), 15.0);
    OnModal<QMessageBox>([&](QMessageBox &box) {
      messages << box.text();
      box.accept();
    });
    d.OkBtn->click();
    QVERIFY(d.isVisible());
    QVERIFY(s.host.newVariables.isEmpty());
    QVERIFY(s.ControlsT.FieldByName("Caption").AsString().isEmpty());
    d.OkBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  QCOMPARE(messages, QStringList{QStringLiteral("Még nem.")});
  QCOMPARE(dialog.frameAtRefusal.toDouble(), 100.0);
  QCOMPARE(s.host.newVariables, QStringList{QStringLiteral("Nincs.Ilyen")});
  QCOMPARE(s.ControlsT.FieldByName("Caption").AsString(), QStringLiteral("kész"));
  s.ControlsT.Cancel();
}

// The jump list shows the target's label, list or URL memo, the list bound to the jump's column and
// listing the rows of its table.
void TestShapeForm::jumpTargets_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("listField");
  QTest::newRow("Nincs ugrás") << 0 << ""
                               << ""
                               << ""
                               << "";
  QTest::newRow("Térkép oldalra") << 1 << "Térkép"
                                  << "PopupMap"
                                  << "MapsT"
                                  << "MapName";
  QTest::newRow("Grafikon lapra") << 2 << "Grafikon"
                                  << "GrafikonID"
                                  << "GrafikonT"
                                  << "Grafikon";
  QTest::newRow("URL megnyitása") << 4 << "URL"
                                  << ""
                                  << ""
                                  << "";
}

void TestShapeForm::jumpTargets() {
  QFETCH(int, item);
  QFETCH(QString, label);
  QFETCH(QString, column);
  QFETCH(QString, table);
  QFETCH(QString, listField);
  TDialogStation s;
  TDataSet &trends = s.p.dm->DataSet(QStringLiteral("GrafikonT"));
  for (const char *name : {"Hőmérséklet", "Nyomás"}) {
    trends.Append();
    trends.FieldByName("Grafikon").SetAsString(QString::fromUtf8(name));
    trends.Post();
  }
  const int id = s.AddShape(0);
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  dialog.show();
  dialog.ButtonModeCombo->setCurrentIndex(item);
  QCOMPARE(dialog.TargetLabel->isVisibleTo(&dialog), !label.isEmpty());
  QCOMPARE(dialog.TerkepSelectCombo->isVisibleTo(&dialog), !column.isEmpty());
  QCOMPARE(dialog.Url->isVisibleTo(&dialog), item == 4);
  if (!label.isEmpty())
    QCOMPARE(dialog.TargetLabel->text(), label);
  if (!column.isEmpty()) {
    TDataSet &rows = s.p.dm->DataSet(table);
    QStringList listed;
    QVariant lastKey;
    rows.First();
    while (!rows.Eof()) {
      listed << rows.FieldByName(listField).AsString();
      lastKey = rows.FieldByName("ID").AsVariant();
      rows.Next();
    }
    QVERIFY(!listed.isEmpty());
    QStringList shown;
    for (int i = 0; i < dialog.TerkepSelectCombo->count(); ++i)
      shown << dialog.TerkepSelectCombo->itemText(i);
    QCOMPARE(shown, listed);
    dialog.TerkepSelectCombo->setCurrentIndex(int(listed.size() - 1));
    emit dialog.TerkepSelectCombo->activated(int(listed.size() - 1));
    QCOMPARE(s.ControlsT.FieldByName(column).AsVariant().toInt(), lastKey.toInt());
  }
  dialog.reject();
  s.ControlsT.Cancel();
}

// "Felugró grafikon" lists the saved variables; an id none of them has is cleared, and an empty one
// takes the first saved variable the row's CaptionValue names.
void TestShapeForm::popupTrendVariable_data() {
  QTest::addColumn<QString>("captionValue");
  QTest::addColumn<bool>("unknownId");
  QTest::addColumn<QString>("chosen");
  QTest::newRow("the variable CaptionValue names") << "Tank.Level * 2 + B.Other" << false << "Tank.Level";
  QTest::newRow("an id no saved variable has") << "" << true << "";
  QTest::newRow("a variable that is not saved") << "B.Life" << false << "";
  QTest::newRow("an unknown id, then the named one") << "B.Other" << true << "B.Other";
}

void TestShapeForm::popupTrendVariable() {
  QFETCH(QString, captionValue);
  QFETCH(bool, unknownId);
  QFETCH(QString, chosen);
  TDialogStation s;
  QHash<QString, int> ids;
  ids.insert(QStringLiteral("Tank.Level"), s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), 0));
  ids.insert(QStringLiteral("B.Life"), s.AddVar(QStringLiteral("B"), QStringLiteral("Life"), -1));
  ids.insert(QStringLiteral("B.Other"), s.AddVar(QStringLiteral("B"), QStringLiteral("Other"), 2));
  QVariantMap fields{{QStringLiteral("CaptionValue"), captionValue}};
  if (unknownId)
    fields.insert(QStringLiteral("PopupGrafikonID"), 9999);
  const int id = s.AddShape(0, fields);
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  dialog.show();
  QVERIFY(!dialog.TerkepSelectCombo->isVisibleTo(&dialog));
  dialog.ButtonModeCombo->setCurrentIndex(3);
  QCOMPARE(s.ControlsT.FieldByName("ClickOperation").AsInteger(), 4);
  QVERIFY(dialog.TerkepSelectCombo->isVisibleTo(&dialog));
  QCOMPARE(dialog.TargetLabel->text(), QStringLiteral("Változó"));
  QCOMPARE(dialog.TerkepSelectCombo->count(), 2); // the saved ones
  const QVariant stored = s.ControlsT.FieldByName("PopupGrafikonID").AsVariant();
  if (chosen.isEmpty())
    QVERIFY2(stored.isNull(), qPrintable(stored.toString()));
  else
    QCOMPARE(stored.toInt(), ids.value(chosen));
  QCOMPARE(dialog.TerkepSelectCombo->KeyValue(), stored);
  dialog.reject();
  s.ControlsT.Cancel();
}

// A double click on the hint memo opens the hint editor on Hint: cancel restores the text it had,
// OK keeps the typed one; the memo shows what is left.
void TestShapeForm::hintEditor_data() {
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("hint");
  QTest::newRow("cancel restores") << false << "Régi súgó";
  QTest::newRow("ok keeps") << true << "Régi súgó plusz";
}

void TestShapeForm::hintEditor() {
  QFETCH(bool, ok);
  QFETCH(QString, hint);
  TDialogStation s;
  const int id = s.AddShape(0, {{QStringLiteral("Hint"), QStringLiteral("Régi súgó")}});
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  dialog.show();
  bool frameless = false;
  OnModal<THintEditForm>([&](THintEditForm &h) {
    frameless = h.windowFlags().testFlag(Qt::FramelessWindowHint);
    QCOMPARE(h.Memo->toPlainText(), QStringLiteral("Régi súgó"));
    h.Memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(h.Memo, QStringLiteral(" plusz"));
    QCOMPARE(s.ControlsT.FieldByName("Hint").AsString(), QStringLiteral("Régi súgó plusz"));
    (ok ? h.OkBtn : h.CancelBtn)->click();
  });
  QTest::mouseDClick(dialog.SugoHint->viewport(), Qt::LeftButton);
  QVERIFY(frameless);
  QCOMPARE(s.ControlsT.FieldByName("Hint").AsString(), hint);
  QCOMPARE(dialog.SugoHint->toPlainText(), hint);
  dialog.reject();
  s.ControlsT.Cancel();
}

// "Színséma" opens the schema list on the row's schema; OK takes the schema chosen there.
void TestShapeForm::colourSchema_data() {
  QTest::addColumn<bool>("ok");
  QTest::newRow("ok takes the schema") << true;
  QTest::newRow("cancel keeps the row's") << false;
}

void TestShapeForm::colourSchema() {
  QFETCH(bool, ok);
  TDialogStation s;
  TDataSet &schemas = s.p.dm->DataSet(QStringLiteral("ColorSchemaT"));
  for (const char *name : {"Egyik", "Másik"}) {
    schemas.Append();
    schemas.FieldByName("SchemaName").SetAsString(QString::fromUtf8(name));
    schemas.Post();
  }
  schemas.First();
  const int first = schemas.FieldByName("ID").AsInteger();
  schemas.Last();
  const int last = schemas.FieldByName("ID").AsInteger();
  const int id = s.AddShape(0, {{QStringLiteral("ColorSchema"), last}});
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  dialog.show();
  int shownRow = -1, rows = 0;
  OnModal<QDialog>([&](QDialog &d) {
    QCOMPARE(d.windowTitle(), QStringLiteral("Színséma adatai"));
    auto *grid = d.findChild<QTableView *>(QStringLiteral("Grid"));
    shownRow = grid->currentIndex().row();
    rows = grid->model()->rowCount();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    ok ? d.accept() : d.reject();
  });
  dialog.SzinsemaBtn->click();
  QCOMPARE(shownRow, rows - 1);
  QCOMPARE(s.ControlsT.FieldByName("ColorSchema").AsInteger(), ok ? first : last);
  QCOMPARE(dialog.ColorSchemaCombo->KeyValue().toInt(), ok ? first : last);
  dialog.reject();
  s.ControlsT.Cancel();
}

// F1 asks the help of the dialog's keyword; the station's least help shows the page of the
// keyword from the program folder in one window.
void TestShapeForm::helpByKeyword() {
  TDialogStation s;
  const int id = s.AddShape(0);
  s.EditRow(id);
  TShapeForm dialog(*s.p.dm, s.host);
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_F1);
  QCOMPARE(s.host.help, QStringList{QStringLiteral("alakzatobjektumtulajdonságok")});
  dialog.reject();
  s.ControlsT.Cancel();

  QDir(s.p.dir.path()).mkpath(QStringLiteral("Help"));
  QFile page(s.p.dir.filePath(QStringLiteral("Help/alakzatobjektumtulajdonságok.html")));
  QVERIFY(page.open(QIODevice::WriteOnly));
  page.write("<html><body><p>Az alakzat adatai</p></body></html>");
  page.close();
  QWidget window;
  TBasicShellServices shell(s.form.Context(), window);
  shell.HH(QStringLiteral("alakzatobjektumtulajdonságok"));
  QTextBrowser *help = shell.HelpWindow();
  QVERIFY(help && help->isVisible());
  QVERIFY(help->toPlainText().contains(QLatin1String("Az alakzat adatai")));
  // A keyword without a page opens the index in the same window.
  QFile index(s.p.dir.filePath(QStringLiteral("Help/index.html")));
  QVERIFY(index.open(QIODevice::WriteOnly));
  index.write("<html><body><p>Tartalom</p></body></html>");
  index.close();
  shell.HH(QStringLiteral("nincsilyen"));
  QCOMPARE(shell.HelpWindow(), help);
  QVERIFY(help->toPlainText().contains(QLatin1String("Tartalom")));
}

// The dialog reopens where it was closed, with its size and the tab last used, from its own
// section of the ini file.
void TestShapeForm::placementKept() {
  TDialogStation s;
  const int id = s.AddShape(0);
  s.EditRow(id);
  {
    TShapeForm dialog(*s.p.dm, s.host);
    dialog.show();
    dialog.move(123, 77);
    dialog.resize(dialog.width() + 40, dialog.height() + 30);
    dialog.Pages->setCurrentIndex(2);
    const QSize size = dialog.size();
    dialog.reject();
    TShapeForm again(*s.p.dm, s.host);
    QCOMPARE(again.pos(), QPoint(123, 77));
    QCOMPARE(again.size(), size);
    QCOMPARE(again.Pages->currentIndex(), 2);
  }
  const TIniFile ini(ProgramIniPath());
  QCOMPARE(ini.ReadInteger(QStringLiteral("ShapeForm"), QStringLiteral("Left"), 0), 123);
  s.ControlsT.Cancel();
}

QTEST_MAIN(TestShapeForm)
#include "tst_shapeform.moc"
