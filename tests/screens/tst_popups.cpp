// Popup windows on a small SQLite project, offscreen: popup maps with their objects, place and
// colour, the limit of open windows, the map's rights and the login, a map of the main window,
// trend popups with their chart, chart link and remembered place, the registry of the map objects
// and the save button.
#include "ScreensRig.h"

#include "ChartControl.h"
#include "Dm.h"
#include "History.h"
#include "MemTable.h"
#include "Schema.h"
#include "SqlDataSet.h"

#include <QChartView>
#include <QDateTimeAxis>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The screens' own PopupMap, past the recording of the clicks' tests.
void Popup(TScreensRig &rig, bool grafikon, int id) {
  rig.screens.TScreens::PopupMap(grafikon, id);
}

QList<TPopupMapForm *> Open(TScreensRig &rig) {
  QList<TPopupMapForm *> open;
  for (const QPointer<TPopupMapForm> &p : rig.popups)
    if (p)
      open << p.data();
  return open;
}

// The objects built into a popup window's page, by name.
QStringList Objects(TPopupMapForm *popup) {
  QStringList names;
  for (QWidget *w : popup->Box->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    names << w->objectName();
  return names;
}

bool Borderless(TPopupMapForm *p) {
  return p->windowFlags().testFlag(Qt::FramelessWindowHint);
}

TDataSet &PopupPos(TScreensRig &rig) {
  TSqlTable &pos = rig.dm.Table(QStringLiteral("PopupPosT"));
  if (!pos.Active())
    OpenTable(pos);
  return pos;
}

// A variable with its history table.
int AddSavedVar(TScreensRig &rig) {
  const int var = rig.AddVar(QStringLiteral("B"), QStringLiteral("Nyomás"));
  rig.dm.ConnectData.Exec(CreateTableSql(TDm::SavedTableDef(var, false, false, false), TSqlDialect::SQLite));
  return var;
}

void StorePopupPos(TScreensRig &rig, int varId, const QRect &bounds, double interval, bool grafikon = true) {
  TDataSet &pos = PopupPos(rig);
  pos.Append();
  pos.FieldByName("Grafikon").SetAsBoolean(grafikon);
  pos.FieldByName("MapOrVarId").SetAsInteger(varId);
  pos.FieldByName("X").SetAsInteger(bounds.x());
  pos.FieldByName("Y").SetAsInteger(bounds.y());
  pos.FieldByName("Width").SetAsInteger(bounds.width());
  pos.FieldByName("Height").SetAsInteger(bounds.height());
  pos.FieldByName("Intervall").SetAsFloat(interval);
  pos.Post();
}

// The history saving over the screens, as the form links them.
struct TSavingHost : IHistoryHost {
  void ShowSaveAdatLabel(bool) override {}
  bool GrafikonTabShown() const override { return false; }
  bool TerkepTabShown() const override { return true; }
  void ChooseSavingPc() override {}
};
struct TScreensCharts : THistoryChartsStandIn {
  TScreensRig &rig;
  explicit TScreensCharts(TScreensRig &rig) : rig(rig) {}
  QList<TMapChart> TrendMapControls() override { return rig.screens.TrendMapControls(); }
  TFound FindControlByID(int id) override {
    QWidget *control = rig.screens.FindControlByID(id);
    return {control != nullptr, dynamic_cast<ITrendChart *>(control)};
  }
  QList<TPopupTrend> PopupTrends() override { return tarvindo::PopupTrends(rig.popups); }
};

} // namespace

class TestPopups : public QObject {
  Q_OBJECT

 private slots:
  void mapPopupShowsItsOwnObjects();
  void reopeningReplacesButNoCloseStays();
  void limitOfOpenWindows_data();
  void limitOfOpenWindows();
  void mapOfTheMainWindowBecomesTheActivePage();
  void rightsAndLogin_data();
  void rightsAndLogin();
  void closingRemovesOnlyItsOwnEntries();
  void trendPopupKeepsTheMapObjectsEntry();
  void trendPopupFontBySreenWidth_data();
  void trendPopupFontBySreenWidth();
  void trendPopupRemembersItsPlace_data();
  void trendPopupRemembersItsPlace();
  void trendAndMapPopupsOfEqualNumbers();
  void saveButtonOnlyForRights100_data();
  void saveButtonOnlyForRights100();
  void helpKey();
  void savingPassFeedsTheTrendPopup();
  void savingPassSlidesALiveTrendPopup_data();
  void savingPassSlidesALiveTrendPopup();
};

