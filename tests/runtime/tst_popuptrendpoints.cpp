// The live points of a saving pass on the charts of a variable: a trend popup's link (the
// variable's own ID twice) feeds that popup's chart only, never a map chart that happens to carry
// the same number; the map charts' own links feed their lines. A null or unread value adds no point
// (it would read as 0), and a failing chart is reported with the variable's long name.
#include "DataStoreFixture.h"
#include "History.h"

#include <QtTest>

#include <stdexcept>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct THost : IHistoryHost {
  void ShowSaveAdatLabel(bool) override {}
  bool GrafikonTabShown() const override { return false; }
  bool TerkepTabShown() const override { return false; }
  void ChooseSavingPc() override {}
};

// A chart that notes its points as "line value".
struct TNotingChart : ITrendChart {
  explicit TNotingChart(int series) : series(series) {}
  int SeriesCount() const override { return series; }
  void AddPoint(int index, const QDateTime &, double value) override {
    if (fails)
      throw std::runtime_error("betelt");
    points << QStringLiteral("%1 %2").arg(index).arg(value);
  }
  bool LiveTrend() const override { return false; }
  std::optional<double> IntervalDays() const override { return std::nullopt; }
  void SetIntervalDays(double) override {}
  void SetTimeAxis(const QDateTime &, const QDateTime &) override {}
  void SetPickers(const QDateTime &) override {}
  int series;
  bool fails = false;
  QStringList points;
};

// The map charts by Controls ID and the open trend popups.
struct TCharts : IHistoryCharts {
  QHash<int, ITrendChart *> mapCharts;
  QList<TPopupTrend> popups;
  QList<TMapChart> TrendMapControls() override { return {}; }
  TFound FindControlByID(int id) override {
    return mapCharts.contains(id) ? TFound{true, mapCharts[id]} : TFound{};
  }
  QList<TPopupTrend> PopupTrends() override { return popups; }
  void AddGrafikonPoint(TVar &) override {}
};

} // namespace

class TestPopupTrendPoints : public QObject {
  Q_OBJECT

 private slots:
  void pointsReachTheirOwnCharts_data();
  void pointsReachTheirOwnCharts();
  void fifthMinutePoint_data();
  void fifthMinutePoint();
};

void TestPopupTrendPoints::pointsReachTheirOwnCharts_data() {
  QTest::addColumn<QList<QPoint>>("links"); // (Controls ID, line) of the variable 17
  QTest::addColumn<int>("popupOf");         // the variable of the open trend popup (0: none)
  QTest::addColumn<QStringList>("mapPoints");
  QTest::addColumn<QStringList>("popupPoints");

  QTest::newRow("popup open: map chart 17 gets nothing")
      << QList<QPoint>{{17, 17}} << 17 << QStringList() << QStringList{"0 5"};
  QTest::newRow("popup and a line of map chart 17")
      << QList<QPoint>{{17, 3}, {17, 17}} << 17 << QStringList{"2 5"} << QStringList{"0 5"};
  QTest::newRow("no popup: line 17 of map chart 17")
      << QList<QPoint>{{17, 17}} << 0 << QStringList{"16 5"} << QStringList();
  QTest::newRow("popup of another variable")
      << QList<QPoint>{{17, 17}} << 18 << QStringList{"16 5"} << QStringList();
}

void TestPopupTrendPoints::pointsReachTheirOwnCharts() {
  QFETCH(QList<QPoint>, links);
  QFETCH(int, popupOf);
  QFETCH(QStringList, mapPoints);
  QFETCH(QStringList, popupPoints);
  TDataStoreFixture f(QStringLiteral("sqlite"));
  THost host;
  TCharts charts;
  TNotingChart mapChart(20);
  TNotingChart popupChart(1);
  charts.mapCharts.insert(17, &mapChart);
  if (popupOf)
    charts.popups.append({popupOf, &popupChart});
  THistory history(f.context, host, charts);
  history.SetClock([&f] { return f.now; });
  TVar &v = f.AddVar(17, 0);
  f.AddVar(18, 0);
  f.CreateSaved(17);
  for (const QPoint &link : links) {
    v.GrafikonID.append(link.x());
    v.GrafikonLineID.append(link.y());
  }

  v.Value = 5.0;
  // Off the fifth minute: only the saved value's point.
  f.now = TDataStoreFixture::At(QStringLiteral("2024-05-06 10:01:00"));
  history.AdatMentes();

  QCOMPARE(mapChart.points, mapPoints);
  QCOMPARE(popupChart.points, popupPoints);
  QVERIFY2(f.Errors().isEmpty(), qPrintable(f.Errors().join(QLatin1Char('\n'))));
}

void TestPopupTrendPoints::fifthMinutePoint_data() {
  QTest::addColumn<int>("kind"); // 0: unread, 1: null, 2: a number
  QTest::addColumn<bool>("fails");
  QTest::addColumn<QStringList>("points");
  QTest::addColumn<QStringList>("errors");

  QTest::newRow("unread value") << 0 << false << QStringList() << QStringList();
  QTest::newRow("null value") << 1 << false << QStringList() << QStringList();
  QTest::newRow("a number") << 2 << false << QStringList{"1 7"} << QStringList();
  QTest::newRow("failing chart") << 2 << true << QStringList()
                                 << QStringList{"AddGrafikonPoint hiba. Kazán hőfok   betelt"};
}

void TestPopupTrendPoints::fifthMinutePoint() {
  QFETCH(int, kind);
  QFETCH(bool, fails);
  QFETCH(QStringList, points);
  QFETCH(QStringList, errors);
  TDataStoreFixture f(QStringLiteral("sqlite"));
  THost host;
  TCharts charts;
  TNotingChart mapChart(3);
  mapChart.fails = fails;
  charts.mapCharts.insert(40, &mapChart);
  THistory history(f.context, host, charts);
  history.SetClock([&f] { return f.now; });
  // Saved every tenth minute, so at 10:05 only the fifth-minute call reaches the chart.
  TVar &v = f.AddVar(17, 4);
  v.SetLongName(QStringLiteral("Kazán hőfok"));
  f.CreateSaved(17);
  v.GrafikonID.append(40);
  v.GrafikonLineID.append(2);
  if (kind == 1)
    v.Value = TVarValue::Null();
  else if (kind == 2)
    v.Value = 7.0;
  f.now = TDataStoreFixture::At(QStringLiteral("2024-05-06 10:05:00"));
  history.AdatMentes();

  QCOMPARE(mapChart.points, points);
  QCOMPARE(f.Errors(QStringLiteral("AddGrafikonPoint")), errors);
}

QTEST_MAIN(TestPopupTrendPoints)
#include "tst_popuptrendpoints.moc"
