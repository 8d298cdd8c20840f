// The value display's dialog offscreen over a started project: the opening tab by the variable's
// values, OK taking the variable's row into the object, cancel leaving the variable as it was, the
// copies of the value expression, the alignment bytes, the read-only switch, the interpolation tab
// and the builder on the variable's columns.
#include "DataEditors.h"
#include "DialogStation.h"
#include "ExpressionForm.h"
#include "RowBinder.h"
#include "ValueForm.h"
#include "Vars.h"
#include "VarTableRules.h"
#include "VarsFromDm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The variable's values and the object's copy of them that the tests start from.
const QVariantMap &VarValues() {
  static const QVariantMap v{{"Minimum", "0"}, {"Maximum", "100"}, {"VarType", -1}, {"Prefix", "T="},
                             {"Suffix", "°C"}, {"ReadOnly", true}, {"Rights", 5}};
  return v;
}
const QVariantMap &OwnValues() {
  static const QVariantMap v{{"Minimum", "0"}, {"Maximum", "100"}, {"ValueFormat", -1}, {"EloTag", "T="},
                             {"UtoTag", "°C"}, {"ReadOnly", true}, {"Rights", 5}};
  return v;
}

struct TValueStation : TDialogStation {
  int tankId = 0;
  int otherId = 0;
  TValueStation() {
    // The station's own refresh of the run-time variables after a post.
    AttachValuesSetsHandlers(form.Vars, *p.dm, {});
    tankId = AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
    otherId = AddVar(QStringLiteral("Tank"), QStringLiteral("Temp"), -1);
    TDataSet &vs = ValuesSets();
    QVERIFY(vs.Locate(QStringLiteral("ID"), tankId));
    vs.Edit();
    for (auto f = VarValues().cbegin(); f != VarValues().cend(); ++f)
      vs.FieldByName(f.key()).SetValue(f.value());
    vs.Post();
    vs.First();
  }
  TDataSet &ValuesSets() { return p.dm->DataSet(QStringLiteral("ValuesSetsT")); }
  // A value display naming 'caption', with the variable's values as its own and then 'fields'.
  int AddValue(const QString &caption, const QVariantMap &fields = {}) {
    QVariantMap all = OwnValues();
    all.insert(QStringLiteral("CaptionValue"), caption);
    for (auto f = fields.cbegin(); f != fields.cend(); ++f)
      all.insert(f.key(), f.value());
    const int id = AddShape(0, all);
    if (!ControlsT.Locate(QStringLiteral("ID"), id))
      qFatal("the value display's row is gone");
    ControlsT.Edit();
    ControlsT.FieldByName("ControlType").SetAsString(QStringLiteral("4"));
    ControlsT.Post();
    return id;
  }
  QVariant StoredVar(int id, const QString &column) {
    return p.Scalar(p.dm->Connection, QStringLiteral("SELECT %1 FROM ValuesSets WHERE ID = ?").arg(column),
                    {id});
  }
};

void Type(QLineEdit *edit, const QString &text) {
  QVERIFY(edit);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

QLineEdit *Line(QWidget *w) {
  return qobject_cast<QLineEdit *>(w);
}

// The user picks the item 'text' of a lookup list.
void Choose(QWidget *w, const QString &text) {
  auto *combo = qobject_cast<TLookupCombo *>(w);
  QVERIFY(combo);
  const int at = combo->findText(text);
  QVERIFY2(at >= 0, qPrintable(text));
  combo->setCurrentIndex(at);
  emit combo->activated(at);
}

} // namespace

class TestValueForm : public QObject {
  Q_OBJECT

 private slots:
  void openingTab_data();
  void openingTab();
  void okTakesTheVariable_data();
  void okTakesTheVariable();
  void closeWithoutPostLeavesTheVariable_data();
  void closeWithoutPostLeavesTheVariable();
  void copiesOfTheExpression_data();
  void copiesOfTheExpression();
  void alignmentButtons_data();
  void alignmentButtons();
  void readOnlySwitch();
  void interpolationTab_data();
  void interpolationTab();
  void builderOnTheVariableColumn();
};

