// The main window's pages on a started project: what each user's level shows, the map page kept or
// left after a logout, the tab rows of the settings, the manual page, the status bar's widths.
#include "DmData.h"
#include "FormParts.h"
#include "MainForm.h"
#include "MainPages.h"
#include "PlcFrm.h"
#include "PlcWindows.h"
#include "StartedProject.h"
#include "TurnTabBar.h"

#include <QAction>
#include <QLabel>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Shell services that record the manual's opening instead of reaching the desktop.
class TTestShell : public TBasicShellServices {
 public:
  using TBasicShellServices::TBasicShellServices;
  int manualOpened = 0;
  void DownloadHelpFile() override { ++manualOpened; }
};

// A started project with the maps "Zárt" (rights 50) and "Nyílt", and the main window over it.
struct TPagesRig {
  TStartedProject project;
  TDmData data{*project.dm};
  TMainForm form;
  TTestShell *shell = nullptr;

  // 'plcs': name and communication type of each PLC row (0 simulated).
  explicit TPagesRig(const QList<QPair<QString, int>> &plcs = {}) {
    project.dm->Connection.Exec(QStringLiteral("DELETE FROM Plc"));
    for (const auto &[name, type] : plcs)
      project.dm->Connection.Exec(
          QStringLiteral("INSERT INTO Plc (Name, CommTypeI, IP, Port) VALUES (?, ?, '127.0.0.1', '1')"),
          {name, type});
    data.PlcT()->Refresh();
    project.dm->Connection.Exec(QStringLiteral("DELETE FROM Controls"));
    project.dm->Connection.Exec(QStringLiteral("DELETE FROM Maps"));
    data.MapsT()->Refresh();
    AddMap(QStringLiteral("Zárt"), 50);
    AddMap(QStringLiteral("Nyílt"), 0);
    auto s = std::make_unique<TTestShell>(form.Context(), form);
    shell = s.get();
    form.Attach(std::unique_ptr<IShellServices>(std::move(s)));
    form.Arguments.clear();
    form.SetData(&data);
    form.FormActivate();
    form.Timer1()->stop();
    form.Run().ConsoleOnly = true; // nobody answers a login dialog here
  }
  ~TPagesRig() { form.SetData(nullptr); }

  void AddMap(const QString &name, int rights) {
    TDataSet &maps = *data.MapsT();
    maps.Append();
    maps.FieldByName("MapName").SetAsString(name);
    maps.FieldByName("Rights").SetAsInteger(rights);
    maps.Post();
  }
  void SetMapRights(const QString &name, int rights) {
    TDataSet &maps = *data.MapsT();
    QVERIFY(maps.Locate(QStringLiteral("MapName"), name));
    maps.Edit();
    maps.FieldByName("Rights").SetAsInteger(rights);
    maps.Post();
  }
  // Somebody of 'rights' logged in (nobody below 0); the rights rules run as after a login.
  void LogIn(int rights) {
    TDataSet &now = *data.UserNowT();
    if (!now.Active())
      now.Open();
    if (now.IsEmpty())
      now.Append();
    else
      now.Edit();
    for (int i = 0; i < now.FieldCount(); ++i)
      now.Fields(i).Clear();
    if (rights >= 0) {
      now.FieldByName("ID").SetAsInteger(3);
      now.FieldByName("Rights").SetAsInteger(rights);
    }
    now.Post();
    shell->BeallitasokEngedelyezese();
  }
  void Setting(const char *field, const QVariant &value) {
    TDataSet &settings = *data.SettingsT();
    settings.Edit();
    settings.FieldByName(field).SetValue(value);
    settings.Post();
  }
  QTabWidget *Pages() { return Part<QTabWidget>(form, "Pages"); }
  bool TabShown(const char *tabs, const char *page) {
    QTabWidget *t = Part<QTabWidget>(form, tabs);
    return t->isTabVisible(t->indexOf(Part<QWidget>(form, page)));
  }
  QString CurrentMap() {
    QTabWidget *maps = Part<QTabWidget>(form, "MapPages");
    return maps->tabText(maps->currentIndex());
  }
};

} // namespace

class TestMainPages : public QObject {
  Q_OBJECT

 private slots:
  void pagesInOrder();
  void rightsTable_data();
  void rightsTable();
  void hiddenPageNotReached();
  void mapPageAfterLogout_data();
  void mapPageAfterLogout();
  void tabRowCodes();
  void manualPageNeverShown();
  void pendingSettingsPostedAtSwitch();
  void statusPanelWidths();
  void statusBarOfThreePlcs();
  void rotatedTabText_data();
  void rotatedTabText();
};

