#include "Vars.h"

#include "AddressSpace.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "PlcDecode.h"
#include "Rounding.h"
#include "ValueFormat.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace tarvindo {

namespace {

enum : int {
  vtBit = 1,
  vtWord = 2,
  vtSWord = 3,
  vtDWord = 4,
  vtSDWord = 5,
  vtQWord = 6,
  vtSQWord = 7,
  vtSingle = 8,
  vtDouble = 9,
  vtString = 10,
  vtBit32 = 11
};

bool IsBitType(int vType) {
  return vType == vtBit || vType == vtBit32;
}

// The least and greatest raw value of a PLC type; nothing for Single, Double, String and
// unknown types.
std::optional<double> TypeMinimum(int vType) {
  switch (vType) {
  case vtBit:
  case vtWord:
  case vtDWord:
  case vtQWord:
  case vtBit32:
    return 0.0;
  case vtSWord:
    return -32768.0;
  case vtSDWord:
    return -2147483648.0;
  case vtSQWord:
    return -9223372036854775808.0;
  default:
    return std::nullopt;
  }
}

std::optional<double> TypeMaximum(int vType) {
  switch (vType) {
  case vtBit:
  case vtBit32:
    return 1.0;
  case vtWord:
    return 65535.0;
  case vtSWord:
    return 32767.0;
  case vtDWord:
    return 4294967295.0;
  case vtSDWord:
    return 2147483647.0;
  case vtQWord:
    return 18446744073709551615.0;
  case vtSQWord:
    return 9223372036854775807.0;
  default:
    return std::nullopt;
  }
}

bool IsFloatingOrString(int vType) {
  return vType == vtSingle || vType == vtDouble || vType == vtString;
}

// Order of the own items: PLC, address space, address, bit, then full name.
bool AddressLess(const TVar *a, const TVar *b) {
  if (a->PlcID != b->PlcID)
    return a->PlcID < b->PlcID;
  if (a->FCode != b->FCode)
    return a->FCode < b->FCode;
  if (a->FWordNo != b->FWordNo)
    return a->FWordNo < b->FWordNo;
  if (a->BitNo != b->BitNo)
    return a->BitNo < b->BitNo;
  return CompareTextAscii(a->VarName(), b->VarName()) < 0;
}

bool IdLess(const TVar *a, const TVar *b) {
  return a->ID < b->ID;
}

bool NameLess(const TVar *a, const TVar *b) {
  const int c = CompareTextAscii(a->Block, b->Block);
  if (c != 0)
    return c < 0;
  return CompareTextAscii(a->VarName(), b->VarName()) < 0;
}

IVarsHost &HostOrThrow(TVars *owner) {
  if (!owner || !owner->Host())
    throw std::logic_error("a határérték képlete nem számolható: nincs képletkezelő");
  return *owner->Host();
}

} // namespace

int CompareTextAscii(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t ca = a[i].unicode();
    char16_t cb = b[i].unicode();
    if (ca >= u'a' && ca <= u'z')
      ca = char16_t(ca - 32);
    if (cb >= u'a' && cb <= u'z')
      cb = char16_t(cb - 32);
    if (ca != cb)
      return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size())
    return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool AddMessageOnce(QString &list, const QString &message) {
  if (message.isEmpty())
    return false;
  const QLatin1StringView sep("; ");
  const bool present = list == message || list.startsWith(message + sep) || list.endsWith(sep + message) ||
                       list.contains(sep + message + sep);
  if (present)
    return false;
  if (!list.isEmpty())
    list += sep;
  list += message;
  return true;
}

QString TVarValue::ToText() const {
  switch (kind) {
  case vkNumber:
    return FloatToStrDot(number);
  case vkText:
    return text;
  default:
    return QString();
  }
}

bool TVarValue::operator==(const TVarValue &o) const {
  if (kind != o.kind)
    return false;
  if (kind == vkNumber)
    return number == o.number;
  if (kind == vkText)
    return text == o.text;
  return true;
}

