// The first activation of the main window on a project with the screens attached: every page built
// at the stored zoom, one map table per map, the start map by the logged-in user's rights (the
// about page without one); afterwards a page change needs the rights.
#include "AbrakColors.h"
#include "DmData.h"
#include "FormParts.h"
#include "MainForm.h"
#include "MapPagesPage.h"
#include "RaScrollBox.h"
#include "StartedProject.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A started project with the maps "Zárt" (rights 50), "Nyílt" and a heading, and the main window
// over it; 'rights' is the logged-in user's (none below 0), set before the first activation.
struct TStartRig {
  TStartedProject project;
  TDmData data{*project.dm};
  TMainForm form;
  int closed = 0;
  int open = 0;

  explicit TStartRig(int rights) {
    project.dm->Connection.Exec(QStringLiteral("DELETE FROM Controls"));
    project.dm->Connection.Exec(QStringLiteral("DELETE FROM Maps"));
    TDataSet &maps = *data.MapsT();
    maps.Refresh();
    closed = AddMap(QStringLiteral("Zárt"), 50, false);
    AddMap(QStringLiteral("Fejléc"), 0, true);
    open = AddMap(QStringLiteral("Nyílt"), 0, false);
    project.dm->Connection.Exec(
        QStringLiteral("INSERT INTO Controls (MapID, ControlType, Xpoz, YPoz, Width, Height, Zorder) "
                       "VALUES (?, '2', 100, 40, 50, 20, 0)"),
        {open});
    if (rights >= 0) {
      TDataSet &now = *data.UserNowT();
      if (!now.Active())
        now.Open();
      now.Append();
      now.FieldByName("ID").SetAsInteger(3);
      now.FieldByName("Rights").SetAsInteger(rights);
      now.Post();
    }
    form.Arguments.clear();
    form.SetData(&data);
    form.FormActivate();
    form.Timer1()->stop();
  }
  ~TStartRig() { form.SetData(nullptr); }

  int AddMap(const QString &name, int rights, bool heading) {
    TDataSet &maps = *data.MapsT();
    maps.Append();
    maps.FieldByName("MapName").SetAsString(name);
    maps.FieldByName("Rights").SetAsInteger(rights);
    maps.FieldByName("OnlyTreeRoot").SetAsBoolean(heading);
    maps.Post();
    return maps.FieldByName("ID").AsInteger();
  }
  QString CurrentMap() {
    return Part<QTabWidget>(form, "MapPages")->tabText(Part<QTabWidget>(form, "MapPages")->currentIndex());
  }
};

QString TTreeSelected(QTreeWidget *tree) {
  return tree->currentItem() ? tree->currentItem()->text(0) : QString();
}

} // namespace

class TestMapStart : public QObject {
  Q_OBJECT

 private slots:
  void startMapByRights_data();
  void startMapByRights();
  void noPermittedMap();
  void zoomOfSettingsAndMenu();
  void designerModeAndMapTab();
  void mapPagesSettingsPage();
};

void TestMapStart::startMapByRights_data() {
  QTest::addColumn<int>("rights");
  QTest::addColumn<QString>("map");
  QTest::newRow("nobody logged in: the open map") << -1 << "Nyílt";
  QTest::newRow("rights 60: the first map") << 60 << "Zárt";
}

void TestMapStart::startMapByRights() {
  QFETCH(int, rights);
  QFETCH(QString, map);
  TStartRig rig(rights);
  QCOMPARE(Part<QTabWidget>(rig.form, "Pages")->currentWidget(), Part<QWidget>(rig.form, "TerkepTab"));
  QVERIFY(Part<QTabWidget>(rig.form, "Pages")->isEnabled());
  QCOMPARE(rig.CurrentMap(), map);
  // Every page built at the stored zoom (100 %), one table per map row, the heading without a page.
  QCOMPARE(Part<QTabWidget>(rig.form, "MapPages")->count(), 2);
  QCOMPARE(rig.form.Screens().Lists().MapTables.size(), std::size_t(3));
  const QList<QWidget *> objects = TScreens::PageBox(Part<QTabWidget>(rig.form, "MapPages")->widget(1))
                                       ->Page()
                                       ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
  QCOMPARE(objects.size(), 1);
  QCOMPARE(objects[0]->geometry(), QRect(100, 40, 50, 20));

  // From now on a change needs the rights: without them the login is offered (here cancelled,
  // as no display can answer it), and the page stays.
  if (rights < 0) {
    rig.form.Run().ConsoleOnly = true;
    Part<QTabWidget>(rig.form, "MapPages")->setCurrentIndex(0);
    QCOMPARE(rig.CurrentMap(), QStringLiteral("Nyílt"));
  }
}

void TestMapStart::noPermittedMap() {
  TStartRig rig(-1);
  // Nobody may open the open map once it asks for rights: the next start shows the about page.
  TDataSet &maps = *rig.data.MapsT();
  QVERIFY(maps.Locate(QStringLiteral("ID"), rig.open));
  maps.Edit();
  maps.FieldByName("Rights").SetAsInteger(10);
  maps.Post();
  TMainForm second;
  second.Arguments.clear();
  rig.form.SetData(nullptr);
  second.SetData(&rig.data);
  second.FormActivate();
  second.Timer1()->stop();
  QCOMPARE(Part<QTabWidget>(second, "Pages")->currentWidget(), Part<QWidget>(second, "NevjegyTab"));
  second.SetData(nullptr);
}

