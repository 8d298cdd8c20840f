// Design mode entered and left by the designer over a started project, with a window host that
// keeps the mode switch as the main window does: a checkable action whose toggle runs it.
#include <QtTest>

#include "Abra.h"
#include "BackupRepair.h"
#include "ControlsHandlers.h"
#include "CoreContext.h"
#include "DataSetModel.h"
#include "DesignPanel.h"
#include "DmData.h"
#include "DmVars.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "ScreenDesigner.h"
#include "StartedProject.h"
#include "Undo.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace tarvindo;

namespace {

// Stands in for the main window and records what the designer asks of it: counters for the alarm
// window, the backups and the mode switches, and the list of calls where order matters. The tests
// steer the designer through plain fields such as box, mapID and mapTab, set before the step that
// reads them.
struct THost : IDesignerHost {
  QAction tervezoMod;
  QTimer watchdog;
  TRaScrollBox *box = nullptr;
  int mapID = 0;
  // Both start as true, so a plain entry finds the map tab in front and an alarm window to close.
  bool mapTab = true;
  bool alarmShowing = true;
  int alarmShown = 0, alarmClosed = 0, switches = 0, backups = 0;
  QString project;

  THost() {
    // A QAction that is not checkable emits no toggled signal from setChecked, and then the switch
    // connected in TProject would not run.
    tervezoMod.setCheckable(true);
    // The layout has errorPanel as its parent, so the panel deletes it.
    new QHBoxLayout(&errorPanel);
  }
  bool TervezoModChecked() const override { return tervezoMod.isChecked(); }
  // toggled is emitted only when the state changes. Setting the state the action already has
  // therefore runs no second switch.
  void SetTervezoModChecked(bool on) override { tervezoMod.setChecked(on); }
  QTimer *HandleEventTimer() override { return &watchdog; }
  TRaScrollBox *ActivePageBox() override { return box; }
  int ActiveMapID() override { return mapID; }
  bool TerkepTabShown() const override { return mapTab; }
  bool AlarmWindowShowing() override { return alarmShowing; }
  void CloseAlarmWindow() override {
    ++alarmClosed;
    alarmShowing = false;
  }
  void ShowAlarmWindow() override {
    ++alarmShown;
    alarmShowing = true;
  }
  // What the switch asked of the window, in order.
  QStringList calls;
  QMenu terkepMenu;
  // Members are destroyed in reverse order, so the child widgets go before their parents. With
  // window declared last, its destructor would call delete on children that are members and not on
  // the heap.
  QWidget window, errorPanel{&window}, errorInfo{&errorPanel}, historyEdit{&window};
  QToolBar *panel = nullptr;
  bool errorPanelAtBottom = false;
  QString helpKeyword;
  void FreeActivePageObjects() override { calls << QStringLiteral("free"); }
  void InsertActiveMapControls() override { calls << QStringLiteral("build"); }
  // The parts point at this host's own members, so they stay valid only as long as the host lives.
  TDesignerWindowParts WindowParts() override {
    TDesignerWindowParts parts;
    parts.TerkepMenu = &terkepMenu;
    parts.TervezoMod = &tervezoMod;
    parts.ErrorPanel = &errorPanel;
    parts.ErrorInfo = &errorInfo;
    parts.HistoryEdit = &historyEdit;
    return parts;
  }
  // As a child of window the panel reads as visible only while window is shown too, hence the
  // window.show() in the tests that look at it.
  void PlaceDesignPanel(QToolBar *p) override {
    panel = p;
    p->setParent(&window);
  }
  void ErrorPanelAtBottom(bool bottom) override { errorPanelAtBottom = bottom; }
  void SetTerkepHelpKeyword(const QString &keyword) override { helpKeyword = keyword; }
  void ScreensTervezoModClick() override { calls << QStringLiteral("screens"); }
  void MakeTrendControls() override { calls << QStringLiteral("trends"); }
  void SetPlcErrors() override { calls << QStringLiteral("plc errors"); }
  void PopupMap(int mapId) override { calls << QStringLiteral("popup %1").arg(mapId); }
  double zoom = 1.0;
  QString statusText;
  double Zoom() override { return zoom; }
  TMapControls *MapControls() override { return nullptr; }
  TPictureList pictures;
  double CalcValueOf(const QString &, const QString &, const QString &) override { return 0; }
  TPictureSources PictureSources() override { return {pictures}; }
  void ShowStatusText(const QString &text) override { statusText = text; }
  QString ProjectFile() override { return project; }
  // The count goes up before the copy, so it counts attempts, failed ones included. The namespace
  // in the call is needed: without it the name would find this member and call itself without end.
  bool BackupFile(const QString &fileName, QString &backupPath) override {
    ++backups;
    return tarvindo::BackupFile(fileName, backupPath);
  }
};

// A started project with a designer over it. The designer is built from context and host and is
// declared after them, so it is destroyed first, while both still exist.
struct TProject : test::TStartedProject {
  TRunState run;
  std::unique_ptr<TDmData> data;
  std::unique_ptr<TCoreContext> context;
  THost host;
  std::unique_ptr<TDesigner> designer;

