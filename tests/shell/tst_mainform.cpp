/*
 * Drives the real TMainForm and the pieces around it with Qt Test: the error line and log, the
 * exception window, the logo and reboot windows, the single-instance lock, menus, dialogs and F1
 * help. Most tests build their own form on the stack, act on it through free functions, posted
 * events or direct slot calls, and read the result from child widgets that Part looks up by name.
 * The program folder and the error channel are shared by the whole process, so init gives each
 * test a new folder and an empty channel before its form exists. Steps that block in a modal
 * window are ended by a timer armed beforehand, which fires in that window's own event loop. main
 * runs it all under the program's TApplication, which the exception tests depend on.
 */
#include <QtTest>

#include <QAction>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

#include "Application.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "FontText.h"
#include "FormParts.h"
#include "IniFile.h"
#include "LogoBox.h"
#include "MainForm.h"
#include "MemMon.h"
#include "Messages.h"
#include "ProgramDir.h"
#include "RebootWindow.h"
#include "Schema.h"
#include "SingleInstance.h"
#include "StartUp.h"

#include <new>
#include <stdexcept>
#include <thread>

using namespace tarvindo;

namespace {

// Throws from its event handler, as a failing step of the program would.
class TThrower : public QObject {
 public:
  // BadAlloc throws std::bad_alloc, Runtime throws std::runtime_error carrying message, so a test
  // can tell a real allocation failure from an exception that merely has the same text.
  enum class TKind { Runtime, BadAlloc };
  TKind kind = TKind::Runtime;
  QString message;
  // Counts deliveries, not successes: it goes up before the throw, so a test can wait on it
  // although the handler never returns normally.
  int handled = 0;

 protected:
  // Reached for events of type QEvent::User and above. The exception leaves through Qt's event
  // delivery and has to be caught by the application object.
  void customEvent(QEvent *) override {
    ++handled;
    // message is not used on this road. The words the log shows for it must come from the code
    // that catches the exception.
    if (kind == TKind::BadAlloc)
      throw std::bad_alloc();
    throw std::runtime_error(message.toStdString());
  }
};

// Finds the message boxes on screen by walking the top-level widgets. Hidden boxes are in that
// list too, so the visibility test is what makes the count mean open boxes.
QList<QMessageBox *> OpenBoxes() {
  QList<QMessageBox *> out;
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
      out.append(box);
  return out;
}

} // namespace

class TestMainForm : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void errorLineShowsForSevenSeconds();
  void graveReportStaysInTheLine();
  void longErrorKeepsTheWindowWidth_data();
  void longErrorKeepsTheWindowWidth();
  void unhandledExceptionThroughDispatch_data();
  void unhandledExceptionThroughDispatch();
  void logFailureBoxOnlyOnceWhileOpen();
  void exceptionLogWindow();
  void logoBoxProgress();
  void rebootWindowCountsOnBelowZero();
  void knockBringsMainFormBack();
  void hideMainMessageHidesTheWindow();
  void fontToString_data();
  void fontToString();
  void runModeButtonsAndPopupMenu();
  void standardDialogsSpeakHungarian();
  void f1OpensTheTopicOfThePageInUse();

 private:
  // Owns the program folder of the running test. Assigning a new one in init deletes the previous
  // folder from the disk.
  std::unique_ptr<QTemporaryDir> dir_;
};

// Runs before each test function and again before each data row. A failed QVERIFY here makes Qt
// Test skip the test, so no form is built on a folder that could not be made.
void TestMainForm::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  SetProgramDir(dir_->path());
  ErrorChannel().Clear();
}

// Runs after the test function has returned, so a form on its stack is already destroyed when the
// program folder is taken away.
void TestMainForm::cleanup() {
  ErrorChannel().Clear();
  SetProgramDir(QString());
}

