// The property inspector's place in the designer: made once over the main window, its close box
// releasing the toolbar button, and its edits applied to the selected objects' rows, which are
// then rebuilt on the page.
#include "ScreenDesigner.h"

#include "ChildIndex.h"
#include "DesignPanel.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "InspectorForm.h"
#include "PropertyDialog.h"
#include "RaScrollBox.h"
#include "Screens.h"

#include <QToolButton>

namespace tarvindo {

TInspectorForm *TDesigner::InspectorForm() const {
  return inspectorForm;
}

void TDesigner::InspectorCreate() {
  TDm *dm = Dm();
  if (inspectorForm || !dm)
    return;
  QWidget *owner = designPanel ? designPanel->window() : nullptr;
  inspectorForm = new TInspectorForm(*dm, owner);
  inspectorForm->OnValueChanged = [this](TDataSet &data, const QString &field) {
    InspectorEditValueChanged(data, field);
  };
  inspectorForm->OnEditExpression = [this](TDataSet &data, const QString &field, bool onlyOne) {
    host.EditFieldExpression(data, field, onlyOne);
  };
  inspectorForm->OnClose = [this] {
    if (designPanel && designPanel->InspectorOnBtn->isChecked())
      designPanel->InspectorOnBtn->setChecked(false);
  };
  inspectorForm->OnHelp = [this] {
    if (IPropertyDialogHost *dialogs = host.PropertyDialogHost())
      dialogs->HH(QStringLiteral("terkep_tervezo"));
  };
}

void TDesigner::InspectorEditValueChanged(TDataSet &data, const QString &field) {
  TDm *dm = Dm();
  TScreens *screens = host.Screens();
  if (!dm || !screens)
    return;
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  const bool several = &data != &controls;
  try {
    if (data.State() == TDataSetState::Edit || data.State() == TDataSetState::Insert)
      data.Post();
    int mapId = data.FieldByName("MapID").AsInteger();
    if (data.FieldByName("MapID").IsNull())
      mapId = host.ActiveMapID();
    TRaScrollBox *box = TScreens::PageBox(screens->FindMapPage(1, mapId));
    if (!box)
      return;
    // The current row's object built again, still selected. A container takes its objects with it
    // when freed: they are built inside the new one, and the selection is put back as it was.
    auto rebuild = [&](QWidget *old) {
      const QString prefix = old->objectName().left(3);
      resizer.RemoveControl(old);
      screens->FreeObject(old);
      screens->InsertMapControl(controls, mapId, box, true);
      if (prefix != QLatin1String("Pag") && prefix != QLatin1String("Gra"))
        return;
      const QList<QPointer<QWidget>> selection = resizer.Controls();
      screens->InsertChildControls();
      resizer.Clear();
      for (const QPointer<QWidget> &w : selection)
        if (w)
          resizer.InsertControl(w);
    };
    if (!several) {
      QWidget *old = screens->FindControl(box, controls);
      if (!old)
        return;
      // The objects stacked above it, to be raised again over the rebuilt one in their order.
      QList<QPointer<QWidget>> above;
      if (QWidget *parent = old->parentWidget()) {
        const QObjectList siblings = parent->children();
        for (qsizetype i = siblings.indexOf(old) + 1; i < siblings.size(); ++i)
          if (auto *w = qobject_cast<QWidget *>(siblings.at(i)); w && Tag(w) != 0)
            above.append(w);
      }
      rebuild(old);
      for (const QPointer<QWidget> &w : above)
        if (w)
          w->raise();
    } else {
      const QList<QPointer<QWidget>> selection = resizer.Controls();
      const QVariant value = data.FieldByName(field).AsVariant();
      for (qsizetype i = selection.size() - 1; i >= 0; --i) {
        QWidget *c = selection.at(i);
        if (!c || !controls.Locate(QStringLiteral("ID"), Tag(c)))
          continue;
        controls.Edit();
        controls.FieldByName(field).SetValue(value);
        controls.Post();
        rebuild(c);
      }
      ReZorder();
    }
  } catch (const EDatabaseError &e) {
    if (controls.State() == TDataSetState::Edit)
      controls.Cancel();
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba az objektum módosításakor. ") + e.Message());
  }
  resizer.BringToFront();
  if (QWidget *view = resizer.View())
    view->update();
}

} // namespace tarvindo
