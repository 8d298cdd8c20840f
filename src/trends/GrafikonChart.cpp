/*
 * Draws the current chart page: the page row sets colours, axes and time window, then each stored
 * line is queried, turned into points and added as a series. The drawing object reads the datasets
 * and history, while the chart widget holds axes, series and legend and reports mouse and legend
 * actions back through signals. A series carries its line's ID in Tag and its role in Typ, 0 for
 * the line and 2 for its highlight copy, and that is how the two are matched. Old series go before
 * new ones come, and the axes are fitted last, from the points then in the chart.
 */
#include "GrafikonChart.h"

#include "AbrakColors.h"
#include "ChartSeries.h"
#include "DataSet.h"
#include "DisplayFormat.h"
#include "Dm.h"
#include "DmGrafikon.h"
#include "ExceptionText.h"
#include "FlagGuard.h"
#include "HistoryQuery.h"
#include "SqlDataSet.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QAreaSeries>
#include <QDateTimeAxis>
#include <QLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QPalette>
#include <QPieSeries>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QXYSeries>

#include <cmath>
#include <limits>

namespace tarvindo {

namespace {

// The highlight beneath an emphasized line: a bright green, half transparent, wider by this.
constexpr TColor kHighlightColor = 65408;
constexpr int kHighlightWidening = 8;
// The grid colour of a page without one: silver.
constexpr TColor kSilver = 12632256;

// Uses the same codes 0 to 2 that a new line gets by default; an empty or unknown value is drawn
// solid.
Qt::PenStyle LinePenStyle(int lineStyle) {
  switch (lineStyle) {
  case 1:
    return Qt::DashLine;
  case 2:
    return Qt::DotLine;
  default:
    return Qt::SolidLine;
  }
}

// A null column, or one the record does not have, gives the fallback.
QColor ColumnColor(const QSqlRecord &r, const char *name, const QColor &fallback) {
  const QVariant v = r.value(QLatin1String(name));
  return v.isNull() ? fallback : QColorOf(TColor(v.toLongLong()));
}

QColor FieldColor(TDataSet &d, const char *name, const QColor &fallback) {
  const TField &f = d.FieldByName(name);
  return f.IsNull() ? fallback : QColorOf(TColor(f.AsInteger()));
}

// The bare ValueName, used in the query error message; the legend takes SavedVarDisplayName
// instead.
QString SavedVarName(TDm &dm, int valueId) {
  if (!dm.HasDataSet(QStringLiteral("SavedFieldsT")))
    return QString();
  TDataSet &saved = dm.DataSet(QStringLiteral("SavedFieldsT"));
  if (!saved.Active())
    return QString();
  return saved.Lookup(QStringLiteral("ID"), {valueId}, QStringLiteral("ValueName")).toString();
}

// The points of one line on the axis's scale: X in milliseconds since the epoch. The wall clock's
// offset is looked up once an hour of the line, not at every point.
QList<QPointF> AxisPoints(const std::vector<THistoryPoint> &points) {
  QList<QPointF> out;
  out.reserve(qsizetype(points.size()));
  // NaN differs from every number, so the first point always computes its shift.
  double hour = std::numeric_limits<double>::quiet_NaN();
  double shift = 0;
  for (const THistoryPoint &p : points) {
    const double h = std::floor(p.X * 24);
    if (h != hour) {
      hour = h;
      // The shift turns day-number milliseconds into epoch milliseconds for this hour. For X =
      // 2.5, h is 60 and both products are 216000000, so the point lands exactly on
      // DateTimeToMSecs(2.5).
      shift = DateTimeToMSecs(h / 24) - h * 3600000.0;
    }
    out.append({p.X * 86400000.0 + shift, p.Y});
  }
  return out;
}

// The points of 'series' as drawn, for the fitting of its axis.
QList<QPointF> DrawnPoints(QAbstractSeries *series) {
  // An area counts by its upper edge only. Series of other kinds give no points and so do not
  // influence the axis range.
  if (auto *xy = qobject_cast<QXYSeries *>(series))
    return xy->points();
  if (auto *area = qobject_cast<QAreaSeries *>(series))
    return area->upperSeries() ? area->upperSeries()->points() : QList<QPointF>();
  return {};
}

} // namespace

// --- The chart -----------------------------------------------------------------------------------

TGrafikonChart::TGrafikonChart(QWidget *parent) : TChartControl(parent) {
  setObjectName(QStringLiteral("DBChart1"));
  QChart *q = chart();
  q->setMargins(QMargins(30, 10, 20, 20));
  q->setTitle(QString());
  q->legend()->setAlignment(Qt::AlignTop);
  auto *bottom = new QDateTimeAxis(q);
  bottom->setLabelsAngle(90);
  SetBottomAxis(bottom);
  auto *top = new QDateTimeAxis(q);
  // Hidden, yet Draw still gives it the time format and a grid pen along with the bottom axis.
  top->setVisible(false);
  AddTopAxis(top);
  for (QAbstractAxis *axis :
       {BottomAxis(), static_cast<QAbstractAxis *>(LeftAxis()), static_cast<QAbstractAxis *>(RightAxis())}) {
    axis->setLineVisible(false);
    axis->setMinorGridLineVisible(false);
  }
  setRubberBand(QChartView::RectangleRubberBand);
  setCursor(Qt::CrossCursor);
}

void TGrafikonChart::mouseReleaseEvent(QMouseEvent *e) {
  emit MouseReleased();
  // The right button undoes the whole zoom at once. Returning here bypasses Qt's own handling,
  // which would zoom out by one step.
  if (e->button() == Qt::RightButton) {
    chart()->zoomReset();
    e->accept();
    emit UndoZoomed();
    return;
  }
  // The zoom state is taken before the base class handles the release, since that is where the
  // rubber band is applied. When the chart was zoomed already, the value under the same left pixel
  // is compared, so a plain click without a drag is not reported as a new zoom.
  const bool wasZoomed = chart()->isZoomed();
  const QRectF before = chart()->plotArea();
  const qreal min = chart()->mapToValue(before.topLeft()).x();
  TChartControl::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && chart()->isZoomed() &&
      (!wasZoomed || chart()->mapToValue(before.topLeft()).x() != min))
    emit Zoomed();
}

