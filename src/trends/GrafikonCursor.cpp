// The cursor of the trend tab's chart: the time and the axis values at the pointer in labels along
// the chart's edges, the value labels of the lines at the pointer's time, and the click on a line
// that emphasizes it.
#include "ChartSeries.h"
#include "DataSet.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "FormatPicture.h"
#include "GrafikonChart.h"
#include "HistoryQuery.h"
#include "LineInterpolation.h"
#include "StampReader.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QDateTimeAxis>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QToolTip>
#include <QValueAxis>
#include <QXYSeries>

#include <cmath>

namespace tarvindo {

namespace {

// QDateTime takes whole milliseconds, so the axis value is rounded to the nearest one first.
double MSecsToDays(double ms) {
  return DateTimeToDays(QDateTime::fromMSecsSinceEpoch(std::llround(ms)));
}

// The first series with points on a plane drawn against 'axis'.
QAbstractSeries *FirstAgainst(QChart *q, QAbstractAxis *axis) {
  // Gives null when no series is attached to the axis, which the callers take as an unused axis.
  for (QAbstractSeries *s : q->series())
    if (s->attachedAxes().contains(axis))
      return s;
  return nullptr;
}

} // namespace

void TGrafikonDrawing::BuildCursorLabels() {
  auto make = [this](const char *name) {
    // The labels are children of the chart widget and go with it. The chart is also the context of
    // the connections below, so they end when it is destroyed.
    auto *label = new QLabel(chart);
    label->setObjectName(QString::fromLatin1(name));
    label->setPalette(QToolTip::palette());
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Box);
    // Without this, a label under the pointer would take the mouse events, and the chart would see
    // the pointer leave.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
  };
  axLabel = make("AXLabel");
  ayLabel = make("AYLabel");
  byLabel = make("BYLabel");
  QObject::connect(chart, &TGrafikonChart::MousePressed, chart, [this] { GrafikonMouseDown = true; });
  QObject::connect(chart, &TGrafikonChart::MouseReleased, chart, [this] { GrafikonMouseDown = false; });
  QObject::connect(chart, &TGrafikonChart::MouseEntered, chart, [this] { DBChart1MouseEnter(); });
  QObject::connect(chart, &TGrafikonChart::MouseLeft, chart, [this] { DBChart1MouseLeave(); });
  QObject::connect(chart, &TGrafikonChart::MouseMoved, chart, [this](const QPoint &pos) { DBChart1MouseMove(pos); });
  QObject::connect(chart, &TGrafikonChart::SeriesClicked, chart,
                   [this](QAbstractSeries *s) { DBChart1ClickSeries(s); });
}

void TGrafikonDrawing::DBChart1MouseEnter() {
  for (QLabel *l : {axLabel, ayLabel, byLabel}) {
    l->show();
    l->raise();
  }
}

void TGrafikonDrawing::DBChart1MouseLeave() {
  // Cleared here too, so that a press whose release does not reach the chart cannot keep the
  // labels frozen on the next visit.
  GrafikonMouseDown = false;
  for (QLabel *l : {axLabel, ayLabel, byLabel})
    l->hide();
}

void TGrafikonDrawing::DBChart1MouseMove(const QPoint &pos) {
  if (GrafikonMouseDown || inMouseMove || !chart)
    return;
  // Reset after the catch-all at the end, so an exception on the way cannot block later moves.
  inMouseMove = true;
  try {
    QChart *q = chart->chart();
    if (q->series().isEmpty()) {
      for (QLabel *l : {axLabel, ayLabel, byLabel})
        l->hide();
    } else {
      // The position goes from chart widget to viewport, to scene, to the chart item, because
      // mapToValue expects the item's coordinates.
      const QPointF scene = chart->mapToScene(chart->viewport()->mapFrom(chart, pos));
      const QPointF inChart = q->mapFromScene(scene);
      auto number = [](double y) { return FormatFloatPicture(QStringLiteral(",#0.##"), y); };
      double x = 0;
      double leftY = 0;
      QAbstractSeries *left = FirstAgainst(q, chart->LeftAxis());
      if (left) {
        const QPointF v = q->mapToValue(inChart, left);
        x = v.x();
        leftY = v.y();
        ayLabel->setText(number(leftY) + QStringLiteral(" ►"));
        ayLabel->adjustSize();
        ayLabel->move(2, pos.y() - ayLabel->height() / 2);
      }
      ayLabel->setVisible(left != nullptr);
      QAbstractSeries *right = FirstAgainst(q, chart->RightAxis());
      if (right) {
        const QPointF v = q->mapToValue(inChart, right);
        if (!left)
          x = v.x();
        byLabel->setText(QStringLiteral("◄ ") + number(v.y()));
      } else {
        // With nothing drawn against the right axis, the right label repeats the left value, or 0
        // when the left axis is unused too.
        byLabel->setText(QStringLiteral("◄ ") + number(leftY));
      }
      byLabel->adjustSize();
      // Takes its height from the left label, so the two boxes match.
      byLabel->resize(byLabel->width(), ayLabel->sizeHint().height());
      byLabel->move(chart->width() - 2 - byLabel->width(), pos.y() - byLabel->height() / 2);
      byLabel->setVisible(true);
      if (!left && !right)
        x = q->mapToValue(inChart).x();
      axLabel->setText(FormatDateTimePicture(QStringLiteral("YYYY.MM.DD. HH:NN:SS"), MSecsToDays(x)));
      axLabel->adjustSize();
      axLabel->move(pos.x() - axLabel->width() / 2, chart->height() - 2 - axLabel->height());
      axLabel->setVisible(true);
      for (QLabel *l : {axLabel, ayLabel, byLabel})
        l->raise();
      // The pointer may be outside the plot area. With an axis from 10:00 to 11:00 and a pointer
      // mapping to 09:50, the time label reads 09:50 while the value labels stand at 10:00.
      if (auto *bottom = qobject_cast<QDateTimeAxis *>(chart->BottomAxis()))
        x = std::clamp(x, double(bottom->min().toMSecsSinceEpoch()), double(bottom->max().toMSecsSinceEpoch()));
      // A purely vertical move keeps the time, so the value labels are not rebuilt and no history
      // is queried.
      if (x != GrafikonCursorX) {
        GrafikonCursorX = x;
        NewGrafikonLabels();
      }
    }
  } catch (...) {
  }
  inMouseMove = false;
}

