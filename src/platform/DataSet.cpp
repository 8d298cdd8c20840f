#include "DataSet.h"

#include "CaseFold.h"
#include "DataFilter.h"
#include "DisplayFormat.h"

#include <QLocale>

#include <cmath>

namespace tarvindo {

// ---------------------------------------------------------------- definitions

int TTableDef::IndexOf(const QString &fieldName) const {
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

const TFieldDef *TTableDef::Find(const QString &fieldName) const {
  const int i = IndexOf(fieldName);
  return i < 0 ? nullptr : &fields[i];
}

namespace {

inline char16_t FoldChar(char16_t c) {
  if (c < 0x80)
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  return QChar(c).toCaseFolded().unicode();
}

template <typename Ch> size_t NameHash(const Ch *chars, qsizetype n) {
  size_t h = 1469598103934665603ull;
  for (qsizetype k = 0; k < n; ++k) {
    h ^= FoldChar(char16_t(static_cast<std::make_unsigned_t<Ch>>(chars[k])));
    h *= 1099511628211ull;
  }
  return h;
}

} // namespace

// ---------------------------------------------------------------- TField

const TFieldDef &TField::Def() const {
  return owner_->def_.fields[index_];
}

bool TField::IsNull() const {
  const QVariant &raw = owner_->RawValue(index_);
  if (raw.isNull())
    return true;
  if (raw.metaType().id() == QMetaType::QString && Def().type == TFieldType::DateTime)
    return AsVariant().isNull();
  return false;
}

QVariant TField::AsVariant() const {
  return owner_->FieldValue(index_);
}

QString TField::AsString() const {
  const QVariant &raw = owner_->RawValue(index_);
  if (raw.metaType().id() == QMetaType::QString && Def().type != TFieldType::DateTime &&
      Def().type != TFieldType::Boolean)
    return raw.toString();
  const QVariant v = owner_->FieldValue(index_);
  if (v.metaType().id() == QMetaType::QDateTime)
    return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (v.metaType().id() == QMetaType::Double)
    return QString::number(v.toDouble(), 'g', 15);
  if (v.metaType().id() == QMetaType::Bool)
    return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  return v.toString();
}

int TField::AsInteger() const {
  const QVariant &raw = owner_->RawValue(index_);
  switch (raw.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::LongLong:
    return raw.toInt();
  default:
    break;
  }
  const QVariant v = owner_->FieldValue(index_);
  if (v.metaType().id() == QMetaType::Double)
    return int(std::llround(v.toDouble()));
  return v.toInt();
}

qint64 TField::AsLargeInt() const {
  const QVariant v = owner_->FieldValue(index_);
  if (v.metaType().id() == QMetaType::Double)
    return std::llround(v.toDouble());
  return v.toLongLong();
}

double TField::AsFloat() const {
  const QVariant &raw = owner_->RawValue(index_);
  if (raw.metaType().id() == QMetaType::Double)
    return raw.toDouble();
  return owner_->FieldValue(index_).toDouble();
}

bool TField::AsBoolean() const {
  const QVariant &raw = owner_->RawValue(index_);
  if (raw.metaType().id() == QMetaType::Bool)
    return raw.toBool();
  if (Def().type == TFieldType::Boolean)
    return owner_->FieldValue(index_).toBool();
  return NormalizeValue(TFieldType::Boolean, raw).toBool();
}

QDateTime TField::AsDateTime() const {
  if (Def().type == TFieldType::DateTime)
    return owner_->FieldValue(index_).toDateTime();
  return NormalizeValue(TFieldType::DateTime, owner_->RawValue(index_)).toDateTime();
}

QByteArray TField::AsBytes() const {
  return owner_->FieldValue(index_).toByteArray();
}

QString TField::DisplayText() const {
  const QVariant v = owner_->FieldValue(index_);
  const QString &fmt = Def().displayFormat;
  if (v.isNull())
    return QString();
  if (!fmt.isEmpty()) {
    if (v.metaType().id() == QMetaType::QDateTime)
      return v.toDateTime().toString(fmt);
    if (Def().type == TFieldType::Float || Def().type == TFieldType::Integer)
      return FormatNumber(v.toDouble(), fmt);
  }
  return AsString();
}

namespace {

// A field as a user knows it from the grid's header: its label, else its name.
QString ShownName(const TFieldDef &d) {
  return d.label.isEmpty() ? d.name : d.label;
}

} // namespace

void TField::SetValue(const QVariant &v) {
  TDataSet &ds = *owner_;
  const TFieldDef &d = Def();
  if (ds.state_ == TDataSetState::CalcFields) {
    if (d.kind == TFieldKind::Data)
      throw EDatabaseError(QStringLiteral("A(z) '%1' mező nem módosítható").arg(ShownName(d)));
    (*ds.calcTarget_)[index_] = NormalizeValue(d.type, v);
    ds.CurrentChanged();
    return;
  }
  if (ds.state_ != TDataSetState::Edit && ds.state_ != TDataSetState::Insert)
    throw EDatabaseError(
        QStringLiteral("%1: az adathalmaz nincs szerkesztés vagy beszúrás alatt").arg(ds.Name()));
  const QVariant nv = NormalizeValue(d.type, v);
  if (!v.isNull() && nv.isNull())
    throw EDatabaseError(
        QStringLiteral("'%1' nem érvényes érték a(z) '%2' mezőben").arg(v.toString(), ShownName(d)));
  const QVariant before = ds.current_[index_];
  if (d.IsString() && d.kind == TFieldKind::Data && nv.toString().size() > d.StringSize())
    ds.current_[index_] = nv.toString().left(d.StringSize());
  else
    ds.current_[index_] = nv;
  ds.CurrentChanged();
  if (const auto at = ds.onChange_.constFind(index_);
      at != ds.onChange_.cend() &&
      (before.isNull() != ds.current_[index_].isNull() || CompareValues(before, ds.current_[index_]) != 0)) {
    // A copy: the handler may replace itself.
    const TDataSet::TFieldChange handler = *at;
    handler(ds);
  }
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(TTableDef def, QObject *parent) : QObject(parent), def_(std::move(def)) {
  BuildFieldObjects();
}

TDataSet::~TDataSet() = default;

void TDataSet::SetTableDef(TTableDef def) {
  if (Active())
    throw EDatabaseError(
        QStringLiteral("%1: nyitott adathalmazon ez a művelet nem végezhető el").arg(Name()));
  def_ = std::move(def);
  BuildFieldObjects();
  if (!sortText_.isEmpty())
    SetIndexFieldNames(sortText_);
}

void TDataSet::BuildFieldObjects() {
  fields_.clear();
  locateFieldsText_.clear();
  hasCalc_ = hasLookup_ = false;
  for (int i = 0; i < def_.fields.size(); ++i) {
    fields_.push_back(std::make_unique<TField>(this, i));
    hasCalc_ |= def_.fields[i].kind == TFieldKind::Calculated;
    hasLookup_ |= def_.fields[i].kind == TFieldKind::Lookup;
  }
  current_ = TRecord(def_.fields.size());
  typed_ = TRecord(def_.fields.size());
  typedAt_.assign(size_t(def_.fields.size()), 0);
  CurrentChanged();
  size_t cap = 8;
  while (cap < size_t(def_.fields.size()) * 2)
    cap *= 2;
  nameSlots_.assign(cap, -1);
  nameCache_.fill(TNameCacheEntry{});
  namesUtf8_.clear();
  for (const TFieldDef &f : def_.fields)
    namesUtf8_.push_back(f.name.toUtf8());
  for (int i = 0; i < def_.fields.size(); ++i) {
    const QString &n = def_.fields[i].name;
    if (FindFieldIndex(n.utf16(), n.size()) >= 0)
      continue; // a second field of the same name is never found by name
    size_t h = NameHash(n.utf16(), n.size()) & (cap - 1);
    while (nameSlots_[h] >= 0)
      h = (h + 1) & (cap - 1);
    nameSlots_[h] = i;
  }
}

template <typename Ch> int TDataSet::FindFieldIndex(const Ch *chars, qsizetype n) const {
  if (nameSlots_.empty())
    return -1;
  const size_t mask = nameSlots_.size() - 1;
  for (size_t h = NameHash(chars, n) & mask;; h = (h + 1) & mask) {
    const int i = nameSlots_[h];
    if (i < 0)
      return -1;
    const QString &cand = def_.fields[i].name;
    if (cand.size() != n)
      continue;
    const ushort *c = cand.utf16();
    qsizetype k = 0;
    while (k < n &&
           FoldChar(char16_t(static_cast<std::make_unsigned_t<Ch>>(chars[k]))) == FoldChar(char16_t(c[k])))
      ++k;
    if (k == n)
      return i;
  }
}

TField *TDataSet::FindField(QStringView name) {
  const int i = FindFieldIndex(name.utf16(), name.size());
  return i < 0 ? nullptr : fields_[i].get();
}

TField *TDataSet::FindField(const char *name) {
  // A prime count of slots: literals of one function lie close together, and any that lie within
  // that many bytes of each other take different slots.
  TNameCacheEntry &hit = nameCache_[reinterpret_cast<quintptr>(name) % nameCache_.size()];
  if (hit.name == name && qstrcmp(namesUtf8_[hit.field].constData(), name) == 0)
    return fields_[hit.field].get();
  const qsizetype n = qsizetype(qstrlen(name));
  for (qsizetype k = 0; k < n; ++k)
    if (static_cast<unsigned char>(name[k]) >= 0x80) // UTF-8 beyond ASCII
      return FindField(QString::fromUtf8(name, n));
  const int i = FindFieldIndex(name, n);
  if (i < 0)
    return nullptr;
  if (qstrcmp(namesUtf8_[i].constData(), name) == 0) // cache exact spellings only
    hit = {name, i};
  return fields_[i].get();
}

TField &TDataSet::FieldByName(QStringView name) {
  if (TField *f = FindField(name))
    return *f;
  throw EDatabaseError(QStringLiteral("%1: nincs '%2' nevű mező").arg(Name(), name.toString()));
}

TField &TDataSet::FieldByName(const char *name) {
  if (TField *f = FindField(name))
    return *f;
  throw EDatabaseError(QStringLiteral("%1: nincs '%2' nevű mező").arg(Name(), QString::fromUtf8(name)));
}

QVariant TDataSet::FieldValue(int i) const {
  if (calcTarget_) {
    const QVariant &v = (*calcTarget_)[i];
    return v.isNull() ? QVariant() : NormalizeValue(def_.fields[i].type, v);
  }
  // Converted once per record and field: a walk that reads a date-time stored as text twice
  // parses it once.
  if (typedAt_[size_t(i)] != currentSerial_) {
    const QVariant &v = current_[i];
    typed_[i] = v.isNull() ? QVariant() : NormalizeValue(def_.fields[i].type, v);
    typedAt_[size_t(i)] = currentSerial_;
  }
  return typed_[i];
}

QVector<int> TDataSet::FieldIndexes(const QString &names) const {
  QVector<int> out;
  for (const QString &n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const int i = def_.IndexOf(n.trimmed());
    if (i < 0)
      throw EDatabaseError(QStringLiteral("%1: nincs '%2' nevű mező").arg(Name(), n.trimmed()));
    out.append(i);
  }
  return out;
}

void TDataSet::CheckActive() const {
  if (!Active())
    throw EDatabaseError(QStringLiteral("%1: zárt adathalmazon ez a művelet nem végezhető el").arg(Name()));
}

void TDataSet::SetState(TDataSetState s) {
  if (state_ == s)
    return;
  state_ = s;
  emit StateChanged();
}

void TDataSet::Open() {
  if (Active())
    return;
  ReadMasterValues();
  DoOpen();
  InvalidateVisible();
  SetState(TDataSetState::Browse);
  const int p = ScanForward(0);
  LoadCurrent(p);
  eof_ = bof_ = p < 0;
  if (AfterOpen)
    AfterOpen(*this);
  NotifyDataChanged();
  if (p >= 0)
    AfterScrollNotify();
}

void TDataSet::Close() {
  if (!Active())
    return;
  if (BeforeClose)
    BeforeClose(*this);
  DoClose();
  state_ = TDataSetState::Inactive;
  pos_ = -1;
  eof_ = bof_ = true;
  current_ = TRecord(def_.fields.size());
  CurrentChanged();
  InvalidateVisible();
  emit StateChanged();
  NotifyDataChanged();
  if (AfterClose)
    AfterClose(*this);
}

void TDataSet::SetOnGetText(const QString &fieldName, TGetText handler) {
  const int i = def_.IndexOf(fieldName);
  if (i < 0)
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name(), fieldName));
  if (handler)
    getText_.insert(i, std::move(handler));
  else
    getText_.remove(i);
}

void TDataSet::SetOnChange(const QString &fieldName, TFieldChange handler) {
  const int i = def_.IndexOf(fieldName);
  if (i < 0)
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name(), fieldName));
  if (handler)
    onChange_.insert(i, std::move(handler));
  else
    onChange_.remove(i);
}

