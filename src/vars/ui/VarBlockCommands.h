// The block row of buttons of the variables page: "Duplikál", "Módosít" and "Töröl" on the block of
// the variable where ValuesSetsT stands. Each enters design mode and takes an undo snapshot of the
// variables before its first change; a failure is shown in a message box.
#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tarvindo {

class TDataSet;
class TDm;

// What the block commands ask of the main window.
class IVarBlocksHost {
 public:
  virtual ~IVarBlocksHost() = default;
  // The target of WM_EnterDesign.
  virtual QObject *MessageTarget() = 0;
  // TMainForm.MakeUndoValues: a snapshot of the variables and PLCs named 'operation'.
  virtual void MakeUndoValues(const QString &operation) = 0;
  // Opens the help topic of 'keyword'.
  virtual void HH(const QString &keyword) = 0;
};

class TVarBlockCommands {
 public:
  TVarBlockCommands(TDm &dm, IVarBlocksHost &host, QWidget *parent = nullptr);

  // "Módosít": the block moved to the PLC, block name and addresses chosen in the dialog
  // "Változó blokk módosítás", with its scale and type when their boxes are checked.
  void MoveValuesBtnClick();
  // "Duplikál": the block copied under the block name and addresses chosen in the dialog
  // "Változó blokk duplikálás", which proposes a free block name and the first free addresses.
  void CopyVarTableBtnClick();
  // "Töröl": after a Yes, every variable of the block written exactly as the current one goes.
  void DelVarTableBtnClick();

  // How a message and a question reach the user (message boxes unless replaced).
  std::function<void(const QString &text)> ShowMessage;
  std::function<bool(const QString &text)> AskYesNo;

 private:
  // The block dialog with 'caption' over the current variable, filled by 'fill'; on "OKÉ" the
  // snapshot named by the caption, then 'apply' on the current block.
  void BlockDialog(const QString &caption, void (*fill)(TDm &, TDataSet &, TDataSet &),
                   void (*apply)(TDm &, const QString &, TDataSet &));

  TDm &dm;
  IVarBlocksHost &host;
  QWidget *parent;
};

} // namespace tarvindo
