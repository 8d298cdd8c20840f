// A grid on paper: the captions of its shown columns, then its rows in their colours, page after
// page, the columns as wide as on the screen, narrowed together when they would not fit.
#pragma once

class QPrinter;
class QTableView;

namespace tarvindo {

// Prints every row of 'grid' in its model's order on 'printer' (its page layout as set).
void PrintGrid(QPrinter &printer, const QTableView &grid);

} // namespace tarvindo
