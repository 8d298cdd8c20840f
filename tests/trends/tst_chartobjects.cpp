// The saved-values chart objects of a map page at run time, over SQLite and PostgreSQL data stores
// with a stepped clock: their reload when the window changes, the "Trend" button, the interval box
// writing the chart's row, and the value cursor reading every line.
#include "ScreensRig.h"

#include "ChartControl.h"
#include "ChartHandlers.h"
#include "DataEditors.h"
#include "LineInterpolation.h"
#include "MemTable.h"
#include "PopupMapForm.h"
#include "Schema.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QDateEdit>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QTabBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>

#include <cmath>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 30));
// The charts' window: 3 hours ("3 óra" of the interval table).
constexpr double kInterval = 0.125;
const QDateTime kStart = kNow.addSecs(-3 * 3600);

struct THost : ITrendsHost {
  QTabBar tabs;
  QWidget panel;
  QStringList errors;
  void WErrorInfo(const QString &text) override { errors << text; }
  QTabBar *GrafikonPages() override { return &tabs; }
  QWidget *GrafikonSetPanel() override { return &panel; }
  QTabWidget *Pages() override { return nullptr; }
  int UserRights() override { return 0; }
  IRecordEditor &RecordEditor() override { std::abort(); }
};

// The chart objects' handlers of the screens, passed to the trends as the main window does.
struct TToTrends : IChartHandlers {
  TTrends *trends = nullptr;
  void ChartControlClick(QWidget *) override {}
  void ChartMouseDown(QWidget *s, Qt::MouseButton b, const QPoint &p) override {
    trends->ChartMouseDown(s, b, p);
  }
  void ChartMouseMove(QWidget *s, const QPoint &p) override { trends->ChartMouseMove(s, p); }
  void ChartMouseUp(QWidget *s, Qt::MouseButton b, const QPoint &p) override {
    trends->ChartMouseUp(s, b, p);
  }
  void ChartMouseLeave(QWidget *s) override { trends->ChartMouseLeave(s); }
  void OnChartScroll(QWidget *) override {}
  void TrendButtonClick(QWidget *s) override { trends->TrendButtonClick(s); }
  void GrafikonIntervallChanged(QWidget *s) override { trends->GrafikonIntervallChanged(s); }
};

// A map page of saved-values charts over a SQLite or PostgreSQL data store, the trends answering
// its charts, and one clock for both.
struct TChartPage {
  TScreensRig rig;
  THost host;
  TTrends trends{rig.dm, host};
  TToTrends handlers;
  int map = 0;
  int var = 0;
  QDateTime now = kNow;

  explicit TChartPage(const QString &kind = QStringLiteral("sqlite")) : rig(kind) {
    rig.OwnBuilders();
    rig.screens.SetClock([this] { return now; });
    trends.Now = [this] { return now; };
    handlers.trends = &trends;
    rig.chartHandlers = &handlers;
    map = rig.AddMap(QStringLiteral("Egy"));
    var = AddVar(QStringLiteral("Hofok"), QStringLiteral("Kazán hőfok"));
  }
  int AddVar(const QString &name, const QString &longName) {
    const int id = rig.AddVar(QStringLiteral("B"), name);
    TDataSet &vs = rig.dm.DataSet(QStringLiteral("ValuesSetsT"));
    vs.Locate(QStringLiteral("ID"), id);
    vs.Edit();
    vs.FieldByName("LongName").SetAsString(longName);
    vs.Post();
    return id;
  }
  TConnection &Data() { return rig.dm.ConnectData; }
  void CreateSaved(int id = 0) {
    Data().Exec(CreateTableSql(TDm::SavedTableDef(id ? id : var, false, false, false), Data().Dialect()));
  }
  // A history row of variable 'id' 'minutes' after the start of the built window.
  void AddRow(double minutes, double value, int id = 0) {
    const TSqlDialect d = Data().Dialect();
    Data().Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                    .arg(QuoteIdent(QStringLiteral("Saved%1").arg(id ? id : var), d),
                         QuoteIdent(QStringLiteral("Idopont"), d), QuoteIdent(QStringLiteral("AValue"), d)),
                {StorageValue(TFieldType::DateTime, kStart.addSecs(std::llround(minutes * 60)), d), value});
  }
  // A saved-values chart 400 × 300 of one line over the first variable; its ID.
  int AddChart(const QVariantMap &columns = {}) {
    QVariantMap all{{"ControlType", "8"}, {"DisplayContent", 3},       {"Width", 400},
                    {"Height", 300},      {"FontName", "DejaVu Sans"}, {"FontSize", 12},
                    {"XDateTime", 1},     {"Intervall", kInterval},    {"CaptionValueMax", "1"},
                    {"Alignment", var}};
    for (auto c = columns.begin(); c != columns.end(); ++c)
      all.insert(c.key(), c.value());
    return rig.AddControl(map, all);
  }
  // The page built, and the data module's ControlsT holding its rows, as after the start.
  void Build() {
    rig.screens.InsertMapControls(1, true);
    rig.mapPages.setCurrentIndex(0);
    TDataSet &controls = rig.Controls();
    if (controls.Active())
      controls.Refresh();
    else
      controls.Open();
  }
  TChartControl *Chart(int id) { return rig.Object<TChartControl>(map, id); }
  // The chart shown and laid out, so that its pixels stand for values.
  static bool Shown(TChartControl *chart) {
    chart->window()->show();
    if (!QTest::qWaitForWindowExposed(chart->window()))
      return false;
    return QTest::qWaitFor([chart] { return chart->chart()->plotArea().width() > 100; }, 10000);
  }
};