void TGrafikonChart::mousePressEvent(QMouseEvent *e) {
  emit MousePressed();
  TChartControl::mousePressEvent(e);
}

void TGrafikonChart::mouseMoveEvent(QMouseEvent *e) {
  TChartControl::mouseMoveEvent(e);
  // The event's position is relative to the viewport; receivers get it relative to the chart
  // widget.
  emit MouseMoved(viewport()->mapTo(this, e->position().toPoint()));
}

void TGrafikonChart::enterEvent(QEnterEvent *e) {
  TChartControl::enterEvent(e);
  emit MouseEntered();
}

void TGrafikonChart::leaveEvent(QEvent *e) {
  TChartControl::leaveEvent(e);
  emit MouseLeft();
}

bool TGrafikonChart::Active(QAbstractSeries *series) {
  return series && series->isVisible();
}

// Hides or shows a line together with its highlight and fades its legend entry. It works on series
// and markers already in the chart, so call it only after the series has been added and filled.
void TGrafikonChart::SetActive(QAbstractSeries *series, bool on) {
  if (!series)
    return;
  series->setVisible(on);
  const TSeriesFields *fields = SeriesFields(series);
  // The highlight copy goes and comes with its line.
  if (fields && fields->Typ == 0)
    for (QAbstractSeries *s : chart()->series()) {
      const TSeriesFields *f = SeriesFields(s);
      if (f && f->Typ == 2 && f->Tag == fields->Tag)
        s->setVisible(on);
    }
  // Qt hides the marker of a hidden series: it stays, faded, to be clicked again (a pie's first).
  const QList<QLegendMarker *> markers = chart()->legend()->markers(series);
  const bool pie = qobject_cast<QPieSeries *>(series) != nullptr;
  for (QLegendMarker *m : markers) {
    // Only the first slice's marker stands for a pie, so the others must stay hidden when the pie
    // is shown again.
    m->setVisible(!pie || m == markers.front());
    QColor label = m->labelBrush().color();
    label.setAlphaF(on ? 1.0 : 0.4);
    m->setLabelBrush(label);
    QColor fill = m->brush().color();
    fill.setAlphaF(on ? 1.0 : 0.4);
    m->setBrush(fill);
  }
}

