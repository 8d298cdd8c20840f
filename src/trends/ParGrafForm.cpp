/*
 * Edits a table of breakpoints and the values of several curves at each of them, or shows an
 * enlarged copy of an existing chart. The table is the shared state: mouse drags on the chart and
 * typing in the grid both change a row, post it, and then redraw the curves and the now line from
 * the table. The grid is refilled after a typed change or at the end of a drag. Loading a file
 * replaces the table as a whole. Accepting only closes the form; sending the table on is left to
 * the caller.
 */
#include "ParGrafForm.h"

#include "ChartControl.h"
#include "IniFile.h"
#include "LineInterpolation.h"
#include "ProgramDir.h"
#include "Rounding.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <span>

namespace tarvindo {

namespace {

const QString kIniSection = QStringLiteral("TParGrafForm");
// The position in this array is the label mode: 0 labels every curve, 1 the selected one, 2 none.
const char *const kLabelKeys[] = {"CimkeMindre", "CimkeSzelekt", "NincsCimke"};
// Grid columns: Index, Time, V00, V01 .. V12.
constexpr int kColTime = 1;
// Curve k stands in column kColV00 + k, and the X value itself in kColV00.
constexpr int kColV00 = 2;

// Writes three decimals and strips the trailing zeros: 2.500 becomes 2.5 and 100.000 becomes 100.
// The decimals must be written first, since the pattern would cut a bare 100 down to 1.
QString Num(double v) {
  return QLocale::c().toString(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// The row's step is the least distance between ticks: where it would crowd the axis, a multiple of
// it is taken, 1, 2 or 5 times a power of ten for numbers and a divisor-friendly one for times of
// day, so that the ticks still fall on multiples of the step.
double TickStep(double range, double increment, int maxIntervals, bool time) {
  // A result of 0 tells the caller to leave the axis its own ticks. The negated tests also catch
  // NaN, and an infinite ratio has to stop here because the loop below would never find a multiple
  // that fits.
  if (!(increment > 0) || !(range > 0) || !std::isfinite(range / increment))
    return 0;
  static const double kNumber[] = {1, 2, 5};
  static const double kTime[] = {1, 2, 3, 4, 6, 12, 24, 48, 72, 144, 288};
  // With a range of 100, a step of 1 and 12 intervals, the multiples 1, 2 and 5 give 100, 50 and
  // 20 intervals; 10 gives 10 and is taken. For a whole day in steps of 15 minutes, 96 intervals
  // shrink to 8 at the multiple 12, a tick every three hours.
  for (double scale = 1;; scale *= 10)
    for (double m : time ? std::span<const double>(kTime) : std::span<const double>(kNumber))
      if (range / (increment * m * scale) <= maxIntervals)
        return increment * m * scale;
}

QString TimeText(double days) {
  // Rounded, not cut, since a product a hair below a full minute would show the minute before:
  // 0.25 is 21600000 ms, "06:00". QTime has no 24:00, so a full day or more is written out as
  // text, and a negative time shows as 00:00.
  const qint64 ms = qint64(RoundHalfEven(days * 86400000.0));
  if (ms >= 86400000)
    return QStringLiteral("24:00");
  return QTime::fromMSecsSinceStartOfDay(int(std::max<qint64>(ms, 0))).toString(QStringLiteral("HH:mm"));
}

QColor WithAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

// The spin editors of the grid: the curves' values within the vertical limits in their step, V00
// in the X step; the time of day typed as text.
class TSpinDelegate : public QStyledItemDelegate {
 public:
  TSpinDelegate(const TParGrafInput &in, QObject *parent) : QStyledItemDelegate(parent), in(in) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    // Times are typed as text, so the Time column, and the first curve when its values are times,
    // get the standard line editor.
    if (index.column() < kColV00 || (in.YDateTime && index.column() == kColV00 + 1))
      return QStyledItemDelegate::createEditor(parent, option, index);
    auto *spin = new QDoubleSpinBox(parent);
    spin->setDecimals(3);
    // A new spin box covers only 0 to 99.99 and would force larger or negative values into that
    // range as soon as the editor opened.
    spin->setRange(-1e9, 1e9);
    if (index.column() == kColV00) {
      spin->setSingleStep(in.XIncrement.value_or(1));
    } else {
      if (in.YMinimum && in.YMaximum)
        spin->setRange(*in.YMinimum, *in.YMaximum);
      spin->setSingleStep(in.YIncrement.value_or(1));
    }
    return spin;
  }
  // The cell holds text in the C locale, as Num writes it, so it is read back in that locale
  // whatever the system uses.
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor))
      spin->setValue(QLocale::c().toDouble(index.data().toString()));
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor))
      model->setData(index, Num(spin->value()));
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }

 private:
  // Refers to the form's own input, so the limits here are the ones GridChanged clamps to.
  const TParGrafInput &in;
};

} // namespace

// The last file named in the program's ini wins. Otherwise a fixed name in the Params folder is
// offered, and the folder is created so that the file dialog can open in it.
QString TParGrafForm::DefaultParamsPath() {
  const QString last =
      TIniFile(ProgramIniPath()).ReadString(QStringLiteral("Params"), QStringLiteral("LastFile"), QString());
  if (!last.isEmpty())
    return last;
  const QString dir = ProgramPath(QStringLiteral("Params"));
  QDir().mkpath(dir);
  return dir + QStringLiteral("/Param.Params");
}