const TDataSet::TGetText *TDataSet::OnGetText(int field) const {
  const auto at = getText_.constFind(field);
  return at == getText_.cend() ? nullptr : &*at;
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  const QVariant key = pos_ >= 0 ? current_[0] : QVariant();
  DoRefresh();
  InvalidateVisible();
  int p = -1;
  if (!key.isNull()) {
    p = DoLocate(QVector<int>{0}, QVariantList{key}, 0, 0);
    while (p >= 0 && !Accept(*RowAt(p)))
      p = DoLocate(QVector<int>{0}, QVariantList{key}, 0, p + 1);
  }
  if (p < 0)
    p = ScanForward(0);
  LoadCurrent(p);
  eof_ = bof_ = p < 0;
  NotifyDataChanged();
}

bool TDataSet::HasClientFilter() const {
  if (filtered_ && predicate_)
    return true;
  if (FiltersAtSource())
    return false;
  return filterTreeActive() || masterActive_;
}

bool TDataSet::Accept(const TRecord &rec) {
  if (!FiltersAtSource()) {
    if (masterActive_) {
      if (masterValues_.isEmpty())
        return false;
      for (int i = 0; i < masterFieldsOfDetail_.size(); ++i)
        if (masterValues_[i].isNull() ||
            CompareValues(
                NormalizeValue(def_.fields[masterFieldsOfDetail_[i]].type, rec[masterFieldsOfDetail_[i]]),
                masterValues_[i]) != 0)
          return false;
    }
    if (filterTreeActive() && !FilterAccepts(*filterTree_, def_, rec))
      return false;
  }
  if (filtered_ && predicate_) {
    // The predicate reads fields through the dataset: point them at this row for the call.
    TRecord tmp = rec;
    if (hasLookup_)
      ResolveLookups(tmp);
    if (hasCalc_)
      ComputeCalcFields(tmp);
    TRecord *saved = calcTarget_;
    calcTarget_ = &tmp;
    const bool ok = predicate_(*this);
    calcTarget_ = saved;
    return ok;
  }
  return true;
}

