// The drawing of a chart page on the trend tab's chart, offscreen: the series of its lines with
// their kinds, tags, axes and colours, the highlight copy, steps, the right axis with no line on
// it, a missing history table, the legend's switch and the removal, on SQLite and PostgreSQL.
#include "AbrakColors.h"
#include "ChartSeries.h"
#include "GrafikonChartFixture.h"

#include <QDateTimeAxis>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const TSeriesFields &Fields(QAbstractSeries *s) {
  static const TSeriesFields none;
  const TSeriesFields *f = SeriesFields(s);
  return f ? *f : none;
}

QColor PenColor(QAbstractSeries *s) {
  if (auto *xy = qobject_cast<QXYSeries *>(s))
    return xy->pen().color();
  if (auto *a = qobject_cast<QAreaSeries *>(s))
    return a->pen().color();
  return {};
}

QList<double> Ys(QAbstractSeries *s) {
  QList<double> out;
  if (auto *xy = qobject_cast<QXYSeries *>(s))
    for (const QPointF &p : xy->points())
      out << p.y();
  return out;
}

void Kinds() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

} // namespace

class TestGrafikonChart : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }

  void pageSeries_data() { Kinds(); }
  // Emphasized first (its highlight copy beneath it), then by line ID; a line whose EmphaSized was
  // never set sorts after the emphasized one on both engines.
  void pageSeries() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TFixture f(kind);
    const int plain = f.AddVar(QStringLiteral("Nyomás"), {1, 2, 3, 4, 5});
    const int averaged = f.AddVar(QStringLiteral("Hőfok"), {10, 20, 30, 40, 50});
    const int emphasized = f.AddVar(QStringLiteral("Szint"), {7, 8, 7, 8, 7});
    const int l1 = f.AddLine(plain, {{"LeftAxis", true}, {"Color", 255}});
    const int l2 = f.AddLine(averaged, {{"Average", 1}, {"Color", 65280}});
    const int l3 = f.AddLine(emphasized, {{"EmphaSized", true}, {"Color", 16711680}, {"LineWidth", 3}});
    f.drawing->StartGrafikonBtnClick();
    QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));
    QVERIFY(!f.drawing->GrafikonStarting);

    const QList<QAbstractSeries *> s = f.Series();
    QCOMPARE(s.size(), 4);
    QCOMPARE((QList<int>{Fields(s[0]).Tag, Fields(s[1]).Tag, Fields(s[2]).Tag, Fields(s[3]).Tag}),
             (QList<int>{l3, l3, l1, l2}));
    QCOMPARE((QList<int>{Fields(s[0]).Typ, Fields(s[1]).Typ, Fields(s[2]).Typ, Fields(s[3]).Typ}),
             (QList<int>{2, 0, 0, 0}));
    QCOMPARE(Fields(s[1]).ID, emphasized);
    QCOMPARE(Fields(s[3]).AvgType, 1);
    // The copy shares its line's points.
    QCOMPARE(Fields(s[0]).Data, Fields(s[1]).Data);
    QVERIFY(Fields(s[0]).Data);

    QCOMPARE(PenColor(s[0]).rgb(), QColor(128, 255, 0).rgb());
    QCOMPARE(PenColor(s[0]).alpha(), 128);
    QCOMPARE(qobject_cast<QXYSeries *>(s[0])->pen().width(), 3 + 8);
    QCOMPARE(PenColor(s[1]), QColor(0, 0, 255));
    QCOMPARE(PenColor(s[2]), QColor(255, 0, 0));
    QCOMPARE(PenColor(s[3]), QColor(0, 255, 0));

    QCOMPARE(s[1]->name(), QStringLiteral("Szint"));
    QCOMPARE(s[2]->name(), QStringLiteral("Nyomás"));
    QValueAxis *left = f.Chart().LeftAxis();
    QValueAxis *right = f.Chart().RightAxis();
    QVERIFY(s[0]->attachedAxes().contains(right));
    QVERIFY(s[1]->attachedAxes().contains(right));
    QVERIFY(s[2]->attachedAxes().contains(left));
    QVERIFY(s[3]->attachedAxes().contains(right));
    // The right axis takes its own lines' values, the left its own.
    QVERIFY2(left->min() <= 1 && left->max() >= 5 && left->max() < 10,
             qPrintable(QString::number(left->max())));
    QVERIFY(right->min() <= 7 && right->max() >= 40);

    // The highlight copy stays out of the legend.
    QVERIFY(f.Show());
    QList<QLegendMarker *> markers = f.Chart().chart()->legend()->markers(s[0]);
    QCOMPARE(markers.size(), 1);
    QVERIFY(!markers.front()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(f.Chart().chart()->legend()->markers(s[1]).front()->isVisible(), 15000);
    QVERIFY(!markers.front()->isVisible());

    // Averaged hourly, drawn as steps: 10:00-11:00 holds the 10:30 sample, 11:00-12:00 the 11:30 one.
    const QList<double> ys = Ys(s[3]);
    QCOMPARE(ys, (QList<double>{20, 20, 40, 40, 40}));

    auto *bottom = qobject_cast<QDateTimeAxis *>(f.Chart().BottomAxis());
    QCOMPARE(bottom->min(), kStart);
    QCOMPARE(bottom->max(), kEnd.addSecs(3));
    QCOMPARE(bottom->format(), QStringLiteral("HH:mm"));
    QCOMPARE(bottom->labelsAngle(), 90);
    QVERIFY(!bottom->isLineVisible());
    QCOMPARE(f.Chart().chart()->legend()->alignment(), Qt::AlignTop);
    QCOMPARE(f.Chart().chart()->margins(), QMargins(30, 10, 20, 20));
    QCOMPARE(static_cast<TGrafikonMinMaxStandIn &>(*f.drawing->MinMax).Calls.size(), 1);

    // Drawn again: the old series are gone, the same four come back.
    f.drawing->StartGrafikonBtnClick();
    QCOMPARE(f.Series().size(), 4);
    // Leaving the trend tab removes them; nothing is drawn off the tab.
    f.drawing->RemoveGrafikons();
    QCOMPARE(f.Series().size(), 0);
    f.host.mainPages.setCurrentIndex(0);
    f.drawing->StartGrafikonBtnClick();
    QCOMPARE(f.Series().size(), 0);
  }

  void rightRepeatsLeft_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("automatic") << QStringLiteral("sqlite") << false;
    QTest::newRow("fixed") << QStringLiteral("sqlite") << true;
    QTest::newRow("pg fixed") << QStringLiteral("pg") << true;
  }
  // With every line on the left axis the right axis shows the left scale.
  void rightRepeatsLeft() {
    QFETCH(QString, kind);
    QFETCH(bool, fixed);
    TARVINDO_NEED_BACKEND(kind);
    TFixture f(kind);
    f.AddLine(f.AddVar(QStringLiteral("A"), {3, 140, 7}), {{"LeftAxis", true}});
    // A right range of the page is not used while no line is on the right.
    TDataSet &g = f.Pages();
    g.Edit();
    g.FieldByName("MinimumRight").SetAsFloat(-5);
    g.FieldByName("MaximumRight").SetAsFloat(5);
    if (fixed) {
      g.FieldByName("MinimumLeft").SetAsFloat(-10);
      g.FieldByName("MaximumLeft").SetAsFloat(250);
    }
    g.Post();
    f.drawing->StartGrafikonBtnClick();
    QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));
    QValueAxis *left = f.Chart().LeftAxis();
    QValueAxis *right = f.Chart().RightAxis();
    if (fixed) {
      QCOMPARE(left->min(), -10.0);
      QCOMPARE(left->max(), 250.0);
    } else {
      QVERIFY(left->min() <= 3 && left->max() >= 140);
    }
    QCOMPARE(right->min(), left->min());
    QCOMPARE(right->max(), left->max());
    QVERIFY(right->isVisible());
  }

  void missingTable_data() { Kinds(); }
  // A line without its history table is reported with the page, the variable and the query, and
  // is added without points; the other lines are drawn.
  void missingTable() {
    QFETCH(QString, kind);
    TARVINDO_NEED_BACKEND(kind);
    TFixture f(kind);
    const int gone = f.AddVar(QStringLiteral("Elveszett"), {}, false);
    f.AddLine(gone);
    f.AddLine(f.AddVar(QStringLiteral("Megvan"), {1, 2}));
    f.drawing->StartGrafikonBtnClick();
    QCOMPARE(f.host.errors.size(), 1);
    QVERIFY2(
        f.host.errors.front().startsWith(QStringLiteral("Hiba a grafikon lekérdezésben. Kazán,Elveszett, ")),
        qPrintable(f.host.errors.front()));
    const QList<QAbstractSeries *> s = f.Series();
    QCOMPARE(s.size(), 2);
    QCOMPARE(qobject_cast<QXYSeries *>(s[0])->count(), 0);
    QVERIFY(qobject_cast<QXYSeries *>(s[1])->count() >= 2);
  }

  void kinds_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("stair");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<QList<double>>("ys");
    // Points 1, 5, 2 at 10:00, 10:30, 11:00, and the newest repeated at the window's end.
    QTest::newRow("line") << 0 << false << false << QList<double>{1, 5, 2, 2};
    QTest::newRow("steps") << 0 << true << false << QList<double>{1, 1, 5, 5, 2, 2, 2};
    QTest::newRow("inverted steps") << 0 << true << true << QList<double>{1, 5, 5, 2, 2, 2, 2};
    QTest::newRow("area steps") << 1 << true << false << QList<double>{1, 1, 5, 5, 2, 2, 2};
    QTest::newRow("bars") << 2 << false << false
                          << QList<double>{0, 1, 1, 0, 0, 5, 5, 0, 0, 2, 2, 0, 0, 2, 2, 0};
  }
  // Steps hold their corner points; bars rise and fall at each point; each kind of series.
  void kinds() {
    QFETCH(int, style);
    QFETCH(bool, stair);
    QFETCH(bool, invert);
    QFETCH(QList<double>, ys);
    TFixture f(QStringLiteral("sqlite"));
    f.AddLine(f.AddVar(QStringLiteral("A"), {1, 5, 2}),
              {{"GStyle", style}, {"Stair", stair}, {"Invert", invert}});
    f.drawing->StartGrafikonBtnClick();
    QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));
    QCOMPARE(f.Series().size(), 1);
    QAbstractSeries *s = f.Series().front();
    QXYSeries *drawn = qobject_cast<QXYSeries *>(s);
    if (auto *area = qobject_cast<QAreaSeries *>(s))
      drawn = area->upperSeries();
    QVERIFY(drawn);
    QCOMPARE(Ys(drawn), ys);
    if (stair) {
      // The corners at the times of the points: each jump is vertical.
      const QList<QPointF> p = drawn->points();
      QCOMPARE(p[1].x(), invert ? p[0].x() : p[2].x());
    }
    QCOMPARE(Fields(s).Data->size(), 4);
    // Times on the axis's scale.
    QCOMPARE(Fields(s).Data->front().x(), double(kStart.toMSecsSinceEpoch()));
    QCOMPARE(Fields(s).Data->back().x(), double(kEnd.toMSecsSinceEpoch()));
  }

  // The page's colours, else the desktop's and silver grids; "3D" draws the lines as bands.
  void colorsAndDepth() {
    TFixture f(QStringLiteral("sqlite"));
    f.AddLine(f.AddVar(QStringLiteral("A"), {1, 5, 2}));
    TDataSet &g = f.Pages();
    g.Edit();
    for (const char *empty : {"BackGroundColor", "ForeColor", "GridColor", "GridLeftColor"})
      g.FieldByName(empty).Clear();
    g.Post();
    f.drawing->StartGrafikonBtnClick();
    TGrafikonChart &chart = f.Chart();
    QCOMPARE(chart.chart()->backgroundBrush().color(), chart.palette().color(QPalette::Button));
    QCOMPARE(chart.LeftAxis()->labelsColor(), chart.palette().color(QPalette::ButtonText));
    QCOMPARE(chart.LeftAxis()->gridLinePen().color(), QColor(192, 192, 192));
    QVERIFY(!chart.DepthView());

    g.Edit();
    g.FieldByName("BackGroundColor").SetAsInteger(0x00FF00);
    g.FieldByName("ForeColor").SetAsInteger(0x0000FF);
    g.FieldByName("GridColor").SetAsInteger(0xFF0000);
    g.FieldByName("GridLeftColor").SetAsInteger(0x000080);
    g.FieldByName("Intervallum").SetAsFloat(3);
    g.FieldByName("Dim3").SetAsBoolean(true);
    g.Post();
    f.drawing->StartGrafikonBtnClick();
    QCOMPARE(chart.chart()->backgroundBrush().color(), QColor(0, 255, 0));
    QCOMPARE(chart.LeftAxis()->labelsColor(), QColor(255, 0, 0));
    QCOMPARE(chart.BottomAxis()->labelsColor(), QColor(255, 0, 0));
    QCOMPARE(chart.LeftAxis()->gridLinePen().color(), QColor(128, 0, 0));
    QCOMPARE(chart.RightAxis()->gridLinePen().color(), QColor(0, 0, 255));
    QCOMPARE(chart.BottomAxis()->gridLinePen().color(), QColor(0, 0, 255));
    QCOMPARE(qobject_cast<QDateTimeAxis *>(chart.BottomAxis())->format(), QStringLiteral("dd. HH:mm"));
    QVERIFY(chart.DepthView());
    QCOMPARE(f.Series().size(), 1);
    QCOMPARE(f.Series().front()->opacity(), 0.0);
  }

  // A pie line: a slice per point, out of the axes.
  void pie() {
    TFixture f(QStringLiteral("sqlite"));
    f.AddLine(f.AddVar(QStringLiteral("A"), {1, 5, 2}), {{"GStyle", 3}});
    f.drawing->StartGrafikonBtnClick();
    QCOMPARE(f.Series().size(), 1);
    auto *pie = qobject_cast<TMyPieSeries *>(f.Series().front());
    QVERIFY(pie);
    QCOMPARE(pie->count(), 4);
    QCOMPARE(pie->sum(), 10.0);
    QVERIFY(pie->attachedAxes().isEmpty());
    // One legend entry for the line, which switches the whole pie.
    QVERIFY(f.Show());
    const QList<QLegendMarker *> markers = f.Chart().chart()->legend()->markers(pie);
    QCOMPARE(markers.size(), 4);
    QTRY_VERIFY_WITH_TIMEOUT(markers[0]->isVisible(), 15000);
    QCOMPARE(markers[0]->label(), QStringLiteral("A"));
    QVERIFY(!markers[1]->isVisible() && !markers[3]->isVisible());
    emit markers[0]->clicked();
    QVERIFY(!pie->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(markers[0]->isVisible(), 15000);
    QVERIFY(!markers[1]->isVisible());
  }

  // A click on a legend marker makes its series inactive, with its highlight copy; a second one
  // brings both back. A line stored as not visible starts inactive.
  void legendClick() {
    TFixture f(QStringLiteral("sqlite"));
    f.AddLine(f.AddVar(QStringLiteral("A"), {1, 5, 2}), {{"EmphaSized", true}});
    f.AddLine(f.AddVar(QStringLiteral("B"), {1, 5, 2}), {{"Visible", false}});
    QVERIFY(f.Show());
    f.drawing->StartGrafikonBtnClick();
    const QList<QAbstractSeries *> s = f.Series();
    QCOMPARE(s.size(), 3);
    QVERIFY(s[0]->isVisible() && s[1]->isVisible());
    QVERIFY(!s[2]->isVisible());
    QLegendMarker *marker = f.Chart().chart()->legend()->markers(s[1]).front();
    emit marker->clicked();
    QVERIFY(!TGrafikonChart::Active(s[1]));
    QVERIFY(!s[0]->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(marker->isVisible(), 15000);
    emit marker->clicked();
    QVERIFY(s[0]->isVisible() && s[1]->isVisible());
    QLegendMarker *hidden = f.Chart().chart()->legend()->markers(s[2]).front();
    QTRY_VERIFY_WITH_TIMEOUT(hidden->isVisible(), 15000);
    emit hidden->clicked();
    QVERIFY(s[2]->isVisible());
    // The lines table keeps each marker's state for the next drawing.
    emit marker->clicked();
    const auto visible = [&f](QAbstractSeries *series) {
      return f.Scalar(f.dm->ConnectData, QStringLiteral("SELECT Visible FROM GrafikonLines WHERE ID = ?"),
                      {SeriesFields(series)->Tag})
          .toBool();
    };
    QVERIFY(!visible(s[1]));
    QVERIFY(visible(s[2]));
  }

  // The chart draws: its scene rendered to an image shows the line's colour and the highlight.
  void renders() {
    TFixture f(QStringLiteral("sqlite"));
    f.AddLine(f.AddVar(QStringLiteral("A"), {1, 5, 2, 8, 3}), {{"Color", 255}, {"EmphaSized", true}});
    f.drawing->StartGrafikonBtnClick();
    TGrafikonChart &chart = f.Chart();
    chart.resize(640, 400);
    chart.chart()->resize(640, 400);
    QImage image(640, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.scene()->render(&painter);
    painter.end();
    int red = 0, green = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
          ++red;
        else if (c.green() > 200 && c.red() < 220 && c.blue() < 150)
          ++green;
      }
    QVERIFY2(red > 100, qPrintable(QString::number(red)));
    QVERIFY2(green > 100, qPrintable(QString::number(green)));
  }
};

QTEST_MAIN(TestGrafikonChart)
#include "tst_grafikonchart.moc"
