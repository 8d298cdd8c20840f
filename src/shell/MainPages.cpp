/*
 * Works out what the main window shows and applies it to the widgets. The decisions are kept apart
 * from the window: RightsInputOf gathers user and settings, RightsRules turns them into a list of
 * names with a shown flag, and ShowPart carries out one such entry. Tab rows go the same way, from
 * a code through TabRowOf to ApplyTabRow. The status bar functions belong together too: the widths
 * from the first are what the second searches.
 */
#include "MainPages.h"

#include "DataSet.h"
#include "DmData.h"
#include "TurnTabBar.h"
#include "UserRights.h"

#include <QAction>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace tarvindo {

TRightsInput RightsInputOf(IDmData *data) {
  const TLoggedInUser user = LoggedInUser(data);
  TRightsInput in;
  in.LoggedIn = user.LoggedIn;
  // With nobody logged in the level is 0, whatever Rights holds.
  in.Level = user.LoggedIn ? user.Rights : 0;
  in.UsersEditUsers = SettingOf(data, "UsersEditUsers", false).toBool();
  in.EventsTabsVisibleUneder90 = SettingOf(data, "EventsTabsVisibleUneder90", false).toBool();
  in.OnlyMapsAndGraphs = SettingOf(data, "OnlyMapsAndGraphs", false).toBool();
  in.GsmModem = SettingOf(data, "GsmModem", false).toBool();
  in.SeeMeSms = SettingOf(data, "SeeMeSms", false).toBool();
  return in;
}

TRightsOutcome RightsRules(const TRightsInput &in) {
  TRightsOutcome out;
  const int level = in.LoggedIn ? in.Level : 0;
  // Admin100 asks for exactly 100, Admin90 for 90 or more: level 95 gives only Admin90.
  out.Admin100 = in.LoggedIn && level == 100;
  out.Admin90 = in.LoggedIn && level >= 90;
  auto show = [&out](const char *name, bool shown) { out.Shown.append({QString::fromLatin1(name), shown}); };
  // The project's structure: PLCs, variables, screens, charts, designer, conditions and mail.
  for (const char *name :
       {"RebootBtn",      "PLCTab",         "ValuesTab",       "ModemTab",        "TerkepSetTab",
        "MapPagesPage",   "ColorsTab",      "SimulatorTab",    "SetGrafikonTab",  "CaptionsTab",
        "StackTab",       "VeremTab",       "DataMonitorTab",  "MonitorSetPage",  "EmailTimeTTab",
        "ImagesTab",      "UrlapTab",       "EditReceptPanel", "ReceptVarPanel",  "ReceptItemsPanel",
        "TervezoMod",     "DesignStartBtn", "NewEventBtn",     "ModEventBtn",     "DelEventBtn",
        "NewEventExpBtn", "ModEventExpBtn", "DelEventExpBtn",  "CopyEventExpBtn", "SMTPpanel",
        "Szimultor2"})
    show(name, out.Admin100);
  // Depends on the settings alone, not on the user's level.
  show("PhoneSetPage", in.GsmModem || in.SeeMeSms);
  show("CommandListTab", false);
  show("UserEventPanel", out.Admin90);
  // UsersEditUsers lowers the limit from 90 to 50: a user of level 60 sees the page only with that
  // setting on.
  show("UsersSetPage", out.Admin100 || level >= 90 || (in.UsersEditUsers && level >= 50));
  show("AlarmTab", in.EventsTabsVisibleUneder90 || out.Admin90);
  // OnlyMapsAndGraphs takes the settings away only from users below 90.
  const bool settingsShown = !in.OnlyMapsAndGraphs || out.Admin90;
  show("SettingsTab", settingsShown);
  // The current values need level 100 besides.
  show("AktualTab", settingsShown && out.Admin100);
  show("NewUserGroupBtn", level >= 90);
  show("ModUserGroupBtn", level >= 90);
  show("UsersEditUsers", level >= 100);
  show("UserEnterNeed", level >= 100);
  return out;
}

