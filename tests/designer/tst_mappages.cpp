// The map pages' buttons over a started project: rows of Maps and Controls, and the map tabs.
#include <QtTest>

#include "ChildIndex.h"
#include "DmMaps.h"
#include "MapPages.h"
#include "MapPagesPage.h"
#include "StartedProject.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace tarvindo;

namespace {

struct THost : IMapPagesHost {
  QTabWidget pages;
  QList<QWidget *> popups;
  bool formOk = true;
  QString newName = QStringLiteral("Új lap");
  bool confirm = true;
  int enterDesign = 0;

  bool ShowMapForm(TDataSet &maps) override {
    if (!formOk) {
      maps.Cancel();
      return false;
    }
    if (maps.State() == TDataSetState::Insert)
      maps.FieldByName("MapName").SetAsString(newName);
    maps.Post();
    return true;
  }
  bool TorzsDelRecord(TDataSet &maps) override {
    if (confirm)
      maps.Delete();
    return confirm;
  }
  QTabWidget *MapPages() override { return &pages; }
  QWidget *NewMapPage(QTabWidget *p) override { return Sheet(p); }
  QList<QWidget *> PopupWindows() override { return popups; }
  void PostEnterDesign() override { ++enterDesign; }

  TDataSet *maps = nullptr;
  // A sheet of the current Maps row, hidden as the screens build it.
  QWidget *Sheet(QTabWidget *p) {
    auto *sheet = new QWidget;
    const int i = p->addTab(sheet, maps->FieldByName("MapName").AsString());
    SetTag(sheet, maps->FieldByName("ID").AsInteger());
    p->setTabVisible(i, false);
    return sheet;
  }
};

struct TProject : test::TStartedProject {
  THost host;
  std::unique_ptr<TMapPages> buttons;
  TDataSet *maps;

  TProject() {
    AttachMapsHandlers(*dm, {[](const QString &, const QString &, quint32) {}});
    dm->Connection.Exec(QStringLiteral("DELETE FROM Controls"));
    dm->Connection.Exec(QStringLiteral("DELETE FROM Maps"));
    maps = &dm->DataSet(QStringLiteral("MapsT"));
    host.maps = maps;
    buttons = std::make_unique<TMapPages>(*dm, host);
  }
  // Pages "1:Kazán", "2:Szivattyú", "3:Tartály" with their tabs in that order.
  void ThreePages() {
    const QStringList names{QStringLiteral("Kazán"), QStringLiteral("Szivattyú"), QStringLiteral("Tartály")};
    for (int i = 0; i < names.size(); ++i) {
      dm->Connection.Exec(
          QStringLiteral("INSERT INTO Maps (ID, MapName, MapIndex, Color) VALUES (?, ?, ?, 255)"),
          {i + 1, names[i], (i + 1) * 10});
      auto *sheet = new QWidget;
      host.pages.addTab(sheet, names[i]);
      SetTag(sheet, i + 1);
    }
    if (maps->Active())
      maps->Close();
    maps->Open();
  }
  // "ID:MapIndex" by MapIndex.
  QStringList Rows() {
    return Texts(dm->Connection, QStringLiteral("SELECT ID || ':' || MapIndex FROM Maps ORDER BY MapIndex"));
  }
  QStringList Tabs() {
    QStringList out;
    for (int i = 0; i < host.pages.count(); ++i)
      out << host.pages.tabText(i);
    return out;
  }
};

} // namespace

class TestMapPages : public QObject {
  Q_OBJECT

 private slots:
  void newPage();
  void newPageCancelled();
  void move_data();
  void move();
  void deletePage();
  void alwaysOpenPopupFollows();
  void pageButtonsFollowTheGrid();
  void parentColumn_data();
  void parentColumn();
  void parentChoices();
};

