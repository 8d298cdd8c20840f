/*
 * Fills the table GMinMaxT with the statistics of the drawn lines and shows it turned on its side,
 * one column per line. The constructor builds the grid once, as a chain of data set, source model,
 * transposing model and view. Each later call of GrafikonMinMax empties the table, appends a
 * record per line from the figures the drawing has collected, and then passes the page's
 * background to the model. The statistics must therefore be up to date before the call. The table
 * is filled even when there is no grid to show it.
 */
#include "GrafikonMinMax.h"

#include "AbrakColors.h"
#include "ChartSeries.h"
#include "DataSet.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "GrafikonChart.h"
#include "Vars.h"

#include <QHeaderView>
#include <QPalette>
#include <QRegularExpression>
#include <QTableView>
#include <QTransposeProxyModel>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// GMinMaxT with its records as columns and its fields as rows, captioned, each column in its
// line's colour on the page's background, the values right-aligned.
class TMinMaxModel : public QTransposeProxyModel {
 public:
  TMinMaxModel(TDataSetModel *source, QObject *parent) : QTransposeProxyModel(parent) {
    setSourceModel(source);
  }
  QColor background;

  // After the transposition the vertical header names the fields. The captions follow the column
  // order given to SetColumns in the constructor, so both lists must change together.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char *const captions[] = {"Graf", "Most", "Max", "Átlag", "Min", "Color"};
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0 && section < 6)
      return QString::fromUtf8(captions[section]);
    // An empty value here keeps the record numbers of the source from appearing as column titles.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return QVariant();
    return QTransposeProxyModel::headerData(section, orientation, role);
  }
  QVariant data(const QModelIndex &index, int role) const override {
    switch (role) {
    case Qt::BackgroundRole:
      // The background is invalid until GrafikonMinMax has run once, and the view then uses its
      // own.
      return background.isValid() ? QVariant(background) : QVariant();
    case Qt::ForegroundRole: {
      // Row 5 is the colour of the record's line.
      const QVariant color = QTransposeProxyModel::data(this->index(5, index.column()), Qt::EditRole);
      return color.isNull() ? QVariant() : QVariant(QColorOf(TColor(color.toLongLong())));
    }
    case Qt::TextAlignmentRole:
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::DisplayRole: {
      // The values as "#0.###", an empty one empty.
      const QVariant v = QTransposeProxyModel::data(index, Qt::EditRole);
      // Rows 1 to 4 are the numbers. Three decimals are written first and trailing zeros are cut
      // with their point: 1.500 gives "1.5" and 100.000 gives "100", as the pattern must reach the
      // end of the text.
      if (index.row() >= 1 && index.row() <= 4)
        return v.isNull() || !v.isValid() ? QString() : QString::number(v.toDouble(), 'f', 3).remove(
                                                            QRegularExpression(QStringLiteral("\\.?0+$")));
      return QTransposeProxyModel::data(index, role);
    }
    default:
      return QTransposeProxyModel::data(index, role);
    }
  }
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    // The edit flag is removed here as well as by the view's edit triggers, so other views on this
    // model cannot edit it either.
    return QTransposeProxyModel::flags(index) & ~Qt::ItemIsEditable;
  }
};

} // namespace

