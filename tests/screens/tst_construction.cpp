// Building objects from their rows: the parent, the kind, the registry, the zoom and the row's
// completion; and building the map pages: which maps get a page, which rows a page shows, in
// which order, and what a failing row leaves.
#include "ScreensRig.h"
#include "StartUp.h"

#include <QScrollBar>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// Fills a fresh TScreensRig with map and control rows, has its screens build them into widgets,
// then compares the result with what the rows ask for. Rows go in first, since a build works from
// what is stored by then. InsertMapControls with false follows OnMap and builds that one map; with
// true it needs no OnMap and goes through the maps itself, while InsertMapControl builds a single
// loaded row. Checks read the page's widgets, the mapControls registry, the stored columns and the
// rig's records of reports and host calls. No state passes between tests, because each creates its
// own rig.
class TestConstruction : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row added
  // there, so the two names must stay in step.
  void missingParent_data();
  void missingParent();
  void parentPageIndex();
  void kindsThatBuildNothing_data();
  void kindsThatBuildNothing();
  void sameRowTwiceOneEntry();
  void zoomAndEmptyWidth();
  void infoTextVariableAndCursor();
  void placedAtPagePositionOnScrolledPage();
  void designerSteps();

  void whichMapsGetAPage_data();
  void whichMapsGetAPage();
  void allPageObjectsInMapOrder();
  void existingPageReused();
  void failingRowOneLogLine();
  void buildingWaitsAndRestores();
  void progressStep();
  void activePageAndChildren();
};

// --- Construction --------------------------------------------------------------------------------------

void TestConstruction::missingParent_data() {
  QTest::addColumn<bool>("designer");
  QTest::addColumn<bool>("ofOtherMap");
  QTest::addColumn<bool>("cleared");
  QTest::newRow("run time") << false << false << false;
  QTest::newRow("run time, shown on every page") << false << true << false;
  // The one row in which ParentID is emptied. It is also the one without a report: cleared decides
  // both the column check and the expected number of reports.
  QTest::newRow("designer, own map") << true << false << true;
  QTest::newRow("designer, shown on every page") << true << true << false;
}

// A ParentID that names no container on the page: the object is placed on the page, and only the
// designer on the row's own map writes that down.
void TestConstruction::missingParent() {
  QFETCH(bool, designer);
  QFETCH(bool, ofOtherMap);
  QFETCH(bool, cleared);
  TScreensRig rig;
  rig.run.DesignerMode = designer;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int other = rig.AddMap(QStringLiteral("Kettő"));
  // The container, whose own construction fails.
  const int container = rig.AddControl(ofOtherMap ? other : map, {{"Caption", "throw"}});
  // AllPage makes a row of Kettő appear on the page of Egy too, so the same missing container can
  // be met from a page that does not own the row.
  const int child = rig.AddControl(ofOtherMap ? other : map,
                                   {{"ParentID", container}, {"AllPage", ofOtherMap ? 1 : 0}, {"Xpoz", 30}});
  rig.OnMap(map);
  rig.screens.InsertMapControls(1, false);

  // The object name carries the map the row belongs to, not the map whose page shows it: a row of
  // Kettő shown on Egy keeps the number of Kettő.
  const QString name = QStringLiteral("Alakzat_%1_%2").arg(ofOtherMap ? other : map).arg(child);
  // The list is compared whole, so it also shows that the failed container left no widget on the
  // page.
  QCOMPARE(rig.Objects(map), QStringList{name});
  // Found where it was placed.
  QWidget *object = rig.screens.FindControl(rig.Box(map), rig.Key(child));
  QVERIFY(object);
  QCOMPARE(object->parentWidget(), rig.Box(map)->Page());
  QCOMPARE(object->x(), 30);
  QCOMPARE(rig.Column(child, QStringLiteral("ParentID")).isNull(), cleared);
  // The report names the page being built, Egy, even when the row belongs to Kettő.
  const QString orphan =
      QStringLiteral("A szülő control nem található, az objektum a lapra került.  Map: Egy ID:%1").arg(child);
  QCOMPARE(rig.reports.count(orphan), cleared ? 0 : 1);

  // Built again (a zoom change): told once only.
  rig.screens.SetZoom(150);
  QCOMPARE(rig.reports.count(orphan), cleared ? 0 : 1);
  QCOMPARE(rig.Objects(map), QStringList{name});
}

