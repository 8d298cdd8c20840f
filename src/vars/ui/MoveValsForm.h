// The dialog of a block move or duplication: the target PLC and block, the new start address and
// the offset of each address space, and the scale and type with their rewrite boxes. Its editors
// write into the one row of its record MoveDataT at once; the caller fills the record first, and
// the record is stored when the dialog closes with "OKÉ" (dropped otherwise).
#pragma once

#include "MemTable.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tarvindo {

class TDm;
class TLookupCombo;
class TNumberEdit;
class TRowBinder;

class TMoveValsForm : public QDialog {
  Q_OBJECT

 public:
  // 'dm' gives the PLCs listed; the caption says what the dialog is for.
  TMoveValsForm(TDm &dm, const QString &caption, QWidget *parent = nullptr);
  // The editors stop writing before the record goes.
  ~TMoveValsForm() override;

  // The record, filled by the caller before exec() (FillMoveData, FillCopyData).
  TMemTable MoveDataT;

  TLookupCombo *PlcCombo;                 // "PLC"
  QLineEdit *BlockEdit;                   // "Block"
  std::array<QLineEdit *, 4> WordNoEdits; // "Új Kezdő cím (%M?)" ... "(%IW?)"
  std::array<QLineEdit *, 4> OffsetEdits; // "Offset" beside each
  QComboBox *TypeCombo;                   // "Változó tipus"
  TNumberEdit *ScaleEdit;                 // "Skála"
  QCheckBox *ScaleRewriteBox;             // "ScaleRewrite"
  QCheckBox *TypeRewriteBox;              // "TypeRewrite"
  QPushButton *OkBtn;                     // "OKÉ"
  QPushButton *CancelBtn;                 // "Mégse"
  // Opens a help topic by its keyword.
  std::function<void(const QString &keyword)> Help;

  // Shows the record and lets the user edit it; true, the record stored, when closed with "OKÉ".
  bool Execute();

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  TRowBinder *binder;
};

} // namespace tarvindo