// A new page: the resolution's size, at 20, 20, not modal nor popup-only, and a tab at the end.
void TestMapPages::newPage() {
  TProject p;
  p.ThreePages();
  p.dm->Connection.Exec(QStringLiteral(
      "INSERT INTO Felbontas (ID, Felbontas, Width, Height) VALUES (77, '1280x1024', 1280, 1024)"));
  p.dm->Connection.Exec(QStringLiteral("UPDATE Settings SET Felbontas = 77"));
  p.host.newName = QStringLiteral("Kazán's új");
  p.buttons->NewPageBtnClick();
  QCOMPARE(p.Texts(p.dm->Connection,
                   QStringLiteral(
                       "SELECT MapName || '|' || Width || '|' || Height || '|' || X || '|' || Y || '|' || "
                       "IFNULL(Modal, 0) || '|' || IFNULL(OnlyPopup, 0) || '|' || MapIndex || '|' || Color "
                       "FROM Maps WHERE MapIndex > 30")),
           QStringList{QStringLiteral("Kazán's új|1280|1024|20|20|0|0|31|255")});
  QCOMPARE(p.Tabs().last(), QStringLiteral("Kazán's új"));
  QVERIFY(p.host.pages.isTabVisible(p.host.pages.count() - 1));
  QCOMPARE(Tag(p.host.pages.widget(3)),
           p.Scalar(p.dm->Connection, QStringLiteral("SELECT ID FROM Maps WHERE MapIndex = 31")).toInt());
}

void TestMapPages::newPageCancelled() {
  TProject p;
  p.ThreePages();
  p.host.formOk = false;
  p.buttons->NewPageBtnClick();
  QCOMPARE(p.Rows(), (QStringList{"1:10", "2:20", "3:30"}));
  QCOMPARE(p.host.pages.count(), 3);
}

void TestMapPages::move_data() {
  QTest::addColumn<int>("current");
  QTest::addColumn<bool>("up");
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QStringList>("tabs");
  const QStringList same{"1:10", "2:20", "3:30"};
  const QStringList tabs{"Kazán", "Szivattyú", "Tartály"};
  QTest::newRow("first up") << 1 << true << same << tabs;
  QTest::newRow("last down") << 3 << false << same << tabs;
  QTest::newRow("middle up") << 2 << true << QStringList{"2:10", "1:20", "3:30"}
                             << QStringList{"Szivattyú", "Kazán", "Tartály"};
  QTest::newRow("middle down") << 2 << false << QStringList{"1:10", "3:20", "2:30"}
                               << QStringList{"Kazán", "Tartály", "Szivattyú"};
}

// "Feljebb" and "Lejjebb": the indexes swap with the neighbour's and the tab moves one place; at
// the ends nothing changes.
void TestMapPages::move() {
  QFETCH(int, current);
  QFETCH(bool, up);
  QFETCH(QStringList, rows);
  QFETCH(QStringList, tabs);
  TProject p;
  p.ThreePages();
  QVERIFY(p.maps->Locate(QStringLiteral("ID"), current));
  if (up)
    p.buttons->UpPageBtnClick();
  else
    p.buttons->DownPageBtnClick();
  QCOMPARE(p.Rows(), rows);
  QCOMPARE(p.Tabs(), tabs);
}

// A deleted page takes its objects and its tab with it; other pages keep theirs. Declined, nothing
// goes. Either way design mode is asked for first.
void TestMapPages::deletePage() {
  TProject p;
  p.ThreePages();
  for (int map : {1, 2, 2, 3})
    p.dm->Connection.Exec(QStringLiteral("INSERT INTO Controls (MapID, Caption) VALUES (?, 'x')"), {map});
  QVERIFY(p.maps->Locate(QStringLiteral("ID"), 2));
  p.host.confirm = false;
  p.buttons->DelPageBtnClick();
  QCOMPARE(p.host.enterDesign, 1);
  QCOMPARE(p.Rows().size(), 3);
  QCOMPARE(p.host.pages.count(), 3);

  p.host.confirm = true;
  p.buttons->DelPageBtnClick();
  QCOMPARE(p.host.enterDesign, 2);
  QCOMPARE(p.Rows(), (QStringList{"1:10", "3:30"}));
  QCOMPARE(p.Tabs(), (QStringList{"Kazán", "Tartály"}));
  QCOMPARE(p.Texts(p.dm->Connection, QStringLiteral("SELECT MapID FROM Controls ORDER BY MapID")),
           (QStringList{"1", "3"}));
}

// Editing an always-open popup page moves and sizes its open popups at once; a popup of another
// page, or of a page that may be closed, stays.
void TestMapPages::alwaysOpenPopupFollows() {
  TProject p;
  p.ThreePages();
  p.dm->Connection.Exec(QStringLiteral("UPDATE Maps SET OnlyPopup = 1, NoClosePopup = 1, X = 40, Y = 50, "
                                       "Width = 300, Height = 200 WHERE ID IN (2, 3)"));
  p.dm->Connection.Exec(QStringLiteral("UPDATE Maps SET NoClosePopup = 0 WHERE ID = 3"));
  p.maps->Close();
  p.maps->Open();
  QWidget own, other, closable;
  for (auto [w, tag] : {std::pair{&own, 2}, {&other, 1}, {&closable, 3}}) {
    w->setGeometry(1, 2, 10, 10);
    SetTag(w, tag);
    p.host.popups << w;
  }
  for (int id : {2, 3}) {
    QVERIFY(p.maps->Locate(QStringLiteral("ID"), id));
    p.buttons->ModPageBtnClick();
  }
  QCOMPARE(own.geometry(), QRect(40, 50, 300, 200));
  QCOMPARE(other.geometry(), QRect(1, 2, 10, 10));
  QCOMPARE(closable.geometry(), QRect(1, 2, 10, 10));
}

