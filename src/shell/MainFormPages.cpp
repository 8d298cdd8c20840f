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
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvindo {

// Sets up the main page control, its menu entries and the settings pages, in an order that
// matters: the placeholder pages must exist before OrderSetPages sorts them, and the shell gets
// its hooks last. It makes a new HelpTab, new actions and new placeholder pages at each call, so a
// second call would double them.
void TMainForm::ConnectPageRules() {
  HelpTab = new QWidget(Pages);
  HelpTab->setObjectName(QStringLiteral("HelpTab"));
  struct TMainPage {
    QWidget *page;
    const char16_t *caption;
    // Null for a page without a menu entry; name and shortcut are then not read.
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
    // Taking the tabs out and putting them back changes the current page several times; blocked,
    // none of these changes reaches the handlers of currentChanged. The page shown before is
    // selected again at the end.
    const QSignalBlocker quiet(Pages);
    QWidget *shown = Pages->currentWidget();
    // removeTab does not delete the page, so the same widgets can be added again below. A page not
    // yet in the control, such as the new HelpTab, has index -1 and is passed over.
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
    // Each entry goes directly before the same anchor, so the entries keep the order of the table.
    // With an empty menu the anchor is null and insertAction appends.
    PopupMenu1->insertAction(simulatorItem, item);
    // The form owns the shortcut too, so it works while the pop-up menu is closed.
    addAction(item);
    // The pointer is copied because the table is local and gone by the time the action is
    // triggered.
    QWidget *page = p.page;
    connect(item, &QAction::triggered, this, [this, page] { Pages->setCurrentWidget(page); });
  }
  // The settings pages that other parts of the program fill, until they build their own; each
  // holds a layout for its content.
  for (const auto &[name, caption] : {std::pair{"SetGrafikonTab", u"Grafikon"},
                                      {"CaptionsTab", u"Szövegek"},
                                      {"ColorsTab", u"Színek"},
                                      {"ReceptTab", u"Receptek"},
                                      {"ImagesTab", u"Képek"},
                                      {"UrlapTab", u"Űrlap"},
                                      {"CommandListTab", u"Funkciólisták"}}) {
    auto *page = new QWidget(SetPages);
    page->setObjectName(QString::fromLatin1(name));
    // The mark by which OrderSetPages knows a page that gives way to another of the same object
    // name.
    page->setProperty("Placeholder", true);
    new QVBoxLayout(page);
    SetPages->addTab(page, QString::fromUtf16(caption));
  }
  // Command lists are neither edited nor run.
  SetPages->setTabVisible(SetPages->indexOf(SetPages->findChild<QWidget *>(QStringLiteral("CommandListTab"))),
                          false);
  OrderSetPages();
  // Connected after the filling and ordering above, so those tab changes do not call
  // SetPagesChange through it.
  connect(SetPages, &QTabWidget::currentChanged, this, [this] { shellServices->SetPagesChange(); });
  HookPageRules();
}

// Hands the form's pages and callbacks to the shell services. Only a TBasicShellServices takes
// them; with null or another implementation nothing happens. The callbacks capture the form, so
// they must not be called after it is gone.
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
    hooks.OrderSetPages = [this] { OrderSetPages(); };
    hooks.MainPageShown = [this](QWidget *page) {
      if (page == GrafikonTab)
        trends->GrafikonPagesChange();
      else
        trends->RemoveGrafikons();
    };
    hooks.EnterMapPage = [this] { return EnterMapPage(); };
    hooks.KeepMapPageByRights = [this] { KeepMapPageByRights(); };
    shell->SetPageHooks(std::move(hooks));
  }
}

