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
#include <QTimeEdit>
#include <QToolButton>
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
  void controlsPlaced_data();
  void controlsPlaced();
  void trendChartInterface();
  void historySavingMovesLiveChart();
};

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
  now = kNow.addSecs(10 * 3600);
  page.rig.vars.SetValue(page.var, 99.0);
  history.AdatMentes();
  QCOMPARE(axis->min(), chosen);
  QCOMPARE(chart->TimeSetting->time(), chosen.time());
  QCOMPARE(line->count(), 4);
  QVERIFY(page.rig.reports.isEmpty());
}

QTEST_MAIN(TestHistoryChart)
#include "tst_historychart.moc"