void TestMainForm::errorLineShowsForSevenSeconds() {
  TMainForm form;
  form.show();
  // The construction makes the log folder the writer relies on.
  QVERIFY(QFileInfo(ProgramPath(QStringLiteral("LOG"))).isDir());
  QVERIFY(!Part<QTimer>(form, "InfoTimer")->isActive());
  QCOMPARE(Part<QTimer>(form, "InfoTimer")->interval(), 7000);

  // One report has three effects, checked in turn: the text is set, the seven-second timer starts
  // and the panel is visible.
  form.WErrorInfo(QStringLiteral("Hiba PortForm read: időtúllépés"));
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), QStringLiteral("Hiba PortForm read: időtúllépés"));
  QVERIFY(Part<QTimer>(form, "InfoTimer")->isActive());
  QVERIFY(Part<QFrame>(form, "ErrorPanel")->isVisible());
  QVERIFY(Part<TErrorLine>(form, "ErrorInfo")->font().bold());
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->palette().color(QPalette::WindowText), QColor(Qt::red));
  // Engine code reaches the same line through the free function.
  WErrorInfo(QStringLiteral("második"));
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), QStringLiteral("második"));

  // Calling the timer's slot directly saves the seven-second wait. As no real timeout takes place,
  // the stopped timer checked next shows that the slot stops it itself.
  form.InfoTimerTimer();
  QVERIFY(!Part<QTimer>(form, "InfoTimer")->isActive());
  QVERIFY(Part<TErrorLine>(form, "ErrorInfo")->text().isEmpty());
  QVERIFY(Part<QFrame>(form, "ErrorPanel")->isVisible());

  // Design mode changes what happens to an empty line: its panel is hidden, while outside design
  // mode it stays visible with no text, as checked just above.
  Part<QAction>(form, "TervezoMod")->setChecked(true);
  QVERIFY(!Part<QFrame>(form, "ErrorPanel")->isVisible());
  form.WErrorInfo(QStringLiteral("harmadik"));
  // The message shows in design mode too, until the timer.
  QVERIFY(Part<TErrorLine>(form, "ErrorInfo")->isVisible());
  form.InfoTimerTimer();
  QVERIFY(!Part<QFrame>(form, "ErrorPanel")->isVisible());
  // Clearing the line does not clear the log. The three reports, two through the form and one
  // through the free function, are still there after two timer calls.
  QCOMPARE(ErrorChannel().WErrorT().size(), 3);
}

// A damaged or lost store stays in the error line past the seven seconds and past the lesser
// reports after it, until a report of its weight comes.
void TestMainForm::graveReportStaysInTheLine() {
  TMainForm form;
  form.show();
  const QString damaged =
      QStringLiteral("A mentett adatokat tartalmazó adatbázis sérült: /adat/TarvindoData.db");
  // ReportDamage outranks WErrorInfo in the line: the next ordinary report is logged but not
  // shown, and the timer slot leaves the text standing.
  ErrorChannel().ReportDamage(damaged);
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), damaged);
  form.WErrorInfo(QStringLiteral("Szint nincs értéke."));
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), damaged);
  form.InfoTimerTimer();
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), damaged);
  QVERIFY(Part<QFrame>(form, "ErrorPanel")->isVisible());
  // Both are in the log.
  QCOMPARE(ErrorChannel().WErrorT().size(), 2);
  const QString back = QStringLiteral("A mentett adatokat tartalmazó adatbázis kapcsolata helyreállt.");
  // A grave report has the weight to replace the damage text, which is how the news of a recovered
  // connection reaches the user.
  ErrorChannel().ReportGrave(back);
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), back);
}

void TestMainForm::longErrorKeepsTheWindowWidth_data() {
  QTest::addColumn<QString>("text");
  // The prefix below is 51 characters long, so cutting the expression to 341 - 51 = 290 gives a
  // text of exactly 341. The 19 repeats of 18 characters make 342, enough to cut from.
  const QString expression = QStringLiteral("(sv_Second + 1) * ").repeated(19) + QStringLiteral("+)");
  QTest::newRow("341 characters") << QStringLiteral("Hiba változó kiszámításakor! Syntax error Obj Prop=") +
                                         expression.left(341 - 51);
  // A megabyte with no space in it offers no place to wrap, and shows whether the tool tip is
  // really limited.
  QTest::newRow("1 MB") << QStringLiteral("Ismeretlen változó: ") + QString(1024 * 1024, u'x');
  // Carriage returns are the line breaks of the program's own messages. Shown as they stand they
  // could make the line taller, which the height check would catch.
  QTest::newRow("lines") << QStringLiteral("NEM KEZELT KIVÉTEL!!! hiba\r\rERROR:  x\nDETAIL:  y\r\r");
}

