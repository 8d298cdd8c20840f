// The page "Események" over a real data store (SQLite, and PostgreSQL where the engines differ):
// the rows of Alarms and Events in their styles, the event grid by group tab and in the orders
// "Időrend" and "Be-Ki", its re-query after the engine wrote rows, and the Excel exports (read back
// by openpyxl) and the print (read back by Qt PDF).
#include "AlarmFixture.h"
#include "AlarmViews.h"
#include "EventRows.h"
#include "EventsPage.h"
#include "FilterGrid.h"
#include "IniFile.h"
#include "ModalHelper.h"
#include "ProgramDir.h"
#include "Schema.h"

#include <QMessageBox>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QStringList kKinds{QStringLiteral("sqlite"), QStringLiteral("pg")};
// The columns of the event grid.
constexpr int kIdColumn = 6;

// A station's data store with the project tables the page looks names up in: event groups, the
// conditions and the users; the page over them, shown on its event list.
struct TEventsFixture : TAlarmFixture {
  explicit TEventsFixture(const QString &kind) : TAlarmFixture(kind) {
    for (const char *t : {"EventGroupT", "EventExpT", "UserT"})
      OpenTable(dm.Table(QString::fromLatin1(t)));
    Append(QStringLiteral("UserT"), {{"UserNev", "Kovács"}, {"Rights", 100}});
    // As the start-up sorts it.
    dm.Table(QStringLiteral("AlarmsT")).SetIndexFieldNames(QStringLiteral("Idopont DESC"));
  }
  // Appends a row to the dataset 'name' and returns its ID.
  int Append(const QString &name, const QVariantMap &columns) {
    TDataSet &t = dm.DataSet(name);
    t.Append();
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
      t.FieldByName(it.key()).SetValue(it.value());
    t.Post();
    return t.FieldByName("ID").AsInteger();
  }
  void ShowEventList() {
    page.PageShown(true);
    page.EventViewTabPC->setCurrentIndex(1);
  }
  // The IDs of the event grid's rows, top to bottom.
  QStringList EventIds() {
    QStringList out;
    const QAbstractItemModel *grid = page.AlarmsGrid->View->model();
    for (int r = 0; r < grid->rowCount(); ++r)
      out << grid->index(r, kIdColumn).data().toString();
    return out;
  }
  // 'runs' runs, each with V<id> of 'on' set to 1 and the others of 1..9 to 0.
  void Runs(const QList<QList<int>> &runs) {
    for (const QList<int> &on : runs) {
      for (int id = 1; id <= 9; ++id)
        SetVar(id, on.contains(id) ? 1 : 0);
      Run();
    }
  }

  TEventsPage page{dm};
};

// An event condition with end rows on V<id> in 'group'; an alarm when 'alarm'.
QVariantMap Event(int id, int group, bool alarm = false) {
  return {{"ExpOn", QStringLiteral("V%1>0").arg(id)},
          {"StrOn", QStringLiteral("Esemény %1").arg(id)},
          {"EventGroupID", group},
          {"AlarmOn", alarm},
          {"EventOff", true}};
}

// The rows of the first sheet of a workbook as openpyxl reads them, cells joined by "|".
QStringList Workbook(const QString &file) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import openpyxl, sys\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                          "for row in ws.iter_rows(values_only=True):\n"
                          "    print('|'.join('' if c is None else str(c) for c in row))\n"),
           file});
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return {QStringLiteral("openpyxl failed: ") + QString::fromUtf8(p.readAllStandardError())};
  return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QByteArray Bytes(const QString &file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEventGrids : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void rowStyles_data();
  void rowStyles();
  void sortOrders_data();
  void sortOrders();
  void groupTabs_data();
  void groupTabs();
  void refreshAfterTheEngineWrote();
  void excelExport();
  void printLandscape();
  void textsReadWhole();
  void workbookWithoutAViewer();
};

