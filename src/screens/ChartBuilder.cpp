// Kind '8' as a chart: the chart view with its legend, axes, palette, title, time window and
// lines, and the break-point and current-time lines of a parameter curve over the day.
#include "Builders.h"

#include "ChartControl.h"
#include "ChartHandlers.h"
#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "HistoryChart.h"
#include "Rounding.h"
#include "Screens.h"

#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QPointer>
#include <QValueAxis>

#include <algorithm>

namespace tarvindo {

namespace {

// The chart's colours in series order, as 0x00BBGGRR values.
constexpr TColor kPalette[14] = {0xD21F00, 0x0102E0, 0x02661E, 0x7ECDE8, 0xACABAF, 0xD9D0A4, 0x3C3B3D,
                                 0x31DD95, 0x01009E, 0x74F7DC, 0xFDFD45, 0x748ED1, 0x91D8A0, 0x657AD5};

// A live or history chart draws at most this many lines: an expression giving millions would
// otherwise hold the page building for good.
constexpr int kMaxLines = 256;

QColor ColorOf(TColor c, int alpha = 255) {
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF), alpha);
}

QFont ChartFont(const QString &name, double pointSize, bool bold, bool italic) {
  QFont f(name);
  f.setPointSizeF(std::max(1.0, pointSize));
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

void HideFromLegend(TChartControl *chart, QAbstractSeries *series) {
  for (QLegendMarker *m : chart->chart()->legend()->markers(series))
    m->setVisible(false);
}

// A vertical auxiliary line over the left axis's range at 'x'.
TMyLineSeries *AuxLine(TChartControl *chart, TColor color, int tag, double x) {
  auto *line = new TMyLineSeries(chart);
  QPen pen(ColorOf(color, 128));
  pen.setWidth(3);
  line->setPen(pen);
  line->Tag = tag;
  chart->AddLine(line, true);
  HideFromLegend(chart, line);
  line->AddXY(x, chart->LeftAxis()->min());
  line->AddXY(x, chart->LeftAxis()->max());
  return line;
}

// Passes the mouse over a chart to the host's chart handlers, as long as the screens exist.
class TChartMouse : public QObject {
 public:
  TChartMouse(TScreens &screens, TChartControl *chart) : QObject(chart), screens(&screens), chart(chart) {
    chart->viewport()->installEventFilter(this);
    chart->viewport()->setMouseTracking(true);
  }

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    IChartHandlers *h = screens ? screens->Host().ChartHandlers() : nullptr;
    if (!h)
      return false;
    auto mouse = [event] { return static_cast<QMouseEvent *>(event); };
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
      if (mouse()->button() == Qt::LeftButton)
        h->ChartControlClick(chart);
      break;
    case QEvent::MouseButtonPress:
      h->ChartMouseDown(chart, mouse()->button(), mouse()->position().toPoint());
      break;
    case QEvent::MouseMove:
      h->ChartMouseMove(chart, mouse()->position().toPoint());
      break;
    case QEvent::MouseButtonRelease:
      h->ChartMouseUp(chart, mouse()->button(), mouse()->position().toPoint());
      break;
    case QEvent::Leave:
      h->ChartMouseLeave(chart);
      break;
    default:
      break;
    }
    return false;
  }

 private:
  QPointer<TScreens> screens;
  TChartControl *chart;
};

// One history line of variable 'id' read into 'line' from 'start' on, ending at 'now'; a failed read
// is reported, with the variable named when its history table is missing, and leaves what was read.
void LoadHistory(TConstruction &c, TDm &dm, int id, const QString &longName, const QDateTime &start,
                 const QDateTime &now, THistoryLine &line) {
  const THistoryReadErrors failed =
      LoadHistoryLine(dm.ConnectData, id, {start, start, std::nullopt, now}, line);
  const QString error = failed.Anchor.isEmpty() ? failed.Window : failed.Anchor;
  if (error.isEmpty())
    return;
  TErrorChannel &errors = c.Screens.Context().Runtime.Errors;
  errors.WErrorInfo(QStringLiteral("Grafikon query hiba: ") + error);
  if (HistoryTableMissing(dm.ConnectData, id))
    errors.WErrorInfo(QStringLiteral("Nem mentett változó! ID:") + QString::number(id) +
                      QStringLiteral("  ") + longName);
}

} // namespace