// A child of a page control lies on the page its ParentPageIndex names, at its own position; an
// index the page control does not have keeps the search going.
void TestConstruction::parentPageIndex() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // The two caption lines give two tabs, so the indexes that exist are 0 and 1. The values 1 and 2
  // used below are the last one that exists and the first that does not.
  const int pc = rig.AddControl(map, {{"ControlType", "1"},
                                      {"ControlType2", 2},
                                      {"Caption", "Első\nMásodik"},
                                      {"Xpoz", 100},
                                      {"YPoz", 100},
                                      {"Width", 200},
                                      {"Height", 150}});
  const int onSecond =
      rig.AddControl(map, {{"ParentID", pc}, {"ParentPageIndex", 1}, {"Xpoz", 7}, {"YPoz", 8}});
  const int pastEnd = rig.AddControl(map, {{"ParentID", pc}, {"ParentPageIndex", 2}, {"Xpoz", 9}});
  rig.OnMap(map);
  rig.screens.InsertMapControls(1, false);

  auto *tabs = qobject_cast<QTabWidget *>(
      TChildIndex::Of(rig.Box(map)->Page()).FindByName(QStringLiteral("PageControl_%1_%2").arg(map).arg(pc)));
  QVERIFY(tabs);
  QWidget *second = tabs->widget(1);
  QWidget *inTab = second->findChild<QWidget *>(QStringLiteral("Alakzat_%1_%2").arg(map).arg(onSecond));
  QVERIFY(inTab);
  QCOMPARE(inTab->pos(), QPoint(7, 8));
  // The registry must hold the tab page itself as parent, not the page control or the map page;
  // otherwise 7, 8 would be measured from the wrong origin.
  QCOMPARE(rig.mapControls.FindID(onSecond)->Parent.data(), second);

  // Direct children only: a recursive search would also find the object inside one of the tabs and
  // could not tell that it fell through to the map page.
  QWidget *onPage = rig.Box(map)->Page()->findChild<QWidget *>(
      QStringLiteral("Alakzat_%1_%2").arg(map).arg(pastEnd), Qt::FindDirectChildrenOnly);
  QVERIFY(onPage);
  QCOMPARE(onPage->x(), 9);
  // The container does exist here and only the index is wrong, so the row keeps its ParentID
  // although the object was placed on the map page.
  QCOMPARE(rig.Column(pastEnd, QStringLiteral("ParentID")).toInt(), pc);
}

void TestConstruction::kindsThatBuildNothing_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("report");
  // The tested rows end with this column, and the order of the << values must follow the order of
  // the addColumn calls, since QFETCH gets them by column name but they are filled by position.
  QTest::addColumn<int>("content"); // DisplayContent
  QTest::newRow("unknown kind") << "9"
                                << ""
                                << "Hibás ControlTipus kód. Map: Egy ID:%1" << 0;
  QTest::newRow("empty kind") << ""
                              << ""
                              << "Hiba a térképre helyezéskor. Map: Egy ID:%1" << 0;
  QTest::newRow("builder fails") << "2"
                                 << "throw"
                                 << "Hiba a térképre helyezéskor. Map: Egy ID:%1" << 0;
  // An empty caption gives a page control nothing to build. That counts as a normal outcome, so no
  // report is expected, unlike a builder that throws.
  QTest::newRow("builder builds nothing") << "1"
                                          << ""
                                          << "" << 0;
}

void TestConstruction::kindsThatBuildNothing() {
  QFETCH(QString, type);
  QFETCH(QString, caption);
  QFETCH(QString, report);
  QFETCH(int, content);
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id =
      rig.AddControl(map, {{"ControlType", type}, {"Caption", caption}, {"DisplayContent", content}});
  rig.OnMap(map);
  rig.screens.InsertMapControls(1, false);
  QCOMPARE(rig.Objects(map), QStringList());
  // A row that yields no object must not enter the registry either, or later lookups by ID would
  // find an entry without a widget.
  QCOMPARE(rig.mapControls.Count(), 0);
  // The whole list is compared, so a second report for the same row would fail too. An empty
  // report means that none may be made; otherwise %1 takes the row's ID.
  QCOMPARE(rig.reports, report.isEmpty() ? QStringList() : QStringList{report.arg(id)});
}

