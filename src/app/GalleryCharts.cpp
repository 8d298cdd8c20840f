#include "GalleryCharts.h"

#include "ChartControl.h"
#include "HistoryChart.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

using namespace tarvindo;

namespace {

const QColor kPalette[] = {QColor(0x00, 0x1F, 0xD2), QColor(0xE0, 0x02, 0x01), QColor(0x1E, 0x66, 0x02)};
// A fixed clock: the pictures do not follow the day they are taken.
const QDateTime kNow(QDate(2026, 3, 21), QTime(14, 30));

TMyLineSeries *Line(TChartControl *chart, int i, bool againstLeft = false) {
  auto *line = new TMyLineSeries(chart);
  line->setName(QStringLiteral("Grafikon%1").arg(i + 1));
  QPen pen(kPalette[i % 3]);
  pen.setWidth(3);
  line->setPen(pen);
  chart->AddLine(line, againstLeft);
  return line;
}

// A chart over the last three hours with 'lines' lines of a slow wave each, the first one's
// lowest and highest point marked; in depth when 'depth'.
TChartControl *HistoryChart(QWidget *parent, int lines, bool depth) {
  auto *chart = new TChartControl(parent);
  chart->resize(420, 300);
  auto *bottom = new QDateTimeAxis(chart->chart());
  bottom->setFormat(QStringLiteral("hh:mm"));
  bottom->setLabelsAngle(90);
  chart->SetBottomAxis(bottom);
  auto *top = new QDateTimeAxis(chart->chart());
  top->setVisible(false);
  chart->AddTopAxis(top);
  const QDateTime start = kNow.addSecs(-3 * 3600);
  chart->SetTimeAxis(start, kNow.addSecs(120));
  chart->SetDepthView(depth);
  THistoryLine first;
  for (int i = 0; i < lines; ++i) {
    TMyLineSeries *line = Line(chart, i);
    QList<QPointF> points;
    for (int m = 0; m <= 180; m += 5) {
      const double y = 40 + 15 * i + 20 * std::sin(m / 25.0 + i);
      points << QPointF(double(start.addSecs(m * 60).toMSecsSinceEpoch()), std::round(y * 10) / 10);
    }
    line->AddXYs(points);
    if (i == 0) {
      first.Points = points;
      first.Min = first.Max = points.front();
      for (const QPointF &p : points) {
        if (p.y() <= first.Min.y())
          first.Min = p;
        if (p.y() > first.Max.y())
          first.Max = p;
      }
    }
  }
  AddHistoryMarkers(chart, first);
  chart->FitValueRange();
  return chart;
}

// A parameter curve over the day, its break-point lines and the current-time line with its mark.
TChartControl *CurveChart(QWidget *parent) {
  auto *chart = new TChartControl(parent);
  chart->resize(420, 300);
  auto *bottom = new QDateTimeAxis(chart->chart());
  bottom->setFormat(QStringLiteral("hh:mm"));
  bottom->setLabelsAngle(90);
  chart->SetBottomAxis(bottom);
  chart->SetBottomRange(DayFractionToMSecs(0), DayFractionToMSecs(1));
  chart->SetValueRange(0, 100);
  const QList<QPointF> breaks = {{0.0, 20}, {0.25, 20}, {0.35, 70}, {0.7, 70}, {0.8, 30}, {1.0, 20}};
  TMyLineSeries *curve = Line(chart, 0);
  for (const QPointF &b : breaks)
    curve->AddXY(DayFractionToMSecs(b.x()), b.y());
  const auto aux = [chart](QColor color, int tag, double x) {
    auto *line = new TMyLineSeries(chart);
    QPen pen(color);
    pen.setWidth(3);
    line->setPen(pen);
    line->Tag = tag;
    chart->AddLine(line, true);
    line->AddXY(x, 0);
    line->AddXY(x, 100);
    return line;
  };
  aux(QColor(0x80, 0, 0, 128), 1, DayFractionToMSecs(0.25));
  aux(QColor(0x80, 0, 0, 128), 1, DayFractionToMSecs(0.7));
  TMyLineSeries *now =
      aux(QColor(0xFF, 0x80, 0, 128), 2, DayFractionToMSecs(kNow.time().msecsSinceStartOfDay() / 86400000.0));
  now->Mark.Text = kNow.time().toString(QStringLiteral("hh:mm"));
  now->Mark.ArrowLength = -32;
  now->Mark.Back = QColor(0xFF, 0x80, 0, 128);
  now->Mark.Point = -1;
  for (TMyLineSeries *l : chart->Lines())
    if (l->Tag != 0)
      for (QLegendMarker *m : chart->chart()->legend()->markers(l))
        m->setVisible(false);
  return chart;
}

} // namespace

QWidget *ChartGalleryPage() {
  auto *page = new QWidget;
  auto *grid = new QGridLayout(page);
  const auto add = [&](int row, int column, TChartControl *chart, const QString &caption) {
    auto *cell = new QWidget(page);
    auto *layout = new QVBoxLayout(cell);
    chart->setParent(cell);
    chart->setFixedSize(420, 300);
    layout->addWidget(chart);
    layout->addWidget(new QLabel(caption, cell), 0, Qt::AlignHCenter);
    grid->addWidget(cell, row, column);
  };
  add(0, 0, HistoryChart(nullptr, 1, false),
      QStringLiteral("előzmény: legkisebb és legnagyobb érték jelölője"));
  add(0, 1, CurveChart(nullptr), QStringLiteral("görbe a napon: töréspontok, aktuális idő jelölője"));
  add(1, 0, HistoryChart(nullptr, 3, true), QStringLiteral("mélységi nézet (Rotation ≠ 0), három vonal"));
  add(1, 1, HistoryChart(nullptr, 1, true), QStringLiteral("mélységi nézet, jelölőkkel"));
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(2, 1);
  return page;
}
