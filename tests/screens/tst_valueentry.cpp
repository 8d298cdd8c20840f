// The value entry of value displays and variable-table cells: which window opens for a format code
// and what it shows, the time value dialog's parts, limits, warnings and write, the variable-table
// entry with its given limits, and hexadecimal variables entered as decimal numbers.
#include "ScreensRig.h"

#include "KeyPad.h"
#include "ModValueForm.h"
#include "ModalHelper.h"
#include "MyMessage.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The rig of the clicks with the help keywords asked for kept.
struct TEntryRig : TClickRig {
  QStringList helps;
  // A value display of the row with 'columns' over "B.X"; its object.
  QWidget *Display(const QVariantMap &columns) {
    QVariantMap all{{"CaptionValue", "B.X"}};
    for (auto c = columns.begin(); c != columns.end(); ++c)
      all.insert(c.key(), c.value());
    return Build(QStringLiteral("4"), all);
  }
  void HH(const QString &keyword) override { helps << keyword; }
};

template <class T> T *Shown() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<T *>(w); window && window->isVisible())
      return window;
  return nullptr;
}

// Closes every entry window still open (a test that failed midway leaves none for the next).
void CloseEntryWindows() {
  while (QWidget *w = Shown<TKeyPad>())
    w->close();
  while (QWidget *w = Shown<TModValueForm>())
    w->close();
}

// The texts of the entry window shown now: "keypad", Info, Tomeg, Minimum, Maximum or "time",
// Info, "hour:minute", Min, Max; empty when none is shown. The window is closed.
QStringList ShownEntry() {
  QStringList texts;
  if (TKeyPad *pad = Shown<TKeyPad>())
    texts = QStringList{"keypad", pad->Info->text(), pad->Tomeg->text(), pad->Minimum->text(),
                        pad->Maximum->text()};
  else if (TModValueForm *form = Shown<TModValueForm>())
    texts = QStringList{"time", form->Info->text(),
                        QStringLiteral("%1:%2").arg(form->Hour->value()).arg(form->Minute->value()),
                        form->Min->text(), form->Max->text()};
  CloseEntryWindows();
  return texts;
}

bool IsRed(QLabel *label) {
  return label->palette().color(QPalette::Window) == QColor(Qt::red);
}

} // namespace

class TestValueEntry : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { CloseEntryWindows(); }
  void timeParts_data();
  void timeParts();
  void windowByFormat_data();
  void windowByFormat();
  void timeDialogOk_data();
  void timeDialogOk();
  void timeDialogLimitColours();
  void timeDialogVariableFreed();
  void timeDialogHelp();
  void variableTableEntry_data();
  void variableTableEntry();
  void variableTableCalculated();
  void hexadecimalEnteredAsDecimal_data();
  void hexadecimalEnteredAsDecimal();
  void nullTimeLimitsAreNone();
};

void TestValueEntry::timeParts_data() {
  QTest::addColumn<int>("fmt");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("hour");
  QTest::addColumn<int>("minute");
  QTest::newRow("0 minutes 90") << 0 << 90 << 1 << 30;
  QTest::newRow("3 minutes 1439") << 3 << 1439 << 23 << 59;
  QTest::newRow("6 minutes 0") << 6 << 0 << 0 << 0;
  QTest::newRow("1 hundreds 1230") << 1 << 1230 << 12 << 30;
  QTest::newRow("7 hundreds 2359") << 7 << 2359 << 23 << 59;
  QTest::newRow("2 BCD 0x0945") << 2 << 0x0945 << 9 << 45;
  QTest::newRow("5 BCD 0x2359") << 5 << 0x2359 << 23 << 59;
  QTest::newRow("8 BCD 0x1231") << 8 << 0x1231 << 12 << 31;
}

// Split by the format's family and composed back to the same value.
void TestValueEntry::timeParts() {
  QFETCH(int, fmt);
  QFETCH(int, value);
  QFETCH(int, hour);
  QFETCH(int, minute);
  const TTimeParts parts = SplitTime(value, fmt);
  QCOMPARE(parts.hour, hour);
  QCOMPARE(parts.minute, minute);
  QCOMPARE(ComposeTime(fmt, hour, minute), value);
}

