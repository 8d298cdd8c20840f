// The stacking of the active page's objects: restored from the objects table, and changed for the
// selection by bringing it to the front or sending it to the back.
#include "ScreenDesigner.h"

#include "ChildIndex.h"
#include "ControlKey.h"
#include "ControlRows.h"
#include "Dm.h"
#include "Duplication.h"
#include "ErrorLog.h"
#include "PropertyDialog.h"
#include "RaScrollBox.h"
#include "Screens.h"

#include <QMessageBox>
#include <QSqlQuery>

namespace tarvindo {

// The rows come in ascending ZOrder within each parent and page, and every object found is raised
// in turn, so the last one raised ends up in front: ZOrder 1, 4, 9 leaves 9 on top. Rows without a
// built object are skipped.
void TDesigner::ReZorder() {
  TRaScrollBox *box = host.ActivePageBox();
  TScreens *screens = host.Screens();
  TDm *dm = Dm();
  if (!box || !screens || !dm)
    return;
  resizer.SnapToGrid = false;
  try {
    const int mapId = host.ActiveMapID();
    QSqlQuery map = dm->Connection.Exec(QStringLiteral("SELECT OnlyPopup FROM Maps WHERE ID = ?"), {mapId});
    // A map without a row in Maps counts as an ordinary page, so its list also takes in the
    // AllPage objects; an OnlyPopup map gets just its own.
    const bool onlyPopup = map.next() && map.value(0).toBool();
    TControlRows rows(&dm->Connection);
    if (onlyPopup)
      rows.Load(
          QStringLiteral("select * from controls where mapid=? order by Mapid, ParentID, parentpageindex, "
                         "ZOrder"),
          {mapId});
    else
      rows.Load(QStringLiteral("select * from controls where mapid=? or AllPage=? order by Mapid, ParentID, "
                               "parentpageindex, ZOrder"),
                {mapId, true});
    for (rows.First(); !rows.Eof(); rows.Next())
      if (QWidget *object = screens->FindControl(box, ControlKeyOf(rows)))
        object->raise();
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba az objektumok sorrendjének helyreállításakor. ") +
                              e.Message());
  }
  // Reached after a database error as well, so snapping follows the button again even when the
  // restacking stopped halfway.
  resizer.SnapToGrid = snapToGridBtn;
  box->update();
}

// Numbers the selection upwards from the page's highest Z order: with a maximum of 7, two selected
// objects get 8 and 9, and the later one in the selection lies on top.
void TDesigner::toolBringToFrontBtnClick() {
  const QList<QPointer<QWidget>> selection = resizer.Controls();
  TDm *dm = Dm();
  if (selection.isEmpty() || !dm)
    return;
  // Taken before the first row is edited, so that the snapshot holds the old order.
  MakeUndo(QStringLiteral("Előrehoz"));
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  try {
    if (!controls.Active())
      controls.Open();
    int z = MaxMapZOrder(host.ActiveMapID());
    for (const QPointer<QWidget> &c : selection) {
      // An object already destroyed or without a row is passed over before z advances, so it uses
      // up no number.
      if (!c || !controls.Locate(QStringLiteral("ID"), Tag(c)))
        continue;
      controls.Edit();
      controls.FieldByName("Zorder").SetAsInteger(++z);
      controls.Post();
      c->raise();
    }
  } catch (const EDatabaseError &e) {
    // Only the row left in edit is dropped; rows posted before the error keep their new order.
    if (controls.State() == TDataSetState::Edit)
      controls.Cancel();
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba az objektumok előrehozásakor. ") + e.Message());
  }
  // The raised objects went to the top of their parents' stacks, so the resizer has to come
  // forward again after them.
  resizer.BringToFront();
  if (QWidget *view = resizer.View())
    view->update();
}

void TDesigner::toolSendToBackBtnClick() {
  const QList<QPointer<QWidget>> selection = resizer.Controls();
  TDm *dm = Dm();
  if (selection.isEmpty() || !dm)
    return;
  MakeUndo(QStringLiteral("Hátraküldés"));
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  try {
    if (!controls.Active())
      controls.Open();
    int z = MinMapZOrder(host.ActiveMapID());
    // Walked backwards because each object goes beneath the one before it: with a minimum of 1, a
    // selection A, B gives B 0 and A -1, so B stays above A. Z orders may therefore become
    // negative.
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
      QWidget *c = *it;
      if (!c || !controls.Locate(QStringLiteral("ID"), Tag(c)))
        continue;
      controls.Edit();
      controls.FieldByName("Zorder").SetAsInteger(--z);
      controls.Post();
      c->lower();
    }
  } catch (const EDatabaseError &e) {
    if (controls.State() == TDataSetState::Edit)
      controls.Cancel();
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba az objektumok hátraküldésekor. ") + e.Message());
  }
  if (QWidget *view = resizer.View())
    view->update();
}

void TDesigner::DuplikacioMenuClick() {
  TDm *dm = Dm();
  const TVars *vars = host.Vars();
  if (!host.TervezoModChecked() || !dm || !vars)
    return;
  const QList<QPointer<QWidget>> selection = resizer.Controls();
  TRaScrollBox *box = host.ActivePageBox();
  QWidget *parent = box ? box->window() : nullptr;
  if (selection.size() != 1 || !selection.first()) {
    QMessageBox::information(parent, QStringLiteral("Duplikálás"),
                             QStringLiteral("Csak egy objektumot lehet duplikálni"));
    return;
  }
  // The ID is read before the modal form runs, so nothing after the form depends on the widget
  // still existing.
  const int sourceId = Tag(selection.first());
  try {
    TDuplaSettings settings;
    {
      TDuplikalForm form(*dm, parent);
      if (IPropertyDialogHost *forms = host.PropertyDialogHost())
        form.Help = [forms](const QString &keyword) { forms->HH(keyword); };
      if (form.exec() != QDialog::Accepted)
        return;
      // The settings are copied out while the form and its table exist; the form is gone before
      // the duplication starts.
      settings = ReadDuplaSettings(form.DuplaT());
    }
    DuplicateControl(*dm, *vars, sourceId, settings);
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a duplikálás közben. ") + e.Message());
  } catch (const std::exception &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a duplikálás közben. ") + QString::fromUtf8(e.what()));
  }
  // Runs after a failed duplication too, so the page shows what the objects table holds; only a
  // cancelled form skips it.
  ReDrawBtnClick();
  resizer.BringToFront();
}

} // namespace tarvindo
