/*
 * Installs handlers on the data module's datasets: a running Z order for new ControlsT rows, and
 * display texts for the axis steps of ControlsT and UndoT.
 */
#include "ControlsHandlers.h"

#include "DataSet.h"
#include "Dm.h"
#include "Rounding.h"

namespace tarvindo {

namespace {

// Shared by the whole process, so attaching the handlers again does not restart the numbering.
int zorderCounter = 0;

// The step's text when its flag column is set, the column's own text otherwise.
void TimeStepTexts(TDataSet &table, const QString &column, const QString &flag) {
  // The column positions are looked up once and captured by the handler. If either column is
  // missing, no handler is set.
  const int field = table.TableDef().IndexOf(column);
  const int flagField = table.TableDef().IndexOf(flag);
  if (field < 0 || flagField < 0)
    return;
  table.SetOnGetText(column, [field, flagField](TDataSet &d, const TRecord &rec, bool) {
    const QVariant value = rec.value(field);
    if (rec.value(flagField).toBool() && !value.isNull())
      return TimeStepText(value);
    return value.isNull()                                    ? QString()
           : d.Fields(field).Def().type == TFieldType::Float ? QString::number(value.toDouble())
                                                             : value.toString();
  });
}

} // namespace

QString TimeStepText(const QVariant &days) {
  // Rounded to whole minutes, then wrapped into one day: 0.0625 gives 90 and "01:30", 1.5 gives
  // "12:00". Adding 1440 before the second remainder handles negatives, so -0.25 gives "18:00".
  const int minutes = RoundToInt(days.toDouble() * 24.0 * 60.0);
  const int dayMinutes = ((minutes % 1440) + 1440) % 1440;
  return QStringLiteral("%1:%2")
      .arg(dayMinutes / 60, 2, 10, QLatin1Char('0'))
      .arg(dayMinutes % 60, 2, 10, QLatin1Char('0'));
}

int LastNewZorder() {
  return zorderCounter;
}

void AttachControlsHandlers(TDm &dm) {
  TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
  controls.AfterInsert = [](TDataSet &d) { d.FieldByName("Zorder").SetAsInteger(++zorderCounter); };
  for (const char *name : {"ControlsT", "UndoT"}) {
    // A data module without one of the two tables is accepted.
    if (!dm.HasDataSet(QLatin1String(name)))
      continue;
    TDataSet &table = dm.DataSet(QLatin1String(name));
    TimeStepTexts(table, QStringLiteral("XIncrement"), QStringLiteral("XDateTime"));
    TimeStepTexts(table, QStringLiteral("YIncrement"), QStringLiteral("YDateTime"));
  }
}

} // namespace tarvindo