void TestValueEntry::windowByFormat_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("minimum");
  QTest::addColumn<QString>("maximum");
  QTest::addColumn<QString>("longName");
  QTest::addColumn<QStringList>("shown");
  QTest::newRow("-3 keypad, decimals 2, empty minimum column empty")
      << -3 << 2 << 12.0 << ""
      << "100"
      << "" << QStringList{"keypad", "B.X", "12.00", "", "100.00"};
  QTest::newRow("0 time dialog, 90 is 1:30, limits by the format")
      << 0 << 0 << 90.0 << "60"
      << "300*2"
      << "Hőfok" << QStringList{"time", "Hőfok", "1:30", "Minimum:\n1:00", "Maximum:\n10:00"};
  QTest::newRow("0 time dialog, value rounded") << 0 << 0 << 89.6 << ""
                                                << ""
                                                << "" << QStringList{"time", "B.X", "1:30", "", ""};
  QTest::newRow("2 time dialog, BCD 0x0945")
      << 2 << 0 << double(0x0945) << ""
      << "4660"
      << "" << QStringList{"time", "B.X", "9:45", "", "Maximum:\n12:34"};
  QTest::newRow("8 time dialog, empty minimum column empty")
      << 8 << 0 << double(0x1231) << ""
      << "4660"
      << "" << QStringList{"time", "B.X", "12:31", "", "Maximum:\n12.34"};
  QTest::newRow("1 time dialog, hours past 23 at 23") << 1 << 0 << 2530.0 << ""
                                                      << ""
                                                      << "" << QStringList{"time", "B.X", "23:30", "", ""};
  // Longer than the 7 characters typing stops at: once cut to "12345.6", which "Oké" would write.
  QTest::newRow("-3 keypad, a long value whole")
      << -3 << 3 << 12345.678 << ""
      << "100000"
      << "" << QStringList{"keypad", "B.X", "12345.678", "", "100000.000"};
  QTest::newRow("9 keypad") << 9 << 0 << 26.0 << "16"
                            << ""
                            << "" << QStringList{"keypad", "B.X", "26", "16", ""};
}

// A double click on a value display opens the window of its format code with the row's limits.
void TestValueEntry::windowByFormat() {
  QFETCH(int, format);
  QFETCH(int, decimals);
  QFETCH(double, value);
  QFETCH(QString, minimum);
  QFETCH(QString, maximum);
  QFETCH(QString, longName);
  QFETCH(QStringList, shown);
  TEntryRig rig;
  rig.X().Value = value;
  rig.X().SetLongName(longName);
  QWidget *display = rig.Display(
      {{"ValueFormat", format}, {"Decimals", decimals}, {"Minimum", minimum}, {"Maximum", maximum}});
  rig.screens.ValueDblClickDblClick(display);
  QCOMPARE(ShownEntry(), shown);
  QCOMPARE(rig.reports, QStringList());
}

