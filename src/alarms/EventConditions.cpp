/*
 * Keeps the rows of EventXT in memory as TEventCondition records, together with handles for their
 * on and off expressions. Rows() finds the table, listens to its change signals and reloads only
 * when a change has made the copy dirty; Store writes chosen columns of one record back by ID.
 * Both Load and Store hold the 'storing' flag, so the signals they cause themselves do not trigger
 * a reload. Rows() has to run before Store, which uses the table found there.
 */
#include "EventConditions.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "FlagGuard.h"
#include "RuntimeContext.h"

#include <QHash>

namespace tarvindo {

namespace {

// Keeps an empty field apart from a stored 0, which AsInteger alone would not show.
std::optional<int> OptionalInt(TDataSet &t, const char *field) {
  const TField &f = t.FieldByName(field);
  return f.IsNull() ? std::nullopt : std::optional<int>(f.AsInteger());
}

QVariant VariantOf(const std::optional<int> &v) {
  return v ? QVariant(*v) : QVariant();
}

// A null stamp is written back as an empty field, not as some date.
QVariant VariantOf(const TStamp &t) {
  return t.IsNull() ? QVariant() : QVariant(t.Time());
}

} // namespace

TEventConditions::TEventConditions(TRuntimeContext &context) : context(context) {}

TEventConditions::~TEventConditions() = default;

// Returns null without an open project or without the table; Rows() then gives an empty list
// instead of failing.
TDataSet *TEventConditions::EventXT() const {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm || !dm->HasDataSet(QStringLiteral("EventXT")))
    return nullptr;
  return &dm->DataSet(QStringLiteral("EventXT"));
}

std::vector<TEventCondition> &TEventConditions::Rows() {
  const TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  // The table is looked up by name only when the data module has changed or none is watched yet;
  // otherwise the one already watched is used.
  TDataSet *eventX = dm && dm == watchedDm && watched ? watched.data() : EventXT();
  watchedDm = dm;
  if (eventX != watched.data()) {
    // The old table's signals are cut first, or its later changes would still mark the copy of the
    // new one dirty.
    if (watched)
      QObject::disconnect(watched.data(), nullptr, &receiver, nullptr);
    watched = eventX;
    dirty = true;
    if (eventX) {
      // Ignores signals while 'storing' is set; without that, the cursor moves of Load and the
      // posts of Store would each force a full reload.
      const auto changed = [this] {
        if (!storing)
          dirty = true;
      };
      QObject::connect(eventX, &TDataSet::DataChanged, &receiver, changed);
      QObject::connect(eventX, &TDataSet::RowChanged, &receiver, changed);
    }
  }
  if (!eventX || !eventX->Active()) {
    // With the table closed the records go, and their handles with them. The copy stays dirty, so
    // the first call after reopening loads everything again.
    rows.clear();
    dirty = true;
    return rows;
  }
  if (dirty)
    Load(*eventX);
  // Returns the list itself, not a copy. A later call may replace its contents, so references to
  // single records must not be kept across calls.
  return rows;
}

