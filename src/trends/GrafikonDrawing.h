// The drawing of the current chart page as the page and line commands ask for it: "Start grafikon"
// redraws the page's window, the "last" button moves the window to the present and redraws.
#pragma once

#include <QStringList>

namespace tarvindo {

class IGrafikonDrawing {
 public:
  virtual ~IGrafikonDrawing() = default;
  virtual void StartGrafikonBtnClick() = 0;
  virtual void GrafikonLastBtnClick() = 0;
  // "Export": the drawn lines into a CSV file.
  virtual void GrafikonExportBtnClick() = 0;
  // Every series of the chart removed: as the trend tab is left.
  virtual void RemoveGrafikons() = 0;
  // The delayed redraw after the window settings changed.
  virtual void GrafikonStartTimerTimer() {}
  // The once-a-minute refresh of a page that follows the present.
  virtual void WMChartRefresh() {}
};

// Each request only listed, in order ("Start", "Last", "Export", "Remove").
class TGrafikonDrawingStandIn : public IGrafikonDrawing {
 public:
  void StartGrafikonBtnClick() override { Calls << QStringLiteral("Start"); }
  void GrafikonLastBtnClick() override { Calls << QStringLiteral("Last"); }
  void GrafikonExportBtnClick() override { Calls << QStringLiteral("Export"); }
  void RemoveGrafikons() override { Calls << QStringLiteral("Remove"); }
  QStringList Calls;
};

} // namespace tarvindo