// The page's buttons act on the grid's row, and the grid follows the row a button moved.
void TestMapPages::pageButtonsFollowTheGrid() {
  TProject p;
  p.ThreePages();
  TMapPagesPage page(*p.dm, p.host);
  page.show();
  QCOMPARE(page.MapsView->model()->rowCount(), 3);
  page.MapsView->selectRow(1);
  QCOMPARE(p.maps->FieldByName("ID").AsInteger(), 2);
  page.DownPageBtn->click();
  QCOMPARE(p.Rows(), (QStringList{"1:10", "3:20", "2:30"}));
  QCOMPARE(p.Tabs(), (QStringList{"Kazán", "Tartály", "Szivattyú"}));
  QCOMPARE(page.MapsView->currentIndex().row(), 2);
  QCOMPARE(page.MapsView->model()->index(2, 0).data().toString(), QStringLiteral("Szivattyú"));
  page.UpPageBtn->click();
  QCOMPARE(p.Rows(), (QStringList{"1:10", "2:20", "3:30"}));
  QCOMPARE(page.MapsView->currentIndex().row(), 1);
}

void TestMapPages::parentColumn_data() {
  QTest::addColumn<int>("tree");
  QTest::addColumn<bool>("shown");
  QTest::newRow("no tree") << 0 << false;
  QTest::newRow("tree at the left") << 1 << true;
  QTest::newRow("tree box") << 2 << true;
}

// The parent map column shows the parent's name, and is shown only while the maps are in a tree:
// when the page is built and again when the settings row is posted.
void TestMapPages::parentColumn() {
  QFETCH(int, tree);
  QFETCH(bool, shown);
  TProject p;
  p.ThreePages();
  p.dm->Connection.Exec(QStringLiteral("UPDATE Maps SET Tree = 1 WHERE ID = 3"));
  TDataSet &settings = p.dm->DataSet(QStringLiteral("SettingsT"));
  const auto setTree = [&settings](int value) {
    settings.Edit();
    settings.FieldByName("Tree").SetAsInteger(value);
    settings.Post();
  };
  setTree(tree);
  p.maps->Refresh();
  TMapPagesPage page(*p.dm, p.host);
  page.show();
  QAbstractItemModel *model = page.MapsView->model();
  QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Főfa alatt"));
  QCOMPARE(model->index(2, 0).data().toString(), QStringLiteral("Tartály"));
  QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("Kazán"));
  QVERIFY(model->index(0, 1).data().isNull());
  QCOMPARE(page.MapsView->isColumnHidden(1), !shown);

  setTree(shown ? 0 : 1);
  QCOMPARE(page.MapsView->isColumnHidden(1), shown);
  setTree(tree);
  QCOMPARE(page.MapsView->isColumnHidden(1), !shown);
}

// The parent choices follow the grid's row: the top-level maps other than the current one.
void TestMapPages::parentChoices() {
  TProject p;
  p.ThreePages();
  p.dm->Connection.Exec(QStringLiteral("UPDATE Maps SET Tree = 1 WHERE ID = 3"));
  p.maps->Refresh();
  TMapPagesPage page(*p.dm, p.host);
  page.show();
  const auto choices = [&page] {
    QStringList out;
    TDataSet &q = page.TreeMapsQ();
    for (q.First(); !q.Eof(); q.Next())
      out << q.FieldByName("id").AsString() + ':' + q.FieldByName("mapname").AsString();
    out.sort();
    return out;
  };
  page.MapsView->selectRow(1);
  QCOMPARE(choices(), QStringList{"1:Kazán"});
  page.MapsView->selectRow(0);
  QCOMPARE(choices(), QStringList{"2:Szivattyú"});
  page.MapsView->selectRow(2);
  QCOMPARE(choices(), (QStringList{"1:Kazán", "2:Szivattyú"}));
}

QTEST_MAIN(TestMapPages)
#include "tst_mappages.moc"