void TEventConditions::Load(TDataSet &eventX) {
  // The bindings of texts that did not change are kept.
  QHash<int, std::size_t> before;
  for (std::size_t i = 0; i < rows.size(); ++i)
    before.insert(rows[i].ID, i);
  std::vector<TEventCondition> fresh;
  TFlagGuard walking(storing); // walking the table moves its cursor only
  for (eventX.First(); !eventX.Eof(); eventX.Next()) {
    TEventCondition c;
    c.ID = eventX.FieldByName("ID").AsInteger();
    c.EventXOn = eventX.FieldByName("EventXOn").AsInteger();
    c.EventXOff = eventX.FieldByName("EventXOff").AsInteger();
    c.AlarmStarted = eventX.FieldByName("AlarmStarted").AsBoolean();
    c.EventID = OptionalInt(eventX, "EventID");
    c.AlarmOn = eventX.FieldByName("AlarmOn").AsBoolean();
    c.AlarmOnPhone = eventX.FieldByName("AlarmOnPhone").AsBoolean();
    c.AlarmOnScan = eventX.FieldByName("AlarmOnScan").AsInteger();
    c.EventGroupID = OptionalInt(eventX, "EventGroupID");
    c.ExpOn = eventX.FieldByName("ExpOn").AsString();
    c.StrOn = eventX.FieldByName("StrOn").AsString();
    c.ExpOff = eventX.FieldByName("ExpOff").AsString();
    c.StrOff = eventX.FieldByName("StrOff").AsString();
    c.AlarmOff = eventX.FieldByName("AlarmOff").AsBoolean();
    c.AlarmOffPhone = eventX.FieldByName("AlarmOffPhone").AsBoolean();
    c.EventOff = eventX.FieldByName("EventOff").AsBoolean();
    c.AlarmOffScan = eventX.FieldByName("AlarmOffScan").AsInteger();
    c.AlarmTime.Set(eventX.FieldByName("AlarmTime").AsDateTime());
    c.MapID = OptionalInt(eventX, "MapID");
    c.EventStarted = eventX.FieldByName("EventStarted").AsBoolean();
    c.EventTime.Set(eventX.FieldByName("EventTime").AsDateTime());
    c.ReCanAlarmMin = OptionalInt(eventX, "ReCanAlarmMin");
    c.LastAlarm = eventX.FieldByName("LastAlarm").AsDateTime();
    c.LastMsg = eventX.FieldByName("LastMsg").AsString();
    c.Inactive = eventX.FieldByName("Inactive").AsBoolean();
    const QString id = QString::number(c.ID);
    // For ID 7 with the expression "A>5" this gives "EseményID:7 On:A>5".
    c.OnName = QStringLiteral("EseményID:") + id + QStringLiteral(" On:") + c.ExpOn;
    c.OffName = QStringLiteral("EseményID:") + id + QStringLiteral(" Off:") + c.ExpOff;
    const auto old = before.constFind(c.ID);
    // The on and off texts are compared separately: a row whose ExpOff alone was edited keeps its
    // On handle and gets a new Off handle. A new ID gets two new ones.
    if (old != before.cend() && rows[*old].ExpOn == c.ExpOn)
      c.On = rows[*old].On;
    else
      c.On = TCalcHandle(c.ExpOn);
    if (old != before.cend() && rows[*old].ExpOff == c.ExpOff)
      c.Off = rows[*old].Off;
    else
      c.Off = TCalcHandle(c.ExpOff);
    fresh.push_back(std::move(c));
  }
  // Replaced only after the complete walk: an exception on the way leaves the old records in place
  // and 'dirty' set, so the next call tries again.
  rows = std::move(fresh);
  dirty = false;
}

// Writes only the listed columns, and the others keep what the table holds. As the write does not
// mark the copy dirty, 'c' should be the record from Rows() itself; values changed only in a
// separate copy would reach the table but not the list.
void TEventConditions::Store(const TEventCondition &c, std::initializer_list<TEventColumn> columns) {
  TDataSet *eventX = watched.data();
  if (!eventX || !eventX->Active())
    throw EDatabaseError(QStringLiteral("EventXT nincs megnyitva"));
  TFlagGuard posting(storing);
  // Moves the table's cursor to this row and leaves it there.
  if (!eventX->Locate(QStringLiteral("ID"), c.ID))
    throw EDatabaseError(QStringLiteral("nincs EventXT sor ezzel az ID-vel: ") + QString::number(c.ID));
  eventX->Edit();
  try {
    for (TEventColumn column : columns) {
      switch (column) {
      case TEventColumn::EventXOn:
        eventX->FieldByName("EventXOn").SetAsInteger(c.EventXOn);
        break;
      case TEventColumn::EventXOff:
        eventX->FieldByName("EventXOff").SetAsInteger(c.EventXOff);
        break;
      case TEventColumn::AlarmStarted:
        eventX->FieldByName("AlarmStarted").SetAsBoolean(c.AlarmStarted);
        break;
      case TEventColumn::EventID:
        // Goes through a variant because the ID may be empty, which SetAsInteger has no value for.
        eventX->FieldByName("EventID").SetValue(VariantOf(c.EventID));
        break;
      case TEventColumn::AlarmTime:
        eventX->FieldByName("AlarmTime").SetValue(VariantOf(c.AlarmTime));
        break;
      case TEventColumn::EventStarted:
        eventX->FieldByName("EventStarted").SetAsBoolean(c.EventStarted);
        break;
      case TEventColumn::EventTime:
        eventX->FieldByName("EventTime").SetValue(VariantOf(c.EventTime));
        break;
      case TEventColumn::LastAlarm:
        eventX->FieldByName("LastAlarm").SetValue(c.LastAlarm.isValid() ? QVariant(c.LastAlarm) : QVariant());
        break;
      case TEventColumn::LastMsg:
        eventX->FieldByName("LastMsg").SetAsString(c.LastMsg);
        break;
      }
    }
    eventX->Post();
  } catch (...) {
    // Leaves edit mode, so that no half-changed row stays open in the table. The values in 'c' are
    // not taken back; the caller learns of the failure from the exception.
    eventX->Cancel();
    throw;
  }
}

} // namespace tarvindo
