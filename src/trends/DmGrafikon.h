// The data module's handlers of the chart pages (GrafikonT) and their lines (GrafikonLinesT): the
// defaults of a new page and a new line, the page name unique among new pages, the tab rebuild
// asked for after a page changes, and the display name of a line's variable.
#pragma once

#include <QString>

#include <functional>

namespace tarvindo {

class TDataSet;
class TDm;

// What the chart tables' handlers call above the data module; may stay empty.
struct TGrafikonTableHooks {
  // A page was posted under another name or deleted: the tabs are to be rebuilt once the table
  // browses again (the main window posts WM_ChartTabsChanged to itself).
  std::function<void()> ChartTabsChanged;
};

// Default colours of the lines of a chart page, by the number of lines the page has (mod 10).
extern const int kGrafikonLineColors[10];

// Attaches the before/after insert, before edit, before/after post and after delete handlers of
// GrafikonT and GrafikonLinesT, and the calculation of the lines' ValueName. A new page whose name
// another page has (without regard to case, accented letters included) is refused silently
// (EAbort) and stays in insert state.
void AttachGrafikonHandlers(TDm &dm, TGrafikonTableHooks hooks);

// The display name of the saved variable under the cursor of 'savedVar' (a dataset over
// ValuesSets): its LongName, or when that is empty its Block and "." (only with a block) and its
// ValueName.
QString SavedFieldsTLongNameGetText(TDataSet &savedVar);

// The display name of the saved variable 'valueId' found in SavedFieldsT without moving it; empty
// when the table is closed or holds no such variable.
QString SavedVarDisplayName(TDm &dm, int valueId);

// Moves GrafikonT to the page of tab 'tabIndex': the tabIndex-th page (from 0, in the table's
// order) whose OnlyTreeRoot is not set. False when there is no such page (the cursor is then
// past the end).
bool LocateGrafikonTab(TDataSet &grafikon, int tabIndex);

} // namespace tarvindo