  TProject() {
    data = std::make_unique<TDmData>(*dm);
    context = std::make_unique<TCoreContext>(TCoreContext{run, ErrorChannel(), nullptr, data.get()});
    designer = std::make_unique<TDesigner>(*context, host);
    // The two parts are joined with no separator between them, so the strings themselves have to
    // bring it.
    host.project = DmVars().DataDir + DmVars().ProjectDbName;
    // Closes the loop from the designer to the host and back: the designer or a test sets the
    // action, its toggle lands here, and this runs the switch proper. DesignerMode is set first,
    // so TervezoModClick already finds the new mode in the run state.
    QObject::connect(&host.tervezoMod, &QAction::toggled, [this](bool on) {
      ++host.switches;
      run.DesignerMode = on;
      designer->TervezoModClick(on);
    });
  }
  // DesignMode is global and outlives the project. Tests that end in design mode would otherwise
  // hand it on to the next one.
  ~TProject() { DesignMode = false; }
  // Names without path of the files in the BACKUP folder beside the project. A folder that does
  // not exist yet gives an empty list.
  QStringList Backups() {
    return QDir(QFileInfo(host.project).absolutePath() + QStringLiteral("/BACKUP")).entryList(QDir::Files);
  }
};

} // namespace

// Each test builds its own TProject, so the database, host and designer start afresh. Qt Test
// pairs a slot with the one of the same name ending in _data and runs it once for each row.
class TestDesigner : public QObject {
  Q_OBJECT

 private slots:
  void enterTwiceThenLeave();
  void alarmWindowOnLeaving_data();
  void alarmWindowOnLeaving();
  void watchdogStaysOffAfterStart();
  void resizerOnEntry();
  void setMaxDim_data();
  void setMaxDim();
  void windowPartsFollowTheMode();
  void leavingRebuildsAndOpensAlwaysOpenPopups();
  void rights_data();
  void rights();
  void placementTools();
  void undoRebuildsTheActivePage();
  void controlsTableHandlers();
};

// A second entry changes nothing; leaving copies the project once and says where.
void TestDesigner::enterTwiceThenLeave() {
  TProject p;
  p.designer->EnterDesign();
  p.designer->WMEnterDesign();
  // Still one: the action was already checked when the second entry came.
  QCOMPARE(p.host.switches, 1);
  QVERIFY(p.designer->TervezoModStatus());
  QVERIFY(DesignMode);
  QVERIFY(p.dm->Table(QStringLiteral("ClipBoardT")).Active());
  QCOMPARE(p.host.backups, 0);
  QVERIFY(p.Backups().isEmpty());

  p.designer->DesignStopBtnClick();
  QCOMPARE(p.host.switches, 2);
  QVERIFY(!p.designer->TervezoModStatus());
  QVERIFY(!DesignMode);
  QVERIFY(!p.dm->Table(QStringLiteral("ClipBoardT")).Active());
  QCOMPARE(p.host.backups, 1);
  QCOMPARE(p.Backups().size(), 1);
  // The message of a successful copy comes through the same list as the errors, as its last entry.
  QVERIFY(p.errors.last().startsWith(QStringLiteral("Adatbázis mentés: ")));
  QVERIFY(p.errors.last().endsWith(p.Backups().first()));
}

void TestDesigner::alarmWindowOnLeaving_data() {
  QTest::addColumn<int>("jelzoW");
  QTest::addColumn<bool>("shownMeanwhile");
  QTest::addColumn<int>("shown");
  QTest::newRow("no alarm") << 0 << false << 0;
  QTest::newRow("alarm bit") << 1 << false << 1;
  // 6 is binary 110, so bit 0 is clear and no window is due; 7 in the next row is 111 and has it
  // set. A plain test for non-zero would fail here.
  QTest::newRow("other bits only") << 6 << false << 0;
  QTest::newRow("alarm bit among others") << 7 << false << 1;
  QTest::newRow("alarm bit, window showing") << 1 << true << 0;
}

