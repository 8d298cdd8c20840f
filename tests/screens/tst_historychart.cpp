// History charts (DisplayContent 3) on a map page: their lines read from the history tables of a
// SQLite or PostgreSQL data store, the minimum and maximum markers, the controls over the chart,
// and the history saving moving a chart in live mode under a stepped clock.
#include "ScreensRig.h"

#include "ChartControl.h"
#include "ChartHandlers.h"
#include "DataEditors.h"
#include "History.h"
#include "MemTable.h"
#include "Schema.h"

#include <QDateEdit>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QPainter>
#include <QTimeEdit>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 30));
// The charts' window: 3 hours ("3 óra" of the interval table).
constexpr double kInterval = 0.125;
const QDateTime kStart = kNow.addSecs(-3 * 3600);

// The chart handlers' calls, each as its name and the sender's name.
struct TRecordingHandlers : IChartHandlers {
  QStringList calls;
  void ChartControlClick(QWidget *) override {}
  void ChartMouseDown(QWidget *, Qt::MouseButton, const QPoint &) override {}
  void ChartMouseMove(QWidget *, const QPoint &) override {}
  void ChartMouseUp(QWidget *, Qt::MouseButton, const QPoint &) override {}
  void ChartMouseLeave(QWidget *) override {}
  void OnChartScroll(QWidget *) override {}
  void TrendButtonClick(QWidget *s) override { calls << "TrendButtonClick " + s->objectName(); }
  void GrafikonIntervallChanged(QWidget *s) override {
    calls << "GrafikonIntervallChanged " + s->objectName();
  }
};

// A map page over a SQLite or PostgreSQL data store with one variable and a stepped clock.
struct THistoryPage {
  TScreensRig rig;
  int map = 0;
  int var = 0;
  QDateTime now = kNow;
  TRecordingHandlers handlers;

  explicit THistoryPage(const QString &kind = QStringLiteral("sqlite")) : rig(kind) {
    rig.OwnBuilders();
    rig.screens.SetClock([this] { return now; });
    rig.chartHandlers = &handlers;
    map = rig.AddMap(QStringLiteral("Egy"));
    var = rig.AddVar(QStringLiteral("B"), QStringLiteral("Hofok"));
    TDataSet &vs = rig.dm.DataSet(QStringLiteral("ValuesSetsT"));
    vs.Locate(QStringLiteral("ID"), var);
    vs.Edit();
    vs.FieldByName("LongName").SetAsString(QStringLiteral("Kazán hőfok"));
    vs.Post();
  }
  TConnection &Data() { return rig.dm.ConnectData; }
  void CreateSaved() {
    const QString sql = CreateTableSql(TDm::SavedTableDef(var, false, false, false), Data().Dialect());
    Data().Exec(sql);
  }
  // A history row 'minutes' after the start of the window (negative: before it); an empty value
  // is a row without one.
  void AddRow(int minutes, const QVariant &value) {
    const TSqlDialect d = Data().Dialect();
    Data().Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                    .arg(QuoteIdent(QStringLiteral("Saved%1").arg(var), d),
                         QuoteIdent(QStringLiteral("Idopont"), d), QuoteIdent(QStringLiteral("AValue"), d)),
                {StorageValue(TFieldType::DateTime, kStart.addSecs(minutes * 60), d),
                 value.isValid() ? value : QVariant(QMetaType(QMetaType::Double))});
  }
  // A history chart 400 × 300 of one line; its ID.
  int AddChart(const QVariantMap &columns = {}) {
    QVariantMap all{{"ControlType", "8"}, {"DisplayContent", 3},       {"Width", 400},
                    {"Height", 300},      {"FontName", "DejaVu Sans"}, {"FontSize", 12},
                    {"XDateTime", 1},     {"Intervall", kInterval},    {"CaptionValueMax", "1"},
                    {"Alignment", var}};
    for (auto c = columns.begin(); c != columns.end(); ++c)
      all.insert(c.key(), c.value());
    return rig.AddControl(map, all);
  }
  void Build() {
    rig.screens.InsertMapControls(1, true);
    rig.mapPages.setCurrentIndex(0);
  }
  TChartControl *Chart(int id) { return rig.Object<TChartControl>(map, id); }
};