namespace {

QTabWidget *OwningTabs(QWidget *page) {
  // QTabWidget keeps its pages in an inner QStackedWidget, so the tab control is the page's
  // grandparent. The indexOf test confirms that the widget really is one of its pages.
  auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
  auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
  return tabs && tabs->indexOf(page) >= 0 ? tabs : nullptr;
}

} // namespace

void ShowPart(QWidget &window, const QString &name, bool shown) {
  // Goes through all widgets of that name, not just the first. A tab page is switched by its tab,
  // because the tab control itself decides which page is visible.
  for (QWidget *part : window.findChildren<QWidget *>(name)) {
    if (QTabWidget *tabs = OwningTabs(part))
      tabs->setTabVisible(tabs->indexOf(part), shown);
    else
      part->setVisible(shown);
  }
  for (QAction *item : window.findChildren<QAction *>(name))
    item->setVisible(shown);
}

std::optional<TTabRow> TabRowOf(int code) {
  if (code < 0 || code > 8)
    return std::nullopt;
  // Handled before the division, since 8 / 2 would give side 4, which does not exist.
  if (code == 8)
    return TTabRow{0, false, true};
  // Each side has two codes, the odd one with turned text: 5 gives side 2 (left), rotated.
  return TTabRow{code / 2, code % 2 == 1, false};
}

void ApplyTabRow(TDataSet &settings, const char *field, QTabWidget *pages, QTabBar *bar) {
  if (!settings.Active() || settings.IsEmpty())
    return;
  const std::optional<TTabRow> row = TabRowOf(settings.FieldByName(field).AsInteger());
  // The Post also saves any other change pending in the record.
  if (!row) {
    if (settings.State() != TDataSetState::Edit && settings.State() != TDataSetState::Insert)
      settings.Edit();
    settings.FieldByName(field).SetAsInteger(0);
    settings.Post();
  } else if (!row->Hidden) {
    // Indexed by Side, so the order of both arrays must match the numbering in TTabRow.
    static const QTabWidget::TabPosition positions[] = {QTabWidget::North, QTabWidget::South,
                                                        QTabWidget::West, QTabWidget::East};
    static const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth,
                                            QTabBar::RoundedWest, QTabBar::RoundedEast};
    if (pages) {
      pages->setTabPosition(positions[row->Side]);
      // Only a TTurnTabBar can turn its text; any other bar just gets the side.
      if (auto *turn = dynamic_cast<TTurnTabBar *>(pages->tabBar()))
        turn->SetTextRotated(row->Rotated);
    }
    if (bar) {
      bar->setShape(shapes[row->Side]);
      if (auto *turn = dynamic_cast<TTurnTabBar *>(bar))
        turn->SetTextRotated(row->Rotated);
    }
  }
  // An invalid code counts as not hidden. Setting the visibility in every case brings the tabs
  // back after an earlier code 8.
  const bool hidden = row && row->Hidden;
  if (pages)
    pages->tabBar()->setVisible(!hidden);
  if (bar)
    bar->setVisible(!hidden);
}

QList<int> StatusPanelWidths(int screenWidth, const QList<bool> &simulated, int rows) {
  const auto communicating = std::count(simulated.begin(), simulated.end(), false);
  // The + 1 stands for the last panel and also keeps the divisor above zero. Screen 500 with one
  // simulated PLC of three gives 500 / 3 = 166; screen 1000 gives 333, cut to 200.
  const int width = std::min(200, screenWidth / int(communicating + 1));
  QList<int> widths;
  // A row beyond the end of 'simulated' gets the full width, as does the last panel. With the 166
  // above and three rows the list is 166, 0, 166, 166 if the second PLC is simulated.
  for (int i = 0; i < rows + 1; ++i)
    widths.append(i < simulated.size() && simulated[i] ? 0 : width);
  return widths;
}

std::optional<int> StatusPanelAt(const QList<int> &widths, int x) {
  int right = 0;
  for (int i = 0; i < widths.size(); ++i) {
    right += widths[i];
    // The strict comparison gives a border to the panel on its right and skips panels of width 0:
    // in 166, 0, 166 an x of 166 finds panel 2.
    if (right > x)
      return i;
  }
  return std::nullopt;
}

} // namespace tarvindo
