// The shell's small windows and settings buttons: the resolution rows' sizes from their text, the
// design screen size and the alarm font taken into the settings row, and the message log window.
#include "DmScreenTables.h"
#include "FelbontasForm.h"
#include "FontText.h"
#include "LogForm.h"
#include "ModalHelper.h"
#include "RecordEditor.h"
#include "StartedProject.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace tarvindo;
using tarvindo::test::TStartedProject;
using namespace fixture;

// Drives the resolution table, two settings buttons and the log window against one started project
// that all the tests share. Qt Test builds the project in initTestCase, runs the slots in
// declaration order and drops the project in cleanupTestCase. Because the data sets live on
// between tests, each test has to leave them out of edit or insert state, by Post or Cancel. Modal
// windows are answered by handlers registered before the call that opens them.
class TestSmallWindows : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void resolutionFromText_data();
  void resolutionFromText();
  void screenSizeChosen();
  void alarmFont();
  void logWindow();

 private:
  std::unique_ptr<TStartedProject> project;
  TFrameMetrics metrics;
};

void TestSmallWindows::initTestCase() {
  project = std::make_unique<TStartedProject>([this](TDm &dm, TStartUpHooks &hooks) {
    // The hook reads the member at each call, so a test changes the frame and caption simply by
    // assigning metrics. It must be set before the next line hands it to the table handlers.
    hooks.FrameMetrics = [this] { return metrics; };
    AttachScreenTableHandlers(dm, hooks.FrameMetrics);
  });
}

void TestSmallWindows::cleanupTestCase() {
  // Members are destroyed in reverse order, so metrics would go before the project whose hook
  // reads it. Resetting here ends the project first.
  project.reset();
}

void TestSmallWindows::resolutionFromText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("frame");
  QTest::addColumn<int>("caption");
  QTest::addColumn<int>("width"); // 1 and 2: unchanged
  QTest::addColumn<int>("height");
  QTest::addColumn<bool>("fails");
  // The width loses the frame on both sides: 1024 - 2 * 4 = 1016. The height loses the caption but
  // not the frame: the row below gives 677 without a caption, and 677 - 23 = 654.
  QTest::newRow("frame 4, caption 23") << "1024x768" << 4 << 23 << 1016 << 654 << false;
  QTest::newRow("no frame, no caption") << "1024x768" << 0 << 0 << 1024 << 677 << false;
  QTest::newRow("no x: nothing") << "1024-768" << 4 << 23 << 1 << 2 << false;
  QTest::newRow("capital X: nothing") << "1024X768" << 4 << 23 << 1 << 2 << false;
  QTest::newRow("width no number") << "abcx768" << 4 << 23 << 1 << 2 << true;
  // 1024 is readable here, yet the width must stay 1: a failed conversion may not leave one of the
  // two sizes changed.
  QTest::newRow("height missing") << "1024x" << 4 << 23 << 1 << 2 << true;
  QTest::newRow("second x") << "1024x768x2" << 4 << 23 << 1 << 2 << true;
}

void TestSmallWindows::resolutionFromText() {
  QFETCH(QString, text);
  QFETCH(int, frame);
  QFETCH(int, caption);
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(bool, fails);
  metrics = TFrameMetrics{frame, caption};
  TDataSet &t = project->dm->DataSet(QStringLiteral("FelbontasT"));
  t.Append();
  // Both sizes are set before the text, because assigning the text is what recalculates them; set
  // afterwards they would hide the result.
  t.FieldByName("Width").SetAsInteger(1);
  t.FieldByName("Height").SetAsInteger(2);
  bool failed = false;
  try {
    t.FieldByName("Felbontas").SetAsString(text);
  } catch (const EDatabaseError &e) {
    failed = true;
    QVERIFY2(e.Message().contains(QStringLiteral("nem érvényes egész szám")), qPrintable(e.Message()));
  }
  QCOMPARE(failed, fails);
  QCOMPARE(t.FieldByName("Width").AsInteger(), width);
  QCOMPARE(t.FieldByName("Height").AsInteger(), height);
  // Drops the appended record, so the next data row and the later tests find the table as it was.
  t.Cancel();
}

void TestSmallWindows::screenSizeChosen() {
  TDataSet &t = project->dm->DataSet(QStringLiteral("FelbontasT"));
  TDataSet &settings = project->dm->DataSet(QStringLiteral("SettingsT"));
  QVERIFY(t.RecordCount() >= 3);
  t.First();
  t.Next();
  t.Next();
  const int third = t.FieldByName("ID").AsInteger();
  // Back to the first record, so the third ID can only reach the settings through the row picked
  // in the window, not through the cursor's old place.
  t.First();
  TRecordEditor editor;
  WhenModal<TFelbontasForm>([](TFelbontasForm &f) {
    QCOMPARE(f.windowTitle(), QStringLiteral("Felbontások"));
    f.Grid->selectRow(2);
    f.OkBtn->click();
  });
  QVERIFY(FelbontasBtnClick(t, settings, editor, nullptr));
  QCOMPARE(settings.State(), TDataSetState::Edit);
  QCOMPARE(settings.FieldByName("Felbontas").AsInteger(), third);
  // The click leaves the settings in edit; without this Post the Browse check after the rejected
  // window would fail.
  settings.Post();

  // Closed without OK: the settings stay as they were.
  WhenModal<TFelbontasForm>([](TFelbontasForm &f) {
    // Another row is selected before rejecting, which shows that selection alone does not change
    // the stored ID.
    f.Grid->selectRow(0);
    f.reject();
  });
  QVERIFY(!FelbontasBtnClick(t, settings, editor, nullptr));
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QCOMPARE(settings.FieldByName("Felbontas").AsInteger(), third);
}

