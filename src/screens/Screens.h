// The run-time screens as the main form's life cycle and scan cycle call them: the refresh of the
// visible map pages, the trees, zoom, the map pages' queries, popup maps, the start page and the
// windows of the further monitors.
#pragma once

#include <QObject>

#include <memory>
#include <optional>

class QWidget;

namespace tarvindo {

class IScreens {
 public:
  virtual ~IScreens() = default;

  // Refreshes every object of the visible map pages from the current values.
  virtual void TerkepFrissites() = 0;
  // TClockControls.RefresClocks: every clock object shows the time in its format.
  virtual void RefresClocks() = 0;
  // Builds the tree of map pages and the tree of trends.
  virtual void CreateTree() = 0;
  // The map page switch.
  virtual void cxMapPagesChange() = 0;
  // The zoom factor of the map pages (1.0 = 100 %).
  virtual double Zoom() const = 0;
  virtual void SetZoom(double percent) = 0;
  // The query of one map page's objects.
  virtual std::unique_ptr<QObject> CreateMapTable(int mapId) = 0;
  // Opens a popup map window (grafikon false) or the trend popup of a variable.
  virtual void PopupMap(bool grafikon, int mapOrVarId) = 0;
  // The first map page the logged-in user may open; none when there is none.
  virtual std::optional<int> FindRightMap() = 0;
  // The tab sheet of that map page on a monitor's page control (1 to 3), or nullptr.
  virtual QWidget *FindMapPage(int monitor, int mapId) = 0;
  // The number of monitors of the screen.
  virtual int MonitorCount() const = 0;
  // Shows the page window of the second or third monitor.
  virtual void ShowMonitorForm(int monitor) = 0;
};

// Until the screens are built: no pages, no trees, no popups, no clocks; the zoom is only
// remembered.
class TScreensStandIn : public IScreens {
 public:
  void TerkepFrissites() override {}
  void RefresClocks() override {}
  void CreateTree() override {}
  void cxMapPagesChange() override {}
  double Zoom() const override { return zoom; }
  void SetZoom(double percent) override { zoom = percent / 100.0; }
  // An empty object named "MapTable<id>".
  std::unique_ptr<QObject> CreateMapTable(int mapId) override;
  void PopupMap(bool, int) override {}
  std::optional<int> FindRightMap() override { return std::nullopt; }
  QWidget *FindMapPage(int, int) override { return nullptr; }
  int MonitorCount() const override;
  void ShowMonitorForm(int) override {}

 private:
  double zoom = 1.0;
};

} // namespace tarvindo
