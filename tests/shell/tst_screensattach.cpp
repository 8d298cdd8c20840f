// The main form attaches the screens with a data module: the first activation builds the project's
// map pages and loads their tables; without the module the stand-in is back and the tables are
// gone.
#include "DmData.h"
#include "MainForm.h"
#include "RaScrollBox.h"
#include "StartedProject.h"

#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

class TestScreensAttach : public QObject {
  Q_OBJECT

 private slots:
  void firstActivationBuildsTheMapPages();
};

void TestScreensAttach::firstActivationBuildsTheMapPages() {
  TStartedProject project;
  TMainForm form;
  form.Arguments.clear();
  TDmData data(*project.dm);
  form.SetData(&data);
  form.FormActivate();
  form.Timer1()->stop();

  // A new project has one map with one value display (whose builder is not there yet).
  QCOMPARE(form.MapPages->count(), 1);
  QCOMPARE(form.MapPages->tabText(0), QStringLiteral("1. térkép oldal."));
  QVERIFY(form.MapPages->isTabVisible(0));
  QVERIFY(form.MapPages->widget(0)->findChild<TRaScrollBox *>(QStringLiteral("Box")));
  QCOMPARE(form.MapTables.size(), std::size_t(1));
  QVERIFY(form.MapTables[0]->Active());
  QCOMPARE(form.MapTables[0]->RowCount(), 1);

  form.SetData(nullptr);
  QVERIFY(form.MapTables.empty());
}

QTEST_MAIN(TestScreensAttach)
#include "tst_screensattach.moc"
