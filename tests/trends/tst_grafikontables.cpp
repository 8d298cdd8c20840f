// The chart pages and their lines on a started project, with the handlers attached as the main
// window attaches them: the defaults of a page and of its lines, the refused duplicate name, the
// cleared interval, the tabs of the pages that are not only tree folders, the tab rebuild asked for
// after a rename or a delete, and the display names of the lines' variables, on SQLite and
// PostgreSQL data stores.
#include "Dm.h"
#include "DmGrafikon.h"
#include "GrafikonDrawing.h"
#include "GrafikonPictures.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "StartedProject.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The record editor as the user drives it: a new page gets 'newName' and is stored, a delete is
// answered Yes; each call listed.
struct TAnsweringEditor : IRecordEditor {
  QString newName = QStringLiteral("Új lap");
  bool answer = true;
  QStringList calls;
  std::function<void()> during;
  bool TorzsNewRecord(TDataSet &d) override {
    calls << QStringLiteral("new");
    if (during)
      during();
    if (!answer)
      return false;
    d.Append();
    d.FieldByName("Grafikon").SetAsString(newName);
    d.Post();
    return true;
  }
  bool TorzsModRecord(TDataSet &) override {
    calls << QStringLiteral("mod");
    return answer;
  }
  bool TorzsDelRecord(TDataSet &d) override {
    calls << QStringLiteral("del");
    if (answer)
      d.Delete();
    return answer;
  }
};

struct TTestTrendsHost : ITrendsHost {
  QTabBar tabs;
  QWidget panel;
  QStringList errors, messages;
  int rights = 0;
  int trees = 0;
  TAnsweringEditor editor;
  TTestTrendsHost() { panel.hide(); }
  void WErrorInfo(const QString &text) override { errors << text; }
  QTabBar *GrafikonPages() override { return &tabs; }
  QWidget *GrafikonSetPanel() override { return &panel; }
  QTabWidget *Pages() override { return nullptr; }
  int UserRights() override { return rights; }
  IRecordEditor &RecordEditor() override { return editor; }
  void CreateTree() override { ++trees; }
  void ShowMessage(const QString &text) override { messages << text; }
};

// A host with the trend tab's places as the main window lays them out.
struct TWindowTrendsHost : TTestTrendsHost {
  // The main page control, holding the trend tab (which goes first, out of it).
  QTabWidget mainPages;
  QWidget tab;
  QTabWidget setPages;
  QTabBar *bar = new QTabBar(&tab);
  QWidget *setPanel = new QWidget(&tab);
  QWidget *minMax = new QWidget(&tab);
  QStringList treeChoices;
  TWindowTrendsHost() {
    auto *layout = new QVBoxLayout(&tab);
    layout->addWidget(bar);
    layout->addWidget(setPanel, 1);
    layout->addWidget(minMax);
    setPanel->hide();
    minMax->hide();
    mainPages.addTab(new QWidget, QStringLiteral("Térkép"));
    mainPages.addTab(&tab, QStringLiteral("Grafikon"));
  }
  QTabWidget *Pages() override { return &mainPages; }
  QWidget *GrafikonMinMaxPanel() override { return minMax; }
  void SetTreeChartPage(const QString &name) override { treeChoices << name; }
  QTabBar *GrafikonPages() override { return bar; }
  QWidget *GrafikonSetPanel() override { return setPanel; }
  QWidget *GrafikonTab() override { return &tab; }
  QTabWidget *SetPages() override { return &setPages; }
};

template <typename W> W *Find(QWidget &parent, const char *name) {
  W *w = parent.findChild<W *>(QString::fromLatin1(name));
  if (!w)
    qWarning("no %s", name);
  return w;
}

QStringList TabTexts(const QTabBar &tabs) {
  QStringList out;
  for (int i = 0; i < tabs.count(); ++i)
    out << tabs.tabText(i);
  return out;
}

// Edits cell (row, column) of 'view' with its list editor: the item of 'data' (when valid) or of
// 'text' is chosen and written. The texts the list offered; empty when there was no list or no
// such item.
QStringList ChooseInGrid(QTableView &view, int row, int column, const QString &text,
                         const QVariant &data = QVariant()) {
  const QModelIndex cell = view.model()->index(row, column);
  view.setCurrentIndex(cell);
  view.edit(cell);
  auto *combo = view.viewport()->findChild<QComboBox *>();
  if (!combo)
    return {};
  QStringList offered;
  for (int i = 0; i < combo->count(); ++i)
    offered << combo->itemText(i);
  const int at = data.isValid() ? combo->findData(data) : combo->findText(text);
  if (at >= 0) {
    combo->setCurrentIndex(at);
    view.itemDelegateForColumn(column)->setModelData(combo, view.model(), cell);
  }
  delete combo;
  return at >= 0 ? offered : QStringList();
}

QStringList Calls(TTrends &t) {
  return static_cast<TGrafikonDrawingStandIn &>(t.Drawing()).Calls;
}

struct TChartProject : TStartedProject {
  int tabsChanged = 0;
  explicit TChartProject(const QString &kind)
      : TStartedProject([this](TDm &dm, TStartUpHooks &) { Attach(dm); }, kind) {
    tabsChanged = 0;
  }
  void Attach(TDm &d) {
    AttachGrafikonHandlers(d, {[this] { ++tabsChanged; }});
  }