// Builds a row in a series and then again alone. The second call returns a widget of its own,
// while the registry, keyed by the row's ID, updates its entry instead of adding another.
void TestConstruction::sameRowTwiceOneEntry() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"Hint", "Tartály"}});
  rig.OnMap(map);
  rig.screens.InsertMapControls(1, false);
  TControlRows rows(&rig.dm.Connection);
  rows.Load(QStringLiteral("select * from controls where id=?"), {id});
  QWidget *again = rig.screens.InsertMapControl(rows, map, rig.Box(map), false);
  QVERIFY(again);
  QCOMPARE(again->toolTip(), QStringLiteral("Tartály"));
  QCOMPARE(rig.mapControls.Count(), 1);
  QCOMPARE(rig.mapControls.FindID(id)->Name, QStringLiteral("Alakzat_%1_%2").arg(map).arg(id));
  QCOMPARE(rig.mapControls.FindID(id)->MapID, map);
  // Without a box there is nowhere to put the object: the call returns null and does not raise.
  QCOMPARE(rig.screens.InsertMapControl(rows, map, nullptr, false), nullptr);
}

// Positions and sizes are zoomed, halves to even; a row without a Width takes the object's own
// size divided by the zoom, in the project and in the per-map table.
void TestConstruction::zoomAndEmptyWidth() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int sized = rig.AddControl(map, {{"Xpoz", 5}, {"YPoz", 7}, {"Width", 13}, {"Height", 3}});
  const int empty = rig.AddControl(map, {{"Width", QVariant()}, {"Height", QVariant()}});
  // The per-map table is created before the zoom change, so it holds the row while Width is still
  // empty. The completed size must therefore reach this copy as well as the stored row.
  rig.mapTables.push_back(rig.screens.CreateMapTable(map));
  // SetZoom builds the page itself, so no InsertMapControls is needed before the objects are
  // looked up.
  rig.screens.SetZoom(250);
  QWidget *object =
      rig.Box(map)->Page()->findChild<QWidget *>(QStringLiteral("Alakzat_%1_%2").arg(map).arg(sized));
  // 12.5 -> 12, 17.5 -> 18, 32.5 -> 32, 7.5 -> 8
  QCOMPARE(object->geometry(), QRect(12, 18, 32, 8));
  // The stand-in builder's objects are 64 × 46 of their own.
  QCOMPARE(rig.Column(empty, QStringLiteral("Width")).toInt(), 26);  // 25.6
  QCOMPARE(rig.Column(empty, QStringLiteral("Height")).toInt(), 18); // 18.4
  TMapTable &table = *rig.mapTables.front();
  const TTableDef &def = table.Table().TableDef();
  QCOMPARE(table.Record(table.IndexOfID(empty))[def.IndexOf(QStringLiteral("Width"))].toInt(), 26);

  // A Width now: not completed again. A new row at 200 %: 64 wide stores 32.
  const int later = rig.AddControl(map, {{"Width", QVariant()}, {"Height", QVariant()}});
  // At 200 % the object's own 64 would store 32, so a Width still reading 26 shows that the
  // completed value was kept. The later row gets 64 / 2 = 32 and 46 / 2 = 23.
  rig.screens.SetZoom(200);
  QCOMPARE(rig.Column(empty, QStringLiteral("Width")).toInt(), 26);
  QCOMPARE(rig.Column(later, QStringLiteral("Width")).toInt(), 32);
  QCOMPARE(rig.Column(later, QStringLiteral("Height")).toInt(), 23);
}

