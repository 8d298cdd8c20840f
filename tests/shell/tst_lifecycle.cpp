#include <QtTest>

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

#include "Application.h"
#include "BackupRepairStandIn.h"
#include "CloseForm.h"
#include "Dm.h"
#include "DmData.h"
#include "DmMainFormData.h"
#include "DmStartUp.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "FormParts.h"
#include "IniFile.h"
#include "LogoBox.h"
#include "MainForm.h"
#include "Messages.h"
#include "PasswordHash.h"
#include "ProgramDir.h"
#include "SaveDataPCForm.h"
#include "Schema.h"
#include "ShellServices.h"
#include "SqlDataSet.h"
#include "StartUp.h"
#include "Wait.h"

#include <stdexcept>

using namespace tarvindo;

namespace {

// A port that ends its scan a little later and reports it to the target the main form names for
// it, as a real port does.
class TFakePort : public QObject, public TScanPort {
 public:
  // A 'delayMs' of -1: the scan ends only when the port before it ends it (its 'then').
  TFakePort(QObject *target, int delayMs) : target(target), delayMs(delayMs) {}
  TPortState State() const override { return state; }
  void StartScan() override {
    ++starts;
    state = plc_Scan;
    // A negative delay starts no timer; the port then stays in plc_Scan until another port's
    // 'then' calls its Finish().
    if (delayMs >= 0)
      QTimer::singleShot(delayMs, this, [this] { Finish(); });
  }
  // Done: the report goes to the driver, and 'then' ends after the driver has handled it (posted
  // events come in the order they were posted).
  void Finish() {
    // The state changes before the message is posted, so the driver finds this port done when it
    // handles the report and looks at the states of its ports.
    state = plc_Done;
    postMessage(target, WM_ScanDone, 0, 0);
    if (then)
      QMetaObject::invokeMethod(
          then, [next = then] { next->Finish(); }, Qt::QueuedConnection);
  }
  QObject *target;
  int delayMs;
  TFakePort *then = nullptr;
  // A port begins as done, that is idle, so the first tick finds nothing still scanning and may
  // start it.
  TPortState state = plc_Done;
  int starts = 0;
};

// What the fakes of the subsystems record and answer, shared by all of them.
struct TTestServices {
  // The fakes append here in the order they are called, so a test can check the sequence across
  // subsystems, such as saving before the map is redrawn.
  QStringList calls;
  QStringList userEvents;
  // An empty optional means that the dialog was cancelled, which is not the same as a wrong
  // password.
  std::optional<QString> password; // the login dialog's answer
  QStringList loginAsked;
  int monitors = 1;
  QList<int> monitorForms;
  QList<int> popups;
  QString chosenDb;
  int chooserCalls = 0;
  QString repairReport;  // what the repairs before the restart did
  bool throwing = false; // every shutdown step fails
  bool backupOk = false;
  std::vector<TScanPort *> testPorts;
  int mapSleepMs = 0;

  QString failAt; // the one call of the first activation that fails
  // With 'throwing' set, each fake that calls this throws, and 'what' becomes the tail of the
  // error text: Fail("gsm") is reported as "hibás gsm". That lets the shutdown test tell the steps
  // apart.
  void Fail(const QString &what) {
    if (throwing)
      throw std::runtime_error(("hibás " + what).toStdString());
  }
  // Unlike Fail(), this hits the one call named in 'failAt' and lets the others run, so a test can
  // see whether the steps after it still take place.
  void FailAt(const QString &call) {
    if (failAt == call)
      throw std::runtime_error(("hibás " + call).toStdString());
  }
};

class TTestPorts : public IPlcPorts {
 public:
  explicit TTestPorts(TTestServices &t) : t(t) {}
  // The list is handed out by reference to the shared record, so a test can fill testPorts after
  // the fakes are attached, as long as it does so before the first activation.
  const std::vector<TScanPort *> &PortList() override { return t.testPorts; }
  void CreatePLCList() override {
    t.calls << "CreatePLCList";
    t.FailAt("CreatePLCList");
  }
  void ClearPortPlcList() override {
    // The call is recorded before it may throw. The main form does not report this failure, so the
    // record is the only sign that the step was reached.
    t.calls << "ClearPortPlcList";
    t.Fail("portlista");
  }
  const std::vector<TPlcForm *> &PlcList() override { return plcs; }
  TPlcForm *GetPLCForm(int) override { return nullptr; }
  TPortForm *GetPortForm(int) override { return nullptr; }
  void SimulatorBtnClick() override { t.calls << "SimulatorBtnClick"; }

 private:
  TTestServices &t;
  std::vector<TPlcForm *> plcs;
};

class TTestRuntime : public TRuntimeEngineStandIn {
 public:
  explicit TTestRuntime(TTestServices &t) : t(t) {}
  void SetValuesNowT() override { t.calls << "SetValuesNowT"; }
  void AdatMentes() override { t.calls << "AdatMentes"; }
  void SaveStack() override { t.calls << "SaveStack"; }
  void LookSaveData() override {
    t.calls << "LookSaveData";
    t.FailAt("LookSaveData");
  }
  void SetPlcErrors() override { t.FailAt("SetPlcErrors"); }

 private:
  TTestServices &t;
};

class TTestAlarms : public TAlarmsStandIn {
 public:
  TTestAlarms(TTestServices &t, TRuntimeContext &context) : TAlarmsStandIn(context), t(t) {}
  bool HandleAlarms() override {
    t.calls << "HandleAlarms";
    return true;
  }
  void HandlePhone() override {
    t.calls << "HandlePhone";
    TAlarmsStandIn::HandlePhone();
  }
  void StopBeepTone() override { t.Fail("hang"); }
  void CloseGsmPort() override { t.Fail("gsm"); }

 private:
  TTestServices &t;
};

class TTestScreens : public TScreensStandIn {
 public:
  explicit TTestScreens(TTestServices &t) : t(t) {}
  void TerkepFrissites() override {
    t.calls << "TerkepFrissites";
    if (t.mapSleepMs)
      SleepWithoutEvents(t.mapSleepMs);
  }
  void SetZoom(double percent) override {
    t.calls << QStringLiteral("SetZoom %1").arg(percent);
    TScreensStandIn::SetZoom(percent);
  }
  void PopupMap(bool grafikon, int id) override {
    // Only map popups are recorded; a call for a trend chart is ignored.
    if (!grafikon)
      t.popups << id;
  }
  void CreateTree() override { t.FailAt("CreateTree"); }
  std::unique_ptr<TMapTable> CreateMapTable(int mapId) override {
    t.FailAt("CreateMapTable");
    return TScreensStandIn::CreateMapTable(mapId);
  }
  int MonitorCount() const override { return t.monitors; }
  void ShowMonitorForm(int monitor) override { t.monitorForms << monitor; }

 private:
  TTestServices &t;
};

class TTestShell : public TBasicShellServices {
 public:
  TTestShell(TTestServices &t, TMainForm &form) : TBasicShellServices(form.Context(), form), t(t) {}
  void PagesChange() override { t.Fail("lapváltás"); }
  void LogUserEvent(const QString &text) override {
    // The text is kept before either kind of failure is raised, so the record shows the event even
    // when writing it fails.
    t.userEvents << text;
    t.Fail("esemény");
    t.FailAt("LogUserEvent");
  }
  // The name of the link becomes the error text, which shows in the reports which data set the
  // shutdown was detaching.
  void DetachReportDataSet(const QString &link) override { t.Fail(link); }
  std::optional<QString> AskPassword(const QString &userName) override {
    t.loginAsked << userName;
    return t.password;
  }
  QString ChooseDbFile(const QString &, const QString &, bool) override {
    ++t.chooserCalls;
    return t.chosenDb;
  }

 private:
  TTestServices &t;
};

class TTestBackup : public TBackupRepairStandIn {
 public:
  explicit TTestBackup(TTestServices &t) : t(t) {}
  bool BackupFile(const QString &fileName, QString &backupPath) override {
    t.Fail("mentés");
    // The path is filled in even when the backup is answered as failed, since the main form names
    // the file in both of its messages.
    backupPath = fileName + ".1";
    return t.backupOk;
  }
  // The report is handed over once: std::exchange empties the stored text, so a second question
  // gets an empty one.
  QString TakeRepairReport() override { return std::exchange(t.repairReport, QString()); }

 private:
  TTestServices &t;
};

// Puts the fakes recording into 't' in place of the main form's subsystems.
void AttachFakes(TMainForm &form, TTestServices &t) {
  // The form receives each fake as a unique_ptr, but the fakes keep 't' by reference, so 't' must
  // outlive the form. The alarms and the shell are also built from the form's own context.
  form.Attach(std::make_unique<TTestPorts>(t));
  form.Attach(std::make_unique<TTestRuntime>(t));
  form.Attach(std::make_unique<TTestAlarms>(t, form.Context()));
  form.Attach(std::make_unique<TTestScreens>(t));
  form.Attach(std::make_unique<TTestShell>(t, form));
  form.Attach(std::make_unique<TTestBackup>(t));
}

// The stand-in tables, with connections that fail to close when asked to.
class TTestData : public TStandInData {
 public:
  bool throwing = false;
  QStringList closed;
  void CloseConnection(const QString &name) override {
    // The name is noted before the throw, so 'closed' lists attempts to close and not successes.
    closed << name;
    if (throwing)
      throw std::runtime_error(("nem zárható " + name).toStdString());
  }
};

// A main form over the fakes of the subsystems and the test tables.
struct TRig {
  TRig() {
    form = std::make_unique<TMainForm>();
    AttachFakes(*form, recorder);
    // The form must see no arguments but those the test sets; the arguments of the test program
    // itself would otherwise be read as switches.
    form->Arguments.clear();
    form->SetData(&data);
  }
  ~TRig() {
    // The timer is stopped before the form goes, and the form goes before 'data' and 'recorder',
    // which it and its fakes still point to.
    form->Timer1()->stop();
    form.reset();
  }
  TDataSet &Settings() { return *data.SettingsT(); }
  void SetSetting(const char *field, const QVariant &value) {
    // The value goes in through the table, not through a control of the window, so it acts as a
    // change made elsewhere. scanTimeSpinExit() depends on that difference.
    Settings().Edit();
    Settings().FieldByName(field).SetValue(value);
    Settings().Post();
  }
  void AddUser(const QString &name, int rights, const QString &passNev, bool barred = false) {
    TDataSet &users = *data.UserT();
    // Users are appended in the order of the calls, and that order counts: the "vobel" switch
    // offers the first suitable user.
    users.Append();
    users.FieldByName("UserNev").SetAsString(name);
    users.FieldByName("Rights").SetAsInteger(rights);
    users.FieldByName("PassNev").SetAsString(passNev);
    users.FieldByName("AccessDenied").SetAsBoolean(barred);
    users.Post();
  }
  void LogIn(int rights) {
    TDataSet &now = *data.UserNowT();
    // The logged-in user is the first row of UserNowT. The row exists already and is edited, so
    // calling this again changes the rights instead of adding a second user.
    now.First();
    now.Edit();
    now.FieldByName("Rights").SetAsInteger(rights);
    now.Post();
  }