  TDataSet &Pages() { return dm->DataSet(QStringLiteral("GrafikonT")); }
  TDataSet &Lines() { return dm->DataSet(QStringLiteral("GrafikonLinesT")); }
  // A new page posted through the table; its ID.
  int AddPage(const QString &name, bool onlyTreeRoot = false) {
    TDataSet &g = Pages();
    g.Append();
    g.FieldByName("Grafikon").SetAsString(name);
    g.FieldByName("OnlyTreeRoot").SetAsBoolean(onlyTreeRoot);
    g.Post();
    return g.FieldByName("ID").AsInteger();
  }
  int AddLine(int valueId = 0) {
    TDataSet &l = Lines();
    l.Append();
    if (valueId)
      l.FieldByName("ValueID").SetAsInteger(valueId);
    l.Post();
    return l.FieldByName("ID").AsInteger();
  }
  int PageCount() { return Scalar(dm->ConnectData, QStringLiteral("SELECT COUNT(*) FROM Grafikon")).toInt(); }
  // A variable of the project; its ID.
  int AddVar(const QString &block, const QString &name, const QString &longName, int saveFlag) {
    dm->Connection.Exec(QStringLiteral("INSERT INTO ValuesSets (Block, ValueName, LongName, SaveFlag, "
                                       "PlcID, TypeI) VALUES (?, ?, ?, ?, 1, 3)"),
                        {block.isNull() ? QVariant() : QVariant(block), name,
                         longName.isNull() ? QVariant() : QVariant(longName), saveFlag});
    return Scalar(dm->Connection, QStringLiteral("SELECT MAX(ID) FROM ValuesSets")).toInt();
  }
};

const QStringList kKinds{QStringLiteral("sqlite"), QStringLiteral("pg")};

} // namespace