// A long error shows as one line cut to the window: the window keeps its width, the whole text is
// the line's tool tip (up to a limit) and the window a click on the line opens shows it whole.
void TestMainForm::longErrorKeepsTheWindowWidth() {
  QFETCH(QString, text);
  TMainForm form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  // Taken before any message is shown, with the pending layout work already processed. Measured
  // later, the width could already include the growth the test looks for.
  const int width = form.width();
  const int lineWidth = Part<TErrorLine>(form, "ErrorInfo")->width();
  // The height is measured with a short text in place, so that the long text is compared with a
  // filled line and not with an empty one.
  form.WErrorInfo(QStringLiteral("rövid"));
  QCoreApplication::processEvents();
  const int lineHeight = Part<TErrorLine>(form, "ErrorInfo")->height();
  form.WErrorInfo(text);
  QCoreApplication::processEvents();
  QCOMPARE(form.width(), width);
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->width(), lineWidth);
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->height(), lineHeight);
  // A layout will not shrink a window below its children's minimum size hints. If this hint
  // followed the text, a long error would push the window wider.
  QVERIFY(Part<TErrorLine>(form, "ErrorInfo")->minimumSizeHint().width() < width);
  const QString tip = Part<TErrorLine>(form, "ErrorInfo")->toolTip();
  QVERIFY(tip.size() < 2000);
  // The tip has line feeds where the message has carriage returns, so the expected start is
  // converted in the same way before comparing.
  QVERIFY(tip.startsWith(text.left(100).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
  // A click on the line: the window of the whole text.
  QString shown;
  // Armed before the click because the click does not return while the modal window is open. The
  // callback runs inside that window's event loop, copies the text and rejects the window, which
  // lets mouseClick return.
  QTimer::singleShot(0, &form, [&] {
    if (auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      shown = window->findChild<QPlainTextEdit *>(QStringLiteral("ErrorText"))->toPlainText();
      window->reject();
    }
  });
  QTest::mouseClick(Part<TErrorLine>(form, "ErrorInfo"), Qt::LeftButton);
  // Both sides lose their line breaks first, as the text box gives back line feeds for carriage
  // returns. Had no window opened, shown would be empty and the comparison would fail.
  QCOMPARE(shown.remove(u'\n'), QString(text).remove(u'\r').remove(u'\n'));
  QCOMPARE(form.width(), width);
}

void TestMainForm::unhandledExceptionThroughDispatch_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("restartText");
  QTest::newRow("out of memory") << int(TThrower::TKind::Runtime) << QStringLiteral("Out of memory") << true;
  // The same expected text as the row above, though the exception carries no message: bad_alloc
  // must be reported as "Out of memory".
  QTest::newRow("bad_alloc") << int(TThrower::TKind::BadAlloc) << QStringLiteral("Out of memory") << true;
  QTest::newRow("Hungarian") << int(TThrower::TKind::Runtime) << QStringLiteral("Elfogyott a memória!")
                             << true;
  QTest::newRow("ordinary") << int(TThrower::TKind::Runtime) << QStringLiteral("Division by zero") << false;
  // The memory messages are matched with their case, so the capital form counts as an ordinary
  // error and gets no restart text.
  QTest::newRow("case matters") << int(TThrower::TKind::Runtime) << QStringLiteral("OUT OF MEMORY") << false;
}

void TestMainForm::unhandledExceptionThroughDispatch() {
  QFETCH(int, kind);
  QFETCH(QString, message);
  QFETCH(bool, restartText);
  TMainForm form;
  // A recognisable text in the memory label, because the restart row must quote it: "Program újra
  // indítás...", the message, then "MU: 123", parted by carriage returns.
  Part<QLabel>(form, "MemLabel")->setText(QStringLiteral("MU: 123"));
  TThrower thrower;
  thrower.kind = TThrower::TKind(kind);
  thrower.message = message;

  // Posted, not called directly, so that the exception passes through the application's event
  // dispatch. The queue takes ownership of the event.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QTRY_COMPARE(thrower.handled, 1);
  const QList<TWErrorRow> &rows = ErrorChannel().WErrorT();
  // A memory error leaves two rows, the exception and the restart notice; another error leaves
  // one. The counts hold because init emptied the channel.
  QCOMPARE(rows.size(), restartText ? 2 : 1);
  QCOMPARE(rows[0].ErrorStr, QStringLiteral("NEM KEZELT KIVÉTEL!!! ") + message + QStringLiteral("\r\r"));
  if (restartText)
    QCOMPARE(rows[1].ErrorStr,
             QStringLiteral("Program újra indítás...\r") + message + QStringLiteral("\rMU: 123"));
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), rows.last().ErrorStr);
  QVERIFY2(Part<TfrmMemMon>(form, "frmMemMon")
               ->lbExceptions->currentItem()
               ->text()
               .contains(QStringLiteral(" | ") + message + QStringLiteral(" [MU: ")),
           qPrintable(Part<TfrmMemMon>(form, "frmMemMon")->lbExceptions->currentItem()->text()));

  // The program keeps running: the next event is delivered as usual.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QTRY_COMPARE(thrower.handled, 2);
  // The exception window gets one line for each exception, also when that exception wrote two rows
  // to the log.
  QCOMPARE(Part<TfrmMemMon>(form, "frmMemMon")->lbExceptions->count(), 2);
}