  TTestData data;
  TTestServices recorder;
  TTestServices *services = &recorder;
  std::unique_ptr<TMainForm> form;
};

// Calls 'answer' with the first modal window of class T that opens; a window that never comes
// (in a minute: a first file dialog takes seconds on a busy machine) fails the test instead of
// hanging it. The wait ends with the test that started it, so it never acts in a later one.
template <typename T> void AnswerModal(std::function<void(T *)> answer) {
  // The name of the function and of its data row together tell which run armed the timer, so that
  // even the next row of the same test counts as another run.
  const auto running = [] {
    return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
  };
  auto *timer = new QTimer;
  auto *waited = new QElapsedTimer;
  waited->start();
  timer->setInterval(10);
  // The window is looked for by polling, because the caller is stuck in the window's own event
  // loop while it is open; this timer still fires there. A modal window of another class is passed
  // over and the wait goes on.
  QObject::connect(timer, &QTimer::timeout, [timer, waited, answer, running, test = running()] {
    if (running() != test) {
      timer->stop();
      timer->deleteLater();
      delete waited;
    } else if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
      // The timer stops before the answer is given. An answer may run an event loop of its own,
      // and a timer still active would then find the same window and answer it twice.
      timer->stop();
      timer->deleteLater();
      delete waited;
      answer(w);
    } else if (waited->elapsed() > 60000) {
      timer->stop();
      timer->deleteLater();
      delete waited;
      QFAIL("no modal window came");
    }
  });
  timer->start();
}

QStringList ErrorTexts() {
  QStringList out;
  for (const TWErrorRow &r : ErrorChannel().WErrorT())
    out << r.ErrorStr;
  return out;
}

} // namespace

class TestLifecycle : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void switches_data();
  void switches();
  void switchPassesOverBarredSupervisor();
  void closeQuery_data();
  void closeQuery();
  void closeQuestionWindow();
  void closingTheWindowRunsTheShutdown();
  void formCloseRunsEveryStep();
  void signalClosesWithoutTheQuestion();
  void formCloseBackupInDesignerMode();
  void saveDataPCExactlyOne_data();
  void saveDataPCExactlyOne();
  void dbChooser_data();
  void dbChooser();
  void dbChooserOnlyForRights100();
  void dbChooserDialogs_data();
  void dbChooserDialogs();
  void firstActivation();
  void filesReportShownOnceTheWindowIsUp_data();
  void filesReportShownOnceTheWindowIsUp();
  void firstActivationStepFails_data();
  void firstActivationStepFails();
  void firstActivationScanPeriod_data();
  void firstActivationScanPeriod();
  void blockDirFailureReported();
  void firstActivationOnSqliteProject();
  void firstActivationWithoutProject();
  void loginSwitchWithTheRealDialog_data();
  void loginSwitchWithTheRealDialog();
  void dataModuleAsksThroughTheMainForm();
  void scanTimeSpinExit();
  void fullCycleThroughMainForm();
  void portHostAnswersFromRunStateAndStatusBar();
  void expressionsThroughMainForm();
  void runningStationSavesHistoryAndStacks();
  void newProjectGetsTheDefaultFonts();
  void colorSchemasListed();
  void windowPlacementKeptInTheIni();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
};

void TestLifecycle::init() {
  // The program folder is set before a test builds anything, since the ini file, the log and the
  // history text are looked up under it. QtTest calls init() for each data row too, so no row sees
  // the files of another.
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  SetProgramDir(dir_->path());
  ErrorChannel().Clear();
}

void TestLifecycle::cleanup() {
  ErrorChannel().Clear();
  SetProgramDir(QString());
  // DmVars() is global and some tests put a data folder and a project name into it; a fresh value
  // keeps them out of the next test.
  DmVars() = TDmVars();
}

// --- Command-line switches -------------------------------------------------------------------------

void TestLifecycle::switches_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("down");
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<bool>("withAdmin");
  QTest::addColumn<QString>("password"); // "-" cancels the login
  QTest::addColumn<bool>("asked");
  QTest::addColumn<QString>("event");

  const QStringList none;
  QTest::newRow("no arguments") << none << "OnLineBtn" << none << true << "" << false << "Program start..";
  // Both words name a mode and the first one wins: the simulator button goes down and OFFLINE has
  // no effect. The simulator is also the one mode whose click reaches the port list.
  QTest::newRow("SIMULATOR then OFFLINE")
      << QStringList{"SIMULATOR", "OFFLINE"} << "SimulatorBtn" << QStringList{"SimulatorBtnClick"} << true
      << "" << false << "Program start..";
  QTest::newRow("offline in lower case")
      << QStringList{"offline"} << "OffLineBtn" << none << true << "" << false << "Program start..";
  // A first argument that names no mode leaves the choice to the second, here in mixed case. The
  // next row shows that the search ends there: a third argument is not looked at.
  QTest::newRow("restart first, Online second")
      << QStringList{"restart", "Online"} << "OnLineBtn" << none << true << "" << false << "Program start..";
  QTest::newRow("third argument ignored")
      << QStringList{"x", "y", "OFFLINE"} << "OnLineBtn" << none << true << "" << false << "Program start..";
  // The login switch is found in either of the first two places and can stand beside a mode.
  QTest::newRow("vobel second with ONLINE first") << QStringList{"ONLINE", "vobel"} << "OnLineBtn" << none
                                                  << true << "titok" << true << "Program start 100 ..";
  QTest::newRow("vobel first") << QStringList{"vobel"} << "OnLineBtn" << none << true << "titok" << true
                               << "Program start 100 ..";
  QTest::newRow("vobel without a rights-100 user")
      << QStringList{"vobel"} << "OnLineBtn" << none << false << "titok" << false << "Program start..";
  QTest::newRow("vobel wrong password")
      << QStringList{"vobel"} << "OnLineBtn" << none << true << "rossz" << true << "Program start..";
  QTest::newRow("vobel cancelled") << QStringList{"vobel"} << "OnLineBtn" << none << true << "-" << true
                                   << "Program start..";
  // The mode words are taken in any case, but the login switch must be in lower case.
  QTest::newRow("VOBEL is not the switch")
      << QStringList{"VOBEL"} << "OnLineBtn" << none << true << "titok" << false << "Program start..";
}

void TestLifecycle::switches() {
  QFETCH(QStringList, args);
  QFETCH(QString, down);
  QFETCH(QStringList, clicks);
  QFETCH(bool, withAdmin);
  QFETCH(QString, password);
  QFETCH(bool, asked);
  QFETCH(QString, event);

  TRig rig;
  // The operator has the password that the test types, so a switch that offered him would log him
  // in with rights 80 and fail the checks below.
  rig.AddUser("operátor", 80, HashPassword("titok", 1000));
  if (withAdmin) {
    rig.AddUser("főnök", 100, HashPassword("titok", 1000));
    // The second supervisor has another password. A login can therefore succeed only if the first
    // one with rights 100 was the one offered.
    rig.AddUser("másik főnök", 100, HashPassword("más", 1000));
  }
  rig.services->password = password == "-" ? std::nullopt : std::optional<QString>(password);
  rig.form->Arguments = args;
  rig.form->FormActivate();

  // The three mode buttons exclude each other, so the two that are not expected must be up.
  for (QToolButton *b :
       {Part<QToolButton>(*rig.form, "OffLineBtn"), Part<QToolButton>(*rig.form, "OnLineBtn"),
        Part<QToolButton>(*rig.form, "SimulatorBtn")})
    QCOMPARE(b->isChecked(), b->objectName() == down);
  QCOMPARE(rig.form->Run().RunMode == rmOffLine, down == "OffLineBtn");
  QStringList modeClicks;
  for (const QString &c : rig.services->calls)
    if (c.endsWith("BtnClick"))
      modeClicks << c;
  QCOMPARE(modeClicks, clicks);
  // The first user with rights 100 is asked, nobody else.
  QCOMPARE(rig.services->loginAsked, asked ? QStringList{"főnök"} : QStringList());
  QCOMPARE(rig.services->userEvents, QStringList{event});
  const bool loggedIn = event == "Program start 100 ..";
  QCOMPARE(rig.form->UserNowTRights(), loggedIn ? 100 : 0);
  QCOMPARE(rig.form->Run().Admin100, loggedIn);
  if (loggedIn)
    QCOMPARE(rig.data.UserNowT()->FieldByName("UserNev").AsString(), QStringLiteral("főnök"));
}

// A barred supervisor is never offered by the switch, whose password it may still know.
void TestLifecycle::switchPassesOverBarredSupervisor() {
  // The second round has the barred supervisor alone: then nobody is asked and the start goes on
  // with rights 0, just as in a project without a supervisor.
  for (const bool another : {true, false}) {
    TRig rig;
    rig.AddUser("tiltott főnök", 100, HashPassword("titok", 1000), true);
    if (another)
      rig.AddUser("főnök", 100, HashPassword("titok", 1000));
    rig.services->password = QStringLiteral("titok");
    rig.form->Arguments = {QStringLiteral("vobel")};
    rig.form->FormActivate();
    QCOMPARE(rig.services->loginAsked, another ? QStringList{"főnök"} : QStringList());
    QCOMPARE(rig.form->UserNowTRights(), another ? 100 : 0);
    QCOMPARE(rig.services->userEvents, QStringList{another ? QStringLiteral("Program start 100 ..")
                                                           : QStringLiteral("Program start..")});
  }
}

// --- Close question -----------------------------------------------------------------------------------

