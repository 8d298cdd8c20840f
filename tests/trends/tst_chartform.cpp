// The chart object's property dialog offscreen over a started project, the main form checking the
// expressions: the kinds' rules, the interval in days, a table object's definitions read, fitted to
// the counts and written back, the first variable and the help topic.
#include "ChartForm.h"
#include "DataEditors.h"
#include "DialogStation.h"
#include "ExpressionForm.h"
#include "MemTable.h"
#include "ModalHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A chart row (ControlType "8") on the first map with 'fields' set; its id.
int AddChart(TDialogStation &s, const QVariantMap &fields) {
  const int map = s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT MIN(ID) FROM Maps")).toInt();
  s.ControlsT.Append();
  s.ControlsT.FieldByName("MapID").SetAsInteger(map);
  s.ControlsT.FieldByName("ControlType").SetAsString(QStringLiteral("8"));
  for (auto f = fields.cbegin(); f != fields.cend(); ++f)
    s.ControlsT.FieldByName(f.key()).SetValue(f.value());
  s.ControlsT.Post();
  return s.ControlsT.FieldByName("ID").AsInteger();
}

// The row's columns as texts, a null one as "null".
QStringList Columns(TDataSet &row, const QStringList &names) {
  QStringList out;
  for (const QString &n : names) {
    const QVariant v = row.FieldByName(n).AsVariant();
    QString text = v.toString();
    if (v.isNull())
      text = QStringLiteral("null");
    else if (v.typeId() == QMetaType::Bool)
      text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else if (v.typeId() == QMetaType::Double)
      text = QString::number(v.toDouble());
    out << n + QLatin1Char('=') + text;
  }
  return out;
}

// Closes the next message box, keeping its text.
void AnswerMessage(QString &text) {
  fixture::PollModal([&text](QWidget &w) {
    auto *box = qobject_cast<QMessageBox *>(&w);
    if (!box)
      return false;
    text = box->text();
    box->accept();
    return true;
  });
}

QStringList Definitions(TMemTable &t) {
  QStringList out;
  for (t.First(); !t.Eof(); t.Next()) {
    QStringList fields;
    for (int i = 0; i < t.FieldCount(); ++i)
      fields << t.Fields(i).AsString();
    out << fields.join(QLatin1Char('|'));
  }
  return out;
}

const QStringList kAxisColumns{"XMinimum",  "XMaximum",        "XIncrement",      "XDateTime",
                               "XCanSame",  "YMinimum",        "YMaximum",        "YIncrement",
                               "YDateTime", "CaptionValueMin", "CaptionValueMax", "HorizontalDim"};

} // namespace

class TestChartForm : public QObject {
  Q_OBJECT

 private slots:
  void tabField_data();
  void tabField();
  void kindRules_data();
  void kindRules();
  void intervalInDays();
  void tableDefinitionsWrittenBack();
  void countsAndShortLines();
  void firstVariable();
};

void TestChartForm::tabField_data() {
  QTest::addColumn<QString>("line");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("rest");
  QTest::newRow("two fields") << "a\tb"
                              << "a"
                              << "b";
  QTest::newRow("empty first field") << "\tb\tc"
                                     << ""
                                     << "b\tc";
  QTest::newRow("no TAB: the whole line") << "abc"
                                          << "abc"
                                          << "";
  QTest::newRow("a TAB at the end") << "a\t"
                                    << "a"
                                    << "";
}

void TestChartForm::tabField() {
  QFETCH(QString, line);
  QFETCH(QString, field);
  QFETCH(QString, rest);
  QCOMPARE(TChartForm::TabField(line), field);
  QCOMPARE(line, rest);
}