// A popup-only map: its window with its caption and colour, its own objects (not those shown on
// every page), registered; the stored place and inner size.
void TestPopups::mapPopupShowsItsOwnObjects() {
  TScreensRig rig;
  const int main = rig.AddMap(QStringLiteral("Fő"));
  const int map = rig.AddMap(
      QStringLiteral("Kazán"),
      {{"OnlyPopup", true}, {"Color", 0x0000FF}, {"X", 40}, {"Y", 50}, {"Width", 300}, {"Height", 200}});
  const int a = rig.AddControl(map);
  const int b = rig.AddControl(map, {{"Xpoz", 100}});
  rig.AddControl(main, {{"AllPage", true}});

  Popup(rig, false, map);

  const QList<TPopupMapForm *> open = Open(rig);
  QCOMPARE(open.size(), 1);
  TPopupMapForm *p = open[0];
  QCOMPARE(p->Selfi, p);
  QCOMPARE(p->Tag, map);
  QVERIFY(!p->Grafikon);
  QVERIFY(!p->NoClose);
  QVERIFY(!Borderless(p));
  QVERIFY(p->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(p->isVisible());
  QCOMPARE(p->windowTitle(), QStringLiteral("Kazán"));
  QCOMPARE(p->palette().color(QPalette::Window), QColor(255, 0, 0));
  QCOMPARE(Objects(p), (QStringList{QStringLiteral("Alakzat_%1_%2").arg(map).arg(a),
                                    QStringLiteral("Alakzat_%1_%2").arg(map).arg(b)}));
  QCOMPARE(p->pos(), QPoint(40, 50));
  QCOMPARE(p->size(), QSize(300, 200));
  for (int id : {a, b}) {
    QVERIFY(rig.mapControls.FindID(id));
    QCOMPARE(rig.mapControls.FindID(id)->MapID, map);
  }
  QCOMPARE(rig.reports, QStringList());

  // Without a stored place the window keeps its default size.
  const int plain = rig.AddMap(QStringLiteral("Sima"), {{"OnlyPopup", true}});
  Popup(rig, false, plain);
  QCOMPARE(Open(rig).constLast()->size(), QSize(758, 420));
  // An unknown map opens nothing.
  Popup(rig, false, plain + 100);
  QCOMPARE(Open(rig).size(), 2);
}

// The same map again: its window closes and a new one opens at the stored place; a window that can
// never be closed stays, borderless, and a second one opens beside it.
void TestPopups::reopeningReplacesButNoCloseStays() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Kazán"), {{"OnlyPopup", true}, {"X", 10}, {"Y", 20}});
  const int fixed = rig.AddMap(QStringLiteral("Állandó"), {{"OnlyPopup", true}, {"NoClosePopup", true}});
  Popup(rig, false, map);
  QPointer<TPopupMapForm> first = Open(rig).value(0);
  first->move(200, 300);
  Popup(rig, false, map);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!first);
  QCOMPARE(Open(rig).size(), 1);
  QCOMPARE(Open(rig)[0]->pos(), QPoint(10, 20));

  Popup(rig, false, fixed);
  TPopupMapForm *stays = Open(rig).constLast();
  QVERIFY(stays->NoClose);
  QVERIFY(Borderless(stays));
  QVERIFY(!stays->close());
  Popup(rig, false, fixed);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QList<TPopupMapForm *> open = Open(rig);
  QCOMPARE(open.size(), 3);
  QCOMPARE(open[1], stays);
  QCOMPARE(open[2]->Tag, fixed);
}

// The eleventh window: the earliest one with a border closes and is reported; windows that can
// never be closed are not counted out.
void TestPopups::limitOfOpenWindows_data() {
  QTest::addColumn<int>("fixedFirst");
  QTest::addColumn<int>("closedIndex");

  QTest::newRow("ten closable: the first closes") << 0 << 0;
  QTest::newRow("two fixed first: the third closes") << 2 << 2;
  QTest::newRow("all fixed: none closes") << 10 << -1;
}