// Kinds 2 and 3 show the enlarged view, the others the editor. The input is copied, so the curve
// count limited in BuildEditor does not reach the caller's.
TParGrafForm::TParGrafForm(const TParGrafInput &input, TChartControl *source, QWidget *parent)
    : QDialog(parent), in(input), view(input.Kind == 2 || input.Kind == 3) {
  setObjectName(QStringLiteral("ParGrafForm"));
  setWindowTitle(QStringLiteral("Ház paraméterek"));
  setWindowState(windowState() | Qt::WindowMaximized);
  AskSaveFile = [this](const QString &path) {
    return QFileDialog::getSaveFileName(this, QString(), path, QStringLiteral("Paraméter fájlok (*.params)"));
  };
  AskOpenFile = [this](const QString &path) {
    return QFileDialog::getOpenFileName(this, QString(), path, QStringLiteral("paraméter fájlok (*.params)"));
  };
  ShowError = [this](const QString &text) { QMessageBox::warning(this, windowTitle(), text); };

  auto *layout = new QVBoxLayout(this);
  pages = new QTabWidget(this);
  pages->setObjectName(QStringLiteral("Pages"));
  layout->addWidget(pages);
  valueLabel = new QLabel(this);
  valueLabel->setObjectName(QStringLiteral("ValueLabel"));
  valueLabel->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid gray;"));
  valueLabel->hide();

  // The order fixes the tab numbers used below: the editor adds tabs 0 and 1, the view tabs 2 and
  // 3. Both pairs are built for every kind and the one not needed is hidden.
  BuildEditor();
  BuildView(source);
  pages->setTabVisible(0, !view);
  pages->setTabVisible(1, !view);
  pages->setTabVisible(2, view);
  pages->setTabVisible(3, view);
  pages->setCurrentIndex(view ? 2 : 0);
}

TParGrafForm::~TParGrafForm() = default;

