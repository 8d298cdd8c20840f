// The generic record editor (IRecordEditor) through which the pages create, change and delete rows
// of their tables. The shell's full editor (calendars, colour and file choosers) comes later; until
// then a plain dialog with one editor per field stands in for it.
#pragma once

#include "RecordEditing.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QPushButton;

namespace tarvindo {

class TDataSet;
struct TFieldDef;

// The datasets a field's lookup names ("TelefonGroupT"), by component name; nullptr for an unknown
// name.
using TDataSetFinder = std::function<TDataSet *(const QString &component)>;

// The plain editor: a labelled line per visible data field (a check box for a truth value, a text
// box for a memo, a drop-down of the rows of its lookup dataset for a key field that names one;
// auto-increment keys are left to the database). The editors are named after their fields (upper
// case, other characters than 0-9 and A-Z as "_"). OK stores the record, any other close cancels it.
class TTorzsEdit : public QDialog {
  Q_OBJECT

 public:
  // Appends a record ('newRecord') or puts the current one into edit state, and builds the editors
  // over it. 'findDataSet' finds the lookup datasets; without it, or when it finds none that is
  // open, a key field gets a plain editor of its value.
  TTorzsEdit(TDataSet &table, bool newRecord, QWidget *parent = nullptr, TDataSetFinder findDataSet = {});

  // OK: the editors' texts go into the fields; a required field left empty, a text that is no
  // value of its field or a refused post keeps the window open with a message. Any other close
  // cancels the pending record.
  void done(int result) override;

  QWidget *Editor(const QString &fieldName) const;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;

 private:
  // Writes the editors' values into the record; false (after its message) for a value that its
  // field cannot take.
  bool StoreEditors();

  TDataSet &table;
  QHash<int, QWidget *> editors; // by field index
};

class TRecordEditorStandIn : public IRecordEditor {
 public:
  // 'parent' owns the dialogs while they are shown; 'findDataSet' finds the lookup datasets.
  explicit TRecordEditorStandIn(QWidget *parent = nullptr, TDataSetFinder findDataSet = {})
      : parent(parent), findDataSet(std::move(findDataSet)) {}

  bool TorzsNewRecord(TDataSet &dataSet) override;
  bool TorzsModRecord(TDataSet &dataSet) override;
  // The question lists the visible fields that have a value, a key field by the text of its row.
  bool TorzsDelRecord(TDataSet &dataSet) override;

 private:
  QWidget *parent;
  TDataSetFinder findDataSet;
};

// The text of a field's label: its display label, or its name without one.
QString FieldLabel(const TFieldDef &field);

} // namespace tarvindo