void TestMainForm::logFailureBoxOnlyOnceWhileOpen() {
  TMainForm form;
  // The form's constructor makes this folder, so it has to be removed after the form is built.
  // Without it the log file cannot be created, and the next report brings up the box.
  QVERIFY(QDir(ProgramPath(QStringLiteral("LOG"))).removeRecursively());
  QStringList seen;
  int ticks = 0;
  // Reports keep coming from a timer while the box waits for its click.
  QTimer reporter;
  reporter.setInterval(20);
  connect(&reporter, &QTimer::timeout, this, [&] {
    ++ticks;
    WErrorInfo(QStringLiteral("időzítő jelentés %1").arg(ticks));
    const QList<QMessageBox *> boxes = OpenBoxes();
    // If the count is wrong, QCOMPARE leaves the lambda here, so first() below is not called on an
    // empty list.
    QCOMPARE(boxes.size(), 1);
    if (!seen.contains(boxes.first()->text()))
      seen.append(boxes.first()->text());
    // Five reports arrive while the box is open, then it is accepted. Without this the blocked
    // WErrorInfo call below would not return.
    if (ticks == 5)
      boxes.first()->accept();
  });
  reporter.start();
  // Blocks in the box's event loop, and that loop is what lets the reporter timer tick. No box
  // would mean no ticks, which the count of 5 after it would reveal.
  WErrorInfo(QStringLiteral("napló nélkül"));
  reporter.stop();
  QCOMPARE(ticks, 5);
  QCOMPARE(seen.size(), 1);
  QVERIFY2(seen.first().startsWith(QStringLiteral("A log fájlt nem lehet létrehozni!\n\n")),
           qPrintable(seen.first()));
  QVERIFY(OpenBoxes().isEmpty());
}

