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
};

// Until the drawing is built: each request is only listed, in order ("Start", "Last", "Export").
class TGrafikonDrawingStandIn : public IGrafikonDrawing {
 public:
  void StartGrafikonBtnClick() override { Calls << QStringLiteral("Start"); }
  void GrafikonLastBtnClick() override { Calls << QStringLiteral("Last"); }
  void GrafikonExportBtnClick() override { Calls << QStringLiteral("Export"); }
  QStringList Calls;
};

} // namespace tarvindo
