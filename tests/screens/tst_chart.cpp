// The chart object of kind '8': what the builder makes of a row (axes, lines, title, time window,
// break-point and current-time lines), the per-cycle update of parameter curves and live trends,
// the bounded live lines, and the break-point text.
#include "ScreensRig.h"

#include "ChartControl.h"
#include "ChartDepth.h"
#include "ChartHandlers.h"

#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QLegendMarker>
#include <QPainter>
#include <QValueAxis>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(14, 30));

// A map page of the kinds' own builders with the variables B.V1 .. B.V<count> in address order and
// a stepped clock.
struct TChartPage {
  TScreensRig rig;
  int map = 0;
  QList<int> vars;
  QDateTime now = kNow;

  explicit TChartPage(int count = 0) {
    rig.OwnBuilders();
    rig.screens.SetClock([this] { return now; });
    map = rig.AddMap(QStringLiteral("Egy"));
    for (int i = 0; i < count; ++i)
      vars << rig.AddVar(QStringLiteral("B"), QStringLiteral("V%1").arg(i + 1), 100 + i);
  }
  // A chart row 400 × 300 with 'columns'; its ID.
  int AddChart(const QVariantMap &columns) {
    QVariantMap all{
        {"ControlType", "8"}, {"Width", 400}, {"Height", 300}, {"FontName", "DejaVu Sans"}, {"FontSize", 12}};
    if (!vars.isEmpty())
      all.insert(QStringLiteral("Alignment"), vars.front());
    for (auto c = columns.begin(); c != columns.end(); ++c)
      all.insert(c.key(), c.value());
    return rig.AddControl(map, all);
  }
  void Build() {
    rig.screens.InsertMapControls(1, true);
    rig.mapTables.push_back(rig.screens.CreateMapTable(map));
    rig.mapPages.setCurrentIndex(0);
  }
  void Refresh() { rig.screens.TerkepFrissites(); }
  TChartControl *Chart(int id) { return rig.Object<TChartControl>(map, id); }
  void Set(int index, double value) { rig.vars.SetValue(vars[index], value); }
};

QTime TimeOf(double ms) {
  return QDateTime::fromMSecsSinceEpoch(qint64(ms)).time();
}

// The chart handlers' calls, each as its name, the sender's name and what it was given.
struct TRecordingChartHandlers : IChartHandlers {
  QStringList calls;
  void ChartControlClick(QWidget *s) override { calls << "ChartControlClick " + s->objectName(); }
  void ChartMouseDown(QWidget *s, Qt::MouseButton b, const QPoint &p) override {
    calls << QStringLiteral("ChartMouseDown %1 %2 %3,%4")
                 .arg(s->objectName())
                 .arg(int(b))
                 .arg(p.x())
                 .arg(p.y());
  }
  void ChartMouseMove(QWidget *s, const QPoint &p) override {
    calls << QStringLiteral("ChartMouseMove %1 %2,%3").arg(s->objectName()).arg(p.x()).arg(p.y());
  }
  void ChartMouseUp(QWidget *s, Qt::MouseButton b, const QPoint &p) override {
    calls
        << QStringLiteral("ChartMouseUp %1 %2 %3,%4").arg(s->objectName()).arg(int(b)).arg(p.x()).arg(p.y());
  }
  void ChartMouseLeave(QWidget *s) override { calls << "ChartMouseLeave " + s->objectName(); }
  void OnChartScroll(QWidget *s) override { calls << "OnChartScroll " + s->objectName(); }
  void TrendButtonClick(QWidget *s) override { calls << "TrendButtonClick " + s->objectName(); }
  void GrafikonIntervallChanged(QWidget *s) override {
    calls << "GrafikonIntervallChanged " + s->objectName();
  }
};

QStringList Titles(TChartControl *chart) {
  QStringList titles;
  for (TMyLineSeries *line : chart->Lines())
    titles << line->name();
  return titles;
}

} // namespace