// A point as "minutes after the start of the built window=value".
QString PointText(const QPointF &p) {
  return QStringLiteral("%1=%2").arg((p.x() - double(kStart.toMSecsSinceEpoch())) / 60000.0).arg(p.y());
}
QStringList Texts(const QList<QPointF> &points) {
  QStringList out;
  for (const QPointF &p : points)
    out << PointText(p);
  return out;
}

QList<TMyLineSeries *> DataLines(TChartControl *chart) {
  QList<TMyLineSeries *> out;
  for (TMyLineSeries *l : chart->Lines())
    if (l->Typ == 0 && l->Tag == 0)
      out << l;
  return out;
}
// The minimum (0) or maximum (1) marker of a chart; nullptr when there is none.
TMyLineSeries *Marker(TChartControl *chart, int which) {
  QList<TMyLineSeries *> markers;
  for (TMyLineSeries *l : chart->Lines())
    if (l->Typ == 1)
      markers << l;
  return which < markers.size() ? markers[which] : nullptr;
}
int MarkerCount(TChartControl *chart) {
  int n = 0;
  for (TMyLineSeries *l : chart->Lines())
    n += l->Typ == 1;
  return n;
}
TMyLineSeries *Cursor(TChartControl *chart) {
  for (TMyLineSeries *l : chart->Lines())
    if (l->Tag == 3)
      return l;
  return nullptr;
}

QDateTime AxisMin(TChartControl *chart) {
  return qobject_cast<QDateTimeAxis *>(chart->BottomAxis())->min();
}
QDateTime AxisMax(TChartControl *chart) {
  return qobject_cast<QDateTimeAxis *>(chart->BottomAxis())->max();
}

// The viewport point of the chart showing the bottom axis value 'x' and the left axis value 'y'.
QPoint PixelOf(TChartControl *chart, double x, double y) {
  QChart *q = chart->chart();
  const QRectF plot = q->plotArea();
  const double x0 = double(AxisMin(chart).toMSecsSinceEpoch()),
               x1 = double(AxisMax(chart).toMSecsSinceEpoch());
  const double y0 = chart->LeftAxis()->min(), y1 = chart->LeftAxis()->max();
  const QPointF at(plot.left() + (x - x0) / (x1 - x0) * plot.width(),
                   plot.top() + (y1 - y) / (y1 - y0) * plot.height());
  return chart->mapFromScene(q->mapToScene(at));
}
double Minutes(double m) {
  return double(kStart.addSecs(std::llround(m * 60)).toMSecsSinceEpoch());
}

} // namespace

class TestChartObjects : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void reload_data();
  void reload();
  void intervalBox();
  void trendButton();
  void readFailures();
  void lastVariableRepeated();
  void cursor();
  void cursorOnThinnedLine();
};