int TDataSet::ScanForward(int from) {
  const bool client = HasClientFilter();
  for (int p = std::max(from, 0);; ++p) {
    const TRecord *r = RowAt(p);
    if (!r)
      return -1;
    if (!client || Accept(*r))
      return p;
  }
}

int TDataSet::ScanBackward(int from) {
  const bool client = HasClientFilter();
  for (int p = from; p >= 0; --p) {
    const TRecord *r = RowAt(p);
    if (r && (!client || Accept(*r)))
      return p;
  }
  return -1;
}

void TDataSet::ResolveLookups(TRecord &rec) {
  for (auto it = lookupSources_.constBegin(); it != lookupSources_.constEnd(); ++it) {
    const TFieldDef &d = def_.fields[it.key()];
    TDataSet *src = it.value();
    if (!src || !src->Active()) {
      rec[it.key()] = QVariant();
      continue;
    }
    QVariantList keys;
    for (int k : FieldIndexes(d.keyFields))
      keys.append(NormalizeValue(def_.fields[k].type, rec[k]));
    bool anyNull = false;
    for (const QVariant &k : keys)
      anyNull |= k.isNull();
    rec[it.key()] = anyNull ? QVariant() : src->Lookup(d.lookupKeyFields, keys, d.lookupResultField);
  }
}