// A point as "minutes after the start=value".
QString PointText(const QPointF &p) {
  return QStringLiteral("%1=%2").arg((qint64(p.x()) - kStart.toMSecsSinceEpoch()) / 60000).arg(p.y());
}

QStringList PointsOf(const QXYSeries *s) {
  QStringList out;
  for (const QPointF &p : s->points())
    out << PointText(p);
  return out;
}

// The minimum (0) or maximum (1) marker of a chart.
TMyLineSeries *Marker(TChartControl *chart, int which) {
  QList<TMyLineSeries *> markers;
  for (TMyLineSeries *l : chart->Lines())
    if (l->Typ == 1)
      markers << l;
  return which < markers.size() ? markers[which] : nullptr;
}

// THistory's charts: the screens' trend charts, as the main window hands them on.
struct TScreensCharts : THistoryChartsStandIn {
  explicit TScreensCharts(TScreens &screens) : screens(screens) {}
  QList<TMapChart> TrendMapControls() override { return screens.TrendMapControls(); }
  TFound FindControlByID(int id) override {
    QWidget *control = screens.FindControlByID(id);
    return {control != nullptr, dynamic_cast<ITrendChart *>(control)};
  }
  TScreens &screens;
};

struct TMapShownHost : IHistoryHost {
  void ShowSaveAdatLabel(bool) override {}
  bool GrafikonTabShown() const override { return false; }
  bool TerkepTabShown() const override { return true; }
  void ChooseSavingPc() override {}
};

} // namespace

class TestHistoryChart : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void loadsHistory_data();
  void loadsHistory();
  void neverSavedVariable_data();
  void neverSavedVariable();
  void markersOfFirstLine();
  void historyLineWindow();
  void controlsPlaced_data();
  void controlsPlaced();
  void trendChartInterface();
  void historySavingMovesLiveChart();
};

void TestHistoryChart::loadsHistory_data() {
  QTest::addColumn<QString>("kind");
  // Rows as "minutes after the start=value" (an empty value: a row without one).
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<QStringList>("points");
  QTest::addColumn<QString>("min");
  QTest::addColumn<QString>("max");
  for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("pg")}) {
    const QByteArray k = kind.toLatin1() + ": ";
    QTest::newRow(k + "the last row before the start, the rows after it, now")
        << kind << QStringList{"-600=8", "-120=3", "10=7", "20=1", "30=7"}
        << QStringList{"-120=3", "10=7", "20=1", "30=7", "180=7"} << "20=1"
        << "10=7";
    QTest::newRow(k + "equal lowest: the latest; equal highest: the first")
        << kind << QStringList{"-60=2", "5=2", "6=9", "7=9", "8=2"}
        << QStringList{"-60=2", "5=2", "6=9", "7=9", "8=2", "180=2"} << "8=2"
        << "6=9";
    QTest::newRow(k + "a single row before the start")
        << kind << QStringList{"-30=4"} << QStringList{"-30=4", "180=4"} << "-30=4"
        << "-30=4";
    QTest::newRow(k + "a row at the start")
        << kind << QStringList{"0=5", "1=6"} << QStringList{"0=5", "1=6", "180=6"} << "0=5"
        << "1=6";
    QTest::newRow(k + "rows without a value draw nothing")
        << kind << QStringList{"-5=", "2=3", "4="} << QStringList{"2=3", "180=3"} << "2=3"
        << "2=3";
    QTest::newRow(k + "no rows") << kind << QStringList{} << QStringList{} << QString() << QString();
  }
}

