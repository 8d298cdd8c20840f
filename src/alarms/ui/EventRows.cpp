/*
 * Turns the flags of a dataset row into a row style, and that style into the colours a table view
 * asks for. The two free functions hold the rules; TEventRowsModel reads a row's stored values,
 * passes them to the function that fits its grid and maps the answer to colours in data(). The
 * style is worked out anew at each request, so nothing has to be kept in step with the dataset.
 * Roles with no rule of their own go to TDataSetModel.
 */
#include "EventRows.h"

#include <QColor>
#include <QRegularExpression>

namespace tarvindo {

namespace {

bool IsTrue(const QVariant &v) {
  return !v.isNull() && v.toBool();
}

// cxOnEventLine's colour 33023 is 0x0080FF with red in the low byte.
const QColor kOrange(0xFF, 0x80, 0x00);

} // namespace

TRowStyle AlarmViewStylesGetContentStyle(const QVariant &alarm, const QVariant &acknowledge) {
  if (IsTrue(acknowledge))
    return TRowStyle::AckLine;
  if (IsTrue(alarm))
    return TRowStyle::AlarmLine;
  return TRowStyle::None;
}

TRowStyle AlarmsViewStylesGetContentStyle(const QVariant &itIsOn, const QVariant &alarm,
                                          const QVariant &acknowledge) {
  TRowStyle style = TRowStyle::None;
  if (IsTrue(itIsOn))
    style = TRowStyle::OnEventLine;
  if (IsTrue(alarm))
    style = TRowStyle::AlarmLine;
  // Here any stored value counts, even false, unlike the alarm grid's rule, which needs a true
  // one. ItIsOn and Alarm true with Acknowledge null end as AlarmLine.
  if (!acknowledge.isNull())
    style = TRowStyle::AckLine;
  return style;
}

TEventRowsModel::TEventRowsModel(TDataSet *dataSet, TGrid grid, QObject *parent)
    : TDataSetModel(dataSet, parent), grid(grid) {
  SetReadOnly(true);
}

// Reads the record by field name, not by grid column, so the style does not depend on which
// columns are shown. A field the table lacks gives null, which both style rules take as not set.
QVariant TEventRowsModel::Stored(const TRecord &r, const QString &field) const {
  const TTableDef &def = DataSet()->TableDef();
  const int f = def.IndexOf(field);
  return f < 0 ? QVariant() : NormalizeValue(def.fields[f].type, r.value(f));
}

TRowStyle TEventRowsModel::RowStyle(int row) const {
  const TRecord *r = Row(row);
  if (!r)
    return TRowStyle::None;
  if (grid == AlarmRows)
    return AlarmViewStylesGetContentStyle(Stored(*r, QStringLiteral("Alarm")),
                                          Stored(*r, QStringLiteral("Acknowledge")));
  return AlarmsViewStylesGetContentStyle(Stored(*r, QStringLiteral("ItIsOn")),
                                         Stored(*r, QStringLiteral("Alarm")),
                                         Stored(*r, QStringLiteral("Acknowledge")));
}

QVariant TEventRowsModel::ShownLines(const QVariant &value, bool oneLine) {
  if (value.typeId() != QMetaType::QString)
    return value;
  // The texts of several alarms are joined by CR LF.
  const QStringList lines = value.toString().split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
  // The pattern tries CR LF before the single characters, so a pair counts as one break: "A\r\nB"
  // becomes "A | B", with no empty part between.
  return lines.join(oneLine ? QStringLiteral(" | ") : QStringLiteral("\n"));
}

QVariant TEventRowsModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return QVariant();
  switch (role) {
  case Qt::BackgroundRole:
    switch (RowStyle(index.row())) {
    case TRowStyle::OnEventLine:
      return kOrange;
    case TRowStyle::AlarmLine:
      return QColor(Qt::red);
    case TRowStyle::AckLine:
      return QColor(Qt::yellow);
    case TRowStyle::None:
      break;
    }
    return QVariant();
  case Qt::ForegroundRole:
    return RowStyle(index.row()) == TRowStyle::AlarmLine ? QVariant(QColor(Qt::white)) : QVariant();
  case Qt::DisplayRole:
  case Qt::CheckStateRole: {
    const int f = FieldOfColumn(index.column());
    const bool yesNo = f >= 0 && DataSet()->TableDef().fields[f].type == TFieldType::Boolean;
    if (!yesNo) {
      if (role != Qt::DisplayRole)
        return QVariant();
      // A row is one line high: a text of several lines shows them side by side.
      return ShownLines(TDataSetModel::data(index, role), true);
    }
    // A Boolean column has no text, only the check mark; a null is drawn unchecked.
    if (role == Qt::DisplayRole)
      return QVariant();
    const QVariant v = TDataSetModel::data(index, Qt::EditRole);
    return IsTrue(v) ? Qt::Checked : Qt::Unchecked;
  }
  case Qt::ToolTipRole: {
    // A text of several lines, or one the column cuts, is read whole in its tool tip.
    const QVariant shown = ShownLines(TDataSetModel::data(index, Qt::DisplayRole), false);
    return shown.typeId() == QMetaType::QString && !shown.toString().isEmpty() ? shown : QVariant();
  }
  default:
    return TDataSetModel::data(index, role);
  }
}

} // namespace tarvindo