void TDataSet::ComputeCalcFields(TRecord &rec) {
  if (!OnCalcFields)
    return;
  TRecord *savedTarget = calcTarget_;
  const TDataSetState savedState = state_;
  calcTarget_ = &rec;
  state_ = TDataSetState::CalcFields;
  try {
    OnCalcFields(*this);
  } catch (...) {
    calcTarget_ = savedTarget;
    state_ = savedState;
    throw;
  }
  calcTarget_ = savedTarget;
  state_ = savedState;
}

void TDataSet::LoadCurrent(int pos) {
  pos_ = pos;
  CurrentChanged();
  if (pos < 0) {
    current_ = TRecord(def_.fields.size());
    return;
  }
  const TRecord *r = RowAt(pos);
  current_ = r ? *r : TRecord(def_.fields.size());
  if (current_.size() < def_.fields.size())
    current_.resize(def_.fields.size());
  if (hasLookup_)
    ResolveLookups(current_);
  if (hasCalc_)
    ComputeCalcFields(current_);
  CurrentChanged(); // nothing read while the record was being completed stays
}

void TDataSet::AfterScrollNotify() {
  if (AfterScroll)
    AfterScroll(*this);
  if (disableCount_ > 0)
    pendingScroll_ = true;
  else
    emit Scrolled();
}

