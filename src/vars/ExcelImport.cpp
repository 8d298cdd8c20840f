/*
 * Turns sheet rows into variables appended through the ValuesSetsT dataset. Where a field has an
 * override, it wins over the mapped cell; a cell that holds the text of a code is looked up in the
 * code tables, and an unknown text gets the fallback. The fields are filled in separate steps, so
 * a failing one does not stop the row, while a failure of Append or Post drops it. Block has to be
 * filled before ValueName, which looks for a free name in that block.
 */
#include "ExcelImport.h"

#include "AddressNames.h"
#include "CaseFold.h"
#include "DataSet.h"
#include "Dm.h"

#include <exception>
#include <optional>

namespace tarvindo {

const QStringList &TExcelMapping::ColumnFields() {
  static const QStringList fields{"PlcID",      "Block",      "VarName", "TypeI",    "FCode",
                                  "WordNo",     "BitNo",      "Scale",   "SaveFlag", "LongName",
                                  "Expression", "WriteToPlc", "LifeSign"};
  return fields;
}

void MapRecognisedHeaders(const QStringList &columnNames, TExcelMapping &mapping) {
  for (const QString &field : TExcelMapping::ColumnFields()) {
    QString header = field;
    if (field == u"VarName")
      header = QStringLiteral("Változónév");
    else if (field == u"LongName")
      header = QStringLiteral("Hosszú név");
    // The header must match exactly, case included; without a match the field keeps the mapping it
    // had.
    if (columnNames.contains(header))
      mapping.Columns[field] = header;
  }
}

QVariant CurrentPlcId(TDm &dm) {
  if (!dm.HasDataSet(QStringLiteral("PlcT")))
    return {};
  TDataSet &plcs = dm.DataSet(QStringLiteral("PlcT"));
  // A closed or empty PLC list has no current row to read. The null answer then means that an
  // unknown PLC name leaves the field empty.
  if (!plcs.Active() || plcs.IsEmpty())
    return {};
  return plcs.FieldByName(QStringLiteral("ID")).AsVariant();
}

namespace {

// The 'valueField' of the row of code table 'component' whose 'textField' equals 'text' without
// regard to case; null without one.
QVariant CodeByText(TDm &dm, const char *component, const char *valueField, const char *textField,
                    const QString &text) {
  const QString name = QString::fromLatin1(component);
  if (!dm.HasDataSet(name))
    return {};
  TDataSet &t = dm.DataSet(name);
  if (!t.Active())
    return {};
  // Read by visible row so that the table's own current row stays where it was.
  const int valueIx = t.TableDef().IndexOf(QString::fromLatin1(valueField));
  const int textIx = t.TableDef().IndexOf(QString::fromLatin1(textField));
  const QString wanted = FoldCase(text);
  const int n = t.VisibleRowCount();
  // When several rows have the same folded text, the first visible one wins.
  for (int i = 0; i < n; ++i) {
    TRecord rec;
    if (t.VisibleRow(i, rec) && FoldCase(rec.value(textIx).toString()) == wanted)
      return rec.value(valueIx);
  }
  return {};
}

std::optional<int> IntCell(const QString &text) {
  bool ok = false;
  // The whole trimmed text must be an integer: " 12 " gives 12, while "12.0" and an empty cell
  // give nothing.
  const int v = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

std::optional<double> FloatCell(QString text) {
  text = text.trimmed();
  bool ok = false;
  double v = text.toDouble(&ok);
  // The comma is tried as the decimal sign only after the plain reading failed: "0,5" gives 0.5.
  // "1,234.5" fails both ways, as it turns into "1.234.5".
  if (!ok)
    v = QString(text).replace(u',', u'.').toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

int ImportExcelRows(TDm &dm, const QStringList &header, const QList<QStringList> &rows,
                    const TExcelMapping &mapping, const TExcelFallbacks &fallbacks) {
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  int added = 0;
  for (const QStringList &row : rows) {
    // The cell of the sheet column mapped to 'field'; nullopt when unmapped or missing.
    auto cell = [&](const char *field) -> std::optional<QString> {
      const QString column = mapping.Columns.value(QString::fromLatin1(field));
      if (column.isEmpty())
        return std::nullopt;
      const qsizetype ix = header.indexOf(column);
      if (ix < 0)
        return std::nullopt;
      // A row shorter than the header counts as having an empty cell, not a missing one. So a code
      // column still goes on to the lookup and its fallback, whereas an unmapped column leaves the
      // field alone.
      return ix < row.size() ? row.at(ix) : QString();
    };
    // Each column in its own step: a failing one stays empty and the others go on.
    auto step = [&](const char *fieldName, auto &&value) {
      try {
        const QVariant v = value();
        // Null stands for "no value": the field keeps what Append left in it.
        if (!v.isNull())
          vs.FieldByName(QString::fromLatin1(fieldName)).SetValue(v);
      } catch (const std::exception &) {
      }
    };
    try {
      vs.Append();
      step("PlcID", [&]() -> QVariant {
        if (!mapping.OPlcID.isNull())
          return mapping.OPlcID;
        const auto c = cell("PlcID");
        if (!c)
          return {};
        const QVariant id = CodeByText(dm, "PlcT", "ID", "Name", *c);
        return id.isNull() ? fallbacks.PlcID : id;
      });
      step("Block", [&]() -> QVariant {
        if (!mapping.OBlock.isNull())
          return mapping.OBlock;
        const auto c = cell("Block");
        return c ? QVariant(*c) : QVariant();
      });
      step("ValueName", [&]() -> QVariant {
        const auto c = cell("VarName");
        if (!c)
          return {};
        // Read back from the open record, so that the name is tested in the block the variable
        // really gets, be it from the override or the cell. With start -1 UniqueValueName tries
        // the bare name first, so getting the same name back means it is free. An empty cell skips
        // that test, because an empty base would come back as "Value".
        const QString block = vs.FieldByName(QStringLiteral("Block")).AsString();
        // A free name stays; a taken one moves on from its own number (Temp5 to Temp6).
        if (c->isEmpty() || UniqueValueName(dm, block, *c, -1) == *c)
          return *c;
        return NewValueName(dm, block, *c, false);
      });
      // The code columns share one order: override, cell, lookup of the cell's text, fallback. The
      // inner function holds references to these parameters, which is sound because 'step' runs it
      // at once and does not keep it.
      auto code = [&](const QVariant &override, const char *field, const char *component,
                      const char *valueField, const char *textField, const QVariant &fallback) {
        step(field, [&]() -> QVariant {
          if (!override.isNull())
            return override;
          const auto c = cell(field);
          if (!c)
            return {};
          const QVariant v = CodeByText(dm, component, valueField, textField, *c);
          return v.isNull() ? fallback : v;
        });
      };
      code(mapping.OTypeI, "TypeI", "ValueTypeT", "ID", "ValueType", fallbacks.TypeI);
      code(mapping.OFCode, "FCode", "FCodeT", "FCode", "Name", fallbacks.FCode);
      auto integer = [&](const char *field) {
        step(field, [&]() -> QVariant {
          const auto c = cell(field);
          // There is no fallback here: a text that is no integer yields null, and the row still
          // goes on to Post without the value.
          const auto v = c ? IntCell(*c) : std::nullopt;
          return v ? QVariant(*v) : QVariant();
        });
      };
      integer("WordNo");
      integer("BitNo");
      integer("LifeSign");
      step("Scale", [&]() -> QVariant {
        const auto c = cell("Scale");
        const auto v = c ? FloatCell(*c) : std::nullopt;
        return v ? QVariant(*v) : QVariant();
      });
      code(mapping.OSaveFlag, "SaveFlag", "SaveFlagT", "SaveFlag", "SaveFlagStr", fallbacks.SaveFlag);
      for (const char *field : {"LongName", "Expression"})
        step(field, [&]() -> QVariant {
          const auto c = cell(field);
          return c ? QVariant(*c) : QVariant();
        });
      step("WriteToPlc", [&]() -> QVariant {
        if (!mapping.OWriteToPlc.isNull())
          return mapping.OWriteToPlc.toBool();
        const auto c = cell("WriteToPlc");
        if (!c)
          return {};
        // The first letter decides, in either case: "true" and "Yes" give true, "False", "1" and
        // an empty cell give false.
        const QString t = c->trimmed().toUpper();
        return t.startsWith(u'T') || t.startsWith(u'Y');
      });
      // The count rises after a successful Post, so refused rows are not in it. A record still
      // open after a failure has to be cancelled before the next row is appended; when Append
      // itself failed there may be none.
      vs.Post();
      ++added;
    } catch (const std::exception &) {
      // A row the variable rules refuse is dropped without a message.
      if (vs.State() != TDataSetState::Browse)
        vs.Cancel();
    }
  }
  return added;
}

} // namespace tarvindo