// Without a panel or without the table, grid and model stay null, and GrafikonMinMax then skips
// the display part. The view belongs to the panel and both models to the view, so the QPointers
// turn null when the panel is destroyed.
TGrafikonMinMax::TGrafikonMinMax(TDm &dm, TGrafikonDrawing &drawing, TVars *vars, QWidget *panel)
    : dm(dm), drawing(drawing), vars(vars) {
  if (!panel || !dm.HasDataSet(QStringLiteral("GMinMaxT")))
    return;
  TDataSet &table = dm.DataSet(QStringLiteral("GMinMaxT"));
  auto *view = new QTableView(panel);
  view->setObjectName(QStringLiteral("GMinMaxGrid"));
  auto *source = new TDataSetModel(&table, view);
  // The order matters: data() finds the colour in row 5 and the numbers in rows 1 to 4.
  source->SetColumns({"Grafikon", "Now", "Maximum", "AvgValue", "Minimum", "Color"});
  source->SetReadOnly(true);
  auto *model = new TMinMaxModel(source, view);
  view->setModel(model);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The colour row exists only for data() to read. Hiding it affects the view, not the model, so
  // it can still be read.
  view->setRowHidden(5, true);
  view->horizontalHeader()->hide();
  view->verticalHeader()->setFixedWidth(53);
  view->setShowGrid(true);
  view->setStyleSheet(QStringLiteral("QTableView { gridline-color: transparent; }"));
  QFont bold = view->font();
  bold.setBold(true);
  view->setFont(bold);
  if (!panel->layout())
    new QVBoxLayout(panel);
  panel->layout()->addWidget(view);
  grid = view;
  this->model = model;
}

TGrafikonMinMax::~TGrafikonMinMax() = default;

void TGrafikonMinMax::GrafikonMinMax(const QColor &background) {
  if (!dm.HasDataSet(QStringLiteral("GMinMaxT")))
    return;
  TDataSet &table = dm.DataSet(QStringLiteral("GMinMaxT"));
  // The controls stay detached while records are deleted and appended one by one. Both the normal
  // path and the catch block must enable them again.
  table.DisableControls();
  try {
    table.Close();
    table.Open();
    while (!table.IsEmpty()) {
      table.First();
      table.Delete();
    }
    TGrafikonChart *chart = drawing.DBChart1();
    for (QAbstractSeries *s : chart ? chart->chart()->series() : QList<QAbstractSeries *>()) {
      const TSeriesFields *f = SeriesFields(s);
      // Only series with Typ 0 get a record, so a highlight copy does not list its line twice.
      if (!f || f->Typ != 0)
        continue;
      const TGrafikonDrawing::TLineStats line = drawing.LineStats(f->Tag);
      const THistoryStats &stats = line.Stats;
      // A line without points gets no record, which also keeps the average below from dividing by
      // zero.
      if (stats.Count <= 0)
        continue;
      table.Append();
      table.FieldByName("ValueId").SetAsInteger(f->ID);
      table.FieldByName("Grafikon").SetAsString(s->name().left(30));
      table.FieldByName("Maximum").SetAsFloat(stats.Max);
      table.FieldByName("Minimum").SetAsFloat(stats.Min);
      // This is the plain mean over the rows, not weighted by how long a value lasted: 2, 4 and 9
      // give 5.
      table.FieldByName("AvgValue").SetAsFloat(stats.Sum / double(stats.Count));
      const QColor c = line.Color;
      // Red goes into the lowest byte, the layout TColor uses when data() converts it back: red
      // 255, green 128, blue 0 is stored as 33023.
      table.FieldByName("Color").SetAsLargeInt(c.red() | (c.green() << 8) | (c.blue() << 16));
      // Without a variable for this ID the field stays unset and its cell is empty. If reading the
      // variable throws, 0 is stored instead, so one bad value does not stop the table.
      if (TVar *v = vars ? vars->GetVarByID(f->ID) : nullptr) {
        double now = 0;
        try {
          now = v->AsDouble();
        } catch (...) {
        }
        table.FieldByName("Now").SetAsFloat(now);
      }
      table.Post();
    }
  } catch (...) {
    table.EnableControls();
    throw;
  }
  table.EnableControls();
  if (model) {
    // The cast holds because the constructor stores nothing but a TMinMaxModel here. Setting the
    // member sends no model signal, hence the explicit repaint below.
    static_cast<TMinMaxModel *>(model.data())->background = background;
    if (grid) {
      QPalette p = grid->palette();
      p.setColor(QPalette::Base, background);
      grid->setPalette(p);
      grid->viewport()->update();
    }
  }
}

} // namespace tarvindo
