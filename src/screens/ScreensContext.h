// What the screens are built with: the runtime context below them and their run-time lists, which
// the screens own, fill and read.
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

// The screens' run-time lists. They outlive one data module's screens: the screens that follow
// (the stand-in after a data module goes, the screens over the next one) take them over.
struct TScreenLists {
  TMapControls MapControls;
  TClockControls ClockControls;
  TPictureList PictureList;
  TColorSchemaList ColorSchemaList;
  TMapTables MapTables;
  std::unique_ptr<TSqlQuery> TrendControlsT;
  TPopupMapList PopupMaps;
};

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

inline TScreensContext ScreensContextOver(TRuntimeContext &runtime, TScreenLists &lists) {
  return {
      runtime,         lists.MapControls,    lists.ClockControls, lists.PictureList, lists.ColorSchemaList,
      lists.MapTables, lists.TrendControlsT, lists.PopupMaps};
}

} // namespace tarvindo
