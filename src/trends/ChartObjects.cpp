// The saved-values chart objects of the map pages at run time: reloading their lines when the
// window changes, the "Trend" button, and the value cursor of every chart object.
#include "ChartControl.h"
#include "ChildIndex.h"
#include "DataSet.h"
#include "Dm.h"
#include "HistoryChart.h"
#include "LineInterpolation.h"
#include "PopupMapForm.h"
#include "Rounding.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QDateEdit>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QTimeEdit>
#include <QToolButton>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace tarvindo {

namespace {

const QString kPickersMissing = QStringLiteral("A dátum vagy az idő beállító komponens nem található!");

qint64 DaysToMSecs(double days) {
  return std::llround(days * 86400000.0);
}

// The time 't' without its seconds: the window's bounds are taken to the minute.
QDateTime ToMinute(const QDateTime &t) {
  return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()));
}

// The chart's lines of data (Typ 0, no auxiliary Tag) in their order.
QList<TMyLineSeries *> DataLines(const TChartControl &chart) {
  QList<TMyLineSeries *> lines;
  for (TMyLineSeries *l : chart.Lines())
    if (l->Typ == 0 && l->Tag == 0)
      lines << l;
  return lines;
}

// The row's interval in days; a row without one shows a day, as the chart was built.
double IntervalOf(TDataSet &row) {
  const TField &f = row.FieldByName("Intervall");
  return f.IsNull() || f.AsFloat() <= 0 ? 1.0 : f.AsFloat();
}

// The bottom axis's range as the lines' X values take it.
std::pair<double, double> BottomRange(const TChartControl &chart) {
  if (auto *time = qobject_cast<QDateTimeAxis *>(chart.BottomAxis()))
    return {double(time->min().toMSecsSinceEpoch()), double(time->max().toMSecsSinceEpoch())};
  if (auto *value = qobject_cast<QValueAxis *>(chart.BottomAxis()))
    return {value->min(), value->max()};
  return {0, 0};
}

// The bottom and left axis values at the point 'pos' of the chart's viewport.
QPointF AxisValuesAt(const TChartControl &chart, const QPoint &pos) {
  const QChart *q = chart.chart();
  const QPointF at = q->mapFromScene(chart.mapToScene(pos));
  const QRectF plot = q->plotArea();
  const auto [xMin, xMax] = BottomRange(chart);
  const double yMin = chart.LeftAxis()->min(), yMax = chart.LeftAxis()->max();
  if (plot.width() <= 0 || plot.height() <= 0)
    return {std::nan(""), std::nan("")};
  return {xMin + (at.x() - plot.left()) / plot.width() * (xMax - xMin),
          yMax - (at.y() - plot.top()) / plot.height() * (yMax - yMin)};
}

// The first series of the chart with Tag 3: the value cursor.
TMyLineSeries *CursorOf(const TChartControl &chart) {
  for (TMyLineSeries *l : chart.Lines())
    if (l->Tag == 3)
      return l;
  return nullptr;
}

void RemoveCursor(TChartControl &chart) {
  if (TMyLineSeries *cursor = CursorOf(chart)) {
    chart.chart()->removeSeries(cursor);
    delete cursor;
  }
}

// The line of 'chart' loaded again from the history of the variable 'vars' stands on; 'line' gets
// the rows read, so that the first line's markers can be made of them. A window that fails to read
// leaves what was read; an anchor that fails is told, with the variable when its history table is
// missing.
void ReloadLine(TConnection &data, ITrendsHost *host, TDataSet &vars, TMyLineSeries &series,
                const THistoryRange &range, THistoryLine &line) {
  const int id = vars.FieldByName("ID").AsInteger();
  const THistoryReadErrors failed = LoadHistoryLine(data, id, range, line);
  if (host && !failed.Anchor.isEmpty()) {
    host->WErrorInfo(QStringLiteral("Grafikon query hiba: ") + failed.Anchor);
    if (HistoryTableMissing(data, id))
      host->WErrorInfo(QStringLiteral("Nem mentett változó! ID:") + QString::number(id) +
                       QStringLiteral("  ") + vars.FieldByName("LongName").AsString());
  }
  series.AddXYs(line.Points);
}

} // namespace

int TTrends::ChartLineCount(QWidget *chart, TDataSet &row) {
  const QString text = row.FieldByName("CaptionValueMax").AsString();
  if (text.trimmed().isEmpty())
    return 0;
  return std::max(RoundToInt(host.CalcValueOf(chart->objectName(), QStringLiteral("Grafikonszám"), text)), 0);
}