// The rows read for a line, the final point, and the markers of the lowest and highest value.
void TestHistoryChart::loadsHistory() {
  QFETCH(QString, kind);
  QFETCH(QStringList, rows);
  QFETCH(QStringList, points);
  QFETCH(QString, min);
  QFETCH(QString, max);
  TARVINDO_NEED_BACKEND(kind);
  THistoryPage page(kind);
  page.CreateSaved();
  for (const QString &r : rows) {
    const QString value = r.section('=', 1);
    page.AddRow(r.section('=', 0, 0).toInt(), value.isEmpty() ? QVariant() : QVariant(value.toDouble()));
  }
  const int id = page.AddChart();
  page.Build();
  TChartControl *chart = page.Chart(id);
  QVERIFY(chart);
  QCOMPARE(PointsOf(chart->Lines().front()), points);
  QCOMPARE(PointsOf(Marker(chart, 0)), min.isEmpty() ? QStringList() : QStringList{min});
  QCOMPARE(PointsOf(Marker(chart, 1)), max.isEmpty() ? QStringList() : QStringList{max});
  QVERIFY2(page.rig.reports.isEmpty(), qPrintable(page.rig.reports.join('\n')));
}

void TestHistoryChart::neverSavedVariable_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

// A variable without a history table: the read's failure and the variable named, an empty line,
// and the chart built on.
void TestHistoryChart::neverSavedVariable() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  THistoryPage page(kind);
  const int id = page.AddChart();
  page.Build();
  TChartControl *chart = page.Chart(id);
  QVERIFY(chart);
  QCOMPARE(chart->SeriesCount(), 1);
  QCOMPARE(chart->Lines().front()->count(), 0);
  QCOMPARE(Marker(chart, 0)->count(), 0);
  QVERIFY(chart->TrendButton);
  QCOMPARE(page.rig.reports.size(), 2);
  QVERIFY2(page.rig.reports[0].startsWith(QStringLiteral("Grafikon query hiba: ")),
           qPrintable(page.rig.reports[0]));
  QCOMPARE(page.rig.reports[1], QStringLiteral("Nem mentett változó! ID:%1  Kazán hőfok").arg(page.var));
}

