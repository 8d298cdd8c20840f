// The rows of Controls that a map page is built from and refreshed by, read once and kept in
// memory. Widget-free.
#pragma once

#include "MemTable.h"

#include <QVariantList>

namespace tarvindo {

class TConnection;

// The field list of the Controls table as the data module declares it.
const TTableDef &ControlsTableDef();

// Rows of Controls read by one statement, in the order it gives them. A post writes the changed
// columns back to the Controls row with the same ID, so that a builder completes its row in the
// project (an empty Width, a repair) as on the data module's own table; the rows do not move, so
// a walk over them goes on where it was. Appending and deleting are refused.
class TControlRows : public TMemTable {
 public:
  // 'connection' is the project's, or nullptr, and then Load fails.
  explicit TControlRows(TConnection *connection, QObject *parent = nullptr);

  // Reads the rows of 'sql' with the values 'params' bound in order: afterwards the dataset is open
  // on the first row. Throws EDatabaseError; the dataset is then closed and empty.
  void Load(const QString &sql, const QVariantList &params);

  // The values of row 'row' (0 .. RecordCount() - 1) in the order of the field list.
  const TRecord &Record(int row);
  // Row 'row' takes 'values' in memory only: the copy of a row that was changed elsewhere.
  void StoreRecord(int row, const TRecord &values);
  TConnection *Connection() const { return connection_; }

 protected:
  int DoInsertRecord(TRecord &rec) override;
  int DoUpdateRecord(int pos, const TRecord &old, TRecord &rec) override;
  void DoDeleteRecord(int pos, const TRecord &rec) override;

 private:
  TConnection *connection_;
};

} // namespace tarvindo