void TestLifecycle::closeQuery_data() {
  QTest::addColumn<int>("rights");
  QTest::addColumn<bool>("noCloseUnder90");
  QTest::addColumn<bool>("question");
  QTest::addColumn<QString>("answer"); // button, "title bar", or "" when no question may come
  QTest::addColumn<bool>("closes");
  QTest::addColumn<bool>("minimised");

  // NoCloseUnder90 is decided before the question. Rights below 90 only minimise the window, and
  // the next row shows that the question is not even asked then.
  QTest::newRow("rights 80, NoCloseUnder90") << 80 << true << false << "" << false << true;
  QTest::newRow("rights 80, NoCloseUnder90, question never asked")
      << 80 << true << true << "" << false << true;
  QTest::newRow("nobody logged in, NoCloseUnder90") << 0 << true << false << "" << false << true;
  // The border belongs to the allowed side: 90 may close, 80 may not.
  QTest::newRow("rights 90, NoCloseUnder90") << 90 << true << false << "" << true << false;
  QTest::newRow("rights 80, setting off") << 80 << false << false << "" << true << false;
  QTest::newRow("Igen") << 90 << true << true << "IgenBtn" << true << false;
  QTest::newRow("Nem") << 90 << true << true << "NemBtn" << false << false;
  QTest::newRow("Tálcára") << 100 << false << true << "TalcaraBtn" << false << true;
  // Closing the question by its title bar counts as yes, unlike the Enter key in the next row,
  // which takes the default button and minimises.
  QTest::newRow("title bar") << 90 << false << true << "title bar" << true << false;
  QTest::newRow("Enter takes the default Tálcára") << 90 << false << true << "enter" << false << true;
}

void TestLifecycle::closeQuery() {
  QFETCH(int, rights);
  QFETCH(bool, noCloseUnder90);
  QFETCH(bool, question);
  QFETCH(QString, answer);
  QFETCH(bool, closes);
  QFETCH(bool, minimised);

  TRig rig;
  rig.SetSetting("NoCloseUnder90", noCloseUnder90);
  rig.SetSetting("QuestionBeforeClose", question);
  rig.LogIn(rights);
  bool answered = false;
  // The answer is armed before FormCloseQuery(), which does not return while the question is open.
  // In rows without an answer no question may appear, and 'answered' stays false.
  if (!answer.isEmpty())
    AnswerModal<TCloseForm>([&](TCloseForm *f) {
      answered = true;
      if (answer == "title bar")
        f->close();
      else if (answer == "enter")
        QTest::keyClick(f, Qt::Key_Return);
      else
        f->findChild<QPushButton *>(answer)->click();
    });
  // The flag goes in as true, as a close event starts out accepted; the form only ever has to turn
  // it off.
  bool canClose = true;
  rig.form->FormCloseQuery(canClose);
  QCOMPARE(answered, !answer.isEmpty());
  QCOMPARE(canClose, closes);
  // The window system may carry out the minimising later, so the state is polled instead of read
  // once.
  QTRY_COMPARE(rig.form->isMinimized(), minimised);
}

void TestLifecycle::closeQuestionWindow() {
  TCloseForm f;
  QCOMPARE(f.windowTitle(), QStringLiteral("Program bezárása..."));
  QCOMPARE(f.Label1->text(), QStringLiteral("Valóban beakarja zárni a programot?"));
  QCOMPARE(f.NemBtn->text(), QStringLiteral("&Nem"));
  QCOMPARE(f.TalcaraBtn->text(), QStringLiteral("&Tálcára"));
  QCOMPARE(f.IgenBtn->text(), QStringLiteral("&Igen"));
  QVERIFY(f.TalcaraBtn->isDefault());
  QString helped;
  f.FormHelp = [&](const QString &k) { helped = k; };
  // F1 passes the window's own topic to the FormHelp callback, so the question can be tested
  // without a help window.
  QTest::keyClick(&f, Qt::Key_F1);
  QCOMPARE(helped, QStringLiteral("programbezárása"));
}

void TestLifecycle::closingTheWindowRunsTheShutdown() {
  TRig rig;
  rig.LogIn(80);
  rig.SetSetting("NoCloseUnder90", true);
  rig.form->show();
  // A refused close must leave FInFormClose off, because the window is only minimised and the
  // station keeps running.
  QVERIFY(!rig.form->close());
  QVERIFY(!rig.form->Run().FInFormClose);
  rig.form->showNormal();
  rig.LogIn(90);
  QVERIFY(rig.form->close());
  QVERIFY(rig.form->Run().FInFormClose);
  QCOMPARE(rig.services->userEvents.last(), QStringLiteral("Program bezárás"));
  // This is the order in which the connections are closed, with the project's own "Connection" as
  // the last one.
  QCOMPARE(rig.data.closed, (QStringList{"ConnectData", "ConnectGraph", "BlockConnection", "ClipConnection",
                                         "UndoConnection", "Connection"}));
}

// --- Shutdown ---------------------------------------------------------------------------------------

void TestLifecycle::formCloseRunsEveryStep() {
  TRig rig;
  // The failures are switched on after the rig is built, so construction and table set-up run
  // normally and only the shutdown meets them.
  rig.data.throwing = true;
  rig.services->throwing = true;
  // The backup belongs to the designer mode; with the action unchecked its step would not run and
  // its line would be missing from the list below.
  Part<QAction>(*rig.form, "TervezoMod")->setChecked(true);
  rig.form->Timer1()->start();
  Part<QTimer>(*rig.form, "EventRefreshTimer")->start(1000);
  rig.form->FormClose();

  QVERIFY(rig.form->Run().FInFormClose);
  QVERIFY(!rig.form->Timer1()->isActive());
  QVERIFY(!Part<QTimer>(*rig.form, "EventRefreshTimer")->isActive());
  QVERIFY(rig.form->Screens().Lists().MapTables.empty());
  QVERIFY(!rig.form->Screens().Lists().TrendControlsT);
  // Every step ran and reported its own failure in order; the ports' failure is not reported.
  const QStringList expected = {"Hiba a timerek leállításakor. hibás hang",
                                "Hiba a pagecontrol leállításakor. hibás lapváltás",
                                "Hiba a GSM modem leállításakor. hibás gsm",
                                "Hiba a backup fájl mentésekor. hibás mentés",
                                "Hiba user event mentésekor. hibás esemény",
                                "Hiba az adat adatbázis bezárásakor. nem zárható ConnectData",
                                "Hiba a graph adatbázis bezárásakor. nem zárható ConnectGraph",
                                "Hiba a block adatbázis bezárásakor. nem zárható BlockConnection",
                                "Hiba a clip adatbázis bezárásakor. nem zárható ClipConnection",
                                "Hiba az undo adatbázis bezárásakor. nem zárható UndoConnection",
                                "Hiba a terv adatbázis bezárásakor. nem zárható Connection",
                                "Hiba az űrlap filter leállításakor. hibás frxUrlapFilterT",
                                "Hiba az űrlap tábla leállításakor. hibás frxUrlapTableT",
                                "Hiba az űrlap leállításakor. hibás frxUrlapT"};
  QCOMPARE(ErrorTexts(), expected);
  QVERIFY(rig.services->calls.contains("ClearPortPlcList"));
}

// A termination signal while a dialog is open: the dialog is cancelled, the close question is not
// asked (nor does a low right refuse), and every close step runs.
void TestLifecycle::signalClosesWithoutTheQuestion() {
  // The line about the signal is read back from the log file at the end, so the LOG folder has to
  // exist before anything is reported.
  QVERIFY(QDir(dir_->path()).mkpath("LOG"));
  TRig rig;
  rig.SetSetting("QuestionBeforeClose", true);
  rig.SetSetting("NoCloseUnder90", true);
  rig.form->FormActivate();
  // As in the program: the application's loop runs, a dialog is open in it, the signal comes.
  int dialogResult = -1;
  // The zero timers run only once an event loop does. The first fires inside exec() below and
  // opens the dialog; the second was set before open.exec() and fires in the dialog's own loop, so
  // the signal arrives while the dialog is open.
  QTimer::singleShot(0, rig.form.get(), [&] {
    QDialog open(rig.form.get());
    QTimer::singleShot(0, rig.form.get(), [&] { rig.form->CloseBySignal("SIGTERM"); });
    dialogResult = open.exec();
  });
  // exec() returns only if CloseBySignal() also ends the application's loop; rejecting the dialog
  // alone would leave the test running.
  QCOMPARE(QCoreApplication::exec(), 0);
  QCOMPARE(dialogResult, int(QDialog::Rejected));
  QVERIFY(rig.form->Run().FInFormClose);
  QVERIFY(!rig.form->Timer1()->isActive());
  QCOMPARE(rig.services->userEvents.last(), QStringLiteral("Program bezárás"));
  QCOMPARE(rig.data.closed.last(), QStringLiteral("Connection"));
  QFile log(TErrorChannel::LogFileName(QDateTime::currentDateTime()));
  QVERIFY(log.open(QIODevice::ReadOnly));
  QVERIFY(log.readAll().contains("Program leállítás jelre: SIGTERM"));
  // A second signal while closing changes nothing.
  rig.form->CloseBySignal("SIGINT");
  QCOMPARE(rig.services->userEvents.count("Program bezárás"), 1);
}

void TestLifecycle::formCloseBackupInDesignerMode() {
  // The folder ends in a slash because it is put directly before the project name: the folder, "/"
  // and "Tarvindo.db" give the path expected below.
  DmVars().DataDir = dir_->path() + "/";
  DmVars().ProjectDbName = "Tarvindo.db";
  const QString project = dir_->path() + "/Tarvindo.db";
  {
    TRig rig;
    rig.form->FormClose();
    // The fake answers a backup as failed by default, so an attempted backup would leave a message
    // here; the empty list shows that none was tried.
    QVERIFY(ErrorTexts().isEmpty()); // outside designer mode nothing is backed up
  }
  for (bool ok : {true, false}) {
    ErrorChannel().Clear();
    TRig rig;
    rig.services->backupOk = ok;
    Part<QAction>(*rig.form, "TervezoMod")->setChecked(true);
    rig.form->FormClose();
    // The ".1" comes from the fake backup, which appends it to the file it is given. So the
    // message proves that the project file was passed on.
    QCOMPARE(ErrorTexts(),
             QStringList{(ok ? "Adatbázis mentés: " : "Adatbázis mentés sikertelen: ") + project + ".1"});
  }
}

// --- The saving computer --------------------------------------------------------------------------

void TestLifecycle::saveDataPCExactlyOne_data() {
  QTest::addColumn<QList<bool>>("marks");
  QTest::addColumn<QString>("how"); // "ok", "cancel", "title bar"
  QTest::addColumn<QString>("message");

  QTest::newRow("two marked, OK") << QList<bool>{true, true, false} << "ok"
                                  << "Több PC van kijelölve. Csak egy lehet.";
  QTest::newRow("two marked, Mégse") << QList<bool>{true, true} << "cancel"
                                     << "Több PC van kijelölve. Csak egy lehet.";
  QTest::newRow("none marked, OK") << QList<bool>{false, false} << "ok"
                                   << "Nincs PC kijelölve. Egyet ki kell jelölni.";
  QTest::newRow("none marked, title bar") << QList<bool>{false} << "title bar"
                                          << "Nincs PC kijelölve. Egyet ki kell jelölni.";
  QTest::newRow("one marked, OK") << QList<bool>{false, true} << "ok"
                                  << "";
  QTest::newRow("one marked, Mégse") << QList<bool>{true, false} << "cancel"
                                     << "";
}

