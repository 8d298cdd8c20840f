// The designer's clipboard: copy, cut, delete and paste of map objects through the clipboard table
// (ClipBoardT, "ClipBoard.db" in the program folder), and map block files (".tvblk"), which hold
// objects with the variables and event conditions they use and are pasted through the same table.
#pragma once

#include "BlockPaste.h"
#include "DesignerParts.h"

#include <QString>

namespace tarvindo {

class IDesignerHost;
class TDesigner;
class TDm;
struct TCoreContext;

class TClipboard : public IClipboardUsers {
 public:
  TClipboard(TDesigner &designer, TCoreContext &context, IDesignerHost &host);

  // toolCutBtnClick, toolCopyBtnClick and toolDeleteBtnClick: in design mode, over the selection.
  void Cut() override;
  void Copy() override;
  // A paste command: the paste items disabled, the snapshot "Beillesztés", FCopyAlign set to
  // 'copyAlign' (-1 keeps it) and the clipboard rows pasted.
  void Paste(int copyAlign) override;
  void Delete() override;
  void Duplicate() override;
  // BlockSaveMenuClick and BlockLoadMenuClick.
  void BlockSave() override;
  void BlockLoad() override;

  // Inserts every row of ClipBoardT, through the connection it is bound to now, as new objects on
  // the active map page, placed by FCopyAlign; the pasted objects become the selection. Throws
  // EDatabaseError; the rows pasted so far stay.
  void PasteRows();
  // The names of one expression: each goes to AddBlockVariable as soon as it ends. Bytes from 128
  // up are letters, so an accented name splits as it did in the 8-bit code page.
  void ScanBlockExpression(TDm &dm, const QString &expression);
  // The project variable 'name' names added to the block's ValuesSets once.
  void AddBlockVariable(TDm &dm, const QString &name);

  // The block paste form; nullptr: the stand-in.
  void Attach(IBlockPaste *form) { blockPaste = form ? form : &blockPasteStandIn; }

 private:
  TDm *Dm() const;
  bool DesignOn() const;
  void DisablePaste();
  void EnablePaste();
  // The folder of a file the user chose becomes the block folder, kept in the ini file.
  void RememberBlockDir(const QString &file);
  // The file dialogs of the block commands in the block folder; an empty text when cancelled.
  QString ChooseBlockFile(bool save);
  // The clipboard dataset put back on the clipboard connection and opened (failures reported).
  void RestoreClipboard(TDm &dm);

  TDesigner &designer;
  TCoreContext &context;
  IDesignerHost &host;
  TBlockPasteStandIn blockPasteStandIn;
  IBlockPaste *blockPaste = &blockPasteStandIn;
};

} // namespace tarvindo