// The object opens on the variable tab exactly when it names a variable and all seven of its
// values equal the variable's as texts; the variable tab shows only with a variable.
void TestValueForm::openingTab_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<bool>("onVariable");
  QTest::addColumn<bool>("tabShown");
  QTest::newRow("all seven equal") << "Tank.Level" << QString() << QVariant() << true << true;
  for (const char *c : {"Minimum", "Maximum", "EloTag", "UtoTag"})
    QTest::newRow(qPrintable(QStringLiteral("%1 differs").arg(QLatin1String(c))))
        << "Tank.Level" << QString::fromLatin1(c) << QVariant(QStringLiteral("7")) << false << true;
  QTest::newRow("format differs") << "Tank.Level"
                                  << "ValueFormat" << QVariant(-3) << false << true;
  QTest::newRow("read-only differs") << "Tank.Level"
                                     << "ReadOnly" << QVariant(false) << false << true;
  QTest::newRow("rights differ") << "Tank.Level"
                                 << "Rights" << QVariant(6) << false << true;
  QTest::newRow("no variable named") << "Nincs.Ilyen" << QString() << QVariant() << false << false;
}

void TestValueForm::openingTab() {
  QFETCH(QString, caption);
  QFETCH(QString, column);
  QFETCH(QVariant, value);
  QFETCH(bool, onVariable);
  QFETCH(bool, tabShown);
  TValueStation s;
  QVariantMap fields;
  if (!column.isEmpty())
    fields.insert(column, value);
  const int id = s.AddValue(caption, fields);
  s.EditRow(id);
  TValueForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Érték kijelző"));
  QCOMPARE(dialog.VariableTabShown(), tabShown);
  QCOMPARE(dialog.VariableLinked(), tabShown);
  QCOMPARE(dialog.FormatPages->currentWidget(), onVariable ? dialog.ToVarTab : dialog.ToCtrlTab);
  // The result line under the value expression.
  QCOMPARE(dialog.ErrLine->text().startsWith(QLatin1String("OK: ")), tabShown);
  if (tabShown)
    QCOMPARE(Line(dialog.VarEditor(QStringLiteral("Prefix")))->text(), QStringLiteral("T="));
  QTest::keyClick(&dialog, Qt::Key_F1);
  QCOMPARE(s.host.help, QStringList{QStringLiteral("értékkijelzőobjektumtulajdonságok")});
  dialog.reject();
  s.ControlsT.Cancel();
}

// OK with the variable tab active posts the variable's row and copies its values into the object,
// with Decimals from the format; OK on the own tab takes nothing from the variable.
void TestValueForm::okTakesTheVariable_data() {
  QTest::addColumn<bool>("onVariableTab");
  QTest::newRow("OK on the variable tab") << true;
  QTest::newRow("OK on the own tab") << false;
}