// Markers exist only once the series is in the chart, and a pie's only once it has slices, so this
// has to come after adding and filling.
void TGrafikonChart::ConnectLegend(QAbstractSeries *series) {
  for (QLegendMarker *m : chart()->legend()->markers(series))
    connect(m, &QLegendMarker::clicked, this, [this, series] {
      SetActive(series, !Active(series));
      emit LegendClicked(series);
    });
}

// --- The drawing ---------------------------------------------------------------------------------

TGrafikonDrawing::TGrafikonDrawing(TDm &dm, TTrends &trends, ITrendsHost &host, QWidget *chartPlace)
    : dm(dm), trends(trends), host(host), chart(new TGrafikonChart(chartPlace)) {
  BuildNavigation();
  QObject::connect(chart, &TGrafikonChart::Zoomed, chart, [this] {
    GrafikonZoomed = true;
    // Qt does not support exceptions leaving a slot, so they end here as a message to the host.
    try {
      MinMax->GrafikonMinMax(chart->chart()->backgroundBrush().color());
    } catch (...) {
      this->host.WErrorInfo(CurrentExceptionText());
    }
  });
  QObject::connect(chart, &TGrafikonChart::UndoZoomed, chart, [this] { GrafikonZoomed = false; });
  BuildCursorLabels();
  // The next drawing keeps the choice: the line's Visible follows its legend marker.
  QObject::connect(chart, &TGrafikonChart::LegendClicked, chart, [this](QAbstractSeries *series) {
    const TSeriesFields *f = SeriesFields(series);
    // The constructor's parameters hide the members of the same name, so the lambda reaches dm and
    // host through this.
    if (!f || !this->dm.HasDataSet(QStringLiteral("GrafikonLinesT")))
      return;
    try {
      TDataSet &lines = this->dm.DataSet(QStringLiteral("GrafikonLinesT"));
      // Tag holds the line's ID. Locate moves the cursor of GrafikonLinesT to the clicked line and
      // leaves it there. Where the handlers of AttachGrafikonHandlers are in place, Post also
      // rewrites GrafikonID from the current page.
      if (lines.Active() && lines.Locate(QStringLiteral("ID"), f->Tag)) {
        lines.Edit();
        lines.FieldByName("Visible").SetAsBoolean(TGrafikonChart::Active(series));
        lines.Post();
      }
    } catch (...) {
      this->host.WErrorInfo(CurrentExceptionText());
    }
  });
  if (chartPlace)
    if (auto *layout = qobject_cast<QBoxLayout *>(chartPlace->layout())) {
      // The place's stretch held the room while there was no chart.
      if (layout->count() > 0 && layout->itemAt(0)->spacerItem())
        delete layout->takeAt(0);
      layout->insertWidget(0, chart, 1);
    }
}

TGrafikonDrawing::TGrafikonDrawing(TDm &dm, TTrends &trends, std::unique_ptr<ITrendsHost> owned,
                                   QWidget *chartPlace)
    : TGrafikonDrawing(dm, trends, *owned, chartPlace) {
  // The delegated constructor has already bound host to the object itself; moving the pointer does
  // not move that object, so the reference stays valid.
  ownedHost = std::move(owned);
}

TGrafikonDrawing::~TGrafikonDrawing() {
  // A widget leaves its parent's child list when deleted, so chartPlace will not delete it a
  // second time.
  delete chart.data();
}

QAbstractSeries *TGrafikonDrawing::CreateSerie(int style) {
  return chart->CreateSerie(style);
}

// The id stored here is the variable's ID; the line's own ID is kept in Tag. A series without
// extra fields is left alone.
void TGrafikonDrawing::SetTypes(QAbstractSeries *series, int typ, double offset, double timeOffset,
                                int avgType, int id) {
  if (TSeriesFields *f = SeriesFields(series)) {
    f->Typ = typ;
    f->Offset = offset;
    f->TimeOffset = timeOffset;
    f->AvgType = avgType;
    f->ID = id;
  }
}

void TGrafikonDrawing::StartGrafikonBtnClick() {
  QTabWidget *pages = host.Pages();
  QWidget *tab = host.GrafikonTab();
  // Nothing is drawn while another tab is in front, or once closing has begun.
  if (!chart || !pages || !tab || pages->currentWidget() != tab || Closing())
    return;
  TFlagGuard starting(GrafikonStarting);
  try {
    Draw();
  } catch (...) {
    host.WErrorInfo(CurrentExceptionText());
  }
}