void TestLifecycle::saveDataPCExactlyOne() {
  QFETCH(QList<bool>, marks);
  QFETCH(QString, how);
  QFETCH(QString, message);

  TConnection conn("Connection");
  conn.SetConnectionString("Driver=QSQLITE;Data Source=" + dir_->filePath("Tarvindo.db"));
  conn.Open();
  // The form needs just this table, so a bare SQLite file with the three columns is enough and no
  // data module is started.
  conn.Exec(
      "CREATE TABLE SetByPC (ID INTEGER PRIMARY KEY AUTOINCREMENT, SaveData INTEGER, PcName VARCHAR(20))");
  for (int i = 0; i < marks.size(); ++i)
    conn.Exec("INSERT INTO SetByPC (SaveData, PcName) VALUES (?, ?)",
              {marks[i] ? 1 : 0, QString("PC%1").arg(i + 1)});

  TSaveDataPCForm form(&conn);
  QCOMPARE(form.windowTitle(), QStringLiteral("Adatmentés kiválasztása"));
  QCOMPARE(form.OkBtn->text(), QStringLiteral("OKÉ"));
  QCOMPARE(form.CancelBtn->text(), QStringLiteral("Mégse"));
  QCOMPARE(form.PCGrid->model()->rowCount(), int(marks.size()));
  form.show();
  QString shown;
  // The message box is armed only when the number of marks is wrong. With one mark the window must
  // close without asking.
  if (!message.isEmpty())
    AnswerModal<QMessageBox>([&](QMessageBox *box) {
      shown = box->text();
      box->accept();
    });
  if (how == "ok")
    form.OkBtn->click();
  else if (how == "cancel")
    form.CancelBtn->click();
  else
    form.close();
  QCOMPARE(shown, message);
  // Until exactly one computer is marked, no way out is accepted: neither OK, nor Mégse, nor the
  // title bar closes the window.
  QCOMPARE(form.isVisible(), !message.isEmpty());
  if (message.isEmpty())
    QCOMPARE(form.result(), how == "ok" ? int(QDialog::Accepted) : int(QDialog::Rejected));

  if (!message.isEmpty()) {
    // Mark exactly one and confirm: the window closes and the choice is stored.
    for (form.SetByPCT->First(); !form.SetByPCT->Eof(); form.SetByPCT->Next()) {
      // Each row is written, not only the chosen one, so earlier marks are cleared as well.
      // RecNo() is 0 on the first row: marks of 1, 1, 0 become 1, 0, 0.
      form.SetByPCT->Edit();
      form.SetByPCT->FieldByName("SaveData").SetAsBoolean(form.SetByPCT->RecNo() == 0);
      form.SetByPCT->Post();
    }
    form.OkBtn->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The count is read from the database and not from the window, to show that the choice was
    // really stored.
    QSqlQuery q = conn.Exec("SELECT COUNT(*) FROM SetByPC WHERE SaveData <> 0");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
  }
}

// --- Database chooser ------------------------------------------------------------------------------

void TestLifecycle::dbChooser_data() {
  QTest::addColumn<QString>("chosen"); // relative to the temporary folder; "" cancels
  QTest::addColumn<int>("answer");     // the warning's answer, 0 when none may come
  QTest::addColumn<QString>("path");   // expected ini values, "" when untouched
  QTest::addColumn<QString>("name");

  QTest::newRow("cancelled") << "" << 0 << ""
                             << "";
  QTest::newRow("data file, No") << "Kazan_Data.db" << int(QMessageBox::No) << ""
                                 << "";
  QTest::newRow("data file, Yes") << "Kazan_Data.db" << int(QMessageBox::Yes) << "/"
                                  << "Kazan_Data.db";
  // The name needs no extension, underscore or capital to be taken for a data file; "data" in it
  // is enough to bring up the warning.
  QTest::newRow("data file in lower case") << "kazandata" << int(QMessageBox::No) << ""
                                           << "";
  QTest::newRow("same file") << "Tarvindo.db" << 0 << ""
                             << "";
  // The missing extension is added before the comparison: "Tarvindo" becomes "Tarvindo.db", which
  // is the open project, so nothing is written.
  QTest::newRow("same file without extension") << "Tarvindo" << 0 << ""
                                               << "";
  // The choice is split in two for the ini file: the folder with its closing slash goes to Path
  // and the name, completed to "Uj.db", to Name.
  QTest::newRow("other folder, no extension") << "masik/Uj" << 0 << "/masik/"
                                              << "Uj.db";
  // Nothing is left of the name without its extension, so the choice is dropped like a cancelled
  // one.
  QTest::newRow("only an extension") << ".db" << 0 << ""
                                     << "";
}

void TestLifecycle::dbChooser() {
  QFETCH(QString, chosen);
  QFETCH(int, answer);
  QFETCH(QString, path);
  QFETCH(QString, name);

  DmVars().DataDir = dir_->path() + "/";
  DmVars().ProjectDbName = "Tarvindo.db";
  TRig rig;
  rig.LogIn(100);
  // An empty text is how the chooser reports a cancel, so the folder must not be put in front of
  // it.
  rig.services->chosenDb = chosen.isEmpty() ? QString() : dir_->filePath(chosen);
  QString warning;
  if (answer)
    AnswerModal<QMessageBox>([&](QMessageBox *box) {
      warning = box->text();
      box->button(QMessageBox::StandardButton(answer))->click();
    });
  rig.form->DbNameLabelClick(Part<QAction>(*rig.form, "LoadDb"));
  QCOMPARE(rig.services->chooserCalls, 1);
  if (answer)
    QCOMPARE(warning,
             QStringLiteral("Ez úgy néz ki mintha egy adat fájl volna. Biztos hogy ezt akarod megnyitni?"));
  const TIniFile ini(ProgramIniPath());
  // The default given to ReadString() is empty, so an entry that was never written matches the
  // rows that expect no change.
  QCOMPARE(ini.ReadString("Database", "Path", ""), path.isEmpty() ? QString() : dir_->path() + path);
  QCOMPARE(ini.ReadString("Database", "Name", ""), name);
}

void TestLifecycle::dbChooserDialogs_data() {
  QTest::addColumn<bool>("newDb");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("chosen"); // in the project folder
  QTest::newRow("Új adatbázis, a new name") << true << "UjProjekt"
                                            << "Új adatbázis"
                                            << "UjProjekt.db";
  // The name of an existing project is accepted too, without a question about replacing it: the
  // result is the path, and 'boxes' has to stay empty.
  QTest::newRow("Új adatbázis, a project that is there") << true << "Tarvindo.db"
                                                         << "Új adatbázis"
                                                         << "Tarvindo.db";
  QTest::newRow("Beolvas") << false << "Tarvindo.db"
                           << "Adatbázis megnyitása"
                           << "Tarvindo.db";
}

// The chooser's own file dialogs, a name given and Enter pressed as a user does: a new project
// takes a name that no file has yet.
void TestLifecycle::dbChooserDialogs() {
  QFETCH(bool, newDb);
  QFETCH(QString, typed);
  QFETCH(QString, title);
  QFETCH(QString, chosen);
  const QString folder = dir_->path() + QLatin1Char('/');
  {
    // An empty file is enough, since the dialogs only look at names. The block closes it before a
    // dialog lists the folder.
    QFile project(folder + "Tarvindo.db");
    QVERIFY(project.open(QIODevice::WriteOnly));
  }
  TMainForm form;
  TBasicShellServices shell(form.Context(), form);
  QString shownTitle;
  QStringList boxes;
  // A dialog that refused the name stays, under its message: both are closed.
  QTimer closer;
  closer.setInterval(20);
  // This timer keeps a refused name from hanging the test. It notes the text of a message box,
  // rejects whatever dialog is on top, and stops once no dialog is left.
  connect(&closer, &QTimer::timeout, [&] {
    QWidget *open = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(open))
      boxes << box->text();
    if (auto *dialog = qobject_cast<QDialog *>(open))
      dialog->reject();
    else
      closer.stop();
  });
  AnswerModal<QFileDialog>([&](QFileDialog *dialog) {
    shownTitle = dialog->windowTitle();
    // "fileNameEdit" is the object name of the input field in Qt's own file dialog, so the test
    // depends on that dialog being used and not one of the platform.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // Set rather than typed: the completer's list would take the Enter of a quick typist.
    name->setText(typed);
    // The closer starts only now; running earlier, it would reject the file dialog before the name
    // was entered.
    closer.start();
    QTest::keyClick(name, Qt::Key_Return);
  });
  const QString result = shell.ChooseDbFile(folder, newDb ? QString() : QStringLiteral("Tarvindo.db"), newDb);
  QCOMPARE(shownTitle, title);
  QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
  QCOMPARE(result, folder + chosen);
}

void TestLifecycle::dbChooserOnlyForRights100() {
  // The rights must be exactly 100: 99 is too low, and 101 is refused as well.
  for (int rights : {0, 90, 99, 101}) {
    TRig rig;
    rig.LogIn(rights);
    rig.services->chosenDb = dir_->filePath("Uj.db");
    rig.form->DbNameLabelClick(Part<QLabel>(*rig.form, "DbNameLabel"));
    QCOMPARE(rig.services->chooserCalls, 0);
  }
  // A refused click must not write settings, and in this fresh folder that means the ini file was
  // not even created.
  QVERIFY(!QFile::exists(ProgramIniPath()));
}

// --- First activation -------------------------------------------------------------------------------

void TestLifecycle::filesReportShownOnceTheWindowIsUp_data() {
  QTest::addColumn<QString>("repairs"); // what the start before the restart repaired
  QTest::addColumn<QString>("damage");  // a damaged file found by this start
  QTest::addColumn<QString>("shown");
  const QString repaired = QStringLiteral("Az adatbázis javítva: /adat/TarvindoData.db | A sérült fájl "
                                          "biztonsági másolata: /adat/BACKUP/TarvindoData1.db");
  const QString damaged = QStringLiteral("A projekt adatbázisa sérült: /adat/Tarvindo.db\r\rIndítsa újra.");
  QTest::newRow("repairs before the restart") << repaired << "" << repaired;
  QTest::newRow("damage found by the start") << "" << damaged << damaged;
  QTest::newRow("both: the repairs") << repaired << damaged << repaired;
}

