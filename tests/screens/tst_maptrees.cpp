// The navigation trees: what they hold (two levels, popup-only maps only in designer mode), where
// they show by the settings, a choice in a tree or a box opening the map page or the chart tab and
// selecting it in the other trees, and a failure while they are built.
#include "ScreensRig.h"

#include "DkTreeBox.h"
#include "FontString.h"
#include "MapTrees.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The rig with the main window's navigation widgets and its main pages: "Terkep", "Grafikon" or
// another.
struct TTreesRig : TScreensRig {
  QWidget window;
  QWidget *panel = new QWidget(&window);
  QTreeWidget *mapsTree = new QTreeWidget(panel);
  QWidget *alarms = new QWidget(panel);
  QWidget *events = new QWidget(panel);
  TdkTreeBox *mapsBox = new TdkTreeBox(&window);
  QTreeWidget *grafTree = new QTreeWidget(&window);
  TdkTreeBox *grafBox = new TdkTreeBox(&window);
  QTabBar *grafikonPages = new QTabBar(&window);
  TNavigation navigation;
  QString mainPage = QStringLiteral("Terkep");
  QStringList loaded;

  TTreesRig() {
    navigation = {panel, mapsTree, alarms, events, mapsBox, grafTree, grafBox, &mapPages, grafikonPages};
    QObject::connect(&mapPages, &QTabWidget::currentChanged, &screens,
                     [this](int index) { screens.MapPagesCurrentChanged(index); });
    QObject::connect(grafikonPages, &QTabBar::currentChanged, [this] { loaded << QStringLiteral("tab"); });
    // A started project has a chart of its own: the tests make theirs.
    dm.ConnectData.Exec(QStringLiteral("DELETE FROM Grafikon"));
    data.GrafikonT()->Refresh();
  }

  TNavigation *Navigation() override { return &navigation; }
  bool GrafikonTabShown() const override { return mainPage == QLatin1String("Grafikon"); }
  void ShowTerkepTab() override { Show(QStringLiteral("Terkep")); }
  void ShowGrafikonTab() override { Show(QStringLiteral("Grafikon")); }
  void GrafikonPagesChange() override { loaded << QStringLiteral("load"); }
  void Show(const QString &page) {
    // The switch to the chart tab loads the chart (the form's page change).
    if (page == QLatin1String("Grafikon") && mainPage != page)
      loaded << QStringLiteral("switch");
    mainPage = page;
    terkepTabShown = page == QLatin1String("Terkep");
  }

  void Set(const char *column, const QVariant &value) {
    TDataSet &settings = *data.SettingsT();
    settings.First();
    settings.Edit();
    settings.FieldByName(column).SetValue(value);
    settings.Post();
  }
  int AddChart(const QString &name, const QVariantMap &columns = {}) {
    TDataSet &grafikon = *data.GrafikonT();
    grafikon.Append();
    grafikon.FieldByName("Grafikon").SetAsString(name);
    for (auto c = columns.begin(); c != columns.end(); ++c)
      grafikon.FieldByName(c.key()).SetValue(c.value());
    grafikon.Post();
    grafikonPages->addTab(name);
    return grafikon.FieldByName("ID").AsInteger();
  }
  // The nodes of a tree, each as its text indented by two blanks a level.
  static QStringList Lines(QTreeWidget *tree) {
    QStringList lines;
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int level) {
      lines << QString(2 * level, QLatin1Char(' ')) + item->text(0);
      for (int i = 0; i < item->childCount(); ++i)
        walk(item->child(i), level + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      walk(tree->topLevelItem(i), 0);
    return lines;
  }
  static QTreeWidgetItem *Node(QTreeWidget *tree, const QString &text) {
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.value(0);
  }
  void Click(QTreeWidget *tree, const QString &text) {
    tree->setCurrentItem(Node(tree, text));
    screens.GrafTreeClick(tree);
  }
  void Choose(TdkTreeBox *box, const QString &text) {
    box->Items()->setCurrentItem(Node(box->Items(), text));
    box->CloseUp(true);
  }
  static QString Selected(QTreeWidget *tree) {
    return tree->currentItem() ? tree->currentItem()->text(0) : QString();
  }
  QString CurrentMap() { return mapPages.tabText(mapPages.currentIndex()); }
};

} // namespace