void TGrafikonDrawing::Draw() {
  // Comes first because it also posts a page still being edited, so the fields read below are the
  // posted ones. It also leaves the chart empty when there is no page to draw.
  RemoveGrafikons();
  TDataSet &page = dm.DataSet(QStringLiteral("GrafikonT"));
  if (!page.Active() || page.IsEmpty())
    return;
  QChart *q = chart->chart();
  const QPalette palette = chart->palette();
  const QColor back = FieldColor(page, "BackGroundColor", palette.color(QPalette::Button));
  q->setBackgroundBrush(back);
  chart->setBackgroundBrush(back);
  const QColor fore = FieldColor(page, "ForeColor", palette.color(QPalette::ButtonText));
  QValueAxis *left = chart->LeftAxis();
  QValueAxis *right = chart->RightAxis();
  auto *bottom = qobject_cast<QDateTimeAxis *>(chart->BottomAxis());
  for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(left), static_cast<QAbstractAxis *>(right),
                              static_cast<QAbstractAxis *>(bottom)}) {
    axis->setLinePenColor(fore);
    axis->setLabelsColor(fore);
  }
  q->legend()->setLabelColor(fore);
  // The zoom frame: small dots in the text colour.
  chart->setStyleSheet(
      QStringLiteral("QRubberBand { border: 1px dotted %1; background: transparent; }").arg(fore.name()));

  const QColor grid = FieldColor(page, "GridColor", QColorOf(kSilver));
  const QColor gridLeft = FieldColor(page, "GridLeftColor", QColorOf(kSilver));
  for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(right), static_cast<QAbstractAxis *>(bottom),
                              chart->TopAxis(), static_cast<QAbstractAxis *>(left)}) {
    // A pen of width 0 is cosmetic in Qt: one pixel wide at any scale.
    QPen pen(axis == left ? gridLeft : grid, 0);
    axis->setGridLinePen(pen);
  }

  // Limits count only as a pair; with just one of them set, the axis is fitted to the points
  // instead.
  const bool leftFixed =
      !page.FieldByName("MinimumLeft").IsNull() && !page.FieldByName("MaximumLeft").IsNull();
  const bool rightFixed =
      !page.FieldByName("MinimumRight").IsNull() && !page.FieldByName("MaximumRight").IsNull();
  if (leftFixed)
    left->setRange(page.FieldByName("MinimumLeft").AsFloat(), page.FieldByName("MaximumLeft").AsFloat());
  if (rightFixed)
    right->setRange(page.FieldByName("MinimumRight").AsFloat(), page.FieldByName("MaximumRight").AsFloat());

  // The bottom axis ends 3 seconds after the window, or after now for a window reaching past it. A
  // page without its times keeps the axis as it was.
  const QDateTime start = page.FieldByName("StartTime").AsDateTime();
  const QDateTime end = page.FieldByName("EndTime").AsDateTime();
  const QDateTime now = trends.Now();
  // With now at 11:30:00, a window ending at 12:00 gives an axis ending at 11:30:03, and one
  // ending at 10:00 gives 10:00:03.
  if (start.isValid() && end.isValid())
    chart->SetBottomRange(double(start.toMSecsSinceEpoch()),
                          double((end > now ? now : end).addMSecs(3000).toMSecsSinceEpoch()));
  const QString format = QtDateTimeFormat(
      page.FieldByName("Intervallum").AsFloat() > 1 ? QStringLiteral("DD. HH:NN") : QStringLiteral("HH:NN"));
  bottom->setFormat(format);
  if (auto *top = qobject_cast<QDateTimeAxis *>(chart->TopAxis()))
    top->setFormat(format);

  // DrawLine sets this when a line belongs to the right axis; it decides below how that axis gets
  // its range.
  bool rightAxisUsed = false;
  chart->SetDepthView(page.FieldByName("Dim3").AsBoolean());

  const QString pageName = page.FieldByName("Grafikon").AsString();
  // A new line leaves EmphaSized empty: it must sort after the emphasized one on every engine.
  QSqlQuery lines = dm.ConnectData.Exec(
      QStringLiteral(
          "SELECT * FROM GrafikonLines WHERE GrafikonID = ? ORDER BY EmphaSized DESC NULLS LAST, ID"),
      {page.FieldByName("ID").AsVariant()});
  // Read whole first: each line runs its own queries on the same connection.
  QList<QSqlRecord> rows;
  while (lines.next())
    rows.append(lines.record());
  lines.finish();
  for (const QSqlRecord &line : std::as_const(rows)) {
    // Checked before each line, because every line runs its own history query and a page may hold
    // many.
    if (Closing())
      break;
    if (!line.value(QStringLiteral("ID")).isNull())
      DrawLine(line, pageName, rightAxisUsed);
  }

  right->setVisible(true);
  // The left axis must be settled first, since the right one may copy its final, rounded range.
  // The page's fixed right limits hold only when some line uses the right axis; otherwise the copy
  // replaces them.
  if (!leftFixed)
    chart->FitAxis(left);
  if (!rightAxisUsed) {
    // The right axis repeats the left scale.
    right->setRange(left->min(), left->max());
  } else if (!rightFixed) {
    chart->FitAxis(right);
  }

  MinMax->GrafikonMinMax(back);
}