// What became of the database files is on the error line once the start-up is done, whatever was
// reported after it meanwhile; the repairs were logged by the start that made them.
void TestLifecycle::filesReportShownOnceTheWindowIsUp() {
  QFETCH(QString, repairs);
  QFETCH(QString, damage);
  QFETCH(QString, shown);
  TRig rig;
  rig.services->repairReport = repairs;
  if (!damage.isEmpty())
    ErrorChannel().ReportDamage(damage);
  // This message takes the error line before the activation. The report on the files has to
  // replace it there, or the operator would not see what happened to the database.
  rig.form->WErrorInfo(QStringLiteral("Utána jött üzenet"));
  rig.form->FormActivate();
  QCOMPARE(Part<TErrorLine>(*rig.form, "ErrorInfo")->text(), shown);
  // The repair text is only shown. Were it reported again as an error, it would stand in the log
  // twice, once for each start.
  QVERIFY(repairs.isEmpty() || !ErrorTexts().contains(repairs));
}

void TestLifecycle::firstActivation() {
  {
    // The block closes the file, and so writes its bytes out, before the first activation loads it
    // into the history page.
    QFile history(ProgramPath("History.txt"));
    QVERIFY(history.open(QIODevice::WriteOnly));
    history.write("v1.0 első kiadás");
  }
  TRig rig;
  QVERIFY(LogoBox);
  // The picture is the program's own resource, built into it.
  QVERIFY(!LogoBox->Image1->pixmap().isNull());
  QCOMPARE(LogoBox->Maker->text(), QStringLiteral("A Tarvindo fejlesztői"));
  QList<QPair<QString, int>> splash;
  SetLogoBoxHook([&](const QString &text, int steps) { splash.append({text, steps}); });
  // 0.04 s would be 40 ms; the scan period has a floor of 100 ms, which is what the check below
  // expects.
  rig.SetSetting("ScanTimeSec", 0.04);
  // Three monitors are set but the fake reports two, so a window may open only on the second: the
  // first belongs to the main form, and the third does not exist.
  rig.SetSetting("Monitors", 3);
  rig.services->monitors = 2;
  QVERIFY(rig.Settings().FieldByName("RestartHours").IsNull());
  QVERIFY(rig.Settings().FieldByName("Zoom").IsNull());
  TDataSet &grafikon = *rig.data.GrafikonT();
  // The four rows try the rules for the tabs: a plain name, an empty name that turns into "ID:2",
  // a tree root that gets no tab, and one more plain name after it.
  for (const auto &[name, root] :
       {std::pair{"Első", false}, {"", false}, {"Gyökér", true}, {"Negyedik", false}}) {
    grafikon.Append();
    grafikon.FieldByName("Grafikon").SetAsString(QString::fromUtf8(name));
    grafikon.FieldByName("OnlyTreeRoot").SetAsBoolean(root);
    grafikon.Post();
  }
  TDataSet &maps = *rig.data.MapsT();
  // A map opens by itself only if both flags are set, which holds for the first and the fourth row
  // and gives the popups 1 and 4. All four still get a map table.
  for (const auto &[popup, noClose] : {std::pair{true, true}, {true, false}, {false, true}, {true, true}}) {
    maps.Append();
    maps.FieldByName("OnlyPopup").SetAsBoolean(popup);
    maps.FieldByName("NoClosePopup").SetAsBoolean(noClose);
    maps.Post();
  }

  rig.form->FormActivate();

  const QList<QPair<QString, int>> expectedSplash = {
      {"GSM soros port nyitás", 4},      {"Beszéd motor létrehozása", 3}, {"PLC felület létrehozása", 5},
      {"Térkép elemek betöltése...", 3}, {"Térkép beállítása...", 1},     {"Grafikon betöltése...", 1}};
  QCOMPARE(splash, expectedSplash);
  QVERIFY(!LogoBox); // freed at the end
  // The first three scan cycles are to skip saving; the counter is set here and its effect is seen
  // in fullCycleThroughMainForm().
  QCOMPARE(rig.form->Run().SkipSave, 3);
  QCOMPARE(rig.form->ScanCycle()->ScanPeriod(), 100);
  QVERIFY(rig.form->Timer1()->isActive());
  QCOMPARE(rig.Settings().FieldByName("RestartHours").AsInteger(), 72);
  QCOMPARE(rig.Settings().FieldByName("PlcStatError").AsFloat(), 90.0);
  QCOMPARE(rig.Settings().FieldByName("Zoom").AsInteger(), 100);
  QVERIFY(!rig.services->calls.join(",").contains("SetZoom")); // already at 100 %
  QCOMPARE(rig.services->monitorForms, QList<int>{2});
  QCOMPARE(rig.services->calls.count("CreatePLCList"), 1);
  QCOMPARE(rig.services->calls.count("LookSaveData"), 1);
  QCOMPARE(rig.services->userEvents, QStringList{"Program start.."});
  // Trend tabs: the first row always, later ones unless tree roots, "ID:" for a missing name.
  QStringList tabs;
  for (int i = 0; i < Part<QTabBar>(*rig.form, "GrafikonPages")->count(); ++i)
    tabs << Part<QTabBar>(*rig.form, "GrafikonPages")->tabText(i);
  QCOMPARE(tabs, (QStringList{"Első", "ID:2", "Negyedik"}));
  QCOMPARE(rig.form->Screens().Lists().MapTables.size(), std::size_t(4));
  QCOMPARE(rig.services->popups, (QList<int>{1, 4}));
  QVERIFY(Part<QTabWidget>(*rig.form, "Pages")->isEnabled());
  QCOMPARE(Part<QTabWidget>(*rig.form, "Pages")->currentWidget(), Part<QWidget>(*rig.form, "NevjegyTab"));
  QCOMPARE(Part<QTextEdit>(*rig.form, "HistoryEdit")->toPlainText(), QStringLiteral("v1.0 első kiadás"));
  QCOMPARE(rig.form->Run().BlockDir, ProgramPath("Blocks"));
  QVERIFY(QFileInfo(rig.form->Run().BlockDir).isDir());
  QCOMPARE(rig.form->Run().TelefonSzabad, 1);
  // Identifiers may hold points and the accented letters of the Hungarian code page.
  const QString literals = ExtraVarNameLiterals();
  QVERIFY(rig.form->Calc.VarNameLiterals().endsWith(literals));
  // One point and the 128 characters with the codes 128 to 255 make 129. A code c therefore stands
  // at 1 + c - 128: 0xF5 is 245 and falls on index 118.
  QCOMPARE(literals.size(), 129);
  QVERIFY(literals.startsWith('.'));
  QCOMPARE(literals.at(1 + 0xF5 - 128), QChar(u'ő'));
  QCOMPARE(literals.at(1 + 0xDB - 128), QChar(u'Ű'));
  QVERIFY(ErrorTexts().isEmpty());

  // Later activations only refresh the start time.
  const QDateTime first = rig.form->Run().StartUpTime;
  // The start time is compared with "later than", so the clock has to move on by at least a
  // millisecond between the two activations.
  QTest::qWait(5);
  rig.form->FormActivate();
  QVERIFY(rig.form->Run().StartUpTime > first);
  QCOMPARE(rig.services->calls.count("CreatePLCList"), 1);
  QCOMPARE(rig.services->userEvents.size(), 1);
}

void TestLifecycle::firstActivationStepFails_data() {
  // 'call' is the name that a fake passes to FailAt(), so it must match the text used there letter
  // for letter; otherwise nothing fails and the report is missing.
  QTest::addColumn<QString>("call");
  QTest::addColumn<QString>("report");
  QTest::newRow("PLC lists") << "CreatePLCList"
                             << "Hiba a PLC felület létrehozásakor. hibás CreatePLCList";
  QTest::newRow("user event of the start") << "LogUserEvent"
                                           << "Hiba a belépéskor. hibás LogUserEvent";
  QTest::newRow("map trees") << "CreateTree"
                             << "Hiba a térkép fák és lapok létrehozásakor. hibás CreateTree";
  QTest::newRow("PLC system variables") << "SetPlcErrors"
                                        << "Hiba a jogosultságok beállításakor. hibás SetPlcErrors";
  QTest::newRow("map tables") << "CreateMapTable"
                              << "Hiba a térkép táblák betöltésekor. hibás CreateMapTable";
  QTest::newRow("saving computer") << "LookSaveData"
                                   << "Hiba az adatmentő számítógép kiválasztásakor. hibás LookSaveData";
}

// A step of the first activation that fails is reported with its own text, and the start-up goes
// on to the scan: the saving computer is chosen, the timer runs, the splash box goes.
void TestLifecycle::firstActivationStepFails() {
  QFETCH(QString, call);
  QFETCH(QString, report);
  TRig rig;
  rig.services->failAt = call;
  TDataSet &maps = *rig.data.MapsT();
  // The map tables are created per map, so without a row CreateMapTable() would not be called and
  // its failure could not be tested.
  maps.Append();
  maps.Post();
  QSignalSpy completed(rig.form.get(), &TMainForm::StartUpCompleted);
  rig.form->FormActivate();
  // The whole list is compared: a failed step gives one report and drags no other step down with
  // it.
  QCOMPARE(ErrorTexts(), QStringList{report});
  QVERIFY(rig.form->FirstActivationDone());
  // The fake records this call before it throws, so the count is 1 even in the row where choosing
  // the saving computer is itself the failing step.
  QCOMPARE(rig.services->calls.count("LookSaveData"), 1);
  QVERIFY(rig.form->Timer1()->isActive());
  QVERIFY(Part<QTabWidget>(*rig.form, "Pages")->isEnabled());
  QCOMPARE(rig.Settings().FieldByName("RestartHours").AsInteger(), 72);
  QVERIFY(!LogoBox);
  QCOMPARE(completed.count(), 1);
}

void TestLifecycle::firstActivationScanPeriod_data() {
  QTest::addColumn<double>("seconds");
  QTest::addColumn<int>("ms");
  // The period is the setting times 1000, but at least 100 ms: 0.04 gives 40 and is raised to 100,
  // while 0.55 gives 550.
  QTest::newRow("0.04") << 0.04 << 100;
  QTest::newRow("0.55") << 0.55 << 550;
  QTest::newRow("2") << 2.0 << 2000;
}

void TestLifecycle::firstActivationScanPeriod() {
  QFETCH(double, seconds);
  QFETCH(int, ms);
  TRig rig;
  rig.SetSetting("ScanTimeSec", seconds);
  rig.SetSetting("RestartHours", 24);
  rig.SetSetting("PlcStatError", 50.0);
  // A zoom other than 100 % has to reach the screens; firstActivation() covers the other side,
  // where no SetZoom call is made.
  rig.SetSetting("Zoom", 150);
  rig.form->FormActivate();
  QCOMPARE(rig.form->ScanCycle()->ScanPeriod(), ms);
  // Settings that were given stay as they are; the zoom is applied.
  QCOMPARE(rig.Settings().FieldByName("RestartHours").AsInteger(), 24);
  QCOMPARE(rig.Settings().FieldByName("PlcStatError").AsFloat(), 50.0);
  QVERIFY(rig.services->calls.contains("SetZoom 150"));
}

