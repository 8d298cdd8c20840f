// Finding an object from its row or its ID, and ending its blinking.
#include "Screens.h"

#include "BarGraph.h"
#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkImage.h"
#include "BlinkRadioGroup.h"
#include "BlinkShape.h"
#include "BlinkText.h"
#include "ChildIndex.h"
#include "Cso.h"
#include "DmData.h"
#include "Led.h"
#include "RaScrollBox.h"
#include "SqlDataSet.h"

#include <QSqlRecord>
#include <QTabWidget>

namespace tarvindo {

namespace {

// The direct child of 'container' named 'name', through the container's index.
QWidget *Named(QObject *container, const QString &name) {
  return container ? qobject_cast<QWidget *>(TChildIndex::Of(container).FindByName(name)) : nullptr;
}

} // namespace

QString TScreens::ControlName(TDataSet &ControlsT) const {
  return tarvindo::ControlName(ControlsT);
}

QWidget *TScreens::FindControl(TRaScrollBox *Box, TDataSet &ControlsT) {
  if (!Box)
    return nullptr;
  TControlKey key = ControlKeyOf(ControlsT);
  key.Name = ControlName(ControlsT);
  return FindControl(Box, key);
}

QWidget *TScreens::FindControl(TRaScrollBox *Box, const TControlKey &key) {
  if (!Box)
    return nullptr;
  QWidget *page = Box->Page();
  if (!key.ParentID)
    return Named(page, key.Name);
  const QString container =
      QLatin1Char('_') + QString::number(key.MapID) + QLatin1Char('_') + QString::number(*key.ParentID);
  // An object whose container is not on this page was placed on the page itself (construction
  // keeps such a row as it is but for the designer on its own map), and is found there.
  if (key.ParentPageIndex) {
    auto *tabs = qobject_cast<QTabWidget *>(Named(page, QStringLiteral("PageControl") + container));
    if (!tabs)
      return Named(page, key.Name);
    const int index = *key.ParentPageIndex;
    if (index < 0 || index >= tabs->count())
      return Named(page, key.Name);
    return Named(tabs->widget(index), key.Name);
  }
  if (QWidget *chart = Named(page, QStringLiteral("Grafikon") + container))
    return Named(chart, key.Name);
  return Named(page, key.Name);
}

QWidget *TScreens::FindControlByID(int ID) {
  TConnection *connection = context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr;
  if (!connection)
    return nullptr;
  QSqlQuery q = connection->Exec(QStringLiteral("select ID, ParentID, ParentPageIndex, MapID, ControlType, "
                                                "DisplayContent, ControlType2 from controls where id=?"),
                                 {ID});
  if (!q.next())
    return nullptr;
  const TTableDef &def = ControlsTableDef();
  TRecord record(def.fields.size());
  const QSqlRecord columns = q.record();
  for (int c = 0; c < columns.count(); ++c)
    if (const int f = def.IndexOf(columns.fieldName(c)); f >= 0)
      record[f] = NormalizeValue(def.fields[f].type, q.value(c));
  const TControlKey key = ControlKeyOf(def, record);
  if (QWidget *sheet = FindMapPage(1, key.MapID))
    if (QWidget *control = FindControl(PageBox(sheet), key))
      return control;
  // A trend popup's chart is no Controls row.
  for (const QPointer<TPopupMapForm> &popup : context.PopupMaps)
    if (popup && !popup->Grafikon)
      if (QWidget *control = FindControl(popup->Box, key))
        return control;
  return nullptr;
}

void TScreens::SetControlTovisible(QWidget *control) {
  if (!control)
    return;
  // By class in this order: a text is a shape, an arc pipe a pipe and a gauge a bar graph.
  if (auto *text = qobject_cast<TBlinkText *>(control)) {
    text->SetBlinking(0);
  } else if (auto *pipe = qobject_cast<TCso *>(control)) {
    pipe->SetBlinking(0);
  } else if (auto *lamp = qobject_cast<TLed *>(control)) {
    lamp->SetBlinking(0);
  } else if (auto *shape = qobject_cast<TBlinkShape *>(control)) {
    shape->SetBlinking(0);
  } else if (auto *button = qobject_cast<TBlinkBtn *>(control)) {
    if (button->Blinking() != 0)
      button->SetBlinking(0);
  } else if (auto *checkBox = qobject_cast<TBlinkCheckBox *>(control)) {
    if (checkBox->Blinking() != 0)
      checkBox->SetBlinking(0);
  } else if (auto *radioGroup = qobject_cast<TBlinkRadioGroup *>(control)) {
    if (radioGroup->Blinking() != 0)
      radioGroup->SetBlinking(0);
  } else if (auto *bar = qobject_cast<TBarGraph *>(control)) {
    bar->SetBlinking(0);
  } else if (auto *image = qobject_cast<TBlinkImage *>(control)) {
    if (image->Blinking() != 0)
      image->SetBlinking(0);
  }
  control->setVisible(true);
}

} // namespace tarvindo