// Collects the line's look from its row, reads its points and hands both to the chart. An empty
// Visible reads as false, so such a line is added hidden.
void TGrafikonDrawing::DrawLine(const QSqlRecord &line, const QString &pageName, bool &rightAxisUsed) {
  TGrafikonLineLook look;
  look.LineId = line.value(QStringLiteral("ID")).toInt();
  look.ValueId = line.value(QStringLiteral("ValueID")).toInt();
  look.Offset = line.value(QStringLiteral("Offset")).toDouble();
  look.TimeOffset = line.value(QStringLiteral("TimeOffset")).toDouble();
  look.Average = line.value(QStringLiteral("Average")).toInt();
  look.Style = line.value(QStringLiteral("GStyle")).toInt();
  look.LeftAxis = line.value(QStringLiteral("LeftAxis")).toBool();
  look.Emphasized = line.value(QStringLiteral("EmphaSized")).toBool();
  // Averages are drawn in steps even when Stair is off.
  look.Stairs = line.value(QStringLiteral("Stair")).toBool() || look.Average > 0;
  look.Inverted = line.value(QStringLiteral("Invert")).toBool();
  look.Width = line.value(QStringLiteral("LineWidth")).toInt();
  look.PenStyle = LinePenStyle(line.value(QStringLiteral("LineStyle")).toInt());
  look.Color = ColumnColor(line, "Color", chart->palette().color(QPalette::WindowText));
  look.Active = line.value(QStringLiteral("Visible")).toBool();
  look.Name = SavedVarDisplayName(dm, look.ValueId);

  // The line's points: averaged whole, else thinned by the database to what a chart draws.
  QList<QPointF> points;
  // Declared outside the try block so that the error message can show the query's text.
  QString text;
  try {
    const TGrafikonQuery query = trends.GrafikonSQL(look.ValueId, look.Offset, look.TimeOffset);
    text = query.Text();
    THistoryStats stats;
    points = ReadGrafikonLinePoints(dm.ConnectData, query, look.Average, &stats);
    // Reached only when the query succeeded, so a failed line has no statistics.
    lineStats[look.LineId] = {stats, look.Color, look.Stairs, look.Inverted};
  } catch (const EDatabaseError &e) {
    host.WErrorInfo(QStringLiteral("Hiba a grafikon lekérdezésben. ") + pageName + QLatin1Char(',') +
                    SavedVarName(dm, look.ValueId) + QStringLiteral(", ") + e.Message() +
                    QStringLiteral(",  ") + text);
    points.clear();
  }
  if (!look.LeftAxis)
    rightAxisUsed = true;
  // The points are held once and shared by the line and its highlight, not copied for each.
  chart->AddGrafikonLine(look, std::make_shared<const QList<QPointF>>(std::move(points)));
}

QList<QPointF> ReadGrafikonLinePoints(TConnection &data, const TGrafikonQuery &query, int average,
                                      THistoryStats *stats) {
  std::vector<THistoryPoint> points;
  // With averaging, the statistics describe the averaged values, not the stored ones; otherwise
  // the thinning reader fills them itself. Stats may be null.
  if (average > 0) {
    points = BuildAverageSeries(data, query, average);
    if (stats) {
      *stats = THistoryStats();
      for (const THistoryPoint &p : points)
        stats->Add(p.Y);
    }
  } else {
    ReadThinnedGrafikonRows(
        data, query, TMyLineSeries::kMaxDrawnPoints,
        [&points](const THistoryPoint &p) { points.push_back(p); }, stats);
  }
  return AxisPoints(points);
}