void TestMainPages::pagesInOrder() {
  TPagesRig rig;
  QStringList captions;
  for (int i = 0; i < rig.Pages()->count(); ++i)
    captions << rig.Pages()->tabText(i);
  QCOMPARE(captions, (QStringList{"Beállítások  ", "Aktuális értékek", "  Grafikon  ", "  Térkép   ",
                                  "Események", "  Névjegy  ", "Szimulátor", "Kezelési útmutató"}));
  // The settings pages in order once shown, the trends' own "Grafikon" page in place of the empty one.
  rig.LogIn(100);
  rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "SettingsTab"));
  QTabWidget *setPages = Part<QTabWidget>(rig.form, "SetPages");
  QStringList setCaptions;
  for (int i = 0; i < setPages->count(); ++i)
    setCaptions << setPages->tabText(i);
  QCOMPARE(setCaptions, (QStringList{"Általános", "Telefon", "Események", "PLC", "Változók", "Gsm",
                                     "Grafikon", "Térkép", "Szövegek", "Színek", "Felhasználók", "Receptek",
                                     "Képek", "email", "Űrlap", "Funkciólisták", "Adat monitor", "Verem"}));
  QVERIFY(!setPages->isTabVisible(setPages->indexOf(Part<QWidget>(rig.form, "CommandListTab"))));
}

void TestMainPages::rightsTable_data() {
  QTest::addColumn<int>("level");
  QTest::addColumn<bool>("usersEditUsers");
  QTest::addColumn<bool>("onlyMapsAndGraphs");
  QTest::addColumn<bool>("eventsUnder90");
  QTest::addColumn<bool>("admin100");
  QTest::addColumn<bool>("admin90");
  QTest::addColumn<bool>("plcTab");
  QTest::addColumn<bool>("usersTab");
  QTest::addColumn<bool>("alarmTab");
  QTest::addColumn<bool>("settingsTab");
  QTest::addColumn<QString>("userFilter");
  QTest::newRow("nobody") << -1 << false << false << false << false << false << false << false << false
                          << true << "Rights<0";
  QTest::newRow("60 with UsersEditUsers")
      << 60 << true << false << true << false << false << false << true << true << true << "Rights<60";
  QTest::newRow("60, only maps and graphs")
      << 60 << false << true << false << false << false << false << false << false << false << "Rights<60";
  QTest::newRow("90") << 90 << false << true << false << false << true << false << true << true << true
                      << "Rights<90";
  QTest::newRow("100") << 100 << false << false << false << true << true << true << true << true << true
                       << "";
}

// The pages and tabs each level sees, the flags, and the user list's filter on the users page.
void TestMainPages::rightsTable() {
  QFETCH(int, level);
  QFETCH(bool, usersEditUsers);
  QFETCH(bool, onlyMapsAndGraphs);
  QFETCH(bool, eventsUnder90);
  TPagesRig rig;
  rig.Setting("UsersEditUsers", usersEditUsers);
  rig.Setting("OnlyMapsAndGraphs", onlyMapsAndGraphs);
  rig.Setting("EventsTabsVisibleUneder90", eventsUnder90);
  Part<QAbstractButton>(rig.form, "SimulatorBtn")->click();
  rig.LogIn(level);
  QTEST(rig.form.Run().Admin100, "admin100");
  QTEST(rig.form.Run().Admin90, "admin90");
  QTEST(rig.TabShown("SetPages", "PLCTab"), "plcTab");
  QTEST(rig.TabShown("SetPages", "UsersSetPage"), "usersTab");
  QTEST(rig.TabShown("Pages", "AlarmTab"), "alarmTab");
  QTEST(rig.TabShown("Pages", "SettingsTab"), "settingsTab");
  QCOMPARE(rig.TabShown("Pages", "SimulatorTab"), level == 100);
  QCOMPARE(Part<QAction>(rig.form, "TervezoMod")->isVisible(), level == 100);
  // Below level 100 the station runs on line; level 100 keeps the simulator.
  QCOMPARE(rig.form.Run().RunMode, level < 100 ? rmOnLine : rmSimulator);

  // The users page lists only users below the own level; leaving it lists no barred user at the
  // login again.
  QFETCH(QString, userFilter);
  TDataSet &users = *rig.data.UserT();
  rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "SettingsTab"));
  if (rig.TabShown("SetPages", "UsersSetPage")) {
    QCOMPARE(rig.Pages()->currentWidget(), Part<QWidget>(rig.form, "SettingsTab"));
    Part<QTabWidget>(rig.form, "SetPages")->setCurrentWidget(Part<QWidget>(rig.form, "UsersSetPage"));
    QCOMPARE(users.Filtered(), !userFilter.isEmpty());
    if (!userFilter.isEmpty())
      QCOMPARE(users.Filter(), userFilter);
    // Leaving the settings page from the users page gives the login its filter back as well.
    rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "NevjegyTab"));
    QCOMPARE(users.Filter(), QStringLiteral("AccessDenied<>True"));
    rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "SettingsTab"));
    QCOMPARE(users.Filtered(), !userFilter.isEmpty());
    Part<QTabWidget>(rig.form, "SetPages")->setCurrentIndex(0);
  }
  QVERIFY(users.Filtered());
  QCOMPARE(users.Filter(), QStringLiteral("AccessDenied<>True"));
}

