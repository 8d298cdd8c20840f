// The zoom setter: a zoom in force changes nothing, a new one rebuilds every object at its scale and
// moves the menu's check mark; the windows of the further displays by the displays the system has
// and the setting Monitors; the placement of such a window; and the registry entries of objects
// freed with their container.
#include "ScreensRig.h"

#include "Displays.h"
#include "MonitorForm.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Displays side by side, 1920 × 1080 each.
class TDisplays : public IDisplays {
 public:
  explicit TDisplays(int count) : count(count) {}
  int Count() const override { return count; }
  QRect Bounds(int n) const override {
    return n >= 1 && n <= count ? QRect((n - 1) * 1920, 0, 1920, 1080) : QRect();
  }

 private:
  int count;
};

// The rig with 'displays' displays, the setting Monitors and the check marks asked for.
struct TZoomRig : TScreensRig {
  QList<int> checked;

  explicit TZoomRig(int displays = 1, int monitors = 1) {
    screens.SetDisplays(std::make_shared<TDisplays>(displays));
    SetMonitors(monitors);
  }
  void CheckZoomItem(int percent) override { checked << percent; }
  void SetMonitors(int monitors) {
    TDataSet &settings = *data.SettingsT();
    settings.First();
    settings.Edit();
    settings.FieldByName("Monitors").SetAsInteger(monitors);
    settings.Post();
  }
  // The objects of the map 'mapId' on the page control of 'monitor'.
  QList<QWidget *> ObjectsOn(int monitor, int mapId) {
    QTabWidget *pages = screens.MonitorPages(monitor);
    for (int i = 0; pages && i < pages->count(); ++i)
      if (Tag(pages->widget(i)) == mapId)
        return TScreens::PageBox(pages->widget(i))
            ->Page()
            ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return {};
  }
};

} // namespace

class TestZoom : public QObject {
  Q_OBJECT

 private slots:
  void zoomInForceChangesNothing();
  void scalesEveryObject_data();
  void scalesEveryObject();
  void furtherDisplays_data();
  void furtherDisplays();
  void fewerMonitorsFreeTheWindows();
  void monitorIdPlacesTheWindow();
  void entriesOfObjectsFreedWithTheirContainer();
};

void TestZoom::zoomInForceChangesNothing() {
  TZoomRig rig;
  const int map = rig.AddMap(QStringLiteral("A"));
  rig.AddControl(map);
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(rig.screens.Zoom(), 1.0);
  const QList<QWidget *> before = rig.ObjectsOn(1, map);
  QCOMPARE(before.size(), 1);
  rig.screens.SetZoom(100);
  QCOMPARE(rig.ObjectsOn(1, map), before);
  QVERIFY(rig.checked.isEmpty());
  // Twice the same uneven zoom: the second changes nothing either.
  rig.screens.SetZoom(67);
  const QList<QWidget *> at67 = rig.ObjectsOn(1, map);
  rig.screens.SetZoom(67);
  QCOMPARE(rig.ObjectsOn(1, map), at67);
  QCOMPARE(rig.checked, QList<int>{67});
}

void TestZoom::scalesEveryObject_data() {
  QTest::addColumn<int>("percent");
  QTest::addColumn<QRect>("bounds");
  QTest::addColumn<QList<int>>("checked");
  // The shape of the rig stands at 10, 20 and is 20 × 10.
  QTest::newRow("67%") << 67 << QRect(7, 13, 13, 7) << QList<int>{67};
  QTest::newRow("50%: the item applies 50 and carries the mark")
      << 50 << QRect(5, 10, 10, 5) << QList<int>{50};
  QTest::newRow("200%") << 200 << QRect(20, 40, 40, 20) << QList<int>{200};
  QTest::newRow("66%: no item of it, the mark stays") << 66 << QRect(7, 13, 13, 7) << QList<int>{};
}

void TestZoom::scalesEveryObject() {
  QFETCH(int, percent);
  QFETCH(QRect, bounds);
  QFETCH(QList<int>, checked);
  TZoomRig rig;
  const int a = rig.AddMap(QStringLiteral("A"));
  const int b = rig.AddMap(QStringLiteral("B"));
  rig.AddControl(a);
  rig.AddControl(b);
  rig.AddControl(b, {{"Zorder", 1}});
  rig.screens.InsertMapControls(1, true);
  rig.screens.SetZoom(percent);
  QCOMPARE(rig.screens.Zoom(), percent / 100.0);
  QCOMPARE(rig.mapControls.Count(), 3);
  for (int map : {a, b})
    for (QWidget *object : rig.ObjectsOn(1, map))
      QCOMPARE(object->geometry(), bounds);
  QCOMPARE(rig.checked, checked);
}

void TestZoom::furtherDisplays_data() {
  QTest::addColumn<int>("displays");
  QTest::addColumn<int>("monitors");
  QTest::addColumn<bool>("second");
  QTest::addColumn<bool>("third");
  QTest::newRow("Monitors 3 on two displays: only display 2") << 2 << 3 << true << false;
  QTest::newRow("Monitors 3 on three displays: both") << 3 << 3 << true << true;
  QTest::newRow("Monitors 2 on three displays: display 2") << 3 << 2 << true << false;
  QTest::newRow("Monitors 3 on one display: none") << 1 << 3 << false << false;
  QTest::newRow("Monitors 1 on three displays: none") << 3 << 1 << false << false;
}