void TestMainForm::exceptionLogWindow() {
  TMainForm form;
  TfrmMemMon *mon = Part<TfrmMemMon>(form, "frmMemMon");
  // Every activation places it again, after the window has taken its size.
  form.FormActivate();
  QVERIFY(mon->isVisible());
  QCOMPARE(mon->windowTitle(), QStringLiteral("ExceptionLog"));
  QVERIFY(mon->windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(mon->parent(), &form);
  // The place is worked out from the form's size, 20 pixels in from the right and bottom edges: a
  // form 1000 wide and a window 300 wide give x = 1000 - 300 - 20 = 680.
  QCOMPARE(mon->pos(), QPoint(form.width() - mon->width() - 20, form.height() - mon->height() - 20));

  QCOMPARE(mon->Button1->text(), QStringLiteral("Get Memory Status"));
  QTest::mouseClick(mon->Button1, Qt::LeftButton);
  QCOMPARE(mon->lbExceptions->count(), 1);
  const QString line = mon->lbExceptions->currentItem()->text();
  // The figure uses thousands separators and no decimals.
  QVERIFY2(
      QRegularExpression(
          QStringLiteral(
              "^\\d\\d:\\d\\d:\\d\\d  \\| GetMemStatus \\[MU: \\d{1,3}([\\s\\x{00A0}\\x{202F}]\\d{3})+\\]$"))
          .match(line)
          .hasMatch(),
      qPrintable(line));
}

void TestMainForm::logoBoxProgress() {
  // The pointer is null before a form exists. The form's constructor creates the box, and the
  // pointer must be null again once the box is closed.
  QVERIFY(!LogoBox);
  {
    TMainForm form;
    QVERIFY(LogoBox);
    QCOMPARE(LogoBox->windowTitle(), QStringLiteral("Névjegy"));
    QCOMPARE(LogoBox->ProductName->text(), QStringLiteral("Tarvindo"));
    QCOMPARE(LogoBox->Version->text(), GetVersionText());
    QCOMPARE(Part<QLabel>(form, "Version")->text(), GetVersionText());
    QCOMPARE(LogoBox->PBar->value(), 0);
    // Engine code reports its progress without knowing the box.
    LogoBoxSetInf(QStringLiteral("Táblák megnyitása"), 60);
    QCOMPARE(LogoBox->Info->text(), QStringLiteral("Táblák megnyitása"));
    QCOMPARE(LogoBox->PBar->value(), 60);
    // Each table opened is named, one step each.
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and is gone before the folder holding its
    // database is deleted.
    TDm dm;
    dm.Connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                                      dir.filePath(QStringLiteral("Tarvindo.db")));
    dm.Connection.Open();
    QVERIFY(OpenTable(dm.Table(QStringLiteral("PlcT"))));
    // The box names the database table, not the name it is looked up by: "PlcT" shows as "Plc" and
    // "UserT" as "Users".
    QCOMPARE(LogoBox->Info->text(), QStringLiteral("Tábla megnyitása : Plc"));
    QVERIFY(OpenTable(dm.Table(QStringLiteral("UserT"))));
    QCOMPARE(LogoBox->Info->text(), QStringLiteral("Tábla megnyitása : Users"));
    // The second argument of LogoBoxSetInf is a step to add, not a position: 0 + 60, then one for
    // each of the two tables, gives 62. The next call would reach 122 and stops at 100.
    QCOMPARE(LogoBox->PBar->value(), 62);
    LogoBoxSetInf(QStringLiteral("Változók"), 60);
    QCOMPARE(LogoBox->PBar->value(), 100);
    form.CloseLogoBox();
    // The box does not have to be gone when CloseLogoBox returns, so the test lets the event loop
    // run until the pointer is null.
    QTRY_VERIFY(!LogoBox);
    LogoBoxSetInf(QStringLiteral("nincs kinek"), 1);
    // Closed first so that OpenTable has to open it again, this time with no box to report to.
    // Progress calls must work without one.
    dm.Table(QStringLiteral("PlcT")).Close();
    QVERIFY(OpenTable(dm.Table(QStringLiteral("PlcT"))));
  }
  QVERIFY(!LogoBox);
}

void TestMainForm::rebootWindowCountsOnBelowZero() {
  TRebootWindow w;
  QCOMPARE(w.RebootTime, 60);
  QCOMPARE(w.Timer1->interval(), 1000);
  QVERIFY(w.Timer1->isActive());
  QCOMPARE(w.ProgressBar1->maximum(), 60);
  QCOMPARE(w.ProgressBar1->value(), 60);
  QCOMPARE(w.cxLabel1->text(), QStringLiteral("A számítógép újraindítása "));
  QCOMPARE(w.cxLabel2->text(), QStringLiteral("másodperc múlva..."));
  // Calls the slot directly, so no real seconds pass. 62 steps from 60 give 60 - 62 = -2: the
  // label follows below zero while the bar stays at 0.
  for (int i = 0; i < 62; ++i)
    w.Timer1Timer();
  QCOMPARE(w.RebootTime, -2);
  QCOMPARE(w.cxLabel3->text(), QStringLiteral("-2"));
  QCOMPARE(w.ProgressBar1->value(), 0);

  QCOMPARE(w.BitBtn1->text(), QStringLiteral("Mégse"));
  // exec blocks until the window closes, so the click is queued beforehand and is delivered inside
  // exec's own loop.
  QTimer::singleShot(0, w.BitBtn1, [&] { QTest::mouseClick(w.BitBtn1, Qt::LeftButton); });
  QCOMPARE(w.exec(), int(QDialog::Rejected));
}

