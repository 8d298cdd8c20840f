// The designer's undo and redo over the snapshots of the objects table.
#pragma once

#include <QString>

#include <functional>

namespace tarvindo {

class TDm;
struct TRunState;

class TDesignerUndo {
 public:
  struct THooks {
    // The map page the designer works on (its Maps ID), named in each level's row.
    std::function<int()> ActiveMapID;
    // A level was restored: the active page is built again from the objects table.
    std::function<void()> Restored;
  };
  explicit TDesignerUndo(THooks hooks) : hooks(std::move(hooks)) {}

  // Saves the objects table as the next level before an operation named 'operation' changes it.
  // False (reported) when the snapshot failed; the level has moved all the same.
  bool MakeUndo(TDm &dm, TRunState &run, const QString &operation);
  // Undo: the present state kept as a level first when nothing has been undone since the last
  // one, then the level below. A present state that could not be kept is not given up: the undo
  // stops. Throws EDatabaseError when the restore failed; the level then stays.
  void UndoBtnClick(TDm &dm, TRunState &run);
  // Redo: the level above, up to the newest one. Throws EDatabaseError when the restore failed.
  void RedoBtnClick(TDm &dm, TRunState &run);

 private:
  void Restore(TDm &dm, int level);

  THooks hooks;
  // The level a failed undo kept the present state at (0: none): the next undo does not keep it
  // a second time.
  int presentKeptAt = 0;
};

} // namespace tarvindo