void TestSmallWindows::alarmFont() {
  TDataSet &settings = project->dm->DataSet(QStringLiteral("SettingsT"));
  QFont start;
  start.setPointSize(9);
  settings.Edit();
  settings.FieldByName("AlarmFont").SetAsString(FontToString(start, 255));
  settings.Post();
  QLabel alarmText;
  QFont chosen(QStringLiteral("DejaVu Serif"));
  chosen.setPointSize(14);
  chosen.setBold(true);

  // An empty optional stands for a cancelled font choice: the call returns false and does not put
  // the settings into edit.
  QVERIFY(!AlarmFontBtnClick(&alarmText, settings, [](const QFont &) { return std::optional<QFont>(); }));
  QCOMPARE(settings.State(), TDataSetState::Browse);

  QFont offered;
  QVERIFY(AlarmFontBtnClick(&alarmText, settings, [&](const QFont &current) {
    offered = current;
    return std::optional<QFont>(chosen);
  }));
  // The chooser starts from the label's own font, here that of an untouched QLabel.
  QCOMPARE(offered, QLabel().font());
  QCOMPARE(alarmText.font(), chosen);
  // Left in edit: the next page switch posts it. The text keeps its red.
  QCOMPARE(settings.State(), TDataSetState::Edit);
  QCOMPARE(settings.FieldByName("AlarmFont").AsString(), FontToString(chosen, 255));
  settings.Cancel();
}

void TestSmallWindows::logWindow() {
  const QDateTime now(QDate(2026, 12, 18), QTime(10, 0));
  // The fixed clock makes the log's name predictable: it is built from year and month, so December
  // 2026 gives LOG2612.TXT.
  ErrorChannel().SetClock([now] { return now; });
  const QString path = TErrorChannel::LogFileName(now);
  QVERIFY(path.endsWith(QStringLiteral("/LOG/LOG2612.TXT")));
  QString content;
  // 300 lines are enough to overflow the view, which the scroll bar checks need. The minutes wrap
  // at 60, so message 75 is stamped 09:15.
  for (int i = 0; i < 300; ++i)
    content +=
        QStringLiteral("PC1 2026.12.18. 09:%1:00 üzenet %2\r\n").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i);
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(content.toUtf8());
  file.close();
  const QList<TWErrorRow> rows = {{QStringLiteral("első hiba"), now.addSecs(-60)},
                                  {QStringLiteral("második hiba"), now}};
  const QString last = QStringLiteral("második hiba ") + QString(3000, u'x');

  {
    TLogForm form(rows, last, nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Hiba üzenetek"));
    QCOMPARE(form.Pages->tabText(0), QStringLiteral("Aktuális hibák"));
    QCOMPARE(form.Pages->tabText(1), QStringLiteral("Log.txt"));
    // The constructor leaves the log page empty; the text arrives once the window is shown and
    // activated, hence the wait below.
    QVERIFY(form.LogMemo->toPlainText().isEmpty());
    form.show();
    form.activateWindow();
    QTRY_VERIFY(!form.LogMemo->toPlainText().isEmpty());
    QCOMPARE(form.LogMemo->toPlainText().toUtf8(), content.toUtf8().replace("\r\n", "\n"));
    QScrollBar *bar = form.LogMemo->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(form.ErrorGrid->rowCount(), 2);
    QCOMPARE(form.ErrorGrid->item(1, 1)->text(), QStringLiteral("második hiba"));
    // Line breaks are removed before comparing, so only the characters of the long message count,
    // not how it is broken up.
    QCOMPARE(form.ErrorText->toPlainText().remove(u'\n'), last);
    QVERIFY(project->errors.isEmpty());
  }

  // With the file gone, the second window must report the unreadable log yet still fill its error
  // grid. The empty error list checked above ties the report to this window.
  QVERIFY(QFile::remove(path));
  {
    TLogForm form(rows, last, nullptr);
    form.show();
    form.activateWindow();
    QTRY_VERIFY(project->Errors().contains(QStringLiteral("A log fájl nem olvasható")));
    QVERIFY(form.LogMemo->toPlainText().isEmpty());
    QCOMPARE(form.ErrorGrid->rowCount(), 2);
    QCOMPARE(form.ErrorGrid->item(0, 1)->text(), QStringLiteral("első hiba"));
  }
  // The channel is not owned by this test, so the fixed time would otherwise stay in force after
  // it.
  ErrorChannel().SetClock({});
}

QTEST_MAIN(TestSmallWindows)
#include "tst_smallwindows.moc"