void TestChartForm::kindRules_data() {
  QTest::addColumn<int>("to");
  QTest::addColumn<QStringList>("expected");
  // From a curve with free X values of the user's own: X limits 10 .. 50 step 2, Y "5" .. "60"
  // step 0.5, 4 breakpoints, 3 curves.
  QTest::newRow("1 to 0: the X limits, step and flags overwritten; Y and the counts stay")
      << 0
      << QStringList{"XMinimum=0",        "XMaximum=1",        "XIncrement=" + QString::number(5.0 / 1440),
                     "XDateTime=True",    "XCanSame=False",    "YMinimum=5",
                     "YMaximum=60",       "YIncrement=0.5",    "YDateTime=False",
                     "CaptionValueMin=4", "CaptionValueMax=3", "HorizontalDim=óra:perc"};
  QTest::newRow("1 to 2: the X limits, step and breakpoints cleared; Y step stays")
      << 2 << QStringList{"XMinimum=null",        "XMaximum=null",     "XIncrement=null",
                          "XDateTime=True",       "XCanSame=True",     "YMinimum=5",
                          "YMaximum=60",          "YIncrement=0.5",    "YDateTime=False",
                          "CaptionValueMin=null", "CaptionValueMax=3", "HorizontalDim=óra:perc"};
  QTest::newRow("1 to 3: the same") << 3 << QStringList{"XMinimum=null",     "XMaximum=null",
                                                        "XIncrement=null",   "XDateTime=True",
                                                        "XCanSame=True",     "YMinimum=5",
                                                        "YMaximum=60",       "YIncrement=0.5",
                                                        "YDateTime=False",   "CaptionValueMin=null",
                                                        "CaptionValueMax=3", "HorizontalDim=óra:perc"};
}

// A change of the kind applies its rules to the row and opens or closes the editors.
void TestChartForm::kindRules() {
  QFETCH(int, to);
  QFETCH(QStringList, expected);
  TDialogStation s;
  s.EditRow(AddChart(s, {{"DisplayContent", 1},
                         {"XMinimum", 10},
                         {"XMaximum", 50},
                         {"XIncrement", 2},
                         {"XCanSame", true},
                         {"XDateTime", false},
                         {"YMinimum", "5"},
                         {"YMaximum", "60"},
                         {"YIncrement", 0.5},
                         {"CaptionValueMin", "4"},
                         {"CaptionValueMax", "3"},
                         {"HorizontalDim", "perc"}}));
  TChartForm dialog(*s.p.dm, s.host);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Grafikon beállításai"));
  dialog.show();
  // Opening applies kind 1: nothing the user entered changes.
  QCOMPARE(s.ControlsT.FieldByName("XMaximum").AsFloat(), 50.0);
  QVERIFY(dialog.XMinEdit->isEnabled());
  QVERIFY(!dialog.IntervallCombo->isEnabled());
  dialog.GraphType->setCurrentIndex(to);
  QCOMPARE(Columns(s.ControlsT, kAxisColumns), expected);
  QCOMPARE(dialog.XMinEdit->isEnabled(), false);
  QCOMPARE(dialog.HorizontalDimEdit->isEnabled(), false);
  QCOMPARE(dialog.BreakPointCount->isEnabled(), to == 0);
  QCOMPARE(dialog.FixEdit->isEnabled(), to == 0);
  QCOMPARE(dialog.IntervallCombo->isEnabled(), to != 0);
  QCOMPARE(dialog.SettingsPages->currentWidget(), dialog.ChartSettings);
  // Kind 3 gives the Y step no default; kind 2 does.
  s.ControlsT.FieldByName("YIncrement").Clear();
  dialog.GraphType->setCurrentIndex(4);
  QCOMPARE(dialog.SettingsPages->currentWidget(), dialog.TableSettings);
  dialog.GraphType->setCurrentIndex(to == 0 ? 2 : to);
  QCOMPARE(s.ControlsT.FieldByName("YIncrement").IsNull(), to == 3);
  dialog.reject();
}

