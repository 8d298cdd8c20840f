// The generic record editor (IRecordEditor) through which the pages create, change and delete rows
// of their tables: one dialog that builds a labelled editor per visible data field from the
// field's own definition (type, size, display width, tag, lookup and path markers).
#pragma once

#include "RecordEditing.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tarvindo {

class TDataSet;
class TField;
struct TFieldDef;

// The datasets a field's lookup names ("TelefonGroupT"), by component name; nullptr for an unknown
// name. A dataset it does not know by its own name gets no lookup choosers.
using TDataSetFinder = std::function<TDataSet *(const QString &component)>;
// The help of the window that opened the editor (F1).
using TEditorHelp = std::function<void()>;

class TTorzsEdit : public QDialog {
  Q_OBJECT

 public:
  explicit TTorzsEdit(QWidget *parent = nullptr, TDataSetFinder findDataSet = {});

  TDataSet *TabTable() const { return FTabTable; }
  // Builds the editors of 'table' (nothing for none or the same table).
  void SetTabTable(TDataSet *table);

  // New-record mode (set before the window is shown).
  bool UjAdat = false;
  // The table word of the caption; the table's component name without its last letter when empty.
  QString TablaName;

  // The editor of a field by its name; nullptr for a field whose editor has no name.
  QWidget *Editor(const QString &fieldName) const;
  // The label of a field's editor (by the label's text).
  QLabel *Label(const QString &caption) const;

  // The builders: each places its editor at the next row and returns it.
  QWidget *NewDbEdit(const TFieldDef &field);
  QWidget *NewDbMemo(const TFieldDef &field);
  QWidget *NewDbCheck(const TFieldDef &field);
  QWidget *NewDbDate(const TFieldDef &field);
  QWidget *NewDbTime(const TFieldDef &field);
  QWidget *NewDbDateTime(const TFieldDef &field);
  QWidget *NewSpinEdit(const TFieldDef &field);
  QWidget *NewCalcEdit(const TFieldDef &field);
  QWidget *NewCxCombo(const TFieldDef &field, TDataSet &lookup);
  QWidget *NewColorCombo(const TFieldDef &field);
  QWidget *NewFileNameEdit(const TFieldDef &field);
  QWidget *NewDirectoryEdit(const TFieldDef &field);
  QLabel *NewLabel(const TFieldDef &field);

  QFrame *BtnPanel;
  QPushButton *OkBtn;
  QPushButton *EscBtn;
  QPushButton *HelpBtn; // hidden; its bottom is the least height of the window
  QLabel *DBStatusLabel1;
  QWidget *Panel1;
  QScrollArea *Panel;
  QWidget *FirstControl = nullptr;

  // Layout counters.
  int ControlLeft = 112;
  int ControlTop = 8;
  int ControlWidth = 0;
  int LabelLeft = 8;
  int LabelWidth = 100;
  int MezokSzama = 0;
  int LabelTop = 0;

  // F1.
  TEditorHelp FormHelp;

  // OK: the editors' values go into the row; a required field left empty, a text that is no
  // value of its field or a refused post keeps the window open with a message. Any other close
  // cancels the pending record.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 public:
  // Appends a record (UjAdat) or puts the current one into edit state, captions the window and
  // shows the row in the editors; before the window is shown.
  void FormShow();

 private:
  // Places 'editor' at the next row; the first field's editor becomes FirstControl when 'first'.
  QWidget *Place(QWidget *editor, int width, bool first);
  void ShowState();
  void LoadEditors();
  bool StoreEditors();
  TDataSet *FindDataSet(const QString &component) const;

  TDataSet *FTabTable = nullptr;
  TDataSetFinder findDataSet;
  QWidget *content;
  QHash<int, QWidget *> editors; // by field index
  bool shown = false;
};

class TRecordEditor : public IRecordEditor {
 public:
  // 'parent' owns the dialogs while they are shown; 'findDataSet' finds the lookup datasets;
  // 'help' opens the help of a keyword (HH).
  explicit TRecordEditor(QWidget *parent = nullptr, TDataSetFinder findDataSet = {},
                         std::function<void(const QString &keyword)> help = {})
      : parent(parent), findDataSet(std::move(findDataSet)), help(std::move(help)) {}

  bool TorzsNewRecord(TDataSet &dataSet) override;
  bool TorzsModRecord(TDataSet &dataSet) override;
  // The question lists up to six visible fields that have a value, a key field by the text of its
  // row; a table with "Rontott" has the row voided, not deleted.
  bool TorzsDelRecord(TDataSet &dataSet) override;

  // The dynamic property of a window that names its help keyword; the editor's F1 opens the one
  // of the window that was active when it was called.
  static constexpr const char *HelpKeywordProperty = "helpKeyword";

 private:
  bool Run(TDataSet &dataSet, bool ujAdat);

  QWidget *parent;
  TDataSetFinder findDataSet;
  std::function<void(const QString &keyword)> help;
};

// The text of a field's label: its display label, or its name without one.
QString FieldLabel(const TFieldDef &field);

} // namespace tarvindo
