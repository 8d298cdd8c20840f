// The refresh after a scan: which pages it walks with the map tab or another tab shown and in
// designer mode, its guard against a second call, closing during a refresh, a failing object
// reported with its ID, and a cycle without changes that paints nothing.
#include "ScreensRig.h"

#include "BarGraph.h"
#include "BlinkText.h"
#include "RaScrollBox.h"
#include "ValueFormat.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A project with the variables B.A and B.B, a main map page and a map shown in a popup window,
// built with the kinds' own builders. Event views (texts of ControlType2 1) tell which rows were
// evaluated: each asks the host for the lines of its EventViewID, and the host notes the id.
struct TRefreshRig {
  TScreensRig rig;
  int main = 0;
  int popupMap = 0;
  int a = 0;
  int b = 0;
  QPointer<TPopupMapForm> popup;
  QStringList asked;
  std::function<void()> onAsk;

  TRefreshRig() {
    rig.OwnBuilders();
    main = rig.AddMap(QStringLiteral("Fő"));
    popupMap = rig.AddMap(QStringLiteral("Felugró"));
    a = rig.AddVar(QStringLiteral("B"), QStringLiteral("A"), 100);
    b = rig.AddVar(QStringLiteral("B"), QStringLiteral("B"), 101);
    rig.vars.SetValue(a, 1);
    rig.vars.SetValue(b, 1);
    rig.eventText = [this](int id) {
      asked << QString::number(id);
      if (onAsk)
        onAsk();
      return QStringList{QStringLiteral("riasztás %1").arg(id)};
    };
  }
  ~TRefreshRig() { delete popup; }

  // An event view on 'map' asking for 'viewId'; its ID.
  int AddView(int map, int viewId, int x = 10) {
    return rig.AddControl(map, {{"ControlType", "1"},
                                {"ControlType2", 1},
                                {"EventViewID", viewId},
                                {"Xpoz", x},
                                {"Width", 60},
                                {"Height", 20}});
  }
  // Builds the main page, the popup window with its map's objects, and both maps' tables.
  void Build() {
    rig.screens.InsertMapControls(1, true);
    // Only the main map has a page on the main window.
    for (int i = rig.mapPages.count() - 1; i >= 0; --i)
      if (Tag(rig.mapPages.widget(i)) != main)
        delete rig.mapPages.widget(i);
    popup = new TPopupMapForm;
    popup->Tag = popupMap;
    TControlRows rows(&rig.dm.Connection);
    rows.Load(QStringLiteral("select * from controls where mapid=? order by id"), {popupMap});
    for (rows.First(); !rows.Eof(); rows.Next())
      QVERIFY(rig.screens.InsertMapControl(rows, popupMap, popup->Box, false));
    rig.popups << popup;
    rig.mapTables.push_back(rig.screens.CreateMapTable(main));
    rig.mapTables.push_back(rig.screens.CreateMapTable(popupMap));
    rig.reports.clear();
    asked.clear();
  }
};

// Paint events of the objects on a page, by object name.
class TPaintCounter : public QObject {
 public:
  QMap<QString, int> painted;

  void Watch(QWidget *page) {
    for (QWidget *w : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      w->installEventFilter(this);
  }
  // The names of the objects painted since the last call.
  QStringList Take() {
    QStringList names = painted.keys();
    painted.clear();
    return names;
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      ++painted[watched->objectName()];
    return false;
  }
};

// Delivers the paint events the updates so far asked for.
void Paint() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

} // namespace

class TestRefresh : public QObject {
  Q_OBJECT

 private slots:
  void pagesRefreshed_data();
  void pagesRefreshed();
  void secondCallReturnsAtOnce();
  void closingEndsAfterTheCurrentRow();
  void failingObjectReported_data();
  void failingObjectReported();
  void unchangedCyclePaintsNothing();
  void objectsBuiltAnewAreRefreshed();
};

