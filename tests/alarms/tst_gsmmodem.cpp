// The GSM modem's keep-alive and reset, second by second as the timer's duty runs it, against
// recording ports, with the settings of a start without a project.
#include "ArtFormula.h"
#include "CalcValue.h"
#include "DataSet.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "GsmModem.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "Vars.h"

#include <QtTest>

using namespace tarvindo;

namespace {

// Records what the modem sends to its ports.
struct TRecordingPorts : IGsmPorts {
  QStringList log;
  bool gsmOpen = true;
  bool resetOpen = false;

  bool GsmOpen() override { return gsmOpen; }
  void GsmSend(const QString &text) override { log << QStringLiteral("GSM ") + text.trimmed(); }
  bool GsmResetOpen() override { return resetOpen; }
  void OpenGsmReset() override {
    resetOpen = true;
    log << QStringLiteral("open reset");
  }
  void GsmResetSend(const QString &command) override { log << QStringLiteral("reset ") + command; }
  void CloseGsmReset() override { resetOpen = false; }
  // What StartModem does on the ports.
  void OpenModem() override { log << QStringLiteral("StartModem"); }
  void CloseGsmPort() override {}
};

struct TModemRig {
  QTemporaryDir dir;
  TRunState run;
  TErrorChannel errors;
  TStandInData data;
  TVars vars;
  TArtFormula formula;
  TCalcValue calc{vars, formula};
  TRuntimeContext context{{run, errors, nullptr, &data}, vars, calc};
  TRecordingPorts *ports = new TRecordingPorts;
  TGsmModem modem{context, std::unique_ptr<IGsmPorts>(ports)};
  QStringList reports;

  TModemRig() {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    errors.SetErrorLineHook([this](const QString &text) { reports << text; });
    run.TelefonSzabad = 6;
  }
  ~TModemRig() { SetProgramDir(QString()); }

  void Set(const char *field, const QVariant &value) {
    TDataSet &settings = *data.SettingsT();
    settings.Edit();
    settings.FieldByName(field).SetValue(value);
    settings.Post();
  }
  int Reports(const QString &text) const { return int(reports.count(text)); }
};

} // namespace

class TestGsmModem : public QObject {
  Q_OBJECT

 private slots:
  void keepAliveAndReset_data();
  void keepAliveAndReset();
};

void TestGsmModem::keepAliveAndReset_data() {
  QTest::addColumn<bool>("reset");
  QTest::addColumn<QStringList>("expected");
  QStringList ten;
  for (int i = 0; i < 10; ++i)
    ten << "GSM AT";
  QTest::newRow("with the reset switch")
      << true << ten + QStringList{"open reset",   "reset <init>", "reset <off>", // second 10
                                   "reset <init>", "reset <init>", "reset <init>", "reset <on>",
                                   "reset <init>", "reset <init>", "reset <init>", "StartModem", // second 16
                                   "GSM AT",       "GSM AT",       "GSM AT",       "GSM AT"};
  QTest::newRow("without it") << false << ten;
}

// A modem that never answers: "AT" once a second ten times, then with the switch its power off,
// on three seconds later and the modem started three seconds after that; without the switch
// nothing more goes out until it answers.
void TestGsmModem::keepAliveAndReset() {
  QFETCH(bool, reset);
  QFETCH(QStringList, expected);
  TModemRig r;
  r.Set("GsmModemReset", reset);
  r.Set("GsmResetInit", "<init>");
  r.Set("GsmOff", "<off>");
  r.Set("GsmOn", "<on>");
  for (int second = 1; second <= 20; ++second)
    r.modem.KeepAlive();
  QCOMPARE(r.ports->log, expected);
  // Said every second from the tenth on while nobody answers; with the switch until the restart.
  QCOMPARE(r.Reports("A GSM modem nem válaszol az AT parancsra."), reset ? 7 : 11);
  QCOMPARE(r.modem.GSMGood1, QStringLiteral("OK"));

  // A busy modem, or its port closed: nothing goes out.
  r.ports->log.clear();
  r.modem.GSMAT = 0;
  r.run.TelefonSzabad = 3;
  r.modem.KeepAlive();
  r.run.TelefonSzabad = 6;
  r.ports->gsmOpen = false;
  r.modem.KeepAlive();
  QCOMPARE(r.ports->log, QStringList());
}

QTEST_GUILESS_MAIN(TestGsmModem)
#include "tst_gsmmodem.moc"
