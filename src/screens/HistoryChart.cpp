/*
 * Reads a variable's saved values into a chart line and furnishes the chart with extreme-value
 * markers and controls. LoadHistoryLine runs the statements built by LoadHistoryLineSql and feeds
 * their rows through ReadRows, which collects points and extremes together. AddHistoryMarkers
 * turns those extremes into two series of their own. AddHistoryControls builds the pickers, the
 * button and the interval chooser from the current ControlsT row, and passes user changes to the
 * host's chart handlers. Database errors in the line reads come back as texts, so one failed read
 * does not lose the other.
 */
#include "HistoryChart.h"

#include "ChartControl.h"
#include "ChartHandlers.h"
#include "ChildIndex.h"
#include "Construction.h"
#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "ExceptionText.h"
#include "FormatPicture.h"
#include "MemTable.h"
#include "Schema.h"
#include "Screens.h"
#include "SqlDataSet.h"
#include "StampReader.h"

#include <QDateEdit>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeEdit>
#include <QToolButton>
#include <QValueAxis>

namespace tarvindo {

namespace {

// The lowest byte is red, the next green, the third blue: 0x800000 gives a blue of 128.
QColor ColorOf(TColor c) {
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Appends the rows of 'q' (time, value) to 'line', tracking its lowest and highest value.
void ReadRows(QSqlQuery &q, TStampReader &stamps, THistoryLine &line) {
  while (q.next()) {
    const QVariant value = q.value(1);
    if (value.isNull())
      continue;
    const std::optional<double> x = stamps.MSecs(q.value(0));
    bool ok = false;
    const double y = value.toDouble(&ok);
    // A row whose time or value cannot be converted is dropped before it can touch the extremes.
    if (!x || !ok)
      continue;
    if (line.Points.isEmpty()) {
      line.Min = line.Max = {*x, y};
    } else {
      // Among equal values the lowest is the latest, the highest the first.
      if (y <= line.Min.y())
        line.Min = {*x, y};
      // Rows must arrive in time order for this to hold. Values 5, 3, 3, 5 leave Min at the third
      // row (<=) and Max at the first (strict >).
      if (y > line.Max.y())
        line.Max = {*x, y};
    }
    line.Points.append({*x, y});
  }
  // next() returns false at the end of the rows and on a failed fetch alike; the error text tells
  // them apart. Points appended before the failure stay in the line.
  if (q.lastError().isValid())
    throw EDatabaseError(q.lastError().text(), q.lastError().nativeErrorCode());
}

QString TableOf(int id) {
  return QStringLiteral("Saved%1").arg(id);
}

} // namespace

// LoadHistoryLine picks the statements by position: 0 the anchor, 1 the open window, 2 the closed
// one. Keep the order and the number of placeholders in step with the values bound there.
QStringList LoadHistoryLineSql(TSqlDialect d, int id) {
  const QString table = QuoteIdent(TableOf(id), d);
  const QString time = QuoteIdent(QStringLiteral("Idopont"), d);
  const QString select = QStringLiteral("SELECT ") + time + QStringLiteral(", ") +
                         QuoteIdent(QStringLiteral("AValue"), d) + QStringLiteral(" FROM ") + table +
                         QStringLiteral(" WHERE ") + time;
  const QString order = QStringLiteral(" ORDER BY ") + HistoryTimeOrder(d, false);
  // Every row of the latest time at or before the bound: rows saved together all belong to the
  // anchor. A server returns them as its time index holds them: asked to order them by Id it would
  // sort them, the index giving no order among rows of one time.
  const QString anchor = select + QStringLiteral(" = (SELECT max(") + time + QStringLiteral(") FROM ") +
                         table + QStringLiteral(" WHERE ") + time + QStringLiteral(" <= ?)") +
                         (d == TSqlDialect::SQLite ? order : QString());
  return {anchor, select + QStringLiteral(" >= ?") + order,
          select + QStringLiteral(" >= ? AND ") + time + QStringLiteral(" <= ?") + order};
}

THistoryReadErrors LoadHistoryLine(TConnection &data, int id, const THistoryRange &range,
                                   THistoryLine &line) {
  const TSqlDialect d = data.Dialect();
  const QStringList sql = LoadHistoryLineSql(d, id);
  // Bounds are converted for the connection's dialect, so that they compare with the times as the
  // table stores them.
  const auto bound = [d](const QDateTime &t) { return StorageValue(TFieldType::DateTime, t, d); };
  TStampReader stamps;
  THistoryReadErrors errors;
  // The anchor is read before the window because ReadRows appends: the points and the rule for
  // equal extremes follow the order of reading.
  if (range.Anchor) {
    try {
      QSqlQuery before = data.Exec(sql[0], {bound(*range.Anchor)});
      ReadRows(before, stamps, line);
    } catch (...) {
      errors.Anchor = CurrentExceptionText();
    }
  }
  // A try of its own, so that the window is still read after the anchor has failed.
  try {
    QSqlQuery after = range.WindowEnd ? data.Exec(sql[2], {bound(range.WindowStart), bound(*range.WindowEnd)})
                                      : data.Exec(sql[1], {bound(range.WindowStart)});
    ReadRows(after, stamps, line);
  } catch (...) {
    errors.Window = CurrentExceptionText();
  }
  // Carries the last value on as a level stretch: after a last point (1000, 7), an end at 5000 ms
  // adds (5000, 7). It bypasses ReadRows, so Min and Max keep the times of rows really read.
  if (range.EndPoint && !line.Points.isEmpty())
    line.Points.append({double(range.EndPoint->toMSecsSinceEpoch()), line.Points.constLast().y()});
  return errors;
}

bool HistoryTableMissing(TConnection &data, int id) {
  // One name asked for: a page of many lines asks at every refresh, and listing every table of a
  // server's data store takes tens of milliseconds each time.
  try {
    // The name matches without regard to case on SQLite; on a server it is lowered first, so
    // "Saved12" is looked up as "saved12".
    QSqlQuery q = data.Exec(
        data.Dialect() == TSqlDialect::SQLite
            ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")
            : QStringLiteral("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
                             "tablename = lower(?)"),
        {TableOf(id)});
    return !q.next();
  } catch (...) {
    // A failed query is not proof of a missing table, so it does not count as one.
    return false;
  }
}

void AddHistoryMarkers(TChartControl *chart, const THistoryLine &line) {
  // Each marker is a point with its mark: the value's label framed on sky blue at 20 %
  // transparency, below the minimum and above the maximum at the end of a 32-pixel arrow.
  auto marker = [chart](TColor color, const QString &picture, const QPointF &at, bool hasPoint, int arrow) {
    auto *m = new TMyLineSeries(chart);
    m->Typ = 1;
    m->Tag = 2;
    QPen pen(ColorOf(color));
    pen.setWidth(3);
    m->setPen(pen);
    // A series of a single point has no segment to draw; without visible points nothing would
    // show.
    m->setPointsVisible(true);
    m->Mark.Text = FormatFloatPicture(picture, at.y());
    m->Mark.ArrowLength = arrow;
    m->Mark.Back = QColor(0xA6, 0xCA, 0xF0, 204);
    // The series must belong to the chart before axes can be attached to it and before the legend
    // has a marker to hide.
    chart->chart()->addSeries(m);
    if (chart->TopAxis())
      m->attachAxis(chart->TopAxis());
    m->attachAxis(chart->RightAxis());
    for (QLegendMarker *lm : chart->chart()->legend()->markers(m))
      lm->setVisible(false);
    // For an empty line both series are still added, but without a point.
    if (hasPoint)
      m->AddXY(at.x(), at.y());
  };
  // Half-bright green marks the minimum, half-bright blue the maximum.
  marker(0x008000, QStringLiteral("Min: #0.###"), line.Min, !line.Empty(), -32);
  marker(0x800000, QStringLiteral("Max: #0.###"), line.Max, !line.Empty(), 32);
}

void AddHistoryControls(TConstruction &c, TChartControl *chart, const QDateTime &start) {
  const int id = c.ControlsT.FieldByName("ID").AsInteger();
  const QString suffix = QString::number(id);
  QFont font = chart->font();
  font.setPointSize(9);
  // The controls belong to the chart and may outlive the screens. The guarded pointer then reads
  // as null and a change does nothing. The handlers are asked for at each signal, so a host
  // without them is accepted too.
  QPointer<TScreens> screens(&c.Screens);
  auto changed = [screens](QWidget *sender) {
    if (IChartHandlers *h = screens ? screens->Host().ChartHandlers() : nullptr)
      h->GrafikonIntervallChanged(sender);
  };

  // The start value goes in through the constructor, before the signal is connected, so building
  // the control does not report a change.
  auto *date = new QDateEdit(start.date(), chart);
  date->setObjectName(QStringLiteral("DateSetting_") + suffix);
  date->setFont(font);
  date->setCalendarPopup(true);
  date->setDisplayFormat(QStringLiteral("yyyy.MM.dd."));
  date->setToolTip(QStringLiteral("Kezdő dátum"));
  date->resize(100, date->sizeHint().height());
  SetTag(date, id);
  QObject::connect(date, &QDateEdit::dateChanged, date, [changed, date] { changed(date); });

  auto *time = new QTimeEdit(start.time(), chart);
  time->setObjectName(QStringLiteral("TimeSetting_") + suffix);
  time->setFont(font);
  time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  time->setToolTip(QStringLiteral("Kezdő idő"));
  time->resize(90, time->sizeHint().height());
  SetTag(time, id);
  QObject::connect(time, &QTimeEdit::timeChanged, time, [changed, time] { changed(time); });

  auto *button = new QToolButton(chart);
  button->setObjectName(QStringLiteral("TrendButton_") + suffix);
  button->setFont(font);
  button->setText(QStringLiteral("Trend"));
  button->setCheckable(true);
  button->setChecked(true);
  button->setToolTip(QStringLiteral(
      "Ha be van nyomva, az aktuális értékeket mutatja, ha nincs, akkor a kezdőidőpont módosítva van."));
  button->resize(56, time->height());
  // Listens to clicked, not toggled: code that calls setChecked does not set off the handler, a
  // user's click does.
  QObject::connect(button, &QToolButton::clicked, button, [screens, button] {
    if (IChartHandlers *h = screens ? screens->Host().ChartHandlers() : nullptr)
      h->TrendButtonClick(button);
  });

  TTableDef def;
  def.name = QStringLiteral("IntervallMem");
  TFieldDef ido;
  ido.name = QStringLiteral("IdoValue");
  ido.type = TFieldType::Float;
  def.fields.append(ido);
  // One row in memory holds the chosen interval, so that a choice in the combo changes this
  // chart's copy and not the ControlsT row it came from.
  auto *mem = new TMemTable(def, chart);
  mem->Open();
  mem->Append();
  const TField &intervall = c.ControlsT.FieldByName("Intervall");
  // A null Intervall leaves IdoValue unset.
  if (!intervall.IsNull())
    mem->FieldByName("IdoValue").SetAsFloat(intervall.AsFloat());
  mem->Post();

  auto *combo = new TLookupCombo(chart);
  combo->setObjectName(QStringLiteral("IntervallCombo_") + suffix);
  combo->setFont(font);
  combo->setToolTip(QStringLiteral("A grafikonon kijelzett idő intervallum, a kezdő időponttól kezdve."));
  combo->setMaxVisibleItems(16);
  // Without a data module the combo is still built, but gets no list to choose from.
  TDm *dm = c.Screens.Context().Runtime.Data ? c.Screens.Context().Runtime.Data->Dm() : nullptr;
  if (dm)
    combo->SetSource(&dm->DataSet(QStringLiteral("IntervallT")), {QStringLiteral("IdoStr")},
                     QStringLiteral("IdoValue"));
  combo->resize(64, time->height());
  combo->SetKeyValue(mem->FieldByName("IdoValue").AsVariant());
  QPointer<TMemTable> memory(mem);
  // The new key is posted to the memory row before the handler is called, so a handler that reads
  // the row finds the new interval. The guard covers a table destroyed before the combo.
  QObject::connect(combo, &TLookupCombo::KeyEdited, combo, [changed, combo, memory] {
    if (memory && memory->Active() && !memory->IsEmpty()) {
      memory->Edit();
      memory->FieldByName("IdoValue").SetValue(combo->KeyValue());
      memory->Post();
    }
    changed(combo);
  });

  chart->DateSetting = date;
  chart->TimeSetting = time;
  chart->TrendButton = button;
  chart->IntervallCombo = combo;
  chart->IntervallMem = mem;
  // Set before the layout call, as are the control pointers above: LayOutHistoryControls must come
  // last. A chart with a title gets the stacked arrangement.
  chart->ControlsStacked = !chart->chart()->title().isEmpty();
  chart->LayOutHistoryControls();
}

} // namespace tarvindo
