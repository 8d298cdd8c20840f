// The window of the trend tab's page: the navigation buttons with their shifts, conditions and
// Trend changes, the delayed redraw that merges quick changes of the window settings and marks the
// emphasized line, and the once-a-minute refresh of a page that follows the present.
#include "ChartSeries.h"
#include "GrafikonChartFixture.h"

#include <QDateTimeAxis>
#include <QApplication>
#include <QDateTimeEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QXYSeries>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Local time in March 2026, on the 10th unless another day is given. The text must match HH:mm
// with two digits each ("09:48"), otherwise the QDateTime comes out invalid.
QDateTime At(const QString &hhmm, int day = 10) {
  return QDateTime(QDate(2026, 3, day), QTime::fromString(hhmm, QStringLiteral("HH:mm")));
}

// The y values in point order. A series that is not a QXYSeries, or a null one, gives an empty
// list instead of failing here, so the comparison in the caller is what reports it.
QList<double> Ys(QAbstractSeries *s) {
  QList<double> out;
  if (auto *xy = qobject_cast<QXYSeries *>(s))
    for (const QPointF &p : xy->points())
      out << p.y();
  return out;
}

// Stores the window in one post of the current page. The interval is a fraction of a day, so 2.0 /
// 24 is two hours. It is stored as given and not derived from the two ends, so callers must keep
// them consistent.
void SetPage(TFixture &f, const QDateTime &start, const QDateTime &end, double intervalDays, bool trend) {
  TDataSet &g = f.Pages();
  g.Edit();
  g.FieldByName("StartTime").SetAsDateTime(start);
  g.FieldByName("EndTime").SetAsDateTime(end);
  g.FieldByName("Intervallum").SetAsFloat(intervalDays);
  g.FieldByName("Trend").SetAsBoolean(trend);
  g.Post();
}

// The current page's window as "10 10:00 - 10 12:00 trend". The suffix appears only while Trend is
// set, so one string comparison checks both ends and the flag. Month and seconds are left out and
// go unchecked.
QString Window(TFixture &f) {
  TDataSet &g = f.Pages();
  return g.FieldByName("StartTime").AsDateTime().toString(QStringLiteral("dd HH:mm")) + QStringLiteral(" - ") +
         g.FieldByName("EndTime").AsDateTime().toString(QStringLiteral("dd HH:mm")) +
         (g.FieldByName("Trend").AsBoolean() ? QStringLiteral(" trend") : QString());
}

} // namespace

// Each test builds its own SQLite fixture, so no window, line or zoom state carries over from one
// to the next.
class TestGrafikonNavigation : public QObject {
  Q_OBJECT

 private slots:
  void steps_data();
  void steps();
  void previousThenLast();
  void firstWithoutLines();
  void delayedRedraw();
  void liveRefresh_data();
  void liveRefresh();
  void zoomAndUndo();
};

void TestGrafikonNavigation::steps_data() {
  // The page is [10:00, 12:00] of 10 March, a two-hour interval, following the present.
  QTest::addColumn<QString>("button");
  QTest::addColumn<QDateTime>("now");
  QTest::addColumn<QString>("window");

  // Midnight after the page's day lies well past its end, so the forward buttons are free to move
  // in the rows using it.
  const QDateTime later = At("00:00", 11);
  // Rewind goes back ten intervals, 20 hours here. Previous shifts by one interval and left by a
  // tenth of it, 12 minutes. All three switch Trend off, hence no suffix.
  QTest::newRow("rewind") << "GrafikonRewindBtn" << later << "09 14:00 - 09 16:00";
  QTest::newRow("previous") << "GrafikonPrevBtn" << later << "10 08:00 - 10 10:00";
  QTest::newRow("left") << "GrafikonLeftBtn" << later << "10 09:48 - 10 11:48";
  QTest::newRow("right") << "GrafikonRightBtn" << later << "10 10:12 - 10 12:12 trend";
  QTest::newRow("next") << "GrafikonNextBtn" << later << "10 12:00 - 10 14:00 trend";
  // The condition looks at the window's end before the shift: 12:00 is earlier than 13:00, so the
  // full 20 hours are taken although the result lies beyond now.
  QTest::newRow("forward past now") << "GrafikonForwardBtn" << At("13:00") << "11 06:00 - 11 08:00 trend";
  // An end equal to now already blocks a forward step, and so does an end after it, as in the last
  // row. The window and Trend then stay as they were.
  QTest::newRow("right at now") << "GrafikonRightBtn" << At("12:00") << "10 10:00 - 10 12:00 trend";
  QTest::newRow("next at now") << "GrafikonNextBtn" << At("12:00") << "10 10:00 - 10 12:00 trend";
  QTest::newRow("forward after now") << "GrafikonForwardBtn" << At("11:00") << "10 10:00 - 10 12:00 trend";
}