void TestRefresh::pagesRefreshed_data() {
  QTest::addColumn<bool>("mapTab");
  QTest::addColumn<bool>("designer");
  QTest::addColumn<QStringList>("asked");
  QTest::newRow("map tab: the main page, then the popup") << true << false << QStringList{"1", "2"};
  QTest::newRow("chart tab: the popup, not the main page") << false << false << QStringList{"2"};
  QTest::newRow("designer mode: only the live charts") << true << true << QStringList{};
}

// The rows walked by tab and mode; the live-chart query is built and opened in every case.
void TestRefresh::pagesRefreshed() {
  QFETCH(bool, mapTab);
  QFETCH(bool, designer);
  QFETCH(QStringList, asked);
  TRefreshRig r;
  r.AddView(r.main, 1);
  r.AddView(r.popupMap, 2);
  r.Build();
  r.rig.terkepTabShown = mapTab;
  r.rig.run.DesignerMode = designer;
  r.rig.screens.TerkepFrissites();
  QCOMPARE(r.asked, asked);
  QVERIFY(r.rig.trendControls && r.rig.trendControls->Active());
  QCOMPARE(r.rig.reports, QStringList());
}

void TestRefresh::secondCallReturnsAtOnce() {
  TRefreshRig r;
  r.AddView(r.main, 1);
  r.Build();
  int nested = 0;
  r.onAsk = [&] {
    ++nested;
    r.rig.screens.TerkepFrissites();
  };
  r.rig.screens.TerkepFrissites();
  QCOMPARE(r.asked, QStringList{"1"});
  QCOMPARE(nested, 1);
  // The guard is down again afterwards.
  r.onAsk = nullptr;
  r.rig.screens.TerkepFrissites();
  QCOMPARE(r.asked, (QStringList{"1", "1"}));
}

// Closing the program during the first row ends the refresh there: neither the second row of the
// page nor the popup follows.
void TestRefresh::closingEndsAfterTheCurrentRow() {
  TRefreshRig r;
  r.AddView(r.main, 1);
  r.AddView(r.main, 3, 100);
  r.AddView(r.popupMap, 2);
  r.Build();
  r.onAsk = [&] { r.rig.run.FInFormClose = true; };
  r.rig.screens.TerkepFrissites();
  QCOMPARE(r.asked, QStringList{"1"});
}

void TestRefresh::failingObjectReported_data() {
  QTest::addColumn<bool>("onPopup");
  QTest::newRow("main page: with its ID") << false;
  QTest::newRow("popup: without") << true;
}

// A value no int holds ends that row's evaluation; the refresh reports it and goes on with the next.
void TestRefresh::failingObjectReported() {
  QFETCH(bool, onPopup);
  TRefreshRig r;
  const int map = onPopup ? r.popupMap : r.main;
  const int id = r.rig.AddControl(map, {{"ControlType", "1"}, {"ControlType2", 0}, {"Blink", "B.A"}});
  r.rig.vars.SetValue(r.a, 1e20);
  r.AddView(map, 4, 100);
  r.Build();
  r.rig.screens.TerkepFrissites();
  QCOMPARE(r.asked, QStringList{"4"});
  QCOMPARE(r.rig.reports,
           QStringList{QStringLiteral("Hiba térkép frissítéskor! A(z) 1e+20 érték nem kerekíthető "
                                      "egész számra") +
                       (onPopup ? QString() : QStringLiteral(" ID:%1").arg(id))});
}