// Follows a caption expression to the variable it names: the variable's ID goes into the registry
// entry and its description onto the end of the info text. An expression naming no known variable
// is still shown, with VarID -1 and nothing after it. The cursor depends on ClickOperation alone.
void TestConstruction::infoTextVariableAndCursor() {
  TScreensRig rig;
  TDataSet &vs = rig.dm.DataSet(QStringLiteral("ValuesSetsT"));
  vs.Append();
  vs.FieldByName("Block").SetAsString(QStringLiteral("B"));
  vs.FieldByName("ValueName").SetAsString(QStringLiteral("Szint"));
  vs.FieldByName("FCode").SetAsInteger(3);
  vs.FieldByName("WordNo").SetAsInteger(100);
  vs.FieldByName("TypeI").SetAsInteger(2);
  vs.FieldByName("Scale").SetAsFloat(1);
  vs.FieldByName("SaveFlag").SetAsInteger(-1);
  vs.Post();
  const int varId = vs.FieldByName("ID").AsInteger();
  // The variables are read from the value rows, so this has to come after Post and before the
  // build, which looks the name up. Called later, B.Szint would be unknown and VarID would stay
  // -1.
  SyncVarsWithValuesSets(rig.vars, rig.dm);
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int bound = rig.AddControl(map, {{"CaptionValue", "B.Szint>5"}, {"ClickOperation", 1}});
  const int plain = rig.AddControl(map, {{"CaptionValue", "Ismeretlen+1"}});
  rig.screens.InsertMapControls(1, true);

  const TMapControl *b = rig.mapControls.FindID(bound);
  QCOMPARE(b->VarID, varId);
  // The text is the position, a line break, the expression as written, then the variable's own
  // Info with nothing in between.
  QCOMPARE(b->Info, QStringLiteral("X:10 Y:20\r\nB.Szint>5") + rig.vars.GetVarByID(varId)->Info());
  // The 100 is the WordNo stored above, which shows that the text describes this variable and is
  // not merely an empty Info on both sides of the comparison.
  QVERIFY(b->Info.contains(QStringLiteral("%MW100")));
  const TMapControl *p = rig.mapControls.FindID(plain);
  QCOMPARE(p->VarID, -1);
  QCOMPARE(p->Info, QStringLiteral("X:10 Y:20\r\nIsmeretlen+1"));

  TRaScrollBox *box = rig.Box(map);
  QCOMPARE(box->Page()->findChild<QWidget *>(b->Name)->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(box->Page()->findChild<QWidget *>(p->Name)->cursor().shape(), Qt::ArrowCursor);
}

// The page keeps page coordinates: a row built while the page is scrolled lands at its position
// on the page.
void TestConstruction::placedAtPagePositionOnScrolledPage() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // This far-off object makes the page larger than the view; without it the scroll bars would have
  // no range and the page could not be scrolled.
  rig.AddControl(map, {{"Xpoz", 900}, {"YPoz", 700}});
  rig.mapPages.show();
  rig.screens.InsertMapControls(1, true);
  TRaScrollBox *box = rig.Box(map);
  // The ranges are set only once the shown window has been laid out, so the test waits for them. A
  // scroll bar clamps setValue to its range, and setting 300 too early would leave it at a smaller
  // value.
  QTRY_VERIFY(box->horizontalScrollBar()->maximum() >= 300 && box->verticalScrollBar()->maximum() >= 200);
  box->horizontalScrollBar()->setValue(300);
  box->verticalScrollBar()->setValue(200);
  QVERIFY(box->horizontalScrollBar()->value() > 0);
  const int id = rig.AddControl(map, {{"Xpoz", 400}, {"YPoz", 300}});
  TControlRows rows(&rig.dm.Connection);
  rows.Load(QStringLiteral("select * from controls where id=?"), {id});
  QWidget *object = rig.screens.InsertMapControl(rows, map, box, true);
  // With the page scrolled by 300, 200 the object appears at 100, 100 in the view, yet its
  // position must stay 400, 300. Taking view coordinates for page coordinates would shift it by
  // the scroll offset.
  QCOMPARE(object->pos(), QPoint(400, 300));
  QCOMPARE(object->mapTo(box->Page(), QPoint(0, 0)), QPoint(400, 300));
}

