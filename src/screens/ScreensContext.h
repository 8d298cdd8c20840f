// What the screens are built with: the runtime context below them and the run-time lists of the
// main form, which the form owns and the screens fill and read.
#pragma once

#include "ColorSchema.h"
#include "MapControls.h"
#include "MapTable.h"
#include "PictureList.h"
#include "PopupMapForm.h"
#include "RuntimeContext.h"

#include <memory>

namespace tarvindo {

class TSqlQuery;

struct TScreensContext {
  TRuntimeContext &Runtime;
  // One entry per built object, and one per clock text.
  TMapControls &MapControls;
  TClockControls &ClockControls;
  // The picture cache and the colour schemas.
  TPictureList &PictureList;
  TColorSchemaList &ColorSchemaList;
  // One table per map, filled at the first activation and emptied by FormClose.
  TMapTables &MapTables;
  // The rows of the live-trend charts of every map.
  std::unique_ptr<TSqlQuery> &TrendControlsT;
  // The open popup maps.
  TPopupMapList &PopupMaps;
};

} // namespace tarvindo
