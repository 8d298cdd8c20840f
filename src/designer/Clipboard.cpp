/*
 * Moves map objects between the objects table ControlsT and the clipboard table ClipBoardT. Copy
 * and Cut refill the clipboard rows from the resizer's selection, while Cut and Delete also
 * destroy the widgets and their rows. Paste wraps PasteRows, which first rewrites the clipboard
 * rows' parent, then shifts each row, appends it to ControlsT and lets the screens build the
 * widget from it. Cut, Delete and Paste take an undo snapshot before they change anything, and
 * none of these commands runs outside design mode.
 */
#include "Clipboard.h"

#include "ChildIndex.h"
#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "Schema.h"
#include "ScreenDesigner.h"
#include "Screens.h"

#include <QAction>
#include <QScopeGuard>
#include <QTabWidget>

#include <algorithm>
#include <climits>

namespace tarvindo {

namespace {

// The rows' place moved by the paste placement 'align' for a group of 'width' × 'height'.
QPoint Shifted(int align, int x, int y, int width, int height) {
  // Cases 1 to 4 move by the size of the whole group, so the copy lands beside the source: x 10 in
  // a group 70 wide goes to 80 for 1 and to -60 for 2. Case 0 ignores the size, and an unlisted
  // value pastes in place.
  switch (align) {
  case 0:
    return {x + 4, y + 4};
  case 1:
    return {x + width, y};
  case 2:
    return {x - width, y};
  case 3:
    return {x, y + height};
  case 4:
    return {x, y - height};
  default:
    return {x, y};
  }
}

void CancelPending(TDataSet &d) {
  // Only a row still being edited or inserted is dropped; in another state this does nothing, so
  // error handlers can call it without knowing how far the work got.
  if (d.State() == TDataSetState::Edit || d.State() == TDataSetState::Insert)
    d.Cancel();
}

} // namespace

TClipboard::TClipboard(TDesigner &designer, TCoreContext &context, IDesignerHost &host)
    : designer(designer), context(context), host(host) {}

TDm *TClipboard::Dm() const {
  return context.Data ? context.Data->Dm() : nullptr;
}

bool TClipboard::DesignOn() const {
  // Also proves that Dm() is not null: the commands fetch dm before this test but use it only
  // after it has passed.
  return host.TervezoModChecked() && Dm();
}

void TClipboard::Copy() {
  TDm *dm = Dm();
  const QList<QPointer<QWidget>> selection = designer.Resizer().Controls();
  if (!DesignOn() || selection.isEmpty())
    return;
  TSqlTable &clip = dm->Table(QStringLiteral("ClipBoardT"));
  // An open dataset keeps statements on the table, which SQLite would not let go.
  clip.Close();
  // A failed drop is caught here on its own, so the copy still goes on to OpenTable.
  try {
    dm->ClipConnection.Exec(QStringLiteral("DROP TABLE ClipBoard"));
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a Clipboard tábla törlésekor.\r\r") + e.Message());
  }
  OpenTable(clip);
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  try {
    if (!controls.Active())
      controls.Open();
    // The walk goes from the last selected object to the first. QPointer turns null when its
    // widget is destroyed, hence the test before Tag.
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
      if (!*it)
        continue;
      const int id = Tag(*it);
      // An object without a row is reported and skipped; the rest of the selection is still
      // copied.
      if (!controls.Locate(QStringLiteral("ID"), id)) {
        ErrorChannel().WErrorInfo(
            QStringLiteral("Hiba a Clipboard tábla feltöltésekor. Elem nem található. ID:") +
            QString::number(id));
        continue;
      }
      clip.Append();
      CopyRecordFields(clip, controls);
      clip.Post();
    }
  } catch (const EDatabaseError &e) {
    // Drops the half-filled row; rows posted before the error stay in the clipboard.
    CancelPending(clip);
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a Clipboard tábla feltöltésekor.\r\r") + e.Message());
  }
}