class TestChart : public QObject {
  Q_OBJECT

 private slots:
  void builtChart();
  void labelFormat_data();
  void labelFormat();
  void lineTitles();
  void bottomAxisLimits_data();
  void bottomAxisLimits();
  void breakPointAndTimeLines();
  void renderedOffscreen();
  void depthView();
  void mouseHandlers();

  void parseFixBreakPoints_data();
  void parseFixBreakPoints();
  void curveOverTheDay();
  void fixedBreakPointsAfterCurves();
  void valueAxesRule_data();
  void valueAxesRule();
  void countsAboveTwelve();
  void badBreakPointTextOfTheChart();
  void liveTrendWindow();
  void liveLineBounded();
};

// The object, its name and place, its fonts, title and palette.
void TestChart::builtChart() {
  TChartPage page(2);
  const int id = page.AddChart({{"DisplayContent", 1},
                                {"CaptionValueMax", "2"},
                                {"Fejlec", "Hőfok"},
                                {"HorizontalDim", "perc"},
                                {"VerticalDim", "°C"},
                                {"Bold", 1}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  QVERIFY(chart);
  QCOMPARE(chart->objectName(), QStringLiteral("Grafikon_%1_%2").arg(page.map).arg(id));
  QCOMPARE(chart->geometry(), QRect(10, 20, 400, 300));
  QCOMPARE(chart->chart()->title(), QStringLiteral("Hőfok"));
  QCOMPARE(chart->chart()->titleFont().pointSize(), 12);
  QVERIFY(chart->chart()->titleFont().bold());
  QCOMPARE(chart->chart()->legend()->font().pointSize(), 9);
  QCOMPARE(chart->chart()->legend()->alignment(), Qt::AlignTop);
  QCOMPARE(chart->BottomAxis()->labelsAngle(), 90);
  QCOMPARE(chart->BottomAxis()->titleText(), QStringLiteral("perc"));
  QCOMPARE(chart->BottomAxis()->labelsFont().pointSize(), 9);
  QCOMPARE(chart->LeftAxis()->titleText(), QStringLiteral("°C"));
  QCOMPARE(chart->RightAxis()->titleText(), QStringLiteral("°C"));
  QVERIFY(chart->LeftAxis()->labelsFont().italic());
  QCOMPARE(chart->rubberBand(), QChartView::NoRubberBand);
  const QList<TMyLineSeries *> lines = chart->Lines();
  QCOMPARE(lines.size(), 2);
  QCOMPARE(lines[0]->pen().width(), 3);
  QCOMPARE(lines[0]->pen().color(), QColor(0x00, 0x1F, 0xD2));
  QCOMPARE(lines[1]->pen().color(), QColor(0xE0, 0x02, 0x01));
  QCOMPARE(lines[0]->ID, page.vars[0]);
  QCOMPARE(lines[1]->ID, page.vars[1]);
  QVERIFY(lines[0]->attachedAxes().contains(chart->RightAxis()));
  QCOMPARE(page.rig.mapControls.FindID(id) != nullptr, true);
  QVERIFY(page.rig.mapControls.FindID(id)->TrendGrafikon());
  // An empty Fejlec leaves no title to see.
  const int untitled = page.AddChart({{"DisplayContent", 1}, {"CaptionValueMax", "1"}});
  page.rig.screens.InsertMapControls(1, true);
  QVERIFY(page.Chart(untitled));
  QVERIFY(page.Chart(untitled)->chart()->title().isEmpty());
}

void TestChart::labelFormat_data() {
  QTest::addColumn<int>("content");
  QTest::addColumn<double>("intervall");
  QTest::addColumn<QString>("format");
  QTest::newRow("half a day") << 2 << 0.5 << "hh:mm";
  QTest::newRow("two days") << 2 << 2.0 << "MM.dd. hh:mm";
  QTest::newRow("one day") << 2 << 1.0 << "hh:mm";
  QTest::newRow("time of day, however long") << 0 << 2.0 << "hh:mm";
}

void TestChart::labelFormat() {
  QFETCH(int, content);
  QFETCH(double, intervall);
  QFETCH(QString, format);
  TChartPage page(1);
  const int id = page.AddChart(
      {{"DisplayContent", content}, {"XDateTime", 1}, {"Intervall", intervall}, {"CaptionValueMax", "1"}});
  page.Build();
  auto *axis = qobject_cast<QDateTimeAxis *>(page.Chart(id)->BottomAxis());
  QVERIFY(axis);
  QCOMPARE(axis->format(), format);
}

// Caption lines title the first lines; the others are "Grafikon" and their number.
void TestChart::lineTitles() {
  TChartPage page(4);
  const int id = page.AddChart({{"DisplayContent", 2}, {"CaptionValueMax", "4"}, {"Caption", "Be\r\nKi"}});
  page.Build();
  QCOMPARE(Titles(page.Chart(id)), (QStringList{"Be", "Ki", "Grafikon3", "Grafikon4"}));
}

void TestChart::bottomAxisLimits_data() {
  QTest::addColumn<int>("content");
  QTest::addColumn<bool>("xDateTime");
  QTest::addColumn<bool>("window"); // else XMinimum .. XMaximum
  QTest::newRow("live trend, numbers") << 2 << false << false;
  QTest::newRow("live trend, time window") << 2 << true << true;
  QTest::newRow("parameter curve, numbers") << 1 << false << false;
}

void TestChart::bottomAxisLimits() {
  QFETCH(int, content);
  QFETCH(bool, xDateTime);
  QFETCH(bool, window);
  TChartPage page(1);
  const int id = page.AddChart({{"DisplayContent", content},
                                {"XDateTime", xDateTime},
                                {"Intervall", 0.25},
                                {"XMinimum", 5},
                                {"XMaximum", 50},
                                {"CaptionValueMax", "1"}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  if (window) {
    auto *axis = qobject_cast<QDateTimeAxis *>(chart->BottomAxis());
    QVERIFY(axis);
    QCOMPARE(axis->min(), kNow.addSecs(-6 * 3600));
    QCOMPARE(axis->max(), kNow.addSecs(120));
  } else {
    auto *axis = qobject_cast<QValueAxis *>(chart->BottomAxis());
    QVERIFY(axis);
    QCOMPARE(axis->min(), 5.0);
    QCOMPARE(axis->max(), 50.0);
  }
}

// Content 0: a break-point line per whole number of FixToresPont at the current value of the
// variable that many rows after the first, then the current-time line; neither in the legend.
void TestChart::breakPointAndTimeLines() {
  TChartPage page(4);
  TDataSet &now = page.rig.dm.DataSet(QStringLiteral("ValuesNowT"));
  if (!now.Active())
    now.Open();
  for (int i = 0; i < page.vars.size(); ++i) {
    now.Append();
    now.FieldByName("ID").SetAsInteger(page.vars[i]);
    now.FieldByName("Value").SetAsFloat(180.0 * i);
    now.Post();
  }
  const int id = page.AddChart({{"DisplayContent", 0},
                                {"CaptionValueMax", "1"},
                                {"YMinimum", "0"},
                                {"YMaximum", "100"},
                                {"FixToresPont", "2 x"}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  const QList<TMyLineSeries *> lines = chart->Lines();
  QCOMPARE(lines.size(), 3);
  QCOMPARE(lines[1]->Tag, 1);
  QCOMPARE(lines[1]->pen().color(), QColor(0x80, 0, 0, 128));
  QCOMPARE(lines[1]->points(),
           (QList<QPointF>{{DayFractionToMSecs(0.25), 0}, {DayFractionToMSecs(0.25), 100}}));
  QCOMPARE(lines[2]->Tag, 2);
  QCOMPARE(lines[2]->pen().color(), QColor(0xFF, 0x80, 0, 128));
  QCOMPARE(TimeOf(lines[2]->at(0).x()), QTime(14, 30));
  // Its mark hangs from the line's top on an arrow of 32 pixels, orange at half transparency.
  QCOMPARE(lines[2]->Mark.Text, QStringLiteral("14:30"));
  QCOMPARE(lines[2]->Mark.ArrowLength, -32);
  QCOMPARE(lines[2]->Mark.Point, -1);
  QCOMPARE(lines[2]->Mark.Back, QColor(0xFF, 0x80, 0, 128));
  QVERIFY(lines[1]->Mark.Text.isEmpty());
  for (int i = 1; i < 3; ++i)
    for (QLegendMarker *m : chart->chart()->legend()->markers(lines[i]))
      QVERIFY(!m->isVisible());
  QCOMPARE(page.rig.reports.size(), 1);
}

// Shown offscreen and exposed, the chart draws its line in the palette's first colour.
void TestChart::renderedOffscreen() {
  TChartPage page(2);
  const int id = page.AddChart({{"DisplayContent", 1},
                                {"CaptionValueMax", "1"},
                                {"CaptionValueMin", "2"},
                                {"YMinimum", "0"},
                                {"YMaximum", "10"}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  chart->BottomAxis()->setRange(0, 10);
  page.Set(0, 0);
  page.Set(1, 10);
  page.rig.mapPages.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page.rig.mapPages));
  page.Refresh();
  QCOMPARE(chart->Lines()[0]->count(), 2);
  const QImage image = chart->grab().toImage();
  int hits = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(0x00, 0x1F, 0xD2))
        ++hits;
  QVERIFY2(hits > 50, qPrintable(QString::number(hits)));
}

// Rotation other than 0 draws the depth view: a back wall up and to the right of the plot, and
// each line as a band of the line's colour, lit on its top face; 0 draws the flat chart.
void TestChart::depthView() {
  TChartPage page(4);
  const int flat = page.AddChart({{"DisplayContent", 1}, {"CaptionValueMax", "2"}, {"Rotation", "0"}});
  const int id = page.AddChart({{"DisplayContent", 1},
                                {"CaptionValueMax", "2"},
                                {"CaptionValueMin", "2"},
                                {"YMinimum", "0"},
                                {"YMaximum", "10"},
                                {"Rotation", "1+1"}});
  page.Build();
  QVERIFY(!page.Chart(flat)->DepthView());
  TChartControl *chart = page.Chart(id);
  QVERIFY(chart->DepthView());
  chart->BottomAxis()->setRange(0, 10);
  page.Set(0, 0);
  page.Set(1, 10);
  page.Set(2, 5);
  page.Set(3, 6);
  page.rig.mapPages.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page.rig.mapPages));
  page.Refresh();
  QCOMPARE(chart->Lines()[0]->count(), 2);
  const QImage image = chart->grab().toImage();
  const QRect plot =
      chart->mapFromScene(chart->chart()->mapRectToScene(chart->chart()->plotArea())).boundingRect();
  const int d = int(DepthOffset(chart->size()).x());
  QVERIFY(d >= 8);
  // The back wall in the margin above the plot, grey.
  const QColor wall = image.pixelColor(plot.center().x(), plot.top() - d / 2);
  QVERIFY2(wall.red() < 252 && wall.red() > 200 && wall.red() == wall.blue(),
           qPrintable(QStringLiteral("%1, %2, %3").arg(wall.red()).arg(wall.green()).arg(wall.blue())));
  // Both lines: the front edges in their colours, and their lit faces.
  const auto count = [&image](const QColor &c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        n += image.pixel(x, y) == c.rgb() ? 1 : 0;
    return n;
  };
  for (const QColor &line : {QColor(0x00, 0x1F, 0xD2), QColor(0xE0, 0x02, 0x01)}) {
    QVERIFY2(count(line) > 50, qPrintable(line.name()));
    QVERIFY2(count(line.lighter(125)) > 50, qPrintable(line.name()));
  }
}

// The mouse over a shown chart reaches the host's chart handlers with the chart as sender.
void TestChart::mouseHandlers() {
  TChartPage page(1);
  TRecordingChartHandlers handlers;
  page.rig.chartHandlers = &handlers;
  const int id = page.AddChart({{"DisplayContent", 2}, {"CaptionValueMax", "1"}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  page.rig.mapPages.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page.rig.mapPages));
  QWidget *surface = chart->viewport();
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(30, 40));
  QTest::mouseMove(surface, QPoint(35, 45));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(35, 45));
  QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(35, 45));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(surface, &leave);
  const QString n = chart->objectName();
  QCOMPARE(handlers.calls,
           (QStringList{"ChartMouseDown " + n + " 1 30,40", "ChartMouseMove " + n + " 35,45",
                        "ChartMouseUp " + n + " 1 35,45", "ChartControlClick " + n, "ChartMouseLeave " + n}));
  // Without handlers the chart answers nothing.
  page.rig.chartHandlers = nullptr;
  QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(35, 45));
  QCOMPARE(handlers.calls.size(), 5);
}