QDateTime ZeroDateTime() {
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// ---------------------------------------------------------------------------------------------
// TVar

TVar::TVar(const TVarFields &f) {
  Assign(f);
  CalcError = false;
  PlcError = false;
  LifeSignError = false;
  LifeSignErrors = 0;
  LastSavedTime = ZeroDateTime();
  LastSameValueTime = ZeroDateTime();
}

void TVar::Assign(const TVarFields &f) {
  ID = f.ID;
  PlcID = f.PlcID;
  Block = f.Block;
  ValueName = f.ValueName;
  VType = f.TypeI;
  FCode = f.FCode;
  FWordNo = f.WordNo;
  // A missing or negative write address means "write where it is read".
  FWrAddr = (!f.WrAddr || *f.WrAddr < 0) ? f.WordNo : *f.WrAddr;
  BitNo = IsBitType(f.TypeI) ? f.BitNo : -1;
  Scale = f.Scale;
  SaveFlag = f.SaveFlag;
  FLongName = f.LongName;
  Expression = f.Expression.trimmed();
  WriteToPlc = f.WriteToPlc;
  MDHalf = f.MDHalf;
  LifeSign = f.LifeSign;
  SaveLinkId1 = f.SaveLinkId1;
  SaveLinkId2 = f.SaveLinkId2;
  SaveLinkId3 = f.SaveLinkId3;
  Minimum = f.Minimum;
  Maximum = f.Maximum;
  Prefix = f.Prefix;
  Suffix = f.Suffix;
  FVarType = f.VarType;
  Decimals = f.Decimals;
  ReadOnly = f.ReadOnly;
  Rights = f.Rights;
  VSize = f.VSize;
  ModbusWordNo = PlcAddressOf(FCode, FWordNo, f.MDHalf);
  WrModbusWordNo = PlcAddressOf(FCode, FWrAddr, f.MDHalf);
}

QString TVar::VarName() const {
  if (Block.isEmpty())
    return ValueName;
  return Block + QLatin1Char('.') + ValueName;
}

double TVar::AsDouble() const {
  switch (Value.Kind()) {
  case TVarValue::vkNumber:
    return Value.Number();
  case TVarValue::vkText: {
    bool ok = false;
    const double d = Value.Text().trimmed().toDouble(&ok);
    if (!ok)
      throw TVarConvertError(("'" + Value.Text() + "' nem szám (" + VarName() + ")").toStdString());
    return d;
  }
  default:
    return 0;
  }
}

qint64 TVar::AsInteger() const {
  if (Value.IsNull())
    return -1;
  const double r = RoundHalfEven(AsDouble());
  // 2^63 is exactly representable; anything from there up does not fit.
  if (!std::isfinite(r) || r >= 9223372036854775808.0 || r < -9223372036854775808.0)
    throw TVarConvertError(
        ("'" + Value.ToText() + "' nem alakítható egész számmá (" + VarName() + ")").toStdString());
  return static_cast<qint64>(r);
}

QString TVar::Info() const {
  static const QString crlf = QStringLiteral("\r\n");
  QString s;
  // The spaces only writes use have no name: a variable cannot live there.
  if (const TAddressSpace *space = AddressSpaceOf(FCode); space && *space->Name)
    s = crlf + QString::fromLatin1(space->Name);
  else
    s = QStringLiteral(" FCODE HIBA!");
  s += QString::number(FWordNo);
  if (IsBitType(VType))
    s += QLatin1Char('.') + QString::number(BitNo);
  if (Scale != 1)
    s += crlf + FloatToStrDot(Scale);
  static const char *const typeNames[] = {"",      "Bit",    "Word",   "SWord",  "DWord",  "SDWord",
                                          "QWord", "SQWord", "Single", "Double", "String", "Bit32"};
  s += crlf;
  if (VType >= 1 && VType <= 11)
    s += QLatin1String(typeNames[VType]);
  static const QString saveModes[] = {
      QStringLiteral("Minden változást"),  QStringLiteral("Percenként"),
      QStringLiteral("2 Percenként"),      QStringLiteral("5 Percenként"),
      QStringLiteral("10 Percenként"),     QStringLiteral("15 Percenként"),
      QStringLiteral("30 Percenként"),     QStringLiteral("Óránként"),
      QStringLiteral("2 óránként"),        QStringLiteral("3 óránként"),
      QStringLiteral("6 óránként"),        QStringLiteral("12 óránként"),
      QStringLiteral("Naponta 6-kor"),     QStringLiteral("Naponta 8-kor"),
      QStringLiteral("Naponta 12 órakor"), QStringLiteral("Naponta éjfélkor")};
  s += crlf;
  if (SaveFlag == -1)
    s += QStringLiteral("Nincs mentés");
  else if (SaveFlag >= 0 && SaveFlag <= 15)
    s += saveModes[SaveFlag];
  return s;
}

TVarValue TVar::Min() const {
  try {
    if (!Minimum.isEmpty()) {
      QString unknown;
      return HostOrThrow(owner).CalcValueOf(Minimum, LongName(), Minimum, unknown);
    }
    const int vt = VarType();
    if (vt >= -5 && vt <= -1) {
      if (IsFloatingOrString(VType))
        return TVarValue::Null();
      const std::optional<double> m = TypeMinimum(VType);
      return m ? TVarValue(*m * Scale) : TVarValue();
    }
    if (vt >= 0 && vt <= 14)
      return 0.0;
    return TVarValue();
  } catch (...) {
    return TVarValue::Null();
  }
}

TVarValue TVar::Max() const {
  if (!Maximum.isEmpty()) {
    QString unknown;
    return HostOrThrow(owner).CalcValueOf(Maximum, LongName(), Maximum, unknown);
  }
  const int vt = VarType();
  if (vt >= -5 && vt <= -1) {
    if (IsFloatingOrString(VType))
      return TVarValue::Null();
    const std::optional<double> m = TypeMaximum(VType);
    return m ? TVarValue(*m * Scale) : TVarValue();
  }
  // Time and date formats: each the last time or day in its own encoding.
  if (const std::optional<double> m = PackedFormatMaximum(vt))
    return *m;
  if (vt == 9 || vt == 10)
    return 255.0;
  if (vt == 11 || vt == 12)
    return 65535.0;
  if (vt == 13 || vt == 14)
    return 4294967295.0;
  return TVarValue();
}

int TVar::Size() const {
  switch (VType) {
  case vtDWord:
  case vtSDWord:
  case vtSingle:
    return 2;
  case vtQWord:
  case vtSQWord:
  case vtDouble:
    return 4;
  case vtString:
    // VSize counts characters, two to a register, as the read blocks and the decoding take it.
    return VarSizeInRegisters(VType, VSize);
  default:
    return 1;
  }
}

void TVar::WriteVarToPlc(double newValue) {
  Value = newValue;
  if (owner && owner->Host())
    owner->Host()->WriteVarToPlc(*this, newValue);
}

void TVar::ResetSavedData(QSqlDatabase &db) {
  if (SaveFlag < 0)
    return;
  try {
    // Only the table name is built, and only from the integer id.
    const QString table = QStringLiteral("saved") + QString::number(ID);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select idopont, avalue from ") + table +
                QStringLiteral(" where ID= (Select max(ID) from ") + table + QStringLiteral(")")))
      return;
    TVarValue value = TVarValue::Null();
    QDateTime time = ZeroDateTime();
    if (q.next()) {
      const QVariant a = q.value(1);
      if (!a.isNull()) {
        bool ok = false;
        const double d = a.toDouble(&ok);
        value = ok ? TVarValue(d) : TVarValue(a.toString());
      }
      const QVariant t = q.value(0);
      if (!t.isNull()) {
        if (t.metaType().id() == QMetaType::QDateTime) {
          time = t.toDateTime();
        } else {
          const QString text = t.toString();
          time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
          if (!time.isValid())
            time = QDateTime::fromString(text, Qt::ISODateWithMs);
          if (!time.isValid())
            return;
        }
      }
    }
    LastSavedValue = value;
    LastSavedTime = time;
    LastSameValueTime = time;
  } catch (...) {
    // A saved table that cannot be read leaves the variable as a new one starts: nothing saved yet.
  }
}

