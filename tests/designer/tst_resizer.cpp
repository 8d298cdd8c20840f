// The designer's resizer over a page the screens built, offscreen: selection by click and frame,
// moves and sizes by mouse and keyboard, their undo snapshots and the rows they write under zoom,
// scrolling and containers.
#include <QtTest>

#include "BlinkImage.h"
#include "ChildIndex.h"
#include "DesignPanel.h"
#include "MemTable.h"
#include "ScreenDesigner.h"
#include "ScreensRig.h"
#include "Undo.h"

#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The screens' rig whose resizer calls reach the designer, and the designer's window host.
struct TDesignRig : TScreensRig, IDesignerHost {
  QAction tervezoMod;
  QTimer watchdog;
  int map = 0;
  QString statusText;
  std::unique_ptr<TDesigner> designer;

  TDesignRig() {
    tervezoMod.setCheckable(true);
    designer = std::make_unique<TDesigner>(runtime, static_cast<IDesignerHost &>(*this));
    OpenUndos(dm, run);
  }
  ~TDesignRig() override { designer.reset(); }

  // A page of 'map' built in design mode and shown, the resizer on its box.
  void BuildPage() {
    run.DesignerMode = true;
    OnMap(map);
    // A zoom change has built the pages already.
    if (!Sheet(map))
      screens.InsertMapControls(1, false);
    mapPages.setCurrentWidget(Sheet(map));
    mapPages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mapPages));
    designer->ResizerActivate(Box(map));
    QVERIFY(designer->Resizer().View());
  }
  QWidget *View() { return designer->Resizer().View(); }
  // The object of a row, and a point of it in the overlay.
  QWidget *Obj(int id) { return screens.FindControl(Box(map), Key(id)); }
  QPoint At(int id, QPoint inside = QPoint(3, 3)) {
    return View()->mapFrom(Box(map)->viewport(), Obj(id)->mapTo(Box(map)->viewport(), inside));
  }
  QList<QWidget *> Selection() {
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : designer->Resizer().Controls())
      out << w.data();
    return out;
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(View(), Qt::LeftButton, {}, from);
    QTest::mouseMove(View(), from + (to - from) / 2);
    QTest::mouseMove(View(), to);
    QTest::mouseRelease(View(), Qt::LeftButton, keys, to);
  }
  void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent e(type, key, modifiers);
    QCoreApplication::sendEvent(View(), &e);
  }
  int UndoRows() {
    return project.Scalar(dm.UndoConnection, QStringLiteral("SELECT COUNT(*) FROM UndoLevel")).toInt();
  }
  QString Place(int id) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(Column(id, "Xpoz").toInt())
        .arg(Column(id, "YPoz").toInt())
        .arg(Column(id, "Width").toInt())
        .arg(Column(id, "Height").toInt());
  }

  // The screens' resizer seams reach the designer.
  void ResizerActivate(TRaScrollBox *box) override {
    TScreensRig::ResizerActivate(box);
    designer->ResizerActivate(box);
  }
  void ResizerDeactivate() override {
    TScreensRig::ResizerDeactivate();
    designer->ResizerDeactivate();
  }
  void ResizerClear() override {
    TScreensRig::ResizerClear();
    designer->ResizerClear();
  }
  void ResizerInsertControl(QWidget *control) override {
    TScreensRig::ResizerInsertControl(control);
    designer->ResizerInsertControl(control);
  }

  // IDesignerHost
  bool TervezoModChecked() const override { return tervezoMod.isChecked(); }
  void SetTervezoModChecked(bool on) override { tervezoMod.setChecked(on); }
  QTimer *HandleEventTimer() override { return &watchdog; }
  TRaScrollBox *ActivePageBox() override { return Box(map); }
  int ActiveMapID() override { return map; }
  bool TerkepTabShown() const override { return terkepTabShown; }
  bool AlarmWindowShowing() override { return false; }
  void CloseAlarmWindow() override {}
  void ShowAlarmWindow() override {}
  QString ProjectFile() override { return {}; }
  bool BackupFile(const QString &, QString &) override { return false; }
  void FreeActivePageObjects() override { screens.FreeActivePageObjects(); }
  void InsertActiveMapControls() override { screens.InsertActiveMapControls(); }
  TDesignerWindowParts WindowParts() override { return {}; }
  void PlaceDesignPanel(QToolBar *) override {}
  void ErrorPanelAtBottom(bool) override {}
  void SetTerkepHelpKeyword(const QString &) override {}
  void ScreensTervezoModClick() override {}
  void MakeTrendControls() override {}
  void SetPlcErrors() override {}
  void PopupMap(int) override {}
  double Zoom() override { return screens.Zoom(); }
  double CalcValueOf(const QString &objectName, const QString &title, const QString &expression) override {
    QString unknown;
    return calc.CalcValueOf(objectName, title, expression, unknown);
  }
  TPictureSources PictureSources() override { return screens.PictureSources(); }
  TMapControls *MapControls() override { return &mapControls; }
  void ShowStatusText(const QString &text) override { statusText = text; }
};

} // namespace