// In the designer: one object built alone moves the resizer to the page and becomes its only
// selection; a series only adds to it.
void TestConstruction::designerSteps() {
  TScreensRig rig;
  rig.run.DesignerMode = true;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map);
  rig.OnMap(map);
  rig.screens.InsertMapControls(1, false);
  const QString name = QStringLiteral("Alakzat_%1_%2").arg(map).arg(id);
  // Snapping is off while the series is placed, so stored positions are not pulled to the grid,
  // and goes back on at the end. The list is compared in order, so a moved or extra call fails.
  QCOMPARE(rig.hostCalls, (QStringList{"SetSnapToGrid 0", "ResizerBringToFront",
                                       "ResizerInsertControl " + name, "SetSnapToGrid 1"}));
  rig.hostCalls.clear();
  TControlRows rows(&rig.dm.Connection);
  rows.Load(QStringLiteral("select * from controls where id=?"), {id});
  rig.screens.InsertMapControl(rows, map, rig.Box(map), false);
  // ResizerClear has to come before ResizerInsertControl, or the new object would join the old
  // selection instead of replacing it. Snapping is not touched here, as that belongs to the
  // series.
  QCOMPARE(rig.hostCalls,
           (QStringList{"ResizerDeactivate", "SetMaxDim", "ResizerActivate", "ResizerBringToFront",
                        "ResizerClear", "ResizerInsertControl " + name}));
}

// --- Page building -------------------------------------------------------------------------------------

void TestConstruction::whichMapsGetAPage_data() {
  QTest::addColumn<bool>("treeRoot");
  QTest::addColumn<bool>("popup");
  QTest::addColumn<bool>("tree");
  QTest::addColumn<bool>("designer");
  QTest::addColumn<bool>("page");
  QTest::addColumn<bool>("tabShown");
  QTest::newRow("plain") << false << false << false << false << true << true;
  QTest::newRow("tree root only") << true << false << false << false << false << false;
  QTest::newRow("tree root only, designer") << true << false << true << true << false << false;
  QTest::newRow("popup") << false << true << false << false << false << false;
  // A popup map gets a page in the designer, or when it has a Tree value, but its tab stays hidden
  // in both cases. A map marked OnlyTreeRoot gets none, even in the designer.
  QTest::newRow("popup, designer") << false << true << false << true << true << false;
  QTest::newRow("popup under a tree") << false << true << true << false << true << false;
}

void TestConstruction::whichMapsGetAPage() {
  QFETCH(bool, treeRoot);
  QFETCH(bool, popup);
  QFETCH(bool, tree);
  QFETCH(bool, designer);
  QFETCH(bool, page);
  QFETCH(bool, tabShown);
  TScreensRig rig;
  rig.run.DesignerMode = designer;
  const int map = rig.AddMap(QStringLiteral("Egy"), {{"OnlyTreeRoot", treeRoot},
                                                     {"OnlyPopup", popup},
                                                     {"Tree", tree ? QVariant(1) : QVariant()},
                                                     {"Color", 0x00FF00}});
  rig.AddControl(map);
  rig.screens.InsertMapControls(1, true);
  QWidget *sheet = rig.Sheet(map);
  QCOMPARE(sheet != nullptr, page);
  // The checks below read the page and its box, which do not exist for a map without a page.
  if (!sheet)
    return;
  QCOMPARE(rig.mapPages.count(), 1);
  QCOMPARE(rig.mapPages.tabText(0), QStringLiteral("Egy"));
  QCOMPARE(rig.mapPages.isTabVisible(0), tabShown);
  QVERIFY(sheet->isEnabled());
  QCOMPARE(sheet->palette().color(QPalette::Window), QColor(0, 255, 0));
  QCOMPARE(rig.Box(map)->objectName(), QStringLiteral("Box"));
  QCOMPARE(rig.Objects(map).size(), 1);
}

