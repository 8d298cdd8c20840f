// The alignment, size and spacing tools of the design panel on a page built offscreen: the rows
// stored after each tool and the one undo snapshot it takes; the selection rule's toggle.
#include <QtTest>

#include "ChildIndex.h"
#include "DesignPanel.h"
#include "DesignRig.h"
#include "RaScrollBox.h"

#include <QToolButton>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Runs the design panel's buttons against real rows and widgets and compares what comes out. A
// test adds rows to the map, builds the page from them, selects objects and clicks a tool; it then
// reads the geometry back from the project's rows and the captions from the undo database. The
// order matters: rows must exist before BuildPage() makes widgets of them, and selecting needs
// those widgets. tools() takes its cases from tools_data(), while the slots after it cover
// centring, mixed parents and the selection toggle. A test makes its own rig, so no rows or
// snapshots carry over.
struct TToolRig : TDesignRig {
  TToolRig() {
    map = AddMap(QStringLiteral("Egy"));
    designer->InstallWidgets();
    designer->DesignPanel()->show();
  }
  TDesignPanel &Panel() { return *designer->DesignPanel(); }
  // Columns in 'more' are inserted last, so they replace a geometry column of the same name.
  // Returns the new row's ID, which Obj() and Place() take.
  int Add(const QRect &g, const QVariantMap &more = {}) {
    QVariantMap columns{{"Xpoz", g.x()}, {"YPoz", g.y()}, {"Width", g.width()}, {"Height", g.height()}};
    columns.insert(more);
    return AddControl(map, columns);
  }
  // The order of the ids becomes the selection order, which decides the leading object for several
  // tools. The page must be built by now, as Obj() looks the widgets up in it.
  void Select(const QList<int> &ids) {
    for (int id : ids)
      designer->ResizerInsertControl(Obj(id));
  }
  QStringList Snapshots() {
    QStringList out;
    // Sorted by level, the captions come oldest first, the order in which the tests clicked the
    // tools.
    QSqlQuery q =
        dm.UndoConnection.Exec(QStringLiteral("SELECT Operation FROM UndoLevel ORDER BY UndoLevel"));
    while (q.next())
      out << q.value(0).toString();
    return out;
  }
  void Click(const QString &tool) {
    QToolButton *button = Panel().Button(tool);
    // The check returns from Click() itself when the button is not found: the failure is recorded,
    // and the calling test goes on to its comparisons.
    QVERIFY2(button, qPrintable(tool));
    button->click();
  }
};

// Must give the same format as TDesignRig::Place(), for instance "10,20 20x10", because the two
// are compared as text.
QString PlaceOf(const QRect &g) {
  return QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

} // namespace

using TRects = QList<QRect>;
using TIndexes = QList<int>;

// Qt Test calls the private slots in the order declared. tools_data() is no test of its own: the
// suffix makes it the source of the rows for tools().
class TestAlignTools : public QObject {
  Q_OBJECT

 private slots:
  void tools_data();
  void tools();
  void centringInTheParent();
  void mixedParentsMoveNothing();
  void selectOptionKeepsTheSelection();
};