class TestResizer : public QObject {
  Q_OBJECT

 private slots:
  void selection_data();
  void selection();
  void moveMakesOneSnapshotBeforeSaving();
  void proportions_data();
  void proportions();
  void zoomAndScroll();
  void halvesRoundToEven();
  void objectInATabSheet();
  void keyboardMoveIsUndone();
  void objectBuiltInDesignMode();
  void commonRowOfSeveral();
  void informationTexts();
  void tiledPictureFollowsItsSize();
};

void TestResizer::selection_data() {
  QTest::addColumn<bool>("touch");
  QTest::newRow("frame encloses") << false;
  QTest::newRow("frame touches") << true;
}

// A click selects one object, a Shift-click adds another; a frame drawn from the bare page takes
// the objects it encloses, or with the option those it touches.
void TestResizer::selection() {
  QFETCH(bool, touch);
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a = r.AddControl(r.map, {{"Xpoz", 20}, {"YPoz", 20}, {"Width", 40}, {"Height", 20}});
  const int b = r.AddControl(r.map, {{"Xpoz", 100}, {"YPoz", 20}, {"Width", 40}, {"Height", 20}});
  const int c = r.AddControl(r.map, {{"Xpoz", 20}, {"YPoz", 100}, {"Width", 40}, {"Height", 20}});
  r.BuildPage();
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a));
  QCOMPARE(r.Selection(), QList<QWidget *>{r.Obj(a)});
  QTest::mouseClick(r.View(), Qt::LeftButton, Qt::ShiftModifier, r.At(c));
  QCOMPARE(r.Selection(), (QList<QWidget *>{r.Obj(a), r.Obj(c)}));
  // A click on the bare page empties it.
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a, QPoint(-10, -10)));
  QVERIFY(r.Selection().isEmpty());

  // The right button opens the map pages' menu.
  QMenu menu;
  menu.addAction(QStringLiteral("Kivág"));
  r.designer->Resizer().PopupMenu = &menu;
  QTest::mouseClick(r.View(), Qt::RightButton, {}, r.At(b));
  QTRY_VERIFY(menu.isVisible());
  menu.close();

  r.designer->Resizer().SelectWhollyInside = !touch;
  // From above the left of a to the middle of b.
  r.Drag(r.At(a, QPoint(-5, -5)), r.At(b, QPoint(20, 25)));
  QCOMPARE(r.Selection(), touch ? (QList<QWidget *>{r.Obj(a), r.Obj(b)}) : QList<QWidget *>{r.Obj(a)});
}

// Dragging an object moves it on the 4-pixel grid; the release takes one "Move object" snapshot
// holding the old place, then writes the new one.
void TestResizer::moveMakesOneSnapshotBeforeSaving() {
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a = r.AddControl(r.map, {{"Xpoz", 20}, {"YPoz", 20}, {"Width", 40}, {"Height", 20}});
  r.BuildPage();
  const int before = r.UndoRows();
  r.Drag(r.At(a), r.At(a) + QPoint(13, 7));
  QCOMPARE(r.Obj(a)->pos(), QPoint(32, 28));
  QCOMPARE(r.UndoRows(), before + 1);
  const int level = r.run.UndoLevel;
  QCOMPARE(r.project
               .Scalar(r.dm.UndoConnection,
                       QStringLiteral("SELECT Operation FROM UndoLevel WHERE UndoLevel = ?"), {level})
               .toString(),
           QStringLiteral("Move object"));
  QCOMPARE(
      r.project
          .Scalar(r.dm.UndoConnection, QStringLiteral("SELECT Xpoz FROM Undo%1 WHERE ID = ?").arg(level), {a})
          .toInt(),
      20);
  QCOMPARE(r.Place(a), QStringLiteral("32,28 40x20"));
  // The page shown again puts its objects at their origins: the new place is the origin now.
  r.screens.cxMapPagesChange();
  QCOMPARE(r.Obj(a)->pos(), QPoint(32, 28));
  // A click without a move takes no snapshot.
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a));
  QCOMPARE(r.UndoRows(), before + 1);
}