void TParGrafForm::BuildEditor() {
  const bool oneDay = in.Setup.OneDay;
  const int n = view ? 0 : std::clamp(in.Setup.Curves, 0, kMaxCurves);
  // Stored back before the table is loaded, so that the loader, the series and the grid all work
  // with the same count. In the view it is 0 and the editor stays without curves.
  in.Setup.Curves = n;
  if (!view && in.Values)
    table = LoadParGraf(in.Setup, *in.Values);
  // Set here as well because a table that was not loaded would otherwise keep its default.
  table.OneDay = oneDay;

  // --- "Grafikon" --------------------------------------------------------------------------------
  auto *chartTab = new QWidget;
  auto *v = new QVBoxLayout(chartTab);
  auto *buttons = new QGridLayout;
  v->addLayout(buttons);
  chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignTop);
  chartView = new QChartView(chart, chartTab);
  chartView->setObjectName(QStringLiteral("Chart"));
  // Mouse events reach the viewport, not the chart view itself, so the filter has to sit there.
  // Tracking delivers moves without a pressed button, which the hover cursor needs.
  chartView->viewport()->installEventFilter(this);
  chartView->viewport()->setMouseTracking(true);
  v->addWidget(chartView, 1);

  QAbstractAxis *bottom;
  const bool xLimits = in.Setup.XMinimum && in.Setup.XMaximum;
  if (oneDay || in.XDateTime) {
    auto *axis = new QDateTimeAxis;
    axis->setFormat(QStringLiteral("hh:mm"));
    // Without limits the axis covers one whole day, 0 to 1. The tick count includes both ends: a
    // full day with a step of three hours has 8 intervals and 9 ticks, and the tiny addition keeps
    // a quotient just under 8 from being cut to 7.
    const double from = in.Setup.XMinimum.value_or(0), to = in.Setup.XMaximum.value_or(1);
    axis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(ChartX(from))),
                   QDateTime::fromMSecsSinceEpoch(qint64(ChartX(to))));
    // A time axis only knows its tick count: one tick per step of the row across the range.
    if (const double step = TickStep(to - from, in.XIncrement.value_or(0), 12, true); xLimits && step > 0)
      axis->setTickCount(int(std::floor((to - from) / step + 1e-9)) + 1);
    bottom = axis;
  } else {
    auto *axis = new QValueAxis;
    if (xLimits)
      axis->setRange(*in.Setup.XMinimum, *in.Setup.XMaximum);
    else if (!table.Rows.empty())
      axis->setRange(table.Rows.front().Time - XStep(), table.Rows.back().Time + XStep());
    if (const double step = TickStep(axis->max() - axis->min(), in.XIncrement.value_or(0), 12, false);
        xLimits && step > 0) {
      // Ticks are counted from the axis minimum, so the first falls on the lower limit even when
      // that is no multiple of the step.
      axis->setTickType(QValueAxis::TicksDynamic);
      axis->setTickAnchor(axis->min());
      axis->setTickInterval(step);
    }
    bottom = axis;
  }
  bottom->setTitleText(in.HorizontalDim);
  chart->addAxis(bottom, Qt::AlignBottom);
  auto *left = new QValueAxis;
  left->setTitleText(in.VerticalDim);
  if (in.YMinimum && in.YMaximum) {
    left->setRange(*in.YMinimum, *in.YMaximum);
    if (const double step = TickStep(left->max() - left->min(), in.YIncrement.value_or(0), 20, in.YDateTime);
        step > 0) {
      left->setTickType(QValueAxis::TicksDynamic);
      left->setTickAnchor(left->min());
      left->setTickInterval(step);
    }
  } else {
    // The first value replaces both starting numbers, so curves between 20 and 30 do not pull 0
    // into the range. The 0 to 1 remains only for a table without values, and a flat curve gets a
    // height of 1 to keep the axis from collapsing.
    double lo = 0, hi = 1;
    bool first = true;
    for (const TParGrafRow &r : table.Rows)
      for (int c = 1; c <= n; ++c) {
        lo = first ? r.Y(c) : std::min(lo, r.Y(c));
        hi = first ? r.Y(c) : std::max(hi, r.Y(c));
        first = false;
      }
    if (hi <= lo)
      hi = lo + 1;
    left->setRange(lo, hi);
    left->applyNiceNumbers();
  }
  chart->addAxis(left, Qt::AlignLeft);

  for (int k = 1; k <= n; ++k) {
    // Curve numbers run from 1, so curve k is curves[k - 1] and its button curveButtons[k - 1];
    // both lists must grow together here.
    auto *s = new QLineSeries(chart);
    s->setObjectName(QStringLiteral("Series%1").arg(k));
    s->setName(k - 1 < in.Titles.size() && !in.Titles[k - 1].isEmpty() ? in.Titles[k - 1]
                                                                       : QStringLiteral("Grafikon%1").arg(k));
    chart->addSeries(s);
    s->attachAxis(bottom);
    s->attachAxis(left);
    QPen pen = s->pen();
    pen.setWidth(3);
    s->setPen(pen);
    s->setPointsVisible(true);
    s->setPointLabelsFormat(QStringLiteral("@yPoint"));
    s->setPointLabelsVisible(true);
    connect(s, &QLineSeries::clicked, this, [this, k] { SelectCurve(k); });
    curves << s;
    auto *b = new QToolButton(chartTab);
    b->setObjectName(QStringLiteral("SpeedButton%1").arg(k));
    b->setText(s->name());
    b->setCheckable(true);
    b->setAutoExclusive(true);
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, s->color());
    b->setPalette(p);
    // Shows the point labels of the chosen curve alone without changing the stored label mode; the
    // next change of mode decides the labels again.
    connect(b, &QToolButton::clicked, this, [this, k] {
      SelectCurve(k);
      for (QLineSeries *c : std::as_const(curves))
        c->setPointLabelsVisible(c == curves[k - 1]);
    });
    // Two rows of six, one row below seven curves.
    const int perRow = n < 7 ? n : 6;
    // With 5 curves the buttons fill one row of 5. With 12, curve 7 comes to row 1, column 0.
    buttons->addWidget(b, (k - 1) / std::max(perRow, 1), (k - 1) % std::max(perRow, 1));
    curveButtons << b;
  }
  // These connections last only until a curve is selected: SelectCurve adds its series anew, which
  // makes a new marker, and connects that one itself.
  for (QLegendMarker *m : chart->legend()->markers())
    if (const int k = int(curves.indexOf(static_cast<QLineSeries *>(m->series()))); k >= 0)
      connect(m, &QLegendMarker::clicked, this, [this, k] { SelectCurve(k + 1); });

  const QStringList labelCaptions{QStringLiteral("Címke mindre"), QStringLiteral("Címke szelekt"),
                                  QStringLiteral("Nincs címke")};
  // A missing key counts as set only for the first mode, so a new ini starts with all labels. If
  // several keys are set, the last one wins. The mode is applied further down, once curves and
  // buttons exist.
  const TIniFile ini(ProgramIniPath());
  int mode = 0;
  for (int i = 0; i < 3; ++i) {
    auto *b = new QToolButton(chartTab);
    b->setObjectName(QString::fromLatin1(kLabelKeys[i]));
    b->setText(labelCaptions[i]);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    if (ini.ReadBool(kIniSection, QString::fromLatin1(kLabelKeys[i]), i == 0))
      mode = i;
    connect(b, &QToolButton::clicked, this, [this, i] { SetLabelMode(i); });
    // Placed from column 6 on, to the right of the at most six curve buttons in a row.
    buttons->addWidget(b, 0, 6 + i);
    labelButtons << b;
  }

  // Fixed breakpoints of one-day curves: maroon, half transparent.
  for (int f : std::as_const(in.Fixed)) {
    // The list counts from 1 and the row index from 0: entry 3 looks for index 2. A row without an
    // index matches nothing, and an entry without a row draws no line.
    const auto row = std::find_if(table.Rows.begin(), table.Rows.end(),
                                  [f](const TParGrafRow &r) { return r.Index == f - 1; });
    if (row == table.Rows.end())
      continue;
    auto *s = new QLineSeries(chart);
    QPen pen(WithAlpha(QColor(128, 0, 0), 128));
    pen.setWidth(3);
    s->setPen(pen);
    s->append(ChartX(row->Time), left->min());
    s->append(ChartX(row->Time), left->max());
    chart->addSeries(s);
    s->attachAxis(bottom);
    s->attachAxis(left);
    // The marker exists only once the series is in the chart, so it can be hidden no earlier. The
    // legend then lists just the curves.
    chart->legend()->markers(s).value(0)->setVisible(false);
    fixLines << s;
  }
  // Kind 1 has no now line, so nowSeries stays null and the code that draws or drags the line
  // tests for it.
  if (in.Kind != 1) {
    nowSeries = new QLineSeries(chart);
    nowSeries->setObjectName(QStringLiteral("NowTimeSeries"));
    QPen pen(WithAlpha(QColor(255, 128, 0), 128));
    pen.setWidth(3);
    nowSeries->setPen(pen);
    chart->addSeries(nowSeries);
    nowSeries->attachAxis(bottom);
    nowSeries->attachAxis(left);
    chart->legend()->markers(nowSeries).value(0)->setVisible(false);
    nowLabel = new QLabel(chartView);
    nowLabel->setStyleSheet(QStringLiteral("color: rgb(255,128,0); background: transparent;"));
    // The time of day as a fraction of a day: 18:00 is 0.75. It is read once here and afterwards
    // changes only by dragging.
    nowX = QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
  }
  auto *saveRow = new QHBoxLayout;
  v->addLayout(saveRow);

  // --- "Táblázat" --------------------------------------------------------------------------------
  auto *tableTab = new QWidget;
  auto *tv = new QVBoxLayout(tableTab);
  grid = new QTableWidget(tableTab);
  grid->setObjectName(QStringLiteral("GridView"));
  QStringList headers{QStringLiteral("Index"), QStringLiteral("Time"), in.FirstVarName};
  for (int k = 1; k <= kMaxCurves; ++k)
    headers << (k <= n ? curves[k - 1]->name() : QStringLiteral("V%1").arg(k, 2, 10, QLatin1Char('0')));
  // All curve columns are created and the unused ones hidden, which keeps column numbers
  // independent of the curve count.
  grid->setColumnCount(int(headers.size()));
  grid->setHorizontalHeaderLabels(headers);
  // Exactly one of the two X columns is visible: the time for one-day curves, V00 for the others.
  // Edits in either end up in the row's Time.
  grid->setColumnHidden(kColTime, !oneDay);
  grid->setColumnHidden(kColV00, oneDay);
  for (int k = n + 1; k <= kMaxCurves; ++k)
    grid->setColumnHidden(kColV00 + k, true);
  grid->setItemDelegate(new TSpinDelegate(in, grid));
  connect(grid, &QTableWidget::cellChanged, this, &TParGrafForm::GridChanged);
  tv->addWidget(grid, 1);

  // The buttons under the chart and the table.
  for (QHBoxLayout *row : {saveRow, new QHBoxLayout}) {
    if (row != saveRow)
      tv->addLayout(row);
    auto add = [&](const QString &caption, const QString &name, auto slot) {
      auto *b = new QPushButton(caption);
      // The second set of buttons gets a "2" after its names, so each object name stays unique in
      // the form.
      b->setObjectName(name + (row == saveRow ? QString() : QStringLiteral("2")));
      // Push buttons in a dialog are auto-default, and Enter pressed while editing a cell could
      // otherwise trigger one of them.
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, slot);
      row->addWidget(b);
    };
    add(QStringLiteral("Mentés fájlba"), QStringLiteral("SaveFileBtn"), [this] { SaveToFile(); });
    add(QStringLiteral("Betöltés fájlból"), QStringLiteral("LoadFileBtn"), [this] { LoadFromFile(); });
    // Only accepts; the caller converts and writes the table after the form has closed.
    add(QStringLiteral("Mentés a PLC-be"), QStringLiteral("SavePlcBtn"), [this] { accept(); });
    row->addStretch();
  }

  pages->addTab(chartTab, QStringLiteral("Grafikon"));
  pages->addTab(tableTab, QStringLiteral("Táblázat"));
  // Leaving a tab posts the row under edit and redraws.
  connect(pages, &QTabWidget::currentChanged, this, [this] {
    if (grid->currentItem())
      grid->closePersistentEditor(grid->currentItem());
    RedrawCurves();
  });

  // The selection comes last because it needs the filled curves: it brings curve 1 to the front
  // and draws the now line with its mark.
  labelButtons[mode]->setChecked(true);
  SetLabelMode(mode);
  FillGrid();
  RedrawCurves();
  if (n > 0)
    SelectCurve(1);
}