void TestPopups::limitOfOpenWindows() {
  QFETCH(int, fixedFirst);
  QFETCH(int, closedIndex);
  TScreensRig rig;
  QList<int> maps;
  for (int i = 0; i < 11; ++i)
    maps << rig.AddMap(QStringLiteral("Térkép %1").arg(i),
                       {{"OnlyPopup", true}, {"NoClosePopup", i < fixedFirst}});
  for (int i = 0; i < 10; ++i)
    Popup(rig, false, maps[i]);
  const QList<TPopupMapForm *> ten = Open(rig);
  QCOMPARE(ten.size(), 10);
  QCOMPARE(rig.reports, QStringList());

  Popup(rig, false, maps[10]);

  QList<int> expected = maps;
  if (closedIndex >= 0) {
    expected.removeAt(closedIndex);
    QCOMPARE(rig.reports, QStringList{QStringLiteral("Túl sok térkép lap. Legkorábban megnyitott bezárva. "
                                                     "Térkép %1")
                                          .arg(closedIndex)});
  } else {
    QCOMPARE(rig.reports, QStringList());
  }
  QList<int> tags;
  for (TPopupMapForm *p : Open(rig))
    tags << p->Tag;
  QCOMPARE(tags, expected);
}

// A map that is not popup-only: its page becomes the active map page, and no window opens.
void TestPopups::mapOfTheMainWindowBecomesTheActivePage() {
  TScreensRig rig;
  const int first = rig.AddMap(QStringLiteral("Első"));
  const int second = rig.AddMap(QStringLiteral("Második"));
  rig.screens.InsertMapControls(1, true);
  rig.mapPages.setCurrentWidget(rig.Sheet(first));
  rig.terkepTabShown = false;

  Popup(rig, false, second);

  QCOMPARE(rig.mapPages.currentWidget(), rig.Sheet(second));
  QVERIFY(Open(rig).isEmpty());
  QVERIFY(!rig.terkepTabShown);
}

// The map's level and user group against the logged-in user; short of them the login is offered,
// and the window opens only when the user after it may see the map. A map that can never be
// closed, as the start-up opens it, is no exception.
void TestPopups::rightsAndLogin_data() {
  QTest::addColumn<QVariantMap>("map");
  QTest::addColumn<int>("rights");
  QTest::addColumn<QString>("group");
  // The user the login leaves (rights -1: the login is cancelled, nobody is logged in).
  QTest::addColumn<int>("loginRights");
  QTest::addColumn<QString>("loginGroup");
  QTest::addColumn<int>("logins");
  QTest::addColumn<bool>("opens");

  const QVariantMap level{{"Rights", 50}};
  const QVariantMap grouped{{"Rights", 10}, {"UserGroup", "Kazánház"}};
  const QVariantMap fixedGrouped{{"Rights", 10}, {"UserGroup", "Kazánház"}, {"NoClosePopup", true}};
  QTest::newRow("enough level") << level << 50 << "" << -1 << "" << 0 << true;
  QTest::newRow("level below, login with enough") << level << 20 << "" << 60 << "" << 1 << true;
  QTest::newRow("level below, login still below") << level << 20 << "" << 30 << "" << 1 << false;
  QTest::newRow("level below, cancelled") << level << 20 << "" << -1 << "" << 1 << false;
  QTest::newRow("own group") << grouped << 10 << "Kazánház" << -1 << "" << 0 << true;
  QTest::newRow("other group, cancelled") << grouped << 90 << "Iroda" << -1 << "" << 1 << false;
  QTest::newRow("other group, login of the group")
      << grouped << 90 << "Iroda" << 10 << "Kazánház" << 1 << true;
  QTest::newRow("other group, rights 100") << grouped << 100 << "Iroda" << -1 << "" << 0 << true;
  QTest::newRow("never closed, other group, cancelled")
      << fixedGrouped << 90 << "Iroda" << -1 << "" << 1 << false;
}

void TestPopups::rightsAndLogin() {
  QFETCH(QVariantMap, map);
  QFETCH(int, rights);
  QFETCH(QString, group);
  QFETCH(int, loginRights);
  QFETCH(QString, loginGroup);
  QFETCH(int, logins);
  QFETCH(bool, opens);
  TScreensRig rig;
  map.insert(QStringLiteral("OnlyPopup"), true);
  const int id = rig.AddMap(QStringLiteral("Kazán"), map);
  rig.AddMap(QStringLiteral("Másik"));
  rig.LogIn(rights, group);
  rig.login = [&] {
    if (loginRights < 0)
      rig.LogOut();
    else
      rig.LogIn(loginRights, loginGroup);
    // The dialog may leave the maps anywhere.
    rig.Maps().Last();
  };

  Popup(rig, false, id);

  QCOMPARE(rig.loginsShown, logins);
  QCOMPARE(Open(rig).size(), opens ? 1 : 0);
  if (opens)
    QCOMPARE(Open(rig)[0]->Tag, id);
}