void TestResizer::proportions_data() {
  QTest::addColumn<int>("keys");
  QTest::addColumn<QString>("place");
  QTest::newRow("free") << 0 << "20,20 200x50";
  QTest::newRow("Ctrl+Alt keeps the ratio") << int(Qt::ControlModifier | Qt::AltModifier) << "20,20 200x100";
  QTest::newRow("Alt squares") << int(Qt::AltModifier) << "20,20 200x200";
}

// A 100 x 50 object widened to 200 by its right handle.
void TestResizer::proportions() {
  QFETCH(int, keys);
  QFETCH(QString, place);
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a = r.AddControl(r.map, {{"Xpoz", 20}, {"YPoz", 20}, {"Width", 100}, {"Height", 50}});
  r.BuildPage();
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a));
  QCOMPARE(r.Obj(a)->size(), QSize(100, 50));
  const QPoint handle = r.At(a, QPoint(99, 25));
  r.Drag(handle, handle + QPoint(100, 0), Qt::KeyboardModifiers(keys));
  QCOMPARE(r.Place(a), place);
}

// Under 150 % in a scrolled box the pointer's numbers on the status bar and the stored place are
// page units alike.
void TestResizer::zoomAndScroll() {
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a = r.AddControl(r.map, {{"Xpoz", 200}, {"YPoz", 150}, {"Width", 40}, {"Height", 20}});
  r.AddControl(r.map, {{"Xpoz", 900}, {"YPoz", 900}, {"Width", 40}, {"Height", 20}});
  r.OnMap(r.map);
  r.screens.SetZoom(150);
  r.BuildPage();
  TRaScrollBox *box = r.Box(r.map);
  QTRY_VERIFY(box->horizontalScrollBar()->maximum() > 100 && box->verticalScrollBar()->maximum() > 100);
  box->horizontalScrollBar()->setValue(100);
  box->verticalScrollBar()->setValue(75);
  QCOMPARE(r.Obj(a)->pos(), QPoint(300, 225));
  QCOMPARE(r.At(a, QPoint(0, 0)), QPoint(200, 150));
  r.Drag(r.At(a, QPoint(5, 5)), r.At(a, QPoint(5, 5)) + QPoint(12, 24));
  QCOMPARE(r.Obj(a)->pos(), QPoint(312, 248));
  QCOMPARE(r.Place(a), QStringLiteral("208,165 40x20"));
  QTest::mouseMove(r.View(), r.At(a, QPoint(0, 0)));
  QTRY_COMPARE(r.statusText, QStringLiteral("X:208  Y:165"));
}

// At 200 % an object at 10 (5 page units) moved by one pixel stores 5.5 as 6... and 4.5 as 4.
void TestResizer::halvesRoundToEven() {
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a = r.AddControl(r.map, {{"Xpoz", 5}, {"YPoz", 5}, {"Width", 20}, {"Height", 20}});
  r.OnMap(r.map);
  r.screens.SetZoom(200);
  r.BuildPage();
  QCOMPARE(r.Obj(a)->pos(), QPoint(10, 10));
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a));
  QTest::keyClick(r.View(), Qt::Key_Right, Qt::ControlModifier);
  QTest::keyClick(r.View(), Qt::Key_Up, Qt::ControlModifier);
  QCOMPARE(r.Obj(a)->pos(), QPoint(11, 9));
  r.designer->SavePositions();
  // 5.5 goes to 6, 4.5 to 4.
  QCOMPARE(r.Place(a), QStringLiteral("6,4 20x20"));
}