// The alarm window closes on entry and comes back on leaving when bit 0 of JelzoW is set.
void TestDesigner::alarmWindowOnLeaving() {
  QFETCH(int, jelzoW);
  QFETCH(bool, shownMeanwhile);
  QFETCH(int, shown);
  TProject p;
  p.designer->EnterDesign();
  QCOMPARE(p.host.alarmClosed, 1);
  QVERIFY(!p.host.alarmShowing);
  p.run.JelzoW = quint16(jelzoW);
  // Set after entry, because entering has just closed the window. True plays a window opened
  // during design mode, which leaving must not show a second time.
  p.host.alarmShowing = shownMeanwhile;
  p.designer->DesignStopBtnClick();
  QCOMPARE(p.host.alarmShown, shown);
}

void TestDesigner::watchdogStaysOffAfterStart() {
  TProject p;
  // A repeating QTimer stays active until it is stopped, so finding it inactive below means that
  // entry stopped it.
  p.host.watchdog.start(10000);
  p.designer->DesignStartBtnClick();
  QVERIFY(p.host.tervezoMod.isChecked());
  QVERIFY(!p.host.watchdog.isActive());
}

// On entry the resizer sits on the active page box, one tenth of the way from the page colour
// to white, with the grid hidden and the snap on as the buttons start.
void TestDesigner::resizerOnEntry() {
  TProject p;
  TRaScrollBox box;
  QPalette palette = box.palette();
  palette.setColor(QPalette::Window, QColor(0, 100, 245));
  box.setPalette(palette);
  p.host.box = &box;
  p.designer->EnterDesign();
  const TResizer &r = p.designer->Resizer();
  QVERIFY(r.Active());
  QCOMPARE(r.Box(), &box);
  // TColor holds blue, green, red from the high byte down: 245, 100, 0 is F5, 64, 00.
  QCOMPARE(r.WorkColor, TColor(0xF56400));
  // A tenth of the way to 255, fractions dropped: red 0 + 25.5 gives 25 (19), green 100 + 15.5
  // gives 115 (73), blue 245 + 1 gives 246 (F6).
  QCOMPARE(r.Color, TColor(0xF67319));
  QVERIFY(!r.GridVisible);
  QVERIFY(r.SnapToGrid);
  // The buttons act on the resizer already in use; r is a reference, so it shows the change at
  // once.
  p.designer->GridVisibleBtnClick(true);
  p.designer->SnapToGridBtnClick(false);
  QVERIFY(r.GridVisible);
  QVERIFY(!r.SnapToGrid);
  p.designer->DesignStopBtnClick();
  QVERIFY(!r.Active());

  // Not on the map tab: the limits are set, the resizer waits for the page.
  p.host.mapTab = false;
  p.designer->EnterDesign();
  QVERIFY(!r.Active());
}

void TestDesigner::setMaxDim_data() {
  QTest::addColumn<int>("mapWidth");
  QTest::addColumn<int>("mapHeight");
  QTest::addColumn<int>("scrollX");
  QTest::addColumn<int>("scrollY");
  QTest::addColumn<int>("maxWidth");
  QTest::addColumn<int>("maxHeight");
  QTest::newRow("the resolution") << 0 << 0 << 0 << 0 << 1280 << 1024;
  QTest::newRow("the map's own size") << 1600 << 900 << 0 << 0 << 1600 << 900;
  // Width and height fall back separately: a height of 0 takes 1024 from the resolution while the
  // map's own 1600 stays.
  QTest::newRow("only a width of its own") << 1600 << 0 << 0 << 0 << 1600 << 1024;
  // 1280 - 150 = 1130 and 1024 - 70 = 954.
  QTest::newRow("scrolled") << 0 << 0 << 150 << 70 << 1130 << 954;
  QTest::newRow("own size scrolled") << 3000 << 2000 << 300 << 200 << 2700 << 1800;
}