void TestChart::parseFixBreakPoints_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("lines");
  QTest::addColumn<int>("reports");
  QTest::newRow("comma and blank") << "2, 5" << QStringList{"2", "", "5"} << 0;
  QTest::newRow("letter") << "2x5" << QStringList{"2x5"} << 1;
  QTest::newRow("semicolon and point") << "1;3.4" << QStringList{"1", "3", "4"} << 0;
  QTest::newRow("each bad character") << "-1a" << QStringList{"-1a"} << 2;
  QTest::newRow("other digits are no digits")
      << QString::fromUtf8("٣") << QStringList{QString::fromUtf8("٣")} << 1;
  QTest::newRow("empty") << "" << QStringList{} << 0;
}

void TestChart::parseFixBreakPoints() {
  QFETCH(QString, text);
  QFETCH(QStringList, lines);
  QFETCH(int, reports);
  QStringList told;
  QCOMPARE(ParseFixBreakPoints(text, told), lines);
  QCOMPARE(told.size(), reports);
  for (const QString &t : told)
    QCOMPARE(t, QStringLiteral("Hibás a fix töréspontok megadása!\r\n") + text);
}

// Break points 0, 360 and 720 minutes put the points at 00:00, 06:00 and 12:00 and close the day
// at 24:00 with the first value.
void TestChart::curveOverTheDay() {
  TChartPage page(6);
  const int id = page.AddChart({{"DisplayContent", 0}, {"CaptionValueMax", "1"}, {"CaptionValueMin", "3"}});
  page.Build();
  const double values[6] = {0, 360, 720, 5, 6, 7};
  for (int i = 0; i < 6; ++i)
    page.Set(i, values[i]);
  page.Refresh();
  TMyLineSeries *line = page.Chart(id)->Lines()[0];
  QCOMPARE(line->count(), 4);
  const QTime times[4] = {QTime(0, 0), QTime(6, 0), QTime(12, 0), QTime(0, 0)};
  const double ys[4] = {5, 6, 7, 5};
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(TimeOf(line->at(i).x()), times[i]);
    QCOMPARE(line->at(i).y(), ys[i]);
  }
  QCOMPARE(line->at(3).x() - line->at(0).x(), 86400000.0);
  QCOMPARE(page.rig.reports, QStringList());
}