void TDataSet::NotifyDataChanged() {
  InvalidateVisible();
  if (disableCount_ > 0)
    pendingData_ = true;
  else
    emit DataChanged();
}

void TDataSet::NotifyRowChanged(int pos) {
  if (disableCount_ > 0)
    pendingData_ = true;
  else if (visible_ || HasClientFilter())
    NotifyDataChanged();
  else
    emit RowChanged(pos);
}

void TDataSet::EnableControls() {
  if (disableCount_ > 0 && --disableCount_ == 0) {
    const bool d = pendingData_, s = pendingScroll_;
    pendingData_ = pendingScroll_ = false;
    if (d)
      NotifyDataChanged();
    if (s || d)
      emit Scrolled();
  }
}

void TDataSet::CheckBrowseMode() {
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert)
    Post();
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  const int p = ScanForward(0);
  LoadCurrent(p);
  eof_ = p < 0;
  bof_ = true;
  AfterScrollNotify();
}

void TDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  if (eof_)
    return;
  const int p = ScanForward(pos_ + 1);
  if (p < 0) {
    eof_ = true;
    return;
  }
  LoadCurrent(p);
  bof_ = false;
  AfterScrollNotify();
}

void TDataSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (bof_)
    return;
  const int p = ScanBackward(pos_ - 1);
  if (p < 0) {
    bof_ = true;
    return;
  }
  LoadCurrent(p);
  eof_ = false;
  AfterScrollNotify();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  const int p = ScanBackward(SourceRowCount() - 1);
  LoadCurrent(p);
  bof_ = p < 0;
  eof_ = true;
  AfterScrollNotify();
}

bool TDataSet::IsEmpty() {
  CheckActive();
  return ScanForward(0) < 0 && state_ != TDataSetState::Insert;
}

int TDataSet::RecordCount() {
  CheckActive();
  if (!HasClientFilter())
    return SourceRowCount();
  return VisibleRowCount();
}

bool TDataSet::MatchValues(const TRecord &rec, const QVector<int> &fields, const QVariantList &values,
                           int options) const {
  for (int i = 0; i < fields.size(); ++i) {
    const TFieldDef &d = def_.fields[fields[i]];
    const QVariant v = NormalizeValue(d.type, rec[fields[i]]);
    const QVariant want = NormalizeValue(d.type, values.value(i));
    if ((options & loPartialKey) && d.IsString() && !v.isNull() && !want.isNull()) {
      const QString text = v.toString(), prefix = want.toString();
      if ((options & loCaseInsensitive) ? !StartsWithFolded(text, prefix) : !text.startsWith(prefix))
        return false;
      continue;
    }
    if (CompareValues(v, want, (options & loCaseInsensitive) != 0) != 0)
      return false;
  }
  return true;
}

int TDataSet::DoLocate(const QVector<int> &fields, const QVariantList &values, int options, int from) {
  for (int p = from;; ++p) {
    const TRecord *r = RowAt(p);
    if (!r)
      return -1;
    if (MatchValues(*r, fields, values, options))
      return p;
  }
}