void TestEventGrids::rowStyles_data() {
  QTest::addColumn<QString>("table"); // the dataset the row goes into
  QTest::addColumn<QVariantMap>("row");
  QTest::addColumn<QString>("background"); // empty: the grid's own
  QTest::addColumn<QString>("text");
  const QDateTime at = TAlarmFixture::At(QStringLiteral("2024-05-06 10:00:00"));
  QTest::newRow("alarm grid: new alarm") << "AlarmsT" << QVariantMap{{"Alarm", true}} << "#ff0000"
                                         << "#ffffff";
  QTest::newRow("alarm grid: acknowledgement")
      << "AlarmsT" << QVariantMap{{"Acknowledge", true}} << "#ffff00" << QString();
  QTest::newRow("alarm grid: acknowledged alarm")
      << "AlarmsT" << QVariantMap{{"Alarm", true}, {"Acknowledge", true}} << "#ffff00" << QString();
  QTest::newRow("alarm grid: release")
      << "AlarmsT" << QVariantMap{{"Alarm", false}} << QString() << QString();
  QTest::newRow("event grid: start of an alarm")
      << "EventsT" << QVariantMap{{"ItIsOn", true}, {"Alarm", true}} << "#ff0000"
      << "#ffffff";
  // 33023 in the notation with red in the low byte.
  QTest::newRow("event grid: start of an event")
      << "EventsT" << QVariantMap{{"ItIsOn", true}, {"Alarm", false}} << "#ff8000" << QString();
  QTest::newRow("event grid: end row")
      << "EventsT" << QVariantMap{{"ItIsOn", false}} << QString() << QString();
  QTest::newRow("event grid: acknowledged start")
      << "EventsT" << QVariantMap{{"ItIsOn", true}, {"Alarm", true}, {"Acknowledge", at}} << "#ffff00"
      << QString();
}

void TestEventGrids::rowStyles() {
  QFETCH(QString, table);
  QFETCH(QVariantMap, row);
  QFETCH(QString, background);
  QFETCH(QString, text);
  TEventsFixture f(QStringLiteral("sqlite"));
  QVariantMap columns = row;
  columns.insert(table == QLatin1String("AlarmsT") ? QStringLiteral("Idopont") : QStringLiteral("ATime"),
                 f.now);
  f.Append(table, columns);
  f.ShowEventList();
  const QAbstractItemModel *grid =
      table == QLatin1String("AlarmsT") ? f.page.AlarmGrid->model() : f.page.AlarmsGrid->View->model();
  QCOMPARE(grid->rowCount(), 1);
  for (int c = 0; c < grid->columnCount(); ++c) {
    const QVariant b = grid->index(0, c).data(Qt::BackgroundRole);
    const QVariant t = grid->index(0, c).data(Qt::ForegroundRole);
    QCOMPARE(b.isValid() ? b.value<QColor>().name() : QString(), background);
    QCOMPARE(t.isValid() ? t.value<QColor>().name() : QString(), text);
  }
}

void TestEventGrids::sortOrders_data() {
  QTest::addColumn<QString>("kind");
  for (const QString &kind : kKinds)
    QTest::newRow(qPrintable(kind)) << kind;
}

// Rows 1 and 3 start and end event 1, rows 2 and 4 start events still going on (4 a second start of
// event 1 inside its re-alarm guard). "Időrend": newest first; "Be-Ki": each end row right above
// its start row, newest event first, then the starts without an end on either engine.
void TestEventGrids::sortOrders() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TEventsFixture f(kind);
  f.Condition(1, Event(1, 1, true));
  f.Condition(2, Event(2, 1));
  f.Runs({{1}, {1, 2}, {2}, {1, 2}});
  QCOMPARE(f.EventRows(), (QStringList{"1 on 1 1", "2 on 0 NULL", "3 off NULL 1", "4 on 1 NULL"}));
  f.ShowEventList();
  QCOMPARE(f.EventIds(), (QStringList{"4", "3", "2", "1"}));
  f.page.AlarmsGrid->View->setCurrentIndex(f.page.AlarmsGrid->View->model()->index(2, 0));
  f.page.EventsSortByLinkID->click();
  QVERIFY(f.page.EventsSortByLinkID->isChecked());
  QCOMPARE(f.EventIds(), (QStringList{"3", "1", "4", "2"}));
  // The current row stays row 2, wherever it went.
  QCOMPARE(f.page.AlarmsGrid->View->currentIndex().siblingAtColumn(kIdColumn).data().toString(),
           QStringLiteral("2"));
  // A new group tab keeps the order of the button that is down.
  f.page.EventViewPages->setCurrentIndex(0);
  f.page.EventViewPagesChange();
  QCOMPARE(f.EventIds(), (QStringList{"3", "1", "4", "2"}));
  f.page.EventsSortByTimeBtn->click();
  QCOMPARE(f.EventIds(), (QStringList{"4", "3", "2", "1"}));
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
}

void TestEventGrids::groupTabs_data() {
  sortOrders_data();
}

