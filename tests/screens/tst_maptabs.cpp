// The map tabs of the main window: the start map by the user's rights, the guard of a page change
// (the page's Maps row, the rights with the login, the start-up's free changes), the first values
// of the page entered and what follows a change.
#include "ScreensRig.h"

#include "AbrakColors.h"
#include "BlinkShape.h"

#include <QApplication>
#include <QStyle>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The screens rig with the main window's answers for the map tabs: whether Pages is enabled, the
// about page shown, and a login that logs in 'loginRights' (none: the dialog is cancelled).
struct TTabsRig : TScreensRig {
  bool pagesEnabled = true;
  bool nevjegyShown = false;
  std::optional<int> loginRights;
  int logins = 0;

  TTabsRig() {
    QObject::connect(&mapPages, &QTabWidget::currentChanged, &screens,
                     [this](int index) { screens.MapPagesCurrentChanged(index); });
    TDataSet &now = *data.UserNowT();
    if (!now.Active())
      now.Open();
    // A probe of the rows evaluated: an event view asks for the lines of its EventViewID.
    eventText = [this](int id) {
      asked << id;
      return QStringList{};
    };
  }

  bool PagesEnabled() const override { return pagesEnabled; }
  void ShowNevjegyTab() override { nevjegyShown = true; }
  void ShowLogin() override {
    ++logins;
    if (loginRights)
      LogIn(*loginRights);
    else
      LogOut();
  }

  void LogIn(int rights, const QString &group = {}) {
    TDataSet &now = *data.UserNowT();
    if (now.IsEmpty())
      now.Append();
    else {
      now.First();
      now.Edit();
    }
    now.FieldByName("ID").SetAsInteger(7);
    now.FieldByName("Rights").SetAsInteger(rights);
    now.FieldByName("UserGroup").SetAsString(group);
    now.Post();
  }
  void LogOut() {
    TDataSet &now = *data.UserNowT();
    while (!now.IsEmpty())
      now.Delete();
  }
  // An event view on 'map' asking for 'viewId'.
  int AddView(int map, int viewId) {
    return AddControl(map, {{"ControlType", "1"}, {"ControlType2", 1}, {"EventViewID", viewId}});
  }
  int Index(int mapId) { return mapPages.indexOf(Sheet(mapId)); }
  QString Current() { return mapPages.tabText(mapPages.currentIndex()); }

  QList<int> asked;
};

} // namespace

class TestMapTabs : public QObject {
  Q_OBJECT

 private slots:
  void findRightMap_data();
  void findRightMap();
  void unknownCaptionRefused();
  void rightsAndLogin_data();
  void rightsAndLogin();
  void startUpAllowsEveryChange();
  void firstValuesSkipLiveCharts();
  void changeSetsPageColor();
};

void TestMapTabs::findRightMap_data() {
  QTest::addColumn<int>("rights");
  QTest::addColumn<QString>("group");
  QTest::addColumn<QString>("expected");
  // Maps in table order: a heading, one for rights 50, one for the group "B" at 10, one open.
  QTest::newRow("nobody: the open map") << -1 << ""
                                        << "Nyílt";
  QTest::newRow("rights 50: the first it reaches") << 50 << ""
                                                   << "Ötven";
  QTest::newRow("group B at 10: its own map") << 10 << "B"
                                              << "Csoport";
  QTest::newRow("rights 100: all but the heading") << 100 << ""
                                                   << "Ötven";
}

void TestMapTabs::findRightMap() {
  QFETCH(int, rights);
  QFETCH(QString, group);
  QFETCH(QString, expected);
  TTabsRig rig;
  rig.AddMap(QStringLiteral("Fejléc"), {{"OnlyTreeRoot", true}});
  rig.AddMap(QStringLiteral("Ötven"), {{"Rights", 50}});
  rig.AddMap(QStringLiteral("Csoport"), {{"Rights", 10}, {"UserGroup", "B"}});
  const int open = rig.AddMap(QStringLiteral("Nyílt"));
  if (rights >= 0)
    rig.LogIn(rights, group);
  const std::optional<int> found = rig.screens.FindRightMap();
  QVERIFY(found);
  QCOMPARE(rig.Maps().FieldByName("MapName").AsString(), expected);
  QCOMPARE(rig.Maps().FieldByName("ID").AsInteger(), *found);

  // Without a permitted map: none.
  rig.OnMap(open);
  rig.Maps().Delete();
  rig.LogOut();
  QVERIFY(!rig.screens.FindRightMap());
}

void TestMapTabs::unknownCaptionRefused() {
  TTabsRig rig;
  const int a = rig.AddMap(QStringLiteral("A"));
  const int b = rig.AddMap(QStringLiteral("B"));
  rig.screens.InsertMapControls(1, true);
  rig.mapPages.setCurrentIndex(rig.Index(a));
  // A caption no Maps row carries (the case does not count).
  rig.mapPages.setTabText(rig.Index(b), QStringLiteral("b"));
  rig.mapPages.setCurrentIndex(rig.Index(b));
  QCOMPARE(rig.mapPages.currentWidget(), rig.Sheet(b));
  rig.mapPages.setTabText(rig.Index(b), QStringLiteral("Nincs ilyen"));
  rig.mapPages.setCurrentIndex(rig.Index(a));
  rig.reports.clear();
  rig.mapPages.setCurrentIndex(rig.Index(b));
  QCOMPARE(rig.mapPages.currentWidget(), rig.Sheet(a));
  QCOMPARE(rig.reports, QStringList{"map name Nincs ilyen not found!"});
}