// Works in two passes, first dropping replaced placeholders, then sorting, and can be repeated
// whenever a page is added. Pages are matched by object name; those missing from the table end up
// behind the listed ones.
void TMainForm::OrderSetPages() {
  // Object name and caption of each settings page in tab order; pages not built are passed over.
  static const std::pair<const char *, const char16_t *> order[] = {{"GeneralSetPage", u"Általános"},
                                                                    {"PhoneSetPage", u"Telefon"},
                                                                    {"EventSetPage", u"Események"},
                                                                    {"PLCTab", u"PLC"},
                                                                    {"ValuesTab", u"Változók"},
                                                                    {"ModemTab", u"Gsm"},
                                                                    {"SetGrafikonTab", u"Grafikon"},
                                                                    {"MapPagesPage", u"Térkép"},
                                                                    {"CaptionsTab", u"Szövegek"},
                                                                    {"ColorsTab", u"Színek"},
                                                                    {"UsersSetPage", u"Felhasználók"},
                                                                    {"ReceptTab", u"Receptek"},
                                                                    {"ImagesTab", u"Képek"},
                                                                    {"EmailPage", u"email"},
                                                                    {"UrlapTab", u"Űrlap"},
                                                                    {"CommandListTab", u"Funkciólisták"},
                                                                    {"MonitorSetPage", u"Adat monitor"},
                                                                    {"VeremTab", u"Verem"}};
  // A page built by its part replaces the empty one of the same name.
  for (int i = SetPages->count() - 1; i >= 0; --i) {
    QWidget *page = SetPages->widget(i);
    // A page without the property gives false, so only placeholders are ever removed.
    if (!page->property("Placeholder").toBool())
      continue;
    for (int j = 0; j < SetPages->count(); ++j)
      if (j != i && SetPages->widget(j)->objectName() == page->objectName()) {
        SetPages->removeTab(i);
        // removeTab only detaches the page, so it must be deleted separately.
        page->deleteLater();
        break;
      }
  }
  // The next position to fill; everything before it is settled. With the tabs PLCTab,
  // GeneralSetPage, the second is found at 1 and moved to 0, target becomes 1, the missing pages
  // leave it at 1, and PLCTab is already in place there.
  int target = 0;
  for (const auto &[name, caption] : order) {
    int index = -1;
    for (int i = target; i < SetPages->count() && index < 0; ++i)
      if (SetPages->widget(i)->objectName() == QLatin1String(name))
        index = i;
    if (index < 0)
      continue;
    // Moving the tab in the bar makes the tab widget move its page along, so widget(i) stays in
    // step with the tabs.
    if (index != target)
      SetPages->tabBar()->moveTab(index, target);
    SetPages->setTabText(target, QString::fromUtf16(caption));
    ++target;
  }
}

// Finds the map's row by the ID in the sheet's tag and checks its rights and group. False for no
// sheet, a closed table or no such row. Locate leaves the shared table standing on the row found.
bool TMainForm::MapPageAllowed(QWidget *sheet) {
  TDataSet *maps = context.Data ? context.Data->MapsT() : nullptr;
  return sheet && maps && maps->Active() && maps->Locate(QStringLiteral("ID"), Tag(sheet)) &&
         UserRightsOk(context.Data, maps->FieldByName("Rights").AsString(),
                      maps->FieldByName("UserGroup").AsString());
}

// Shows the map page FindRightMap picks. False when it gives no ID or no page has that ID; the
// current map page then stays.
bool TMainForm::ShowRightMap() {
  const std::optional<int> mapId = screens->FindRightMap();
  QWidget *page = mapId ? screens->FindMapPage(1, *mapId) : nullptr;
  if (page)
    MapPages->setCurrentWidget(page);
  return page;
}

// The checks run in order: an allowed current page stays, and only otherwise is another map looked
// for. False tells the caller that the map page was left for the about page.
bool TMainForm::EnterMapPage() {
  TDataSet *maps = context.Data ? context.Data->MapsT() : nullptr;
  if (!maps || !maps->Active() || MapPageAllowed(MapPages->currentWidget()) || ShowRightMap())
    return true;
  // No map for this user: the login is offered, and the about page shows meanwhile.
  hosts->screensHost.ShowLogin();
  Pages->setCurrentWidget(NevjegyTab);
  return false;
}

// Unlike EnterMapPage, it offers no login and leaves the page alone when the sheet has no row in
// the table.
void TMainForm::KeepMapPageByRights() {
  QWidget *sheet = MapPages->currentWidget();
  TDataSet *maps = context.Data ? context.Data->MapsT() : nullptr;
  if (!sheet || !maps || !maps->Active() || !maps->Locate(QStringLiteral("ID"), Tag(sheet)))
    return;
  const TLoggedInUser user = LoggedInUser(context.Data);
  // Rights of 100 or more exempt only a user without a group; one with a group is still checked
  // below.
  if (user.Rights >= 100 && user.UserGroup.isEmpty())
    return;
  const QString rights = maps->FieldByName("Rights").AsString();
  const QString group = maps->FieldByName("UserGroup").AsString();
  // An empty field sets no condition, and both conditions must hold. A map with rights 50 and no
  // group stays for a user with 60 but not for one with 30.
  if ((rights.isEmpty() || rights.toInt() <= user.Rights) && (group.isEmpty() || group == user.UserGroup))
    return;
  // Moved only onto a map the page change itself lets this user see.
  if (!ShowRightMap())
    Pages->setCurrentWidget(NevjegyTab);
}

} // namespace tarvindo