// An object on a tab sheet is selected on its own and stores its place in the sheet.
void TestResizer::objectInATabSheet() {
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int pc = r.AddControl(r.map, {{"ControlType", "1"},
                                      {"ControlType2", 2},
                                      {"Caption", "A\nB"},
                                      {"Xpoz", 20},
                                      {"YPoz", 20},
                                      {"Width", 200},
                                      {"Height", 150}});
  const int child = r.AddControl(
      r.map,
      {{"ParentID", pc}, {"ParentPageIndex", 0}, {"Xpoz", 16}, {"YPoz", 16}, {"Width", 40}, {"Height", 20}});
  r.BuildPage();
  QWidget *object = r.Obj(child);
  QVERIFY(object->parentWidget() != r.Box(r.map)->Page());
  r.Drag(r.At(child), r.At(child) + QPoint(8, 4));
  QCOMPARE(r.Selection(), QList<QWidget *>{object});
  QCOMPARE(object->pos(), QPoint(24, 20));
  QCOMPARE(r.Place(child), QStringLiteral("24,20 40x20"));
  QCOMPARE(r.Place(pc), QStringLiteral("20,20 200x150"));
  // The bare part of the sheet stands for the tab object.
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(child, QPoint(100, 60)));
  QCOMPARE(r.Selection(), QList<QWidget *>{r.Obj(pc)});
  // A click on its second tab switches the tab, and the overlay stays on top.
  auto *tabWidget = qobject_cast<QTabWidget *>(r.Obj(pc));
  QVERIFY(tabWidget);
  QCOMPARE(tabWidget->currentIndex(), 0);
  QTabBar *bar = tabWidget->tabBar();
  const QPoint second = r.View()->mapFrom(r.Box(r.map)->viewport(),
                                          bar->mapTo(r.Box(r.map)->viewport(), bar->tabRect(1).center()));
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, second);
  QCOMPARE(tabWidget->currentIndex(), 1);
  QVERIFY(r.View()->isVisible());
  QVERIFY(!object->isVisibleTo(r.Box(r.map)));
}

// Ctrl with the arrows moves the selection; releasing Ctrl takes the snapshot and saves, and an
// undo puts the object back where the move began.
void TestResizer::keyboardMoveIsUndone() {
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a = r.AddControl(r.map, {{"Xpoz", 20}, {"YPoz", 20}, {"Width", 40}, {"Height", 20}});
  r.BuildPage();
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a));
  // Ctrl held over three strokes of the arrow (Qt Test presses and releases the modifier with
  // each key of its own).
  r.SendKey(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  for (int i = 0; i < 3; ++i) {
    r.SendKey(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    r.SendKey(QEvent::KeyRelease, Qt::Key_Right, Qt::ControlModifier);
  }
  QVERIFY(r.dm.DataSet(QStringLiteral("ControlsT")).ControlsDisabled());
  QCOMPARE(r.Place(a), QStringLiteral("20,20 40x20"));
  r.SendKey(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  QCOMPARE(r.Place(a), QStringLiteral("23,20 40x20"));
  QVERIFY(!r.dm.DataSet(QStringLiteral("ControlsT")).ControlsDisabled());
  r.designer->UndoBtnClick();
  QCOMPARE(r.project.errors, QStringList());
  QCOMPARE(r.Place(a), QStringLiteral("20,20 40x20"));
  QCOMPARE(r.Obj(a)->pos(), QPoint(20, 20));
}

// An object built on the page in design mode comes selected through the screens' seam.
void TestResizer::objectBuiltInDesignMode() {
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  r.AddControl(r.map, {{"Xpoz", 20}, {"YPoz", 20}, {"Width", 40}, {"Height", 20}});
  r.BuildPage();
  const int b = r.AddControl(r.map, {{"Xpoz", 100}, {"YPoz", 20}, {"Width", 40}, {"Height", 20}});
  TDataSet &controls = r.Controls();
  controls.Refresh();
  QVERIFY(controls.Locate(QStringLiteral("ID"), b));
  r.screens.InsertMapControl(controls, r.map, r.Box(r.map), false);
  QWidget *built = r.Obj(b);
  QVERIFY(built);
  QCOMPARE(r.Selection(), QList<QWidget *>{built});
}

// Two objects selected with the inspector on: the common row keeps the width they share and has
// no ID, height or font size, as theirs differ; each object follows with its own row.
void TestResizer::commonRowOfSeveral() {
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a =
      r.AddControl(r.map, {{"Xpoz", 20}, {"YPoz", 20}, {"Width", 40}, {"Height", 20}, {"FontSize", 12}});
  const int b =
      r.AddControl(r.map, {{"Xpoz", 100}, {"YPoz", 20}, {"Width", 40}, {"Height", 24}, {"FontSize", 14}});
  r.BuildPage();
  r.designer->InspectorOnBtnClick(true);
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a));
  QTest::mouseClick(r.View(), Qt::LeftButton, Qt::ShiftModifier, r.At(b));
  TMemTable &mem = r.dm.MemTable(QStringLiteral("MemControlsT"));
  QVERIFY(mem.Active());
  QVERIFY(mem.FindField("Caption"));
  QStringList rows;
  for (mem.First(); !mem.Eof(); mem.Next())
    rows << QStringLiteral("%1|%2|%3|%4")
                .arg(mem.FieldByName("ID").AsString(), mem.FieldByName("Width").AsString(),
                     mem.FieldByName("Height").AsString(), mem.FieldByName("FontSize").AsString());
  QCOMPARE(rows, (QStringList{QStringLiteral("|40||"), QStringLiteral("%1|40|20|12").arg(a),
                              QStringLiteral("%1|40|24|14").arg(b)}));
}

