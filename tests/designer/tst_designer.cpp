// Design mode entered and left by the designer over a started project, with a window host that
// keeps the mode switch as the main window does: a checkable action whose toggle runs it.
#include <QtTest>

#include "Abra.h"
#include "BackupRepair.h"
#include "CoreContext.h"
#include "DmData.h"
#include "DmVars.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "ScreenDesigner.h"
#include "StartedProject.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

using namespace tarvindo;

namespace {

struct THost : IDesignerHost {
  QAction tervezoMod;
  QTimer watchdog;
  TRaScrollBox *box = nullptr;
  int mapID = 0;
  bool mapTab = true;
  bool alarmShowing = true;
  int alarmShown = 0, alarmClosed = 0, switches = 0, backups = 0;
  QString project;

  THost() {
    tervezoMod.setCheckable(true);
    new QHBoxLayout(&errorPanel);
  }
  bool TervezoModChecked() const override { return tervezoMod.isChecked(); }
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
  QWidget window, errorPanel{&window}, errorInfo{&errorPanel}, historyEdit{&window};
  QToolBar *panel = nullptr;
  bool errorPanelAtBottom = false;
  QString helpKeyword;
  void FreeActivePageObjects() override { calls << QStringLiteral("free"); }
  void InsertActiveMapControls() override { calls << QStringLiteral("build"); }
  TDesignerWindowParts WindowParts() override {
    TDesignerWindowParts parts;
    parts.TerkepMenu = &terkepMenu;
    parts.TervezoMod = &tervezoMod;
    parts.ErrorPanel = &errorPanel;
    parts.ErrorInfo = &errorInfo;
    parts.HistoryEdit = &historyEdit;
    return parts;
  }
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
  QString ProjectFile() override { return project; }
  bool BackupFile(const QString &fileName, QString &backupPath) override {
    ++backups;
    return tarvindo::BackupFile(fileName, backupPath);
  }
};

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
    host.project = DmVars().DataDir + DmVars().ProjectDbName;
    QObject::connect(&host.tervezoMod, &QAction::toggled, [this](bool on) {
      ++host.switches;
      run.DesignerMode = on;
      designer->TervezoModClick(on);
    });
  }
  ~TProject() { DesignMode = false; }
  QStringList Backups() {
    return QDir(QFileInfo(host.project).absolutePath() + QStringLiteral("/BACKUP")).entryList(QDir::Files);
  }
};

} // namespace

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
};

// A second entry changes nothing; leaving copies the project once and says where.
void TestDesigner::enterTwiceThenLeave() {
  TProject p;
  p.designer->EnterDesign();
  p.designer->WMEnterDesign();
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
  QVERIFY(p.errors.last().startsWith(QStringLiteral("Adatbázis mentés: ")));
  QVERIFY(p.errors.last().endsWith(p.Backups().first()));
}

void TestDesigner::alarmWindowOnLeaving_data() {
  QTest::addColumn<int>("jelzoW");
  QTest::addColumn<bool>("shownMeanwhile");
  QTest::addColumn<int>("shown");
  QTest::newRow("no alarm") << 0 << false << 0;
  QTest::newRow("alarm bit") << 1 << false << 1;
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
  p.host.alarmShowing = shownMeanwhile;
  p.designer->DesignStopBtnClick();
  QCOMPARE(p.host.alarmShown, shown);
}

void TestDesigner::watchdogStaysOffAfterStart() {
  TProject p;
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
  QCOMPARE(r.WorkColor, TColor(0xF56400));
  QCOMPARE(r.Color, TColor(0xF67319));
  QVERIFY(!r.GridVisible);
  QVERIFY(r.SnapToGrid);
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
  QTest::newRow("only a width of its own") << 1600 << 0 << 0 << 0 << 1600 << 1024;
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
  box.Page()->resize(3100, 3100);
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

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