bool TDataSet::Locate(const QString &keyFields, const QVariantList &values, int options) {
  CheckActive();
  CheckBrowseMode();
  if (keyFields != locateFieldsText_) {
    locateFields_ = FieldIndexes(keyFields);
    locateFieldsText_ = keyFields;
  }
  const QVector<int> &f = locateFields_;
  if (f.size() != values.size())
    throw EDatabaseError(QStringLiteral("%1: a kereséshez mezőnként egy érték kell").arg(Name()));
  const bool client = HasClientFilter();
  int p = DoLocate(f, values, options, 0);
  while (p >= 0 && client && !Accept(*RowAt(p)))
    p = DoLocate(f, values, options, p + 1);
  if (p < 0)
    return false;
  LoadCurrent(p);
  eof_ = bof_ = false;
  AfterScrollNotify();
  return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariantList &values, const QString &resultField) {
  if (!Active())
    return QVariant();
  const QVector<int> f = FieldIndexes(keyFields);
  const int result = def_.IndexOf(resultField);
  if (result < 0 || f.size() != values.size())
    return QVariant();
  const bool client = HasClientFilter();
  int p = DoLocate(f, values, 0, 0);
  while (p >= 0 && client && !Accept(*RowAt(p)))
    p = DoLocate(f, values, 0, p + 1);
  if (p < 0)
    return QVariant();
  return NormalizeValue(def_.fields[result].type, (*RowAt(p))[result]);
}

void TDataSet::Append() {
  CheckActive();
  CheckBrowseMode();
  if (BeforeInsert)
    BeforeInsert(*this);
  old_ = current_;
  current_ = TRecord(def_.fields.size());
  CurrentChanged();
  SetState(TDataSetState::Insert);
  if (masterActive_ && masterValues_.size() == masterFieldsOfDetail_.size())
    for (int i = 0; i < masterFieldsOfDetail_.size(); ++i)
      current_[masterFieldsOfDetail_[i]] =
          NormalizeValue(def_.fields[masterFieldsOfDetail_[i]].type, masterValues_[i]);
  CurrentChanged();
  try {
    if (OnNewRecord)
      OnNewRecord(*this);
  } catch (...) {
    current_ = old_;
    CurrentChanged();
    SetState(TDataSetState::Browse);
    throw;
  }
  if (AfterInsert)
    AfterInsert(*this);
}

void TDataSet::Edit() {
  CheckActive();
  if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert)
    return;
  if (pos_ < 0) {
    Append();
    return;
  }
  if (BeforeEdit)
    BeforeEdit(*this);
  old_ = current_;
  SetState(TDataSetState::Edit);
  if (AfterEdit)
    AfterEdit(*this);
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    return;
  if (BeforePost)
    BeforePost(*this);
  bool inPlace = false;
  for (;;) {
    try {
      for (int i = 0; i < def_.fields.size(); ++i) {
        const TFieldDef &d = def_.fields[i];
        if (d.required && d.kind == TFieldKind::Data && d.type != TFieldType::AutoInc && current_[i].isNull())
          throw EDatabaseError(QStringLiteral("A(z) '%1' mezőt ki kell tölteni").arg(ShownName(d)));
      }
      TRecord rec = current_;
      for (int i = 0; i < def_.fields.size(); ++i)
        if (def_.fields[i].kind != TFieldKind::Data)
          rec[i] = QVariant();
      int p;
      inPlace = state_ == TDataSetState::Edit;
      const int before = pos_;
      if (state_ == TDataSetState::Insert)
        p = DoInsertRecord(rec);
      else
        p = DoUpdateRecord(pos_, old_, rec);
      inPlace = inPlace && p == before;
      SetState(TDataSetState::Browse);
      InvalidateVisible();
      const TRecord *at = RowAt(p);
      if (at && CompareValues((*at)[0], rec[0]) == 0) {
        LoadCurrent(p);
      } else {
        // The row no longer passes the filters: it stays current until the next move.
        pos_ = p;
        current_ = rec;
        CurrentChanged();
        if (hasLookup_)
          ResolveLookups(current_);
        if (hasCalc_)
          ComputeCalcFields(current_);
        CurrentChanged();
        inPlace = false;
      }
      eof_ = bof_ = false;
      break;
    } catch (const EDatabaseError &e) {
      TDataAction action = TDataAction::Fail;
      if (OnPostError)
        OnPostError(*this, e, action);
      if (action == TDataAction::Retry)
        continue;
      if (action == TDataAction::Abort)
        throw EAbort();
      throw;
    }
  }
  if (inPlace)
    NotifyRowChanged(pos_);
  else
    NotifyDataChanged();
  if (AfterPost)
    AfterPost(*this);
}

