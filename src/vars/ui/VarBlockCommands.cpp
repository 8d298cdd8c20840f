/*
 * Changes, copies or deletes the whole block of the current variable. Moving and copying share
 * BlockDialog and differ in the caption and in the two functions that fill the dialog and apply
 * it; deleting asks a plain question instead. On an empty or closed ValuesSetsT the commands do
 * nothing.
 */
#include "VarBlockCommands.h"

#include "DataSet.h"
#include "Dm.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "MoveValsForm.h"
#include "VarBlocks.h"

#include <QGuiApplication>

namespace tarvindo {

TVarBlockCommands::TVarBlockCommands(TDm &dm, IVarBlocksHost &host, QWidget *parent)
    : ShowMessage(ShowMessageBox), AskYesNo([parent](const QString &text) {
        return tarvindo::AskYesNo(parent, QGuiApplication::applicationDisplayName(), text);
      }),
      dm(dm), host(host), parent(parent) {}

void TVarBlockCommands::BlockDialog(const QString &caption, void (*fill)(TDm &, TDataSet &, TDataSet &),
                                    void (*apply)(TDm &, const QString &, TDataSet &)) {
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  if (!vs.Active() || vs.IsEmpty())
    return;
  postMessage(host.MessageTarget(), WM_EnterDesign);
  Guarded(
      [&] {
        // The block name is read before the dialog and the change, so 'apply' gets the block that
        // was current at the click.
        const QString block = vs.FieldByName("Block").AsString();
        TMoveValsForm form(dm, caption, parent);
        form.Help = [this](const QString &keyword) { host.HH(keyword); };
        fill(dm, form.MoveDataT, vs);
        if (!form.Execute())
          return;
        // Taken after the dialog is accepted, so that cancelling leaves no undo step, and before
        // 'apply', so that it holds the old state.
        host.MakeUndoValues(caption);
        apply(dm, block, form.MoveDataT);
      },
      ShowMessage);
}

void TVarBlockCommands::MoveValuesBtnClick() {
  BlockDialog(QStringLiteral("Változó blokk módosítás"), FillMoveData, MoveBlock);
}

void TVarBlockCommands::CopyVarTableBtnClick() {
  BlockDialog(QStringLiteral("Változó blokk duplikálás"), FillCopyData, CopyBlock);
}

void TVarBlockCommands::DelVarTableBtnClick() {
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  if (!vs.Active() || vs.IsEmpty())
    return;
  postMessage(host.MessageTarget(), WM_EnterDesign);
  // Kept as a copy for both the question and the deletion.
  const QString block = vs.FieldByName("Block").AsString();
  if (!AskYesNo(QStringLiteral("Biztosan törölni akarja az egész változó blokkot?\r") + block))
    return;
  host.MakeUndoValues(QStringLiteral("Érték törlés"));
  Guarded([&] { DeleteBlock(dm, block); }, ShowMessage);
}

} // namespace tarvindo
