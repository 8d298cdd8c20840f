// The value entry over a station with a simulator PLC: the keypad and the time value dialog write
// through the variables' own write path into the PLC's simulator image, after their user-event
// row, and nothing without the simulator or a connection.
#include "StationFixture.h"

#include "KeyPad.h"
#include "ModValueForm.h"
#include "Schema.h"
#include "Screens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

using namespace tarvindo;

namespace {

// The screens over the station; the host answers the connection from the PLC object.
struct TEntryStation : fixture::TRuntimeStation, IScreensHost {
  QTabWidget mapPages;
  TScreens screens{runtime, std::make_unique<TScreenLists>(), *this};
  int plc = 0;
  QWidget cell;

  TEntryStation() {
    // The data store takes the user-event rows.
    QVERIFY(SyncTableStructure(dm.Table(QStringLiteral("UserEventT"))));
    plc = NewPlc(QStringLiteral("Szimulátor"), 0);
    ports.CreatePLCList();
    run.PlcListBad = false;
  }
  TPlcForm &Plc() { return *lists.GetPLCForm(plc); }
  // The user-event rows, oldest first.
  QStringList UserEvents() {
    QStringList rows;
    QSqlQuery q = dm.ConnectData.Exec(QStringLiteral("SELECT UserEvent FROM UserEvent ORDER BY ID"));
    while (q.next())
      rows << q.value(0).toString();
    return rows;
  }

  QTabWidget *MapPages() override { return &mapPages; }
  bool TerkepTabShown() const override { return false; }
  void ResizerActivate(TRaScrollBox *) override {}
  void ResizerDeactivate() override {}
  void ResizerBringToFront() override {}
  void ResizerClear() override {}
  void ResizerInsertControl(QWidget *) override {}
  void SetSnapToGrid(bool) override {}
  bool SnapToGridBtnDown() const override { return false; }
  void SetMaxDim() override {}
  void HH(const QString &) override {}
  bool PlcConnected(int plcId) override {
    TPlcForm *form = lists.GetPLCForm(plcId);
    return form && form->Connected();
  }
};

template <class T> T *Shown() {
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *window = qobject_cast<T *>(w); window && window->isVisible())
      return window;
  return nullptr;
}

} // namespace

class TestValueEntryStation : public QObject {
  Q_OBJECT

 private slots:
  void keypadWritesHexadecimalTyped_data();
  void keypadWritesHexadecimalTyped();
  void timeDialogWritesBcd();
};

void TestValueEntryStation::keypadWritesHexadecimalTyped_data() {
  QTest::addColumn<bool>("simulator");
  QTest::addColumn<int>("image");
  QTest::addColumn<QStringList>("events");
  QTest::newRow("simulator on: 40 typed, 40 in the image")
      << true << 40 << QStringList{"Érték változó módosítás, B.V1(26)=40 "};
  QTest::newRow("simulator off, PLC not connected: nothing") << false << 0x1A << QStringList{};
}

// A variable-table cell of format 10 holding 0x1A: the keypad opens on "26"; 40 typed on its keys
// lands in the simulator image as 40.
void TestValueEntryStation::keypadWritesHexadecimalTyped() {
  QFETCH(bool, simulator);
  QFETCH(int, image);
  QFETCH(QStringList, events);
  TEntryStation s;
  if (!simulator) {
    // A TCP PLC whose port nobody serves stays unconnected.
    s.plc = s.AddTcpPlc(QStringLiteral("Távoli"), {{"Port", "1"}});
    s.ports.CreatePLCList();
    s.run.PlcListBad = false;
  }
  TVar &v = s.AddVariable(s.plc, {{"WordNo", 10}});
  s.Plc().PlcRegisters[10] = 0x1A;
  v.Value = 0x1A;
  s.run.RunMode = simulator ? rmSimulator : rmOffLine;
  s.screens.ModVarItem2(&v, 10, QPoint(0, 0), &s.cell, QVariant(0x10), QVariant(0x40));
  QPointer<TKeyPad> pad = Shown<TKeyPad>();
  QVERIFY(pad);
  QCOMPARE(pad->Tomeg->text(), QStringLiteral("26"));
  QTest::mouseClick(pad->ClearBtn, Qt::LeftButton);
  QTest::mouseClick(pad->SpeedButton4, Qt::LeftButton);
  QTest::mouseClick(pad->SpeedButton11, Qt::LeftButton);
  QTest::mouseClick(pad->OkBtn, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!pad);
  QCOMPARE(int(s.Plc().PlcRegisters[10]), image);
  QCOMPARE(s.UserEvents(), events);
  QCOMPARE(s.ErrorTexts(), QStringList());
}

// The time value dialog of format 2 on 0x0945: 10:30 entered is written as 0x1030.
void TestValueEntryStation::timeDialogWritesBcd() {
  TEntryStation s;
  TVar &v = s.AddVariable(s.plc, {{"WordNo", 12}});
  v.Value = 0x0945;
  s.run.RunMode = rmSimulator;
  s.screens.ModVarItem2(&v, 2, QPoint(0, 0), &s.cell, QVariant(), QVariant());
  QPointer<TModValueForm> form = Shown<TModValueForm>();
  QVERIFY(form);
  QCOMPARE(form->Hour->value(), 9);
  QCOMPARE(form->Minute->value(), 45);
  form->Hour->setValue(10);
  form->Minute->setValue(30);
  QTest::mouseClick(form->cyBitBtn1, Qt::LeftButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!form);
  QCOMPARE(int(s.Plc().PlcRegisters[12]), 0x1030);
  QCOMPARE(s.UserEvents(), QStringList{"Érték változó módosítás, B.V1(2373)=4144 "});
  QCOMPARE(s.ErrorTexts(), QStringList());
}

QTEST_MAIN(TestValueEntryStation)
#include "tst_valueentrystation.moc"