class TestMapTrees : public QObject {
  Q_OBJECT

 private slots:
  void nodes();
  void placementBySettings_data();
  void placementBySettings();
  void mapChosenInTrees();
  void chartChosenInTrees();
  void treesFollowChartPage();
  void treeRootEntryOnlySelects();
  void failureLeavesTreesExpanded();
  void fontTexts_data();
  void fontTexts();
  void treeBox();
  void treeBoxEdges();
};

// Two levels under each root; a top-level popup-only map only in designer mode, a popup-only
// sub-map always; a map three levels deep never.
void TestMapTrees::nodes() {
  TTreesRig rig;
  const int top = rig.AddMap(QStringLiteral("Fő"), {{"MapIndex", 1}});
  rig.AddMap(QStringLiteral("Felugró"), {{"MapIndex", 2}, {"OnlyPopup", true}});
  const int sub = rig.AddMap(QStringLiteral("Al"), {{"Tree", top}, {"MapIndex", 1}});
  rig.AddMap(QStringLiteral("Al felugró"), {{"Tree", top}, {"MapIndex", 2}, {"OnlyPopup", true}});
  rig.AddMap(QStringLiteral("Mély"), {{"Tree", sub}});
  const int chart = rig.AddChart(QStringLiteral("Kazán"));
  rig.AddChart(QStringLiteral("Kazán hő"), {{"Tree", chart}});
  rig.screens.CreateTree();
  const QStringList run{"Térképek",   "  Fő",    "    Al",      "    Al felugró",
                        "Grafikonok", "  Kazán", "    Kazán hő"};
  for (QTreeWidget *tree : {rig.mapsTree, rig.mapsBox->Items(), rig.grafTree, rig.grafBox->Items()}) {
    QCOMPARE(TTreesRig::Lines(tree), run);
    QVERIFY(TTreesRig::Node(tree, QStringLiteral("Al"))->isExpanded());
  }
  rig.run.DesignerMode = true;
  rig.screens.CreateTree();
  QStringList design = run;
  design.insert(4, QStringLiteral("  Felugró"));
  QCOMPARE(TTreesRig::Lines(rig.mapsTree), design);
  QCOMPARE(TTreesRig::Lines(rig.grafBox->Items()), design);
}

void TestMapTrees::placementBySettings_data() {
  QTest::addColumn<int>("tree");
  QTest::addColumn<bool>("panelShown");
  QTest::addColumn<QPoint>("boxAt");
  QTest::newRow("Tree 0: neither seen") << 0 << false << QPoint(-1000, -1000);
  QTest::newRow("Tree 1: the panel") << 1 << true << QPoint(-1000, -1000);
  QTest::newRow("Tree 2: the box at its place") << 2 << false << QPoint(30, 40);
}