// A closed map popup takes its objects' entries out of both registries; the entries of another
// map's objects of the same map ID stay.
void TestPopups::closingRemovesOnlyItsOwnEntries() {
  TScreensRig rig;
  const int main = rig.AddMap(QStringLiteral("Fő"));
  const int map = rig.AddMap(QStringLiteral("Kazán"), {{"OnlyPopup", true}});
  const int onMain = rig.AddControl(main);
  const int shape = rig.AddControl(map);
  const int clock = rig.AddControl(map, {{"ControlType", "1"}, {"ControlType2", 8}, {"Caption", "hh:nn"}});
  rig.OwnBuilders();
  rig.screens.SetBuilder('2', [&rig](TConstruction &c) { return rig.BuildShape(c); });
  rig.screens.InsertMapControls(1, true);
  Popup(rig, false, map);
  QVERIFY(rig.mapControls.FindID(shape));
  QVERIFY(rig.clockControls.FindID(clock));
  // An entry of the same map that is no object of the window.
  rig.mapControls.Add(
      std::make_unique<TMapControl>(QStringLiteral("Máshol"), 999, map, &rig.mapPages, -1, QString()));

  QVERIFY(Open(rig)[0]->close());

  QVERIFY(Open(rig).isEmpty());
  QVERIFY(!rig.mapControls.FindID(shape));
  QVERIFY(!rig.clockControls.FindID(clock));
  QVERIFY(rig.mapControls.FindID(999));
  QVERIFY(rig.mapControls.FindID(onMain));
}

// A trend popup of variable N beside a map object whose Controls ID is N: the object keeps its
// entry (its info and its name) while the popup is open and after it closed. The popup's chart
// is built, linked to the variable once and unlinked at the close.
void TestPopups::trendPopupKeepsTheMapObjectsEntry() {
  TScreensRig rig;
  const int main = rig.AddMap(QStringLiteral("Fő"));
  const int var = rig.AddVar(QStringLiteral("B"), QStringLiteral("Nyomás"));
  rig.AddControl(main, {{"ID", var}, {"CaptionValue", "B.Nyomás"}});
  rig.screens.InsertMapControls(1, true);
  const TMapControl *entry = rig.mapControls.FindID(var);
  QVERIFY(entry);
  const QString name = entry->Name;
  const QString info = entry->Info;
  TVar *v = rig.vars.GetVarByID(var);
  v->GrafikonID = {7};
  v->GrafikonLineID = {2};

  Popup(rig, true, var);

  TPopupMapForm *p = Open(rig).value(0);
  QVERIFY(p);
  QVERIFY(p->Grafikon);
  QCOMPARE(p->MapOrVarID, var);
  QCOMPARE(p->Tag, var);
  QCOMPARE(p->V, v);
  QCOMPARE(p->windowTitle(), v->LongName());
  QVERIFY(!p->NoClose);
  QVERIFY(!Borderless(p));
  QVERIFY(!p->SavePosBtn->isVisibleTo(p));
  QVERIFY(qobject_cast<QChartView *>(p->Chart.data()));
  QCOMPARE(p->Chart->size(), p->Box->contentsRect().size());
  QCOMPARE(p->ControlsT->FieldByName("DisplayContent").AsInteger(), 3);
  QCOMPARE(p->ControlsT->FieldByName("Alignment").AsInteger(), var);
  QCOMPARE(p->ControlsT->FieldByName("Intervall").AsFloat(), 1.0);
  QCOMPARE(rig.mapControls.Count(), 1);
  QCOMPARE(rig.mapControls.FindID(var)->Name, name);
  QCOMPARE(rig.mapControls.FindID(var)->Info, info);
  QCOMPARE(v->GrafikonID, (QVector<int>{7, var}));
  QCOMPARE(v->GrafikonLineID, (QVector<int>{2, var}));
  // The lookups by row ID find the map object, not the popup's chart.
  QCOMPARE(rig.screens.FindControlByID(var)->objectName(), name);

  // A second trend popup of the variable replaces the first.
  QPointer<TPopupMapForm> first = p;
  Popup(rig, true, var);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!first);
  QCOMPARE(Open(rig).size(), 1);
  QCOMPARE(v->GrafikonID, (QVector<int>{7, var}));

  QVERIFY(Open(rig)[0]->close());
  QCOMPARE(rig.mapControls.Count(), 1);
  QCOMPARE(rig.mapControls.FindID(var)->Name, name);
  QCOMPARE(rig.mapControls.FindID(var)->Info, info);
  QCOMPARE(v->GrafikonID, QVector<int>{7});
  QCOMPARE(v->GrafikonLineID, QVector<int>{2});

  // An unknown variable opens nothing.
  Popup(rig, true, var + 100);
  QVERIFY(Open(rig).isEmpty());
}

