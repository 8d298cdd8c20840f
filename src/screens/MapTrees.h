// The navigation of the main window: the trees of the map and chart pages (a tree view and a
// drop-down tree box for each) with the widgets around them, as the window owns them.
#pragma once

class QTabBar;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace tarvindo {

class TdkTreeBox;

struct TNavigation {
  // The left panel: the map tree over the lists of the alarms and the events.
  QWidget *MapsTreePanel = nullptr;
  QTreeWidget *MapsTree = nullptr;
  QWidget *AlarmsMemo = nullptr;
  QWidget *EventsMemo = nullptr;
  // The map tree as a box on the map tab, the chart tree and its box on the chart tab.
  TdkTreeBox *dkMapsTree = nullptr;
  QTreeWidget *GrafTree = nullptr;
  TdkTreeBox *dkGrafTree = nullptr;
  QTabWidget *MapPages = nullptr;
  QTabBar *GrafikonPages = nullptr;
  // The text box of the alarm window; nullptr while there is none.
  QWidget *AlarmText = nullptr;
  // The list heights of the two boxes, in pixels.
  int MapsTreeHeight = 0;
  int GrafTreeHeight = 0;
};

} // namespace tarvindo
