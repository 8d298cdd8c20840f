// The dialog "Térkép blokk beillesztés": before a map block file's objects are pasted, every block
// of the file gets a free block name, its variables one PLC of the project and free start
// addresses per address space; the grid marks the variables that still collide with the project's
// in address or name, and the block's event conditions can be edited. "OKÉ" rewrites the objects'
// expressions to the new names and appends the variables to the project; "Új változók nélkül"
// pastes the objects as they are. The dialog works on the working copy of the file: nothing
// reaches the project before "OKÉ".
#pragma once

#include "BlockPaste.h"
#include "MemTable.h"

#include <QDialog>
#include <QHash>
#include <QSet>

#include <functional>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;

namespace tarvindo {

class IAlarmExpressions;
class IRecordEditor;
class TDataSetModel;
class TDm;

// The modal result of "Új változók nélkül", beside Accepted ("OKÉ") and Rejected ("Mégse").
constexpr int kBlockPasteWithoutVariables = 2;

class TBlockPaste : public QDialog {
  Q_OBJECT

 public:
  // 'blockValues', 'blockExpression' and 'clipboard' are the working copy's tables, open; 'dm'
  // gives the project (its PLCs, variables, event groups and maps).
  TBlockPaste(TDm &dm, IAlarmExpressions &expressions, IRecordEditor &editor, TDataSet &blockValues,
              TDataSet &blockExpression, TDataSet &clipboard, QWidget *parent = nullptr);
  ~TBlockPaste() override;

  // The opening steps: the loaded variables remembered, free block names, the PLC, the start
  // addresses, the lowest address, the project's used addresses and names, the event list.
  void FormShow();
  // 'text' with the references to the current BlockT row's block rewritten to 'newName'.
  QString ReplaceBlockNames(const QString &text, const QString &newName);
  // The event list built again from the file's conditions, with every block's new name.
  void FillEventExp();
  // The PLC of the variables (the start addresses follow it; the variables do not move).
  void SetPlc(int plcId);
  // A start address: the variables of its spaces move to it, keeping their distances. 'group' 0 is
  // "Kezdő cím (MW?)", 1 "(M?)", 2 "(I?)", 3 "(IW?)".
  void SetStart(int group, int start);
  // The mark of a variable row: 0 none, 1 its address is used in the project, 2 its name is.
  int Collision(const TRecord &row) const;
  // "Módosít" and "Töröl" on the current event condition.
  void ModEventBtnClick();
  void DelEventBtnClick();

  // On close with "OKÉ" or "Új változók nélkül": the pending edits are posted; "OKÉ" then rewrites
  // the objects' expressions and appends the variables (a refused one is left out).
  void done(int result) override;

  TBlockPasteOutcome Outcome() const;

  // The help of a keyword (F1: "térképblokkbeillesztése").
  std::function<void(const QString &keyword)> FormHelp;

  TMemTable BlockT;
  TMemTable MoveDataT;
  TMemTable EventExpT;
  // A loaded variable as the file held it.
  struct TOVar {
    int ID = 0;
    QString Block;
    QString ValueName;
    int WordNo = 0;
  };
  QList<TOVar> OVarT;
  int AddrMin = 1;
  bool InitOk = false;

  QTableView *ValuesGrid;
  QTableView *BlockGrid;
  QTableView *EventGrid;
  QComboBox *PlcCombo;
  QSpinBox *StartEdits[4];
  QCheckBox *EventsCheck; // "Események betöltése"
  QPushButton *DelEventBtn;
  QPushButton *ModEventBtn;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;
  QPushButton *WithoutBtn; // "Új változók nélkül"
  QProgressBar *Progress;

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  // The new name of the loaded block 'block'.
  QString NewBlockOf(const QString &block) const;
  const TOVar *OVarOf(int id) const;
  // After an edit of "Új blokk név": the block's variables get it and the event list is rebuilt.
  void BlockRenamed();
  void ShowStarts();
  void RewriteControls();
  void AppendVariables();

  TDm &dm;
  IAlarmExpressions &expressions;
  IRecordEditor &editor;
  TDataSet &BlockValuesT;
  TDataSet &BlockExpressionT;
  TDataSet &ClipBoardT;
  TDataSetModel *valuesModel;
  TDataSetModel *blockModel;
  TDataSetModel *eventModel;
  // The project's variables when the dialog opened: "plc:word:bit" and "plc:word" of the used
  // addresses, and the folded "block.name" of the used names.
  QSet<QString> usedBits;
  QSet<QString> usedWords;
  QSet<QString> usedNames;
  // The spin boxes are being set by the dialog, not edited.
  bool showing = false;
};

// The block paste form as the map block loader calls it: one dialog per load, over the data
// module 'dm' answers then (none: the load is cancelled).
class TBlockPasteCommand : public IBlockPaste {
 public:
  TBlockPasteCommand(std::function<TDm *()> dm, IAlarmExpressions &expressions, IRecordEditor &editor,
                     std::function<void(const QString &)> formHelp = {})
      : dm(std::move(dm)), expressions(expressions), editor(editor), formHelp(std::move(formHelp)) {}
  TBlockPasteOutcome Execute(TDataSet &blockValues, TDataSet &blockExpression, TDataSet &clipboard,
                             QWidget *parent) override;

 private:
  std::function<TDm *()> dm;
  IAlarmExpressions &expressions;
  IRecordEditor &editor;
  std::function<void(const QString &)> formHelp;
};

} // namespace tarvindo
