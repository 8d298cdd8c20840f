// TMemTable: a dataset kept in memory (code-to-text tables, current values, dialog tables).
// Rows live in a vector; the sort order is a vector of row slots; Locate on a field set uses a
// keyed index built on first use and kept up to date by every change, so a hot table updated each
// cycle stays cheap to search.
#pragma once

#include "DataSet.h"

#include <unordered_map>

namespace tarvindo {

class TMemTable : public TDataSet {
  Q_OBJECT

 public:
  explicit TMemTable(TTableDef def, QObject *parent = nullptr);
  ~TMemTable() override;

  // Removes every row (the dataset stays open). Rows are kept over Close/Open.
  void EmptyTable();
  // Builds a keyed index on 'fields' now rather than at the first Locate on them.
  void AddIndex(const QString &fields);

 protected:
  void DoOpen() override {}
  void DoClose() override {}
  void DoRefresh() override {}
  const TRecord *RowAt(int pos) override;
  int SourceRowCount() override { return int(order_.size()); }
  int DoInsertRecord(TRecord &rec) override;
  int DoUpdateRecord(int pos, const TRecord &old, TRecord &rec) override;
  void DoDeleteRecord(int pos, const TRecord &rec) override;
  int DoLocate(const QVector<int> &fields, const QVariantList &values, int options, int from) override;
  void SourceChanged() override;

 private:
  // A keyed index: hash of the key values -> row slots; candidates are checked value by value.
  struct TIndex {
    QVector<int> fields;
    std::unordered_multimap<size_t, int> map;
  };
  size_t KeyOf(const TIndex &ix, const TRecord &rec) const;
  bool OrderLess(int slotA, int slotB) const;
  bool RecLess(const TRecord &a, quint64 seqA, const TRecord &b, quint64 seqB) const;
  int PositionOf(int slot) const;
  int InsertIntoOrder(int slot);
  void RemoveFromIndexes(int slot);
  void AddToIndexes(int slot);
  TIndex *FindIndex(const QVector<int> &fields);

  std::vector<TRecord> slots_;
  std::vector<quint64> seq_;
  std::vector<int> free_;
  std::vector<int> order_;
  // Position of each slot in order_, rebuilt after a change that moves rows (appends keep it).
  mutable std::vector<int> posOfSlot_;
  mutable bool posValid_ = false;
  std::vector<std::unique_ptr<TIndex>> indexes_;
  quint64 nextSeq_ = 1;
  qint64 nextAutoInc_ = 1;
};

} // namespace tarvindo