// The markers: the first line's only, in their colours, labelled with the values, against the top
// axis (with the bottom axis's limits) and the right axis, not in the legend.
void TestHistoryChart::markersOfFirstLine() {
  THistoryPage page;
  page.CreateSaved();
  page.AddRow(-10, 3.0);
  page.AddRow(20, 1.2345);
  page.AddRow(60, 7.5);
  const int id = page.AddChart({{"CaptionValueMax", "2"}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  QVERIFY(chart);
  int markers = 0;
  for (TMyLineSeries *l : chart->Lines())
    markers += l->Typ == 1;
  QCOMPARE(markers, 2);
  struct TExpected {
    QColor color;
    QString label;
    QString point;
    int arrow;
  };
  // Below the minimum, above the maximum.
  const TExpected expected[] = {
      {QColor(0x00, 0x80, 0x00), QStringLiteral("Min: 1.235"), QStringLiteral("20=1.2345"), -32},
      {QColor(0x00, 0x00, 0x80), QStringLiteral("Max: 7.5"), QStringLiteral("60=7.5"), 32}};
  for (int i = 0; i < 2; ++i) {
    TMyLineSeries *m = Marker(chart, i);
    QCOMPARE(m->Tag, 2);
    QCOMPARE(m->pen().color(), expected[i].color);
    QCOMPARE(m->pen().width(), 3);
    QCOMPARE(m->Mark.Text, expected[i].label);
    QCOMPARE(m->Mark.ArrowLength, expected[i].arrow);
    QCOMPARE(m->Mark.Back, QColor(0xA6, 0xCA, 0xF0, 204));
    QCOMPARE(PointsOf(m), QStringList{expected[i].point});
    QVERIFY(m->attachedAxes().contains(chart->TopAxis()));
    QVERIFY(m->attachedAxes().contains(static_cast<QAbstractAxis *>(chart->RightAxis())));
    for (QLegendMarker *lm : chart->chart()->legend()->markers(m))
      QVERIFY(!lm->isVisible());
  }
  auto *bottom = qobject_cast<QDateTimeAxis *>(chart->BottomAxis());
  auto *top = qobject_cast<QDateTimeAxis *>(chart->TopAxis());
  QVERIFY(top);
  QCOMPARE(top->min(), bottom->min());
  QCOMPARE(top->max(), bottom->max());
  QCOMPARE(bottom->min(), kStart);
  // Without value limits the value axes fit the line (they stayed at 0 .. 1 once).
  for (QValueAxis *axis : {chart->LeftAxis(), chart->RightAxis()})
    QVERIFY2(axis->min() <= 1.2345 && axis->max() >= 7.5 && axis->max() < 20,
             qPrintable(QStringLiteral("%1 .. %2").arg(axis->min()).arg(axis->max())));
  // Drawn with its one-point markers and their marks: each a framed sky-blue label at the end of
  // an arrow, below the minimum and above the maximum.
  page.rig.mapPages.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page.rig.mapPages));
  // The axes take their ranges once the chart is laid out.
  const auto inPlot = [chart](TMyLineSeries *m) {
    const QRectF plot = chart->chart()->plotArea().adjusted(-1, -1, 1, 1);
    return plot.contains(chart->chart()->mapToPosition(m->at(0), m));
  };
  QTRY_VERIFY_WITH_TIMEOUT(inPlot(Marker(chart, 0)) && inPlot(Marker(chart, 1)), 10000);
  QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  chart->render(&painter);
  painter.end();
  const auto skyBlueIn = [&image](const QRect &r) {
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
      for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x) {
        const QColor px = image.pixelColor(x, y);
        n +=
            qAbs(px.red() - 184) <= 12 && qAbs(px.green() - 213) <= 12 && qAbs(px.blue() - 243) <= 12 ? 1 : 0;
      }
    return n;
  };
  for (int i = 0; i < 2; ++i) {
    TMyLineSeries *m = Marker(chart, i);
    const QPoint at =
        chart->mapFromScene(chart->chart()->mapToScene(chart->chart()->mapToPosition(m->at(0), m)));
    const QRect beyond =
        i == 0 ? QRect(at.x() - 40, at.y() + 32, 80, 24) : QRect(at.x() - 40, at.y() - 56, 80, 24);
    const QRect behind =
        i == 0 ? QRect(at.x() - 40, at.y() - 56, 80, 24) : QRect(at.x() - 40, at.y() + 32, 80, 24);
    QVERIFY2(skyBlueIn(beyond) > 40,
             qPrintable(QStringLiteral("marker %1 at %2, %3").arg(i).arg(at.x()).arg(at.y())));
    QCOMPARE(skyBlueIn(behind), 0);
    // The arrow between, in the marker's colour.
    bool arrow = false;
    for (int y = 10; y < 30 && !arrow; ++y)
      for (int dx = -1; dx <= 1 && !arrow; ++dx) {
        const QColor px = image.pixelColor(at.x() + dx, at.y() + (i == 0 ? y : -y));
        arrow = i == 0 ? px.green() > px.red() + 40 && px.green() > px.blue() + 40
                       : px.blue() > px.red() + 40 && px.blue() > px.green() + 40;
      }
    if (!arrow)
      image.save(QStringLiteral("markers.png"));
    QVERIFY2(arrow, qPrintable(QStringLiteral("marker %1").arg(i)));
  }
}

// A history line keeps the newest point before its window, so that it starts at the left edge; a
// line whose window the operator chose drops nothing.
void TestHistoryChart::historyLineWindow() {
  auto xs = [](const TMyLineSeries &l) {
    QList<double> out;
    for (const QPointF &p : l.points())
      out << p.x();
    return out;
  };
  TMyLineSeries line;
  line.SetWindow(10000);
  line.KeepLeadIn = true;
  line.AddXYs({{0, 1}, {5000, 2}, {12000, 3}});
  QCOMPARE(xs(line), (QList<double>{0, 5000, 12000}));
  line.AddXY(16000, 4);
  QCOMPARE(xs(line), (QList<double>{5000, 12000, 16000}));
  line.Trims = false;
  line.AddXY(40000, 5);
  QCOMPARE(xs(line), (QList<double>{5000, 12000, 16000, 40000}));
  // A live line drops every point before its window.
  TMyLineSeries live;
  live.SetWindow(10000);
  live.AddXYs({{0, 1}, {5000, 2}, {12000, 3}});
  QCOMPARE(xs(live), (QList<double>{5000, 12000}));
}

