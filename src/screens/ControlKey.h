// What a row of Controls calls its object and where the object lives: the component name (a kind
// prefix, "_", the row's MapID, "_" and its ID) by which the builders, the refresh and the
// designer find the object again, and the parent columns that say in which container to look.
// Widget-free.
#pragma once

#include "DataSet.h"

#include <QString>

#include <optional>

namespace tarvindo {

// The columns of a Controls row that name and place its object, with the name they give.
struct TControlKey {
  int ID = 0;
  int MapID = 0;
  QString ControlType;
  int DisplayContent = 0;
  int ControlType2 = 0;
  // Empty columns stay empty: an object without ParentID lies on the page itself, one without
  // ParentPageIndex in its parent (not on a tab of it).
  std::optional<int> ParentID;
  std::optional<int> ParentPageIndex;
  // ControlName of the row.
  QString Name;
};

// The component name of an object: by the first character of 'controlType' (the rest of the text
// does not count, as for the builders) the prefix "Cimke", "Cso", "Iv", "LED", "Alakzat",
// "Button", "Value", "BarGraph", "Image", "Gauge" or "Grafikon" (a shape by 'displayContent'),
// then "_", 'mapId', "_", 'id'. Any other type gives "Control error! Type:" + 'controlType'.
// A page control (type 1 with 'controlType2' 2) is "PageControl": the objects on its tabs name
// their container so (FindControl), and its own row has to find it by the same name.
QString ControlName(const QString &controlType, int displayContent, int mapId, int id, int controlType2 = 0);

// ControlName of the current row of a dataset over Controls.
QString ControlName(TDataSet &ControlsT);

// The key of the current row of a dataset over Controls; a column the dataset lacks counts as
// empty.
TControlKey ControlKeyOf(TDataSet &ControlsT);
// The key of a record of a dataset with the field list 'def'.
TControlKey ControlKeyOf(const TTableDef &def, const TRecord &record);

} // namespace tarvindo
