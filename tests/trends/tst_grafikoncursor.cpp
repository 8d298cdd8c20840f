// The cursor of the trend tab's chart: the time and axis values at the pointer, the value labels of
// the visible lines (offset taken off, arrows for shifted lines, a thinned line read from all its
// rows), and a click on a line emphasizing it after the delay.
#include "ChartSeries.h"
#include "GrafikonChartFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QXYSeries>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A moment on the day of the fixture's window, so "10:15" falls a quarter of an hour after kStart.
QDateTime At(const QString &hhmm) {
  return QDateTime(QDate(2026, 3, 10), QTime::fromString(hhmm, QStringLiteral("HH:mm")));
}

// Picks the label series by their own Typ of 1; drawn lines have 0 and highlight copies 2. The
// pointers hold only until the labels are built again, so take the list after the last rebuild.
QList<TMyLineSeries *> ValueLabels(TFixture &f) {
  QList<TMyLineSeries *> out;
  for (QAbstractSeries *s : f.Series())
    if (auto *l = qobject_cast<TMyLineSeries *>(s); l && l->Typ == 1)
      out << l;
  return out;
}

// Delivers the event synchronously, so its effect can be checked on the next line without waiting.
// 'button' is the one that changed and 'held' the state after the event: a left press passes Left
// and Left, its release Left and NoButton, a move NoButton with whatever is still down.
void Send(TGrafikonChart &chart, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
          Qt::MouseButtons held) {
  QWidget *viewport = chart.viewport();
  QMouseEvent e(type, at, viewport->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(viewport, &e);
}

} // namespace

class TestGrafikonCursor : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test pairs each _data slot with the test of the same name and runs that test once per row,
  // here with a new fixture each time.
  void valueLabels_data();
  void valueLabels();
  void thinnedLineValue();
  void cursorLabels_data();
  void cursorLabels();
  void clickEmphasizes();
};

void TestGrafikonCursor::valueLabels_data() {
  // Rows 1, 2, 3, 4 at 10:00, 10:30, 11:00, 11:30; the page shows [10:00, 12:00].
  QTest::addColumn<double>("offset");
  // In days, as the rows below show: 1/48 is half an hour.
  QTest::addColumn<double>("timeOffset");
  QTest::addColumn<QDateTime>("cursor");
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("y");

  QTest::newRow("plain") << 0.0 << 0.0 << At("10:15") << "1.5" << 1.5;
  // The point must lie on the drawn line, which the offset lifts to 11.5, while the text gives the
  // measured 1.5.
  QTest::newRow("offset off the text, not the point") << 10.0 << 0.0 << At("10:15") << "1.5" << 11.5;
  // A third of the way from 1 to 2, rounded in the text only; the point keeps the full 4/3.
  QTest::newRow("three decimals") << 0.0 << 0.0 << At("10:10") << "1.333" << 4.0 / 3;
  // Drawn 30 minutes early, the line shows at 10:15 what was measured at 10:45, halfway between 2
  // and 3. The arrow stands before the value for a shift back and after it for a shift forward.
  QTest::newRow("shifted back") << 0.0 << -1.0 / 48 << At("10:15") << "<-2.5" << 2.5;
  // At 10:45 the line shows the value of 10:15, halfway between 1 and 2.
  QTest::newRow("shifted forward") << 0.0 << 1.0 / 48 << At("10:45") << "1.5->" << 1.5;
}

void TestGrafikonCursor::valueLabels() {
  QFETCH(double, offset);
  QFETCH(double, timeOffset);
  QFETCH(QDateTime, cursor);
  QFETCH(QString, text);
  QFETCH(double, y);
  TFixture f(QStringLiteral("sqlite"));
  const int line = f.AddLine(f.AddVar(QStringLiteral("Nyomás"), {1, 2, 3, 4}),
                             {{"Offset", offset}, {"TimeOffset", timeOffset}, {"Color", 255}});
  // A hidden line gets no label.
  f.AddLine(f.AddVar(QStringLiteral("Hőfok"), {7, 7}), {{"Visible", false}});
  f.drawing->StartGrafikonBtnClick();
  QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));

  // The cursor is kept in the time axis's unit, milliseconds since the epoch, and is set here
  // without a mouse event.
  f.drawing->GrafikonCursorX = double(cursor.toMSecsSinceEpoch());
  f.drawing->NewGrafikonLabels();
  // Built again: the earlier labels go.
  f.drawing->NewGrafikonLabels();

  const QList<TMyLineSeries *> labels = ValueLabels(f);
  // One label proves two things: the hidden line has none, and the second build replaced the first
  // instead of adding to it.
  QCOMPARE(labels.size(), 1);
  TMyLineSeries *l = labels.front();
  // The label carries the ID of its line, as the line's own series does.
  QCOMPARE(l->Tag, line);
  QCOMPARE(l->Mark.Text, text);
  QCOMPARE(l->count(), 1);
  QCOMPARE(l->at(0).x(), double(cursor.toMSecsSinceEpoch()));
  QVERIFY(qAbs(l->at(0).y() - y) < 1e-9);
  // The line's stored colour 255 has its red in the lowest byte, so the text takes the line's
  // colour while the arrow stays black.
  QCOMPARE(l->Mark.TextColor, QColor(Qt::red));
  QCOMPARE(l->Mark.Arrow, QColor(Qt::black));
  QCOMPARE(l->Mark.ArrowLength, 12);
  for (QLegendMarker *m : f.Chart().chart()->legend()->markers(l))
    QVERIFY(!m->isVisible());
}