// "2, 5": the series after the curves become vertical lines at X[2] and X[5] (the empty line
// draws nothing), and a line whose X stays is not drawn again.
void TestChart::fixedBreakPointsAfterCurves() {
  TChartPage page(10);
  TDataSet &now = page.rig.dm.DataSet(QStringLiteral("ValuesNowT"));
  if (!now.Active())
    now.Open();
  for (int i = 0; i < 10; ++i) {
    now.Append();
    now.FieldByName("ID").SetAsInteger(page.vars[i]);
    now.Post();
  }
  const int id = page.AddChart({{"DisplayContent", 0},
                                {"CaptionValueMax", "1"},
                                {"CaptionValueMin", "5"},
                                {"YMinimum", "0"},
                                {"YMaximum", "50"},
                                {"FixToresPont", "2, 5"}});
  page.Build();
  for (int i = 0; i < 5; ++i)
    page.Set(i, 60.0 * (i + 1));
  page.Refresh();
  const QList<TMyLineSeries *> lines = page.Chart(id)->Lines();
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines[1]->points(),
           (QList<QPointF>{{DayFractionToMSecs(120 / 1440.0), 0}, {DayFractionToMSecs(120 / 1440.0), 50}}));
  QCOMPARE(lines[3]->points(),
           (QList<QPointF>{{DayFractionToMSecs(300 / 1440.0), 0}, {DayFractionToMSecs(300 / 1440.0), 50}}));
  QSignalSpy redrawn(lines[1], &QXYSeries::pointsReplaced);
  page.Refresh();
  QCOMPARE(redrawn.count(), 0);
  page.Set(1, 90);
  page.Refresh();
  QCOMPARE(redrawn.count(), 1);
  QCOMPARE(TimeOf(lines[1]->at(0).x()), QTime(1, 30));
  QCOMPARE(page.rig.reports, QStringList());
}