// The information texts follow a move in their first line, on the overlay and in the row's
// place once saved, and are painted under their objects while an information button is down.
void TestResizer::informationTexts() {
  TDesignRig r;
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a = r.AddControl(r.map, {{"Xpoz", 20}, {"YPoz", 20}, {"Width", 40}, {"Height", 20}});
  r.BuildPage();
  TMapControl *entry = r.mapControls.FindID(a);
  QVERIFY(entry);
  QVERIFY(entry->Info.startsWith(QStringLiteral("X:20 Y:20\r\n")));
  const QString rest = entry->Info.mid(entry->Info.indexOf(QLatin1Char('\r')));
  r.designer->InstallWidgets();
  // Light pixels in a band under the object, where the text's white box goes.
  const auto whiteUnder = [&r, a] {
    const QImage image = r.View()->grab().toImage();
    const QPoint from = r.At(a, QPoint(2, r.Obj(a)->height() + 3));
    int light = 0;
    for (int y = from.y(); y < from.y() + 8; ++y)
      for (int x = from.x(); x < from.x() + 30; ++x) {
        const QColor pixel = image.pixelColor(x, y);
        light += pixel.red() >= 190 && pixel.green() >= 190 && pixel.blue() >= 190;
      }
    return light > 60;
  };
  QVERIFY(!whiteUnder());
  r.designer->DesignPanel()->InfoViewBtn->setChecked(true);
  QVERIFY(whiteUnder());

  r.Drag(r.At(a), r.At(a) + QPoint(8, 4));
  QCOMPARE(entry->Info, QStringLiteral("X:28 Y:24") + rest);
  r.designer->DesignPanel()->InfoViewBtn->setChecked(false);
  QVERIFY(!whiteUnder());
  QCOMPARE(r.reports, QStringList());
}

// A tiled picture sized by its handle is tiled again over its new size; its own size is no longer
// asked for.
void TestResizer::tiledPictureFollowsItsSize() {
  TDesignRig r;
  r.OwnBuilders();
  const QString file = r.project.dir.filePath(QStringLiteral("csempe.png"));
  QImage tile(10, 10, QImage::Format_RGB32);
  tile.fill(Qt::darkGreen);
  QVERIFY(tile.save(file));
  r.map = r.AddMap(QStringLiteral("Egy"));
  const int a = r.AddControl(r.map, {{"ControlType", "6"},
                                     {"Caption", file},
                                     {"CaptionValue", "0"},
                                     {"Mozaik", 1},
                                     {"AutoSize", 0},
                                     {"Xpoz", 20},
                                     {"YPoz", 20},
                                     {"Width", 40},
                                     {"Height", 20}});
  r.BuildPage();
  auto *image = qobject_cast<TBlinkImage *>(r.Obj(a));
  QVERIFY(image);
  QCOMPARE(image->size(), QSize(40, 20));
  r.dm.Connection.Exec(QStringLiteral("UPDATE Controls SET AutoSize = 1 WHERE ID = ?"), {a});
  r.Controls().Refresh();
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a));
  const QPoint handle = r.At(a, QPoint(39, 10));
  r.Drag(handle, handle + QPoint(40, 0));
  QCOMPARE(r.Place(a), QStringLiteral("20,20 80x20"));
  QCOMPARE(r.Column(a, QStringLiteral("AutoSize")).toInt(), 0);
  QCOMPARE(image->SlotImage(0).size(), QSize(80, 20));
}

QTEST_MAIN(TestResizer)
#include "tst_resizer.moc"
