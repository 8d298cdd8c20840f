// The data module's column rules of two tables the screens read: a resolution row's size follows
// its text, and a colour schema's change-over points follow its number of base colours.
#pragma once

#include "DmStartUp.h"

#include <functional>

namespace tarvindo {

class TDataSet;
class TDm;

// FelbontasT's Felbontas changed: a text "WxH" (lower-case x) sets Width to W minus two sizing
// frames and Height to H minus the caption and 91 pixels of menu, tool bar and tabs. A text
// without "x" changes nothing; a part that is no whole number throws EDatabaseError.
void FelbontasFelbontasChange(TDataSet &felbontas, const TFrameMetrics &metrics);

// ColorSchemaT's MaxColors changed to n, while its row is edited or inserted: Exchange1 to
// Exchange(n-1) (Exchange8 at most) are spread evenly up to 100, to one decimal; the others keep
// their values. Nothing while the row is browsed.
void ColorSchemaMaxColorsChange(TDataSet &colorSchema);

// Attaches both as the columns' change handlers; 'metrics' is asked at each change (empty: the
// defaults of TFrameMetrics).
void AttachScreenTableHandlers(TDm &dm, std::function<TFrameMetrics()> metrics);

} // namespace tarvindo