class TestGrafikonTables : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() {
    if (PgAvailable())
      TPgTestDatabase::Drop();
  }

  void firstPageDefaults_data() {
    QTest::addColumn<QString>("kind");
    for (const QString &k : kKinds)
      QTest::newRow(qPrintable(k)) << k;
  }
  // The page written into an empty table at start-up goes through the page defaults.
  void firstPageDefaults() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    TDataSet &g = p.Pages();
    QCOMPARE(p.PageCount(), 1);
    g.First();
    QCOMPARE(g.FieldByName("Grafikon").AsString(), QStringLiteral("Grafikon 1."));
    QCOMPARE(g.FieldByName("GIndex").AsInteger(), 1);
    QCOMPARE(g.FieldByName("Intervallum").AsFloat(), 1.0);
    QCOMPARE(g.FieldByName("Trend").AsBoolean(), true);
    QCOMPARE(g.FieldByName("BackGroundColor").AsInteger(), 12632256);
    QCOMPARE(g.FieldByName("ForeColor").AsInteger(), 0);
    QCOMPARE(g.FieldByName("GridColor").AsInteger(), 14737632);
    QCOMPARE(g.FieldByName("GridLeftColor").AsInteger(), 12632256);
    QCOMPARE(g.FieldByName("Rights").AsInteger(), 0);
    // The next page follows it.
    p.AddPage(QStringLiteral("Második"));
    QCOMPARE(g.FieldByName("GIndex").AsInteger(), 2);
  }

  void duplicateName_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("posted");
    QTest::addColumn<bool>("refused");
    for (const QString &k : kKinds) {
      QTest::newRow(qPrintable(k + " same name")) << k << "Kazán"
                                                  << "Kazán" << true;
      QTest::newRow(qPrintable(k + " other case")) << k << "Kazán"
                                                   << "KAZÁN" << true;
      QTest::newRow(qPrintable(k + " accented capital")) << k << "Árvíztűrő"
                                                         << "árvíztűrő" << true;
      QTest::newRow(qPrintable(k + " other accent")) << k << "Kazán"
                                                     << "Kazan" << false;
    }
  }
  // A new page whose name is taken stays in insert state, without a message.
  void duplicateName() {
    QFETCH(QString, kind);
    QFETCH(QString, existing);
    QFETCH(QString, posted);
    QFETCH(bool, refused);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    p.AddPage(existing);
    const int before = p.PageCount();
    TDataSet &g = p.Pages();
    g.Append();
    g.FieldByName("Grafikon").SetAsString(posted);
    bool aborted = false;
    try {
      g.Post();
    } catch (const EAbort &) {
      aborted = true;
    }
    QCOMPARE(aborted, refused);
    QCOMPARE(g.State() == TDataSetState::Insert, refused);
    QCOMPARE(p.PageCount(), before + (refused ? 0 : 1));
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.Errors()));
    if (refused)
      g.Cancel();
  }

  void linePalette_data() {
    QTest::addColumn<QString>("kind");
    for (const QString &k : kKinds)
      QTest::newRow(qPrintable(k)) << k;
  }
  // Lines 1, 11, 21 and 31 are red; solid, dashed, dotted and solid again; the sixth is orange.
  void linePalette() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    const int page = p.AddPage(QStringLiteral("Vonalak"));
    QList<int> ids;
    for (int i = 0; i < 31; ++i)
      ids << p.AddLine();
    TDataSet &l = p.Lines();
    QCOMPARE(l.RecordCount(), 31);
    const struct {
      int line, color, style;
    } expected[] = {{1, 255, 0}, {6, 33023, 0}, {11, 255, 1}, {21, 255, 2}, {31, 255, 0}};
    for (const auto &e : expected) {
      QVERIFY(l.Locate(QStringLiteral("ID"), ids[e.line - 1]));
      QCOMPARE(l.FieldByName("GrafikonID").AsInteger(), page);
      QCOMPARE(l.FieldByName("LIndex").AsInteger(), e.line);
      QCOMPARE(l.FieldByName("Color").AsInteger(), e.color);
      QCOMPARE(l.FieldByName("LineStyle").AsInteger(), e.style);
      QCOMPARE(l.FieldByName("LineWidth").AsInteger(), 2);
      QCOMPARE(l.FieldByName("LeftAxis").AsBoolean(), false);
      QCOMPARE(l.FieldByName("Visible").AsBoolean(), true);
      QCOMPARE(l.FieldByName("Offset").AsFloat(), 0.0);
      QCOMPARE(l.FieldByName("Smooth").AsBoolean(), false);
    }
  }

  void clearedInterval_data() {
    QTest::addColumn<QString>("kind");
    for (const QString &k : kKinds)
      QTest::newRow(qPrintable(k)) << k;
  }
  void clearedInterval() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    TDataSet &g = p.Pages();
    g.First();
    const QDateTime before = QDateTime::currentDateTime();
    g.Edit();
    g.FieldByName("Intervallum").Clear();
    g.Post();
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(g.FieldByName("Intervallum").AsFloat(), 1.0 / 24.0);
    const QDateTime start = g.FieldByName("StartTime").AsDateTime();
    const QDateTime end = g.FieldByName("EndTime").AsDateTime();
    QVERIFY(start >= before.addSecs(-3601) && start <= after.addSecs(-3599));
    QVERIFY(end >= before.addSecs(599) && end <= after.addSecs(601));
  }

  void deletedPageLines_data() {
    QTest::addColumn<QString>("kind");
    for (const QString &k : kKinds)
      QTest::newRow(qPrintable(k)) << k;
  }
  // The lines of a deleted page stay, and a page posted after it shows none of them.
  void deletedPageLines() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    p.AddPage(QStringLiteral("Régi"));
    p.AddLine();
    p.AddLine();
    p.tabsChanged = 0;
    p.Pages().Delete();
    QCOMPARE(p.tabsChanged, 1);
    p.AddPage(QStringLiteral("Új"));
    QCOMPARE(p.Lines().RecordCount(), 0);
    QCOMPARE(p.Scalar(p.dm->ConnectData, QStringLiteral("SELECT COUNT(*) FROM GrafikonLines")).toInt(), 2);
    // A line of the new page starts its own numbering and palette.
    p.AddLine();
    QCOMPARE(p.Lines().FieldByName("LIndex").AsInteger(), 1);
    QCOMPARE(p.Lines().FieldByName("Color").AsInteger(), 255);
  }

  void tabsSkipTreeFolders_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("folders"); // one letter per page after "Grafikon 1.": F folder, P page
    QTest::addColumn<QStringList>("tabs");
    for (const QString &k : kKinds) {
      QTest::newRow(qPrintable(k + " none")) << k << "PP" << QStringList{"Grafikon 1.", "L1", "L2"};
      QTest::newRow(qPrintable(k + " two in a row")) << k << "FFP" << QStringList{"Grafikon 1.", "L3"};
      QTest::newRow(qPrintable(k + " last")) << k << "PF" << QStringList{"Grafikon 1.", "L1"};
    }
    // The first page a folder.
    for (const QString &k : kKinds)
      QTest::newRow(qPrintable(k + " first")) << k << "!PFP" << QStringList{"L1", "L3"};
  }
  // Tab i stands for the i-th page that is not only a tree folder.
  void tabsSkipTreeFolders() {
    QFETCH(QString, kind);
    QFETCH(QString, folders);
    QFETCH(QStringList, tabs);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    TDataSet &g = p.Pages();
    QString pattern = folders;
    if (pattern.startsWith(QLatin1Char('!'))) {
      g.First();
      g.Edit();
      g.FieldByName("OnlyTreeRoot").SetAsBoolean(true);
      g.Post();
      pattern.remove(0, 1);
    }
    for (int i = 0; i < pattern.size(); ++i)
      p.AddPage(QStringLiteral("L%1").arg(i + 1), pattern[i] == QLatin1Char('F'));
    g.SetIndexFieldNames(QStringLiteral("GIndex"));
    TTestTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.GrafikonRendezes();
    QStringList shown;
    for (int i = 0; i < host.tabs.count(); ++i)
      shown << host.tabs.tabText(i);
    QCOMPARE(shown, tabs);
    for (int i = 0; i < tabs.size(); ++i) {
      host.tabs.setCurrentIndex(i);
      trends.GrafikonPagesChange();
      QCOMPARE(g.FieldByName("Grafikon").AsString(), tabs[i]);
    }
    QVERIFY(!LocateGrafikonTab(g, int(tabs.size())));
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));
  }

  void renameKeepsTab_data() {
    QTest::addColumn<QString>("kind");
    for (const QString &k : kKinds)
      QTest::newRow(qPrintable(k)) << k;
  }
  // A renamed page asks for the rebuild, which keeps the selected tab; a post without a new name
  // asks for none; a deleted page's tab goes.
  void renameKeepsTab() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    p.AddPage(QStringLiteral("L1"));
    p.AddPage(QStringLiteral("L2"));
    TDataSet &g = p.Pages();
    g.SetIndexFieldNames(QStringLiteral("GIndex"));
    TTestTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.GrafikonRendezes();
    host.tabs.setCurrentIndex(2);
    QVERIFY(g.Locate(QStringLiteral("Grafikon"), QStringLiteral("L1")));
    p.tabsChanged = 0;
    g.Edit();
    g.FieldByName("Trend").SetAsBoolean(false);
    g.Post();
    QCOMPARE(p.tabsChanged, 0);
    g.Edit();
    g.FieldByName("Grafikon").SetAsString(QStringLiteral("L1 új"));
    g.Post();
    QCOMPARE(p.tabsChanged, 1);
    trends.GrafikonRendezes();
    QCOMPARE(host.tabs.tabText(1), QStringLiteral("L1 új"));
    QCOMPARE(host.tabs.currentIndex(), 2);
    // The current page stays current.
    QCOMPARE(g.FieldByName("Grafikon").AsString(), QStringLiteral("L1 új"));
    g.Delete();
    QCOMPARE(p.tabsChanged, 2);
    trends.GrafikonRendezes();
    QCOMPARE(host.tabs.count(), 2);
    QCOMPARE(host.tabs.tabText(1), QStringLiteral("L2"));
  }

  void kinds_data() {
    QTest::addColumn<QString>("kind");
    for (const QString &k : kKinds)
      QTest::newRow(qPrintable(k)) << k;
  }

  void reorder_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("tabs");
    const QStringList same{"Grafikon 1.", "L2", "L3"};
    for (const QString &k : kKinds) {
      QTest::newRow(qPrintable(k + " first up")) << k << "Grafikon 1." << true << same;
      QTest::newRow(qPrintable(k + " last down")) << k << "L3" << false << same;
      QTest::newRow(qPrintable(k + " middle up"))
          << k << "L2" << true << QStringList{"L2", "Grafikon 1.", "L3"};
      QTest::newRow(qPrintable(k + " middle down"))
          << k << "L2" << false << QStringList{"Grafikon 1.", "L3", "L2"};
    }
  }
  // A page swaps its place with its neighbour; at either end nothing changes.
  void reorder() {
    QFETCH(QString, kind);
    QFETCH(QString, page);
    QFETCH(bool, up);
    QFETCH(QStringList, tabs);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    p.AddPage(QStringLiteral("L2"));
    p.AddPage(QStringLiteral("L3"));
    TDataSet &g = p.Pages();
    g.SetIndexFieldNames(QStringLiteral("GIndex"));
    TTestTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.GrafikonRendezes();
    QVERIFY(g.Locate(QStringLiteral("Grafikon"), page));
    up ? trends.GrafikonUpBtnClick() : trends.GrafikonDownBtnClick();
    QCOMPARE(TabTexts(host.tabs), tabs);
    QCOMPARE(g.FieldByName("Grafikon").AsString(), page);
    QCOMPARE(
        p.Scalar(p.dm->ConnectData, QStringLiteral("SELECT COUNT(DISTINCT GIndex) FROM Grafikon")).toInt(),
        3);
  }

  void deleteLastPage_data() { kinds_data(); }
  // The only page is never deleted; of two, the current one goes and the trees are rebuilt.
  void deleteLastPage() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    TTestTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.DelGrafikonBtn2Click();
    trends.DelGrafikonBtnClick();
    QCOMPARE(host.messages, QStringList(2, QStringLiteral("Egy grafikon oldal muszáj hogy maradjon!")));
    QVERIFY(host.editor.calls.isEmpty());
    QCOMPARE(p.PageCount(), 1);
    p.AddPage(QStringLiteral("L2"));
    trends.DelGrafikonBtn2Click();
    QCOMPARE(host.editor.calls, QStringList{"del"});
    QCOMPARE(p.PageCount(), 1);
    QCOMPARE(host.trees, 1);
  }

  void newPage_data() { kinds_data(); }
  // A new page of the trend tab gets its tab, selected, the window at the present and the
  // settings open; the flag is up only while the editor runs.
  void newPage() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    p.Pages().SetIndexFieldNames(QStringLiteral("GIndex"));
    TTestTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.GrafikonRendezes();
    bool addingSeen = false;
    host.editor.during = [&] { addingSeen = trends.GrafikonAdding; };
    trends.UjGrafikonBtn2Click();
    QVERIFY(addingSeen);
    QVERIFY(!trends.GrafikonAdding);
    QCOMPARE(TabTexts(host.tabs), (QStringList{"Grafikon 1.", "Új lap"}));
    QCOMPARE(host.tabs.currentIndex(), 1);
    QVERIFY(Calls(trends).contains(QStringLiteral("Last")));
    QVERIFY(!host.panel.isHidden());
    QCOMPARE(host.trees, 1);
    // Cancelled: nothing follows.
    host.editor.answer = false;
    const QStringList before = Calls(trends);
    trends.UjGrafikonBtnClick();
    QCOMPARE(TabTexts(host.tabs).size(), 2);
    QCOMPARE(Calls(trends), before);
  }

  void tabSwitch_data() { kinds_data(); }
  // A following page moves to the present, another one is drawn as it is; the delete button is
  // for users whose rights reach the page's.
  void tabSwitch() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    TDataSet &g = p.Pages();
    p.AddPage(QStringLiteral("Kézi"));
    g.Edit();
    g.FieldByName("Trend").SetAsBoolean(false);
    g.FieldByName("Rights").SetAsInteger(50);
    g.Post();
    g.SetIndexFieldNames(QStringLiteral("GIndex"));
    TTestTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.GrafikonRendezes();
    host.tabs.setCurrentIndex(1);
    trends.GrafikonPagesChange();
    QCOMPARE(Calls(trends), QStringList{"Start"});
    QVERIFY(!trends.DelGrafikonBtn2Visible());
    host.rights = 50;
    QVERIFY(trends.DelGrafikonBtn2Visible());
    host.tabs.setCurrentIndex(0);
    trends.GrafikonPagesChange();
    QCOMPARE(Calls(trends), (QStringList{"Start", "Last"}));
    QVERIFY(!trends.GrafikonPageChanging);
  }

  void allLinesRight_data() { kinds_data(); }
  void allLinesRight() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    TDataSet &l = p.Lines();
    for (int i = 0; i < 2; ++i) {
      l.Append();
      l.FieldByName("LeftAxis").SetAsBoolean(true);
      l.Post();
    }
    TTestTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.BitBtn1Click();
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));
    QCOMPARE(p.Scalar(p.dm->ConnectData,
                      QStringLiteral("SELECT COUNT(*) FROM GrafikonLines WHERE LeftAxis = ?"), {true})
                 .toInt(),
             0);
  }

  void views_data() { kinds_data(); }
  // The trend tab's panels and the settings sub-page built into the window's places: the settings
  // toggle, the delete button by rights, an invisible line drawn disabled, the parent list of the
  // pages grid; all gone with the trends.
  void views() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    p.AddPage(QStringLiteral("Védett"));
    TDataSet &g = p.Pages();
    g.Edit();
    g.FieldByName("Rights").SetAsInteger(90);
    g.Post();
    g.SetIndexFieldNames(QStringLiteral("GIndex"));
    p.AddLine();
    TDataSet &l = p.Lines();
    l.Edit();
    l.FieldByName("Visible").SetAsBoolean(false);
    l.Post();
    TWindowTrendsHost host;
    auto trends = std::make_unique<TTrends>(*p.dm, host);
    trends->GrafikonRendezes();
    auto *setBtn = Find<QAbstractButton>(host.tab, "GrafikonSetBtn");
    auto *del = Find<QAbstractButton>(host.tab, "DelGrafikonBtn2");
    QVERIFY(setBtn && del);
    host.bar->setCurrentIndex(1);
    trends->GrafikonPagesChange();
    QVERIFY(del->isHidden());
    host.rights = 100;
    host.bar->setCurrentIndex(0);
    host.bar->setCurrentIndex(1);
    trends->GrafikonPagesChange();
    QVERIFY(!del->isHidden());
    // Shown again after a logout, the trend tab hides the button.
    host.rights = 0;
    host.mainPages.setCurrentIndex(0);
    host.mainPages.setCurrentIndex(1);
    QVERIFY(del->isHidden());
    host.rights = 100;
    host.mainPages.setCurrentIndex(0);
    host.mainPages.setCurrentIndex(1);
    QVERIFY(!del->isHidden());

    setBtn->click();
    QVERIFY(!host.setPanel->isHidden());
    auto *lines = Find<QTableView>(host.tab, "GrafikonLinesView");
    QVERIFY(lines);
    QCOMPARE(lines->model()->rowCount(), 1);
    QCOMPARE(lines->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    QCOMPARE(lines->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    g.Edit();
    g.FieldByName("MinimumLeft").SetAsFloat(5);
    const QStringList before = Calls(*trends);
    setBtn->click();
    QVERIFY(host.setPanel->isHidden());
    QCOMPARE(g.State(), TDataSetState::Browse);
    QCOMPARE(Calls(*trends), before + QStringList{"Start"});

    QWidget *page = Find<QWidget>(host.setPages, "SetGrafikonTab");
    QVERIFY(page);
    QCOMPARE(host.setPages.tabText(host.setPages.indexOf(page)), QStringLiteral("Grafikon"));
    auto *grid = Find<QTableView>(*page, "SetGrafikonView");
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QCOMPARE(g.FieldByName("Grafikon").AsString(), QStringLiteral("Védett"));
    TDataSet &tree = trends->TreeGrafQ();
    QVERIFY(tree.Active());
    QStringList parents;
    for (tree.First(); !tree.Eof(); tree.Next())
      parents << tree.FieldByName("grafikon").AsString();
    QCOMPARE(parents, QStringList{"Grafikon 1."});
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));

    lines->setColumnWidth(0, 173);
    grid->setColumnWidth(0, 151);
    trends.reset();
    QVERIFY(!host.tab.findChild<QWidget *>(QStringLiteral("GrafikonTopPanel")));
    QCOMPARE(host.setPages.count(), 0);
    // The grids come back with the widths they had.
    trends = std::make_unique<TTrends>(*p.dm, host);
    QCOMPARE(Find<QTableView>(host.tab, "GrafikonLinesView")->columnWidth(0), 173);
    QCOMPARE(Find<QTableView>(host.setPages, "SetGrafikonView")->columnWidth(0), 151);
  }

  void topPanel_data() { kinds_data(); }
  // The top panel shows the current page: the window's ends stay in edit once changed, the
  // interval, the emphasized line and the min/max box are posted at once, Delete clears the
  // emphasized line, the min/max panel and the chart trees follow the page, and "Export" asks the
  // drawing.
  void topPanel() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    const int var = p.AddVar(QStringLiteral("K"), QStringLiteral("Hőm"), QString(), 0);
    TDataSet &g = p.Pages();
    g.SetIndexFieldNames(QStringLiteral("GIndex"));
    g.First();
    const int line = p.AddLine(var);
    p.AddPage(QStringLiteral("Második"));
    g.Edit();
    g.FieldByName("MinMax").SetAsBoolean(true);
    g.Post();
    TWindowTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.GrafikonRendezes();
    auto *start = Find<QDateTimeEdit>(host.tab, "GrafikonStartTime");
    auto *interval = Find<QComboBox>(host.tab, "GrafikonIntervall");
    auto *emphasized = Find<QComboBox>(host.tab, "GrafikonEmphaSized");
    auto *minMaxBox = Find<QCheckBox>(host.tab, "MinMaxCheck");
    QVERIFY(start && interval && emphasized && minMaxBox && Find<QWidget>(host.tab, "GrafikonEndTime"));
    QVERIFY(Find<QWidget>(host.tab, "PrintGrafikonBtn")->isHidden());
    QVERIFY(Find<QWidget>(host.tab, "GrafikonToTablazatBtn")->isHidden());

    host.bar->setCurrentIndex(1);
    trends.GrafikonPagesChange();
    QVERIFY(!host.minMax->isHidden());
    QVERIFY(minMaxBox->isChecked());
    QCOMPARE(host.treeChoices, QStringList{"Második"});
    host.bar->setCurrentIndex(0);
    trends.GrafikonPagesChange();
    QVERIFY(host.minMax->isHidden());
    QCOMPARE(host.treeChoices, (QStringList{"Második", "Grafikon 1."}));
    QCOMPARE(interval->currentText(), QStringLiteral("1 nap"));
    QCOMPARE(emphasized->count(), 1);
    QCOMPARE(emphasized->itemText(0), QStringLiteral("K.Hőm"));

    const QDateTime from = QDateTime(QDate(2026, 3, 1), QTime(6, 30));
    start->setDateTime(from);
    QCOMPARE(g.State(), TDataSetState::Edit);
    QCOMPARE(g.FieldByName("StartTime").AsDateTime(), from);
    interval->setCurrentIndex(interval->findText(QStringLiteral("6 óra")));
    emit interval->activated(interval->currentIndex());
    QCOMPARE(g.State(), TDataSetState::Browse);
    const QString id = QString::number(g.FieldByName("ID").AsInteger());
    QCOMPARE(p.Scalar(p.dm->ConnectData, "SELECT Intervallum FROM Grafikon WHERE ID = " + id).toDouble(),
             0.25);
    QCOMPARE(p.Scalar(p.dm->ConnectData, "SELECT StartTime FROM Grafikon WHERE ID = " + id).toDateTime(),
             from);

    emphasized->setCurrentIndex(0);
    emit emphasized->activated(0);
    QCOMPARE(p.Scalar(p.dm->ConnectData, "SELECT EmphaSized FROM Grafikon WHERE ID = " + id).toInt(), line);
    QTest::keyClick(emphasized, Qt::Key_Delete);
    QCOMPARE(emphasized->currentIndex(), -1);
    QVERIFY(p.Scalar(p.dm->ConnectData, "SELECT EmphaSized FROM Grafikon WHERE ID = " + id).isNull());

    minMaxBox->click();
    QVERIFY(!host.minMax->isHidden());
    QVERIFY(p.Scalar(p.dm->ConnectData, "SELECT MinMax FROM Grafikon WHERE ID = " + id).toBool());

    // The window moved by others (the drawing) shows once stored.
    g.Edit();
    g.FieldByName("StartTime").SetAsDateTime(from.addDays(-1));
    g.Post();
    QCOMPARE(start->dateTime(), from.addDays(-1));

    Find<QAbstractButton>(host.tab, "GrafikonExportBtn")->click();
    QCOMPARE(Calls(trends).constLast(), QStringLiteral("Export"));
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));
  }

  // The pictures of the line settings: each style, width and kind of chart its own picture, a
  // wider line more ink, a value without a picture none.
  void linePictures() {
    const QSize size(48, 12);
    const auto ink = [](const QPixmap &p) {
      const QImage img = p.toImage();
      int n = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          n += qAlpha(img.pixel(x, y)) > 0;
      return n;
    };
    for (TLinePicture kind : {TLinePicture::Style, TLinePicture::Width, TLinePicture::ChartKind}) {
      QList<QImage> seen;
      for (int v : LinePictureValues(kind)) {
        const QImage img = LinePicture(kind, v, size).toImage();
        QVERIFY(ink(QPixmap::fromImage(img)) > 0);
        QVERIFY2(!seen.contains(img), qPrintable(QString::number(v)));
        seen << img;
      }
      QCOMPARE(ink(LinePicture(kind, 9, size)), 0);
    }
    QVERIFY(ink(LinePicture(TLinePicture::Width, 4, size)) > ink(LinePicture(TLinePicture::Width, 1, size)));
    QVERIFY(ink(LinePicture(TLinePicture::Style, 2, size)) < ink(LinePicture(TLinePicture::Style, 0, size)));
  }

  void lineGridEditors_data() { kinds_data(); }
  // The lines grid edits a line's style and width with their pictures and its averaging and time
  // shift with their texts; each change reaches the table.
  void lineGridEditors() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    p.Pages().SetIndexFieldNames(QStringLiteral("GIndex"));
    p.Pages().First();
    const int line = p.AddLine();
    TWindowTrendsHost host;
    TTrends trends(*p.dm, host);
    auto *view = Find<QTableView>(host.tab, "GrafikonLinesView");
    QVERIFY(view);
    QVERIFY(!ChooseInGrid(*view, 0, 2, QString(), 2).isEmpty());
    QVERIFY(!ChooseInGrid(*view, 0, 3, QString(), 4).isEmpty());
    QVERIFY(!ChooseInGrid(*view, 0, 7, QStringLiteral("1 napos")).isEmpty());
    const QString sql = QStringLiteral("SELECT %1 FROM GrafikonLines WHERE ID = ") + QString::number(line);
    QCOMPARE(p.Scalar(p.dm->ConnectData, sql.arg("LineStyle")).toInt(), 2);
    QCOMPARE(p.Scalar(p.dm->ConnectData, sql.arg("LineWidth")).toInt(), 4);
    QCOMPARE(p.Scalar(p.dm->ConnectData, sql.arg("Average")).toInt(), 2);
    QCOMPARE(view->model()->index(0, 2).data(Qt::EditRole).toInt(), 2);
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));
  }

  void pagesGridEditors_data() { kinds_data(); }
  // The pages grid: a page's parent is chosen among the other top-level pages, or none; the
  // columns carry their captions.
  void pagesGridEditors() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    const int folder = p.AddPage(QStringLiteral("Kazánház"), true);
    const int child = p.AddPage(QStringLiteral("Kazán 1"));
    TDataSet &g = p.Pages();
    g.SetIndexFieldNames(QStringLiteral("GIndex"));
    TWindowTrendsHost host;
    TTrends trends(*p.dm, host);
    auto *grid = Find<QTableView>(host.setPages, "SetGrafikonView");
    QVERIFY(grid);
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("3D"));
    const QStringList offered = ChooseInGrid(*grid, 2, 1, QStringLiteral("Kazánház"));
    QCOMPARE(offered, (QStringList{QString(), "Grafikon 1.", "Kazánház"}));
    const QString sql = QStringLiteral("SELECT Tree FROM Grafikon WHERE ID = ") + QString::number(child);
    QCOMPARE(p.Scalar(p.dm->ConnectData, sql).toInt(), folder);
    QVERIFY(!ChooseInGrid(*grid, 2, 1, QString()).isEmpty());
    QVERIFY(p.Scalar(p.dm->ConnectData, sql).isNull());
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));
  }

  void parentColumn_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("tree");
    QTest::addColumn<bool>("shown");
    for (const QString &k : kKinds) {
      QTest::newRow(qPrintable(k + QStringLiteral(" no tree"))) << k << 0 << false;
      QTest::newRow(qPrintable(k + QStringLiteral(" tree at the left"))) << k << 1 << true;
      QTest::newRow(qPrintable(k + QStringLiteral(" tree box"))) << k << 2 << true;
    }
  }
  // The pages grid's parent column shows the parent's name whichever page is focused, and is shown
  // only while the charts are in a tree: when the grid is built and again when the settings row is
  // posted.
  void parentColumn() {
    QFETCH(QString, kind);
    QFETCH(int, tree);
    QFETCH(bool, shown);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    const int parent = p.AddPage(QStringLiteral("Kazánház"), true);
    p.AddPage(QStringLiteral("Kazán 1"));
    TDataSet &g = p.Pages();
    g.Edit();
    g.FieldByName("Tree").SetAsInteger(parent);
    g.Post();
    TDataSet &settings = p.dm->DataSet(QStringLiteral("SettingsT"));
    const auto setTree = [&settings](int value) {
      settings.Edit();
      settings.FieldByName("GrafTree").SetAsInteger(value);
      settings.Post();
    };
    setTree(tree);
    TWindowTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.GrafikonRendezes();
    QWidget *page = Find<QWidget>(host.setPages, "SetGrafikonTab");
    QVERIFY(page);
    auto *grid = Find<QTableView>(*page, "SetGrafikonView");
    QVERIFY(grid);
    QAbstractItemModel *model = grid->model();
    int parentRow = -1, childRow = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
      const QString name = model->index(r, 0).data().toString();
      if (name == QStringLiteral("Kazánház"))
        parentRow = r;
      else if (name == QStringLiteral("Kazán 1"))
        childRow = r;
    }
    QVERIFY(parentRow >= 0 && childRow >= 0);
    for (const int focused : {childRow, parentRow}) {
      grid->setCurrentIndex(model->index(focused, 0));
      QCOMPARE(model->index(childRow, 1).data().toString(), QStringLiteral("Kazánház"));
      QVERIFY(model->index(parentRow, 1).data().isNull());
    }
    QCOMPARE(grid->isColumnHidden(1), !shown);

    setTree(shown ? 0 : 1);
    QCOMPARE(grid->isColumnHidden(1), shown);
    setTree(tree);
    QCOMPARE(grid->isColumnHidden(1), !shown);
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));
  }

  void lineNames_data() {
    QTest::addColumn<QString>("kind");
    for (const QString &k : kKinds)
      QTest::newRow(qPrintable(k)) << k;
  }
  // A line shows its variable's long name, else its block and name, else its name; a variable no
  // longer saved or gone shows nothing.
  void lineNames() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    const int withLong =
        p.AddVar(QStringLiteral("K1"), QStringLiteral("T1"), QStringLiteral("Kazán hőfok"), 0);
    const int withBlock = p.AddVar(QStringLiteral("K1"), QStringLiteral("T2"), QString(), 0);
    const int plain = p.AddVar(QString(), QStringLiteral("T3"), QString(), 1);
    const int notSaved = p.AddVar(QString(), QStringLiteral("T4"), QString(), -1);
    p.dm->DataSet(QStringLiteral("SavedFieldsT")).Refresh();
    const struct {
      int valueId;
      const char *name;
    } rows[] = {{withLong, "Kazán hőfok"}, {withBlock, "K1.T2"}, {plain, "T3"}, {notSaved, ""}, {99999, ""}};
    for (const auto &r : rows) {
      const int id = p.AddLine(r.valueId);
      QVERIFY(p.Lines().Locate(QStringLiteral("ID"), id));
      QCOMPARE(p.Lines().FieldByName("ValueName").AsString(), QString::fromUtf8(r.name));
    }
    TDataSet &saved = p.dm->DataSet(QStringLiteral("SavedFieldsT"));
    QVERIFY(saved.Locate(QStringLiteral("ID"), withBlock));
    QCOMPARE(SavedFieldsTLongNameGetText(saved), QStringLiteral("K1.T2"));
  }

  void firstButton_data() { kinds_data(); }
  // "First" does nothing on a page without lines, moves to the zero of the day scale while every
  // table is empty, then to the earliest saved time of the page's lines; a missing table is
  // reported with the statement and changes nothing.
  void firstButton() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TChartProject p(kind);
    TDataSet &g = p.Pages();
    QVERIFY(g.Locate(QStringLiteral("ID"), p.AddPage(QStringLiteral("Első"))));
    const QDateTime start = g.FieldByName("StartTime").AsDateTime();
    g.Edit();
    g.FieldByName("Intervallum").SetAsFloat(0.5);
    g.FieldByName("Trend").SetAsBoolean(true);
    g.Post();
    TTestTrendsHost host;
    TTrends trends(*p.dm, host);
    trends.GrafikonFirstBtnClick();
    QCOMPARE(Calls(trends), QStringList());
    QCOMPARE(g.FieldByName("StartTime").AsDateTime(), start);

    TConnection &data = p.dm->ConnectData;
    for (int id : {9001, 9002}) {
      const TTableDef def = TDm::SavedTableDef(id, false, false, false);
      data.Exec(CreateTableSql(def, data.Dialect()));
    }
    p.AddLine(9001);
    p.AddLine(9002);
    trends.GrafikonFirstBtnClick();
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));
    QCOMPARE(g.FieldByName("StartTime").AsDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    QVERIFY(!g.FieldByName("Trend").AsBoolean());
    QCOMPARE(Calls(trends), QStringList{"Start"});

    const QDateTime saved(QDate(2026, 2, 1), QTime(6, 30));
    data.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                  .arg(QuoteIdent(QStringLiteral("Saved9002"), data.Dialect()),
                       QuoteIdent(QStringLiteral("Idopont"), data.Dialect())),
              {StorageValue(TFieldType::DateTime, saved, data.Dialect())});
    trends.GrafikonFirstBtnClick();
    QCOMPARE(g.FieldByName("StartTime").AsDateTime(), saved);
    QCOMPARE(g.FieldByName("EndTime").AsDateTime(), saved.addSecs(12 * 3600 + 600));
    // The page's window is the query's.
    const TGrafikonQuery q = trends.GrafikonSQL(9002, 0, 0);
    QCOMPARE(q.Start, StorageValue(TFieldType::DateTime, saved, data.Dialect()));

    p.AddLine(9003);
    trends.GrafikonFirstBtnClick();
    QCOMPARE(host.errors.size(), 1);
    QVERIFY2(host.errors.front().contains(QLatin1String("\r\rSELECT MIN(t)")),
             qPrintable(host.errors.front()));
    QCOMPARE(g.FieldByName("StartTime").AsDateTime(), saved);
    QCOMPARE(Calls(trends), (QStringList{"Start", "Start"}));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, trends.GrafikonSQL(9003, 0, 0));
  }
};

QTEST_MAIN(TestGrafikonTables)
#include "tst_grafikontables.moc"