// A page that is not popup-only shows the objects of every map marked for every page, with its
// own, in map order; a popup-only page only its own.
void TestConstruction::allPageObjectsInMapOrder() {
  TScreensRig rig;
  const int one = rig.AddMap(QStringLiteral("Egy"));
  const int two = rig.AddMap(QStringLiteral("Kettő"));
  // The Tree value is what gives this popup-only map a page at run time; without it there would be
  // nothing to compare.
  const int popup = rig.AddMap(QStringLiteral("Felugró"), {{"OnlyPopup", true}, {"Tree", one}});
  // Added first, so it has the lowest ID, yet it is expected after the objects of Egy. The order
  // goes by map first and by Zorder within the map, not by the order of adding.
  const int allOfTwo = rig.AddControl(two, {{"AllPage", 1}});
  const int ownOfOne = rig.AddControl(one, {{"Zorder", 5}});
  const int allOfOne = rig.AddControl(one, {{"AllPage", 1}, {"Zorder", 1}});
  const int ownOfTwo = rig.AddControl(two, {{"Zorder", 2}});
  const int ownOfPopup = rig.AddControl(popup);
  rig.screens.InsertMapControls(1, true);
  auto name = [](int m, int id) { return QStringLiteral("Alakzat_%1_%2").arg(m).arg(id); };
  // On this page allOfTwo comes after ownOfOne with its Zorder of 5, since Zorder is not compared
  // across maps.
  QCOMPARE(rig.Objects(one), (QStringList{name(one, allOfOne), name(one, ownOfOne), name(two, allOfTwo)}));
  QCOMPARE(rig.Objects(two), (QStringList{name(one, allOfOne), name(two, allOfTwo), name(two, ownOfTwo)}));
  QCOMPARE(rig.Objects(popup), QStringList{name(popup, ownOfPopup)});
  // Registered once each, for the map built last.
  QCOMPARE(rig.mapControls.Count(), 5);
  QCOMPARE(rig.mapControls.FindID(allOfOne)->MapID, two);
}

// A second build finds the map's page and keeps it, but does not empty it: one row built twice
// leaves two widgets. A caller wanting a clean redraw has to remove the old objects first.
void TestConstruction::existingPageReused() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  rig.AddControl(map);
  rig.OnMap(map);
  rig.screens.InsertMapControls(1, false);
  QWidget *sheet = rig.Sheet(map);
  rig.screens.InsertMapControls(1, false);
  QCOMPARE(rig.mapPages.count(), 1);
  QCOMPARE(rig.Sheet(map), sheet);
  QCOMPARE(rig.Objects(map).size(), 2);
}