// One tab per group after "Minden esemény"; a group's tab shows its rows only and puts the groups
// on that group, also where two groups share a name; a group gone takes its tab with it.
void TestEventGrids::groupTabs() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  TEventsFixture f(kind);
  const int szint = f.Append(QStringLiteral("EventGroupT"), {{"EventGroup", "Szint"}});
  const int homerseklet = f.Append(QStringLiteral("EventGroupT"), {{"EventGroup", "Hőmérséklet"}});
  const int masik = f.Append(QStringLiteral("EventGroupT"), {{"EventGroup", "Szint"}});
  f.Condition(1, Event(1, szint));
  f.Condition(2, Event(2, homerseklet));
  f.Condition(3, Event(3, masik));
  f.Runs({{1}, {1, 2}, {1, 2, 3}});
  f.ShowEventList();
  QTabBar *tabs = f.page.EventViewPages;
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i)
    captions << tabs->tabText(i);
  QCOMPARE(captions, (QStringList{"Minden esemény", "Szint", "Hőmérséklet", "Szint"}));
  QCOMPARE(f.EventIds(), (QStringList{"3", "2", "1"}));
  TDataSet &groups = f.dm.DataSet(QStringLiteral("EventGroupT"));
  for (const auto &[tab, group, ids] :
       {std::tuple{1, szint, QStringList{"1"}}, {2, homerseklet, {"2"}}, {3, masik, {"3"}}}) {
    tabs->setCurrentIndex(tab);
    QCOMPARE(f.EventIds(), ids);
    QCOMPARE(groups.FieldByName("ID").AsInteger(), group);
    QCOMPARE(f.page.AlarmsGrid->View->model()->index(0, 2).data().toString(),
             groups.FieldByName("EventGroup").AsString());
  }
  // The looked-up start text of the row's condition.
  QCOMPARE(f.page.AlarmsGrid->View->model()->index(0, 10).data().toString(), QString());
  tabs->setCurrentIndex(0);
  QCOMPARE(f.EventIds(), (QStringList{"3", "2", "1"}));

  tabs->setCurrentIndex(3);
  QVERIFY(groups.Locate(QStringLiteral("ID"), masik));
  groups.Delete();
  f.page.EventTabsShow();
  QCOMPARE(tabs->count(), 3);
  QCOMPARE(tabs->currentIndex(), 0);
  QCOMPARE(f.EventIds(), (QStringList{"3", "2", "1"}));
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
}

// Three rows written in one run restart the refresh timer; its one re-query shows them all and
// keeps the current row by its ID. While another page is shown nothing is re-queried. A re-query
// that fails is reported.
void TestEventGrids::refreshAfterTheEngineWrote() {
  TEventsFixture f(QStringLiteral("sqlite"));
  QTimer timer;
  timer.setInterval(200);
  f.Engine().SetViews(std::make_unique<TAlarmViews>(nullptr, nullptr, nullptr, &timer));
  f.Condition(9, Event(9, 1));
  for (int id = 1; id <= 3; ++id)
    f.Condition(id, {{"ExpOn", "V1>0"}, {"StrOn", QStringLiteral("Együtt %1").arg(id)}, {"EventGroupID", 1}});
  f.Runs({{9}});
  timer.stop();
  f.ShowEventList();
  QCOMPARE(f.EventIds(), QStringList{"1"});
  QTableView *view = f.page.AlarmsGrid->View;
  view->setCurrentIndex(view->model()->index(0, 0));
  QSignalSpy requeried(&f.page.EventQ(), &TDataSet::DataChanged);

  f.Runs({{9, 1}});
  QVERIFY(timer.isActive());
  QCOMPARE(timer.interval(), 200);
  QCOMPARE(requeried.count(), 0);
  QCOMPARE(f.EventIds(), QStringList{"1"});
  f.page.EventRefreshTimerTimer(false);
  QCOMPARE(requeried.count(), 0);
  f.page.EventRefreshTimerTimer(true);
  QCOMPARE(requeried.count(), 1);
  QCOMPARE(f.EventIds(), (QStringList{"4", "3", "2", "1"}));
  QCOMPARE(view->currentIndex().siblingAtColumn(kIdColumn).data().toString(), QStringLiteral("1"));
  QVERIFY(view->updatesEnabled());

  f.Data().Exec(QStringLiteral("ALTER TABLE Events RENAME TO EventsGone"));
  f.page.EventRefreshTimerTimer(true);
  QCOMPARE(f.Errors(QStringLiteral("Hiba az események újralekérdezésekor. ")).size(), 1);
  QVERIFY(view->updatesEnabled());
  f.Data().Exec(QStringLiteral("ALTER TABLE EventsGone RENAME TO Events"));
}