void TestAlignTools::tools_data() {
  // The values of a row are streamed in the order of these columns, and names and types must match
  // the QFETCH lines in tools(); a mismatch shows up at run time, not when building.
  QTest::addColumn<QString>("tool");
  QTest::addColumn<TRects>("before");
  // The objects selected, by their index in 'before', in selection order.
  QTest::addColumn<TIndexes>("selected");
  QTest::addColumn<TRects>("after");
  // The snapshot's caption; empty: none taken.
  QTest::addColumn<QString>("snapshot");

  const QRect a(10, 20, 20, 10), b(50, 60, 20, 10);
  // An empty selection is the one case here that expects no snapshot.
  QTest::newRow("nothing selected") << "SBAlignLeft" << TRects{a, b} << TIndexes{} << TRects{a, b}
                                    << QString();
  // A single object has no gaps to share out (1 - 1 = 0), so it must stay put; the snapshot is
  // expected even so.
  QTest::newRow("one object, spacing")
      << "SBSpaceEqualHor" << TRects{a} << TIndexes{0} << TRects{a} << "Egyforma térköz vízszintesen";
  QTest::newRow("one object, gaps removed")
      << "SBRemovVertSpace" << TRects{a} << TIndexes{0} << TRects{a} << "Térköz eltüntetése függőlegesen";

  QTest::newRow("left edges") << "SBAlignLeft" << TRects{{40, 20, 20, 10}, {10, 60, 30, 10}} << TIndexes{0, 1}
                              << TRects{{40, 20, 20, 10}, {40, 60, 30, 10}} << "Illesztés balra";
  // The leader's right edge is 10 + 100 = 110, so the 60 wide object goes to 110 - 60 = 50.
  QTest::newRow("right edges, 100 and 60 wide")
      << "SBAlignRight" << TRects{{10, 20, 100, 10}, {200, 60, 60, 10}} << TIndexes{0, 1}
      << TRects{{10, 20, 100, 10}, {50, 60, 60, 10}} << "Illesztés jobbra";
  // With the order turned round the edge is 200 + 60 = 260, and the 100 wide object moves to 260 -
  // 100 = 160.
  QTest::newRow("right edges, the second selected leads")
      << "SBAlignRight" << TRects{{10, 20, 100, 10}, {200, 60, 60, 10}} << TIndexes{1, 0}
      << TRects{{160, 20, 100, 10}, {200, 60, 60, 10}} << "Illesztés jobbra";
  QTest::newRow("top edges") << "SBAlignTop" << TRects{{10, 40, 20, 10}, {50, 60, 20, 30}} << TIndexes{0, 1}
                             << TRects{{10, 40, 20, 10}, {50, 40, 20, 30}} << "Igazítás felülre";
  // The leader ends at 20 + 30 = 50, which puts the 10 high object at 40.
  QTest::newRow("bottom edges") << "SBAlignBottom" << TRects{{10, 20, 20, 30}, {60, 10, 20, 10}}
                                << TIndexes{0, 1} << TRects{{10, 20, 20, 30}, {60, 40, 20, 10}}
                                << "Igazítás alulra";
  // The topmost object leads, though selected second; its odd height halves downwards.
  QTest::newRow("vertical centres to the topmost")
      << "SBAlignHorzCenters" << TRects{{10, 50, 20, 10}, {60, 30, 20, 21}} << TIndexes{0, 1}
      << TRects{{10, 35, 20, 10}, {60, 30, 20, 21}} << "Függölegesen középre";
  // Both widths are halved on their own: 50 + 21 / 2 = 60, then 60 - 40 / 2 = 40. Halving the
  // difference instead, (21 - 40) / 2 = -9, would give 41.
  QTest::newRow("horizontal centres to the first")
      << "SBAlignVertCenters" << TRects{{50, 20, 21, 10}, {100, 60, 40, 10}} << TIndexes{0, 1}
      << TRects{{50, 20, 21, 10}, {40, 60, 40, 10}} << "Vízszintesen középre";
  // The grid step is 4 and a tie goes to the even multiple: 6 / 4 = 1.5 becomes 2, so 8, and 10 /
  // 4 = 2.5 becomes 2, also 8. 5 is nearer to 4. Sizes stay.
  QTest::newRow("grid snap of 6, 10, 7 and 5")
      << "SBAlignToGrid" << TRects{{6, 6, 20, 10}, {10, 10, 20, 10}, {7, 7, 20, 10}, {5, 5, 20, 10}}
      << TIndexes{0, 1, 2, 3} << TRects{{8, 8, 20, 10}, {8, 8, 20, 10}, {8, 8, 20, 10}, {4, 4, 20, 10}}
      << "Illesztés rácspontra";
  QTest::newRow("same width") << "SBMakeSameWidth" << TRects{{10, 20, 30, 40}, {60, 20, 20, 10}}
                              << TIndexes{0, 1} << TRects{{10, 20, 30, 40}, {60, 20, 30, 10}}
                              << "Egyforma szélességre";
  // The second object is selected first, so its height of 10 is the measure and the taller one
  // shrinks; the widths stay 30 and 20.
  QTest::newRow("same height") << "SBMakeSameHeight" << TRects{{10, 20, 30, 40}, {60, 20, 20, 10}}
                               << TIndexes{1, 0} << TRects{{10, 20, 30, 10}, {60, 20, 20, 10}}
                               << "Egyforma magasságra";
  QTest::newRow("same size") << "SBMakeSameSize" << TRects{{10, 20, 30, 40}, {60, 20, 20, 10}}
                             << TIndexes{0, 1} << TRects{{10, 20, 30, 40}, {60, 20, 30, 40}}
                             << "Egyforma méretre";

  // Three objects 20 wide at 100, 140 and 180: gaps of 20 and 20, a total of 40. The selection
  // order does not matter: the objects are taken from left to right.
  const TRects row{{100, 20, 20, 10}, {140, 20, 20, 10}, {180, 20, 20, 10}};
  // The mean gap grows by 1, to 21: 100 + 20 + 21 = 141, then 141 + 20 + 21 = 182. The row with
  // equal tops shows that the mean is taken first: its gaps of -30 and 40 average 5 and both
  // become 6.
  QTest::newRow("0/40/80, increased")
      << "SBIncHorzSpace" << row << TIndexes{2, 0, 1}
      << TRects{{100, 20, 20, 10}, {141, 20, 20, 10}, {182, 20, 20, 10}} << "Térköz növelése";
  // Decreasing takes 2 off the gap where increasing adds 1: 100 + 20 + 18 = 138, then 138 + 20 +
  // 18 = 176.
  QTest::newRow("0/40/80, decreased")
      << "SBDecHorzSpace" << row << TIndexes{1, 2, 0}
      << TRects{{100, 20, 20, 10}, {138, 20, 20, 10}, {176, 20, 20, 10}} << "Térköz csökkentése vízszintesen";
  QTest::newRow("0/40/80, removed") << "SBRemovHorzSpace" << row << TIndexes{0, 1, 2}
                                    << TRects{{100, 20, 20, 10}, {120, 20, 20, 10}, {140, 20, 20, 10}}
                                    << "Térköz eltüntetése vízszintesen";
  // The outer objects stay, and the one between them moves to 100 + 20 + 40 / 2 = 140.
  QTest::newRow("gaps 10 and 30 become 20 and 20")
      << "SBSpaceEqualHor" << TRects{{100, 20, 20, 10}, {130, 20, 20, 10}, {180, 20, 20, 10}}
      << TIndexes{0, 1, 2} << TRects{{100, 20, 20, 10}, {140, 20, 20, 10}, {180, 20, 20, 10}}
      << "Egyforma térköz vízszintesen";
  // 41 / 2 is cut to 20, which puts the middle object at 140. The last one keeps its place at 181,
  // so the odd pixel ends up in the last gap.
  QTest::newRow("a total of 41: 20 and 21")
      << "SBSpaceEqualHor" << TRects{{100, 20, 20, 10}, {130, 20, 20, 10}, {181, 20, 20, 10}}
      << TIndexes{0, 1, 2} << TRects{{100, 20, 20, 10}, {140, 20, 20, 10}, {181, 20, 20, 10}}
      << "Egyforma térköz vízszintesen";
  // Overlapping objects: a negative total shares out towards zero.
  QTest::newRow("overlapping, equal")
      << "SBSpaceEqualHor" << TRects{{100, 20, 30, 10}, {110, 20, 30, 10}, {125, 20, 30, 10}}
      << TIndexes{0, 1, 2} << TRects{{100, 20, 30, 10}, {113, 20, 30, 10}, {125, 20, 30, 10}}
      << "Egyforma térköz vízszintesen";
  // Vertically with Top and Height; equal Tops keep their selection order.
  QTest::newRow("vertical, equal tops")
      << "SBIncVertSpace" << TRects{{10, 100, 20, 10}, {40, 100, 20, 30}, {70, 150, 20, 10}}
      << TIndexes{1, 0, 2} << TRects{{10, 136, 20, 10}, {40, 100, 20, 30}, {70, 152, 20, 10}}
      << "Térköz növelése függőlegesen";
  QTest::newRow("vertical, decreased")
      << "SBDecVertSpace" << TRects{{10, 100, 20, 10}, {10, 130, 20, 10}, {10, 160, 20, 10}}
      << TIndexes{0, 1, 2} << TRects{{10, 100, 20, 10}, {10, 128, 20, 10}, {10, 156, 20, 10}}
      << "Térköz csökkentése függőlegesen";
  // Gaps of 5 and 35 also total 40: the middle object goes to 100 + 10 + 20 = 130 and the last
  // stays at 160.
  QTest::newRow("vertical, equal") << "SBSpaceEqualVert"
                                   << TRects{{10, 100, 20, 10}, {10, 115, 20, 10}, {10, 160, 20, 10}}
                                   << TIndexes{0, 1, 2}
                                   << TRects{{10, 100, 20, 10}, {10, 130, 20, 10}, {10, 160, 20, 10}}
                                   << "Egyforma térköz függőlegesen";
}