void TestPopups::trendPopupFontBySreenWidth_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("fontSize");
  QTest::newRow("800") << 800 << 7;
  QTest::newRow("1024") << 1024 << 9;
  QTest::newRow("1280") << 1280 << 11;
  QTest::newRow("1440") << 1440 << 13;
  QTest::newRow("1600") << 1600 << 13;
  QTest::newRow("1920") << 1920 << 15;
}

void TestPopups::trendPopupFontBySreenWidth() {
  QFETCH(int, width);
  QFETCH(int, fontSize);
  TScreensRig rig;
  rig.screenWidth = width;
  const int var = rig.AddVar(QStringLiteral("B"), QStringLiteral("Nyomás"));
  Popup(rig, true, var);
  QCOMPARE(Open(rig).value(0)->ControlsT->FieldByName("FontSize").AsInteger(), fontSize);
}

// The remembered bounds and interval: taken at the opening; written at the close only when they
// changed, or when there is no row yet.
void TestPopups::trendPopupRemembersItsPlace_data() {
  QTest::addColumn<bool>("stored");
  QTest::addColumn<QPoint>("moveTo");
  QTest::addColumn<double>("interval"); // chosen in the chart (0: left alone)
  QTest::addColumn<int>("posts");
  QTest::addColumn<QRect>("expected");
  QTest::addColumn<double>("expectedInterval");

  const QRect stored(100, 120, 500, 300);
  QTest::newRow("stored, left alone: no row written") << true << QPoint() << 0.0 << 0 << stored << 2.0;
  QTest::newRow("stored, moved") << true << QPoint(140, 160) << 0.0 << 1 << QRect(140, 160, 500, 300) << 2.0;
  QTest::newRow("stored, other interval") << true << QPoint() << 7.0 << 1 << stored << 7.0;
  QTest::newRow("none stored: the row is added")
      << false << QPoint() << 0.0 << 1 << QRect(30, 40, 758, 420) << 1.0;
}

void TestPopups::trendPopupRemembersItsPlace() {
  QFETCH(bool, stored);
  QFETCH(QPoint, moveTo);
  QFETCH(double, interval);
  QFETCH(int, posts);
  QFETCH(QRect, expected);
  QFETCH(double, expectedInterval);
  TScreensRig rig;
  const int var = AddSavedVar(rig);
  if (stored)
    StorePopupPos(rig, var, QRect(100, 120, 500, 300), 2.0);
  // Another variable's row, and a map popup's row of the same number.
  StorePopupPos(rig, var + 1, QRect(1, 2, 3, 4), 2.0);
  StorePopupPos(rig, var, QRect(5, 6, 7, 8), 3.0, false);
  TDataSet &pos = PopupPos(rig);
  int postCount = 0;
  pos.AfterPost = [&postCount](TDataSet &) { ++postCount; };

  Popup(rig, true, var);
  TPopupMapForm *p = Open(rig).value(0);
  QVERIFY(p);
  if (stored)
    QCOMPARE(QRect(p->pos(), p->size()), QRect(100, 120, 500, 300));
  else
    p->move(30, 40);
  QCOMPARE(p->ControlsT->FieldByName("Intervall").AsFloat(), stored ? 2.0 : 1.0);
  if (!moveTo.isNull())
    p->move(moveTo);
  if (interval > 0)
    dynamic_cast<ITrendChart &>(*p->Chart).SetIntervalDays(interval);
  QVERIFY(p->close());

  QCOMPARE(postCount, posts);
  QVERIFY(pos.Locate(QStringLiteral("Grafikon;MapOrVarId"), {true, var}));
  QCOMPARE(QRect(pos.FieldByName("X").AsInteger(), pos.FieldByName("Y").AsInteger(),
                 pos.FieldByName("Width").AsInteger(), pos.FieldByName("Height").AsInteger()),
           expected);
  QCOMPARE(pos.FieldByName("Intervall").AsFloat(), expectedInterval);
  QCOMPARE(pos.RecordCount(), 3);
}