// Tries the known series kinds in turn and leaves an unknown one untouched. Stairs and inverted
// affect lines and areas only.
void FillGrafikonSeries(QAbstractSeries *s, const QList<QPointF> &data, bool stairs, bool inverted,
                        const QColor &color) {
  if (auto *l = qobject_cast<TMyLineSeries *>(s)) {
    // Replacing the whole list at once spares the chart an update for each point.
    l->replace(stairs ? StepPoints(data, inverted) : data);
  } else if (auto *a = qobject_cast<TMyAreaSeries *>(s)) {
    a->Upper()->replace(stairs ? StepPoints(data, inverted) : data);
  } else if (auto *b = qobject_cast<TMyBarSeries *>(s)) {
    b->SetBars(data);
  } else if (auto *p = qobject_cast<TMyPieSeries *>(s)) {
    // A slice per point; a pie takes no pen. A negative value gives an empty slice.
    p->clear();
    for (const QPointF &pt : data)
      p->append(QDateTime::fromMSecsSinceEpoch(qint64(pt.x())).toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")),
                std::max(0.0, pt.y()));
    for (int i = 0; i < p->count(); ++i)
      p->slices().at(i)->setColor(color.lighter(100 + (i % 8) * 10));
  }
}

// Any unlisted style becomes a line. The series has the chart as parent but is not shown until
// AddGrafikonLine adds it.
QAbstractSeries *TGrafikonChart::CreateSerie(int style) {
  switch (style) {
  case 1:
    return new TMyAreaSeries(chart());
  case 2:
    return new TMyBarSeries(chart());
  case 3:
    return new TMyPieSeries(chart());
  default:
    return new TMyLineSeries(chart());
  }
}

// Builds the line's series and, when it is emphasized, a wider copy beneath it, then wires legend
// and clicks. The order matters: fields, adding, filling, legend, and hiding last.
QAbstractSeries *TGrafikonChart::AddGrafikonLine(const TGrafikonLineLook &look,
                                                 std::shared_ptr<const QList<QPointF>> data) {
  QChart *q = chart();
  QValueAxis *vertical = look.LeftAxis ? LeftAxis() : RightAxis();
  auto add = [&](QAbstractSeries *s) {
    q->addSeries(s);
    // In the depth view the bands stand for the data lines.
    if (auto *l = qobject_cast<TMyLineSeries *>(s); l && DepthView() && l->Typ == 0)
      l->setOpacity(0.0);
    // An axis can be attached only to a series already in the chart, and a pie has no axes.
    if (!qobject_cast<QPieSeries *>(s)) {
      s->attachAxis(BottomAxis());
      s->attachAxis(vertical);
    }
  };
  // The points into a series of any kind, with its pen.
  auto fill = [&](QAbstractSeries *s, const QPen &pen) {
    if (auto *l = qobject_cast<TMyLineSeries *>(s)) {
      l->setPen(pen);
    } else if (auto *a = qobject_cast<TMyAreaSeries *>(s)) {
      a->setPen(pen);
      a->setBrush(pen.color());
    } else if (auto *b = qobject_cast<TMyBarSeries *>(s)) {
      b->setPen(pen);
      b->setBrush(pen.color());
    }
    FillGrafikonSeries(s, *data, look.Stairs, look.Inverted, pen.color());
  };
  auto fields = [&](QAbstractSeries *s, int typ) {
    TSeriesFields *f = SeriesFields(s);
    f->Tag = look.LineId;
    f->Data = data;
    TGrafikonDrawing::SetTypes(s, typ, look.Offset, look.TimeOffset, look.Average, look.ValueId);
  };

  QAbstractSeries *main = CreateSerie(look.Style);
  // Must precede add, which reads Typ to make a data line transparent in the depth view.
  fields(main, 0);
  main->setName(look.Name);

  if (look.Emphasized) {
    QAbstractSeries *copy = CreateSerie(look.Style);
    fields(copy, 2);
    QColor highlight = QColorOf(kHighlightColor);
    highlight.setAlphaF(0.5);
    // Added first, so that it lies beneath its line.
    add(copy);
    // A line of width 2 gets a highlight of width 10, solid whatever the line's own style.
    fill(copy, QPen(highlight, look.Width + kHighlightWidening, Qt::SolidLine));
    for (QLegendMarker *m : q->legend()->markers(copy))
      m->setVisible(false);
  }

  add(main);
  fill(main, QPen(look.Color, look.Width, look.PenStyle));
  // A pie has a marker per slice: one entry stands for the line.
  if (qobject_cast<QPieSeries *>(main)) {
    // Read after filling, as the markers appear with the slices.
    const QList<QLegendMarker *> markers = q->legend()->markers(main);
    for (qsizetype i = 0; i < markers.size(); ++i) {
      markers[i]->setVisible(i == 0);
      if (i == 0)
        markers[i]->setLabel(look.Name);
    }
  }
  ConnectLegend(main);
  // A click on the line or on its highlight stands for the line.
  for (QAbstractSeries *s : q->series()) {
    const TSeriesFields *f = SeriesFields(s);
    // Lets through the line itself and its Typ 2 copy; series of other lines are skipped.
    if (!f || f->Tag != look.LineId || (s != main && f->Typ != 2))
      continue;
    auto clicked = [this, s] { emit SeriesClicked(s); };
    if (auto *xy = qobject_cast<QXYSeries *>(s))
      connect(xy, &QXYSeries::clicked, this, clicked);
    else if (auto *area = qobject_cast<QAreaSeries *>(s))
      connect(area, &QAreaSeries::clicked, this, clicked);
    else if (auto *pie = qobject_cast<QPieSeries *>(s))
      connect(pie, &QPieSeries::clicked, this, clicked);
  }
  // Done last, since SetActive must find the highlight and the legend markers in place.
  if (!look.Active)
    SetActive(main, false);
  return main;
}