void TestGrafikonNavigation::steps() {
  QFETCH(QString, button);
  QFETCH(QDateTime, now);
  QFETCH(QString, window);
  TFixture f(QStringLiteral("sqlite"));
  // Replacing the clock keeps the forward conditions independent of the day the test runs.
  f.trends->Now = [now] { return now; };
  SetPage(f, kStart, kEnd, 2.0 / 24, true);
  auto *b = f.Chart().findChild<QToolButton *>(button);
  QVERIFY(b);
  b->click();
  QCOMPARE(Window(f), window);
  QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));
}

// Last sets the start to now minus the interval and the end to ten minutes after now: with now at
// 12:00 on the 11th and one day, 10 12:00 to 11 12:10. It does not bring back the Trend that
// Previous cleared.
void TestGrafikonNavigation::previousThenLast() {
  TFixture f(QStringLiteral("sqlite"));
  f.trends->Now = [] { return At("12:00", 11); };
  SetPage(f, At("12:10", 10), At("12:10", 11), 1, true);
  f.Chart().findChild<QToolButton *>(QStringLiteral("GrafikonPrevBtn"))->click();
  QCOMPARE(Window(f), QStringLiteral("09 12:10 - 10 12:10"));
  f.Chart().findChild<QToolButton *>(QStringLiteral("GrafikonLastBtn"))->click();
  QCOMPARE(Window(f), QStringLiteral("10 12:00 - 11 12:10"));
}

void TestGrafikonNavigation::firstWithoutLines() {
  TFixture f(QStringLiteral("sqlite"));
  f.Chart().findChild<QToolButton *>(QStringLiteral("GrafikonFirstBtn"))->click();
  QCOMPARE(Window(f), QStringLiteral("10 10:00 - 10 12:00 trend"));
  QVERIFY(f.host.errors.isEmpty());
}

void TestGrafikonNavigation::delayedRedraw() {
  TFixture f(QStringLiteral("sqlite"));
  auto *minMax = new TGrafikonMinMaxStandIn;
  // The drawing takes ownership. The raw pointer is kept only to count the calls, each redraw
  // adding one.
  f.drawing->MinMax.reset(minMax);
  const int v1 = f.AddVar(QStringLiteral("Nyomás"), {1, 2});
  const int v2 = f.AddVar(QStringLiteral("Hőfok"), {3, 4});
  const int l1 = f.AddLine(v1, {{"EmphaSized", true}});
  const int l2 = f.AddLine(v2);
  SetPage(f, kStart, kEnd, 2.0 / 24, false);
  // The page now names l2 while the stored flag is still on l1, so the redraw has to move the
  // mark, not merely set it.
  f.Pages().Edit();
  f.Pages().FieldByName("EmphaSized").SetAsInteger(l2);
  f.Pages().Post();
  QTimer timer;
  f.trends->SetGrafikonStartTimer(&timer);
  auto *start = f.host.tab->findChild<QDateTimeEdit *>(QStringLiteral("GrafikonStartTime"));
  QVERIFY(start);

  // Three quick changes of "Kezd": one redraw.
  for (int minutes : {5, 10, 15})
    start->setDateTime(kStart.addSecs(60 * minutes));
  QVERIFY(timer.isActive());
  QTRY_COMPARE_WITH_TIMEOUT(minMax->Calls.size(), 1, 15000);
  // Waits on after the first redraw, so that a late second one from the earlier changes would be
  // counted.
  QTest::qWait(400);
  QCOMPARE(minMax->Calls.size(), 1);
  // The last of the three values wins, and only the start has moved.
  QCOMPARE(Window(f), QStringLiteral("10 10:15 - 10 12:00"));
  // Read from the data store rather than the open data set, so it proves the flags were really
  // written.
  const auto emphasized = [&f](int line) {
    return f.Scalar(f.dm->ConnectData, QStringLiteral("SELECT EmphaSized FROM GrafikonLines WHERE ID = %1").arg(line))
        .toBool();
  };
  QVERIFY(!emphasized(l1));
  QVERIFY(emphasized(l2));
  QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));
}

void TestGrafikonNavigation::liveRefresh_data() {
  // Now is 12:00; the page has a two-hour interval and follows the present; rows at 10:00, 10:30,
  // 11:00 and 11:30, and one of 9 at 11:50 saved after the drawing. A refreshed line shows it.
  QTest::addColumn<QDateTime>("end");
  QTest::addColumn<bool>("zoomed");
  QTest::addColumn<QString>("window");
  QTest::addColumn<bool>("refreshed");

  // A refresh needs an end near now on either side: 40 minutes away is left alone both ways. An
  // end 20 minutes ago moves the window to 10:00 - 12:10, while one 10 minutes ahead keeps its
  // window and only the data is renewed.
  QTest::newRow("ends 40 minutes ago") << At("11:20") << false << "10 09:20 - 10 11:20 trend" << false;
  QTest::newRow("ends 20 minutes ago") << At("11:40") << false << "10 10:00 - 10 12:10 trend" << true;
  QTest::newRow("ends in 10 minutes") << At("12:10") << false << "10 10:10 - 10 12:10 trend" << true;
  QTest::newRow("ends in 40 minutes") << At("12:40") << false << "10 10:40 - 10 12:40 trend" << false;
  QTest::newRow("zoomed") << At("11:40") << true << "10 09:40 - 10 11:40 trend" << false;
}