// Where the map trees show; whatever the mode they are filled and follow the page shown.
void TestMapTrees::placementBySettings() {
  QFETCH(int, tree);
  QFETCH(bool, panelShown);
  QFETCH(QPoint, boxAt);
  TTreesRig rig;
  rig.Set("Tree", tree);
  rig.Set("TreeLeft", 30);
  rig.Set("TreeTop", 40);
  rig.Set("TreeWidth", 180);
  rig.Set("TreeHeight", 500);
  rig.Set("AlarmsBelowTree", true);
  rig.Set("EventsBelowTree", false);
  const int a = rig.AddMap(QStringLiteral("A"));
  const int b = rig.AddMap(QStringLiteral("B"));
  rig.screens.InsertMapControls(1, true);
  rig.screens.CreateTree();
  QCOMPARE(!rig.panel->isHidden(), panelShown);
  QVERIFY(!rig.mapsBox->isHidden());
  QCOMPARE(rig.mapsBox->pos(), boxAt);
  QCOMPARE(rig.mapsBox->width(), 180);
  QCOMPARE(rig.panel->width(), 180);
  QVERIFY(!rig.alarms->isHidden());
  QVERIFY(rig.events->isHidden());
  // The list height is at least TreeHeight.
  QCOMPARE(rig.mapsBox->ListHeight, 500);
  QCOMPARE(rig.navigation.MapsTreeHeight, 500);

  rig.mapPages.setCurrentWidget(rig.Sheet(a));
  rig.mapPages.setCurrentWidget(rig.Sheet(b));
  QCOMPARE(TTreesRig::Selected(rig.mapsTree), QStringLiteral("B"));
  QCOMPARE(TTreesRig::Selected(rig.mapsBox->Items()), QStringLiteral("B"));
  QCOMPARE(rig.mapsBox->Text(), QStringLiteral("B"));
}

// A map chosen in the chart page's tree or box opens its page and the map tab, and the map trees
// select it; a root shows its page.
void TestMapTrees::mapChosenInTrees() {
  TTreesRig rig;
  rig.AddMap(QStringLiteral("A"));
  const int b = rig.AddMap(QStringLiteral("B"));
  rig.AddChart(QStringLiteral("Kazán"));
  rig.screens.InsertMapControls(1, true);
  rig.screens.CreateTree();
  rig.mainPage = QStringLiteral("Grafikon");
  rig.Click(rig.grafTree, QStringLiteral("B"));
  QCOMPARE(rig.mapPages.currentWidget(), rig.Sheet(b));
  QCOMPARE(rig.mainPage, QStringLiteral("Terkep"));
  QCOMPARE(TTreesRig::Selected(rig.mapsTree), QStringLiteral("B"));
  QCOMPARE(rig.mapsBox->Text(), QStringLiteral("B"));

  rig.Click(rig.mapsTree, QStringLiteral("Grafikonok"));
  QCOMPARE(rig.mainPage, QStringLiteral("Grafikon"));
  rig.Choose(rig.grafBox, QStringLiteral("A"));
  QCOMPARE(rig.CurrentMap(), QStringLiteral("A"));
  QCOMPARE(rig.mainPage, QStringLiteral("Terkep"));
  QCOMPARE(rig.mapsBox->Text(), QStringLiteral("A"));
  QCOMPARE(TTreesRig::Selected(rig.mapsTree), QStringLiteral("A"));
  // The box's handler is attached again after its run.
  QVERIFY(rig.grafBox->OnCloseUp && rig.mapsBox->OnCloseUp);
}

// A chart chosen in the map tree: its tab with the tab's handler detached, the chart tab shown
// (whose switch loads it), the chart trees select it. Chosen again with the chart tab shown, it is
// loaded all the same. From a box the tab's own handler loads it.
void TestMapTrees::chartChosenInTrees() {
  TTreesRig rig;
  rig.AddMap(QStringLiteral("A"));
  rig.AddChart(QStringLiteral("Kazán"));
  rig.AddChart(QStringLiteral("Tartály"));
  rig.screens.InsertMapControls(1, true);
  rig.screens.CreateTree();
  rig.loaded.clear();
  rig.Click(rig.mapsTree, QStringLiteral("Tartály"));
  QCOMPARE(rig.grafikonPages->tabText(rig.grafikonPages->currentIndex()), QStringLiteral("Tartály"));
  QCOMPARE(rig.loaded, QStringList{"switch"});
  QCOMPARE(TTreesRig::Selected(rig.grafTree), QStringLiteral("Tartály"));
  QCOMPARE(rig.grafBox->Text(), QStringLiteral("Tartály"));
  rig.loaded.clear();
  rig.Click(rig.grafTree, QStringLiteral("Kazán"));
  QCOMPARE(rig.grafikonPages->tabText(rig.grafikonPages->currentIndex()), QStringLiteral("Kazán"));
  QCOMPARE(rig.loaded, QStringList{"load"});
  // The exact case from a tree view.
  TTreesRig::Node(rig.grafTree, QStringLiteral("Tartály"))->setText(0, QStringLiteral("tartály"));
  rig.Click(rig.grafTree, QStringLiteral("tartály"));
  QCOMPARE(rig.grafikonPages->tabText(rig.grafikonPages->currentIndex()), QStringLiteral("Kazán"));

  rig.mainPage = QStringLiteral("Terkep");
  rig.terkepTabShown = true;
  rig.loaded.clear();
  rig.Choose(rig.mapsBox, QStringLiteral("Tartály"));
  QCOMPARE(rig.loaded, (QStringList{"tab", "switch"}));
  QCOMPARE(rig.grafBox->Text(), QStringLiteral("Tartály"));
}

