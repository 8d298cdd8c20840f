// The main window's page control: its pages in order with their menu entries, and what the
// shell's page rules ask of the form (the map page by the user's rights, the status bar).
#include "MainForm.h"
#include "MainFormHosts.h"

#include "ChildIndex.h"
#include "UserRights.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>

namespace tarvindo {

void TMainForm::ConnectPageRules() {
  HelpTab = new QWidget(Pages);
  HelpTab->setObjectName(QStringLiteral("HelpTab"));
  struct TMainPage {
    QWidget *page;
    const char16_t *caption;
    const char16_t *item;
    const char *name;
    const char *shortcut;
  };
  const TMainPage order[] = {
      {SettingsTab, u"Beállítások  ", u"Beállítások", "BeallitasokItem", "Alt+B"},
      {AktualTab, u"Aktuális értékek", u"Aktuális értékek", "AktualItem", "Alt+A"},
      {GrafikonTab, u"  Grafikon  ", u"Grafikon", "GrafikonItem", "Alt+G"},
      {TerkepTab, u"  Térkép   ", u"Térkép", "TerkepItem", "Alt+T"},
      {AlarmTab, u"Események", u"Események", "EsemenyekItem", "Alt+E"},
      {NevjegyTab, u"  Névjegy  ", u"Névjegy", "NevjegyItem", "Alt+N"},
      {SimulatorTab, u"Szimulátor", nullptr, nullptr, nullptr},
      {HelpTab, u"Kezelési útmutató", nullptr, nullptr, nullptr},
  };
  {
    const QSignalBlocker quiet(Pages);
    QWidget *shown = Pages->currentWidget();
    for (const TMainPage &p : order)
      if (const int index = Pages->indexOf(p.page); index >= 0)
        Pages->removeTab(index);
    for (const TMainPage &p : order)
      Pages->addTab(p.page, QString::fromUtf16(p.caption));
    Pages->setCurrentWidget(shown);
  }
  // The simulator's entry is the one of the main menu, already in the pop-up menu; the others go
  // before it, each making its page the shown one.
  QAction *simulatorItem = PopupMenu1->actions().value(0);
  for (const TMainPage &p : order) {
    if (!p.item)
      continue;
    auto *item = new QAction(QString::fromUtf16(p.item), PopupMenu1);
    item->setObjectName(QString::fromLatin1(p.name));
    item->setShortcut(QKeySequence(QString::fromLatin1(p.shortcut)));
    PopupMenu1->insertAction(simulatorItem, item);
    addAction(item);
    QWidget *page = p.page;
    connect(item, &QAction::triggered, this, [this, page] { Pages->setCurrentWidget(page); });
  }
  connect(SetPages, &QTabWidget::currentChanged, this, [this] { shellServices->SetPagesChange(); });
  HookPageRules();
}

void TMainForm::HookPageRules() {
  if (auto *shell = dynamic_cast<TBasicShellServices *>(shellServices.get())) {
    TBasicShellServices::TPageHooks hooks;
    hooks.Pages = Pages;
    hooks.SetPages = SetPages;
    hooks.TerkepTab = TerkepTab;
    hooks.SettingsTab = SettingsTab;
    hooks.HelpTab = HelpTab;
    hooks.MapPages = MapPages;
    hooks.GrafikonPages = GrafikonPages;
    hooks.StatusBar = statusBar();
    hooks.StatusInfoSizeing = [this] { StatusInfoSizeing(); };
    hooks.EnterMapPage = [this] { return EnterMapPage(); };
    hooks.KeepMapPageByRights = [this] { KeepMapPageByRights(); };
    shell->SetPageHooks(std::move(hooks));
  }
}

bool TMainForm::MapPageAllowed(QWidget *sheet) {
  TDataSet *maps = context.Data ? context.Data->MapsT() : nullptr;
  return sheet && maps && maps->Active() && maps->Locate(QStringLiteral("ID"), Tag(sheet)) &&
         UserRightsOk(context.Data, maps->FieldByName("Rights").AsString(),
                      maps->FieldByName("UserGroup").AsString());
}

bool TMainForm::ShowRightMap() {
  const std::optional<int> mapId = screens->FindRightMap();
  QWidget *page = mapId ? screens->FindMapPage(1, *mapId) : nullptr;
  if (page)
    MapPages->setCurrentWidget(page);
  return page;
}

bool TMainForm::EnterMapPage() {
  TDataSet *maps = context.Data ? context.Data->MapsT() : nullptr;
  if (!maps || !maps->Active() || MapPageAllowed(MapPages->currentWidget()) || ShowRightMap())
    return true;
  // No map for this user: the login is offered, and the about page shows meanwhile.
  hosts->screensHost.ShowLogin();
  Pages->setCurrentWidget(NevjegyTab);
  return false;
}

void TMainForm::KeepMapPageByRights() {
  QWidget *sheet = MapPages->currentWidget();
  TDataSet *maps = context.Data ? context.Data->MapsT() : nullptr;
  if (!sheet || !maps || !maps->Active() || !maps->Locate(QStringLiteral("ID"), Tag(sheet)))
    return;
  const TLoggedInUser user = LoggedInUser(context.Data);
  if (user.Rights >= 100 && user.UserGroup.isEmpty())
    return;
  const QString rights = maps->FieldByName("Rights").AsString();
  const QString group = maps->FieldByName("UserGroup").AsString();
  if ((rights.isEmpty() || rights.toInt() <= user.Rights) && (group.isEmpty() || group == user.UserGroup))
    return;
  // Moved only onto a map the page change itself lets this user see.
  if (!ShowRightMap())
    Pages->setCurrentWidget(NevjegyTab);
}

} // namespace tarvindo