void TestLifecycle::blockDirFailureReported() {
  // A plain file stands where the parent folder should be, so the folder "Blocks" cannot be
  // created below it, whatever rights the account has.
  QFile blocker(dir_->filePath("fájl"));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString bad = dir_->filePath("fájl/Blocks");
  QVERIFY(TIniFile(ProgramIniPath()).WriteString("Block", "Dir", bad));
  TRig rig;
  rig.form->FormActivate();
  // The folder from the ini file is kept as it was given although it could not be created.
  QCOMPARE(rig.form->Run().BlockDir, bad);
  QVERIFY(ErrorTexts().contains("A block könyvtár nem hozható létre. " + bad));
  QVERIFY(rig.form->Timer1()->isActive()); // the start-up went on
}

void TestLifecycle::firstActivationOnSqliteProject() {
  TDm dm;
  dm.Connection.SetConnectionString("Driver=QSQLITE;Data Source=" + dir_->filePath("Tarvindo.db"));
  dm.ConnectData.SetConnectionString("Driver=QSQLITE;Data Source=" + dir_->filePath("TarvindoData.db"));
  dm.Connection.Open();
  dm.ConnectData.Open();
  // These tables are opened by the test because the data module's own start-up is not run here.
  for (const char *table : {"SettingsT", "UserT", "MapsT", "GrafikonT"})
    QVERIFY2(OpenTable(dm.Table(table)), table);
  TDataSet &settings = dm.DataSet("SettingsT");
  // The new project has no settings row yet. Only two fields are filled in, so the others are left
  // for the activation to complete.
  settings.Append();
  settings.FieldByName("ScanTimeSec").SetAsFloat(0.55);
  settings.FieldByName("NoCloseUnder90").SetAsBoolean(true);
  settings.Post();
  TDataSet &userNow = dm.DataSet("UserNowT");
  // UserNowT gets one empty row, the place of the logged-in user. With its rights unset nobody
  // counts as logged in, which the close check at the end uses.
  userNow.Open();
  userNow.Append();
  userNow.Post();

  TDmData data(dm);
  TTestServices recorder;
  TTestServices *services = &recorder;
  TMainForm form;
  AttachFakes(form, recorder);
  form.Arguments = QStringList{"Simulator"};
  form.SetData(&data);
  form.FormActivate();
  // The test runs no scan, so the timer is stopped as soon as the activation has started it.
  form.Timer1()->stop();

  QCOMPARE(form.ScanCycle()->ScanPeriod(), 550);
  QVERIFY(Part<QToolButton>(form, "SimulatorBtn")->isChecked());
  // The test did not open this table itself; the activation has to do so.
  QVERIFY(dm.DataSet("PlcT").Active());
  QCOMPARE(services->userEvents, QStringList{"Program start.."});
  // The start-up's defaults reach the project file.
  QSqlQuery q = dm.Connection.Exec("SELECT RestartHours, PlcStatError, Zoom FROM Settings");
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 72);
  QCOMPARE(q.value(1).toDouble(), 90.0);
  QCOMPARE(q.value(2).toInt(), 100);

  // Nobody logged in and NoCloseUnder90 on: the window stays.
  bool canClose = true;
  form.FormCloseQuery(canClose);
  QVERIFY(!canClose);
  form.FormClose();
  QVERIFY(!dm.Connection.Connected());
  QVERIFY(!dm.ConnectData.Connected());
  QVERIFY(ErrorTexts().isEmpty());
}

// The project file is no database: after the data module's one message the window comes up as
// the command line asks, with nothing more to report.
void TestLifecycle::firstActivationWithoutProject() {
  QVERIFY(QDir(dir_->path()).mkpath("ADAT"));
  QVERIFY(QDir(dir_->path()).mkpath("LOG"));
  {
    // The file exists but is no SQLite database, so opening it fails in another way than a missing
    // file, which the start-up would create.
    QFile garbage(dir_->filePath("ADAT/Tarvindo.db"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("nem adatbázis\n").repeated(100));
  }
  TDm dm;
  TStartUpHooks hooks;
  // The start-up waits through this hook; with an empty function the test does not have to sit the
  // pauses out.
  hooks.Pause = [](int) {};
  // The data module reports that it is ready even though the project could not be opened, and the
  // main form is built on it all the same.
  QVERIFY(DataModuleCreate(dm, hooks));
  QCOMPARE(ErrorTexts().size(), 1);
  QVERIFY(ErrorTexts()[0].startsWith("Az adatbázis nem nyitható meg!"));
  TDmData data(dm);
  TMainForm form;
  form.Arguments = QStringList{"SIMULATOR"};
  form.SetData(&data);
  form.FormActivate();
  QVERIFY(form.FirstActivationDone());
  QVERIFY(Part<QToolButton>(form, "SimulatorBtn")->isChecked());
  QVERIFY(Part<QTabWidget>(form, "Pages")->isEnabled());
  QVERIFY(form.Timer1()->isActive());
  form.FormClose();
  // Still the one message from the data module: neither the activation nor the shutdown may add
  // errors about tables that could not be opened.
  QCOMPARE(ErrorTexts().size(), 1);
}

void TestLifecycle::loginSwitchWithTheRealDialog_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("rights");
  QTest::addColumn<bool>("display");
  QTest::newRow("vobel") << QStringList{"vobel"} << "Indulo-Jelszo-7" << 100 << true;
  QTest::newRow("SIMULATOR vobel") << QStringList{"SIMULATOR", "vobel"} << "Indulo-Jelszo-7" << 100 << true;
  QTest::newRow("wrong password") << QStringList{"SIMULATOR", "vobel"} << "rossz" << 0 << true;
  // Nobody could see the dialog: the start-up goes on without it, nobody logged in.
  QTest::newRow("no display") << QStringList{"SIMULATOR", "vobel"} << "" << 0 << false;
}

// The program's own login dialog, on a project that the start-up created with its supervisor.
void TestLifecycle::loginSwitchWithTheRealDialog() {
  QFETCH(QStringList, args);
  QFETCH(QString, typed);
  QFETCH(int, rights);
  QFETCH(bool, display);
  QVERIFY(QDir(dir_->path()).mkpath("LOG"));
  TIniFile ini(ProgramIniPath());
  // The start-up creates the first supervisor from these two entries, so they have to be in the
  // ini file before DataModuleCreate() runs.
  ini.WriteString("Installation", "InitialAdminUser", "felugyelo");
  ini.WriteString("Installation", "InitialAdminPassword", "Indulo-Jelszo-7");
  TDm dm;
  TStartUpHooks hooks;
  hooks.Pause = [](int) {};
  QVERIFY(DataModuleCreate(dm, hooks));
  TDmData data(dm);
  TMainForm form;
  form.Arguments = args;
  // ConsoleOnly tells the form that nobody could answer a dialog. It is set before the activation,
  // which is when the switch is carried out.
  form.Run().ConsoleOnly = !display;
  form.SetData(&data);
  QString asked;
  // In the row without a display no answer is armed; a dialog that opened there would block the
  // activation.
  if (display)
    AnswerModal<QInputDialog>([&](QInputDialog *d) {
      asked = d->labelText();
      d->setTextValue(typed);
      d->accept();
    });
  form.FormActivate();
  // The scan has to start whatever the login gave, also after a wrong password.
  QVERIFY(form.Timer1()->isActive());
  form.Timer1()->stop();
  QCOMPARE(asked, display ? QStringLiteral("felugyelo jelszava:") : QString());
  QCOMPARE(form.UserNowTRights(), rights);
  form.FormClose();
}

void TestLifecycle::dataModuleAsksThroughTheMainForm() {
  TRig rig;
  // The host is what the data module talks to; it passes splash texts, questions and the database
  // chooser on to the main form.
  TMainFormDmHost host(*rig.form);
  QList<QPair<QString, int>> splash;
  SetLogoBoxHook([&](const QString &text, int steps) { splash.append({text, steps}); });
  host.SetInf("Adatbázis megnyitása", 3);
  QCOMPARE(splash, (QList<QPair<QString, int>>{{"Adatbázis megnyitása", 3}}));
  for (auto answer : {QMessageBox::Yes, QMessageBox::No}) {
    QString asked;
    AnswerModal<QMessageBox>([&](QMessageBox *box) {
      asked = box->text();
      box->button(answer)->click();
    });
    QCOMPARE(host.AskYesNo("Az adat adatbázis nem nyitható meg.\rJavítsam?"), answer == QMessageBox::Yes);
    // The data module's messages separate lines with a carriage return, and the message box has to
    // get line feeds in their place.
    QCOMPARE(asked, QStringLiteral("Az adat adatbázis nem nyitható meg.\nJavítsam?"));
  }
  // The chooser with no sender: only a user with rights 100 gets it.
  host.DbNameLabelClick();
  QCOMPARE(rig.services->chooserCalls, 0);
  rig.LogIn(100);
  host.DbNameLabelClick();
  QCOMPARE(rig.services->chooserCalls, 1);
}

// --- Scan cycle -------------------------------------------------------------------------------------

void TestLifecycle::scanTimeSpinExit() {
  TRig rig;
  rig.SetSetting("ScanTimeSec", 1.0);
  rig.form->FormActivate();
  QCOMPARE(rig.form->ScanCycle()->ScanPeriod(), 1000);
  QCOMPARE(Part<QDoubleSpinBox>(*rig.form, "ScanTimeSpin")->value(), 1.0);

  // Leaving the field without a change: the table is not being edited, the period stays.
  rig.SetSetting("ScanTimeSec", 3.0); // posted elsewhere, not through the field
  rig.form->ScanTimeSpinExit();
  QCOMPARE(rig.form->ScanCycle()->ScanPeriod(), 1000);

  // Changing the spin box puts the table into edit state, and this is how the exit handler knows
  // that the user changed something. It then posts 2.5 and sets the period to 2500 ms.
  Part<QDoubleSpinBox>(*rig.form, "ScanTimeSpin")->setValue(2.5);
  QCOMPARE(rig.Settings().State(), TDataSetState::Edit);
  rig.form->ScanTimeSpinExit();
  QCOMPARE(rig.Settings().State(), TDataSetState::Browse);
  QCOMPARE(rig.Settings().FieldByName("ScanTimeSec").AsFloat(), 2.5);
  QCOMPARE(rig.form->ScanCycle()->ScanPeriod(), 2500);
}

