// The main window's pages by the logged-in user's rights and by the settings: which pages, tabs,
// panels and buttons are shown, and where the tab rows of the map and chart pages sit.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

class QTabBar;
class QTabWidget;
class QWidget;

namespace tarvindo {

class IDmData;
class TDataSet;

// What the rights rules read: the logged-in user and the settings that widen or narrow the pages.
struct TRightsInput {
  bool LoggedIn = false;
  int Level = 0;
  bool UsersEditUsers = false;
  bool EventsTabsVisibleUneder90 = false;
  bool OnlyMapsAndGraphs = false;
  bool GsmModem = false;
  bool SeeMeSms = false;
};
TRightsInput RightsInputOf(IDmData *data);

struct TRightsOutcome {
  bool Admin100 = false;
  bool Admin90 = false;
  // Object names of pages, tabs, panels, buttons and menu items, each with whether it shows.
  QList<QPair<QString, bool>> Shown;
};
TRightsOutcome RightsRules(const TRightsInput &in);

// Shows or hides the part named 'name' of 'window': a page of a tab control by its tab, a menu item,
// any other widget itself. Parts not built (yet) are passed over.
void ShowPart(QWidget &window, const QString &name, bool shown);

// The tab-row codes of MapPagesErth and GrafPagesErth: 0 to 7 the side and the turned text, 8 no
// tabs. nullopt for a code outside them.
struct TTabRow {
  int Side = 0; // 0 top, 1 bottom, 2 left, 3 right
  bool Rotated = false;
  bool Hidden = false; // tabs hidden, side and text as they were
};
std::optional<TTabRow> TabRowOf(int code);

// Applies the code of 'field' of 'settings' to the tabs; a code outside 0-8 is written back as 0
// (and posted) and leaves the tabs where they are in this pass. Either tab control may be null.
void ApplyTabRow(TDataSet &settings, const char *field, QTabWidget *pages, QTabBar *bar);

// The widths of the status bar's panels: one per PLC of the list (0 for a simulated one) and the
// last one; the width is the screen's divided by the communicating PLCs + 1, at most 200.
// 'simulated' has one entry per PLC of the list; 'rows' is the number of PlcT rows.
QList<int> StatusPanelWidths(int screenWidth, const QList<bool> &simulated, int rows);
// The panel under x (widths from the left); nullopt right of the last one.
std::optional<int> StatusPanelAt(const QList<int> &widths, int x);

} // namespace tarvindo
