#include "DesignerUndo.h"

#include "RunState.h"
#include "Undo.h"

namespace tarvindo {

bool TDesignerUndo::MakeUndo(TDm &dm, TRunState &run, const QString &operation) {
  return tarvindo::MakeUndo(dm, run, operation, hooks.ActiveMapID ? hooks.ActiveMapID() : 0);
}

void TDesignerUndo::Restore(TDm &dm, int level) {
  // A level without its table (dropped as old, or its snapshot failed) leaves the objects alone.
  if (RestoreUndo(dm, level) && hooks.Restored)
    hooks.Restored();
}

void TDesignerUndo::UndoBtnClick(TDm &dm, TRunState &run) {
  if (run.UndoLevel <= 0)
    return;
  bool presentKept = presentKeptAt == run.UndoLevel;
  if (!presentKept && LastUndoLevel(dm) == run.UndoLevel) {
    // Without this level a redo could not bring the present objects back: no undo then.
    if (!MakeUndo(dm, run, QStringLiteral("Visszavonás"))) {
      --run.UndoLevel;
      return;
    }
    presentKept = true;
  }
  const int level = run.UndoLevel - 1;
  try {
    Restore(dm, level);
  } catch (...) {
    presentKeptAt = presentKept ? run.UndoLevel : 0;
    throw;
  }
  presentKeptAt = 0;
  run.UndoLevel = level;
}

void TDesignerUndo::RedoBtnClick(TDm &dm, TRunState &run) {
  if (run.UndoLevel < 0 || run.UndoLevel >= LastUndoLevel(dm))
    return;
  const int level = run.UndoLevel + 1;
  Restore(dm, level);
  presentKeptAt = 0;
  run.UndoLevel = level;
}

} // namespace tarvindo