void TDataSet::Cancel() {
  if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
    return;
  if (BeforeCancel)
    BeforeCancel(*this);
  SetState(TDataSetState::Browse);
  LoadCurrent(pos_);
  if (AfterCancel)
    AfterCancel(*this);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == TDataSetState::Insert) {
    Cancel();
    return;
  }
  if (state_ == TDataSetState::Edit)
    Cancel();
  if (pos_ < 0)
    throw EDatabaseError(QStringLiteral("%1: üres adathalmazon ez a művelet nem végezhető el").arg(Name()));
  if (BeforeDelete)
    BeforeDelete(*this);
  const int at = pos_;
  TRecord rec = current_;
  DoDeleteRecord(at, rec);
  InvalidateVisible();
  int p = ScanForward(at);
  if (p < 0)
    p = ScanBackward(at - 1);
  LoadCurrent(p);
  eof_ = bof_ = p < 0;
  NotifyDataChanged();
  if (AfterDelete)
    AfterDelete(*this);
  AfterScrollNotify();
}

void TDataSet::SetFilter(const QString &text) {
  if (text == filterText_ && (filterTree_ || text.trimmed().isEmpty()))
    return;
  std::unique_ptr<TFilterNode> tree = ParseFilter(text, def_);
  CheckBrowseMode();
  filterText_ = text;
  filterTree_ = std::move(tree);
  if (Active() && filtered_) {
    SourceChanged();
    First();
    NotifyDataChanged();
  }
}

void TDataSet::SetFilterPredicate(std::function<bool(TDataSet &)> pred) {
  predicate_ = std::move(pred);
  if (Active() && filtered_) {
    InvalidateVisible();
    First();
    NotifyDataChanged();
  }
}

void TDataSet::SetFiltered(bool on) {
  if (on == filtered_)
    return;
  CheckBrowseMode();
  filtered_ = on;
  if (Active()) {
    if (filterTree_)
      SourceChanged();
    InvalidateVisible();
    First();
    NotifyDataChanged();
  }
}