// The trend tab's page chosen by its tabs: the chart trees select its node among the charts, not
// a map of the same name that comes first; a name without a chart node changes nothing.
void TestMapTrees::treesFollowChartPage() {
  TTreesRig rig;
  rig.AddMap(QStringLiteral("Kazán"));
  rig.AddChart(QStringLiteral("Tartály"));
  rig.AddChart(QStringLiteral("Kazán"));
  rig.screens.InsertMapControls(1, true);
  rig.screens.SelectChartInTrees(QStringLiteral("Kazán"));
  rig.screens.CreateTree();
  rig.loaded.clear();
  rig.screens.SelectChartInTrees(QStringLiteral("Kazán"));
  QTreeWidgetItem *node = rig.grafTree->currentItem();
  QVERIFY(node && node->parent());
  QCOMPARE(node->text(0), QStringLiteral("Kazán"));
  QCOMPARE(node->parent()->text(0), QStringLiteral("Grafikonok"));
  QTreeWidgetItem *listed = rig.grafBox->Items()->currentItem();
  QVERIFY(listed && listed->parent());
  QCOMPARE(listed->parent()->text(0), QStringLiteral("Grafikonok"));
  QCOMPARE(rig.grafBox->Text(), QStringLiteral("Kazán"));
  rig.screens.SelectChartInTrees(QStringLiteral("Nincs ilyen"));
  QCOMPARE(rig.grafTree->currentItem(), node);
  QCOMPARE(rig.grafBox->Text(), QStringLiteral("Kazán"));
  // Selecting a node is no choice: no tab switches and nothing loads.
  QVERIFY(rig.loaded.isEmpty());
  QCOMPARE(rig.mainPage, QStringLiteral("Terkep"));
}

// A heading entry changes only the selection.
void TestMapTrees::treeRootEntryOnlySelects() {
  TTreesRig rig;
  const int a = rig.AddMap(QStringLiteral("A"));
  rig.AddMap(QStringLiteral("Fejléc"), {{"OnlyTreeRoot", true}});
  const int chart = rig.AddChart(QStringLiteral("Csoport"), {{"OnlyTreeRoot", true}});
  Q_UNUSED(chart);
  rig.screens.InsertMapControls(1, true);
  rig.screens.CreateTree();
  rig.mapPages.setCurrentWidget(rig.Sheet(a));
  rig.mainPage = QStringLiteral("Grafikon");
  rig.Click(rig.grafTree, QStringLiteral("Fejléc"));
  QCOMPARE(rig.mapPages.currentWidget(), rig.Sheet(a));
  QCOMPARE(rig.mainPage, QStringLiteral("Grafikon"));
  QCOMPARE(TTreesRig::Selected(rig.grafTree), QStringLiteral("Fejléc"));
  rig.loaded.clear();
  rig.Choose(rig.mapsBox, QStringLiteral("Csoport"));
  QCOMPARE(rig.loaded, QStringList{});
  QCOMPARE(rig.mapsBox->Text(), QStringLiteral("Csoport"));
}

