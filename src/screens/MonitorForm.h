// The window of a further display: the map pages shown on the second or third display, built as
// on the main window.
#pragma once

#include <QWidget>

class QTabWidget;

namespace tarvindo {

class IDisplays;

class TMonitorForm : public QWidget {
  Q_OBJECT

 public:
  // 'displays' tells where each display is; it outlives the window.
  explicit TMonitorForm(const IDisplays &displays, QWidget *parent = nullptr);

  // One tab sheet per map page of this display.
  QTabWidget *MapPages;

  int MonitorID() const { return FMonitorID; }
  // Places the window on display 'value' (2 or 3: its bounds; 1: where it is). A display that is
  // not there is ignored, and MonitorID stays.
  void SetMonitorID(int value);

 private:
  const IDisplays &displays;
  int FMonitorID = 0;
};

} // namespace tarvindo