// Both grids into .xlsx: every row, names in place of IDs, read back by openpyxl; the name kept in
// the grid's ini section. Onto an existing file only after Yes: No leaves it byte for byte.
void TestEventGrids::excelExport() {
  TEventsFixture f(QStringLiteral("sqlite"));
  f.Login(1);
  const int group = f.Append(QStringLiteral("EventGroupT"), {{"EventGroup", "Szint"}});
  f.Append(QStringLiteral("EventExpT"), {{"EventGroupID", group}, {"ExpOn", "V1>0"}, {"StrOn", "Magas"}});
  f.Condition(1, {{"ExpOn", "V1>0"},
                  {"StrOn", "Magas"},
                  {"AlarmOn", true},
                  {"AlarmOff", true},
                  {"EventOff", true},
                  {"EventGroupID", group}});
  f.Runs({{1}, {}});
  f.ShowEventList();
  QStringList opened;
  QString answer;
  f.page.OpenFile = [&](const QString &file) { opened << file; };
  f.page.AskFileName = [&](const QString &proposed) {
    opened << QStringLiteral("proposed ") + proposed;
    return answer;
  };
  const QString events = f.dir.filePath(QStringLiteral("esemenyek.xlsx"));
  const QString alarms = f.dir.filePath(QStringLiteral("riasztasok"));
  answer = events;
  f.page.ExcelExportBtn->click();
  answer = alarms;
  f.page.RiasztasExcelExportBtn->click();
  QCOMPARE(opened,
           (QStringList{"proposed " + ProgramDir(), events, "proposed " + ProgramDir(), alarms + ".xlsx"}));
  const QStringList eventRows = Workbook(events);
  QCOMPARE(eventRows.size(), 3);
  QCOMPARE(eventRows[0],
           QStringLiteral("Időpont|Esemény|Esemény csoport|Riasztás|Nyugtázva|Nyugtázta|ID|Kezdete|%1")
               .arg(f.dm.Table(QStringLiteral("EventExpT")).TableDef().Find("StrOn")->label));
  QCOMPARE(eventRows[1], QStringLiteral("2024-05-06 10:00:02|Magas hiba rendben!|Szint||||2|1|Magas"));
  QCOMPARE(eventRows[2], QStringLiteral("2024-05-06 10:00:01|Magas|Szint|True|||1|1|Magas"));
  const QStringList alarmRows = Workbook(alarms + QStringLiteral(".xlsx"));
  QCOMPARE(alarmRows.size(), 3);
  QCOMPARE(alarmRows[0], QStringLiteral("Időpont|Üzenet|Riasztás|Nyugta|Felhasználó"));
  QCOMPARE(alarmRows[1], QStringLiteral("2024-05-06 10:00:02|Magas hiba rendben!|False||Kovács"));
  QCOMPARE(alarmRows[2], QStringLiteral("2024-05-06 10:00:01|Magas|True||Kovács"));
  const TIniFile ini(ProgramIniPath());
  QCOMPARE(ini.ReadString(QStringLiteral("EseményListaExcelExport"), QStringLiteral("FileName"), QString()),
           events);
  QCOMPARE(ini.ReadString(QStringLiteral("AlarmListaExcelExport"), QStringLiteral("FileName"), QString()),
           alarms + QStringLiteral(".xlsx"));

  // Again onto the file: asked first.
  opened.clear();
  answer = events;
  const QByteArray before = Bytes(events);
  f.Runs({{1}});
  f.page.EventRefreshTimerTimer(true);
  QStringList questions;
  for (const auto button : {QMessageBox::No, QMessageBox::Yes}) {
    fixture::WhenModal<QMessageBox>([&, button](QMessageBox &box) {
      questions << box.text();
      box.button(button)->click();
    });
    f.page.ExcelExportBtn->click();
    if (button == QMessageBox::No) {
      QCOMPARE(Bytes(events), before);
      QCOMPARE(opened, QStringList{"proposed " + events});
    }
  }
  QCOMPARE(questions, QStringList(2, QStringLiteral("A fájl már létezik. Felülírható?\n") + events));
  QCOMPARE(opened.last(), events);
  QCOMPARE(Workbook(events).size(), 4);
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
}