void TestChart::valueAxesRule_data() {
  QTest::addColumn<QString>("yMin");
  QTest::addColumn<QString>("yMax");
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::newRow("in order") << "10"
                            << "50" << 10.0 << 50.0;
  QTest::newRow("maximum below minimum") << "10"
                                         << "5" << 0.0 << 100.0;
  QTest::newRow("no maximum") << "10"
                              << "" << 0.0 << 100.0;
}

// Each cycle the value axes take YMinimum .. YMaximum only when both are given and in order.
void TestChart::valueAxesRule() {
  QFETCH(QString, yMin);
  QFETCH(QString, yMax);
  QFETCH(double, min);
  QFETCH(double, max);
  TChartPage page(2);
  const int id = page.AddChart(
      {{"DisplayContent", 2}, {"CaptionValueMax", "1"}, {"YMinimum", yMin}, {"YMaximum", yMax}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  chart->SetValueRange(0, 100);
  page.Refresh();
  QCOMPARE(chart->LeftAxis()->min(), min);
  QCOMPARE(chart->LeftAxis()->max(), max);
  QCOMPARE(chart->RightAxis()->min(), min);
  QCOMPARE(chart->RightAxis()->max(), max);
}

// More curves or break points than a chart draws: twelve of each, told once.
void TestChart::countsAboveTwelve() {
  TChartPage page(3);
  const int id =
      page.AddChart({{"DisplayContent", 1}, {"CaptionValueMax", "20"}, {"CaptionValueMin", "1000000000"}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  QCOMPARE(chart->Lines().size(), kMaxCurves);
  page.rig.reports.clear();
  page.Refresh();
  page.Refresh();
  QCOMPARE(page.rig.reports.size(), 1);
  QVERIFY(page.rig.reports[0].contains(chart->objectName()));
  for (TMyLineSeries *line : chart->Lines())
    QCOMPARE(line->count(), kMaxBreakPoints);
}

// The wrong break-point text is told with the chart's own text, whichever row is current.
void TestChart::badBreakPointTextOfTheChart() {
  TChartPage page(3);
  const int id = page.AddChart(
      {{"DisplayContent", 1}, {"CaptionValueMax", "1"}, {"CaptionValueMin", "2"}, {"FixToresPont", "1x"}});
  const int other = page.rig.AddControl(page.map, {{"FixToresPont", "9"}});
  page.Build();
  QVERIFY(page.rig.Controls().Locate(QStringLiteral("ID"), other));
  page.rig.reports.clear();
  page.Refresh();
  QCOMPARE(page.rig.reports, QStringList{QStringLiteral("Hibás a fix töréspontok megadása!\r\n1x")});
  QVERIFY(page.Chart(id));
}

// A live trend gains one point per line each cycle; points older than its window go, those of the
// history saving too, and the time window slides with the clock.
void TestChart::liveTrendWindow() {
  TChartPage page(2);
  const int id = page.AddChart(
      {{"DisplayContent", 2}, {"CaptionValueMax", "2"}, {"XDateTime", 1}, {"Intervall", 1.0 / 24}});
  page.Build();
  TChartControl *chart = page.Chart(id);
  QCOMPARE(chart->SeriesCount(), 2);
  chart->AddPoint(1, page.now, 42);
  for (int cycle = 0; cycle < 3; ++cycle) {
    page.Set(0, cycle);
    page.Set(1, 10 + cycle);
    page.Refresh();
    page.now = page.now.addSecs(20 * 60);
  }
  const QList<TMyLineSeries *> lines = chart->Lines();
  QCOMPARE(lines[0]->count(), 3);
  QCOMPARE(lines[1]->count(), 4);
  QCOMPARE(lines[1]->at(3), QPointF(double(kNow.addSecs(40 * 60).toMSecsSinceEpoch()), 12));
  // Over an hour after them the first points and the saving's point are out of the window.
  page.now = page.now.addSecs(60);
  page.Refresh();
  QCOMPARE(lines[0]->count(), 3);
  QCOMPARE(lines[1]->count(), 3);
  QCOMPARE(lines[1]->at(0).x(), double(kNow.addSecs(20 * 60).toMSecsSinceEpoch()));
  auto *axis = qobject_cast<QDateTimeAxis *>(chart->BottomAxis());
  QCOMPARE(axis->max(), page.now.addSecs(120));
  QCOMPARE(axis->min(), page.now.addSecs(-3600));
}

// Twice its window of points at one a second: the line keeps the window's points and draws a
// bounded number of them, the peaks and troughs among them, also after a late point.
void TestChart::liveLineBounded() {
  TMyLineSeries line;
  const int window = 3 * 3600;
  line.SetWindow(qint64(window) * 1000);
  const double start = 1.0e12;
  auto extremes = [&line] {
    double lo = 0, hi = 0;
    for (const QPointF &p : line.points()) {
      lo = std::min(lo, p.y());
      hi = std::max(hi, p.y());
    }
    return std::pair(lo, hi);
  };
  for (int s = 0; s < 2 * window; ++s) {
    line.AddXY(start + s * 1000.0, s == 1000 ? 2000 : s == 15000 ? 1000 : s == 15001 ? -50 : s % 7);
    QVERIFY(line.count() <= TMyLineSeries::kMaxDrawnPoints);
  }
  QCOMPARE(line.KeptCount(), window + 1);
  QCOMPARE(line.FirstX(), start + (window - 1) * 1000.0);
  QVERIFY(line.count() > TMyLineSeries::kMaxDrawnPoints / 2);
  QCOMPARE(extremes(), std::pair(-50.0, 1000.0));
  line.AddXY(start + 16000 * 1000.0, 3000);
  QCOMPARE(extremes(), std::pair(-50.0, 3000.0));
  QCOMPARE(line.KeptCount(), window + 2);
  // The drawn line runs forward in time.
  for (int i = 1; i < line.count(); ++i)
    QVERIFY(line.at(i - 1).x() <= line.at(i).x());
  // Many points at once end as one by one would have left them.
  TMyLineSeries batch;
  batch.SetWindow(qint64(window) * 1000);
  QList<QPointF> all;
  for (int s = 0; s < 2 * window; ++s)
    all.append({start + s * 1000.0, s == 1000 ? 2000 : s == 15000 ? 1000 : s == 15001 ? -50 : double(s % 7)});
  all.append({start + 16000 * 1000.0, 3000});
  batch.AddXYs(all);
  QCOMPARE(batch.KeptCount(), line.KeptCount());
  QCOMPARE(batch.points(), line.points());
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