// ---------------------------------------------------------------------------------------------
// TVars

TVars::TVars() = default;

TVars::~TVars() = default;

void TVars::Sort() {
  std::vector<TVar *> order;
  order.reserve(items.size());
  for (auto &v : items)
    order.push_back(v.get());
  std::stable_sort(order.begin(), order.end(), AddressLess);
  // Reorder the owners without freeing anything.
  std::vector<std::unique_ptr<TVar>> sorted;
  sorted.reserve(items.size());
  for (auto &v : items)
    v.release();
  for (TVar *v : order)
    sorted.emplace_back(v);
  items = std::move(sorted);
  std::stable_sort(byID.begin(), byID.end(), IdLess);
  SortByName();
}

void TVars::SortByName() {
  ++generation;
  std::stable_sort(byName.begin(), byName.end(), NameLess);
  byValueName = byName;
  std::stable_sort(byValueName.begin(), byValueName.end(), [](const TVar *a, const TVar *b) {
    return CompareTextAscii(a->ValueName, b->ValueName) < 0;
  });
}

TVar *TVars::NewFromValuesSets(const TVarFields &row) {
  auto v = std::make_unique<TVar>(row);
  v->owner = this;
  TVar *p = v.get();
  items.push_back(std::move(v));
  byID.push_back(p);
  byName.push_back(p);
  byValueName.push_back(p);
  ++generation;
  return p;
}

