// The trend tab in the main window: a posted WM_ChartRefresh reaches the page that follows the
// present, and the two font buttons of the chart settings keep the chosen fonts in the settings.
#include "DmData.h"
#include "FontText.h"
#include "FormParts.h"
#include "MainForm.h"
#include "Messages.h"
#include "StartedProject.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TRig {
  // data is built on the project's data module and has to come after it.
  TStartedProject project;
  TDmData data{*project.dm};
  TMainForm form;
  TRig() {
    form.Arguments.clear();
    // The form needs its data before FormActivate, which runs the start-up on it.
    form.SetData(&data);
    form.FormActivate();
    // Stopped once the form is active, so that no tick works on the data between the steps of a
    // test.
    form.Timer1()->stop();
    form.Run().ConsoleOnly = true;
  }
  // Detaches the form while data and the project are still alive; the members are destroyed only
  // after this body.
  ~TRig() { form.SetData(nullptr); }
  TDataSet &Settings() { return *data.SettingsT(); }
};

} // namespace

class TestGrafikonTab : public QObject {
  Q_OBJECT

 private slots:
  void chartRefreshReachesThePage();
  void fontButtons_data();
  void fontButtons();
};

void TestGrafikonTab::chartRefreshReachesThePage() {
  TRig rig;
  TDataSet &page = rig.project.dm->DataSet(QStringLiteral("GrafikonT"));
  QVERIFY(page.Active());
  // The test works on the current row and makes one if the table is empty.
  if (page.IsEmpty())
    page.Append();
  else
    page.Edit();
  const QDateTime now = QDateTime::currentDateTime();
  page.FieldByName("Grafikon").SetAsString(QStringLiteral("Kazán"));
  // The interval is in days, so 1/24 is one hour and matches the span between StartTime and
  // EndTime below.
  page.FieldByName("Intervallum").SetAsFloat(1.0 / 24);
  // The window runs from 80 to 20 minutes ago, entirely in the past, so an EndTime later than now
  // can only come from the refresh.
  page.FieldByName("StartTime").SetAsDateTime(now.addSecs(-1200 - 3600));
  page.FieldByName("EndTime").SetAsDateTime(now.addSecs(-1200));
  page.FieldByName("Trend").SetAsBoolean(true);
  page.Post();
  // The trend tab is made the current page before the message is sent.
  Part<QTabWidget>(rig.form, "Pages")->setCurrentWidget(Part<QWidget>(rig.form, "GrafikonTab"));

  // The message is only queued here; it is handled while the wait below runs the event loop.
  QVERIFY(postMessage(&rig.form, WM_ChartRefresh));
  // The window ending 20 minutes ago follows the present again: it ends 10 minutes from now.
  QTRY_VERIFY_WITH_TIMEOUT(page.FieldByName("EndTime").AsDateTime() > now, 15000);
  // The clock is read again after the refresh, so the limit of 600 seconds can't be missed merely
  // because time has passed.
  QVERIFY(page.FieldByName("EndTime").AsDateTime() <= QDateTime::currentDateTime().addSecs(600));
}

void TestGrafikonTab::fontButtons_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<bool>("equalMap");
  QTest::addColumn<QStringList>("written"); // the settings columns that take the font

  QTest::newRow("chart tree") << "GrafikonTreeFontBtn" << false << QStringList{"GrafTreeFont"};
  // With GrafTreeEqualMap set, one choice is written to both tree columns.
  QTest::newRow("chart tree as the map tree")
      << "GrafikonTreeFontBtn" << true << QStringList{"GrafTreeFont", "TreeFont"};
  QTest::newRow("page tabs") << "GrafikonPagesFontBtn" << false << QStringList{"GrafPagesFont"};
}

void TestGrafikonTab::fontButtons() {
  QFETCH(QString, button);
  QFETCH(bool, equalMap);
  QFETCH(QStringList, written);
  TRig rig;
  TDataSet &settings = rig.Settings();
  // The flag is posted before the click, so the row is in Browse when the button is pressed.
  settings.Edit();
  settings.FieldByName("GrafTreeEqualMap").SetAsBoolean(equalMap);
  settings.Post();
  QFont chosen = rig.form.font();
  chosen.setPointSize(17);
  chosen.setBold(true);
  // Takes the place of the font dialog; returning true means the font was accepted.
  rig.form.ChooseFont = [&chosen](QFont &font) {
    font = chosen;
    return true;
  };
  auto *b = rig.form.findChild<QPushButton *>(button);
  QVERIFY(b);
  b->click();

  const QString text = FontToString(chosen, clWindowText);
  // Checks both directions: the listed columns hold the chosen font and the remaining ones don't.
  for (const char *column : {"GrafTreeFont", "TreeFont", "GrafPagesFont"})
    QCOMPARE(settings.FieldByName(column).AsString() == text, written.contains(QLatin1String(column)));
  // The button leaves the row in edit without posting, so the choice can still be cancelled.
  QCOMPARE(settings.State(), TDataSetState::Edit);
  QWidget *shown = button == QLatin1String("GrafikonPagesFontBtn") ? Part<QWidget>(rig.form, "GrafikonPages")
                                                                   : Part<QWidget>(rig.form, "GrafTree");
  // The widget shows the new font at once, before the row is posted.
  QCOMPARE(shown->font().pointSize(), 17);

  // Cancelled: nothing changes.
  settings.Cancel();
  rig.form.ChooseFont = [](QFont &) { return false; };
  b->click();
  // A refused dialog must not even put the row into edit.
  QCOMPARE(settings.State(), TDataSetState::Browse);
}

QTEST_MAIN(TestGrafikonTab)
#include "tst_grafikontab.moc"