// Copies title, background, axis ranges and lines of the source chart, so zooming here leaves the
// source alone and later changes there do not show. Without a source the chart stays empty.
void TParGrafForm::BuildView(TChartControl *source) {
  auto *viewTab = new QWidget;
  auto *v = new QVBoxLayout(viewTab);
  auto *vChart = new QChart;
  vChartView = new QChartView(vChart, viewTab);
  vChartView->setObjectName(QStringLiteral("VChart"));
  vChartView->setRubberBand(QChartView::RectangleRubberBand);
  // The zoom rectangle on the colour of tool tips.
  QPalette zoom = vChartView->palette();
  zoom.setColor(QPalette::Highlight, QColor(0xFF, 0xFF, 0xE1));
  vChartView->setPalette(zoom);
  v->addWidget(vChartView, 1);
  auto *close = new QPushButton(QStringLiteral("Bezár"), viewTab);
  close->setObjectName(QStringLiteral("CloseBtn"));
  connect(close, &QPushButton::clicked, this, [this] { accept(); });
  v->addWidget(close);
  if (view && source && source->chart()) {
    QChart *from = source->chart();
    vChart->setTitle(from->title());
    vChart->setBackgroundBrush(from->backgroundBrush());
    // An axis belongs to one chart, so a new one of the same type is made and given the range the
    // source shows at this moment.
    QAbstractAxis *bottom = nullptr;
    if (auto *t = qobject_cast<QDateTimeAxis *>(source->BottomAxis())) {
      auto *a = new QDateTimeAxis;
      a->setFormat(t->format());
      a->setRange(t->min(), t->max());
      bottom = a;
    } else {
      auto *a = new QValueAxis;
      if (auto *f = qobject_cast<QValueAxis *>(source->BottomAxis()))
        a->setRange(f->min(), f->max());
      bottom = a;
    }
    vChart->addAxis(bottom, Qt::AlignBottom);
    auto *left = new QValueAxis;
    // The source's right axis carries the values; here its range goes to the left axis.
    if (source->RightAxis())
      left->setRange(source->RightAxis()->min(), source->RightAxis()->max());
    vChart->addAxis(left, Qt::AlignLeft);
    for (TMyLineSeries *line : source->Lines()) {
      auto *copy = new QLineSeries(vChart);
      copy->setName(line->name());
      copy->setPen(line->pen());
      copy->append(line->points());
      vChart->addSeries(copy);
      copy->attachAxis(bottom);
      copy->attachAxis(left);
    }
  }
  pages->addTab(viewTab, QStringLiteral("Grafikon"));
  // An empty page that fills tab 3, which the constructor addresses by number.
  pages->addTab(new QWidget, QStringLiteral("Táblázat"));
}