void TTrends::GrafikonIntervallChanged(QWidget *sender) {
  auto *chart = sender ? qobject_cast<TChartControl *>(sender->parentWidget()) : nullptr;
  if (!chart)
    return;
  Guarded([&] {
    TDataSet &row = ChartRows(chart, true);
    TDataSet &vars = dm.DataSet(QStringLiteral("ValuesSetsT"));
    if (!row.Active() || !row.Locate(QStringLiteral("ID"), Tag(chart)))
      return;
    if (!vars.Active() || !vars.Locate(QStringLiteral("ID"), row.FieldByName("Alignment").AsInteger()))
      return;
    const QString suffix = row.FieldByName("ID").AsString();
    auto *button = chart->findChild<QToolButton *>(QStringLiteral("TrendButton_") + suffix);
    auto *time = chart->findChild<QTimeEdit *>(QStringLiteral("TimeSetting_") + suffix);
    auto *date = chart->findChild<QDateEdit *>(QStringLiteral("DateSetting_") + suffix);

    // The interval chosen stays with the chart's row; a picker's change leaves it.
    if (sender->objectName() == QStringLiteral("IntervallCombo_") + suffix && chart->IntervallMem) {
      TDataSet &memory = *chart->IntervallMem;
      if (memory.State() == TDataSetState::Edit || memory.State() == TDataSetState::Insert)
        memory.Post();
      const TField &chosen = memory.FieldByName("IdoValue");
      TField &intervall = row.FieldByName("Intervall");
      if (!memory.IsEmpty() && !chosen.IsNull() &&
          (intervall.IsNull() || chosen.AsFloat() != intervall.AsFloat())) {
        row.Edit();
        row.FieldByName("Intervall").SetAsFloat(chosen.AsFloat());
        row.Post();
      }
    }
    if (!time || !date) {
      host.WErrorInfo(kPickersMissing);
      return;
    }
    const double interval = IntervalOf(row);
    if (button && button->isChecked())
      chart->SetPickers(Now().addMSecs(-DaysToMSecs(interval)));
    const QDateTime start(date->date(), time->time());
    const QDateTime end = start.addMSecs(DaysToMSecs(interval));

    chart->IntervalDaysValue = interval;
    chart->SetTimeAxis(start, end.addSecs(120));
    const int n = ChartLineCount(chart, row);
    const QList<TMyLineSeries *> old = chart->Lines();
    for (auto s = old.rbegin(); s != old.rend(); ++s)
      if ((*s)->Typ == 1) {
        chart->chart()->removeSeries(*s);
        delete *s;
      }

    THistoryRange range;
    range.Anchor = start;
    range.WindowStart = ToMinute(start);
    if (!(button && button->isChecked()))
      range.WindowEnd = ToMinute(end);
    range.EndPoint = end;
    const QList<TMyLineSeries *> lines = DataLines(*chart);
    THistoryLine first;
    for (int k = 0; k < n; ++k) {
      if (k < lines.size()) {
        TMyLineSeries &series = *lines[k];
        series.SetWindow(DaysToMSecs(interval));
        series.ClearPoints();
        THistoryLine line;
        ReloadLine(dm.ConnectData, &host, vars, series, range, line);
        if (k == 0)
          first = line;
      }
      // At the table's end the last variable stands for every line after it.
      vars.Next();
    }
    AddHistoryMarkers(chart, first);
    chart->FitValueRange();
  });
}

void TTrends::TrendButtonClick(QWidget *sender) {
  auto *chart = sender ? qobject_cast<TChartControl *>(sender->parentWidget()) : nullptr;
  auto *button = qobject_cast<QAbstractButton *>(sender);
  if (!chart || !button)
    return;
  Guarded([&] {
    TDataSet &row = ChartRows(chart, false);
    TDataSet &vars = dm.DataSet(QStringLiteral("ValuesSetsT"));
    if (!row.Active() || !row.Locate(QStringLiteral("ID"), Tag(chart)))
      return;
    if (!vars.Active() || !vars.Locate(QStringLiteral("ID"), row.FieldByName("Alignment").AsInteger()))
      return;
    const QString suffix = row.FieldByName("ID").AsString();
    if (!chart->findChild<QTimeEdit *>(QStringLiteral("TimeSetting_") + suffix) ||
        !chart->findChild<QDateEdit *>(QStringLiteral("DateSetting_") + suffix)) {
      host.WErrorInfo(kPickersMissing);
      return;
    }
    // Released: the window stays, for the pickers to move.
    if (!button->isChecked())
      return;
    const double interval = IntervalOf(row);
    const QDateTime from = Now().addMSecs(-DaysToMSecs(interval));
    chart->SetPickers(from);
    const int n = ChartLineCount(chart, row);
    const QList<TMyLineSeries *> lines = DataLines(*chart);
    THistoryRange range;
    range.WindowStart = from;
    for (int k = 0; k < n; ++k) {
      if (k < lines.size()) {
        TMyLineSeries &series = *lines[k];
        series.ClearPoints();
        THistoryLine line;
        // The button's reads are not told: the history saving fills the line from here on.
        ReloadLine(dm.ConnectData, nullptr, vars, series, range, line);
      }
      vars.Next();
    }
  });
}