void TestMainForm::knockBringsMainFormBack() {
  QTemporaryDir runtime;
  // Set before InitSingleInstance, as is the title written to the ini file below. The process id
  // in the title keeps test runs side by side from sharing a name.
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  // Made by hand because no TMainForm exists yet, and it is the form's constructor that makes this
  // folder.
  QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("LOG")));
  const QString title = QStringLiteral("kopogás-%1").arg(QCoreApplication::applicationPid());
  QVERIFY(
      TIniFile(ProgramIniPath()).WriteString(QStringLiteral("APPLICATION"), QStringLiteral("TITLE"), title));
  QVERIFY(InitSingleInstance({}));
  {
    TMainForm form;
    form.showMinimized();
    QTRY_VERIFY(form.isMinimized());

    TSingleInstanceLock second(MutexName());
    // The lock is refused although the holder is this same process, which lets one program play
    // both the first and the second instance.
    QCOMPARE(second.TryAcquire(), TSingleInstanceLock::TResult::HeldElsewhere);
    bool answered = false;
    // Knock waits up to five seconds for an answer, and the answer comes from this thread's event
    // loop. Knocking from here would block the very loop that has to reply, so it runs on a thread
    // of its own.
    std::thread knocker([&] { answered = second.Knock(5000); });
    QTRY_VERIFY_WITH_TIMEOUT(!form.isMinimized(), 5000);
    // answered is written by the other thread; joining first is what makes reading it below well
    // defined.
    knocker.join();
    QVERIFY(answered);
    QVERIFY(form.isVisible());
  }
  DoneSingleInstance();
}

void TestMainForm::hideMainMessageHidesTheWindow() {
  TMainForm form;
  form.show();
  QTRY_VERIFY(form.isVisible());
  // The message is queued, so the window is still visible here and hides once the event loop runs.
  postMessage(&form, WM_HideMain);
  QTRY_VERIFY(!form.isVisible());
}

void TestMainForm::fontToString_data() {
  QTest::addColumn<QFont>("font");
  QTest::addColumn<int>("color");
  QTest::addColumn<QString>("text");
  QFont tahoma(QStringLiteral("Tahoma"), 10);
  tahoma.setBold(true);
  QTest::newRow("bold 10 points, red") << tahoma << 255 << "B  0010+0000000255Tahoma";
  QFont arial(QStringLiteral("Arial"), 8);
  arial.setItalic(true);
  // System colours are negative numbers, so the sign takes its own column and the ten digits after
  // it keep their width.
  QTest::newRow("italic, window text") << arial << int(clWindowText) << " I 0008-0016777208Arial";
  QFont courier(QStringLiteral("Courier"));
  // A font sized in pixels has no point size of its own, so one is worked out: 16 pixels become 16
  // * 72 / 96 = 12 points, written "0012".
  courier.setPixelSize(16);
  courier.setUnderline(true);
  courier.setStrikeOut(true); // not kept
  QTest::newRow("underlined, size in pixels") << courier << 0 << "  U0012+0000000000Courier";
}

void TestMainForm::fontToString() {
  QFETCH(QFont, font);
  QFETCH(int, color);
  QFETCH(QString, text);
  QCOMPARE(FontToString(font, color), text);
}

// The run-mode buttons' captions, and the page items of the window's pop-up menu (the "Szimulátor"
// item shared with the main menu), which opens on a part of the window without a menu of its own.
void TestMainForm::runModeButtonsAndPopupMenu() {
  TMainForm form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(Part<QToolButton>(form, "OnLineBtn")->text(), QStringLiteral("On Line"));
  QCOMPARE(Part<QToolButton>(form, "OffLineBtn")->text(), QStringLiteral("Off Line"));
  QCOMPARE(Part<QToolButton>(form, "SimulatorBtn")->text(), QStringLiteral("Szimulátor"));
  QVERIFY(form.menuBar()->actions().contains(Part<QAction>(form, "Szimultor2")));

  QWidget *bar = form.statusBar();
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), bar->mapToGlobal(QPoint(5, 5)));
  // The status bar leaves the event unhandled and Qt passes it up to the parent, so it is the form
  // that opens the menu.
  QApplication::sendEvent(bar, &click);
  QTRY_VERIFY(Part<QMenu>(form, "PopupMenu1")->isVisible());
  QStringList items;
  for (QAction *a : Part<QMenu>(form, "PopupMenu1")->actions())
    items << a->text() + QLatin1Char('|') + a->shortcut().toString();
  QCOMPARE(items, (QStringList{"Beállítások|Alt+B", "Aktuális értékek|Alt+A", "Grafikon|Alt+G",
                               "Térkép|Alt+T", "Események|Alt+E", "Névjegy|Alt+N", "Szimulátor|Alt+S"}));
  QCOMPARE(Part<QTabWidget>(form, "Pages")->currentWidget(), Part<QWidget>(form, "NevjegyTab"));
  // With no item active yet, Up wraps round to the last one, "Szimulátor", and Return triggers it.
  // An item added after it would change which page opens.
  QTest::keyClick(Part<QMenu>(form, "PopupMenu1"), Qt::Key_Up);
  QTest::keyClick(Part<QMenu>(form, "PopupMenu1"), Qt::Key_Return);
  QTRY_VERIFY(!Part<QMenu>(form, "PopupMenu1")->isVisible());
  QCOMPARE(Part<QTabWidget>(form, "Pages")->currentWidget(), Part<QWidget>(form, "SimulatorTab"));
}