void TDataSet::SetIndexFieldNames(const QString &fields) {
  QVector<TSortKey> keys;
  for (const QString &part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    QStringList words = part.simplified().split(QLatin1Char(' '));
    bool desc = false;
    if (words.size() == 2 && words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
      desc = true;
    else if (words.size() == 2 && words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)
      desc = false;
    else if (words.size() != 1)
      throw EDatabaseError(QStringLiteral("%1: hibás rendezési sorrend: '%2'").arg(Name(), fields));
    const int i = def_.IndexOf(words[0]);
    if (i < 0 || def_.fields[i].kind != TFieldKind::Data)
      throw EDatabaseError(QStringLiteral("%1: nincs '%2' nevű mező").arg(Name(), words[0]));
    keys.append({i, desc});
  }
  if (Active())
    CheckBrowseMode();
  sortText_ = fields;
  sort_ = keys;
  if (Active()) {
    const QVariant key = pos_ >= 0 ? current_[0] : QVariant();
    SourceChanged();
    InvalidateVisible();
    NotifyDataChanged();
    if (key.isNull() || !Locate(def_.fields[0].name, key))
      First();
  }
}

void TDataSet::ReadMasterValues() {
  masterActive_ = master_ != nullptr;
  masterValues_.clear();
  if (!master_ || !master_->Active() || master_->RecNo() < 0)
    return;
  for (int i : masterFieldsOfMaster_)
    masterValues_.append(master_->FieldValue(i));
}

void TDataSet::MasterScrolled() {
  if (!Active())
    return;
  const QVariantList before = masterValues_;
  const bool wasActive = masterActive_;
  ReadMasterValues();
  bool same = wasActive == masterActive_ && before.size() == masterValues_.size();
  for (int i = 0; same && i < before.size(); ++i)
    same = CompareValues(before[i], masterValues_[i]) == 0;
  if (same)
    return;
  CheckBrowseMode();
  SourceChanged();
  InvalidateVisible();
  const int p = ScanForward(0);
  LoadCurrent(p);
  eof_ = bof_ = p < 0;
  NotifyDataChanged();
  AfterScrollNotify();
}

void TDataSet::SetMasterSource(TDataSet *master, const QString &masterFields, const QString &detailFields) {
  // Both links to the old master go: one left would reload this detail from a dataset it no
  // longer follows.
  disconnect(masterConn_);
  disconnect(masterDataConn_);
  master_ = master;
  masterFieldsOfMaster_.clear();
  masterFieldsOfDetail_.clear();
  if (master) {
    masterFieldsOfMaster_ = master->FieldIndexes(masterFields);
    masterFieldsOfDetail_ = FieldIndexes(detailFields);
    if (masterFieldsOfMaster_.size() != masterFieldsOfDetail_.size())
      throw EDatabaseError(QStringLiteral("%1: a fő és a részletező mezőlista hossza eltér").arg(Name()));
    masterConn_ = connect(master, &TDataSet::Scrolled, this, &TDataSet::MasterScrolled);
    masterDataConn_ = connect(master, &TDataSet::DataChanged, this, &TDataSet::MasterScrolled);
  }
  if (Active()) {
    masterValues_ = QVariantList{QVariant(QStringLiteral("\x01"))}; // force a reload
    MasterScrolled();
  }
}

void TDataSet::SetLookupDataSet(const QString &fieldName, TDataSet *source) {
  const int i = def_.IndexOf(fieldName);
  if (i < 0 || def_.fields[i].kind != TFieldKind::Lookup)
    throw EDatabaseError(QStringLiteral("%1: '%2' nem kikereső mező").arg(Name(), fieldName));
  lookupSources_.insert(i, source);
  if (Active() && state_ == TDataSetState::Browse)
    LoadCurrent(pos_);
}

int TDataSet::VisibleRowCount() {
  if (!Active())
    return 0;
  if (!HasClientFilter())
    return SourceRowCount();
  if (!visible_) {
    std::vector<int> map;
    for (int p = 0;; ++p) {
      const TRecord *r = RowAt(p);
      if (!r)
        break;
      if (Accept(*r))
        map.push_back(p);
    }
    visible_ = std::move(map);
  }
  return int(visible_->size());
}

bool TDataSet::VisibleRow(int row, TRecord &out) {
  if (row < 0 || row >= VisibleRowCount())
    return false;
  const int p = visible_ ? (*visible_)[row] : row;
  if (state_ != TDataSetState::Browse && p == pos_) {
    out = current_;
    return true;
  }
  const TRecord *r = RowAt(p);
  if (!r)
    return false;
  out = *r;
  if (out.size() < def_.fields.size())
    out.resize(def_.fields.size());
  if (hasLookup_)
    ResolveLookups(out);
  if (hasCalc_)
    ComputeCalcFields(out);
  return true;
}

int TDataSet::VisibleRowOfCurrent() {
  if (pos_ < 0)
    return -1;
  if (!HasClientFilter())
    return pos_;
  VisibleRowCount();
  auto it = std::lower_bound(visible_->begin(), visible_->end(), pos_);
  return it != visible_->end() && *it == pos_ ? int(it - visible_->begin()) : -1;
}

void TDataSet::MoveToVisibleRow(int row) {
  CheckActive();
  CheckBrowseMode();
  if (row < 0 || row >= VisibleRowCount())
    return;
  const int p = visible_ ? (*visible_)[row] : row;
  if (p == pos_)
    return;
  LoadCurrent(p);
  eof_ = bof_ = false;
  AfterScrollNotify();
}

void PostOrCancel(TDataSet &table) {
  try {
    table.Post();
  } catch (...) {
    table.Cancel();
    throw;
  }
}

} // namespace tarvindo