void TestLifecycle::fullCycleThroughMainForm() {
  TRig rig;
  // The second port ends once the first one's report has been handled, however late a loaded
  // machine delivers it.
  QObject *scanDone = rig.form->PortHost().ScanDoneTarget();
  TFakePort port1(scanDone, 5), port2(scanDone, -1);
  port1.then = &port2;
  // The ports are put into the record after the form is built; PortList() hands out this very
  // list, so the scan driver sees them.
  rig.services->testPorts = {&port1, &port2};
  rig.services->mapSleepMs = 3;
  rig.SetSetting("ScanTimeSec", 0.1);
  rig.form->FormActivate();
  QVERIFY(rig.form->Timer1()->isActive());

  // The ports report to the scan driver; the chain runs once both are done. The test ticks
  // itself, so that a cycle starts only after the last one's chain (a tick that found a port
  // still busy would run a chain of its own).
  rig.form->Timer1()->stop();
  for (int cycle = 1; cycle <= 6; ++cycle) {
    // The comma expression ticks the driver at each poll and then looks whether the first port has
    // started for this cycle. A tick that comes too early does no harm, and the next poll tries
    // again.
    QTRY_VERIFY_WITH_TIMEOUT((rig.form->ScanCycle()->Timer1Timer(), port1.starts == cycle), 60000);
    // The next cycle may begin only after this one's chain has run, as SetValuesNowT, the chain's
    // first call, shows.
    QTRY_VERIFY_WITH_TIMEOUT(rig.services->calls.count("SetValuesNowT") == cycle, 60000);
  }
  QTRY_VERIFY(port1.state == plc_Done && port2.state == plc_Done);
  // One chain per cycle: the first port's report finds the other still scanning.
  QCOMPARE(port1.starts, rig.services->calls.count("SetValuesNowT"));
  QCOMPARE(port2.starts, port1.starts);

  // Only the calls of the scan chain are kept; those of the activation, such as CreatePLCList,
  // stand in the same record and would disturb the comparison.
  QStringList chain;
  for (const QString &c : rig.services->calls)
    if (QStringList{"SetValuesNowT", "HandleAlarms", "AdatMentes", "SaveStack", "TerkepFrissites",
                    "HandlePhone"}
            .contains(c))
      chain << c;
  // Cycles 1 to 3 save nothing, as SkipSave starts at 3. Saving joins in with the fourth, and the
  // alarms are handled from the fifth on. A sixth cycle has run, but only these five are compared.
  const QStringList start = {"SetValuesNowT",   "TerkepFrissites", "HandlePhone", // 1
                             "SetValuesNowT",   "TerkepFrissites", "HandlePhone", // 2
                             "SetValuesNowT",   "TerkepFrissites", "HandlePhone", // 3
                             "SetValuesNowT",   "AdatMentes",      "SaveStack",
                             "TerkepFrissites", "HandlePhone", // 4
                             "SetValuesNowT",   "HandleAlarms",    "AdatMentes",
                             "SaveStack",       "TerkepFrissites", "HandlePhone"}; // 5
  // mid() cuts the record to the expected length, so calls of the sixth cycle cannot upset the
  // check.
  QCOMPARE(chain.mid(0, start.size()), start);
  QVERIFY(QRegularExpression("^Térkép  \\d+ ms$").match(StatusPanels(*rig.form).last()->text()).hasMatch());
  QCOMPARE(rig.form->Run().TelefonSzabad, 6); // the phone queue's stand-in counts the modem's free cycles
  QVERIFY(ErrorTexts().isEmpty());
}

void TestLifecycle::portHostAnswersFromRunStateAndStatusBar() {
  TRig rig;
  // The ports know the main form only through this interface, so its answers must follow the
  // buttons at once, without a copy of the state.
  IPortHost &host = rig.form->PortHost();
  QVERIFY(host.OnLine() && !host.SimulatorMode());
  Part<QToolButton>(*rig.form, "SimulatorBtn")->click();
  QVERIFY(!host.OnLine() && host.SimulatorMode());
  Part<QToolButton>(*rig.form, "OffLineBtn")->click();
  QVERIFY(!host.OnLine() && !host.SimulatorMode());
  QCOMPARE(rig.form->Run().RunMode, rmOffLine);

  Part<QAction>(*rig.form, "TervezoMod")->setChecked(true);
  QVERIFY(host.DesignerMode());
  Part<QAction>(*rig.form, "TervezoMod")->setChecked(false);
  QVERIFY(!host.DesignerMode());
  // The highest bit is set on purpose: 0x8001 is 32769 as an unsigned 16-bit value and would turn
  // negative on the way through a signed one.
  rig.form->Run().JelzoW = 0x8001;
  QCOMPARE(host.JelzoW(), quint16(0x8001));

  // Without PLC panels only the last one exists; an index past the panels changes nothing.
  QCOMPARE(host.StatusPanelCount(), 1);
  host.SetStatusText(0, "PLC1  nincs kapcsolat");
  // There is one panel, so index 1 lies past the end. The text set at index 0 must still be there
  // afterwards.
  host.SetStatusText(1, "nincs ilyen panel");
  QCOMPARE(StatusPanels(*rig.form).last()->text(), QStringLiteral("PLC1  nincs kapcsolat"));
  // The ports report the end of their scan to the scan driver itself.
  QCOMPARE(host.ScanDoneTarget(), static_cast<QObject *>(rig.form->ScanCycle()));
  host.WErrorInfo("Hiba PortForm: próba");
  QCOMPARE(ErrorTexts(), QStringList{"Hiba PortForm: próba"});
}

void TestLifecycle::expressionsThroughMainForm() {
  TRig rig;
  TVarFields f;
  f.ID = 1;
  f.PlcID = 1;
  f.ValueName = QStringLiteral("Nyomás");
  f.TypeI = 9;
  f.FCode = 3;
  // The value is negative so that signs are tested: 10-Nyomás is 10 - (-5) = 15, and Nyomás^2 is
  // (-5)^2 = 25. Pasting the number into the text would give "10--5" and "-5^2" instead.
  rig.form->Vars.NewFromValuesSets(f)->Value = TVarValue(-5.0);
  rig.form->Vars.Sort();
  rig.form->FormActivate(); // accented identifiers from the first activation on
  QVERIFY(rig.form->FirstActivationDone());

  QString unknown;
  QCOMPARE(rig.form->CalcValueOf("Obj", "Prop", "10-Nyomás", unknown), 15.0);
  QCOMPARE(rig.form->CalcValueOf("Obj", "Prop", "Nyomás^2", unknown), 25.0);
  QVERIFY2(unknown.isEmpty(), qPrintable(unknown));
  // With the value 4 in JelzoW the system variable sv_NewAlarm reads as 1, so the expression sees
  // the run state as it is at the time of the call.
  rig.form->Run().JelzoW = 4;
  QCOMPARE(rig.form->CalcValueOf("Obj", "Prop", "sv_NewAlarm", unknown), 1.0);
  // An unknown name makes the whole expression 0, not 0 + 1, and 'unknown' says what was not
  // found. Callers have to look at that text to tell this 0 from a real one.
  QCOMPARE(rig.form->CalcValueOf("Obj", "Prop", "nincsilyen+1", unknown), 0.0);
  QVERIFY(!unknown.isEmpty());
  // Texts compare without regard to the case of "a" to "z" in every expression of the station
  // (written by character codes: a letter, even in quotes, is taken for a variable's name).
  unknown.clear();
  // The codes 97, 98, 99 and 65, 66, 67 differ in case alone and compare as equal. In the next
  // line the last letters decide, c before D.
  QCOMPARE(rig.form->CalcValueOf("Obj", "Prop", "#97#98#99 = #65#66#67", unknown), 1.0); // abc, ABC
  QCOMPARE(rig.form->CalcValueOf("Obj", "Prop", "#97#98#99 < #65#66#68", unknown), 1.0); // abc, ABD
  // K and k match, but 225 and 193 are accented letters outside "a" to "z" and keep their
  // difference, so the two texts are not equal.
  QCOMPARE(rig.form->CalcValueOf("Obj", "Prop", "#75#225 = #107#193", unknown), 0.0);    // Ká, kÁ
  QVERIFY2(unknown.isEmpty(), qPrintable(unknown));
  rig.form->Timer1()->stop();
}