void TestMapTrees::failureLeavesTreesExpanded() {
  TTreesRig rig;
  const int top = rig.AddMap(QStringLiteral("A"));
  rig.AddMap(QStringLiteral("B"), {{"Tree", top}});
  rig.dm.ConnectData.Exec(QStringLiteral("DROP TABLE Grafikon"));
  rig.reports.clear();
  rig.screens.CreateTree();
  QCOMPARE(rig.reports.size(), 1);
  QVERIFY2(rig.reports[0].startsWith(QStringLiteral("Hiba a grafikon fa létrhozásakor. ")),
           qPrintable(rig.reports[0]));
  QCOMPARE(TTreesRig::Lines(rig.mapsTree).mid(0, 3), (QStringList{"Térképek", "  A", "    B"}));
  QVERIFY(TTreesRig::Node(rig.mapsTree, QStringLiteral("A"))->isExpanded());
}

void TestMapTrees::fontTexts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("bold");
  QTest::addColumn<bool>("italic");
  QTest::addColumn<bool>("underline");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("color");
  QTest::addColumn<QString>("family");
  // The font before: 9 points, not bold, "DejaVu Sans"; the colour before: 7.
  QTest::newRow("every part") << "BIU0014+0000000255DejaVu Serif" << true << true << true << 14 << 255
                              << "DejaVu Serif";
  QTest::newRow("styles off, a system colour")
      << "   0010-0000000008DejaVu Sans" << false << false << false << 10 << -8 << "DejaVu Sans";
  QTest::newRow("size and colour not numbers: kept")
      << "B  00x1+00000abc12DejaVu Sans Mono" << true << false << false << 9 << 7 << "DejaVu Sans Mono";
  QTest::newRow("no name: kept") << " I 0011+0000000001" << false << true << false << 11 << 1
                                 << "DejaVu Sans";
  QTest::newRow("empty: all kept") << "" << false << false << false << 9 << 7 << "DejaVu Sans";
}

void TestMapTrees::fontTexts() {
  QFETCH(QString, text);
  QFETCH(bool, bold);
  QFETCH(bool, italic);
  QFETCH(bool, underline);
  QFETCH(int, size);
  QFETCH(int, color);
  QFETCH(QString, family);
  QFont font(QStringLiteral("DejaVu Sans"), 9);
  qint32 c = 7;
  StringToFont(text, font, c);
  QCOMPARE(font.bold(), bold);
  QCOMPARE(font.italic(), italic);
  QCOMPARE(font.underline(), underline);
  QCOMPARE(font.pointSize(), size);
  QCOMPARE(c, color);
  QCOMPARE(font.family(), family);

  // The tree font of the settings on the map trees; the chart trees take it when asked to.
  TTreesRig rig;
  rig.Set("TreeFont", QStringLiteral("B  0013+0000000255DejaVu Sans"));
  rig.Set("GrafTreeFont", QStringLiteral("  U0008+0000000000DejaVu Sans"));
  rig.Set("GrafTreeEqualMap", false);
  rig.screens.CreateTree();
  QCOMPARE(rig.mapsTree->font().pointSize(), 13);
  QVERIFY(rig.mapsTree->font().bold());
  QCOMPARE(rig.mapsTree->palette().color(QPalette::Text), QColor(255, 0, 0));
  QCOMPARE(rig.grafTree->font().pointSize(), 8);
  rig.Set("GrafTreeEqualMap", true);
  rig.screens.CreateTree();
  QCOMPARE(rig.grafBox->font().pointSize(), 13);
  QCOMPARE(rig.grafBox->height(), 2 * QFontInfo(rig.grafBox->font()).pixelSize());
}