void TestValueForm::okTakesTheVariable() {
  QFETCH(bool, onVariableTab);
  TValueStation s;
  const int id = s.AddValue(QStringLiteral("Tank.Level"), {{QStringLiteral("Decimals"), 0}});
  s.EditRow(id);
  TValueForm dialog(*s.p.dm, s.host);
  OnModal<TValueForm>([&](TValueForm &f) {
    QCOMPARE(f.FormatPages->currentWidget(), f.ToVarTab);
    Choose(f.VarEditor(QStringLiteral("VarType")), QStringLiteral("Decimális szám 2 tizedessel"));
    Type(Line(f.VarEditor(QStringLiteral("Prefix"))), QStringLiteral("Szint="));
    QCOMPARE(s.ValuesSets().State(), TDataSetState::Edit);
    if (!onVariableTab)
      f.FormatPages->setCurrentWidget(f.ToCtrlTab);
    f.OkBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  QCOMPARE(s.ValuesSets().State(), TDataSetState::Browse);
  s.ControlsT.Post();
  QCOMPARE(s.Stored(id, QStringLiteral("ValueFormat")).toInt(), onVariableTab ? -3 : -1);
  QCOMPARE(s.Stored(id, QStringLiteral("Decimals")).toInt(), onVariableTab ? 2 : 0);
  QCOMPARE(s.Stored(id, QStringLiteral("EloTag")).toString(), QString(onVariableTab ? "Szint=" : "T="));
  QCOMPARE(s.Stored(id, QStringLiteral("UtoTag")).toString(), QStringLiteral("°C"));
  QCOMPARE(s.Stored(id, QStringLiteral("Rights")).toInt(), 5);
  // The variable's row and its run-time variable: posted only from the variable tab.
  QCOMPARE(s.StoredVar(s.tankId, QStringLiteral("VarType")).toInt(), onVariableTab ? -3 : -1);
  QCOMPARE(s.form.Vars.GetVarByID(s.tankId)->Prefix, QString(onVariableTab ? "Szint=" : "T="));
}

// Whatever closes the dialog without posting the variable's row drops what was typed into it:
// neither the stored row nor the run-time variable change, also when another variable is posted
// afterwards, and when the expression moved on to another variable meanwhile.
void TestValueForm::closeWithoutPostLeavesTheVariable_data() {
  QTest::addColumn<QString>("close");
  QTest::newRow("Mégse") << "cancel";
  QTest::newRow("close box") << "close";
  QTest::newRow("OK on the own tab") << "own tab";
  QTest::newRow("the expression moved to another variable, then OK") << "other variable";
}

void TestValueForm::closeWithoutPostLeavesTheVariable() {
  QFETCH(QString, close);
  TValueStation s;
  const int id = s.AddValue(QStringLiteral("Tank.Level"));
  s.EditRow(id);
  TValueForm dialog(*s.p.dm, s.host);
  OnModal<TValueForm>([&](TValueForm &f) {
    Type(Line(f.VarEditor(QStringLiteral("Minimum"))), QStringLiteral("-50"));
    Type(Line(f.VarEditor(QStringLiteral("Prefix"))), QStringLiteral("X="));
    f.VarReadOnlyCheck->click();
    QCOMPARE(s.ValuesSets().State(), TDataSetState::Edit);
    if (close == QLatin1String("cancel")) {
      f.CancelBtn->click();
    } else if (close == QLatin1String("close")) {
      f.close();
    } else if (close == QLatin1String("own tab")) {
      f.FormatPages->setCurrentWidget(f.ToCtrlTab);
      f.OkBtn->click();
    } else {
      Type(f.Expression, QStringLiteral("Tank.Temp"));
      QVERIFY(f.VariableLinked());
      QCOMPARE(s.ValuesSets().FieldByName("ID").AsInteger(), s.otherId);
      QCOMPARE(Line(f.VarEditor(QStringLiteral("Prefix")))->text(), QString());
      f.OkBtn->click();
    }
  });
  dialog.exec();
  QCOMPARE(s.ValuesSets().State(), TDataSetState::Browse);
  s.ControlsT.Cancel();
  // A later post of another variable.
  TDataSet &vs = s.ValuesSets();
  QVERIFY(vs.Locate(QStringLiteral("ID"), s.otherId));
  vs.Edit();
  vs.FieldByName("Suffix").SetAsString(QStringLiteral("bar"));
  vs.Post();
  QVERIFY(vs.Locate(QStringLiteral("ID"), s.tankId));
  QCOMPARE(s.StoredVar(s.tankId, QStringLiteral("Minimum")).toString(), QStringLiteral("0"));
  QCOMPARE(s.StoredVar(s.tankId, QStringLiteral("Prefix")).toString(), QStringLiteral("T="));
  QCOMPARE(s.StoredVar(s.tankId, QStringLiteral("ReadOnly")).toBool(), true);
  const TVar *var = s.form.Vars.GetVarByID(s.tankId);
  QCOMPARE(var->Minimum, QStringLiteral("0"));
  QCOMPARE(var->Prefix, QStringLiteral("T="));
  QCOMPARE(var->ReadOnly, true);
  QCOMPARE(s.StoredVar(s.otherId, QStringLiteral("Suffix")).toString(), QStringLiteral("bar"));
}

// With the copy switches on, the committed value expression goes into the colour animation, and
// the id of the variable it names into the popup trend.
void TestValueForm::copiesOfTheExpression_data() {
  QTest::addColumn<bool>("toColor");
  QTest::addColumn<bool>("toPopup");
  QTest::newRow("both copies") << true << true;
  QTest::newRow("colour only") << true << false;
  QTest::newRow("neither") << false << false;
}

void TestValueForm::copiesOfTheExpression() {
  QFETCH(bool, toColor);
  QFETCH(bool, toPopup);
  TValueStation s;
  const int id = s.AddValue(QStringLiteral("1"), {{QStringLiteral("ColorValue"), QStringLiteral("2")}});
  s.EditRow(id);
  TValueForm dialog(*s.p.dm, s.host);
  OnModal<TValueForm>([&](TValueForm &f) {
    QVERIFY(!f.VariableTabShown());
    if (toColor)
      f.CaptionToColorCheck->click();
    if (toPopup)
      f.CaptionToPopupCheck->click();
    Type(f.Expression, QStringLiteral("Tank.Temp"));
    QCOMPARE(Line(f.Editor(QStringLiteral("ColorValue")))->text(), QString(toColor ? "Tank.Temp" : "2"));
    QVERIFY(f.VariableTabShown());
    f.OkBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  s.ControlsT.Post();
  QCOMPARE(s.Stored(id, QStringLiteral("ColorValue")).toString(), QString(toColor ? "Tank.Temp" : "2"));
  const QVariant popup = s.Stored(id, QStringLiteral("PopupGrafikonID"));
  QCOMPARE(popup.isNull(), !toPopup);
  if (toPopup)
    QCOMPARE(popup.toInt(), s.otherId);
}

// The header bits and the value bits of TextAlignment, one byte; the buttons pressed at show.
void TestValueForm::alignmentButtons_data() {
  QTest::addColumn<QVariant>("start");
  QTest::addColumn<QList<int>>("tags");
  QTest::addColumn<int>("result");
  QTest::addColumn<QList<int>>("pressedAtShow");
  QTest::newRow("centre value on header right, then left header")
      << QVariant(3) << QList<int>{5, 1} << 33 << QList<int>{3};
  QTest::newRow("right value on none") << QVariant() << QList<int>{6} << 48 << QList<int>{};
  QTest::newRow("header centre keeps the value")
      << QVariant(0x31) << QList<int>{2} << 0x32 << QList<int>{1, 6};
  QTest::newRow("a value over one byte") << QVariant(0x1F3) << QList<int>{4} << 0x13 << QList<int>{3};
}

void TestValueForm::alignmentButtons() {
  QFETCH(QVariant, start);
  QFETCH(QList<int>, tags);
  QFETCH(int, result);
  QFETCH(QList<int>, pressedAtShow);
  TValueStation s;
  const int id = s.AddValue(QStringLiteral("1"), {{QStringLiteral("TextAlignment"), start}});
  s.EditRow(id);
  TValueForm dialog(*s.p.dm, s.host);
  dialog.show();
  QList<int> pressed;
  for (int tag = 1; tag <= 6; ++tag)
    if (dialog.AlignButtons[std::size_t(tag - 1)]->isChecked())
      pressed << tag;
  QCOMPARE(pressed, pressedAtShow);
  QList<int> steps;
  for (int tag : tags) {
    dialog.AlignButtons[std::size_t(tag - 1)]->click();
    steps << s.ControlsT.FieldByName("TextAlignment").AsInteger();
  }
  if (tags == QList<int>{5, 1})
    QCOMPARE(steps.first(), 35);
  QCOMPARE(steps.last(), result);
  QVERIFY(dialog.AlignButtons[std::size_t(tags.last() - 1)]->isChecked());
  dialog.reject();
  s.ControlsT.Cancel();
}

// A read-only display jumps; one that takes a value shows its rights in the jump's place.
void TestValueForm::readOnlySwitch() {
  TValueStation s;
  const int map = s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT MIN(ID) FROM Maps")).toInt();
  const int id = s.AddValue(QStringLiteral("Tank.Level"),
                            {{QStringLiteral("ClickOperation"), 1}, {QStringLiteral("PopupMap"), map}});
  s.EditRow(id);
  TValueForm dialog(*s.p.dm, s.host);
  dialog.show();
  dialog.FormatPages->setCurrentWidget(dialog.ToCtrlTab);
  const auto jumpShown = [&] {
    return !dialog.UgrasLabel->isHidden() && !dialog.ButtonModeCombo->isHidden() &&
           !dialog.TerkepSelectCombo->isHidden() && dialog.RightsEdit->isHidden();
  };
  QVERIFY(jumpShown());
  QCOMPARE(dialog.cxLabel13->text(), QStringLiteral("Térkép"));
  dialog.ReadOnlyCheck->click();
  QCOMPARE(s.ControlsT.FieldByName("ReadOnly").AsBoolean(), false);
  QVERIFY(dialog.ButtonModeCombo->isHidden() && dialog.TerkepSelectCombo->isHidden());
  QVERIFY(dialog.UgrasLabel->isHidden());
  QCOMPARE(dialog.cxLabel13->text(), QStringLiteral("Jogok"));
  QVERIFY(!dialog.cxLabel13->isHidden() && !dialog.RightsEdit->isHidden());
  dialog.ReadOnlyCheck->click();
  QVERIFY(jumpShown());
  QCOMPARE(dialog.cxLabel13->text(), QStringLiteral("Térkép"));
  QCOMPARE(dialog.TerkepSelectCombo->KeyValue().toInt(), map);
  // The variable's box switches by the object's own box.
  dialog.FormatPages->setCurrentWidget(dialog.ToVarTab);
  dialog.VarReadOnlyCheck->click();
  QVERIFY(jumpShown());
  dialog.reject();
  s.ControlsT.Cancel();
}

// The interpolation tab shows exactly for "Interpolált", at creation and when chosen.
void TestValueForm::interpolationTab_data() {
  QTest::addColumn<QVariant>("alignment");
  QTest::addColumn<QString>("choose");
  QTest::addColumn<bool>("shown");
  QTest::newRow("8 at creation") << QVariant(8) << QString() << true;
  QTest::newRow("3 at creation") << QVariant(3) << QString() << false;
  QTest::newRow("none at creation") << QVariant() << QString() << false;
  QTest::newRow("Interpolált chosen") << QVariant(0) << "Interpolált" << true;
  QTest::newRow("left for Átlós vissza") << QVariant(8) << "Átlós vissza" << false;
}

void TestValueForm::interpolationTab() {
  QFETCH(QVariant, alignment);
  QFETCH(QString, choose);
  QFETCH(bool, shown);
  TValueStation s;
  const int id = s.AddValue(QStringLiteral("1"), {{QStringLiteral("Alignment"), alignment}});
  s.EditRow(id);
  TValueForm dialog(*s.p.dm, s.host);
  const int tab = dialog.Pages->indexOf(dialog.InterPolacioTab);
  if (!choose.isEmpty()) {
    dialog.show();
    Choose(dialog.Gradiens, choose);
  }
  QCOMPARE(dialog.Pages->isTabVisible(tab), shown);
  dialog.reject();
  s.ControlsT.Cancel();
}

// The builder from the variable tab's limit editors edits the variable's column that the editor
// shows; the object's own column stays.
void TestValueForm::builderOnTheVariableColumn() {
  TValueStation s;
  const int id = s.AddValue(QStringLiteral("Tank.Level"));
  s.EditRow(id);
  TValueForm dialog(*s.p.dm, s.host);
  dialog.show();
  auto *edit = qobject_cast<TExpressionEdit *>(dialog.VarEditor(QStringLiteral("Maximum")));
  QVERIFY(edit);
  QString field;
  OnModal<TExpressionForm>([&](TExpressionForm &b) {
    field = b.FieldName;
    b.Edit1->setPlainText(QStringLiteral("250"));
    b.cyBitBtn1->click();
  });
  edit->EllipsisAction->trigger();
  QCOMPARE(field, QStringLiteral("Maximum"));
  QCOMPARE(edit->text(), QStringLiteral("250"));
  QCOMPARE(s.ValuesSets().FieldByName("Maximum").AsString(), QStringLiteral("250"));
  QCOMPARE(s.ControlsT.FieldByName("Maximum").AsString(), QStringLiteral("100"));
  dialog.reject();
  QCOMPARE(s.StoredVar(s.tankId, QStringLiteral("Maximum")).toString(), QStringLiteral("100"));
  s.ControlsT.Cancel();
}

QTEST_MAIN(TestValueForm)
#include "tst_valueform.moc"
