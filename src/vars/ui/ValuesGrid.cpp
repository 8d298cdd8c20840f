/*
 * Builds the variable grid: fixed columns, readable names in place of stored codes, and a cell
 * editor per column. NewValuesGrid sets the model's columns and lookups first, then lays the
 * filter grid over it and hands out the delegates. A delegate with a list edits through a
 * drop-down, one without through a line or Qt's own editor. Values pass from the model to the
 * editor and back under the edit role, so the cell keeps the code while the user sees the name.
 */
#include "ValuesGrid.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "FilterGrid.h"
#include "MessageBoxes.h"
#include "VarChoices.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace tarvindo {

namespace {

// The order here is the order of the grid's columns. Delegates and the hidden column are placed by
// the position of a name in this list, so a field used below must stand here too.
const char *const kColumns[] = {
    "PlcID",  "Block",       "ValueName",   "TypeI",       "FCode",      "WordNo",     "BitNo",
    "Scale",  "SaveFlag",    "LongName",    "ID",          "Expression", "WriteToPlc", "LifeSign",
    "VSize",  "SaveLinkId1", "SaveLinkId2", "SaveLinkId3", "Minimum",    "Maximum",    "Prefix",
    "Suffix", "VarType",     "Decimals",    "ReadOnly",    "Rights",     "Plc",        "WrAddr"};

// A line whose typed commas are points: numbers are written with a point whatever the keyboard.
QLineEdit *PointLine(QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  // textEdited comes from the user's typing and not from setText, so the replacement below does
  // not call this handler again.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
    if (!text.contains(u','))
      return;
    // setText moves the cursor to the end. A comma and a point are equally long, so the old
    // position still fits: "1,5" with the cursor at 2 becomes "1.5" with the cursor at 2.
    const int cursor = edit->cursorPosition();
    edit->setText(QString(text).replace(u',', u'.'));
    edit->setCursorPosition(cursor);
  });
  return edit;
}

// One choice per visible row: the 'shown' fields joined with ", " as its text, the ID as its
// value. A name that the table lacks is skipped. A missing or closed table gives an empty list,
// and the delegate then falls back to a plain line.
std::vector<TChoice> RowsOf(TDm &dm, const char *component, const QStringList &shown) {
  std::vector<TChoice> items;
  const QString name = QString::fromLatin1(component);
  if (!dm.HasDataSet(name) || !dm.DataSet(name).Active())
    return items;
  TDataSet &t = dm.DataSet(name);
  const int keyIx = t.TableDef().IndexOf(QStringLiteral("ID"));
  const int n = t.VisibleRowCount();
  for (int i = 0; i < n; ++i) {
    TRecord rec;
    if (!t.VisibleRow(i, rec))
      continue;
    QStringList parts;
    for (const QString &f : shown)
      if (const int ix = t.TableDef().IndexOf(f); ix >= 0)
        parts << rec.value(ix).toString();
    items.push_back({parts.join(QStringLiteral(", ")), rec.value(keyIx)});
  }
  return items;
}

} // namespace

TValueCellDelegate::TValueCellDelegate(std::vector<TChoice> items, bool editable, QObject *parent)
    : QStyledItemDelegate(parent), items(std::move(items)), editable(editable) {}

// An empty list means no drop-down: a boolean cell gets Qt's own editor, another cell the line
// that turns commas into points.
QWidget *TValueCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const {
  if (items.empty()) {
    if (index.data(Qt::EditRole).typeId() == QMetaType::Bool)
      return QStyledItemDelegate::createEditor(parent, option, index);
    return PointLine(parent);
  }
  auto *combo = new QComboBox(parent);
  combo->setEditable(editable);
  // The combo takes over this line in place of its own, so typed commas become points here too.
  if (editable)
    combo->setLineEdit(PointLine(combo));
  for (const TChoice &c : items)
    combo->addItem(c.Text, c.Value);
  return combo;
}

void TValueCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  const QVariant v = index.data(Qt::EditRole);
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // An editable list is matched by its text, a fixed one by the stored value behind the text. A
    // scale of 0.1 finds the second item; a scale of 2.5 finds none and is put in as typed text.
    const int at = editable ? combo->findText(v.toString()) : combo->findData(v);
    if (at >= 0)
      combo->setCurrentIndex(at);
    else if (editable)
      combo->setEditText(v.toString());
    return;
  }
  if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
    edit->setText(v.toString());
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void TValueCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const {
  if (auto *combo = qobject_cast<QComboBox *>(editor)) {
    // The counterpart of setEditorData: an editable list stores what its line says, a fixed one
    // the code of the chosen item and not its caption.
    model->setData(index, editable ? QVariant(combo->currentText()) : combo->currentData(), Qt::EditRole);
    return;
  }
  if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
    // An emptied line stores null rather than an empty string.
    model->setData(index, edit->text().isEmpty() ? QVariant() : QVariant(edit->text()), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

TFilterGrid *NewValuesGrid(TDm &dm, TDataSetModel *model, QWidget *parent) {
  QStringList columns;
  for (const char *c : kColumns)
    columns << QString::fromLatin1(c);
  model->SetColumns(columns);
  // Where the code table does not exist, the lookup is left out for that column.
  const auto lookup = [&](const char *field, const char *component, const char *key, const char *result) {
    const QString name = QString::fromLatin1(component);
    if (dm.HasDataSet(name))
      model->SetDisplayLookup(QString::fromLatin1(field), &dm.DataSet(name), QString::fromLatin1(key),
                              QString::fromLatin1(result));
  };
  lookup("PlcID", "PlcT", "ID", "Name;IP;Port;Serial;Address");
  lookup("TypeI", "ValueTypeT", "ID", "ValueType");
  lookup("FCode", "FCodeT", "FCode", "Name");
  lookup("SaveFlag", "SaveFlagT", "SaveFlag", "SaveFlagStr");
  lookup("VarType", "TableFormatT", "FormatFlag", "FormatStr");
  for (const char *f : {"SaveLinkId1", "SaveLinkId2", "SaveLinkId3"})
    lookup(f, "SavedFieldsT", "ID", "LongName");

  auto *grid = new TFilterGrid(model, QString(), parent);
  QTableView *view = grid->View;
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  view->setColumnHidden(columns.indexOf(QStringLiteral("VSize")), true);
  // With the view as context the connection ends when the view is destroyed.
  QObject::connect(model, &TDataSetModel::EditFailed, view,
                   [](const QString &text) { ShowMessageBox(text); });

  const auto editor = [&](const char *field, std::vector<TChoice> items, bool editable) {
    // A Qt view does not own its delegates, so the view is made their parent to free them. A
    // delegate set for a column takes precedence over the one set for the whole view.
    view->setItemDelegateForColumn(int(columns.indexOf(QString::fromLatin1(field))),
                                   new TValueCellDelegate(std::move(items), editable, view));
  };
  // Every other column takes its text with a typed comma as a point.
  view->setItemDelegate(new TValueCellDelegate({}, false, view));
  editor("PlcID",
         RowsOf(dm, "PlcT",
                {QStringLiteral("Name"), QStringLiteral("IP"), QStringLiteral("Port"),
                 QStringLiteral("Serial"), QStringLiteral("Address")}),
         false);
  editor("TypeI", ValueTypeChoices(dm), false);
  editor("FCode", FCodeChoices(dm), false);
  editor("SaveFlag", SaveFlagChoices(dm), false);
  editor("VarType", VarTypeChoices(dm), false);
  std::vector<TChoice> scales;
  // Text and value are the same here because an editable list stores its text.
  for (const char *s : {"1", "0.1", "0.01", "0.001", "0.0001", "10", "100", "1000", "10000"})
    scales.push_back({QString::fromLatin1(s), QString::fromLatin1(s)});
  editor("Scale", scales, true);
  for (const char *f : {"SaveLinkId1", "SaveLinkId2", "SaveLinkId3"})
    editor(f, RowsOf(dm, "SavedFieldsT", {QStringLiteral("LongName")}), false);
  view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  return grid;
}

} // namespace tarvindo