// Time axes count in milliseconds while the table holds fractions of a day; plain numbers pass
// unchanged. Anything placed on the chart goes through here, and TableX is the way back.
double TParGrafForm::ChartX(double time) const {
  return in.Setup.OneDay || in.XDateTime ? DayFractionToMSecs(time) : time;
}

// Subtracting the milliseconds of day fraction 0 removes the base day: a point 21600000 ms after
// it gives 0.25.
double TParGrafForm::TableX(double chartX) const {
  return in.Setup.OneDay || in.XDateTime ? (chartX - DayFractionToMSecs(0)) / 86400000.0 : chartX;
}

// The snapping step of X and the measure for how near a press must be. It is 0 when the row gives
// no increment.
double TParGrafForm::XStep() const {
  return in.Setup.OneDay ? kOneDayStep : in.XIncrement.value_or(0);
}

void TParGrafForm::FillGrid() {
  // Setting an item raises cellChanged, which would send each cell through GridChanged while the
  // grid is half filled; the flag holds that off until all cells are in.
  filling = true;
  grid->setRowCount(int(table.Rows.size()));
  for (int i = 0; i < int(table.Rows.size()); ++i) {
    const TParGrafRow &r = table.Rows[std::size_t(i)];
    auto set = [&](int col, const QString &text, bool editable) {
      auto *item = new QTableWidgetItem(text);
      if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      grid->setItem(i, col, item);
    };
    set(0, r.Index ? QString::number(*r.Index) : QString(), false);
    set(kColTime, TimeText(r.Time), true);
    set(kColV00, r.V[0] ? Num(*r.V[0]) : QString(), true);
    for (int k = 1; k <= kMaxCurves; ++k) {
      const std::optional<double> &v = r.V[std::size_t(k)];
      set(kColV00 + k, !v ? QString() : k == 1 && in.YDateTime ? TimeText(*v) : Num(*v), true);
    }
  }
  filling = false;
}

// Takes a typed cell into the table and then rebuilds the grid from it. An entry that cannot be
// read changes nothing, so the rebuild also puts the old text back.
void TParGrafForm::GridChanged(int row, int column) {
  if (filling || row < 0 || std::size_t(row) >= table.Rows.size())
    return;
  const QString text = grid->item(row, column)->text().trimmed();
  TParGrafRow &r = table.Rows[std::size_t(row)];
  bool ok = false;
  const bool timeValue = column == kColV00 + 1 && in.YDateTime;
  if (column == kColTime || timeValue) {
    const QTime t = QTime::fromString(text, QStringLiteral("H:mm"));
    ok = t.isValid();
    if (ok && timeValue)
      r.V[1] = t.msecsSinceStartOfDay() / 86400000.0;
    else if (ok)
      r.Time = t.msecsSinceStartOfDay() / 86400000.0;
  } else {
    // A decimal comma is accepted too: "1,5" is read as 1.5. Texts such as "inf" or "nan" do parse
    // as numbers, hence the test for a finite value.
    const double v = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    ok = ok && std::isfinite(v);
    if (ok && column == kColV00)
      r.Time = v;
    else if (ok) {
      double y = v;
      // The spin editors hold a value within the vertical limits.
      if (in.YMinimum && in.YMaximum)
        y = std::clamp(y, *in.YMinimum, *in.YMaximum);
      // Column kColV00 + 3 goes to V[3]. The Index column would give a negative position, but its
      // cells cannot be edited and so never come here.
      r.V[std::size_t(column - kColV00)] = y;
    }
  }
  if (!ok && WErrorInfo)
    WErrorInfo(QStringLiteral("Hibás érték a táblázatban: ") + text);
  // Posted before the redraw, so that grid and curves show the row as the table leaves it.
  if (ok)
    table.Post(std::size_t(row));
  FillGrid();
  RedrawCurves();
}

// The now line is redrawn last because its marks and labels depend on the values that have just
// changed.
void TParGrafForm::RedrawCurves() {
  for (int k = 1; k <= int(curves.size()); ++k) {
    QList<QPointF> points;
    for (const TParGrafRow &r : table.Rows)
      points << QPointF(ChartX(r.Time), r.Y(k));
    curves[k - 1]->replace(points);
  }
  RedrawNowLine();
}