void TestChartObjects::reload_data() {
  QTest::addColumn<QString>("kind");
  // The start picked (seconds after the built window's start), the "Trend" button, and the clock
  // (minutes after the first build).
  QTest::addColumn<int>("startSecs");
  QTest::addColumn<bool>("pressed");
  QTest::addColumn<int>("later");
  // Rows as "minutes after the built window's start=value".
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QStringList>("points");
  QTest::addColumn<QString>("min");
  QTest::addColumn<QString>("max");
  for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
    const QByteArray k = kind.toLatin1() + ": ";
    QTest::newRow(k + "no anchor: the window's first row starts the line")
        << kind << 0 << false << 0 << QStringList{"10=7", "20=1", "200=5"}
        << QStringList{"10=7", "20=1", "180=1"} << "20=1"
        << "10=7";
    QTest::newRow(k + "an empty window without an anchor: no end point, no markers")
        << kind << 0 << false << 0 << QStringList{"200=5"} << QStringList{} << QString() << QString();
    QTest::newRow(k + "released: the window ends at start + interval, to the minute")
        << kind << 45 << false << 0 << QStringList{"-30=2", "10=3", "180.5=9", "200=8"}
        << QStringList{"-30=2", "10=3", "180.75=3"} << "-30=2"
        << "10=3";
    QTest::newRow(k + "pressed: no end bound, the window from now - interval")
        << kind << 0 << true << 60 << QStringList{"30=2", "100=3", "250=9"}
        << QStringList{"30=2", "100=3", "240=9", "250=9"} << "30=2"
        << "250=9";
    // Both anchor rows are read (the lower sets the minimum); the drawing keeps the later.
    QTest::newRow(k + "every row at the anchor's time")
        << kind << 0 << false << 0 << QStringList{"-10=4", "-10=6", "5=5"}
        << QStringList{"-10=6", "5=5", "180=5"} << "-10=4"
        << "-10=6";
  }
}

// A picker's change reloads the lines for the window from the pickers' time (from now - interval
// while "Trend" is down), sets the bottom axis to 2 minutes past the window's end, and makes the
// markers again.
void TestChartObjects::reload() {
  QFETCH(QString, kind);
  QFETCH(int, startSecs);
  QFETCH(bool, pressed);
  QFETCH(int, later);
  QFETCH(QStringList, rows);
  QFETCH(QStringList, points);
  QFETCH(QString, min);
  QFETCH(QString, max);
  TARVINDO_NEED_BACKEND(kind);
  TChartPage page(kind);
  page.CreateSaved();
  const int id = page.AddChart();
  page.Build();
  for (const QString &r : rows)
    page.AddRow(r.section('=', 0, 0).toDouble(), r.section('=', 1).toDouble());
  TChartControl *chart = page.Chart(id);
  QVERIFY(chart && chart->TrendButton);
  chart->TrendButton->setChecked(pressed);
  page.now = kNow.addSecs(later * 60);
  const QDateTime start = pressed ? page.now.addSecs(-3 * 3600) : kStart.addSecs(startSecs);
  // The operator's time: the picker's own signal reaches the trends.
  chart->SetPickers(kStart.addSecs(startSecs).addSecs(-60));
  chart->TimeSetting->setTime(kStart.addSecs(startSecs).time());

  QCOMPARE(Texts(DataLines(chart).front()->points()), points);
  QCOMPARE(MarkerCount(chart), 2);
  QCOMPARE(Texts(Marker(chart, 0)->points()), min.isEmpty() ? QStringList() : QStringList{min});
  QCOMPARE(Texts(Marker(chart, 1)->points()), max.isEmpty() ? QStringList() : QStringList{max});
  QCOMPARE(AxisMin(chart), start);
  QCOMPARE(AxisMax(chart), start.addSecs(3 * 3600 + 120));
  QCOMPARE(QDateTime(chart->DateSetting->date(), chart->TimeSetting->time()), start);
  QVERIFY2(page.host.errors.isEmpty(), qPrintable(page.host.errors.join('\n')));
}