void TClipboard::Cut() {
  TDm *dm = Dm();
  const QList<QPointer<QWidget>> selection = designer.Resizer().Controls();
  if (!DesignOn() || selection.isEmpty())
    return;
  // The snapshot has to come before the first row is deleted, or undo would have nothing to bring
  // back.
  designer.MakeUndo(QStringLiteral("Kivágás"));
  TSqlTable &clip = dm->Table(QStringLiteral("ClipBoardT"));
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  TScreens *screens = host.Screens();
  try {
    clip.Close();
    dm->ClipConnection.Exec(QStringLiteral("DELETE FROM ClipBoard"));
    clip.Open();
    if (!controls.Active())
      controls.Open();
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
      QWidget *object = *it;
      // Tag is read while the widget still exists. The row found here stays the source for the
      // copy and the target of the delete below.
      if (!object || !controls.Locate(QStringLiteral("ID"), Tag(object)))
        continue;
      // The resizer lets go of the widget before it is destroyed. The loop walks its own copy of
      // the selection, so this removal does not disturb the iteration.
      designer.Resizer().RemoveControl(object);
      if (screens)
        screens->FreeObject(object);
      else
        delete object;
      clip.Append();
      // Must come before controls.Delete(), which removes the very row being copied.
      CopyRecordFields(clip, controls);
      clip.Post();
      controls.Delete();
    }
  } catch (const EDatabaseError &e) {
    CancelPending(clip);
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a kivágáskor. ") + e.Message());
  }
}

void TClipboard::Delete() {
  TDm *dm = Dm();
  // Same walk as in Cut, but ClipBoardT is not touched, so an earlier copy can still be pasted.
  const QList<QPointer<QWidget>> selection = designer.Resizer().Controls();
  if (!DesignOn() || selection.isEmpty())
    return;
  designer.MakeUndo(QStringLiteral("Törlés"));
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  TScreens *screens = host.Screens();
  try {
    if (!controls.Active())
      controls.Open();
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
      QWidget *object = *it;
      if (!object || !controls.Locate(QStringLiteral("ID"), Tag(object)))
        continue;
      designer.Resizer().RemoveControl(object);
      if (screens)
        screens->FreeObject(object);
      else
        delete object;
      controls.Delete();
    }
  } catch (const EDatabaseError &e) {
    // No CancelPending is needed, since this loop never puts a dataset into edit or insert state.
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a törléskor. ") + e.Message());
  }
}

void TClipboard::Duplicate() {
  designer.DuplikacioMenuClick();
}

void TClipboard::DisablePaste() {
  for (const char *name :
       {"KivagMenu", "DuplikacioMenu", "MasolMenu", "BeillesztMenu", "TorolMenu", "MasolMenu2"})
    if (QAction *item = designer.MenuItem(QLatin1String(name)))
      item->setEnabled(false);
}

void TClipboard::EnablePaste() {
  for (const char *name :
       {"KivagMenu", "DuplikacioMenu", "MasolMenu", "BeillesztMenu", "TorolMenu", "MasolMenu2"})
    if (QAction *item = designer.MenuItem(QLatin1String(name)))
      item->setEnabled(true);
}

void TClipboard::Paste(int copyAlign) {
  if (!DesignOn())
    return;
  DisablePaste();
  designer.MakeUndo(QStringLiteral("Beillesztés"));
  // A negative value keeps the placement of the previous paste.
  if (copyAlign >= 0)
    context.Run.FCopyAlign = copyAlign;
  // A std::exception from PasteRows ends here, so the paste items are enabled again after a
  // failure too.
  try {
    PasteRows();
  } catch (const std::exception &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a beillesztéskor. ") + QString::fromUtf8(e.what()));
  }
  EnablePaste();
}

