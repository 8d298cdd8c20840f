// A step button on a built map page of the running station, clicked as an operator clicks it: the
// rights check opens the login, the user-event row is stored, and the new value goes through the
// scan to the simulator or to an independent libmodbus peer on 127.0.0.1, and the button shows it
// on the next cycle.
#include "FormParts.h"
#include "StationWindow.h"

#include "BlinkBtn.h"
#include "ModalHelper.h"
#include "ModbusTestKit.h"
#include "UserForm.h"

#include <modbus.h>

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

// A Modbus TCP client of libmodbus: what the peer holds, seen past the station.
class TPeerClient {
 public:
  explicit TPeerClient(quint16 port) : ctx(modbus_new_tcp("127.0.0.1", port)) {
    if (ctx && modbus_connect(ctx) != 0) {
      modbus_free(ctx);
      ctx = nullptr;
    }
  }
  ~TPeerClient() {
    if (ctx) {
      modbus_close(ctx);
      modbus_free(ctx);
    }
  }
  TPeerClient(const TPeerClient &) = delete;
  TPeerClient &operator=(const TPeerClient &) = delete;

  bool Connected() const { return ctx != nullptr; }
  // The holding register 'address'; -1 when it could not be read.
  int Holding(int address) {
    uint16_t value = 0;
    return ctx && modbus_read_registers(ctx, address, 1, &value) == 1 ? int(value) : -1;
  }
  bool SetHolding(int address, int value) { return ctx && modbus_write_register(ctx, address, value) == 1; }

 private:
  modbus_t *ctx;
};

} // namespace

class TestStepButton : public QObject {
  Q_OBJECT

 private slots:
  void clickReachesThePlc_data();
  void clickReachesThePlc();
};

void TestStepButton::clickReachesThePlc_data() {
  QTest::addColumn<bool>("onLine");
  QTest::newRow("simulator") << false;
  QTest::newRow("libmodbus peer") << true;
}

// The peer runs in both rows: in simulator mode the station must not reach it.
void TestStepButton::clickReachesThePlc() {
  QFETCH(bool, onLine);
  kit::TPeerProcess peer;
  QVERIFY(peer.Start(QStringLiteral(TARVINDO_LIBMODBUS_PEER), {QStringLiteral("127.0.0.1")}));
  TPeerClient client(peer.Port);
  QVERIFY(client.Connected());
  constexpr int kRegister = 10;
  QVERIFY(client.SetHolding(kRegister, 0));

  TStationWindow s;
  // Below level 100 a login puts the station on line: the simulator row's user is of level 100.
  s.AddUser(QStringLiteral("Kovács"), QStringLiteral("titok"), onLine ? 50 : 100);
  const int plc = s.AddTcpPlc(QStringLiteral("PLC1"), peer.Port);
  const int var = s.AddWord(plc, QStringLiteral("Szivattyu"), kRegister);
  const int id = s.AddControl(s.FirstMap(), {{"ControlType", "3"},
                                             {"ClickOperation", 0},
                                             {"CaptionValue", "B.Szivattyu"},
                                             {"Caption", "Ki\nBe\nAuto"},
                                             {"Rights", 50}});
  s.Activate();
  if (!onLine)
    Part<QToolButton>(s.form, "SimulatorBtn")->click();
  QCOMPARE(s.form.Run().RunMode, onLine ? rmOnLine : rmSimulator);
  s.ShowMapTab();
  auto *button = s.Object<TBlinkBtn>(id);
  QVERIFY(button);
  QVERIFY(button->isVisible());
  QVERIFY2(s.CycleUntil([&] { return button->Caption() == QLatin1String("Ki"); }),
           qPrintable(button->Caption()));
  QCOMPARE(s.UserEvents(), QStringList{"Program start.."});
  QCOMPARE(Part<QLabel>(s.form, "UserNameLabel")->text(), QStringLiteral("Itt lépj be!"));

  // Nobody with rights 50 is logged in: the login opens; cancelled, it writes nothing.
  WhenModal<TUserForm>([](TUserForm &form) { form.reject(); });
  s.Click(button);
  QTRY_COMPARE(s.UserEvents(), (QStringList{"Program start..", "Kilépés"}));
  s.Cycles(2);
  QCOMPARE(button->Caption(), QStringLiteral("Ki"));
  QCOMPARE(client.Holding(kRegister), 0);

  // Logged in: the value's row is stored with the click, before the next cycle takes the write
  // to the PLC.
  WhenModal<TUserForm>([](TUserForm &form) {
    form.UserBox->setCurrentText(QStringLiteral("Kovács"));
    form.PassEdit->setText(QStringLiteral("titok"));
    form.accept();
  });
  s.Click(button);
  QTRY_COMPARE(s.UserEvents(), (QStringList{"Program start..", "Kilépés", "Belépés",
                                            "Vezérlő gomb kattintás, B.Szivattyu(0)=1 Be"}));
  QCOMPARE(Part<QLabel>(s.form, "UserNameLabel")->text(), QStringLiteral("Kovács"));
  QCOMPARE(client.Holding(kRegister), 0);
  QVERIFY2(s.CycleUntil([&] { return button->Caption() == QLatin1String("Be"); }),
           qPrintable(button->Caption()));
  QCOMPARE(s.form.Vars.GetVarByID(var)->AsInteger(), 1);
  if (onLine) {
    QCOMPARE(client.Holding(kRegister), 1);
  } else {
    QCOMPARE(s.T("SimulatorT").Lookup(QStringLiteral("ID"), {var}, QStringLiteral("AValue")).toDouble(), 1.0);
    QCOMPARE(client.Holding(kRegister), 0);
  }

  // Logged in now: the next click asks nothing and steps on.
  s.Click(button);
  QVERIFY2(s.CycleUntil([&] { return button->Caption() == QLatin1String("Auto"); }),
           qPrintable(button->Caption()));
  QCOMPARE(s.UserEvents().constLast(), QStringLiteral("Vezérlő gomb kattintás, B.Szivattyu(1)=2 Auto"));
  if (onLine)
    QCOMPARE(client.Holding(kRegister), 2);
  QVERIFY2(s.project.errors.isEmpty(), qPrintable(s.project.Errors()));
}

QTEST_MAIN(TestStepButton)
#include "tst_stepbutton.moc"