void TTrends::FillCursor(TChartControl &chart, TMyLineSeries &cursor, double x, int count) {
  cursor.ClearPoints();
  QString label;
  if (auto *time = qobject_cast<QDateTimeAxis *>(chart.BottomAxis()))
    label = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(x))).toString(time->format());
  else
    label = QString::number(x);
  cursor.PointLabels = {label};
  QList<QPointF> points{{x, chart.LeftAxis()->min()}};
  const QList<TMyLineSeries *> lines = DataLines(chart);
  for (int j = 0; j < count && j < lines.size(); ++j)
    points.append({x, InterpolateLineSeries(lines[j]->KeptPoints(), x, false, false)});
  cursor.AddXYs(points);
}

void TTrends::ChartMouseDown(QWidget *sender, Qt::MouseButton, const QPoint &pos) {
  auto *chart = qobject_cast<TChartControl *>(sender);
  if (!chart)
    return;
  Guarded([&] {
    int count = 1;
    bool popupTrend = false;
    for (QWidget *w = chart->parentWidget(); w && !popupTrend; w = w->parentWidget())
      if (auto *popup = qobject_cast<TPopupMapForm *>(w))
        popupTrend = popup->Grafikon;
    if (!popupTrend) {
      TDataSet &row = ChartRows(chart, false);
      if (row.Active() && row.Locate(QStringLiteral("ID"), Tag(chart)))
        count = ChartLineCount(chart, row);
    }
    TMyLineSeries *cursor = CursorOf(*chart);
    const QPointF at = AxisValuesAt(*chart, pos);
    const auto [xMin, xMax] = BottomRange(*chart);
    QValueAxis *left = chart->LeftAxis();
    // Outside the plot (the axes' labels, the title): no cursor.
    if (!(at.y() <= left->max() && at.y() >= left->min() && at.x() >= xMin && at.x() <= xMax)) {
      RemoveCursor(*chart);
      return;
    }
    if (!cursor) {
      cursor = new TMyLineSeries(chart);
      cursor->Tag = 3;
      QPen pen(QColor(0x00, 0x80, 0x00));
      pen.setWidth(3);
      cursor->setPen(pen);
      cursor->MarkEveryPoint = true;
      cursor->Mark.ArrowLength = -32;
      // Money green at 20 % transparency.
      cursor->Mark.Back = QColor(0xC0, 0xDC, 0xC0, 204);
      chart->chart()->addSeries(cursor);
      cursor->attachAxis(chart->BottomAxis());
      cursor->attachAxis(left);
      for (QLegendMarker *m : chart->chart()->legend()->markers(cursor))
        m->setVisible(false);
    }
    FillCursor(*chart, *cursor, at.x(), count);
    MoveSerie = cursor;
    MoveGrafikonCount = count;
    MoveGrafikon = true;
  });
}

void TTrends::ChartMouseMove(QWidget *sender, const QPoint &pos) {
  auto *chart = qobject_cast<TChartControl *>(sender);
  if (!MoveGrafikon || !chart)
    return;
  try {
    if (!MoveSerie || MoveSerie->chart() != chart->chart()) {
      MoveGrafikon = false;
      return;
    }
    const auto [xMin, xMax] = BottomRange(*chart);
    const double x = AxisValuesAt(*chart, pos).x();
    if (std::isfinite(x))
      FillCursor(*chart, *MoveSerie, std::clamp(x, xMin, xMax), MoveGrafikonCount);
  } catch (...) {
    MoveGrafikon = false;
  }
}

void TTrends::ChartMouseUp(QWidget *sender, Qt::MouseButton, const QPoint &pos) {
  auto *chart = qobject_cast<TChartControl *>(sender);
  if (!MoveGrafikon || !chart)
    return;
  MoveGrafikon = false;
  Guarded([&] {
    if (!MoveSerie || MoveSerie->chart() != chart->chart())
      return;
    const auto [xMin, xMax] = BottomRange(*chart);
    const double x = AxisValuesAt(*chart, pos).x();
    if (std::isfinite(x))
      FillCursor(*chart, *MoveSerie, std::clamp(x, xMin, xMax), MoveGrafikonCount);
  });
}

void TTrends::ChartMouseLeave(QWidget *sender) {
  if (auto *chart = qobject_cast<TChartControl *>(sender))
    RemoveCursor(*chart);
}

} // namespace tarvindo