QWidget *BuildChartKind(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  const int content = row.FieldByName("DisplayContent").AsInteger();
  // The variable table is a kind of its own.
  if (content == 4)
    return nullptr;
  auto *chart = CreateControl<TChartControl>(c);
  const double zoom = c.Screens.Zoom();
  chart->DisplayContent = content;
  chart->XDateTime = row.FieldByName("XDateTime").AsBoolean();
  const TField &intervall = row.FieldByName("Intervall");
  chart->IntervalDaysValue = intervall.IsNull() || intervall.AsFloat() <= 0 ? 1.0 : intervall.AsFloat();
  const QString fontName = row.FieldByName("FontName").AsString();
  const int fontSize = row.FieldByName("FontSize").IsNull() ? 8 : row.FieldByName("FontSize").AsInteger();
  const bool bold = row.FieldByName("Bold").AsBoolean();
  const bool italic = row.FieldByName("Italic").AsBoolean();
  const double axisPoints = RoundToInt(fontSize * zoom) * 3 / 4.0;

  QChart *q = chart->chart();
  q->legend()->setAlignment(Qt::AlignTop);
  q->legend()->setFont(ChartFont(fontName, RoundToInt(fontSize * 3 / 4.0), bold, italic));

  // The bottom axis: times for a time window and for the time of day of content 0.
  const bool timeAxis = chart->XDateTime || content == 0;
  QAbstractAxis *bottom = nullptr;
  if (timeAxis) {
    auto *axis = new QDateTimeAxis(q);
    axis->setFormat(content != 0 && intervall.AsFloat() > 1 ? QStringLiteral("MM.dd. hh:mm")
                                                            : QStringLiteral("hh:mm"));
    bottom = axis;
  } else {
    auto *axis = new QValueAxis(q);
    axis->setMinorTickCount(0);
    bottom = axis;
  }
  bottom->setLabelsAngle(90);
  bottom->setLabelsFont(ChartFont(fontName, axisPoints, false, false));
  bottom->setMinorGridLineVisible(false);
  bottom->setTitleText(row.FieldByName("HorizontalDim").AsString());
  chart->SetBottomAxis(bottom);

  const QString verticalDim = row.FieldByName("VerticalDim").AsString();
  for (QValueAxis *axis : {chart->LeftAxis(), chart->RightAxis()}) {
    axis->setLabelsFont(ChartFont(fontName, axisPoints, false, true));
    axis->setTitleText(verticalDim);
  }
  if ((content == 0 || content == 1) && !row.FieldByName("YMinimum").AsString().isEmpty() &&
      !row.FieldByName("YMaximum").AsString().isEmpty())
    chart->SetValueRange(CalcColumnAs(c, chart, "YMinimum", "Grafikon minimum"),
                         CalcColumnAs(c, chart, "YMaximum", "Grafikon maximum"));

  // The depth view when the Rotation expression gives other than 0.
  if (!row.FieldByName("Rotation").AsString().trimmed().isEmpty())
    chart->SetDepthView(CalcColumnAs(c, chart, "Rotation", "Forgatás") != 0);

  const QString title = row.FieldByName("Fejlec").AsString();
  q->setTitle(title);
  q->setTitleFont(ChartFont(fontName, RoundToInt(fontSize * zoom), bold, italic));

  // The time window, else the row's fixed limits of the bottom axis.
  const TField &xMin = row.FieldByName("XMinimum");
  const TField &xMax = row.FieldByName("XMaximum");
  const QDateTime now = c.Screens.Now();
  QDateTime start = now;
  if (content == 3) {
    // The markers' axis: it takes the bottom axis's limits, and so draws as the bottom axis does.
    QAbstractAxis *top = timeAxis ? static_cast<QAbstractAxis *>(new QDateTimeAxis(q)) : new QValueAxis(q);
    top->setVisible(false);
    chart->AddTopAxis(top);
  }
  if (chart->XDateTime && content != 0) {
    start = now.addMSecs(-qint64(chart->IntervalDaysValue * 86400000.0));
    chart->SetTimeAxis(start, now.addSecs(120));
  } else if (!xMin.IsNull() && !xMax.IsNull()) {
    if (timeAxis)
      chart->SetBottomRange(DayFractionToMSecs(xMin.AsFloat()), DayFractionToMSecs(xMax.AsFloat()));
    else
      chart->SetBottomRange(xMin.AsFloat(), xMax.AsFloat());
  }

  // The lines, line i for the variable i rows after the first in the variables table.
  const int lines = std::clamp(RoundToInt(CalcColumnAs(c, chart, "CaptionValueMax", "Grafikonok száma")), 0,
                               content == 2 || content == 3 ? kMaxLines : kMaxCurves);
  const QStringList captions = MemoLines(row.FieldByName("Caption").AsString());
  TDm *dm = c.Screens.Context().Runtime.Data ? c.Screens.Context().Runtime.Data->Dm() : nullptr;
  TDataSet *valuesSets = dm ? &dm->DataSet(QStringLiteral("ValuesSetsT")) : nullptr;
  bool onVar = valuesSets && valuesSets->Active() &&
               valuesSets->Locate(QStringLiteral("ID"), row.FieldByName("Alignment").AsInteger());
  const qint64 window = qint64(chart->IntervalDaysValue * 86400000.0);
  for (int i = 0; i < lines; ++i) {
    auto *line = new TMyLineSeries(chart);
    line->setName(i < captions.size() ? captions[i] : QStringLiteral("Grafikon") + QString::number(i + 1));
    QPen pen(ColorOf(kPalette[i % 14]));
    pen.setWidth(3);
    line->setPen(pen);
    if (onVar && !valuesSets->Eof())
      line->ID = valuesSets->FieldByName("ID").AsInteger();
    // A live line keeps only its time window; a history line is drawn as thinly.
    if (content == 2 || content == 3)
      line->SetWindow(window);
    chart->AddLine(line, false);
    if (content == 3) {
      line->KeepLeadIn = true;
      THistoryLine history;
      if (dm && onVar && !valuesSets->Eof())
        LoadHistory(c, *dm, line->ID, valuesSets->FieldByName("LongName").AsString(), start, now, history);
      line->AddXYs(history.Points);
      if (i == 0)
        AddHistoryMarkers(chart, history);
    }
    if (onVar)
      valuesSets->Next();
  }

  // Live and history lines set automatic value axes by their points; the curves over the day are
  // drawn between their break-point lines, which span the axis as it is.
  if (content == 2 || content == 3)
    chart->FitValueRange();
  // The chart's size when the row has none: at least 64 × 23.
  chart->resize(std::max(chart->width(), 64), std::max(chart->height(), 23));
  PlaceControl(c, chart);
  // Scrolling has no counterpart: the view neither zooms nor pans.
  new TChartMouse(c.Screens, chart);

  if (content == 3)
    AddHistoryControls(c, chart, start);

  if (content == 0) {
    QStringList reports;
    const QStringList points = ParseFixBreakPoints(row.FieldByName("FixToresPont").AsString(), reports);
    for (const QString &r : reports)
      c.Screens.Context().Runtime.Errors.WErrorInfo(r);
    TDataSet *valuesNow = dm ? &dm->DataSet(QStringLiteral("ValuesNowT")) : nullptr;
    if (valuesNow && !valuesNow->Active())
      valuesNow->Open();
    for (const QString &p : points) {
      bool ok = false;
      const int n = p.toInt(&ok);
      if (!ok || !valuesNow ||
          !valuesNow->Locate(QStringLiteral("ID"), row.FieldByName("Alignment").AsInteger()))
        continue;
      for (int k = 0; k < n && !valuesNow->Eof(); ++k)
        valuesNow->Next();
      if (valuesNow->Eof())
        continue;
      // The break points are minutes of the day, as the per-cycle update takes them.
      AuxLine(chart, 0x000080, 1, DayFractionToMSecs(valuesNow->FieldByName("Value").AsFloat() / 1440.0));
    }
    const QTime t = c.Screens.Now().time();
    TMyLineSeries *now =
        AuxLine(chart, 0x0080FF, 2, DayFractionToMSecs(t.msecsSinceStartOfDay() / 86400000.0));
    // Its mark hangs from the top of the line, with the time it stands for.
    now->Mark.Text = t.toString(QStringLiteral("hh:mm"));
    now->Mark.ArrowLength = -32;
    now->Mark.Back = ColorOf(0x0080FF, 128);
    now->Mark.Point = -1;
  }
  return chart;
}

} // namespace tarvindo