void TClipboard::PasteRows() {
  TDm *dm = Dm();
  TRaScrollBox *box = host.ActivePageBox();
  if (!DesignOn() || !box)
    return;
  TSqlTable &clip = dm->Table(QStringLiteral("ClipBoardT"));
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  TScreens *screens = host.Screens();
  TResizer &resizer = designer.Resizer();
  resizer.SnapToGrid = false;
  // Sets snapping back from the button's state on every way out, exceptions included.
  const auto snapBack = qScopeGuard([&] { resizer.SnapToGrid = designer.SnapToGridBtnDown(); });
  try {
    if (!clip.Active())
      clip.Open();
    if (!controls.Active())
      controls.Open();
    // Taken before resizer.Clear() below, because the selection decides where the rows go.
    QList<QWidget *> selection;
    for (const QPointer<QWidget> &c : resizer.Controls())
      if (c)
        selection.append(c);

    // The container: one selected tab object (its sheet in front) or chart object.
    int containerTag = 0, sheetIndex = -1;
    if (selection.size() == 1) {
      QWidget *only = selection.first();
      if (auto *tabs = qobject_cast<QTabWidget *>(only);
          tabs && Tag(tabs) != 0 && tabs->currentIndex() >= 0) {
        containerTag = Tag(tabs);
        sheetIndex = tabs->currentIndex();
      } else if (controls.Locate(QStringLiteral("ID"), Tag(only)) &&
                 controls.FieldByName("ControlType").AsString().startsWith(QLatin1Char('8'))) {
        containerTag = Tag(only);
      }
    }
    // With a container, rows of another parent or of none move into it. With nothing selected,
    // rows lose their parent and land on the page. With another selection, ParentID stays as
    // copied.
    for (clip.First(); !clip.Eof(); clip.Next()) {
      TField &parent = clip.FieldByName("ParentID");
      if (containerTag && (parent.IsNull() || parent.AsInteger() != containerTag)) {
        clip.Edit();
        parent.SetAsInteger(containerTag);
        if (sheetIndex >= 0)
          clip.FieldByName("ParentPageIndex").SetAsInteger(sheetIndex);
        clip.Post();
      } else if (selection.isEmpty() && !parent.IsNull()) {
        clip.Edit();
        parent.Clear();
        clip.Post();
      }
    }
    resizer.Clear();

    // These defaults serve a paste into a container, where the directional placements therefore
    // move by 4 and not by the group's size.
    int width = 4, height = 4;
    if (!containerTag && !clip.IsEmpty()) {
      // The box around all rows: x 10 with width 20 and x 50 with width 30 give left 10, right 80
      // and width 70. The IsEmpty test above keeps the starting limits from being subtracted from
      // each other, which would overflow.
      int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
      for (clip.First(); !clip.Eof(); clip.Next()) {
        const int x = clip.FieldByName("Xpoz").AsInteger(), y = clip.FieldByName("YPoz").AsInteger();
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + clip.FieldByName("Width").AsInteger());
        bottom = std::max(bottom, y + clip.FieldByName("Height").AsInteger());
      }
      width = right - left;
      height = bottom - top;
    }
    const int mapId = host.ActiveMapID();
    int z = designer.MaxMapZOrder(mapId);
    const int align = context.Run.FCopyAlign;

    // Page-level rows (no ParentID) first, so that a container is built before what it holds.
    QList<int> order;
    // The IDs are collected first because the paste loop edits the clipboard rows; Locate then
    // finds each one without relying on the cursor. The former sort is put back afterwards.
    const QString sort = clip.IndexFieldNames();
    clip.SetIndexFieldNames(QStringLiteral("MapID;ParentID;ParentPageIndex;Zorder"));
    for (clip.First(); !clip.Eof(); clip.Next())
      order.append(clip.FieldByName("ID").AsInteger());
    clip.SetIndexFieldNames(sort);

    for (int id : order) {
      if (!clip.Locate(QStringLiteral("ID"), id))
        continue;
      const QPoint at = Shifted(align, clip.FieldByName("Xpoz").AsInteger(),
                                clip.FieldByName("YPoz").AsInteger(), width, height);
      controls.Append();
      try {
        // The whole row is copied first and the page, place and Z order are overwritten after it;
        // in the other order the copy would undo them.
        CopyRecordFields(controls, clip);
        controls.FieldByName("MapID").SetAsInteger(mapId);
        controls.FieldByName("Xpoz").SetAsInteger(at.x());
        controls.FieldByName("YPoz").SetAsInteger(at.y());
        // Replaces the number given by the AfterInsert handler of ControlsT. If the page's highest
        // is 7, the pasted rows get 8, 9 and so on.
        controls.FieldByName("Zorder").SetAsInteger(++z);
        controls.Post();
      } catch (...) {
        CancelPending(controls);
        throw;
      }
      // The clipboard row takes the new place too, so repeated pastes step onward: with placement
      // 1 and width 70, x 10 becomes 80, then 150.
      clip.Edit();
      clip.FieldByName("Xpoz").SetAsInteger(at.x());
      clip.FieldByName("YPoz").SetAsInteger(at.y());
      clip.Post();
      if (screens)
        screens->InsertMapControl(controls, mapId, box, true);
    }
  } catch (...) {
    // Covers the clipboard row; a pending ControlsT row was already cancelled by the inner
    // handler. The error then goes on to the caller.
    CancelPending(clip);
    throw;
  }
}

} // namespace tarvindo