// The interval items store days; choosing one runs the kind's rules again.
void TestChartForm::intervalInDays() {
  TDialogStation s;
  s.EditRow(AddChart(s, {{"DisplayContent", 3}, {"Intervall", 1.0}}));
  TChartForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(dialog.IntervallCombo->currentText(), QStringLiteral("24 óra"));
  const QStringList items{"1 óra", "2 óra", "3 óra", "6 óra", "12 óra", "24 óra", "48 óra"};
  const double days[] = {1.0 / 24, 2.0 / 24, 3.0 / 24, 0.25, 0.5, 1.0, 2.0};
  for (int i = 0; i < items.size(); ++i) {
    QCOMPARE(dialog.IntervallCombo->itemText(i), items[i]);
    s.ControlsT.FieldByName("XMinimum").SetAsFloat(7);
    dialog.IntervallCombo->setCurrentIndex(i);
    QCOMPARE(s.ControlsT.FieldByName("Intervall").AsFloat(), days[i]);
    QVERIFY(s.ControlsT.FieldByName("XMinimum").IsNull());
  }
  dialog.reject();
}

// A table object's definitions: one row per line with the eight fields, written back on OK byte for
// byte; the layout shows its grid's columns.
void TestChartForm::tableDefinitionsWrittenBack() {
  TDialogStation s;
  const int var = s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  const QString columns = QStringLiteral("Hőm\t°C\t-2\tA tartály hőfoka\t<\t3\t0\tTrue\r\n"
                                         "Nyomás\tbar\t-1\t\t-\t0\t-1\tFalse\r\n");
  const QString rows = QStringLiteral("Első\t\t23\t\t>\t0\t25\tFalse\r\n");
  const int id = AddChart(s, {{"DisplayContent", 4},
                              {"Alignment", var},
                              {"Caption", columns},
                              {"CaptionValue", rows},
                              {"CaptionValueMax", "2"},
                              {"CaptionValueMin", "1"},
                              {"RowSettings", 2},
                              {"RowByRow", true}});
  s.EditRow(id);
  TChartForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(dialog.SettingsPages->currentWidget(), dialog.TableSettings);
  QCOMPARE(Definitions(dialog.ColDataT()),
           (QStringList{"Hőm|°C|-2|A tartály hőfoka|<|3|0|True", "Nyomás|bar|-1||-|0|-1|False"}));
  QCOMPARE(Definitions(dialog.RowDataT()), QStringList{"Első||23||>|0|25|False"});
  QCOMPARE(dialog.FirstValueEdit->text(), QStringLiteral("Tank.Level"));
  // Layout 2: the rows' grid shows the unit, the format and the help, the columns' grid does not.
  QCOMPARE(dialog.TablePages->currentIndex(), 1);
  QVERIFY(dialog.ColGrid->isColumnHidden(1) && dialog.ColGrid->isColumnHidden(3));
  QVERIFY(!dialog.RowGrid->isColumnHidden(1) && !dialog.RowGrid->isColumnHidden(3));
  QVERIFY(dialog.RowByRowBtn->isChecked() && !dialog.ColByColBtn->isChecked());
  QTest::mouseClick(dialog.ColByColBtn, Qt::LeftButton);
  QVERIFY(!s.ControlsT.FieldByName("RowByRow").AsBoolean());
  QVERIFY(!dialog.RowByRowCheck->isChecked() && !dialog.RowByRowBtn->isChecked());
  dialog.OkBtn->click();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  s.ControlsT.Post();
  QCOMPARE(s.Stored(id, QStringLiteral("Caption")).toString(), columns);
  QCOMPARE(s.Stored(id, QStringLiteral("CaptionValue")).toString(), rows);
  QCOMPARE(s.Stored(id, QStringLiteral("Alignment")).toInt(), var);
}