void TestGrafikonNavigation::liveRefresh() {
  QFETCH(QDateTime, end);
  QFETCH(bool, zoomed);
  QFETCH(QString, window);
  QFETCH(bool, refreshed);
  TFixture f(QStringLiteral("sqlite"));
  f.trends->Now = [] { return At("12:00"); };
  const int v = f.AddVar(QStringLiteral("Nyomás"), {1, 2, 3, 4});
  f.AddLine(v);
  SetPage(f, end.addSecs(-7200), end, 2.0 / 24, true);
  f.drawing->StartGrafikonBtnClick();
  QCOMPARE(f.Series().size(), 1);
  // Taken before the new row is inserted, so it serves as the expected result wherever no refresh
  // may happen.
  const QList<double> before = Ys(f.Series().at(0));
  TConnection &c = f.dm->ConnectData;
  c.Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, 9)")
             .arg(HistoryTableName(v, c.Dialect()), QuoteIdent(QStringLiteral("Idopont"), c.Dialect()),
                  QuoteIdent(QStringLiteral("AValue"), c.Dialect())),
         {StorageValue(TFieldType::DateTime, At("11:50"), c.Dialect())});
  // Set directly, as the refresh is expected to heed this flag without a real zoom on the chart.
  f.drawing->GrafikonZoomed = zoomed;

  // Called directly instead of waiting for the minute to pass.
  f.drawing->WMChartRefresh();

  QCOMPARE(Window(f), window);
  // The second 9 is the end point that carries the last value on to now. With the window starting
  // at 10:10, the 1 is the row of 10:00, kept as the anchor before the start.
  QCOMPARE(Ys(f.Series().at(0)), refreshed ? (QList<double>{1, 2, 3, 4, 9, 9}) : before);
  QVERIFY(!before.contains(9));
  if (refreshed) {
    // The bottom axis ends at now.
    auto *axis = qobject_cast<QDateTimeAxis *>(f.Chart().BottomAxis());
    // The page's EndTime is 12:10 in both refreshed rows, so the axis does not simply copy it.
    QCOMPARE(axis->max(), At("12:00"));
  }
}

// A zoom frame dragged on the chart pauses the live refresh and rebuilds the min/max table; the
// right button undoes the whole zoom and resumes it.
void TestGrafikonNavigation::zoomAndUndo() {
  TFixture f(QStringLiteral("sqlite"));
  auto *minMax = new TGrafikonMinMaxStandIn;
  f.drawing->MinMax.reset(minMax);
  f.AddLine(f.AddVar(QStringLiteral("Nyomás"), {1, 2, 3, 4}));
  QVERIFY(f.Show());
  f.drawing->StartGrafikonBtnClick();
  QCOMPARE(minMax->Calls.size(), 1);
  TGrafikonChart &chart = f.Chart();
  QWidget *viewport = chart.viewport();
  const QRectF plot = chart.chart()->plotArea();
  // The layout settles only after the window is shown. The drag corners are computed after this
  // wait, and the width leaves room for the 80 pixel frame around the centre.
  QTRY_VERIFY_WITH_TIMEOUT(chart.chart()->plotArea().width() > 100, 15000);
  const QPoint from = chart.mapFromScene(chart.chart()->plotArea().center() - QPointF(40, 40));
  const QPoint to = chart.mapFromScene(chart.chart()->plotArea().center() + QPointF(40, 40));
  Q_UNUSED(plot);
  // Events go to the viewport, in its coordinates, and sendEvent handles each before returning.
  // 'button' is the one that caused the event and 'held' those still down afterwards: a move has
  // no button, and a release no longer holds its own.
  auto send = [viewport](QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  QVERIFY(chart.chart()->isZoomed());
  QVERIFY(f.drawing->GrafikonZoomed);
  // One call came from the drawing and the second from the zoom.
  QCOMPARE(minMax->Calls.size(), 2);

  send(QEvent::MouseButtonPress, to, Qt::RightButton, Qt::RightButton);
  send(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);
  QVERIFY(!f.drawing->GrafikonZoomed);
  QVERIFY(!chart.chart()->isZoomed());
}

QTEST_MAIN(TestGrafikonNavigation)
#include "tst_grafikonnavigation.moc"