// A line of more rows than a chart draws is thinned; its label still gives the row under the
// cursor, which the thinned points leave out.
void TestGrafikonCursor::thinnedLineValue() {
  TFixture f(QStringLiteral("sqlite"));
  // An empty list with true makes the history table without rows; the loop below fills it.
  const int v = f.AddVar(QStringLiteral("Nyomás"), {}, true);
  TConnection &c = f.dm->ConnectData;
  const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                             .arg(HistoryTableName(v, c.Dialect()), QuoteIdent(QStringLiteral("Idopont"), c.Dialect()),
                                  QuoteIdent(QStringLiteral("AValue"), c.Dialect()));
  // A row every two seconds over the two hours, the values jumping about within 0 .. 9.
  QVERIFY(c.BeginTrans());
  // Neighbouring values differ by 3 or 7 (0, 7, 4, 1, 8, 5, 2, 9, 6, 3, then again), so reading a
  // wrong pair of rows shows in the label. One transaction around the loop spares a commit per
  // row.
  for (int i = 0; i < 3600; ++i)
    c.Exec(insert, {StorageValue(TFieldType::DateTime, kStart.addSecs(2 * i), c.Dialect()), double(i * 7 % 10)});
  QVERIFY(c.CommitTrans());
  f.AddLine(v);
  f.drawing->StartGrafikonBtnClick();
  QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));
  auto *drawn = qobject_cast<QXYSeries *>(f.Series().at(0));
  // Without this the test would prove nothing: the line must really have been thinned.
  QVERIFY(drawn->count() < 3600);

  // Halfway between rows 1005 (10:33:30, 5) and 1006 (2).
  const QDateTime cursor = kStart.addSecs(2 * 1005 + 1);
  f.drawing->GrafikonCursorX = double(cursor.toMSecsSinceEpoch());
  f.drawing->NewGrafikonLabels();
  const QList<TMyLineSeries *> labels = ValueLabels(f);
  QCOMPARE(labels.size(), 1);
  // (5 + 2) / 2. One row earlier the pair is 8 and 5, giving 6.5; one row later 2 and 9, giving
  // 5.5.
  QCOMPARE(labels.front()->Mark.Text, QStringLiteral("3.5"));
  QVERIFY(qAbs(labels.front()->at(0).y() - 3.5) < 1e-3);
}

void TestGrafikonCursor::cursorLabels_data() {
  QTest::addColumn<bool>("leftAxis");
  QTest::newRow("left axis") << true;
  QTest::newRow("right axis") << false;
}