void TestValueEntry::timeDialogOk_data() {
  QTest::addColumn<int>("format");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("minimum");
  QTest::addColumn<QString>("maximum");
  QTest::addColumn<int>("hour"); // -1: as opened
  QTest::addColumn<int>("minute");
  QTest::addColumn<bool>("cancel");
  QTest::addColumn<bool>("connected");
  QTest::addColumn<bool>("simulator");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("writes");
  const QString noLimit;
  QTest::newRow("format 0, 90 written back")
      << 0 << 90.0 << "0"
      << "1439" << -1 << -1 << false << true << false << QString() << QStringList{"Write B.X 90 rows 1"};
  QTest::newRow("format 2, 0x0945 written back")
      << 2 << double(0x0945) << noLimit << "9000" << -1 << -1 << false << true << false << QString()
      << QStringList{"Write B.X 2373 rows 1"};
  QTest::newRow("maximum 600 warns with 10:00, 720 written")
      << 0 << 90.0 << noLimit << "600" << 12 << 0 << false << true << false
      << "A megadott maximum értéknél nagyobb értéket akar beírni a PLC-be. Megengedett maximum: 10:00"
      << QStringList{"Write B.X 720 rows 1"};
  QTest::newRow("minimum 60 warns with 1:00, 30 written")
      << 0 << 90.0 << "60"
      << "1439" << 0 << 30 << false << true << false
      << "A megadott minimum értéknél kisebb értéket akar beírni a PLC-be. Megengedett minimum: 1:00"
      << QStringList{"Write B.X 30 rows 1"};
  QTest::newRow("empty maximum is 0: a positive entry warns and is written")
      << 1 << 0.0 << noLimit << noLimit << 0 << 5 << false << true << false
      << "A megadott maximum értéknél nagyobb értéket akar beírni a PLC-be. Megengedett maximum: 0:00"
      << QStringList{"Write B.X 5 rows 1"};
  QTest::newRow("cancel writes nothing")
      << 0 << 90.0 << noLimit << "1439" << 2 << 0 << true << true << false << QString() << QStringList{};
  QTest::newRow("PLC not connected drops it")
      << 0 << 90.0 << noLimit << "1439" << 2 << 0 << false << false << false << QString() << QStringList{};
  QTest::newRow("simulator writes without connection")
      << 0 << 90.0 << noLimit << "1439" << 2 << 0 << false << false << true << QString()
      << QStringList{"Write B.X 120 rows 1"};
}

// "OKÉ" warns of a value beyond a limit and writes it all the same, after its user-event row,
// while the PLC can take it; "Mégse" writes nothing. Either closes the dialog.
void TestValueEntry::timeDialogOk() {
  QFETCH(int, format);
  QFETCH(double, value);
  QFETCH(QString, minimum);
  QFETCH(QString, maximum);
  QFETCH(int, hour);
  QFETCH(int, minute);
  QFETCH(bool, cancel);
  QFETCH(bool, connected);
  QFETCH(bool, simulator);
  QFETCH(QString, message);
  QFETCH(QStringList, writes);
  TEntryRig rig;
  rig.X().Value = value;
  rig.plcConnected = connected;
  if (simulator)
    rig.run.RunMode = rmSimulator;
  QWidget *display = rig.Display({{"ValueFormat", format}, {"Minimum", minimum}, {"Maximum", maximum}});
  rig.screens.ValueDblClickDblClick(display);
  QPointer<TModValueForm> form = Shown<TModValueForm>();
  QVERIFY(form);
  QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
  QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
  QVERIFY(!form->isModal());
  if (hour >= 0) {
    QTest::keyClick(form->Hour, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->Hour, QString::number(hour));
    form->Minute->setValue(minute);
  }
  QString shown;
  if (!message.isEmpty())
    CloseMessageBox(shown);
  QTest::mouseClick(cancel ? form->cyBitBtn2 : form->cyBitBtn1, Qt::LeftButton);
  QTRY_COMPARE(shown, message);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!form);
  QCOMPARE(rig.Writes(), writes);
  QCOMPARE(rig.UserEvents(), writes.isEmpty()
                                 ? QStringList()
                                 : QStringList{QStringLiteral("Érték változó módosítás, B.X(%1)=%2 ")
                                                   .arg(value)
                                                   .arg(writes[0].section(' ', 2, 2))});
  QCOMPARE(rig.reports, QStringList());
}

// The limit labels turn red while the parts compose a value beyond them.
void TestValueEntry::timeDialogLimitColours() {
  TEntryRig rig;
  rig.X().Value = 90;
  rig.screens.ValueDblClickDblClick(rig.Display({{"ValueFormat", 0}, {"Minimum", "60"}, {"Maximum", "600"}}));
  TModValueForm *form = Shown<TModValueForm>();
  QVERIFY(form);
  QVERIFY(!IsRed(form->Min) && !IsRed(form->Max));
  form->Minute->setValue(0);
  form->Hour->setValue(10);
  QVERIFY(!IsRed(form->Max));
  form->Minute->setValue(1);
  QVERIFY(IsRed(form->Max));
  form->Hour->setValue(0);
  QVERIFY(IsRed(form->Min) && !IsRed(form->Max));
  form->Hour->setValue(1);
  form->Minute->setValue(0);
  QVERIFY(!IsRed(form->Min));
}