void TVars::UpdateFromValuesSets(const TVarFields &row) {
  // A plain walk: the editor may update before it sorts.
  auto it = std::find_if(items.begin(), items.end(), [&](const auto &v) { return v->ID == row.ID; });
  if (it == items.end())
    return;
  TVar *v = it->get();
  const bool renamed = v->Block != row.Block || v->ValueName != row.ValueName;
  v->Assign(row);
  if (renamed)
    SortByName();
}

bool TVars::DeleteID(int id) {
  auto it = std::find_if(items.begin(), items.end(), [&](const auto &v) { return v->ID == id; });
  if (it == items.end())
    return false;
  TVar *v = it->get();
  byID.erase(std::find(byID.begin(), byID.end(), v));
  byName.erase(std::find(byName.begin(), byName.end(), v));
  byValueName.erase(std::find(byValueName.begin(), byValueName.end(), v));
  items.erase(it);
  ++generation;
  return true;
}

namespace {

bool ValueNameLess(const TVar *a, const TVar *b) {
  return CompareTextAscii(a->ValueName, b->ValueName) < 0;
}

// Where a stable sort puts an entry taken out at 'was' (its end when it is new) into the sorted
// 'list': among the entries equal to it, after those that stood before it.
template <typename TList, typename TLess>
std::size_t StablePlace(const TList &list, const TVar *v, std::size_t was, TLess less) {
  auto key = [](const auto &e) -> const TVar * {
    if constexpr (std::is_pointer_v<std::decay_t<decltype(e)>>)
      return e;
    else
      return e.get();
  };
  const auto lo = std::lower_bound(list.begin(), list.end(), v,
                                   [&](const auto &e, const TVar *x) { return less(key(e), x); });
  const auto hi =
      std::upper_bound(lo, list.end(), v, [&](const TVar *x, const auto &e) { return less(x, key(e)); });
  return std::clamp(was, std::size_t(lo - list.begin()), std::size_t(hi - list.begin()));
}

template <typename TList> std::size_t TakeOut(TList &list, const TVar *v) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if constexpr (std::is_pointer_v<typename TList::value_type>) {
      if (list[i] == v) {
        list.erase(list.begin() + std::ptrdiff_t(i));
        return i;
      }
    } else if (list[i].get() == v) {
      list.erase(list.begin() + std::ptrdiff_t(i));
      return i;
    }
  }
  return list.size();
}

} // namespace

TVar *TVars::PlaceFromValuesSets(const TVarFields &row, bool *created) {
  TVar *v = GetVarByID(row.ID);
  if (created)
    *created = v == nullptr;
  if (!v) {
    auto own = std::make_unique<TVar>(row);
    own->owner = this;
    v = own.get();
    PlaceInOrders(v, std::move(own), int(items.size()), int(byName.size()));
    // The id is new: after every id below it, before every id above it.
    byID.insert(std::upper_bound(byID.begin(), byID.end(), v, IdLess), v);
    return v;
  }
  std::unique_ptr<TVar> own;
  std::size_t wasItem = 0;
  for (; wasItem < items.size(); ++wasItem)
    if (items[wasItem].get() == v)
      break;
  own = std::move(items[wasItem]);
  items.erase(items.begin() + std::ptrdiff_t(wasItem));
  const std::size_t wasName = TakeOut(byName, v);
  TakeOut(byValueName, v);
  v->Assign(row);
  PlaceInOrders(v, std::move(own), int(wasItem), int(wasName));
  return v;
}

