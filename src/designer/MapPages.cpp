/*
 * Carries out the page buttons on the current row of MapsT and brings the open tabs and popup
 * windows into line with the result. Each command gets the table through Maps(), which opens it on
 * first need, and leaves the forms and confirmations to the host. The window is touched only after
 * the host reports success, so a cancelled form or refused deletion leaves the tabs as they were.
 */
#include "MapPages.h"

#include "AbrakColors.h"
#include "ChildIndex.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "Schema.h"

#include <QPalette>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>

namespace tarvindo {

TDataSet &TMapPages::Maps() {
  TDataSet &maps = dm.DataSet(QStringLiteral("MapsT"));
  if (!maps.Active())
    maps.Open();
  return maps;
}

QWidget *TMapPages::MapTab(int id) {
  QTabWidget *pages = host.MapPages();
  // Without a tab widget the index starts at -1 and the loop is skipped.
  for (int i = pages ? pages->count() - 1 : -1; i >= 0; --i)
    if (Tag(pages->widget(i)) == id)
      return pages->widget(i);
  return nullptr;
}

void TMapPages::NewPageBtnClick() {
  TDataSet &maps = Maps();
  maps.Append();
  // A popup of the page opens at the project's screen size, near the top left corner.
  QSqlQuery res = dm.Connection.Exec(QStringLiteral(
      "SELECT f.Width, f.Height FROM Felbontas f JOIN Settings s ON f.ID = s.Felbontas LIMIT 1"));
  // With no matching resolution row, Width and Height stay as Append left them.
  if (res.next()) {
    maps.FieldByName("Width").SetAsInteger(res.value(0).toInt());
    maps.FieldByName("Height").SetAsInteger(res.value(1).toInt());
  }
  maps.FieldByName("X").SetAsInteger(20);
  maps.FieldByName("Y").SetAsInteger(20);
  maps.FieldByName("Modal").SetValue(false);
  maps.FieldByName("OnlyPopup").SetValue(false);
  if (!host.ShowMapForm(maps))
    return;
  QTabWidget *pages = host.MapPages();
  if (QWidget *sheet = pages ? host.NewMapPage(pages) : nullptr)
    pages->setTabVisible(pages->indexOf(sheet), true);
}

void TMapPages::ModPageBtnClick() {
  TDataSet &maps = Maps();
  if (maps.IsEmpty())
    return;
  maps.Edit();
  if (!host.ShowMapForm(maps))
    return;
  // Only a page with both flags set has its open windows updated here; for other pages the posted
  // row is enough.
  if (!maps.FieldByName("OnlyPopup").AsBoolean() || !maps.FieldByName("NoClosePopup").AsBoolean())
    return;
  const int id = maps.FieldByName("ID").AsInteger();
  QPalette palette;
  palette.setColor(QPalette::Window, QColorOf(TColor(maps.FieldByName("Color").AsInteger())));
  for (QWidget *popup : host.PopupWindows()) {
    if (Tag(popup) != id)
      continue;
    popup->setGeometry(maps.FieldByName("X").AsInteger(), maps.FieldByName("Y").AsInteger(),
                       maps.FieldByName("Width").AsInteger(), maps.FieldByName("Height").AsInteger());
    popup->setPalette(palette);
  }
}

void TMapPages::DelPageBtnClick() {
  host.PostEnterDesign();
  TDataSet &maps = Maps();
  if (maps.IsEmpty())
    return;
  // The ID is read before the deletion, because afterwards the current row is no longer this page.
  const int id = maps.FieldByName("ID").AsInteger();
  if (!host.TorzsDelRecord(maps))
    return;
  TSqlTable &controls = dm.Table(QStringLiteral("ControlsT"));
  const bool wasOpen = controls.Active();
  // The table is closed while SQL deletes its rows directly, and reopened only if it was open
  // before, so it reads the remaining rows afresh.
  controls.Close();
  try {
    dm.Connection.Exec(QStringLiteral("DELETE FROM Controls WHERE MapID = ?"), {id});
  } catch (const EDatabaseError &) {
    // The page row is gone already; objects left behind belong to no page.
  }
  if (wasOpen)
    OpenTable(controls);
  // The page's objects go with its sheet.
  delete MapTab(id);
}

void TMapPages::MovePage(bool up) {
  TDataSet &maps = Maps();
  if (maps.IsEmpty())
    return;
  const int a = maps.FieldByName("MapIndex").AsInteger();
  const int b = maps.FieldByName("ID").AsInteger();
  if (up)
    maps.Prior();
  else
    maps.Next();
  // At the first or last row the cursor has not moved, so there is no neighbour to swap with.
  if (maps.FieldByName("ID").AsInteger() == b)
    return;
  // The two rows exchange MapIndex: with 4 here and 3 on the neighbour, the neighbour gets 4 and,
  // after Locate returns to this page, it gets 3.
  const int c = maps.FieldByName("MapIndex").AsInteger();
  maps.Edit();
  maps.FieldByName("MapIndex").SetAsInteger(a);
  maps.Post();
  maps.Locate(QStringLiteral("ID"), b);
  maps.Edit();
  maps.FieldByName("MapIndex").SetAsInteger(c);
  maps.Post();
  QTabWidget *pages = host.MapPages();
  QWidget *tab = MapTab(b);
  if (!pages || !tab)
    return;
  const int from = pages->indexOf(tab);
  // Moving up from tab 2 gives 1; from tab 0 it gives -1, which the range check drops.
  const int to = up ? from - 1 : from + 1;
  if (to >= 0 && to < pages->count())
    pages->tabBar()->moveTab(from, to);
}

} // namespace tarvindo