// The interval box: its value goes into the chart's row of the project, and with "Trend" down
// the window starts at now - the new interval; on a trend popup only the popup's copy changes.
void TestChartObjects::intervalBox() {
  TChartPage page;
  page.CreateSaved();
  for (auto [m, v] : {std::pair{-200.0, 1.0}, {-100.0, 2.0}, {10.0, 3.0}})
    page.AddRow(m, v);
  const int id = page.AddChart();
  page.Build();
  TChartControl *chart = page.Chart(id);
  QVERIFY(chart && chart->TrendButton->isChecked());
  QCOMPARE(Texts(DataLines(chart).front()->points()), (QStringList{"-100=2", "10=3", "180=3"}));
  const int row = chart->IntervallCombo->RowOfKey(0.25);
  QVERIFY(row >= 0);
  chart->IntervallCombo->setCurrentIndex(row);
  emit chart->IntervallCombo->activated(row);
  QCOMPARE(page.rig.Column(id, "Intervall").toDouble(), 0.25);
  const QDateTime start = kNow.addSecs(-6 * 3600);
  QCOMPARE(QDateTime(chart->DateSetting->date(), chart->TimeSetting->time()), start);
  QCOMPARE(AxisMin(chart), start);
  QCOMPARE(AxisMax(chart), kNow.addSecs(120));
  QCOMPARE(Texts(DataLines(chart).front()->points()), (QStringList{"-200=1", "-100=2", "10=3", "180=3"}));
  QCOMPARE(chart->IntervalDays(), std::optional<double>(0.25));
  QVERIFY2(page.host.errors.isEmpty(), qPrintable(page.host.errors.join('\n')));

  // A trend popup of the variable beside a map chart whose row has the variable's ID.
  page.rig.dm.Connection.Exec(QStringLiteral("UPDATE Controls SET ID = ? WHERE ID = ?"), {page.var, id});
  page.rig.Controls().Refresh();
  page.rig.screens.TScreens::PopupMap(true, page.var);
  TPopupMapForm *popup = page.rig.popups.value(0);
  QVERIFY(popup && popup->Grafikon);
  auto *popupChart = qobject_cast<TChartControl *>(popup->Chart.data());
  QVERIFY(popupChart && popupChart->IntervallCombo);
  const int day = popupChart->IntervallCombo->RowOfKey(2.0);
  QVERIFY(day >= 0);
  popupChart->IntervallCombo->setCurrentIndex(day);
  emit popupChart->IntervallCombo->activated(day);
  QCOMPARE(popup->ControlsT->FieldByName("Intervall").AsFloat(), 2.0);
  QCOMPARE(page.rig.Column(page.var, "Intervall").toDouble(), 0.25);
  QCOMPARE(AxisMin(popupChart), kNow.addDays(-2));
  QVERIFY2(page.host.errors.isEmpty(), qPrintable(page.host.errors.join('\n')));
  popup->close();
}

// "Trend": released, nothing moves; pressed, the lines are read again from now - interval with
// neither anchor nor end point, while the axis and the markers stay.
void TestChartObjects::trendButton() {
  TChartPage page;
  page.CreateSaved();
  for (auto [m, v] : {std::pair{-60.0, 1.0}, {-20.0, 2.0}, {10.0, 3.0}, {50.0, 4.0}, {200.0, 5.0}})
    page.AddRow(m, v);
  const int id = page.AddChart();
  page.Build();
  TChartControl *chart = page.Chart(id);
  TMyLineSeries *line = DataLines(chart).front();
  const QStringList built = Texts(line->points());
  QTest::mouseClick(chart->TrendButton, Qt::LeftButton);
  QVERIFY(!chart->TrendButton->isChecked());
  QCOMPARE(Texts(line->points()), built);
  QCOMPARE(chart->TimeSetting->time(), kStart.time());

  // An earlier window, then "Trend" half an hour later.
  chart->TimeSetting->setTime(kStart.addSecs(-3600).time());
  QCOMPARE(Texts(line->points()), (QStringList{"-60=1", "-20=2", "10=3", "50=4", "120=4"}));
  const QStringList markers = Texts(Marker(chart, 0)->points()) + Texts(Marker(chart, 1)->points());
  page.now = kNow.addSecs(30 * 60);
  QTest::mouseClick(chart->TrendButton, Qt::LeftButton);
  QVERIFY(chart->TrendButton->isChecked());
  QCOMPARE(QDateTime(chart->DateSetting->date(), chart->TimeSetting->time()), kStart.addSecs(30 * 60));
  QCOMPARE(Texts(line->points()), (QStringList{"50=4", "200=5"}));
  QCOMPARE(AxisMin(chart), kStart.addSecs(-3600));
  QCOMPARE(Texts(Marker(chart, 0)->points()) + Texts(Marker(chart, 1)->points()), markers);
  QVERIFY2(page.host.errors.isEmpty(), qPrintable(page.host.errors.join('\n')));
}