void TVars::PlaceInOrders(TVar *v, std::unique_ptr<TVar> own, int wasItem, int wasName) {
  ++generation;
  const std::size_t item = StablePlace(items, v, std::size_t(wasItem), AddressLess);
  items.insert(items.begin() + std::ptrdiff_t(item), std::move(own));
  const std::size_t name = StablePlace(byName, v, std::size_t(wasName), NameLess);
  byName.insert(byName.begin() + std::ptrdiff_t(name), v);
  // By name alone, ties in by-name order: among equal names, after the entries before 'v' there.
  auto at = std::lower_bound(byValueName.begin(), byValueName.end(), v, ValueNameLess);
  const auto hi = std::upper_bound(at, byValueName.end(), v, ValueNameLess);
  auto byNameIndex = [this](const TVar *e) {
    return std::size_t(std::find(byName.begin(), byName.end(), e) - byName.begin());
  };
  while (at != hi && (NameLess(*at, v) || (!NameLess(v, *at) && byNameIndex(*at) < name)))
    ++at;
  byValueName.insert(at, v);
}

TVar *TVars::GetVarByID(int id) const {
  auto it = std::lower_bound(byID.begin(), byID.end(), id, [](const TVar *v, int i) { return v->ID < i; });
  if (it == byID.end() || (*it)->ID != id)
    return nullptr;
  return *it;
}

TVar *TVars::FindByName(const QString &valueName) const {
  const qsizetype dot = valueName.indexOf(QLatin1Char('.'));
  const QStringView block = dot < 0 ? QStringView() : QStringView(valueName).left(dot);
  const QStringView name = dot < 0 ? QStringView(valueName) : QStringView(valueName).mid(dot + 1);
  qsizetype lo = 0;
  qsizetype hi = qsizetype(byName.size()) - 1;
  while (lo <= hi) {
    const qsizetype mid = (lo + hi) / 2;
    TVar *e = byName[std::size_t(mid)];
    const int cb = CompareTextAscii(e->Block, block);
    const int cn = CompareTextAscii(e->ValueName, name);
    if (cb == 0 && cn == 0)
      return e;
    if (cb > 0 || (cb == 0 && cn > 0))
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  if (dot < 0) {
    auto it =
        std::lower_bound(byValueName.begin(), byValueName.end(), name,
                         [](const TVar *e, QStringView n) { return CompareTextAscii(e->ValueName, n) < 0; });
    if (it != byValueName.end() && CompareTextAscii((*it)->ValueName, name) == 0)
      return *it;
  }
  return nullptr;
}

TVar *TVars::GetVarByName(const QString &valueName) const {
  try {
    return FindByName(valueName);
  } catch (...) {
    WErrorInfo(CurrentExceptionText());
    return nullptr;
  }
}

TVar *TVars::GetVarByExp(const QString &valueName) const {
  if (!host)
    return nullptr;
  for (const QString &name : host->GetVarListFromExp(valueName))
    if (TVar *v = GetVarByName(name))
      return v;
  return nullptr;
}

int TVars::GETID(const QString &valueName) const {
  const TVar *v = GetVarByName(valueName);
  return v ? v->ID : -1;
}

TVarValue TVars::ExpressionValueOf(const TVar &v, const QString &valueName, QString &plcError) const {
  TVarValue value;
  IVarsHost::TPlcRow row;
  try {
    value = v.Value;
    const bool noValue = value.IsNull() || value.IsUnassigned();
    if (v.PlcError || noValue) {
      if (host)
        row = host->PlcRow(v.PlcID);
      if (v.PlcError)
        AddMessageOnce(plcError, (row.Found && !row.NameNull ? row.Name + QLatin1Char(' ') : QString()) +
                                     QStringLiteral("plc hiba"));
      // A simulator PLC that has not been decoded yet counts as 0, without a message.
      if (noValue && row.Found && row.CommTypeI == 0)
        value = TVarValue(QStringLiteral("0"));
    }
    if (value.IsText())
      value = TVarValue(QString(value.Text()).replace(QLatin1Char(','), QLatin1Char('.')));
  } catch (...) {
    value = TVarValue::Null();
  }
  if (value.IsNull()) {
    AddMessageOnce(plcError, valueName + QStringLiteral(" nincs értéke."));
    return TVarValue(QStringLiteral("0"));
  }
  if (value.IsUnassigned()) {
    // Before its PLC's first scan has ended no variable of it can have a value: that is the
    // normal start, not an error.
    if (row.ScanEnded)
      AddMessageOnce(plcError, valueName + QStringLiteral(" nincs inicializálva."));
    else
      ++unreadInputs;
    return TVarValue(QStringLiteral("0"));
  }
  return value;
}

QString TVars::GetValueByName(const QString &valueName, bool &lookOk, QString &plcError) const {
  lookOk = false;
  if (const TVar *v = GetVarByName(valueName)) {
    lookOk = true;
    return ExpressionValueOf(*v, valueName, plcError).ToText();
  }
  TVarValue value;
  try {
    if (host) {
      for (const IVarsHost::TPlcObject &plc : host->PlcObjects()) {
        if (CompareTextAscii(valueName, plc.Name + QStringLiteral(".error")) == 0) {
          value = TVarValue(plc.PlcError ? QStringLiteral("1") : QStringLiteral("0"));
          lookOk = true;
          break;
        }
      }
    }
    // "eletjel", one separator, then a variable's full name: its life-sign error state.
    if (valueName.startsWith(QStringLiteral("eletjel"))) {
      if (const TVar *lv = GetVarByName(valueName.mid(8))) {
        value = TVarValue(lv->LifeSignError ? QStringLiteral("1") : QStringLiteral("0"));
        lookOk = true;
      }
    }
  } catch (...) {
    value = TVarValue::Null();
  }
  if (value.IsNull()) {
    AddMessageOnce(plcError, valueName + QStringLiteral(" nincs értéke."));
    return QStringLiteral("0");
  }
  if (value.IsUnassigned()) {
    AddMessageOnce(plcError, valueName + QStringLiteral(" nincs inicializálva."));
    return QStringLiteral("0");
  }
  return value.Text();
}

double TVars::GetValueByID(int id) const {
  const TVar *v = GetVarByID(id);
  return v ? v->AsDouble() : 4294967295.0;
}

TVar *TVars::SetValue(int id, const TVarValue &value) {
  TVar *v = GetVarByID(id);
  if (v)
    v->Value = value;
  return v;
}

void TVars::SetMdHalf(int plcId, bool mdHalf) {
  for (auto &v : items) {
    if (v->PlcID != plcId)
      continue;
    v->ModbusWordNo = PlcAddressOf(v->FCode, v->FWordNo, mdHalf);
    v->WrModbusWordNo = PlcAddressOf(v->FCode, v->FWrAddr, mdHalf);
  }
}

int TVars::IndexOf(const TVar *v) const {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].get() == v)
      return int(i);
  return -1;
}