void TestZoom::furtherDisplays() {
  QFETCH(int, displays);
  QFETCH(int, monitors);
  QFETCH(bool, second);
  QFETCH(bool, third);
  TZoomRig rig(displays, monitors);
  const int map = rig.AddMap(QStringLiteral("A"));
  rig.AddControl(map);
  rig.screens.SetZoom(50);
  QCOMPARE(rig.screens.MonitorCount(), displays);
  QCOMPARE(rig.screens.MonitorForm(2) != nullptr, second);
  QCOMPARE(rig.screens.MonitorForm(3) != nullptr, third);
  int last = 1;
  for (int n : {2, 3}) {
    TMonitorForm *form = rig.screens.MonitorForm(n);
    if (!form)
      continue;
    last = n;
    QCOMPARE(form->MonitorID(), n);
    QCOMPARE(form->geometry(), QRect((n - 1) * 1920, 0, 1920, 1080));
    QCOMPARE(form->windowTitle(), QStringLiteral("MonitorForm"));
    // Its pages are built as the main window's, at the zoom.
    const QList<QWidget *> built = rig.ObjectsOn(n, map);
    QCOMPARE(built.size(), 1);
    QCOMPARE(built[0]->pos(), QPoint(5, 10));
  }
  // One entry per row: that of the object built last.
  QCOMPARE(rig.mapControls.Count(), 1);
  QCOMPARE(rig.mapControls.Items().front()->Parent.data(), rig.ObjectsOn(last, map).front()->parentWidget());
}

void TestZoom::fewerMonitorsFreeTheWindows() {
  TZoomRig rig(3, 3);
  const int map = rig.AddMap(QStringLiteral("A"));
  rig.AddControl(map);
  rig.screens.SetZoom(80);
  QPointer<TMonitorForm> second = rig.screens.MonitorForm(2);
  QPointer<TMonitorForm> third = rig.screens.MonitorForm(3);
  QVERIFY(second && third);
  rig.SetMonitors(1);
  rig.screens.SetZoom(90);
  QVERIFY(!second && !third);
  QVERIFY(!rig.screens.MonitorForm(2) && !rig.screens.MonitorForm(3));
  QCOMPARE(rig.mapControls.Count(), 1);
  QCOMPARE(rig.mapControls.Items().front()->Parent.data(), rig.Box(map)->Page());
}

void TestZoom::monitorIdPlacesTheWindow() {
  const TDisplays displays(3);
  TMonitorForm form(displays);
  QCOMPARE(form.size(), QSize(1097, 700));
  form.move(30, 40);
  const QRect start = form.geometry();
  form.SetMonitorID(1);
  QCOMPARE(form.MonitorID(), 1);
  QCOMPARE(form.geometry(), start);
  form.SetMonitorID(3);
  QCOMPARE(form.geometry(), QRect(3840, 0, 1920, 1080));
  for (int value : {4, 0, -1}) {
    form.SetMonitorID(value);
    QCOMPARE(form.MonitorID(), 3);
    QCOMPARE(form.geometry(), QRect(3840, 0, 1920, 1080));
  }
}

// An object on a page control's tab and one inside a chart, each a clock as well, whose rows are
// gone when the zoom changes: no entry of theirs is left in either registry.
void TestZoom::entriesOfObjectsFreedWithTheirContainer() {
  TZoomRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("A"));
  const int pc = rig.AddControl(map, {{"ControlType", "1"}, {"ControlType2", 2}, {"Caption", "Egy\nKettő"}});
  const int chart = rig.AddControl(
      map,
      {{"ControlType", "8"}, {"Width", 300}, {"Height", 200}, {"FontName", "DejaVu Sans"}, {"FontSize", 10}});
  const QVariantMap clock{{"ControlType", "1"}, {"ControlType2", 8}, {"Caption", "HH:NN"}};
  QVariantMap onTab = clock;
  onTab.insert(QStringLiteral("ParentID"), pc);
  onTab.insert(QStringLiteral("ParentPageIndex"), 1);
  QVariantMap inChart = clock;
  inChart.insert(QStringLiteral("ParentID"), chart);
  const int tabClock = rig.AddControl(map, onTab);
  const int chartClock = rig.AddControl(map, inChart);
  rig.screens.InsertMapControls(1, true);
  for (int id : {tabClock, chartClock}) {
    QVERIFY(rig.mapControls.FindID(id));
    QVERIFY(rig.clockControls.FindID(id));
    QVERIFY(rig.mapControls.FindID(id)->Parent != rig.Box(map)->Page());
  }
  rig.dm.Connection.Exec(QStringLiteral("DELETE FROM Controls WHERE ID IN (?, ?)"), {tabClock, chartClock});
  rig.screens.SetZoom(120);
  for (int id : {tabClock, chartClock}) {
    QVERIFY(!rig.mapControls.FindID(id));
    QVERIFY(!rig.clockControls.FindID(id));
  }
  QCOMPARE(rig.mapControls.Count(), 2);
  QCOMPARE(rig.clockControls.Count(), 0);
  // The clocks left work on: none of them points at a freed text.
  rig.reports.clear();
  rig.screens.RefresClocks();
  QVERIFY2(rig.reports.isEmpty(), qPrintable(rig.reports.join('\n')));
}

QTEST_MAIN(TestZoom)
#include "tst_zoom.moc"