// "Nyomtat" of the event grid prints in landscape, that of the alarm grid in portrait; Qt PDF reads
// the pages back.
void TestEventGrids::printLandscape() {
  TEventsFixture f(QStringLiteral("sqlite"));
  f.Condition(1, Event(1, 1, true));
  for (int i = 0; i < 60; ++i)
    f.Runs({{1}, {}});
  f.ShowEventList();
  QCOMPARE(f.page.AlarmsGrid->View->model()->rowCount(), 120);
  int previews = 0;
  QString pdf;
  f.page.PrintPreview = [&](QPrinter &printer, const std::function<void(QPrinter *)> &paint) {
    ++previews;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    paint(&printer);
  };
  for (const bool events : {true, false}) {
    pdf = f.dir.filePath(events ? QStringLiteral("esemenyek.pdf") : QStringLiteral("riasztasok.pdf"));
    (events ? f.page.PrintEventViewBtn : f.page.RiasztasNyomtatBtn)->click();
    QPdfDocument doc;
    QCOMPARE(doc.load(pdf), QPdfDocument::Error::None);
    QVERIFY(doc.pageCount() >= (events ? 2 : 1));
    for (int p = 0; p < doc.pageCount(); ++p) {
      const QSizeF size = doc.pagePointSize(p);
      QVERIFY2(events ? size.width() > size.height() : size.width() < size.height(),
               qPrintable(QStringLiteral("page %1: %2 x %3").arg(p).arg(size.width()).arg(size.height())));
    }
  }
  QCOMPARE(previews, 2);
}

// The alarm grid on a wide page: the time whole, the text column over the width the other columns
// leave, and an alarm row of two alarms' texts on its one line, whole, and in its tool tip line by
// line.
void TestEventGrids::textsReadWhole() {
  TEventsFixture f(QStringLiteral("sqlite"));
  const QString two = QStringLiteral("Magas szint a tartályban\r\nMagas a víz hőmérséklete");
  f.Append(QStringLiteral("AlarmsT"), {{"Idopont", f.now}, {"Message2", two}, {"Alarm", true}});
  f.Append(QStringLiteral("AlarmsT"), {{"Idopont", f.now.addSecs(-60)}, {"Message2", "Egy sor"}});
  f.page.resize(1200, 500);
  f.page.show();
  f.page.PageShown(true);
  QTableView *grid = f.page.AlarmGrid;
  QCOMPARE(grid->model()->rowCount(), 2);
  const QModelIndex text = grid->model()->index(0, 2);
  QCOMPARE(text.data().toString(), QStringLiteral("Magas szint a tartályban | Magas a víz hőmérséklete"));
  QCOMPARE(text.data(Qt::ToolTipRole).toString(),
           QStringLiteral("Magas szint a tartályban\nMagas a víz hőmérséklete"));
  const QModelIndex time = grid->model()->index(0, 1);
  const int timeWidth = grid->fontMetrics().horizontalAdvance(time.data().toString());
  QTRY_VERIFY2(grid->columnWidth(1) > timeWidth,
               qPrintable(QStringLiteral("%1 <= %2").arg(grid->columnWidth(1)).arg(timeWidth)));
  QVERIFY(grid->columnWidth(2) > grid->fontMetrics().horizontalAdvance(text.data().toString()));
  // The columns fill the grid.
  int used = 0;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (!grid->isColumnHidden(c))
      used += grid->columnWidth(c);
  QTRY_VERIFY2(used >= grid->viewport()->width() - 2,
               qPrintable(QStringLiteral("%1 of %2").arg(used).arg(grid->viewport()->width())));
  QVERIFY(grid->columnWidth(2) > grid->viewport()->width() / 2);
}

// The desktop has no program for the workbook (its opener fails): the user is told so, with the
// file's place; the file is there.
void TestEventGrids::workbookWithoutAViewer() {
  TEventsFixture f(QStringLiteral("sqlite"));
  f.Append(QStringLiteral("AlarmsT"), {{"Idopont", f.now}, {"Message2", "Magas szint"}, {"Alarm", true}});
  f.page.PageShown(true);
  // The opener as xdg-open answers when nothing handles the type: "the action failed".
  const QString bin = f.dir.filePath(QStringLiteral("bin"));
  QVERIFY(QDir().mkpath(bin));
  QFile opener(bin + QStringLiteral("/xdg-open"));
  QVERIFY(opener.open(QIODevice::WriteOnly));
  opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 4\n");
  opener.close();
  QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.toLocal8Bit() + ':' + path);
  const QString file = f.dir.filePath(QStringLiteral("riasztasok.xlsx"));
  f.page.AskFileName = [&](const QString &) { return file; };
  QString told;
  QTimer watch;
  connect(&watch, &QTimer::timeout, [&] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      told = box->text();
      box->accept();
    }
  });
  watch.start(20);
  f.page.RiasztasExcelExportBtn->click();
  QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 30000);
  qputenv("PATH", path);
  QVERIFY2(told.contains(QStringLiteral("nincs program")) && told.contains(file), qPrintable(told));
  QVERIFY(QFileInfo(file).size() > 0);
}

QTEST_MAIN(TestEventGrids)
#include "tst_eventgrids.moc"