// The points are in chart units, so on a time axis X is in milliseconds. A curve number out of
// range gives an empty list.
QList<QPointF> TParGrafForm::CurvePoints(int curve) const {
  if (curve < 1 || curve > curves.size())
    return {};
  return curves[curve - 1]->points();
}

void TParGrafForm::RedrawNowLine() {
  nowLabels.clear();
  if (!nowSeries)
    return;
  auto *left = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
  const double x = ChartX(nowX);
  // Label 0 is the time. Each mark then adds one label and one point, so label i + 1 belongs to
  // point i + 1 in the placing below.
  nowLabels << (in.Setup.OneDay || in.XDateTime ? TimeText(nowX) : Num(nowX));
  QList<int> marked;
  // With all labels on, every curve gets a mark. In the other two modes one curve does: the
  // selected one, or curve 1 while none is selected.
  if (labelMode == 0)
    for (int k = 1; k <= int(curves.size()); ++k)
      marked << k;
  else if (!curves.isEmpty())
    marked << (selected > 0 ? selected : 1);
  // The line runs from the bottom to the top of the plot through a mark on each named curve's
  // value, so the values read off the line where it crosses the curves.
  QList<QPointF> points{QPointF(x, left->min())};
  for (int k : std::as_const(marked)) {
    QList<QPointF> pts;
    for (const TParGrafRow &r : table.Rows)
      pts << QPointF(r.Time, r.Y(k));
    // Interpolated in table units, since nowX is a table value; only the finished point is
    // converted to chart units.
    const double v = InterpolateLineSeries(pts, nowX, false, false);
    points << QPointF(x, v);
    nowLabels << Num(v);
  }
  points << QPointF(x, left->max());
  nowSeries->replace(points);
  // Settings belong to point numbers, and the last number moves with the marks: with 2 marks the
  // hidden ends are points 0 and 3, with 5 they are 0 and 6. Old settings would hide a real mark.
  nowSeries->clearPointsConfiguration();
  nowSeries->setPointsVisible(true);
  for (int i : {0, int(points.size()) - 1})
    nowSeries->setPointConfiguration(i, QXYSeries::PointConfiguration::Visibility, false);

  // The time under the line's foot, centred on it; each value beside its mark.
  auto place = [this](QLabel *label, const QString &text, const QPointF &at, bool foot) {
    label->setText(text);
    label->adjustSize();
    const QPointF p = chart->mapToPosition(at, nowSeries);
    if (foot)
      label->move(int(p.x()) - label->width() / 2, int(p.y()) - 32);
    else
      label->move(int(p.x()) + 6, int(p.y()) - label->height());
    label->setVisible(true);
  };
  place(nowLabel, nowLabels[0], points[0], true);
  // Labels are kept for reuse: the list only grows, and those beyond the current marks are hidden.
  while (nowValueLabels.size() < marked.size()) {
    auto *label = new QLabel(chartView);
    label->setStyleSheet(nowLabel->styleSheet());
    nowValueLabels << label;
  }
  for (int i = 0; i < int(nowValueLabels.size()); ++i) {
    if (i < marked.size())
      place(nowValueLabels[i], nowLabels[i + 1], points[i + 1], false);
    else
      nowValueLabels[i]->hide();
  }
}

// Makes one curve the target of value drags, shown opaque and with its points while the others
// fade. Numbers outside the curves are ignored, so it can be called on a form without any.
void TParGrafForm::SelectCurve(int curve) {
  if (curve < 1 || curve > curves.size())
    return;
  selected = curve;
  for (QLineSeries *s : std::as_const(curves)) {
    const bool on = s == curves[curve - 1];
    s->setColor(WithAlpha(s->color(), on ? 255 : 128));
    s->setPointsVisible(on);
  }
  // Drawn on top: the last series of the chart.
  QLineSeries *s = curves[curve - 1];
  // Removing a series from the chart detaches its axes, and its look may change when it is added
  // again, so axes, colour and pen are saved first and restored afterwards.
  const QList<QAbstractAxis *> axes = s->attachedAxes();
  const QColor color = s->color();
  const QPen pen = s->pen();
  chart->removeSeries(s);
  chart->addSeries(s);
  for (QAbstractAxis *a : axes)
    s->attachAxis(a);
  s->setPen(pen);
  s->setColor(color);
  if (QLegendMarker *m = chart->legend()->markers(s).value(0))
    connect(m, &QLegendMarker::clicked, this, [this, curve] { SelectCurve(curve); });
  // setChecked does not raise clicked, so the button follows the selection without calling back
  // into this method.
  curveButtons[curve - 1]->setChecked(true);
  // In mode 1 the labels belong to the selected curve and have to move with it.
  if (labelMode == 1)
    SetLabelMode(1);
  RedrawNowLine();
}

// Applies the mode to the curves and stores it at once, with exactly one of the three keys true,
// so the next form opens in the same mode.
void TParGrafForm::SetLabelMode(int mode) {
  labelMode = std::clamp(mode, 0, 2);
  for (int k = 1; k <= int(curves.size()); ++k)
    curves[k - 1]->setPointLabelsVisible(labelMode == 0 || (labelMode == 1 && k == selected));
  TIniFile ini(ProgramIniPath());
  for (int i = 0; i < 3; ++i)
    ini.WriteBool(kIniSection, QString::fromLatin1(kLabelKeys[i]), i == labelMode);
  if (!labelButtons.isEmpty())
    labelButtons[labelMode]->setChecked(true);
  if (chart)
    RedrawNowLine();
}

