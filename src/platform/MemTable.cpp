#include "MemTable.h"

#include <QVarLengthArray>

#include <cmath>

namespace tarvindo {

TMemTable::TMemTable(TTableDef def, QObject *parent) : TDataSet(std::move(def), parent) {}

TMemTable::~TMemTable() = default;

namespace {

// Values equal under CompareValues hash alike: whole numbers as integers whatever their type.
size_t ValueHash(const QVariant &v) {
  if (v.isNull())
    return 0;
  switch (v.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Bool:
    return qHash(v.toLongLong());
  case QMetaType::Double: {
    const double d = v.toDouble();
    if (d == std::floor(d) && std::fabs(d) < 9e18)
      return qHash(qint64(d));
    return qHash(d);
  }
  case QMetaType::QDateTime:
    return qHash(v.toDateTime().toMSecsSinceEpoch());
  default:
    return qHash(v.toString());
  }
}

} // namespace

size_t TMemTable::KeyOf(const TIndex &ix, const TRecord &rec) const {
  size_t h = 0;
  for (int f : ix.fields)
    h = h * 1000003u ^ ValueHash(rec[f]);
  return h;
}

bool TMemTable::RecLess(const TRecord &a, quint64 seqA, const TRecord &b, quint64 seqB) const {
  for (const TSortKey &s : sort_) {
    const int c = CompareValues(a[s.field], b[s.field]);
    if (c != 0)
      return s.descending ? c > 0 : c < 0;
  }
  // equal rows in the order they came, reversed when the last sort field is descending
  return !sort_.isEmpty() && sort_.last().descending ? seqA > seqB : seqA < seqB;
}

bool TMemTable::OrderLess(int slotA, int slotB) const {
  return RecLess(slots_[slotA], seq_[slotA], slots_[slotB], seq_[slotB]);
}

int TMemTable::PositionOf(int slot) const {
  if (!posValid_) {
    posOfSlot_.assign(slots_.size(), -1);
    for (size_t p = 0; p < order_.size(); ++p)
      posOfSlot_[order_[p]] = int(p);
    posValid_ = true;
  }
  return slot < int(posOfSlot_.size()) ? posOfSlot_[slot] : -1;
}

int TMemTable::InsertIntoOrder(int slot) {
  auto it =
      std::upper_bound(order_.begin(), order_.end(), slot, [this](int a, int b) { return OrderLess(a, b); });
  const bool atEnd = it == order_.end();
  it = order_.insert(it, slot);
  const int pos = int(it - order_.begin());
  if (atEnd && posValid_) {
    if (posOfSlot_.size() < slots_.size())
      posOfSlot_.resize(slots_.size(), -1);
    posOfSlot_[slot] = pos;
  } else {
    posValid_ = false;
  }
  return pos;
}

void TMemTable::AddToIndexes(int slot) {
  for (auto &ix : indexes_)
    ix->map.emplace(KeyOf(*ix, slots_[slot]), slot);
}

void TMemTable::RemoveFromIndexes(int slot) {
  for (auto &ix : indexes_) {
    auto range = ix->map.equal_range(KeyOf(*ix, slots_[slot]));
    // equal_range of an unordered map: erase the one entry of this slot
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == slot) {
        ix->map.erase(it);
        break;
      }
  }
}

TMemTable::TIndex *TMemTable::FindIndex(const QVector<int> &fields) {
  for (auto &ix : indexes_)
    if (ix->fields == fields)
      return ix.get();
  auto ix = std::make_unique<TIndex>();
  ix->fields = fields;
  for (int slot : order_)
    ix->map.emplace(KeyOf(*ix, slots_[slot]), slot);
  indexes_.push_back(std::move(ix));
  return indexes_.back().get();
}

void TMemTable::AddIndex(const QString &fields) {
  FindIndex(FieldIndexes(fields));
}

const TRecord *TMemTable::RowAt(int pos) {
  if (pos < 0 || pos >= int(order_.size()))
    return nullptr;
  return &slots_[order_[pos]];
}

int TMemTable::DoInsertRecord(TRecord &rec) {
  const TTableDef &def = TableDef();
  for (int i = 0; i < def.fields.size(); ++i) {
    if (def.fields[i].type != TFieldType::AutoInc || def.fields[i].kind != TFieldKind::Data)
      continue;
    if (rec[i].isNull())
      rec[i] = int(nextAutoInc_++);
    else
      nextAutoInc_ = std::max(nextAutoInc_, rec[i].toLongLong() + 1);
  }
  int slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
    slots_[slot] = rec;
    seq_[slot] = nextSeq_++;
  } else {
    slot = int(slots_.size());
    slots_.push_back(rec);
    seq_.push_back(nextSeq_++);
  }
  AddToIndexes(slot);
  return InsertIntoOrder(slot);
}

int TMemTable::DoUpdateRecord(int pos, const TRecord &, TRecord &rec) {
  const int slot = order_[pos];
  TRecord &stored = slots_[slot];
  bool orderChanged = false;
  for (const TSortKey &s : sort_)
    orderChanged |= CompareValues(stored[s.field], rec[s.field]) != 0;
  bool keyChanged = false;
  for (auto &ix : indexes_)
    for (int f : ix->fields)
      keyChanged |= CompareValues(stored[f], rec[f]) != 0;
  if (keyChanged)
    RemoveFromIndexes(slot);
  if (orderChanged) {
    order_.erase(order_.begin() + pos);
    posValid_ = false;
  }
  stored = rec;
  if (keyChanged)
    AddToIndexes(slot);
  if (orderChanged)
    return InsertIntoOrder(slot);
  return pos;
}

void TMemTable::DoDeleteRecord(int pos, const TRecord &) {
  const int slot = order_[pos];
  RemoveFromIndexes(slot);
  order_.erase(order_.begin() + pos);
  posValid_ = false;
  slots_[slot] = TRecord();
  free_.push_back(slot);
}

int TMemTable::DoLocate(const QVector<int> &fields, const QVariantList &values, int options, int from) {
  if (options != 0)
    return TDataSet::DoLocate(fields, values, options, from);
  TIndex *ix = FindIndex(fields);
  const TTableDef &def = TableDef();
  QVarLengthArray<QVariant, 4> key;
  size_t h = 0; // as KeyOf computes it over the index's fields
  for (int i = 0; i < fields.size(); ++i) {
    key.append(NormalizeValue(def.fields[fields[i]].type, values[i]));
    h = h * 1000003u ^ ValueHash(key.back());
  }
  auto range = ix->map.equal_range(h);
  int best = -1;
  for (auto it = range.first; it != range.second; ++it) {
    const TRecord &r = slots_[it->second];
    bool same = true;
    for (int i = 0; same && i < fields.size(); ++i)
      same = CompareValues(r[fields[i]], key[i]) == 0;
    if (!same)
      continue;
    const int p = PositionOf(it->second);
    if (p >= from && (best < 0 || p < best))
      best = p;
  }
  return best;
}

void TMemTable::SourceChanged() {
  std::sort(order_.begin(), order_.end(), [this](int a, int b) { return OrderLess(a, b); });
  posValid_ = false;
}

void TMemTable::EmptyTable() {
  if (State() == TDataSetState::Edit || State() == TDataSetState::Insert)
    Cancel();
  slots_.clear();
  seq_.clear();
  free_.clear();
  order_.clear();
  posValid_ = false;
  for (auto &ix : indexes_)
    ix->map.clear();
  if (Active()) {
    InvalidateVisible();
    First();
    NotifyDataChanged();
  }
}

} // namespace tarvindo