// Objects that overlap nothing, each bound to B.A or B.B: a refresh without changes paints none of
// them; a change of B.A repaints the objects bound to it alone.
void TestRefresh::unchangedCyclePaintsNothing() {
  TRefreshRig r;
  struct TBound {
    QVariantMap columns;
    bool onA;
  };
  const QList<TBound> objects = {
      {{{"ControlType", "4"}, {"CaptionValue", "B.A"}, {"ValueFormat", -1}}, true},
      {{{"ControlType", "1"}, {"ControlType2", 6}, {"Caption", "x\r\ny"}, {"CaptionValue", "B.B"}}, false},
      {{{"ControlType", "2"}, {"DisplayContent", 103}, {"CaptionValue", "B.A"}}, true},
      {{{"ControlType", "2"},
        {"DisplayContent", 0},
        {"CaptionValue", "B.B"},
        {"ColorSchema", 1},
        {"ColorValue", "B.B"},
        {"ColorValueMin", 0},
        {"ColorValueMax", 10}},
       false},
      {{{"ControlType", "2"}, {"DisplayContent", 101}, {"CaptionValue", "0"}, {"Reverse", "B.B"}}, false},
      {{{"ControlType", "5"}, {"CaptionValue", "B.B"}, {"CaptionValueMax", "10"}}, false},
      {{{"ControlType", "7"}, {"CaptionValue", "B.A"}, {"CaptionValueMax", "10"}}, true},
      {{{"ControlType", "3"}, {"ClickOperation", 0}, {"Caption", "a\r\nb\r\nc"}, {"CaptionValue", "B.B"}},
       false},
      {{{"ControlType", "3"}, {"ClickOperation", 7}, {"CaptionValue", "B.B"}}, false},
      {{{"ControlType", "6"}, {"Caption", "a.png\r\nb.png"}, {"CaptionValue", "B.B"}}, false},
  };
  TColorSchema schema;
  schema.ID = 1;
  schema.MaxColor = 2;
  schema.Exchange[1] = 100;
  schema.Exchange[9] = 100;
  schema.Colors[0][1] = 0x0000FF;
  schema.Colors[0][2] = 0x00FF00;
  r.rig.schemas.Append(schema);
  QList<int> ids;
  for (int i = 0; i < objects.size(); ++i) {
    QVariantMap columns = objects[i].columns;
    columns.insert("Xpoz", 10 + (i % 5) * 75);
    columns.insert("YPoz", 10 + (i / 5) * 75);
    columns.insert("Width", 60);
    columns.insert("Height", 60);
    ids << r.rig.AddControl(r.main, columns);
  }
  r.Build();
  r.rig.mapPages.resize(420, 200);
  r.rig.mapPages.show();
  QVERIFY(QTest::qWaitForWindowExposed(&r.rig.mapPages));
  QStringList boundToA, boundToB;
  for (int i = 0; i < objects.size(); ++i) {
    const QString name = r.rig.screens.FindControl(r.rig.Box(r.main), r.rig.Key(ids[i]))->objectName();
    (objects[i].onA ? boundToA : boundToB) << name;
  }
  std::sort(boundToA.begin(), boundToA.end());
  std::sort(boundToB.begin(), boundToB.end());
  r.rig.screens.TerkepFrissites();
  Paint();
  TPaintCounter counter;
  counter.Watch(r.rig.Box(r.main)->Page());
  counter.Take();
  r.rig.screens.TerkepFrissites();
  Paint();
  QCOMPARE(counter.Take(), QStringList());

  r.rig.vars.SetValue(r.a, 0);
  r.rig.screens.TerkepFrissites();
  Paint();
  QCOMPARE(counter.Take(), boundToA);

  r.rig.vars.SetValue(r.b, 0);
  r.rig.screens.TerkepFrissites();
  Paint();
  QCOMPARE(counter.Take(), boundToB);
  QCOMPARE(r.rig.reports, QStringList());
}

// The objects of a page built again (a new zoom frees and rebuilds them) take their values at the
// next refresh.
void TestRefresh::objectsBuiltAnewAreRefreshed() {
  TRefreshRig r;
  const int id =
      r.rig.AddControl(r.main, {{"ControlType", "4"}, {"ValueFormat", -1}, {"CaptionValue", "B.A"}});
  r.Build();
  r.rig.screens.TerkepFrissites();
  QCOMPARE(r.rig.Object<TBlinkText>(r.main, id)->Caption(), VarTypeStr(1, -1));
  r.rig.screens.SetZoom(150);
  r.rig.vars.SetValue(r.a, 5);
  r.rig.screens.TerkepFrissites();
  auto *value = r.rig.Object<TBlinkText>(r.main, id);
  QVERIFY(value);
  QCOMPARE(value->Caption(), VarTypeStr(5, -1));
}

QTEST_MAIN(TestRefresh)
#include "tst_refresh.moc"