void TestHistoryChart::controlsPlaced_data() {
  QTest::addColumn<QString>("title");
  QTest::newRow("without a title") << QString();
  QTest::newRow("with a title") << QStringLiteral("Kazán");
}

// Names, tags, hints and places of the pickers, the button and the chooser, and the button and
// chooser kept at the right edge when the chart grows.
void TestHistoryChart::controlsPlaced() {
  QFETCH(QString, title);
  THistoryPage page;
  const int id = page.AddChart({{"Fejlec", title}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  QVERIFY(chart);
  const QString n = QString::number(id);
  auto *date = chart->findChild<QDateEdit *>("DateSetting_" + n);
  auto *time = chart->findChild<QTimeEdit *>("TimeSetting_" + n);
  auto *button = chart->findChild<QToolButton *>("TrendButton_" + n);
  auto *combo = chart->findChild<TLookupCombo *>("IntervallCombo_" + n);
  QVERIFY(date && time && button && combo);
  QCOMPARE(date->date(), kStart.date());
  QCOMPARE(time->time(), kStart.time());
  QCOMPARE(Tag(date), id);
  QCOMPARE(Tag(time), id);
  QCOMPARE(date->toolTip(), QStringLiteral("Kezdő dátum"));
  QCOMPARE(time->toolTip(), QStringLiteral("Kezdő idő"));
  QVERIFY(button->toolTip().startsWith(QStringLiteral("Ha be van nyomva")));
  QVERIFY(combo->toolTip().startsWith(QStringLiteral("A grafikonon kijelzett")));
  QCOMPARE(date->font().pointSize(), 9);
  QCOMPARE(button->text(), QStringLiteral("Trend"));
  QVERIFY(button->isCheckable() && button->isChecked());
  QCOMPARE(combo->maxVisibleItems(), 16);
  QCOMPARE(combo->currentText(), QStringLiteral("3 óra"));

  const int h = time->height();
  QCOMPARE(date->geometry(), QRect(4, 4, 100, date->height()));
  QCOMPARE(button->geometry(), QRect(400 - 4 - 56, 4, 56, h));
  if (title.isEmpty()) {
    QCOMPARE(time->geometry(), QRect(108, 4, 90, h));
    QCOMPARE(combo->geometry(), QRect(400 - 4 - 56 - 4 - 64, 4, 64, h));
  } else {
    QCOMPARE(time->geometry(), QRect(4, 4 + date->height() + 2, 90, h));
    QCOMPARE(combo->geometry(), QRect(400 - 4 - 56, 4 + h + 2, 64, h));
  }
  const int comboLeft = combo->x();
  page.rig.mapPages.show();
  chart->resize(500, 300);
  QCOMPARE(button->x(), 500 - 4 - 56);
  QCOMPARE(combo->x(), comboLeft + 100);
  QCOMPARE(date->x(), 4);
}

// What the history saving asks of a chart: its data lines, the live mode, the interval kept in the
// chooser's memory table, the time axis, and the pickers set without their change handler; the
// operator's changes reach the chart handlers.
void TestHistoryChart::trendChartInterface() {
  THistoryPage page;
  const int id = page.AddChart();
  page.Build();
  TChartControl *chart = page.Chart(id);
  ITrendChart &trend = *chart;
  QCOMPARE(trend.SeriesCount(), 1);
  QVERIFY(trend.LiveTrend());
  QCOMPARE(trend.IntervalDays(), std::optional<double>(kInterval));

  trend.SetIntervalDays(0.5);
  QCOMPARE(trend.IntervalDays(), std::optional<double>(0.5));
  QCOMPARE(chart->IntervallCombo->currentText(), QStringLiteral("12 óra"));
  QCOMPARE(chart->IntervallMem->FieldByName("IdoValue").AsFloat(), 0.5);

  const QDateTime start(QDate(2026, 3, 9), QTime(8, 15, 30));
  trend.SetPickers(start);
  QCOMPARE(chart->DateSetting->date(), start.date());
  QCOMPARE(chart->TimeSetting->time(), start.time());
  QVERIFY(page.handlers.calls.isEmpty());

  trend.SetTimeAxis(start, start.addDays(1));
  auto *axis = qobject_cast<QDateTimeAxis *>(chart->BottomAxis());
  QCOMPARE(axis->min(), start);
  QCOMPARE(axis->max(), start.addDays(1));
  QCOMPARE(qobject_cast<QDateTimeAxis *>(chart->TopAxis())->min(), start);

  // The operator: a date, a time, an interval and the button.
  const QString n = QString::number(id);
  chart->DateSetting->setDate(QDate(2026, 3, 1));
  chart->TimeSetting->setTime(QTime(6, 0));
  const int row = chart->IntervallCombo->RowOfKey(1.0);
  QVERIFY(row >= 0);
  chart->IntervallCombo->setCurrentIndex(row);
  emit chart->IntervallCombo->activated(row);
  QCOMPARE(trend.IntervalDays(), std::optional<double>(1.0));
  QTest::mouseClick(chart->TrendButton, Qt::LeftButton);
  QVERIFY(!trend.LiveTrend());
  QCOMPARE(
      page.handlers.calls,
      (QStringList{"GrafikonIntervallChanged DateSetting_" + n, "GrafikonIntervallChanged TimeSetting_" + n,
                   "GrafikonIntervallChanged IntervallCombo_" + n, "TrendButtonClick TrendButton_" + n}));
  // Without its chooser a chart shows no live trend; an empty chooser gives no interval.
  chart->TrendButton->setChecked(true);
  chart->IntervallMem->Edit();
  chart->IntervallMem->FieldByName("IdoValue").Clear();
  chart->IntervallMem->Post();
  QCOMPARE(trend.IntervalDays(), std::nullopt);
  delete chart->IntervallCombo;
  QVERIFY(!trend.LiveTrend());
}

// The landed history saving with its clock stepped by minutes: each pass slides the live chart's
// axis and pickers and puts the saved value on its line; a released "Trend" button keeps the
// window the operator chose.
void TestHistoryChart::historySavingMovesLiveChart() {
  THistoryPage page;
  page.CreateSaved();
  const int id = page.AddChart();
  page.Build();
  TChartControl *chart = page.Chart(id);
  TVar *v = page.rig.vars.GetVarByID(page.var);
  QVERIFY(v);
  v->SaveFlag = 0;
  v->GrafikonID = {id};
  v->GrafikonLineID = {1};
  TScreensCharts charts(page.rig.screens);
  TMapShownHost host;
  THistory history(page.rig.runtime, host, charts);
  QDateTime now = kNow;
  history.SetClock([&now] { return now; });
  auto *axis = qobject_cast<QDateTimeAxis *>(chart->BottomAxis());
  TMyLineSeries *line = chart->Lines().front();

  for (int minute = 1; minute <= 3; ++minute) {
    now = kNow.addSecs(minute * 60);
    page.rig.vars.SetValue(page.var, 10.0 + minute);
    history.AdatMentes();
    const QDateTime start = now.addSecs(-3 * 3600);
    QCOMPARE(axis->min(), start);
    QCOMPARE(axis->max(), now.addSecs(120));
    QCOMPARE(chart->DateSetting->date(), start.date());
    QCOMPARE(chart->TimeSetting->time(), start.time());
    QCOMPARE(line->points().constLast(), QPointF(double(now.toMSecsSinceEpoch()), 10.0 + minute));
  }
  QCOMPARE(line->count(), 3);
  QVERIFY(page.handlers.calls.isEmpty());

  // Released: the window stays where the operator left it, the new point is kept with the old.
  chart->TrendButton->setChecked(false);
  const QDateTime chosen = axis->min();
  // Off the five-minute mark, where the minute pass would add a point of its own.
  now = kNow.addSecs(10 * 3600 + 60);
  page.rig.vars.SetValue(page.var, 99.0);
  history.AdatMentes();
  QCOMPARE(axis->min(), chosen);
  QCOMPARE(chart->TimeSetting->time(), chosen.time());
  QCOMPARE(line->count(), 4);
  QVERIFY(page.rig.reports.isEmpty());
}

QTEST_MAIN(TestHistoryChart)
#include "tst_historychart.moc"