// A page the rights hide is not reached through its menu item either.
void TestMainPages::hiddenPageNotReached() {
  TPagesRig rig;
  rig.LogIn(-1);
  QWidget *before = rig.Pages()->currentWidget();
  Part<QAction>(rig.form, "Szimultor2")->trigger();
  QCOMPARE(rig.Pages()->currentWidget(), before);
  rig.LogIn(100);
  Part<QAction>(rig.form, "Szimultor2")->trigger();
  QCOMPARE(rig.Pages()->currentWidget(), Part<QWidget>(rig.form, "SimulatorTab"));
}

void TestMainPages::mapPageAfterLogout_data() {
  QTest::addColumn<int>("openMapRights");
  QTest::addColumn<QString>("map");
  QTest::newRow("a map nobody needs rights for") << 0 << "Nyílt";
  QTest::newRow("no map left: the about page") << 10 << "";
}

// A level-100 user on the level-50 map logs out: the map shown is one the page change would let
// the nobody see (not the level-50 map without a group), or the about page.
void TestMainPages::mapPageAfterLogout() {
  QFETCH(int, openMapRights);
  QFETCH(QString, map);
  TPagesRig rig;
  rig.LogIn(100);
  rig.SetMapRights(QStringLiteral("Nyílt"), openMapRights);
  Part<QTabWidget>(rig.form, "MapPages")->setCurrentIndex(0);
  rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "TerkepTab"));
  QCOMPARE(rig.CurrentMap(), QStringLiteral("Zárt"));
  rig.LogIn(-1);
  if (map.isEmpty()) {
    QCOMPARE(rig.Pages()->currentWidget(), Part<QWidget>(rig.form, "NevjegyTab"));
  } else {
    QCOMPARE(rig.Pages()->currentWidget(), Part<QWidget>(rig.form, "TerkepTab"));
    QCOMPARE(rig.CurrentMap(), map);
  }
}

// A code outside 0-8 is written back as 0 and leaves the tabs where they were; 8 hides them.
void TestMainPages::tabRowCodes() {
  TPagesRig rig;
  QTabWidget *maps = Part<QTabWidget>(rig.form, "MapPages");
  auto *chartTabs = Part<QTabBar>(rig.form, "GrafikonPages");
  rig.Setting("MapPagesErth", 4);
  rig.Setting("GrafPagesErth", 3);
  rig.shell->PagesPageChanging(nullptr, rig.Pages()->currentWidget());
  QCOMPARE(maps->tabPosition(), QTabWidget::West);
  QCOMPARE(chartTabs->shape(), QTabBar::RoundedSouth);
  rig.Setting("MapPagesErth", 12);
  rig.shell->PagesPageChanging(nullptr, rig.Pages()->currentWidget());
  QCOMPARE(rig.data.SettingsT()->FieldByName("MapPagesErth").AsInteger(), 0);
  QCOMPARE(maps->tabPosition(), QTabWidget::West);
  QVERIFY(!maps->tabBar()->isHidden());
  rig.Setting("MapPagesErth", 8);
  rig.Setting("GrafPagesErth", 8);
  rig.shell->PagesPageChanging(nullptr, rig.Pages()->currentWidget());
  QVERIFY(maps->tabBar()->isHidden());
  QVERIFY(chartTabs->isHidden());
  QCOMPARE(maps->tabPosition(), QTabWidget::West);
}

// Choosing the manual's page opens the manual; the page shown before stays.
void TestMainPages::manualPageNeverShown() {
  TPagesRig rig;
  rig.LogIn(100);
  rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "SettingsTab"));
  rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "HelpTab"));
  QCOMPARE(rig.shell->manualOpened, 1);
  QCOMPARE(rig.Pages()->currentWidget(), Part<QWidget>(rig.form, "SettingsTab"));
}

// An edit of the settings row left open on the settings page is posted when another page shows,
// and the status bar follows its setting.
void TestMainPages::pendingSettingsPostedAtSwitch() {
  TPagesRig rig;
  rig.LogIn(100);
  rig.form.show();
  rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "SettingsTab"));
  TDataSet &settings = *rig.data.SettingsT();
  settings.Edit();
  settings.FieldByName("PlcStatusPanel").SetAsBoolean(false);
  rig.Pages()->setCurrentWidget(Part<QWidget>(rig.form, "NevjegyTab"));
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QSqlQuery stored = rig.project.dm->Connection.Exec(QStringLiteral("SELECT PlcStatusPanel FROM Settings"));
  QVERIFY(stored.next());
  QCOMPARE(stored.value(0).toBool(), false);
  QVERIFY(rig.form.statusBar()->isHidden());
}