// Spans the finite values of the series attached to this axis. Hidden lines count too, so
// switching one off and drawing again does not change the scale.
void TGrafikonChart::FitAxis(QValueAxis *axis) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (QAbstractSeries *s : chart()->series()) {
    if (!s->attachedAxes().contains(axis))
      continue;
    for (const QPointF &p : DrawnPoints(s))
      if (std::isfinite(p.y())) {
        lo = std::min(lo, p.y());
        hi = std::max(hi, p.y());
      }
  }
  // Without a single finite point lo stays above hi, and the axis keeps its earlier range.
  if (!(lo <= hi))
    return;
  // A flat line would give an axis of no height: a constant 5 is widened to 4 to 6 before
  // rounding.
  if (lo == hi) {
    lo -= 1;
    hi += 1;
  }
  axis->setRange(lo, hi);
  axis->applyNiceNumbers();
}

void TGrafikonDrawing::RemoveGrafikon(int i) {
  try {
    const QList<QAbstractSeries *> all = chart->chart()->series();
    // The exception is caught below, so a bad index becomes a message and the caller goes on.
    if (i < 0 || i >= all.size())
      throw EDatabaseError(QStringLiteral("nincs %1. sorozat").arg(i));
    QAbstractSeries *s = all.at(i);
    if (TSeriesFields *f = SeriesFields(s))
      f->Data.reset();
    chart->chart()->removeSeries(s);
    // removeSeries gives the series back to the caller, who has to delete it.
    delete s;
  } catch (...) {
    host.WErrorInfo(QStringLiteral("Grafikon törlés hiba. ") + CurrentExceptionText());
  }
}

void TGrafikonDrawing::RemoveGrafikons() {
  if (!chart)
    return;
  TDataSet &page = dm.DataSet(QStringLiteral("GrafikonT"));
  try {
    if (page.State() == TDataSetState::Edit || page.State() == TDataSetState::Insert) {
      try {
        page.Post();
      } catch (...) {
        // A page that cannot be posted, such as a new one with a name already taken, loses its
        // pending changes so that the drawing can go on.
        page.Cancel();
        page.Refresh();
      }
    }
  } catch (...) {
  }
  lineStats.clear();
  // Counting down keeps the remaining indexes valid while series disappear.
  for (int i = int(chart->chart()->series().size()) - 1; i >= 0; --i)
    RemoveGrafikon(i);
  try {
    // Clears whatever a failed single removal left behind.
    chart->chart()->removeAllSeries();
  } catch (...) {
    host.WErrorInfo(QStringLiteral("Grafikon RemoveAll hiba. ") + CurrentExceptionText());
  }
}

} // namespace tarvindo