// The column count cuts the definitions at their end or appends new ones (empty header and unit,
// format -1); a line of fewer than eight fields reads the rest as empty.
void TestChartForm::countsAndShortLines() {
  TDialogStation s;
  const int var = s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  const int id = AddChart(s, {{"DisplayContent", 4},
                              {"Alignment", var},
                              {"Caption", "A\tm\r\nB\tkg\t-3\r\nC\r\n"},
                              {"CaptionValue", "S"},
                              {"CaptionValueMax", "3"},
                              {"CaptionValueMin", "1"}});
  s.EditRow(id);
  TChartForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(Definitions(dialog.ColDataT()), (QStringList{"A|m||||||", "B|kg|-3|||||", "C|||||||"}));
  dialog.ColCountCombo->setCurrentText(QStringLiteral("2"));
  QCOMPARE(Definitions(dialog.ColDataT()), (QStringList{"A|m||||||", "B|kg|-3|||||"}));
  dialog.ColCountCombo->setCurrentText(QStringLiteral("4"));
  QCOMPARE(Definitions(dialog.ColDataT()),
           (QStringList{"A|m||||||", "B|kg|-3|||||", "||-1|||||", "||-1|||||"}));
  dialog.RowCountCombo->setCurrentText(QStringLiteral("2"));
  QCOMPARE(Definitions(dialog.RowDataT()), (QStringList{"S|||||||", "||-1|||||"}));
  dialog.OkBtn->click();
  s.ControlsT.Post();
  QCOMPARE(
      s.Stored(id, QStringLiteral("Caption")).toString(),
      QStringLiteral("A\tm\t\t\t\t\t\t\r\nB\tkg\t-3\t\t\t\t\t\r\n\t\t-1\t\t\t\t\t\r\n\t\t-1\t\t\t\t\t\r\n"));
  QCOMPARE(s.Stored(id, QStringLiteral("CaptionValueMax")).toString(), QStringLiteral("4"));
}

// OK without a first variable is refused with its message and keeps the row's edits; a red
// expression is offered as a new variable; a name chosen is stored as its ID; F1 opens the help.
void TestChartForm::firstVariable() {
  TDialogStation s;
  const int var = s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  const int id = AddChart(s, {{"DisplayContent", 3}, {"YMinimum", "Nincs.Ilyen"}});
  s.EditRow(id);
  TChartForm dialog(*s.p.dm, s.host);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  QCOMPARE(dialog.FirstValueEdit->text(), QString());
  QVERIFY(dialog.FirstValueEdit->isReadOnly());
  QCOMPARE(dialog.YMinEdit->palette().color(QPalette::Text), QColor(Qt::red));
  s.ControlsT.FieldByName("Fejlec").SetAsString(QStringLiteral("Kazán"));
  QString message;
  AnswerMessage(message);
  dialog.OkBtn->click();
  QCOMPARE(message, QStringLiteral("Nem adta meg az első változót"));
  QVERIFY(dialog.isVisible());
  QCOMPARE(s.ControlsT.FieldByName("Fejlec").AsString(), QStringLiteral("Kazán"));
  QVERIFY(s.host.newVariables.contains(QStringLiteral("Nincs.Ilyen")));

  // The builder of the first variable offers one variable only.
  bool onlyOne = false;
  fixture::WhenModal<TExpressionForm>([&](TExpressionForm &builder) {
    onlyOne = builder.OnlyOne;
    builder.reject();
  });
  emit dialog.FirstValueEdit->BuilderRequested();
  QVERIFY(onlyOne);

  dialog.FirstValueT().Edit();
  dialog.FirstValueT().FieldByName("FirstValue").SetAsString(QStringLiteral("Tank.Level"));
  dialog.FirstValueT().Post();
  QTest::keyClick(&dialog, Qt::Key_F1);
  QCOMPARE(s.host.help, QStringList{QStringLiteral("grafikonobjektumatérképre")});
  dialog.OkBtn->click();
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QCOMPARE(s.ControlsT.FieldByName("Alignment").AsInteger(), var);
}

QTEST_MAIN(TestChartForm)
#include "tst_chartform.moc"