// Qt's own buttons and file dialogs in the language of the questions they stand under.
void TestMainForm::standardDialogsSpeakHungarian() {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Record törlés!"),
                  QStringLiteral("Biztos benne?\nTényleg törölni akarja?"),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Igen"));
  QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nem"));
  QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Mégse"));
  QFileDialog save(nullptr, QString(), dir_->path());
  // A native dialog would bring the platform's own labels. Qt's widget dialog is needed for the
  // translated texts to be the ones read.
  save.setOption(QFileDialog::DontUseNativeDialog);
  save.setAcceptMode(QFileDialog::AcceptSave);
  QCOMPARE(save.labelText(QFileDialog::Accept), QStringLiteral("Menté&s"));
  QCOMPARE(save.labelText(QFileDialog::Reject), QStringLiteral("Mégse"));
  QCOMPARE(save.labelText(QFileDialog::FileName), QStringLiteral("Fájl &neve:"));
  // The months of Qt's date widgets too; numbers elsewhere keep ".".
  QDateTimeEdit edit(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
  edit.setCalendarPopup(true);
  edit.setDisplayFormat(QStringLiteral("yyyy. MMMM d."));
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  QCOMPARE(edit.text(), QStringLiteral("2026. december 18."));
  QCalendarWidget calendar;
  calendar.show();
  QCOMPARE(calendar.locale().monthName(12), QStringLiteral("december"));
  QCOMPARE(calendar.locale().dayName(1), QStringLiteral("hétfő"));
  // The date widgets take Hungarian names from their own locale while the default QLocale keeps
  // the point. Making Hungarian the default would turn the decimal sign into a comma.
  QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
}

// F1 on a widget of a settings sub-page opens that sub-page's topic; on a page without one, the
// main window's.
void TestMainForm::f1OpensTheTopicOfThePageInUse() {
  // The topic files are written before the form is built, with only a heading in each. The
  // accented name checks that a file name outside ASCII survives the way to the browser.
  for (const char *page : {"index", "plc", "általánosleírás"}) {
    QDir().mkpath(ProgramPath(QStringLiteral("Help")));
    QFile f(ProgramPath(QStringLiteral("Help/") + QString::fromUtf8(page) + QStringLiteral(".html")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("<h1>") + page + "</h1>");
  }
  TMainForm form;
  auto *plc = form.findChild<QWidget *>(QStringLiteral("PLCTab"));
  QVERIFY(plc);
  QTest::keyClick(plc, Qt::Key_F1);
  auto *help = form.findChild<QTextBrowser *>(QStringLiteral("HelpWindow"));
  QVERIFY(help);
  QCOMPARE(help->source().toLocalFile(), ProgramPath(QStringLiteral("Help/plc.html")));
  // The spin box sits on a page without a topic of its own, so the general one must open. It has
  // to appear in the same browser, since help still points to the one found after the first F1.
  QTest::keyClick(form.findChild<QWidget *>(QStringLiteral("ScanTimeSpin")), Qt::Key_F1);
  QCOMPARE(help->source().toLocalFile(), ProgramPath(QStringLiteral("Help/általánosleírás.html")));
}

int main(int argc, char *argv[]) {
  // The program's own application object, so exceptions take the program's road.
  TApplication app(argc, argv);
  TestMainForm test;
  // qExec returns a nonzero value when tests fail, and passing it on as the exit code lets a test
  // runner see the failure.
  return QTest::qExec(&test, argc, argv);
}

#include "tst_mainform.moc"