void TParGrafForm::SaveToFile() {
  hide();
  const QString name = AskSaveFile(DefaultParamsPath());
  if (!name.isEmpty()) {
    // QSaveFile replaces the target only on commit, so a failed or partial write leaves an
    // existing file as it was. A cancelled dialog returns an empty name and skips the write.
    QSaveFile file(name);
    const QByteArray bytes = ParamsFileText(table).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      const QString text = QStringLiteral("Hiba a paraméter grafikon fájl mentésekor.\r") + name +
                           QLatin1Char('\r') + file.errorString();
      if (WErrorInfo)
        WErrorInfo(text);
      ShowError(text);
    }
  }
  show();
}

// Reads into a separate table first, so the one being edited survives a file that cannot be opened
// or parsed.
void TParGrafForm::LoadFromFile() {
  const QString name = AskOpenFile(DefaultParamsPath());
  if (name.isEmpty())
    return;
  QFile file(name);
  QString error;
  std::optional<TParGrafTable> loaded;
  if (!file.open(QIODevice::ReadOnly))
    error = QStringLiteral("Hiba a paraméter grafikon fájl betöltésekor.\r") + name + QLatin1Char('\r') +
            file.errorString();
  else
    loaded = ParseParamsFile(QString::fromUtf8(file.readAll()), name, in.Setup.OneDay, error);
  if (!loaded) {
    if (WErrorInfo)
      WErrorInfo(error);
    ShowError(error);
    return;
  }
  // Replaces every row, including unsaved edits. The grid takes its row count from the new table.
  table = *loaded;
  FillGrid();
  RedrawCurves();
}

void TParGrafForm::ShowValue(const QPoint &at, const QString &text) {
  valueLabel->setText(text);
  valueLabel->adjustSize();
  // The position comes in viewport coordinates but the label is a child of the form, so it is
  // mapped; the offset lifts it clear of the pointer.
  valueLabel->move(chartView->viewport()->mapTo(this, at) + QPoint(-20, -35));
  valueLabel->show();
  valueLabel->raise();
}

