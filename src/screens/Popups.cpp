// Popup windows: opening a popup map or a variable's trend popup, within the limit of open
// windows and with the map's rights.
#include "Screens.h"

#include "AbrakColors.h"
#include "ControlRows.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "RaScrollBox.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "UserRights.h"
#include "Vars.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>

namespace tarvindo {

namespace {

// The objects of a popup map are its own: those shown on every page stay on the pages.
const QString kPopupRowsSql =
    QStringLiteral("select * from controls where mapid=? order by mapid,parentid,parentpageindex,zorder");

// The open windows, oldest first.
QList<TPopupMapForm *> OpenPopups(const TPopupMapList &list) {
  QList<TPopupMapForm *> open;
  for (const QPointer<TPopupMapForm> &p : list)
    if (p)
      open.append(p.data());
  return open;
}

} // namespace

int IScreensHost::ScreenWidth() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}

QWidget *TScreens::InsertUnregisteredControl(TDataSet &ControlsT, int MapID, TRaScrollBox *Box) {
  registerControls_ = false;
  struct TRestore {
    bool &flag;
    ~TRestore() { flag = true; }
  } restore{registerControls_};
  return InsertMapControl(ControlsT, MapID, Box, false);
}

void TScreens::PopupMap(bool grafikon, int mapOrVarId) {
  try {
    LimitPopups();
    if (grafikon)
      PopupTrend(mapOrVarId);
    else
      PopupMapWindow(mapOrVarId);
  } catch (...) {
    WErrorInfo(QStringLiteral("Hiba a felugró ablak megnyitásakor. ") + CurrentExceptionText());
  }
}

void TScreens::LimitPopups() {
  const QList<TPopupMapForm *> open = OpenPopups(context.PopupMaps);
  if (open.size() < kMaxPopups)
    return;
  // A window that can never be closed has no border.
  for (TPopupMapForm *p : open) {
    if (p->windowFlags().testFlag(Qt::FramelessWindowHint))
      continue;
    WErrorInfo(QStringLiteral("Túl sok térkép lap. Legkorábban megnyitott bezárva. ") + p->windowTitle());
    p->close();
    return;
  }
}

void TScreens::PopupTrend(int varId) {
  TVar *v = context.Runtime.Vars.GetVarByID(varId);
  if (!v)
    return;
  // One trend popup per variable: a second one takes the place of the first.
  for (TPopupMapForm *p : OpenPopups(context.PopupMaps))
    if (p->Grafikon && p->Tag == varId)
      p->close();
  auto *popup = new TPopupMapForm(*this);
  double interval = 1.0;
  TDm *dm = context.Runtime.Data ? context.Runtime.Data->Dm() : nullptr;
  if (dm && dm->HasDataSet(QStringLiteral("PopupPosT"))) {
    TSqlTable &pos = dm->Table(QStringLiteral("PopupPosT"));
    if (!pos.Active())
      OpenTable(pos);
    if (pos.Active() && pos.Locate(QStringLiteral("Grafikon;MapOrVarId"), {true, varId})) {
      popup->move(pos.FieldByName("X").AsInteger(), pos.FieldByName("Y").AsInteger());
      popup->resize(pos.FieldByName("Width").AsInteger(), pos.FieldByName("Height").AsInteger());
      interval = pos.FieldByName("Intervall").AsFloat();
    }
  }
  popup->Selfi = popup;
  popup->Tag = varId;
  popup->setWindowTitle(v->LongName());
  // The window keeps its own colour: the chart covers it.
  context.PopupMaps.append(popup);
  popup->AddGrafikon(varId, interval);
  popup->show();
}

bool TScreens::PopupRightsOk(int mapId) {
  IDmData *data = context.Runtime.Data;
  TDataSet &maps = *data->MapsT();
  auto allowed = [&] {
    return UserRightsOk(data, maps.FieldByName("Rights").AsString(),
                        maps.FieldByName("UserGroup").AsString());
  };
  if (allowed())
    return true;
  host.ShowLogin();
  return maps.Active() && maps.Locate(QStringLiteral("ID"), mapId) && allowed();
}

void TScreens::PopupMapWindow(int mapId) {
  for (TPopupMapForm *p : OpenPopups(context.PopupMaps))
    if (!p->Grafikon && p->Tag == mapId)
      p->close();
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  if (!maps || !maps->Active() || !maps->Locate(QStringLiteral("ID"), mapId))
    return;
  if (!PopupRightsOk(mapId))
    return;
  if (!maps->FieldByName("OnlyPopup").AsBoolean()) {
    // A map of the main window: its page, on whichever main page is shown.
    QTabWidget *pages = host.MapPages();
    if (QWidget *page = FindMapPage(1, mapId); page && pages)
      pages->setCurrentWidget(page);
    return;
  }
  auto *popup = new TPopupMapForm(*this);
  popup->Selfi = popup;
  popup->Tag = mapId;
  popup->setWindowTitle(maps->FieldByName("MapName").AsString());
  QPalette palette = popup->palette();
  palette.setColor(QPalette::Window, QColorOf(TColor(maps->FieldByName("Color").AsInteger())));
  popup->setPalette(palette);
  popup->Box->setPalette(palette);
  const int x = maps->FieldByName("X").AsInteger();
  const int y = maps->FieldByName("Y").AsInteger();
  const int width = maps->FieldByName("Width").AsInteger();
  const int height = maps->FieldByName("Height").AsInteger();
  context.PopupMaps.append(popup);

  const std::unique_ptr<TControlRows> rows = PageQuery(kPopupRowsSql, {mapId});
  InsertRows(*rows, mapId, popup->Box, true);
  popup->Box->horizontalScrollBar()->setValue(0);
  popup->Box->verticalScrollBar()->setValue(0);
  if (x > 0 && y > 0)
    popup->move(x, y);
  if (width > 0 && height > 0)
    popup->resize(width, height);
  popup->show();
}

} // namespace tarvindo