// The movement limits: the map's own size where it has one, else the project's resolution, less
// the page box's scroll position.
void TestDesigner::setMaxDim() {
  QFETCH(int, mapWidth);
  QFETCH(int, mapHeight);
  QFETCH(int, scrollX);
  QFETCH(int, scrollY);
  QFETCH(int, maxWidth);
  QFETCH(int, maxHeight);
  TProject p;
  // The resolution reaches the designer through two tables: Settings names the row of Felbontas by
  // its ID, here 77.
  p.dm->Connection.Exec(QStringLiteral(
      "INSERT INTO Felbontas (ID, Felbontas, Width, Height) VALUES (77, '1280x1024', 1280, 1024)"));
  p.dm->Connection.Exec(QStringLiteral("UPDATE Settings SET Felbontas = 77"));
  p.dm->Connection.Exec(QStringLiteral("INSERT INTO Maps (ID, MapName, MapIndex, Width, Height) "
                                       "VALUES (50, 'Kazánház', 9, ?, ?)"),
                        {mapWidth, mapHeight});
  TRaScrollBox box;
  box.resize(400, 300);
  auto *far = new QLabel(QStringLiteral("x"), box.Page());
  far->setGeometry(3000, 3000, 20, 20);
  box.show();
  // A page of 3100 in a box of 400 by 300 leaves far more scroll range than the largest offsets
  // used, 300 and 200.
  box.Page()->resize(3100, 3100);
  // The ranges may only be updated once events are processed, and setValue cuts a value down to
  // the current maximum. Scrolling too early would leave a smaller offset and wrong limits.
  QTRY_VERIFY(box.horizontalScrollBar()->maximum() >= scrollX &&
              box.verticalScrollBar()->maximum() >= scrollY);
  box.horizontalScrollBar()->setValue(scrollX);
  box.verticalScrollBar()->setValue(scrollY);
  p.host.box = &box;
  p.host.mapID = 50;
  p.designer->SetMaxDim();
  QCOMPARE(p.designer->Resizer().MaxWidth, maxWidth);
  QCOMPARE(p.designer->Resizer().MaxHeight, maxHeight);
}