// Handles the left button and all moves, then passes the event on, so the chart view still gets
// its own handling.
bool TParGrafForm::eventFilter(QObject *watched, QEvent *event) {
  if (chartView && watched == chartView->viewport()) {
    switch (event->type()) {
    // A quick second press comes as a double click; it starts a drag all the same.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        MousePress(static_cast<QMouseEvent *>(event)->position().toPoint());
      break;
    case QEvent::MouseMove:
      MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        MouseRelease(static_cast<QMouseEvent *>(event)->position().toPoint());
      break;
    default:
      break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

// The axis values under a viewport point of 'view'.
QPointF ValueAt(QChartView *view, QChart *chart, const QPoint &pos) {
  const QRectF plot = chart->plotArea();
  // From viewport to scene to chart coordinates, the system in which the plot area is given.
  const QPointF p = chart->mapFromScene(view->mapToScene(pos));
  auto range = [](QAbstractAxis *a, double &lo, double &hi) {
    if (auto *v = qobject_cast<QValueAxis *>(a)) {
      lo = v->min();
      hi = v->max();
    } else if (auto *t = qobject_cast<QDateTimeAxis *>(a)) {
      lo = double(t->min().toMSecsSinceEpoch());
      hi = double(t->max().toMSecsSinceEpoch());
    }
  };
  // These ranges stay in force if an axis is missing or of another type.
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  range(chart->axes(Qt::Horizontal).value(0), x0, x1);
  range(chart->axes(Qt::Vertical).value(0), y0, y1);
  // Not limited to the plot. With the plot's top at 20, a height of 100 and an axis from 0 to 50,
  // a press at 130 gives 50 - 110 / 100 * 50 = -5; a value below the axis is how MousePress knows
  // a press under the plot. Y is taken from the top because pixels count downwards.
  return {x0 + (p.x() - plot.left()) / plot.width() * (x1 - x0),
          y1 - (p.y() - plot.top()) / plot.height() * (y1 - y0)};
}

} // namespace

// Decides what a press drags, in this order: a breakpoint when it is below the plot, a value of
// the selected curve inside it, then the now line. A press that hits none of them selects curve 1.
void TParGrafForm::MousePress(const QPoint &pos) {
  if (view || table.Rows.empty())
    return;
  const QPointF v = ValueAt(chartView, chart, pos);
  const double x = TableX(v.x());
  const double y = v.y();
  const double s = XStep();
  auto *left = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
  double axisMin = table.Rows.front().Time, axisMax = table.Rows.back().Time;
  if (auto *b = qobject_cast<QValueAxis *>(chart->axes(Qt::Horizontal).value(0))) {
    axisMin = b->min();
    axisMax = b->max();
  } else {
    axisMin = 0;
    axisMax = 1;
  }
  // One step of tolerance at each end lets the outermost breakpoints be caught from just outside
  // the axis.
  const bool inRange = x >= axisMin - s && x <= axisMax + s;
  if (y < left->min() && inRange) {
    const std::optional<TParGrafPick> pick =
        PickBreakpoint(table, x, s, in.Setup.XCanSame, in.Fixed, axisMin, axisMax);
    if (pick) {
      drag = MoveToresPont;
      dragRow = pick->Row;
      // The limits are fixed at the press and hold for the whole drag. They and the row must be
      // set before MouseMove, which applies the first position at once.
      moveLowLimit = pick->Low;
      moveHighLimit = pick->High;
      chartView->viewport()->setCursor(Qt::SizeHorCursor);
      MouseMove(pos);
    }
    return;
  }
  if (y >= left->min() && y <= left->max() && inRange && selected > 0) {
    for (int i = 0; i < int(table.Rows.size()); ++i)
      if (std::fabs(table.Rows[std::size_t(i)].Time - x) < 2 * s) {
        // Takes the first row in table order that lies closer than two steps to the press. Only
        // its value will move, not its time.
        drag = MoveGrafikon;
        dragRow = i;
        chartView->viewport()->setCursor(Qt::SizeVerCursor);
        MouseMove(pos);
        return;
      }
  }
  // Reached inside the plot only when no row was near enough. The tolerance never falls below
  // kOneDayStep, so the line can be caught even when the row gives no X step.
  if (nowSeries && std::fabs(x - nowX) <= std::max(s, kOneDayStep)) {
    drag = MoveNowTime;
    if (selected == 0)
      SelectCurve(1);
    // The now line is drawn over the selected curve while it moves.
    const QList<QAbstractAxis *> axes = nowSeries->attachedAxes();
    const QPen pen = nowSeries->pen();
    chart->removeSeries(nowSeries);
    chart->addSeries(nowSeries);
    for (QAbstractAxis *a : axes)
      nowSeries->attachAxis(a);
    nowSeries->setPen(pen);
    // Adding the series again makes a new, visible legend marker, which has to be hidden once
    // more.
    if (QLegendMarker *m = chart->legend()->markers(nowSeries).value(0))
      m->setVisible(false);
    return;
  }
  if (!curves.isEmpty())
    SelectCurve(1);
}

void TParGrafForm::MouseMove(const QPoint &pos) {
  const QPointF v = ValueAt(chartView, chart, pos);
  auto *left = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
  // Without a drag only the cursor changes. The tests mirror those of MousePress, and the table is
  // left untouched.
  if (drag == None) {
    // One-day curves: a hand over what a press would move.
    if (!in.Setup.OneDay || view || table.Rows.empty())
      return;
    const double x = TableX(v.x());
    bool movable = false;
    if (v.y() < left->min())
      movable = PickBreakpoint(table, x, XStep(), false, in.Fixed, 0, 1).has_value();
    else if (v.y() <= left->max() && selected > 0)
      movable = std::any_of(table.Rows.begin(), table.Rows.end(),
                            [&](const TParGrafRow &r) { return std::fabs(r.Time - x) < 2 * XStep(); });
    if (movable)
      chartView->viewport()->setCursor(Qt::PointingHandCursor);
    else
      chartView->viewport()->unsetCursor();
    return;
  }
  if (drag == MoveToresPont) {
    // Snapped first and clamped after, so the limits hold even when they lie between two steps;
    // the other way round, snapping could step over them.
    const double x = std::clamp(SnapTo(TableX(v.x()), XStep()), moveLowLimit, moveHighLimit);
    table.Rows[std::size_t(dragRow)].Time = x;
    table.Post(std::size_t(dragRow));
    ShowValue(pos, in.Setup.OneDay || in.XDateTime ? TimeText(x) : Num(x));
  } else if (drag == MoveGrafikon) {
    // Held within the visible axis, so the point cannot be dragged out of sight. The selected
    // curve's number is its index in V, and a drag of this kind starts only with a curve selected.
    const double y = std::clamp(SnapTo(v.y(), in.YIncrement.value_or(0)), left->min(), left->max());
    table.Rows[std::size_t(dragRow)].V[std::size_t(selected)] = y;
    table.Post(std::size_t(dragRow));
    // In the other modes the curve's own point labels already show the value.
    if (labelMode == 2)
      ShowValue(pos, Num(y));
  } else if (drag == MoveNowTime) {
    const double x = SnapTo(TableX(v.x()), XStep());
    // A position outside the day is ignored and the line stays where it last was.
    if (x >= 0 && x <= 1)
      nowX = x;
  }
  RedrawCurves();
}

void TParGrafForm::MouseRelease(const QPoint &pos) {
  if (drag == None)
    return;
  // Applies the final position, and must come before the drag is cleared, or it would count as
  // mere hovering.
  MouseMove(pos);
  const bool label = drag != MoveNowTime && valueLabel->isVisible();
  drag = None;
  dragRow = -1;
  chartView->viewport()->unsetCursor();
  // The grid is not updated during a drag, so it takes over the moved row here.
  FillGrid();
  if (label)
    QTimer::singleShot(200, valueLabel, &QWidget::hide);
}

void TParGrafForm::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_F1) {
    // F1 is consumed even when no help handler is set; other keys keep the dialog's usual
    // behaviour, such as Escape closing it.
    if (Help)
      Help(QStringLiteral("paramétergrafikonszerkesztése"));
    return;
  }
  QDialog::keyPressEvent(event);
}

// Accepting and rejecting both end here, so the cleanup runs for either result.
void TParGrafForm::done(int result) {
  // The view chart's series go with the form.
  if (vChartView && vChartView->chart())
    vChartView->chart()->removeAllSeries();
  QDialog::done(result);
}

} // namespace tarvindo