// Trend popups and map popups are told apart by their kind, not by their number: opening one
// never closes the other of the same number, and the refresh leaves the trend popup alone.
void TestPopups::trendAndMapPopupsOfEqualNumbers() {
  TScreensRig rig;
  const int var = AddSavedVar(rig);
  int map = 0;
  while (map < var)
    map = rig.AddMap(QStringLiteral("Térkép %1").arg(map), {{"OnlyPopup", true}});
  QCOMPARE(map, var);
  rig.AddControl(map);
  rig.mapTables.push_back(rig.screens.CreateMapTable(map));

  Popup(rig, false, map);
  Popup(rig, true, var);
  Popup(rig, false, map);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QList<bool> kinds;
  for (TPopupMapForm *p : Open(rig))
    kinds << p->Grafikon;
  QCOMPARE(kinds, (QList<bool>{true, false}));
  TPopupMapForm *trend = Open(rig)[0];
  const QStringList before = Objects(trend);
  rig.screens.TerkepFrissites();
  QCOMPARE(Objects(trend), before);
  QCOMPARE(rig.reports, QStringList());
}

// The save button: shown to rights exactly 100 on a map that can be closed; its click stores the
// place and inner size in the map's row and shows it by growing fourfold for the wait, but only
// for whoever is logged in at the click with rights 100.
void TestPopups::saveButtonOnlyForRights100_data() {
  QTest::addColumn<int>("rights");
  QTest::addColumn<bool>("noClose");
  QTest::addColumn<bool>("logOut");
  QTest::addColumn<int>("clickRights");
  QTest::addColumn<bool>("shown");
  QTest::addColumn<bool>("saves");

  QTest::newRow("rights 100") << 100 << false << false << 100 << true << true;
  QTest::newRow("rights 90") << 90 << false << false << 90 << false << false;
  QTest::newRow("never closed") << 100 << true << false << 100 << false << true;
  QTest::newRow("logged out after it was shown") << 100 << false << true << 0 << true << false;
  QTest::newRow("a weaker user after it was shown") << 100 << false << false << 50 << true << false;
}

void TestPopups::saveButtonOnlyForRights100() {
  QFETCH(int, rights);
  QFETCH(bool, noClose);
  QFETCH(bool, logOut);
  QFETCH(int, clickRights);
  QFETCH(bool, shown);
  QFETCH(bool, saves);
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Kazán"),
                             {{"OnlyPopup", true}, {"NoClosePopup", noClose}, {"X", 5}, {"Y", 6}});
  const int other = rig.AddMap(QStringLiteral("Másik"));
  rig.LogIn(rights);
  Popup(rig, false, map);
  TPopupMapForm *p = Open(rig).value(0);
  QVERIFY(p);
  QCOMPARE(p->SavePosBtn->isVisibleTo(p), shown);
  QCOMPARE(p->SavePosBtn->size(), QSize(23, 22));
  QCOMPARE(p->SavePosBtn->geometry().topRight(), QPoint(p->Box->width() - 1, 0));

  if (logOut)
    rig.LogOut();
  else
    rig.LogIn(clickRights);
  p->move(70, 80);
  p->resize(320, 240);
  QSize during;
  int waited = 0;
  p->SleepHook = [&](int ms) {
    waited = ms;
    during = p->SavePosBtn->size();
  };
  rig.OnMap(other);
  p->SavePosBtnClick();

  rig.OnMap(map);
  TDataSet &maps = rig.Maps();
  const QRect row(maps.FieldByName("X").AsInteger(), maps.FieldByName("Y").AsInteger(),
                  maps.FieldByName("Width").AsInteger(), maps.FieldByName("Height").AsInteger());
  QCOMPARE(row, saves ? QRect(70, 80, 320, 240) : QRect(5, 6, 0, 0));
  QCOMPARE(waited, saves ? 250 : 0);
  QCOMPARE(during, saves ? QSize(92, 88) : QSize());
  QCOMPARE(p->SavePosBtn->size(), QSize(23, 22));
  // The stored row, read again from the project.
  QCOMPARE(rig.project.Scalar(rig.dm.Connection, QStringLiteral("SELECT Width FROM Maps WHERE ID=?"), {map})
               .toInt(),
           saves ? 320 : 0);
}