void TestMapTabs::rightsAndLogin_data() {
  QTest::addColumn<std::optional<int>>("login");
  QTest::addColumn<bool>("otherMapOpen");
  QTest::addColumn<QString>("page");
  QTest::addColumn<bool>("aboutShown");
  QTest::newRow("login cancelled: the old page stays") << std::optional<int>() << true << "Nyílt" << false;
  QTest::newRow("login too weak: the old page stays") << std::optional<int>(10) << true << "Nyílt" << false;
  QTest::newRow("login strong enough: the new page") << std::optional<int>(60) << true << "Zárt" << false;
  QTest::newRow("no permitted map: the about page") << std::optional<int>() << false << "Nyílt" << true;
}

void TestMapTabs::rightsAndLogin() {
  QFETCH(std::optional<int>, login);
  QFETCH(bool, otherMapOpen);
  QFETCH(QString, page);
  QFETCH(bool, aboutShown);
  TTabsRig rig;
  const int open = rig.AddMap(QStringLiteral("Nyílt"), {{"Rights", otherMapOpen ? 0 : 90}});
  const int closed = rig.AddMap(QStringLiteral("Zárt"), {{"Rights", 50}});
  rig.AddView(closed, 5);
  rig.OwnBuilders();
  rig.screens.InsertMapControls(1, true);
  rig.mapPages.setCurrentIndex(rig.Index(open));
  rig.asked.clear();
  rig.loginRights = login;
  rig.mapPages.setCurrentIndex(rig.Index(closed));
  QCOMPARE(rig.logins, 1);
  QCOMPARE(rig.Current(), page);
  QCOMPARE(rig.nevjegyShown, aboutShown);
  // Only the page entered takes its values.
  QCOMPARE(rig.asked, page == QStringLiteral("Zárt") ? QList<int>{5} : QList<int>{});
  // MapsT follows the page shown.
  QCOMPARE(rig.Maps().FieldByName("MapName").AsString(), page);
}

void TestMapTabs::startUpAllowsEveryChange() {
  TTabsRig rig;
  const int open = rig.AddMap(QStringLiteral("Nyílt"));
  const int closed = rig.AddMap(QStringLiteral("Zárt"), {{"Rights", 50}, {"UserGroup", "X"}});
  rig.screens.InsertMapControls(1, true);
  rig.mapPages.setCurrentIndex(rig.Index(open));
  rig.pagesEnabled = false;
  rig.mapPages.setCurrentIndex(rig.Index(closed));
  QCOMPARE(rig.Current(), QStringLiteral("Zárt"));
  QCOMPARE(rig.logins, 0);
}

// Entering a page evaluates its rows and those on every page, but not the live charts; with
// another main tab shown or in designer mode nothing is evaluated.
void TestMapTabs::firstValuesSkipLiveCharts() {
  TTabsRig rig;
  const int a = rig.AddMap(QStringLiteral("A"));
  const int b = rig.AddMap(QStringLiteral("B"));
  rig.OwnBuilders();
  rig.screens.SetBuilder('8', [&rig](TConstruction &c) { return rig.BuildShape(c); });
  rig.AddView(b, 1);
  rig.AddView(a, 2);
  rig.AddControl(a, {{"ControlType", "1"}, {"ControlType2", 1}, {"EventViewID", 3}, {"AllPage", true}});
  const int live = rig.AddControl(b, {{"ControlType", "8"}, {"DisplayContent", 2}, {"Visible", "0"}});
  const int history = rig.AddControl(b, {{"ControlType", "8"}, {"DisplayContent", 1}, {"Visible", "0"}});
  rig.screens.InsertMapControls(1, true);
  rig.mapPages.setCurrentIndex(rig.Index(a));
  rig.asked.clear();
  rig.mapPages.setCurrentIndex(rig.Index(b));
  std::sort(rig.asked.begin(), rig.asked.end());
  QCOMPARE(rig.asked, (QList<int>{1, 3}));
  QVERIFY(rig.Object<QWidget>(b, live)->isVisibleTo(rig.Sheet(b)));
  QVERIFY(!rig.Object<QWidget>(b, history)->isVisibleTo(rig.Sheet(b)));

  rig.terkepTabShown = false;
  rig.mapPages.setCurrentIndex(rig.Index(a));
  rig.terkepTabShown = true;
  rig.run.DesignerMode = true;
  rig.mapPages.setCurrentIndex(rig.Index(b));
  QCOMPARE(rig.asked, (QList<int>{1, 3}));
}

void TestMapTabs::changeSetsPageColor() {
  TTabsRig rig;
  const int a = rig.AddMap(QStringLiteral("A"), {{"Color", 0x112233}});
  const int b = rig.AddMap(QStringLiteral("B"), {{"Color", 0x445566}});
  rig.screens.InsertMapControls(1, true);
  rig.mapPages.setCurrentIndex(rig.Index(a));
  rig.mapPages.setCurrentIndex(rig.Index(b));
  QCOMPARE(MapPageColor(), TColor(0x445566));
  QCOMPARE(rig.Maps().FieldByName("ID").AsInteger(), b);
  rig.mapPages.setCurrentIndex(rig.Index(a));
  QCOMPARE(MapPageColor(), TColor(0x112233));
  // The hints of the objects show 200 ms after the mouse stops.
  QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 200);

  // In designer mode the page container gets the designer's frame.
  rig.run.DesignerMode = true;
  rig.hostCalls.clear();
  rig.mapPages.setCurrentIndex(rig.Index(b));
  QCOMPARE(rig.hostCalls, (QStringList{"ResizerDeactivate", "SetMaxDim", "ResizerActivate"}));
}

QTEST_MAIN(TestMapTabs)
#include "tst_maptabs.moc"