// Each tool stores the geometry it gave every selected object in its row after one snapshot under
// its own caption; nothing else changes.
void TestAlignTools::tools() {
  QFETCH(QString, tool);
  QFETCH(TRects, before);
  QFETCH(TIndexes, selected);
  QFETCH(TRects, after);
  QFETCH(QString, snapshot);
  TToolRig r;
  QList<int> ids;
  for (const QRect &g : before)
    ids << r.Add(g);
  r.BuildPage();
  // 'selected' holds positions in 'before'; the row IDs are known only once the rows are added.
  QList<int> chosen;
  for (int i : selected)
    chosen << ids.at(i);
  r.Select(chosen);
  r.Click(tool);
  QStringList stored, expected;
  // Goes over the unselected objects too, so a tool that moved one of them would fail here.
  for (int i = 0; i < ids.size(); ++i) {
    stored << r.Place(ids.at(i));
    expected << PlaceOf(after.at(i));
  }
  QCOMPARE(stored, expected);
  // The widgets are checked apart from the rows, since a tool has to change both.
  for (int i = 0; i < ids.size(); ++i)
    QCOMPARE(r.Obj(ids.at(i))->geometry(), after.at(i));
  QCOMPARE(r.Snapshots(), snapshot.isEmpty() ? QStringList() : QStringList{snapshot});
  QCOMPARE(r.Selection().size(), chosen.size());
}