// A posted settings row with another zoom rebuilds the pages at it; the zoom menu applies its
// item's percentage and carries the check mark.
void TestMapStart::zoomOfSettingsAndMenu() {
  TStartRig rig(-1);
  const auto object = [&rig] {
    return TScreens::PageBox(Part<QTabWidget>(rig.form, "MapPages")->widget(1))
        ->Page()
        ->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)[0];
  };
  const auto checkedItem = [&rig] {
    for (QAction *action : Part<QMenu>(rig.form, "Nagyitas")->actions())
      if (action->isChecked())
        return action->objectName();
    return QString();
  };
  QCOMPARE(checkedItem(), QStringLiteral("N1001"));
  TDataSet &settings = *rig.data.SettingsT();
  settings.Edit();
  settings.FieldByName("Zoom").SetAsInteger(50);
  settings.Post();
  QCOMPARE(object()->geometry(), QRect(50, 20, 25, 10));
  QCOMPARE(checkedItem(), QStringLiteral("N502"));
  // A post that leaves the zoom builds nothing.
  QPointer<QWidget> built = object();
  settings.Edit();
  settings.FieldByName("Monitors").SetAsInteger(1);
  settings.Post();
  QCOMPARE(object(), built.data());

  QAction *item = rig.form.findChild<QAction *>(QStringLiteral("N671"));
  QVERIFY(item);
  QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+F6")));
  item->trigger();
  QCOMPARE(object()->geometry(), QRect(67, 27, 34, 13));
  QCOMPARE(checkedItem(), QStringLiteral("N671"));
  QCOMPARE(Part<QMenu>(rig.form, "Nagyitas")->title(), QStringLiteral("Nagyítás"));
  QCOMPARE(Part<QMenu>(rig.form, "Nagyitas")->actions().size(), 10);
}

// The trees of the start-up; designer mode switched on and off through its menu item; the map
// tab shown again runs the page change.
void TestMapStart::designerModeAndMapTab() {
  TStartRig rig(-1);
  const auto lines = [&rig] {
    QStringList l;
    for (QTreeWidgetItem *item : Part<QTreeWidget>(rig.form, "MapsTree")
                                     ->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
      l << item->text(0);
    return l;
  };
  QCOMPARE(lines().mid(0, 4), (QStringList{"Térképek", "Zárt", "Fejléc", "Nyílt"}));
  QCOMPARE(TTreeSelected(Part<QTreeWidget>(rig.form, "MapsTree")), QStringLiteral("Nyílt"));

  const int popup = rig.AddMap(QStringLiteral("Felugró"), 0, false);
  TDataSet &maps = *rig.data.MapsT();
  QVERIFY(maps.Locate(QStringLiteral("ID"), popup));
  maps.Edit();
  maps.FieldByName("OnlyPopup").SetAsBoolean(true);
  maps.FieldByName("Color").SetAsInteger(0x123456);
  maps.Post();
  Part<QAction>(rig.form, "TervezoMod")->setChecked(true);
  QWidget *sheet = nullptr;
  for (int i = 0; i < Part<QTabWidget>(rig.form, "MapPages")->count(); ++i) {
    QVERIFY(Part<QTabWidget>(rig.form, "MapPages")->isTabVisible(i));
    if (Part<QTabWidget>(rig.form, "MapPages")->tabText(i) == QStringLiteral("Felugró"))
      sheet = Part<QTabWidget>(rig.form, "MapPages")->widget(i);
  }
  QVERIFY(sheet);
  QVERIFY(lines().contains(QStringLiteral("Felugró")));
  Part<QAction>(rig.form, "TervezoMod")->setChecked(false);
  QVERIFY(!Part<QTabWidget>(rig.form, "MapPages")
               ->isTabVisible(Part<QTabWidget>(rig.form, "MapPages")->indexOf(sheet)));
  QVERIFY(!lines().contains(QStringLiteral("Felugró")));
  QCOMPARE(rig.form.Screens().Lists().MapTables.size(), std::size_t(4));

  // The map tab shown again: the page change runs (the page colour is the page's).
  QVERIFY(maps.Locate(QStringLiteral("MapName"), QStringLiteral("Nyílt")));
  maps.Edit();
  maps.FieldByName("Color").SetAsInteger(0x654321);
  maps.Post();
  SetMapPageColor(0);
  Part<QTabWidget>(rig.form, "Pages")->setCurrentWidget(Part<QWidget>(rig.form, "NevjegyTab"));
  Part<QTabWidget>(rig.form, "Pages")->setCurrentWidget(Part<QWidget>(rig.form, "TerkepTab"));
  QCOMPARE(MapPageColor(), TColor(0x654321));
}

// The settings page "Térkép" of the main window: "Lejjebb" moves the grid's page and its tab one
// place.
void TestMapStart::mapPagesSettingsPage() {
  TStartRig rig(-1);
  auto *page = qobject_cast<TMapPagesPage *>(Part<QWidget>(rig.form, "MapPagesPage"));
  QVERIFY(page);
  QCOMPARE(
      Part<QTabWidget>(rig.form, "SetPages")->tabText(Part<QTabWidget>(rig.form, "SetPages")->indexOf(page)),
      QStringLiteral("Térkép"));
  const auto tabs = [&rig] {
    QStringList t;
    for (int i = 0; i < Part<QTabWidget>(rig.form, "MapPages")->count(); ++i)
      t << Part<QTabWidget>(rig.form, "MapPages")->tabText(i);
    return t;
  };
  QCOMPARE(tabs(), (QStringList{"Zárt", "Nyílt"}));

  page->MapsView->selectRow(0);
  QCOMPARE(rig.data.MapsT()->FieldByName("MapName").AsString(), QStringLiteral("Zárt"));
  page->DownPageBtn->click();
  QCOMPARE(tabs(), (QStringList{"Nyílt", "Zárt"}));
}

QTEST_MAIN(TestMapStart)
#include "tst_mapstart.moc"