// A missing history table: the reload tells the anchor's failure with the variable, the "Trend"
// button says nothing; a missing picker is told by both and nothing is read.
void TestChartObjects::readFailures() {
  TChartPage page;
  const int id = page.AddChart();
  page.Build();
  TChartControl *chart = page.Chart(id);
  page.rig.reports.clear();
  chart->TimeSetting->setTime(QTime(9, 0));
  QCOMPARE(page.host.errors.size(), 2);
  QVERIFY2(page.host.errors[0].startsWith(QStringLiteral("Grafikon query hiba: ")),
           qPrintable(page.host.errors[0]));
  QCOMPARE(page.host.errors[1], QStringLiteral("Nem mentett változó! ID:%1  Kazán hőfok").arg(page.var));
  QVERIFY(DataLines(chart).front()->points().isEmpty());
  page.host.errors.clear();
  chart->TrendButton->setChecked(false);
  QTest::mouseClick(chart->TrendButton, Qt::LeftButton);
  QVERIFY(page.host.errors.isEmpty());

  page.CreateSaved();
  page.AddRow(10, 1);
  delete chart->DateSetting.data();
  chart->TimeSetting->setTime(QTime(10, 0));
  QTest::mouseClick(chart->TrendButton, Qt::LeftButton);
  QTest::mouseClick(chart->TrendButton, Qt::LeftButton);
  const QString missing = QStringLiteral("A dátum vagy az idő beállító komponens nem található!");
  QCOMPARE(page.host.errors, (QStringList{missing, missing, missing}));
  QVERIFY(DataLines(chart).front()->points().isEmpty());
}