// Centred in the page box's visible area by the box's own size, the selection keeps its shape;
// undo puts the rows back as they were.
void TestAlignTools::centringInTheParent() {
  TToolRig r;
  const int a = r.Add({10, 20, 20, 10}), b = r.Add({50, 60, 31, 10});
  r.BuildPage();
  r.Select({a, b});
  // Read after BuildPage(), when the box is on the shown page, and before the tools run.
  const int w = r.Box(r.map)->width(), h = r.Box(r.map)->height();
  r.Click(QStringLiteral("SBCenterHorizontally"));
  // The selection spans 10 to 50 + 31 = 81, so its left edge goes to (w - 71) / 2. With w = 471
  // that is 200, and the second object, 40 to the right of the first, lands on 240.
  const int left = (w + 10 - 81) / 2;
  QCOMPARE(r.Place(a), PlaceOf({left, 20, 20, 10}));
  QCOMPARE(r.Place(b), PlaceOf({left + 40, 60, 31, 10}));
  r.Click(QStringLiteral("SBCenterVertically"));
  const int top = (h + 20 - 70) / 2;
  QCOMPARE(r.Place(a), PlaceOf({left, top, 20, 10}));
  QCOMPARE(r.Place(b), PlaceOf({left + 40, top + 40, 31, 10}));
  QCOMPARE(r.Snapshots(),
           (QStringList{QStringLiteral("Vízszintesen középre"), QStringLiteral("Függőlegesen középre")}));
  // Two tools took two snapshots, so it takes two undos to get back to the first geometry.
  r.designer->UndoBtnClick();
  r.designer->UndoBtnClick();
  QCOMPARE(r.Place(a), PlaceOf({10, 20, 20, 10}));
  QCOMPARE(r.Place(b), PlaceOf({50, 60, 31, 10}));
}

// A selection of an object on a tab sheet and one on the page itself is not centred; the tool's
// snapshot is taken all the same.
void TestAlignTools::mixedParentsMoveNothing() {
  TToolRig r;
  // Added first because the inner object needs its ID as ParentID.
  const int tabs = r.Add({20, 30, 200, 150}, {{"ControlType", "1"}, {"ControlType2", 2}, {"Caption", "A"}});
  const int inner = r.Add({10, 10, 20, 10}, {{"ParentID", tabs}, {"ParentPageIndex", 0}});
  const int outer = r.Add({250, 40, 20, 10});
  r.BuildPage();
  // Makes sure of the case under test: the geometry of a widget counts from its own parent, so
  // these two share no common frame to centre.
  QVERIFY(r.Obj(inner)->parentWidget() != r.Obj(outer)->parentWidget());
  r.Select({inner, outer});
  r.Click(QStringLiteral("SBCenterHorizontally"));
  r.Click(QStringLiteral("SBCenterVertically"));
  QCOMPARE(r.Place(inner), PlaceOf({10, 10, 20, 10}));
  QCOMPARE(r.Place(outer), PlaceOf({250, 40, 20, 10}));
  QCOMPARE(r.Snapshots().size(), 2);
}

// The toggle switches the frame's rule and its glyph, and leaves the selection alone.
void TestAlignTools::selectOptionKeepsTheSelection() {
  TToolRig r;
  const int a = r.Add({10, 20, 20, 10}), b = r.Add({50, 60, 20, 10});
  r.BuildPage();
  r.Select({a, b});
  QToolButton *option = r.Panel().SelectOption;
  // The rule is on to begin with; without this check the first click would prove no change.
  QVERIFY(r.designer->Resizer().SelectWhollyInside);
  option->click();
  QVERIFY(option->isChecked());
  QVERIFY(!r.designer->Resizer().SelectWhollyInside);
  QCOMPARE(option->text(), TDesignPanel::SelectOptionGlyphs[1]);
  // Compares the widgets and their order, not just the number selected.
  QCOMPARE(r.Selection(), (QList<QWidget *>{r.Obj(a), r.Obj(b)}));
  option->click();
  QVERIFY(r.designer->Resizer().SelectWhollyInside);
  QCOMPARE(option->text(), TDesignPanel::SelectOptionGlyphs[0]);
  QCOMPARE(r.Selection().size(), 2);
  // Switching the rule changes no row, so there is nothing to undo.
  QVERIFY(r.Snapshots().isEmpty());
}

// Supplies a main() with the QApplication that widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAlignTools)
#include "tst_aligntools.moc"