TVar *TVars::Next(const TVar *v, bool inBlock) const {
  const int start = v ? IndexOf(v) : -1;
  if (start < 0)
    return nullptr;
  for (std::size_t i = std::size_t(start) + 1; i < items.size(); ++i) {
    TVar *c = items[i].get();
    if (c->FWrAddr == v->FWrAddr && c->BitNo == v->BitNo)
      continue;
    if (inBlock && c->Block != v->Block)
      continue;
    return c;
  }
  return nullptr;
}

TVar *TVars::Prior(const TVar *v, bool inBlock) const {
  const int start = v ? IndexOf(v) : -1;
  if (start <= 0)
    return nullptr;
  for (int i = start - 1; i >= 0; --i) {
    TVar *c = items[std::size_t(i)].get();
    if (inBlock && c->Block != v->Block)
      continue;
    return c;
  }
  return nullptr;
}

bool TVars::GetPLCInfo(int id, int &plcId, int &wordNo, int &bitNo, int &fCode, int &vType) const {
  const TVar *v = GetVarByID(id);
  if (!v)
    return false;
  plcId = v->PlcID;
  wordNo = v->ModbusWordNo;
  bitNo = v->BitNo;
  fCode = v->FCode;
  vType = v->VType;
  return true;
}

bool TVars::GetPLCInfo2(const QString &valueName, int &plcId, int &wordNo, int &bitNo, int &fCode,
                        int &vType) const {
  const TVar *v = GetVarByName(valueName);
  if (!v)
    return false;
  plcId = v->PlcID;
  wordNo = v->ModbusWordNo;
  bitNo = v->BitNo;
  fCode = v->FCode;
  vType = v->VType;
  return true;
}

QString TVars::GetWordNo(const QString &valueName, bool modbus) const {
  const TVar *v = GetVarByName(valueName);
  if (!v)
    return QString();
  QString s = QString::number(modbus ? v->ModbusWordNo : v->FWordNo);
  if (IsBitType(v->VType))
    s += QLatin1Char(':') + QString::number(v->BitNo);
  return s;
}

} // namespace tarvindo