// The lines walk the variable table from the first variable without the block rule; past the
// table's end the last variable stands for the rest.
void TestChartObjects::lastVariableRepeated() {
  TChartPage page;
  page.CreateSaved();
  page.AddRow(10, 1);
  const int other = page.rig.AddVar(QStringLiteral("C"), QStringLiteral("Nyomás"));
  page.CreateSaved(other);
  page.AddRow(20, 7, other);
  // The started project's own variables would follow them.
  page.rig.dm.Connection.Exec(QStringLiteral("DELETE FROM ValuesSets WHERE ID NOT IN (?, ?)"),
                              {page.var, other});
  page.rig.dm.DataSet(QStringLiteral("ValuesSetsT")).Refresh();
  const int id = page.AddChart({{"CaptionValueMax", "3"}, {"VarsInBlock", 1}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  QCOMPARE(DataLines(chart).size(), 3);
  chart->TrendButton->setChecked(false);
  chart->SetPickers(kStart.addSecs(-60));
  chart->TimeSetting->setTime(kStart.time());
  const QList<TMyLineSeries *> lines = DataLines(chart);
  QCOMPARE(Texts(lines[0]->points()), (QStringList{"10=1", "180=1"}));
  QCOMPARE(Texts(lines[1]->points()), (QStringList{"20=7", "180=7"}));
  QCOMPARE(Texts(lines[2]->points()), (QStringList{"20=7", "180=7"}));
  QCOMPARE(page.rig.dm.DataSet(QStringLiteral("ValuesSetsT")).FieldByName("ID").AsInteger(), other);
  QVERIFY2(page.host.errors.isEmpty(), qPrintable(page.host.errors.join('\n')));
}

// The cursor: a press in the plot draws it at the pointer, from the left axis's minimum through
// each line's value, kept out of the legend; a drag moves it within the axis; a press outside the
// plot or the pointer leaving takes it away; the next press makes a new one.
void TestChartObjects::cursor() {
  TChartPage page;
  page.CreateSaved();
  for (auto [m, v] : {std::pair{-10.0, 10.0}, {60.0, 20.0}, {120.0, 40.0}})
    page.AddRow(m, v);
  const int other = page.rig.AddVar(QStringLiteral("C"), QStringLiteral("Nyomás"));
  page.CreateSaved(other);
  page.AddRow(0, 5, other);
  const int id = page.AddChart({{"CaptionValueMax", "2"}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  QVERIFY(TChartPage::Shown(chart));
  const double mid = (chart->LeftAxis()->min() + chart->LeftAxis()->max()) / 2;

  QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, PixelOf(chart, Minutes(90), mid));
  TMyLineSeries *cursor = Cursor(chart);
  QVERIFY(cursor && page.trends.MoveGrafikon);
  QCOMPARE(page.trends.MoveGrafikonCount, 2);
  QCOMPARE(cursor->count(), 3);
  const double x = cursor->at(0).x();
  QVERIFY(std::abs(x - Minutes(90)) < 60000);
  QCOMPARE(cursor->at(0).y(), chart->LeftAxis()->min());
  QCOMPARE(cursor->at(1).y(), 20 + 20 * (x - Minutes(60)) / (Minutes(120) - Minutes(60)));
  QCOMPARE(cursor->at(2).y(), 5.0);
  QCOMPARE(cursor->PointLabels.value(0), QDateTime::fromMSecsSinceEpoch(qint64(x)).toString("hh:mm"));
  QVERIFY(cursor->MarkEveryPoint);
  QCOMPARE(cursor->Mark.ArrowLength, -32);
  for (QLegendMarker *m : chart->chart()->legend()->markers(cursor))
    QVERIFY(!m->isVisible());

  // Dragged past the right end: at the axis's end.
  page.trends.ChartMouseMove(chart, PixelOf(chart, Minutes(400), mid));
  QCOMPARE(cursor->at(0).x(), double(AxisMax(chart).toMSecsSinceEpoch()));
  page.trends.ChartMouseUp(chart, Qt::LeftButton, PixelOf(chart, Minutes(30), mid));
  QVERIFY(!page.trends.MoveGrafikon);
  QVERIFY(std::abs(cursor->at(0).x() - Minutes(30)) < 60000);
  // Without a drag the pointer moves nothing.
  page.trends.ChartMouseMove(chart, PixelOf(chart, Minutes(100), mid));
  QVERIFY(std::abs(cursor->at(0).x() - Minutes(30)) < 60000);

  // A press on the bottom axis's labels.
  QPointer<TMyLineSeries> gone(cursor);
  QTest::mousePress(chart->viewport(), Qt::LeftButton, {},
                    PixelOf(chart, Minutes(90), chart->LeftAxis()->min()) + QPoint(0, 20));
  QVERIFY(!gone);
  QVERIFY(!Cursor(chart));
  QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, PixelOf(chart, Minutes(90), mid));
  QVERIFY(Cursor(chart));
  page.trends.ChartMouseLeave(chart);
  QVERIFY(!Cursor(chart));
  // A chart whose row is gone reads its first line.
  page.rig.dm.Connection.Exec(QStringLiteral("DELETE FROM Controls"));
  page.rig.Controls().Refresh();
  QTest::mousePress(chart->viewport(), Qt::LeftButton, {}, PixelOf(chart, Minutes(90), mid));
  QCOMPARE(page.trends.MoveGrafikonCount, 1);
  QCOMPARE(Cursor(chart)->count(), 2);
}

// A line of thousands of rows is drawn thinned; the cursor reads it from its raw points, as the
// line through every row of the window gives it.
void TestChartObjects::cursorOnThinnedLine() {
  TChartPage page;
  page.CreateSaved();
  const QString first = kStart.addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  page.Data().Exec(
      QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 4999) "
                     "INSERT INTO Saved%1 (Idopont, AValue) SELECT strftime('%Y-%m-%d %H:%M:%f', ?, "
                     "'+' || (2 * i) || ' seconds'), (i * 7919 % 1000) / 10.0 FROM s")
          .arg(page.var),
      {first});
  const int id = page.AddChart();
  page.Build();
  TChartControl *chart = page.Chart(id);
  TMyLineSeries *line = DataLines(chart).front();
  QCOMPARE(line->KeptPoints().size(), 5001);
  QVERIFY(line->count() <= TMyLineSeries::kMaxDrawnPoints);
  QList<QPointF> rows;
  for (int i = 0; i < 5000; ++i)
    rows << QPointF(double(kStart.addSecs(1 + 2 * i).toMSecsSinceEpoch()), (i * 7919 % 1000) / 10.0);
  rows << QPointF(double(kNow.toMSecsSinceEpoch()), rows.constLast().y());
  QVERIFY(TChartPage::Shown(chart));
  const double mid = (chart->LeftAxis()->min() + chart->LeftAxis()->max()) / 2;
  for (double m : {17.3, 95.0, 151.7}) {
    page.trends.ChartMouseDown(chart, Qt::LeftButton, PixelOf(chart, Minutes(m), mid));
    TMyLineSeries *cursor = Cursor(chart);
    QVERIFY(cursor);
    const double x = cursor->at(0).x();
    QCOMPARE(cursor->at(1).y(), InterpolateLineSeries(rows, x, false, false));
  }
}

QTEST_MAIN(TestChartObjects)
#include "tst_chartobjects.moc"