// F1 in a popup window asks for its help topic.
void TestPopups::helpKey() {
  struct THelpRig : TScreensRig {
    QStringList topics;
    void HH(const QString &keyword) override { topics << keyword; }
  } rig;
  const int map = rig.AddMap(QStringLiteral("Kazán"), {{"OnlyPopup", true}});
  rig.AddControl(map);
  Popup(rig, false, map);
  TPopupMapForm *p = Open(rig).value(0);
  p->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(p));
  QTest::keyClick(p, Qt::Key_F1);
  QCOMPARE(rig.topics, QStringList{QStringLiteral("felugrótérképablakok")});
}

// A saving pass of the history puts the variable's value on its open trend popup's chart, and on
// no other (the map object of the same number is no chart).
void TestPopups::savingPassFeedsTheTrendPopup() {
  TScreensRig rig;
  const int main = rig.AddMap(QStringLiteral("Fő"));
  const int var = AddSavedVar(rig);
  rig.AddControl(main, {{"ID", var}});
  rig.screens.InsertMapControls(1, true);
  TVar *v = rig.vars.GetVarByID(var);
  v->SaveFlag = 0;
  Popup(rig, true, var);
  auto *chart = qobject_cast<TChartControl *>(Open(rig).value(0)->Chart.data());
  QVERIFY(chart);
  QCOMPARE(chart->SeriesCount(), 1);

  TSavingHost host;
  TScreensCharts charts(rig);
  THistory history(rig.runtime, host, charts);
  // Off the five-minute mark, where the minute pass would add a point of its own.
  const QDateTime now(QDate(2024, 5, 6), QTime(10, 1, 1));
  history.SetClock([&now] { return now; });
  v->Value = 7.0;
  history.AdatMentes();

  QVERIFY2(rig.reports.isEmpty(), qPrintable(rig.reports.join(QLatin1Char('\n'))));
  const QList<QPointF> points = chart->Lines().value(0)->points();
  QCOMPARE(points.size(), 1);
  QCOMPARE(points[0], QPointF(double(now.toMSecsSinceEpoch()), 7.0));
}

// Each saving pass moves the time window of a trend popup in live mode to end two minutes after
// the pass, as long as its interval; out of live mode the window stays.
void TestPopups::savingPassSlidesALiveTrendPopup_data() {
  QTest::addColumn<bool>("live");
  QTest::newRow("live") << true;
  QTest::newRow("not live") << false;
}

void TestPopups::savingPassSlidesALiveTrendPopup() {
  QFETCH(bool, live);
  TScreensRig rig;
  const int var = AddSavedVar(rig);
  StorePopupPos(rig, var, QRect(10, 10, 400, 300), 0.5);
  QDateTime now(QDate(2024, 5, 6), QTime(10, 0, 0));
  rig.screens.SetClock([&now] { return now; });
  Popup(rig, true, var);
  auto *chart = qobject_cast<TChartControl *>(Open(rig).value(0)->Chart.data());
  QVERIFY(chart);
  QVERIFY(chart->TrendButton);
  chart->TrendButton->setChecked(live);
  auto *axis = qobject_cast<QDateTimeAxis *>(chart->BottomAxis());
  QVERIFY(axis);
  const QDateTime openedMin = axis->min();
  const QDateTime openedMax = axis->max();

  TSavingHost host;
  TScreensCharts charts(rig);
  THistory history(rig.runtime, host, charts);
  history.SetClock([&now] { return now; });
  for (int minutes : {1, 2}) {
    now = QDateTime(QDate(2024, 5, 6), QTime(10, minutes, 0));
    history.AdatMentes();
    if (live) {
      QCOMPARE(axis->min(), now.addSecs(-12 * 3600));
      QCOMPARE(axis->max(), now.addSecs(120));
    } else {
      QCOMPARE(axis->min(), openedMin);
      QCOMPARE(axis->max(), openedMax);
    }
  }
  QVERIFY2(rig.reports.isEmpty(), qPrintable(rig.reports.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestPopups)
#include "tst_popups.moc"
