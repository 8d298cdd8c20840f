// The per-map rows of the screen refresh (TMapTable) and their list. Widget-free.
#pragma once

#include "CalcHandle.h"
#include "ControlKey.h"
#include "ControlRows.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <array>
#include <memory>
#include <vector>

namespace tarvindo {

class TConnection;
class TVar;

// The three variables a colour bar takes its red, green and blue from (the first one its value
// expression names and the next two of its block), kept while the variables' Generation stays.
struct TColorBarVars {
  bool Known = false;
  quint64 Generation = 0;
  std::array<TVar *, 3> Vars{};
};

// The rows of one map's objects and of the objects shown on every page, as the refresh of the
// map's pages walks them: read into memory once, each with its object's key and one expression
// handle per expression column, so that a refresh runs no SQL and looks up no expression by its
// text. A load that failed leaves the table closed; Open tries again.
class TMapTable : public QObject {
  Q_OBJECT

 public:
  // One row: the key of its object and the handles of its expression columns, in the order of
  // ExpressionColumns(), and what the row's refresh keeps between cycles.
  struct TRow {
    TControlKey Key;
    std::vector<TCalcHandle> Handles;
    TColorBarVars ColorBar;
    // The object the last refresh found for the row, and the page container it was found in.
    QPointer<QObject> Control;
    const QObject *ControlBox = nullptr;
  };

  // Stores the map id; reads nothing yet. 'connection' is the project's, or nullptr (a table that
  // never opens).
  TMapTable(TConnection *connection, int mapId, QObject *parent = nullptr);
  ~TMapTable() override;

  int MapID() const { return mapId_; }

  // The Controls columns the refresh evaluates as expressions.
  static const QStringList &ExpressionColumns();
  // The index of 'column' in ExpressionColumns(); -1 for another column.
  static int ExpressionIndex(const QString &column);

  // Reads the rows; throws EDatabaseError, and the table is then closed and empty.
  void Open();
  void Close();
  bool Active() const { return rows_.Active(); }
  // The statement as the reports quote it, with the map id in place.
  QString QueryText() const;

  // The rows as a dataset (for the operations that read a current row) and by index.
  TControlRows &Table() { return rows_; }
  int RowCount() const { return int(info_.size()); }
  const TRow &Row(int i) const { return info_[std::size_t(i)]; }
  TRow &Row(int i) { return info_[std::size_t(i)]; }
  const TRecord &Record(int i) { return rows_.Record(i); }
  // The index of the row with that ID; -1 when the map has none.
  int IndexOfID(int id) const { return byId_.value(id, -1); }

  // The copy of the row that 'row' is positioned on (a dataset over Controls whose row was
  // changed) takes its values; an expression column whose text changed gets a new handle. Nothing
  // when this table has no row with that ID.
  void RowChanged(TDataSet &row);

 private:
  TRow RowOf(const TRecord &record) const;

  int mapId_;
  TControlRows rows_;
  std::vector<TRow> info_;
  QHash<int, int> byId_;
  QVector<int> expressionFields_; // field index of each expression column, -1 when missing
};

// The list of per-map tables, one per map, owned by the screens (MapTables).
using TMapTables = std::vector<std::unique_ptr<TMapTable>>;

// The first table of 'tables' whose map id is 'mapId'; nullptr when none.
TMapTable *FindMapTable(const TMapTables &tables, int mapId);

} // namespace tarvindo