// The panel, the message panel, the version history, the help keyword and the design items of the
// map pages' menu follow the mode; "Másol 2" stays hidden with only its enabled state following.
void TestDesigner::windowPartsFollowTheMode() {
  TProject p;
  THost &h = p.host;
  p.designer->InstallWidgets();
  // isVisible is true only when the parents are shown as well, so the window has to be up before
  // the checks.
  h.window.show();
  QVERIFY(h.panel);
  QCOMPARE(h.panel, static_cast<QToolBar *>(p.designer->DesignPanel()));
  const QStringList items{"KivagMenu",     "DuplikacioMenu", "MasolMenu", "BeillesztMenu", "TorolMenu",
                          "BlockSaveMenu", "BlockLoadMenu",  "UndoMenu",  "RedoMenu"};
  const QStringList separators{"N2", "N3", "N4"};
  QAction *masol2 = p.designer->MenuItem(QStringLiteral("MasolMenu2"));
  QVERIFY(masol2);
  QVERIFY(h.terkepMenu.actions().contains(&h.tervezoMod));
  // A failed check returns from this lambda only; the test is marked as failed, yet the lines
  // after the call still run.
  const auto check = [&](bool on) {
    QCOMPARE(h.panel->isVisible(), on);
    // Asked relative to its panel, because with errorPanel hidden isVisible would be false
    // whatever the label's own state is.
    QCOMPARE(h.errorInfo.isVisibleTo(&h.errorPanel), !on);
    QCOMPARE(h.errorPanel.isVisible(), !on);
    QCOMPARE(h.errorPanelAtBottom, on);
    QCOMPARE(h.historyEdit.isVisible(), on);
    QCOMPARE(h.helpKeyword, on ? QStringLiteral("terkep_tervezo") : QStringLiteral("terkep"));
    for (const QString &name : items) {
      QAction *item = p.designer->MenuItem(name);
      QVERIFY2(item && item->isVisible() == on && item->isEnabled() == on, qPrintable(name));
      QVERIFY(h.terkepMenu.actions().contains(item));
    }
    for (const QString &name : separators)
      QCOMPARE(p.designer->MenuItem(name)->isVisible(), on);
    // This action is kept out of the menu in both modes, yet it carries Ctrl+Ins, so its enabled
    // state still matters.
    QVERIFY(!h.terkepMenu.actions().contains(masol2));
    QCOMPARE(masol2->isEnabled(), on);
  };
  p.designer->DesignStartBtnClick();
  check(true);
  QCOMPARE(p.designer->MenuItem("UndoMenu")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
  QCOMPARE(p.designer->MenuItem("MasolMenu2")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Ins")));
  QCOMPARE(p.designer->DesignPanel()->Button(QStringLiteral("toolGaugeBtn"))->toolTip(),
           QStringLiteral("Mutatós műszer kijelző"));
  // Goes through the real button, so its connection to the designer is tested along with the
  // leaving itself.
  p.designer->DesignPanel()->DesignStopBtn->click();
  QVERIFY(!h.tervezoMod.isChecked());
  check(false);
}

// Leaving runs the screens' share first, then the trend objects, the PLC error flags and the
// popups of the popup-only maps that may not be closed, in table order; the maps keep their row.
void TestDesigner::leavingRebuildsAndOpensAlwaysOpenPopups() {
  TProject p;
  // Map 8 may be closed and map 6 is not popup-only, so just 9 and 7 qualify. MapIndex is 100 -
  // id, giving 91 for map 9 and 93 for map 7, so the expected order 9, 7 differs from the order of
  // the IDs.
  for (const auto &[id, onlyPopup, noClose] : {std::tuple{9, 1, 1}, {7, 1, 1}, {8, 1, 0}, {6, 0, 1}})
    p.dm->Connection.Exec(QStringLiteral("INSERT INTO Maps (ID, MapName, MapIndex, OnlyPopup, NoClosePopup) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          {id, QStringLiteral("Lap %1").arg(id), 100 - id, onlyPopup, noClose});
  TDataSet &maps = p.dm->DataSet(QStringLiteral("MapsT"));
  // A dataset opened before the inserts would not hold the new rows, so it is opened again.
  if (maps.Active())
    maps.Close();
  maps.Open();
  // Puts the cursor on a row that is neither first nor last, so a walk through the table that did
  // not restore it would show at the end.
  QVERIFY(maps.Locate(QStringLiteral("ID"), 8));
  p.designer->EnterDesign();
  QCOMPARE(p.host.calls, QStringList{"screens"});
  // Drops what entry recorded, so the next comparison covers leaving alone.
  p.host.calls.clear();
  p.designer->DesignStopBtnClick();
  QCOMPARE(p.host.calls, (QStringList{"screens", "trends", "plc errors", "popup 9", "popup 7"}));
  QCOMPARE(maps.FieldByName("ID").AsInteger(), 8);
}

void TestDesigner::rights_data() {
  QTest::addColumn<bool>("admin100");
  QTest::newRow("below 100") << false;
  QTest::newRow("100") << true;
}

// The switch in the map pages' menu and the start button on the message panel are for rights 100.
void TestDesigner::rights() {
  QFETCH(bool, admin100);
  TProject p;
  p.designer->InstallWidgets();
  // Shown before the rights are applied, so that visibility below depends on the rights and not on
  // a hidden window.
  p.host.window.show();
  p.designer->ApplyRights(admin100);
  QCOMPARE(p.host.tervezoMod.isVisible(), admin100);
  QToolButton *start = p.designer->DesignStartBtn();
  QVERIFY(start);
  QCOMPARE(start->parentWidget(), &p.host.errorPanel);
  QCOMPARE(start->isVisible(), admin100);
  QCOMPARE(start->toolTip(), QStringLiteral("Belépés a tervező módba"));
}

// A placement tool's mouse-down chooses the kind by its Tag, and more than one with Shift; the
// selection tool's mouse-down ends the "more".
void TestDesigner::placementTools() {
  TProject p;
  p.designer->InstallWidgets();
  p.host.window.show();
  TDesignPanel &panel = *p.designer->DesignPanel();
  QVERIFY(panel.toolSelectBtn->isChecked());
  QCOMPARE(panel.PlacementTools.size(), 8);
  QToolButton *gauge = panel.Button(QStringLiteral("toolGaugeBtn"));
  // A simulated mouse click is needed here: click() sends no mouse press and could not carry the
  // Shift key.
  QTest::mouseClick(gauge, Qt::LeftButton, Qt::ShiftModifier);
  QCOMPARE(p.designer->ControlType, 7);
  QVERIFY(p.designer->MoreControl);
  QVERIFY(gauge->isChecked());
  QTest::mouseClick(panel.Button(QStringLiteral("toolTextBtn")), Qt::LeftButton);
  QCOMPARE(p.designer->ControlType, 1);
  // The click before had set it with Shift; a tool pressed without Shift clears it again.
  QVERIFY(!p.designer->MoreControl);
  // Sets "more" once again, so that the selection tool has something to end.
  QTest::mouseClick(panel.Button(QStringLiteral("cySpeedButton1")), Qt::LeftButton, Qt::ShiftModifier);
  QCOMPARE(p.designer->ControlType, 8);
  QVERIFY(p.designer->MoreControl);
  QTest::mouseClick(panel.toolSelectBtn, Qt::LeftButton);
  QVERIFY(!p.designer->MoreControl);
  QVERIFY(panel.toolSelectBtn->isChecked());
  QVERIFY(!gauge->isChecked());
}

// An undo puts the objects back and rebuilds the active page, the resizer off meanwhile and back
// on the page box after.
void TestDesigner::undoRebuildsTheActivePage() {
  TProject p;
  // The undo database has to be open before MakeUndo can store a snapshot in it.
  OpenUndos(*p.dm, p.run);
  TRaScrollBox box;
  p.host.box = &box;
  p.designer->EnterDesign();
  p.dm->Connection.Exec(QStringLiteral("DELETE FROM Controls"));
  p.dm->Connection.Exec(QStringLiteral("INSERT INTO Controls (MapID, Caption) VALUES (1, 'a')"));
  // The snapshot is taken before the change, so it holds 'a' and the undo has to turn 'b' back
  // into it.
  p.designer->MakeUndo(QStringLiteral("Új objektum"));
  p.dm->Connection.Exec(QStringLiteral("UPDATE Controls SET Caption = 'b'"));
  p.host.calls.clear();
  // Active() alone would also be true if the resizer had never been off. One more activation shows
  // that it was switched off and on exactly once.
  const int activations = p.designer->Resizer().Activations();
  p.designer->UndoBtnClick();
  QCOMPARE(p.Texts(p.dm->Connection, QStringLiteral("SELECT Caption FROM Controls")), QStringList{"a"});
  QCOMPARE(p.host.calls, (QStringList{"free", "build"}));
  QVERIFY(p.designer->Resizer().Active());
  QCOMPARE(p.designer->Resizer().Activations(), activations + 1);
}

// New rows of the objects table count their Z order on; a time step shows as a time of day while
// its flag is set.
void TestDesigner::controlsTableHandlers() {
  TProject p;
  // Attached before the first Append, since the handlers give the new row its Zorder.
  AttachControlsHandlers(*p.dm);
  TDataSet &controls = p.dm->DataSet(QStringLiteral("ControlsT"));
  if (!controls.Active())
    controls.Open();
  // The counter may already have moved, so the test compares with its present value and not with a
  // fixed number.
  const int before = LastNewZorder();
  controls.Append();
  QCOMPARE(controls.FieldByName("Zorder").AsInteger(), before + 1);
  controls.FieldByName("MapID").SetAsInteger(1);
  // The fraction is part of a day: 0.5 is 12 hours and 1/48 is 30 minutes, shown as 12:30 below.
  controls.FieldByName("XIncrement").SetAsFloat(0.5 + 1.0 / 48);
  controls.FieldByName("XDateTime").SetValue(true);
  controls.FieldByName("YIncrement").SetAsFloat(2.5);
  controls.FieldByName("YDateTime").SetValue(false);
  controls.Post();
  // Read before the next Append moves the cursor away; Locate uses it later to come back to this
  // row.
  const int id = controls.FieldByName("ID").AsInteger();
  controls.Append();
  QCOMPARE(controls.FieldByName("Zorder").AsInteger(), before + 2);
  // Drops the second row, which was only there to show the count going on.
  controls.Cancel();
  QVERIFY(controls.Locate(QStringLiteral("ID"), id));
  TDataSetModel model(&controls);
  model.SetColumns({QStringLiteral("XIncrement"), QStringLiteral("YIncrement")});
  // RecNo is used as the model's row unchanged, so both have to count from the same base.
  const int row = controls.RecNo();
  QCOMPARE(model.index(row, 0).data().toString(), QStringLiteral("12:30"));
  QCOMPARE(model.index(row, 1).data().toString(), QStringLiteral("2.5"));
  // Rounded to whole minutes before the split into hours: 59.6 becomes 60 and carries over to
  // 01:00, not 00:59 or 00:60.
  QCOMPARE(TimeStepText(1.0 / 24 / 60 * 59.6), QStringLiteral("01:00"));
}

// Supplies main with a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