void TestMainPages::statusPanelWidths() {
  // Three PLCs, the second simulated, on a 1920 pixel screen: 1920 / 3 capped to 200.
  const QList<int> widths = StatusPanelWidths(1920, {false, true, false}, 3);
  QCOMPARE(widths, (QList<int>{200, 0, 200, 200}));
  QCOMPARE(StatusPanelAt(widths, 199), std::optional<int>(0));
  QCOMPARE(StatusPanelAt(widths, 200), std::optional<int>(2));
  QCOMPARE(StatusPanelAt(widths, 600), std::nullopt);
  // Narrow screens: many PLCs share the width.
  QCOMPARE(
      StatusPanelWidths(800, {false, false, false, false, false, false, false, false, false}, 9).value(0),
      80);
}

// Three PLCs, one simulated, on a 1920 pixel screen: the simulated PLC's panel takes no room, a
// double click on a PLC's panel opens its window, one right of every panel opens nothing.
void TestMainPages::statusBarOfThreePlcs() {
  TPagesRig rig(
      {{QStringLiteral("Kazán"), 3}, {QStringLiteral("Próba"), 0}, {QStringLiteral("Szivattyú"), 3}});
  rig.form.StatusInfoSizeing(1920);
  QStatusBar *bar = rig.form.statusBar();
  QList<int> widths;
  for (const char *name : {"StatusInfo0", "StatusInfo1", "StatusInfo2", "StatusInfoLast"})
    widths << Part<QLabel>(rig.form, name)->width();
  QCOMPARE(widths, (QList<int>{200, 0, 200, 200}));
  QCOMPARE(Part<QLabel>(rig.form, "StatusInfo0")->text(), QStringLiteral("Kazán"));
  QCOMPARE(Part<QLabel>(rig.form, "StatusInfo0")->palette().color(QPalette::Window), QColor(128, 255, 128));
  QVERIFY(bar->maximumHeight() > 36);

  const auto plcWindows = [&rig] {
    int open = 0;
    for (TPlcForm *plc : rig.form.PlcPorts().PlcList())
      open += rig.form.CommWindows().PlcWindowOf(plc) != nullptr;
    return open;
  };
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 2, bar->height() / 2));
  QCOMPARE(plcWindows(), 0);
  QTest::mouseDClick(Part<QLabel>(rig.form, "StatusInfo2"), Qt::LeftButton);
  QCOMPARE(plcWindows(), 1);
  QVERIFY(rig.form.CommWindows().PlcWindowOf(rig.form.PlcPorts().PlcList()[2]));

  // Narrow panels make the bar two lines high.
  rig.form.StatusInfoSizeing(240);
  QCOMPARE(Part<QLabel>(rig.form, "StatusInfo0")->width(), 80);
  QCOMPARE(bar->height(), 36);
}

namespace {

// The box around the dark pixels of 'image'.
QRect InkBox(const QImage &image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 80)
        box |= QRect(x, y, 1, 1);
  return box;
}

} // namespace

void TestMainPages::rotatedTabText_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<bool>("upright");
  QTest::newRow("top") << 0 << true;
  QTest::newRow("top, turned") << 1 << false;
  QTest::newRow("left") << 4 << true;
  QTest::newRow("left, turned") << 5 << false;
}

// The text of a tab row is drawn upright or turned by the code, whatever side the tabs are on.
void TestMainPages::rotatedTabText() {
  QFETCH(int, code);
  QFETCH(bool, upright);
  TTurnTabBar bar;
  bar.addTab(QStringLiteral("MMMMMMMMMMMM"));
  QPalette pal = bar.palette();
  pal.setColor(QPalette::WindowText, Qt::black);
  bar.setPalette(pal);
  const TTabRow row = *TabRowOf(code);
  static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                          QTabBar::RoundedEast};
  bar.setShape(shapes[row.Side]);
  bar.SetTextRotated(row.Rotated);
  bar.resize(bar.sizeHint());
  // One tab that fits: no scroll offset from the layouts before the size was right.
  bar.setUsesScrollButtons(false);
  QImage image(bar.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  bar.render(&image);
  const QRect ink = InkBox(image);
  QVERIFY(!ink.isEmpty());
  QCOMPARE(ink.width() > ink.height(), upright);
  QCOMPARE(bar.tabRect(0).width() > bar.tabRect(0).height(), upright);
}

QTEST_MAIN(TestMainPages)
#include "tst_mainpages.moc"