// The variable freed while its dialog is open: "OKÉ" writes nothing and closes.
void TestValueEntry::timeDialogVariableFreed() {
  TEntryRig rig;
  rig.screens.ValueDblClickDblClick(rig.Display({{"ValueFormat", 0}, {"Maximum", "1439"}}));
  QPointer<TModValueForm> form = Shown<TModValueForm>();
  QVERIFY(form);
  TDataSet &vs = rig.dm.DataSet(QStringLiteral("ValuesSetsT"));
  QVERIFY(vs.Locate(QStringLiteral("ValueName"), QStringLiteral("X")));
  vs.Delete();
  SyncVarsWithValuesSets(rig.vars, rig.dm);
  form->cyBitBtn1->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!form);
  QCOMPARE(rig.Writes(), QStringList());
  QCOMPARE(rig.UserEvents(), QStringList());
  QCOMPARE(rig.reports, QStringList());
}

// F1 on either window asks the host for the value entry's help.
void TestValueEntry::timeDialogHelp() {
  TEntryRig rig;
  rig.screens.ValueDblClickDblClick(rig.Display({{"ValueFormat", 0}}));
  TModValueForm *form = Shown<TModValueForm>();
  QVERIFY(form);
  QTest::keyClick(form, Qt::Key_F1);
  QCOMPARE(rig.helps, QStringList{"változóértékmegadás"});
}

void TestValueEntry::variableTableEntry_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<double>("value");
  QTest::addColumn<QVariant>("min");
  QTest::addColumn<QVariant>("max");
  QTest::addColumn<QStringList>("shown");
  QTest::newRow("-3 keypad by the code") << -3 << 12.5 << QVariant(0) << QVariant(100.0)
                                         << QStringList{"keypad", "B.X", "12.50", "0.00", "100.00"};
  QTest::newRow("-1 keypad, null limits empty")
      << -1 << 12.5 << QVariant() << QVariant() << QStringList{"keypad", "B.X", "12.5", "", ""};
  QTest::newRow("0 time dialog with limits")
      << 0 << 90.0 << QVariant(60) << QVariant(600.4)
      << QStringList{"time", "B.X", "1:30", "Minimum:\n1:00", "Maximum:\n10:00"};
  QTest::newRow("5 time dialog, null limits shown empty")
      << 5 << double(0x2359) << QVariant() << QVariant()
      << QStringList{"time", "B.X", "23:59", "Minimum:\n", "Maximum:\n"};
  QTest::newRow("a limit that is no number opens nothing")
      << -1 << 12.5 << QVariant(QStringLiteral("sok")) << QVariant() << QStringList{};
}

// A variable-table cell's entry window: the value and limits by the given code, the null limits
// empty.
void TestValueEntry::variableTableEntry() {
  QFETCH(int, code);
  QFETCH(double, value);
  QFETCH(QVariant, min);
  QFETCH(QVariant, max);
  QFETCH(QStringList, shown);
  TEntryRig rig;
  rig.X().Value = value;
  QWidget *cell = rig.Display({});
  rig.screens.ModVarItem2(&rig.X(), code, cell->mapToGlobal(QPoint(0, 0)), cell, min, max);
  QCOMPARE(ShownEntry(), shown);
}

