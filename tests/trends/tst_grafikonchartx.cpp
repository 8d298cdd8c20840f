// The trend tab's chart as a user drives it on a real X screen: a click on a legend entry switches
// its line off and on, a dragged rectangle zooms in and the right button zooms out.
#include "GrafikonChartFixture.h"

#include <QApplication>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLegendMarker>
#include <QValueAxis>

#include "XServer.h"

using namespace tarvindo;
using namespace tarvindo::test;

class TestGrafikonChartX : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TARVINDO_REQUIRE_X_SCREEN(); }

  void legendAndZoom() {
    TFixture f(QStringLiteral("sqlite"));
    f.AddLine(f.AddVar(QStringLiteral("Nyomás"), {1, 5, 2, 8, 3}), {{"LeftAxis", true}});
    f.AddLine(f.AddVar(QStringLiteral("Szint"), {4, 4, 6, 6, 4}), {{"EmphaSized", true}});
    QVERIFY(f.Show());
    f.drawing->StartGrafikonBtnClick();
    TGrafikonChart &chart = f.Chart();
    QCOMPARE(chart.cursor().shape(), Qt::CrossCursor);
    const QList<QAbstractSeries *> s = f.Series();
    QCOMPARE(s.size(), 3);

    // The legend entry of "Szint" (the emphasized line, first in the legend), where it is drawn.
    QLegendMarker *marker = chart.chart()->legend()->markers(s[1]).front();
    QTRY_VERIFY_WITH_TIMEOUT(marker->isVisible(), 15000);
    QRectF entry;
    const auto entryOf = [&] {
      entry = QRectF();
      // Each marker item holds a text item with its label; the one with "Szint" is the entry.
      for (QGraphicsItem *item : chart.scene()->items())
        if (auto *text = dynamic_cast<QGraphicsTextItem *>(item);
            text && text->isVisible() && text->toPlainText() == QLatin1String("Szint"))
          entry = text->sceneBoundingRect();
      return !entry.isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(entryOf(), 15000);
    const QPoint at = chart.mapFromScene(entry.center());
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(!s[1]->isVisible(), 15000);
    QVERIFY(!s[0]->isVisible());
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(s[1]->isVisible() && s[0]->isVisible(), 15000);

    // A rectangle over the middle of the plot zooms the time axis in; the right button zooms out.
    auto *bottom = qobject_cast<QDateTimeAxis *>(chart.BottomAxis());
    const qint64 span = bottom->min().msecsTo(bottom->max());
    const QRect plot =
        chart.mapFromScene(chart.chart()->mapToScene(chart.chart()->plotArea())).boundingRect();
    const QPoint from = plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4);
    const QPoint to = plot.topLeft() + QPoint(plot.width() * 3 / 4, plot.height() * 3 / 4);
    QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(chart.viewport(), (from + to) / 2);
    QTest::mouseMove(chart.viewport(), to);
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, to);
    QTRY_VERIFY_WITH_TIMEOUT(bottom->min().msecsTo(bottom->max()) < span * 3 / 4, 15000);
    QTest::mouseClick(chart.viewport(), Qt::RightButton, {}, plot.center());
    QTRY_VERIFY_WITH_TIMEOUT(bottom->min().msecsTo(bottom->max()) > span * 3 / 4, 15000);
  }
};

TARVINDO_X_TEST_MAIN(TestGrafikonChartX)
#include "tst_grafikonchartx.moc"