void TGrafikonDrawing::NewGrafikonLabels() {
  QChart *q = chart->chart();
  // A copy of the list, because the loop removes series from the chart. Typ 1 marks the label
  // series created further down, so the previous set goes before the new one is made.
  const QList<QAbstractSeries *> before = q->series();
  for (auto it = before.rbegin(); it != before.rend(); ++it) {
    try {
      auto *l = qobject_cast<TMyLineSeries *>(*it);
      if (l && l->Typ == 1) {
        q->removeSeries(l);
        // removeSeries hands ownership back to the caller, so the series must be deleted here.
        delete l;
      }
    } catch (...) {
    }
  }
  // series() returns its list by value, so labels added during the loop are not visited.
  for (QAbstractSeries *s : q->series()) {
    TSeriesFields *f = SeriesFields(s);
    // The data series of the lines are those in the legend; a pie has no place on the time axis.
    if (!f || f->Typ != 0 || !TGrafikonChart::Active(s) || s->attachedAxes().isEmpty())
      continue;
    // The try is per line: when one value cannot be read, that line goes without a label and the
    // others still get theirs.
    try {
      const TLineStats look = lineStats.value(f->Tag);
      const QList<QPointF> points = f->Data ? *f->Data : QList<QPointF>();
      double v = 0;
      // A thinned line lacks rows between its drawn points: its value comes from all of them.
      if (f->AvgType == 0 && look.Stats.Count > points.size())
        v = HistoryValueAt(dm.ConnectData, trends.GrafikonSQL(f->ID, f->Offset, f->TimeOffset),
                           MSecsToDays(GrafikonCursorX), look.Stairs, look.Inverted);
      else
        v = InterpolateLineSeries(points, GrafikonCursorX, look.Stairs, look.Inverted);
      // The offset is removed from the text alone. A line with offset 5 drawn at 25 reads "20",
      // while the mark stays at 25, on the line.
      QString text = FormatFloatPicture(QStringLiteral("#0.###"), v - f->Offset);
      if (f->TimeOffset != 0)
        text = f->TimeOffset < 0 ? QStringLiteral("<-") + text : text + QStringLiteral("->");
      QColor color = look.Color;
      // A line without stored statistics has no valid colour here, so the colour of the drawn
      // series is used.
      if (!color.isValid())
        if (auto *xy = qobject_cast<QXYSeries *>(s))
          color = xy->color();
      auto *label = new TMyLineSeries(q);
      label->Typ = 1;
      label->Tag = f->Tag;
      label->setPen(QPen(color, 1));
      label->append(GrafikonCursorX, v);
      label->Mark.Text = text;
      label->Mark.ArrowLength = 12;
      label->Mark.Arrow = Qt::black;
      label->Mark.TextColor = color;
      label->Mark.FontSize = 10;
      label->Mark.Bold = true;
      label->Mark.Back = q->backgroundBrush().color();
      // The series must be in the chart before axes can be attached and before its legend marker
      // exists. Sharing the line's axes puts the mark at the line's own scale.
      q->addSeries(label);
      for (QAbstractAxis *axis : s->attachedAxes())
        label->attachAxis(axis);
      // Otherwise each value label would add an entry to the legend.
      for (QLegendMarker *m : q->legend()->markers(label))
        m->setVisible(false);
    } catch (...) {
    }
  }
}

void TGrafikonDrawing::DBChart1ClickSeries(QAbstractSeries *series) {
  const TSeriesFields *f = SeriesFields(series);
  if (!f)
    return;
  try {
    const int id = std::abs(f->Tag);
    TDataSet &lines = dm.DataSet(QStringLiteral("GrafikonLinesT"));
    // A line no longer in the table leaves the page unchanged.
    if (!lines.Active() || !lines.Locate(QStringLiteral("ID"), id))
      return;
    TDataSet &page = dm.DataSet(QStringLiteral("GrafikonT"));
    // A page already being edited is not put into edit state again; its other pending changes are
    // posted along with the emphasized line.
    if (page.State() != TDataSetState::Edit && page.State() != TDataSetState::Insert)
      page.Edit();
    page.FieldByName("EmphaSized").SetAsInteger(id);
    page.Post();
    // Reached after a successful post, so a refused one is reported and no redraw is scheduled.
    trends.RestartGrafikonStartTimer();
  } catch (...) {
    host.WErrorInfo(CurrentExceptionText());
  }
}

} // namespace tarvindo
