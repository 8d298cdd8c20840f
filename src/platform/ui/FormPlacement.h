// A window's placement kept in the program's ini file, one section per window: its position, and
// where asked its size and the active tab of one of its tab widgets (by the tab's object name).
#pragma once

#include <QString>

class QTabWidget;
class QTableView;
class QWidget;

namespace tarvindo {

class TFormPlacement {
 public:
  // 'section' of the ini file; 'keepSize': the size is kept too; 'pages' (may be null): the tab
  // widget whose active tab is kept.
  explicit TFormPlacement(QString section, bool keepSize = true, QTabWidget *pages = nullptr)
      : section(std::move(section)), keepSize(keepSize), pages(pages) {}

  // Puts 'w' where it was last stored; nothing for what was never stored.
  void Restore(QWidget *w) const;
  // Stores where 'w' is now.
  void Save(const QWidget *w) const;

 private:
  QString section;
  bool keepSize;
  QTabWidget *pages;
};

// The column widths of a grid, kept in 'section' of the ini file under the grid's object name
// followed by ".Widths", as whole numbers separated by commas. A stored list that does not name
// every column with a sensible width is left alone: the grid keeps the widths it has.
void RestoreColumnWidths(QTableView *view, const QString &section);
void SaveColumnWidths(const QTableView *view, const QString &section);

} // namespace tarvindo