// The drop-down tree box: its list as wide as the box and four indents and ListHeight high below
// it; a close-up takes the chosen node's text only when accepted, and runs OnCloseUp either way.
void TestMapTrees::treeBox() {
  QWidget window;
  window.resize(400, 300);
  TdkTreeBox box(&window);
  box.setGeometry(10, 10, 150, 24);
  auto *root = new QTreeWidgetItem(box.Items(), {QStringLiteral("Térképek")});
  auto *a = new QTreeWidgetItem(root, {QStringLiteral("A")});
  box.ListHeight = 120;
  QStringList calls;
  box.OnDropDown = [&](TdkTreeBox *) { calls << QStringLiteral("drop"); };
  box.OnCloseUp = [&](TdkTreeBox *b) { calls << QStringLiteral("close ") + b->Text(); };
  window.show();
  box.DropDown();
  QVERIFY(box.Items()->isVisible());
  QCOMPARE(box.Items()->size(), QSize(150 + 4 * box.Items()->indentation(), 120));
  QCOMPARE(box.Items()->pos(), box.mapToGlobal(QPoint(0, 24)));
  box.Items()->setCurrentItem(a);
  box.CloseUp(false);
  QVERIFY(!box.Items()->isVisible());
  QCOMPARE(box.Text(), QString());
  box.showPopup();
  QTest::keyClick(box.Items(), Qt::Key_Escape);
  QCOMPARE(box.Text(), QString());
  box.DropDown();
  box.CloseUp(true);
  QCOMPARE(box.Text(), QStringLiteral("A"));
  QCOMPARE(calls, (QStringList{"drop", "close ", "drop", "close ", "drop", "close A"}));
}

// Near the bottom of the screen the list opens above the box; Esc keeps the text and still runs
// OnCloseUp; tabbing away takes the selected node; accepting with no node keeps the text; a press
// on a node's text chooses it, one on its expand button does not; Space chooses.
void TestMapTrees::treeBoxEdges() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget window;
  window.setGeometry(screen.left() + 10, screen.bottom() - 80, 300, 60);
  TdkTreeBox box(&window);
  box.setGeometry(10, 10, 150, 24);
  auto *next = new QLineEdit(&window);
  next->setGeometry(10, 36, 100, 20);
  auto *root = new QTreeWidgetItem(box.Items(), {QStringLiteral("Térképek")});
  auto *a = new QTreeWidgetItem(root, {QStringLiteral("A")});
  new QTreeWidgetItem(a, {QStringLiteral("A1")});
  root->setExpanded(true);
  box.ListHeight = 120;
  int closes = 0;
  box.OnCloseUp = [&](TdkTreeBox *) { ++closes; };
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  box.DropDown();
  QCOMPARE(box.Items()->pos().y(), box.mapToGlobal(QPoint(0, 0)).y() - 120);
  box.Items()->setCurrentItem(a);
  QTest::keyClick(box.Items(), Qt::Key_Escape);
  QCOMPARE(box.Text(), QString());
  QCOMPARE(closes, 1);

  box.DropDown();
  box.Items()->setCurrentItem(nullptr);
  box.Items()->clearSelection();
  box.CloseUp(true);
  QCOMPARE(box.Text(), QString());
  QCOMPARE(closes, 2);

  box.DropDown();
  box.Items()->setCurrentItem(a);
  QTest::keyClick(box.Items(), Qt::Key_Tab);
  QVERIFY(!box.Items()->isVisible());
  QCOMPARE(box.Text(), QStringLiteral("A"));
  QCOMPARE(closes, 3);

  box.DropDown();
  const QRect aText = box.Items()->visualItemRect(a);
  QTest::mouseClick(box.Items()->viewport(), Qt::LeftButton, {},
                    QPoint(aText.left() - 5, aText.center().y()));
  QVERIFY(box.Items()->isVisible());
  QTest::mouseClick(box.Items()->viewport(), Qt::LeftButton, {},
                    QPoint(aText.left() + 5, aText.center().y()));
  QVERIFY(!box.Items()->isVisible());
  QCOMPARE(box.Text(), QStringLiteral("A"));

  box.DropDown();
  box.Items()->setCurrentItem(root);
  QTest::keyClick(box.Items(), Qt::Key_Space);
  QCOMPARE(box.Text(), QStringLiteral("Térképek"));
  QCOMPARE(closes, 5);
}

QTEST_MAIN(TestMapTrees)
#include "tst_maptrees.moc"