void TestGrafikonCursor::cursorLabels() {
  QFETCH(bool, leftAxis);
  TFixture f(QStringLiteral("sqlite"));
  f.AddLine(f.AddVar(QStringLiteral("Nyomás"), {1000, 2000, 3000, 4000}), {{"LeftAxis", leftAxis}});
  QVERIFY(f.Show());
  f.drawing->StartGrafikonBtnClick();
  TGrafikonChart &chart = f.Chart();
  // The plot area gets its size only when the shown chart is laid out, and the pointer position
  // below is computed from it.
  QTRY_VERIFY_WITH_TIMEOUT(chart.chart()->plotArea().width() > 100, 15000);
  QLabel *ax = f.drawing->AXLabel();
  QLabel *ay = f.drawing->AYLabel();
  QLabel *by = f.drawing->BYLabel();
  QVERIFY(!ax->isVisible() && !ay->isVisible() && !by->isVisible());

  f.drawing->DBChart1MouseEnter();
  const QPoint centre = chart.mapFromScene(chart.chart()->plotArea().center());
  Send(chart, QEvent::MouseMove, centre, Qt::NoButton, Qt::NoButton);

  QVERIFY(ax->isVisible());
  // The centre of a window from 10:00 to 12:00 is near 11:00, but the exact second depends on the
  // pixel, so the hour may be 10 or 11.
  QVERIFY2(QRegularExpression(QStringLiteral("^2026\\.03\\.10\\. 1[01]:\\d\\d:\\d\\d$")).match(ax->text()).hasMatch(),
           qPrintable(ax->text()));
  // Thousands grouped, "." before at most two decimals.
  const QRegularExpression number(QStringLiteral("^\\d,\\d{3}(\\.\\d{1,2})?$"));
  QVERIFY(by->isVisible());
  // The arrow and its space are two characters, hence the mid(2) here and the chopped(2) on the
  // left label.
  QVERIFY2(by->text().startsWith(QStringLiteral("◄ ")), qPrintable(by->text()));
  QVERIFY2(number.match(by->text().mid(2)).hasMatch(), qPrintable(by->text()));
  // The left label appears only when a line uses the left axis, the right one in both cases.
  QCOMPARE(ay->isVisible(), leftAxis);
  if (leftAxis) {
    QVERIFY2(ay->text().endsWith(QStringLiteral(" ►")), qPrintable(ay->text()));
    // Without a line on the right axis, the right label repeats the left value.
    QCOMPARE(by->text().mid(2), ay->text().chopped(2));
  }
  // The move alone built the value label; NewGrafikonLabels is not called here.
  QCOMPARE(ValueLabels(f).size(), 1);
  const double cursorX = f.drawing->GrafikonCursorX;
  QVERIFY(cursorX > double(kStart.toMSecsSinceEpoch()) && cursorX < double(kEnd.toMSecsSinceEpoch()));

  // A button held: the labels stay.
  const QString time = ax->text();
  Send(chart, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
  // The pointer moves 60 pixels aside, so a handler that ignored the held button would change the
  // time and fail the next checks.
  Send(chart, QEvent::MouseMove, centre + QPoint(60, 20), Qt::NoButton, Qt::LeftButton);
  QCOMPARE(ax->text(), time);
  QCOMPARE(f.drawing->GrafikonCursorX, cursorX);
  Send(chart, QEvent::MouseButtonRelease, centre + QPoint(60, 20), Qt::LeftButton, Qt::NoButton);
  // The drag may have zoomed the chart; the right button takes that back, and is sent only if
  // there is a zoom to undo.
  if (chart.chart()->isZoomed())
    Send(chart, QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);

  f.drawing->DBChart1MouseLeave();
  QVERIFY(!ax->isVisible() && !ay->isVisible() && !by->isVisible());
}

// A click on a line makes it the page's emphasized line; the delayed redraw draws its highlight.
void TestGrafikonCursor::clickEmphasizes() {
  TFixture f(QStringLiteral("sqlite"));
  f.AddLine(f.AddVar(QStringLiteral("Nyomás"), {1, 2}));
  const int second = f.AddLine(f.AddVar(QStringLiteral("Hőfok"), {3, 4}));
  QTimer timer;
  // The test supplies the timer of the delayed redraw, so it can see the redraw pending and then
  // done.
  f.trends->SetGrafikonStartTimer(&timer);
  f.drawing->StartGrafikonBtnClick();
  QXYSeries *clicked = nullptr;
  // Found by line ID rather than by place. No line is emphasized yet, so there is no highlight
  // copy with the same Tag to be taken for it.
  for (QAbstractSeries *s : f.Series())
    if (SeriesFields(s)->Tag == second)
      clicked = qobject_cast<QXYSeries *>(s);
  QVERIFY(clicked);

  // The signal is emitted directly, so no hit on the drawn line is needed. 'clicked' must not be
  // used once the redraw has run, as a new drawing replaces the series.
  emit clicked->clicked(QPointF());

  // On the page the field holds the ID of the emphasized line, and it is written at once, before
  // the redraw.
  QCOMPARE(f.Pages().FieldByName("EmphaSized").AsInteger(), second);
  QVERIFY(timer.isActive());
  QTRY_VERIFY_WITH_TIMEOUT(!timer.isActive(), 15000);
  int highlights = 0;
  // Counted over the series of the new drawing: exactly one highlight, and it belongs to the
  // clicked line.
  for (QAbstractSeries *s : f.Series())
    if (SeriesFields(s)->Typ == 2) {
      ++highlights;
      QCOMPARE(SeriesFields(s)->Tag, second);
    }
  QCOMPARE(highlights, 1);
  QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));
}

QTEST_MAIN(TestGrafikonCursor)
#include "tst_grafikoncursor.moc"