// Without a variable the cell answers with the calculated-value message and its object's
// expression, right of the object.
void TestValueEntry::variableTableCalculated() {
  TEntryRig rig;
  QWidget *cell = rig.Display({{"CaptionValue", "B.X+1"}});
  QString text;
  QPoint at;
  fixture::WhenModal<TMyMessageForm>([&](TMyMessageForm &form) {
    text = form.cxLabel1->text();
    at = form.pos();
    form.BitBtn1->click();
  });
  const QPoint p = cell->mapToGlobal(QPoint(0, 0));
  rig.screens.ModVarItem2(nullptr, -1, p, cell, QVariant(), QVariant());
  QCOMPARE(text, QStringLiteral("Ez a mező egy számított érték. Nem közvetlenül a PLC memóriára hivatkozik, "
                                "ezért itt nem módosítható.\n\nB.X+1"));
  QCOMPARE(at, p + QPoint(cell->width(), 0));
  QVERIFY(!Shown<TKeyPad>());
}

void TestValueEntry::hexadecimalEnteredAsDecimal_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("typed"); // empty: as opened
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("writes");
  QTest::newRow("10 opened on 26 writes 26") << 10 << "" << QString() << QStringList{"Write B.X 26 rows 1"};
  QTest::newRow("10 typed 40 refused by the maximum 32")
      << 10 << "40"
      << "A maximum értéknél nagyobb értéket adott meg." << QStringList{};
  QTest::newRow("13 typed 12 refused by the minimum 16")
      << 13 << "12"
      << "A minimum értéknél kisebb értéket adott meg." << QStringList{};
  QTest::newRow("9 typed 18 written as 18") << 9 << "18" << QString() << QStringList{"Write B.X 18 rows 1"};
}

// Hexadecimal codes: the keypad shows the value and the limits 0x10 and 0x20 as decimal numbers,
// checks them and writes the number typed.
void TestValueEntry::hexadecimalEnteredAsDecimal() {
  QFETCH(int, code);
  QFETCH(QString, typed);
  QFETCH(QString, message);
  QFETCH(QStringList, writes);
  TEntryRig rig;
  rig.X().Value = 0x1A;
  QWidget *cell = rig.Display({});
  rig.screens.ModVarItem2(&rig.X(), code, cell->mapToGlobal(QPoint(0, 0)), cell, QVariant(0x10),
                          QVariant(0x20));
  TKeyPad *pad = Shown<TKeyPad>();
  QVERIFY(pad);
  QCOMPARE((QStringList{pad->Tomeg->text(), pad->Minimum->text(), pad->Maximum->text()}),
           (QStringList{"26", "16", "32"}));
  if (!typed.isEmpty())
    pad->Tomeg->setText(typed);
  QString shown;
  if (!message.isEmpty())
    CloseMessageBox(shown);
  QTest::mouseClick(pad->OkBtn, Qt::LeftButton);
  QTRY_COMPARE(shown, message);
  QCOMPARE(Shown<TKeyPad>() != nullptr, !message.isEmpty());
  QCOMPARE(rig.Writes(), writes);
  QCOMPARE(rig.reports, QStringList());
}

// Null limits given for a time format are no limits: any entry is written without a warning.
void TestValueEntry::nullTimeLimitsAreNone() {
  TEntryRig rig;
  rig.X().Value = 0;
  QWidget *cell = rig.Display({});
  rig.screens.ModVarItem2(&rig.X(), 0, cell->mapToGlobal(QPoint(0, 0)), cell, QVariant(), QVariant());
  TModValueForm *form = Shown<TModValueForm>();
  QVERIFY(form);
  form->Hour->setValue(23);
  form->Minute->setValue(59);
  QVERIFY(!IsRed(form->Min) && !IsRed(form->Max));
  // A warning would show inside the click; the guard ends the poll when none did.
  bool boxShown = false;
  QObject guard;
  fixture::PollModal(
      [&boxShown](QWidget &w) {
        auto *box = qobject_cast<QMessageBox *>(&w);
        if (!box)
          return false;
        boxShown = true;
        box->accept();
        return true;
      },
      &guard);
  form->cyBitBtn1->click();
  QVERIFY(!boxShown);
  QCOMPARE(rig.Writes(), QStringList{"Write B.X 1439 rows 1"});
}

QTEST_MAIN(TestValueEntry)
#include "tst_valueentry.moc"