// The station as the program builds it, over a project the start-up created: the choice of the
// saving computer at the first activation, then the scan chain saves the history of a calculated
// variable and a record stack keyed by it; the start's user event and the timer's duties.
void TestLifecycle::runningStationSavesHistoryAndStacks() {
  QVERIFY(QDir(dir_->path()).mkpath("LOG"));
  TDm dm;
  TStartUpHooks hooks;
  hooks.Pause = [](int) {};
  TMainForm form;
  form.Arguments.clear();
  // The form is connected to the data module before the start-up runs, so that the start-up's own
  // questions and table events already reach it.
  form.ConnectDataModule(dm, hooks);
  QVERIFY(DataModuleCreate(dm, hooks));
  ErrorChannel().Clear(); // the start-up's note about the missing supervisor account
  TDmData data(dm);
  form.SetData(&data);
  // Two other computers marked: the first activation opens the chooser; this one is chosen.
  for (const char *pc : {"MASIK1", "MASIK2"})
    dm.Connection.Exec(
        "INSERT INTO SetByPC (PcName, SaveData) VALUES (?, ?)",
        {QString::fromLatin1(pc), StorageValue(TFieldType::Boolean, true, dm.Connection.Dialect())});
  QStringList offered;
  AnswerModal<TSaveDataPCForm>([&](TSaveDataPCForm *chooser) {
    TDataSet &rows = *chooser->SetByPCT;
    // The loop marks this computer and clears the others in one pass, since the window closes by
    // OK only with exactly one mark.
    for (rows.First(); !rows.Eof(); rows.Next()) {
      offered << rows.FieldByName("PcName").AsString();
      rows.Edit();
      rows.FieldByName("SaveData").SetAsBoolean(rows.FieldByName("PcName").AsString() == PcName());
      rows.Post();
    }
    chooser->OkBtn->click();
  });
  form.FormActivate();
  form.Timer1()->stop();
  // Two rows came from the test; the third is this computer's own row, which the program added.
  QCOMPARE(offered.size(), 3);
  QVERIFY(dm.DataSet("SetByPCT").FieldByName("SaveData").AsBoolean());

  TDataSet &plc = dm.DataSet("PlcT");
  plc.Append();
  plc.FieldByName("Name").SetAsString("BELSO");
  plc.FieldByName("CommTypeI").SetAsInteger(0);
  plc.Post();
  TDataSet &vs = dm.DataSet("ValuesSetsT");
  vs.Append();
  vs.FieldByName("PlcID").SetAsInteger(plc.FieldByName("ID").AsInteger());
  vs.FieldByName("Block").SetAsString("B");
  vs.FieldByName("ValueName").SetAsString("Sarzs");
  vs.FieldByName("TypeI").SetAsInteger(2);
  vs.FieldByName("FCode").SetAsInteger(3);
  vs.FieldByName("WordNo").SetAsInteger(0);
  vs.FieldByName("Scale").SetAsFloat(1);
  vs.FieldByName("SaveFlag").SetAsInteger(0);
  // The variable is calculated, so no port is needed for its value: 6*7 gives the 42 that the
  // queries look for.
  vs.FieldByName("Expression").SetAsString("6*7");
  vs.Post();
  const int varId = vs.FieldByName("ID").AsInteger();
  TDataSet &stack = dm.DataSet("StackT");
  stack.Append();
  stack.FieldByName("StackName").SetAsString("Sarzsok");
  stack.Post();
  const int stackId = stack.FieldByName("ID").AsInteger();
  TDataSet &level = dm.DataSet("StackFieldsT");
  level.Append();
  level.FieldByName("StackID").SetAsInteger(stackId);
  // Key and value of the stack are the same variable. The query below can therefore ask for rows
  // where value0 equals keyvalue and expect its 42.
  level.FieldByName("KeyField").SetAsInteger(varId);
  level.FieldByName("ValueField0").SetAsInteger(varId);
  level.Post();
  // The PLC and its variable were added after the first activation had built its lists, so the
  // lists are built again; otherwise the scan would not know the variable.
  form.CreatePLCList();

  const auto column = [&](const QString &sql) {
    QStringList out;
    QSqlQuery q = dm.ConnectData.Exec(sql);
    while (q.next())
      out << q.value(0).toString();
    return out;
  };
  // Each variable has its own history table, named after its ID.
  const QString saved = QStringLiteral("SELECT AValue FROM Saved%1 ORDER BY Id").arg(varId);
  // The first three cycles of a run save nothing.
  for (int i = 0; i < 3; ++i)
    form.WMScanDone(1);
  QCOMPARE(column(saved), QStringList());
  form.WMScanDone(1);
  QCOMPARE(column(saved), QStringList{"42"});
  QCOMPARE(column(QStringLiteral("SELECT keyvalue FROM stackt%1 WHERE value0 = keyvalue").arg(stackId)),
           QStringList{"42"});
  // The expression is changed through the table, and the lists are not rebuilt. The next cycle
  // must save 43 all the same, so the post itself has to carry the change into the running
  // station.
  vs.Edit();
  vs.FieldByName("Expression").SetAsString("43");
  vs.Post();
  form.WMScanDone(1);
  QCOMPARE(column(saved), (QStringList{"42", "43"}));
  QVERIFY(!Part<QLabel>(form, "SaveAdatLabel")->isVisible());

  // The timer's duties reach the window: the minute's labels, with the one PLC at 100 %.
  form.PeriodicDuties();
  QVERIFY2(Part<QLabel>(form, "MemLabel")->text().startsWith("memory used: "),
           qPrintable(Part<QLabel>(form, "MemLabel")->text()));
  QCOMPARE(Part<QLabel>(form, "Stat_All_Label")->text(), QStringLiteral("100.0"));
  QCOMPARE(column("SELECT UserEvent FROM UserEvent"), QStringList{"Program start.."});
  QVERIFY2(ErrorTexts().isEmpty(), qPrintable(ErrorTexts().join('\n')));
  form.FormClose();
}

int main(int argc, char *argv[]) {
  // The program's own application class is created here in place of the plain one that QTEST_MAIN
  // would make.
  TApplication app(argc, argv);
  TestLifecycle test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_lifecycle.moc" // A new project's settings row gets the fonts of the map tree and of the map page tabs as their
// texts; a font stored already is kept at the next start.
void TestLifecycle::newProjectGetsTheDefaultFonts() {
  QVERIFY(QDir(dir_->path()).mkpath("LOG"));
  // Both rounds use the same folder, so the second start opens the project that the first one
  // created.
  for (int start = 0; start < 2; ++start) {
    TMainForm form;
    QFont tabs(QStringLiteral("Tahoma"), 11);
    tabs.setBold(true);
    // The font is set before the data module starts, because a new project takes its default from
    // the tabs as they are at that moment.
    Part<QTabWidget>(form, "MapPages")->setFont(tabs);
    TDm dm;
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    form.ConnectDataModule(dm, hooks);
    QVERIFY(DataModuleCreate(dm, hooks));
    TDataSet &settings = dm.DataSet("SettingsT");
    const QFont tree = QApplication::font("QTreeView");
    QCOMPARE(settings.FieldByName("TreeFont").AsString(),
             QStringLiteral("   %1-0016777208").arg(tree.pointSize(), 4, 10, QLatin1Char('0')) +
                 tree.family());
    QCOMPARE(settings.FieldByName("MapPagesFont").AsString(),
             start == 0 ? QStringLiteral("B  0011-0016777208Tahoma")
                        : QStringLiteral("B  0010+0000000255Arial"));
    // Another font is stored between the two starts. The form's tabs are Tahoma again in the
    // second round, so reading Arial there proves that the stored text was not overwritten.
    if (start == 0)
      dm.Connection.Exec("UPDATE Settings SET MapPagesFont = 'B  0010+0000000255Arial'");
  }
} // The window's size and place go to the ini when the window goes after its start-up, and come
// back at the next start; a place off every screen comes back on the first one; an unreadable
// value is logged and the window fills the screen.
void TestLifecycle::windowPlacementKeptInTheIni() {
  QVERIFY(QDir(dir_->path()).mkpath("LOG"));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  {
    TRig rig;
    QVERIFY(rig.form->isMaximized()); // nothing stored yet
    // The left panel as wide as the user drew it.
    auto *split = rig.form->findChild<QSplitter *>(QStringLiteral("PagesSplitter"));
    QVERIFY(split);
    // The placement is saved only by a window that has been activated. The later blocks that skip
    // this call leave the ini file as the test wrote it.
    rig.form->FormActivate();
    rig.form->setWindowState(Qt::WindowNoState);
    rig.form->setGeometry(50, 40, 600, 400);
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    // The panel is sized once the window is on the screen, when the splitter has its real width of
    // 600 to divide into 150 and 450.
    split->setSizes({150, 450});
    QCOMPARE(split->sizes().value(0), 150);
  }
  TIniFile ini(ProgramIniPath());
  // The block has ended and the form with it, so its values are in the ini file by now; the list
  // also fixes the order of the entries.
  QCOMPARE(ini.ReadSectionValues("TMainForm"),
           (QStringList{"Left=50", "Top=40", "Width=600", "Height=400", "Maximized=0", "FormVersion=1",
                        "PanelWidth=150"}));
  {
    TRig rig;
    // The place is already restored when the form is built, before it is shown or activated.
    QCOMPARE(rig.form->geometry(), QRect(50, 40, 600, 400));
    rig.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
    // The trees take the project's width first; then the user's own comes back.
    rig.form->FormActivate();
    QCOMPARE(rig.form->findChild<QSplitter *>(QStringLiteral("PagesSplitter"))->sizes().value(0), 150);
    QVERIFY(!rig.form->isMaximized());
    rig.form->FormActivate();
    rig.form->setWindowState(Qt::WindowMaximized);
  }
  // 'ini' was read before the second window wrote its values, so it has to be loaded again to show
  // them.
  ini.Reload();
  QCOMPARE(ini.ReadString("TMainForm", "Maximized", ""), QStringLiteral("1"));
  // The window was maximised when it went, yet the width stored is the 600 of its normal state, so
  // that leaving the full screen later returns to that size.
  QCOMPARE(ini.ReadString("TMainForm", "Width", ""), QStringLiteral("600"));
  {
    TRig rig;
    QVERIFY(rig.form->isMaximized());
  }
  // Moved off the screen meanwhile (another monitor that is gone).
  QVERIFY(ini.WriteInteger("TMainForm", "Left", screen.right() + 3000));
  QVERIFY(ini.WriteInteger("TMainForm", "Top", -2000));
  QVERIFY(ini.WriteBool("TMainForm", "Maximized", false));
  {
    TRig rig;
    // The frame and not the inner area is put into the corner, so the title bar stays within
    // reach; the stored size is kept.
    QCOMPARE(rig.form->frameGeometry().topLeft(), screen.topLeft());
    QCOMPARE(rig.form->size(), QSize(600, 400));
  }
  // One unreadable value spoils the whole placement: the window opens maximised although the other
  // entries are numbers.
  QVERIFY(ini.WriteString("TMainForm", "Width", "széles"));
  {
    TRig rig;
    QVERIFY(rig.form->isMaximized());
  }
  QFile log(TErrorChannel::LogFileName(QDateTime::currentDateTime()));
  QVERIFY(log.open(QIODevice::ReadOnly));
  QVERIFY(
      QString::fromUtf8(log.readAll())
          .contains("Az ablak helye az ini fájlban hibás ([TMainForm] Width): a képernyőt kitöltve nyílik."));
}

// A new project's default schemas are written after the start-up's pass over its table and reach
// the list through the table's post handler; at the next start, with nothing to post, the pass
// lists them, once each.
void TestLifecycle::colorSchemasListed() {
  QVERIFY(QDir(dir_->path()).mkpath("LOG"));
  // The first round covers schemas posted while the form is already connected, the second those
  // found in the table at start-up. The list must come out the same both ways.
  for (int start = 0; start < 2; ++start) {
    TMainForm form;
    TDm dm;
    TStartUpHooks hooks;
    hooks.Pause = [](int) {};
    form.ConnectDataModule(dm, hooks);
    QVERIFY(DataModuleCreate(dm, hooks));
    TDataSet &table = dm.DataSet("ColorSchemaT");
    QList<int> rows;
    for (table.First(); !table.Eof(); table.Next())
      rows << table.FieldByName("ID").AsInteger();
    QList<int> listed;
    for (const TColorSchema &schema : form.Screens().Lists().ColorSchemaList.Items())
      listed << schema.ID;
    QCOMPARE(rows.size(), 4);
    // Comparing the whole lists checks the order too and would show a schema that was listed
    // twice.
    QCOMPARE(listed, rows);
    // "Logikai Lime/Sötétzöld": lime below its range.
    QCOMPARE(uint(form.Screens().Lists().ColorSchemaList.GetColor(rows.front(), 0, 1, -1, 1)), 65280u);
    // The next start then posts none of them.
    dm.Connection.Exec("UPDATE ColorSchema SET MaxColors = 2");
  }
}