// A row that fails beyond what construction reports itself is logged once; the rest is built.
void TestConstruction::failingRowOneLogLine() {
  TScreensRig rig;
  // The failure is raised when the object is handed to the resizer, a step made only in the
  // designer.
  rig.run.DesignerMode = true;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int first = rig.AddControl(map, {{"Zorder", 1}});
  const int failing = rig.AddControl(map, {{"Zorder", 2}});
  const int last = rig.AddControl(map, {{"Zorder", 3}});
  rig.throwAtInsert = failing;
  // The log's name is derived from a time, so it is taken before the build that writes the line.
  const QDateTime now = QDateTime::currentDateTime();
  rig.OnMap(map);
  rig.screens.InsertMapControls(1, false);
  // The failing row's object counts as well: it was already on the page when the resizer refused
  // it, and it is not taken back.
  QCOMPARE(rig.Objects(map).size(), 3);
  QVERIFY(rig.mapControls.FindID(first) && rig.mapControls.FindID(last));
  QFile log(TErrorChannel::LogFileName(now));
  QVERIFY(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  // The count covers the whole file, so the log must hold no such line from elsewhere.
  QCOMPARE(text.count(QStringLiteral("Hiba a térkép elem felhelyezéskor.")), 1);
  QVERIFY(text.contains(
      QStringLiteral("Hiba a térkép elem felhelyezéskor. ID:%1. a kijelölő nem vette fel").arg(failing)));
  QVERIFY(rig.Sheet(map)->isEnabled());
  // A failing row must not cut the closing steps short: the page is enabled and snapping is
  // restored as after a build without errors.
  QCOMPARE(rig.hostCalls.last(), QStringLiteral("SetSnapToGrid 1"));
}

// While a page is built the variables' views wait and the page is disabled; afterwards both are
// back, the grid snaps as its button says and the page is scrolled to its start.
void TestConstruction::buildingWaitsAndRestores() {
  TScreensRig rig;
  rig.snapButtonDown = false;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // Lies far outside the view, so the page has somewhere to scroll and the final position of 0, 0
  // is worth checking.
  rig.AddControl(map, {{"Xpoz", 2000}, {"YPoz", 2000}});
  rig.AddControl(map);
  TDataSet &vs = rig.dm.DataSet(QStringLiteral("ValuesSetsT"));
  QList<bool> seen;
  // Replaces the builder of kind 2 to look at the state from inside the build, then passes the
  // work on to the rig's own builder. It notes two values per object, so two rows give four.
  rig.screens.SetBuilder('2', [&](TConstruction &c) {
    seen << vs.ControlsDisabled() << rig.Sheet(c.ControlsT.FieldByName("MapID").AsInteger())->isEnabled();
    return rig.BuildShape(c);
  });
  rig.mapPages.show();
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(seen, (QList<bool>{true, false, true, false}));
  QVERIFY(!vs.ControlsDisabled());
  QVERIFY(rig.Sheet(map)->isEnabled());
  // The first 0 turns snapping off for the build, the second restores the button's state, which is
  // up here. With the button down the last call would be SetSnapToGrid 1.
  QCOMPARE(rig.hostCalls, (QStringList{"SetSnapToGrid 0", "SetSnapToGrid 0"}));
  QCOMPARE(rig.Box(map)->horizontalScrollBar()->value(), 0);
  QCOMPARE(rig.Box(map)->verticalScrollBar()->value(), 0);
}

void TestConstruction::progressStep() {
  TScreensRig rig;
  for (const char *name : {"Egy", "Kettő", "Három"})
    rig.AddMap(QString::fromUtf8(name));
  QList<QPair<QString, int>> steps;
  SetLogoBoxHook([&](const QString &text, int step) { steps.append({text, step}); });
  // The progress stands at 40 before the build. The three maps share what remains up to 100: (100
  // - 40) / 3 = 20 for each page.
  SetLogoBoxPositionHook([] { return 40; });
  rig.screens.InsertMapControls(1, true);
  // The hook holds a reference to the local list and is not owned by the rig, so left in place it
  // would outlive the list and be called by later builds.
  SetLogoBoxHook({});
  SetLogoBoxPositionHook({});
  QCOMPARE(steps, (QList<QPair<QString, int>>{
                      {"Térkép oldal: Egy", 20}, {"Térkép oldal: Kettő", 20}, {"Térkép oldal: Három", 20}}));
  // Without a progress window nothing is told.
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(steps.size(), 3);
}

// The designer's redraw of the active page, and of a container's children.
void TestConstruction::activePageAndChildren() {
  TScreensRig rig;
  const int one = rig.AddMap(QStringLiteral("Egy"));
  const int two = rig.AddMap(QStringLiteral("Kettő"));
  const int pc = rig.AddControl(two, {{"ControlType", "1"}, {"ControlType2", 2}, {"Caption", "A\nB"}});
  const int child = rig.AddControl(two, {{"ParentID", pc}, {"ParentPageIndex", 0}});
  rig.AddControl(one);
  rig.screens.InsertMapControls(1, true);
  rig.mapPages.setCurrentWidget(rig.Sheet(two));
  rig.OnMap(two);
  auto *tabs = rig.Box(two)->Page()->findChild<QTabWidget *>();
  QWidget *old = tabs->widget(0)->findChild<QWidget *>(QStringLiteral("Alakzat_%1_%2").arg(two).arg(child));
  QVERIFY(old);
  delete old;
  // InsertChildControls works from the row the Controls data set stands on, so the set is
  // refreshed to include the added rows and then moved to the container.
  rig.Controls().Refresh();
  QVERIFY(rig.Controls().Locate(QStringLiteral("ID"), pc));
  rig.screens.InsertChildControls();
  QVERIFY(tabs->widget(0)->findChild<QWidget *>(QStringLiteral("Alakzat_%1_%2").arg(two).arg(child)));
  // Only the container lies directly on the page. A count of 1 shows that the children were built
  // into it without building the container a second time.
  QCOMPARE(rig.Objects(two).size(), 1);

  // Taking direct children only matters here: a recursive list would still hold the tab's
  // descendants after the tab control had deleted them, and the loop would delete them twice.
  for (QWidget *w : rig.Box(two)->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    delete w;
  rig.screens.InsertActiveMapControls();
  QCOMPARE(rig.Objects(two), QStringList{QStringLiteral("PageControl_%1_%2").arg(two).arg(pc)});
  // The page of Egy was not emptied, so building it as well would have left two objects there; one
  // shows that only the active page was redrawn.
  QCOMPARE(rig.Objects(one).size(), 1);
}

// Supplies main with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestConstruction)
#include "tst_construction.moc"
