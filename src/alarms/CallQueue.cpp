/*
 * Turns the current alarm state into queued calls and SMS pieces and works them off through the
 * modem or the SMS gateway. A rebuild empties the queue, combines phone numbers, conditions and
 * the links between their groups, and appends the resulting items. HandlePhone starts at most one
 * due item per call; the answer returns through a callback that logs the attempt, then deletes or
 * postpones the item. Two item IDs mark the routes in use. After a send an item is found again by
 * its ID, since the queue can be rebuilt meanwhile.
 */
#include "CallQueue.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MemTable.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "SqlDataSet.h"

#include <QHash>
#include <QPair>
#include <QSqlQuery>

#include <algorithm>
#include <climits>

namespace tarvindo {

namespace {

// nullptr while the context has no data or the data has no module; callers check it and do nothing
// then.
TDm *DmOf(TRuntimeContext &context) {
  return context.Data ? context.Data->Dm() : nullptr;
}

// A dataset of the data module, opened when it is not; nullptr when the module has none.
TDataSet *OpenedDataSet(TDm &dm, const QString &name) {
  if (!dm.HasDataSet(name))
    return nullptr;
  TDataSet &set = dm.DataSet(name);
  if (!set.Active())
    set.Open();
  return &set;
}

// Group IDs match when both are the same number or both are null.
bool SameGroup(const QVariant &a, const QVariant &b) {
  // Null is tested first because toInt would turn it into 0 and match it with a real group 0.
  if (a.isNull() || b.isNull())
    return a.isNull() && b.isNull();
  return a.toInt() == b.toInt();
}

// A record's column by name.
class TColumns {
 public:
  // Keeps a reference to the set's definition, so the set must outlive this object.
  explicit TColumns(const TDataSet &set) : def(set.TableDef()) {}
  const QVariant &Of(const TRecord &rec, const char *name) const {
    // Returned for an unknown column or a record that is too short. The callers' conversions then
    // read it as 0, false or an empty text instead of failing.
    static const QVariant none;
    const int i = def.IndexOf(QString::fromLatin1(name));
    return i >= 0 && i < rec.size() ? rec[i] : none;
  }

 private:
  const TTableDef &def;
};

// One phone number as the rebuild reads it.
struct TNumber {
  QVariant ID;
  QVariant TelefonGroupID;
  // Lower values come first within a group.
  int Prioritas = 0;
  QString Szam;
  // How many call items the number gets; at 0 it is not called, though it can still get an SMS.
  int Kiserlet = 0;
  // Seconds from one attempt to the next.
  int Varakozas = 0;
};

// One condition as the rebuild reads it.
struct TCondition {
  QVariant EventGroupID;
  // Chooses the text: StrOn while set, otherwise the release text.
  bool AlarmStarted = false;
  bool AlarmOnPhone = false;
  bool AlarmOffPhone = false;
  // Start of the time window for the release text; when invalid, no release is announced.
  QDateTime AlarmTime;
  QString StrOn;
  QString StrOff;
};

// Whether the link between (event group, phone group) is active, of every link row. Read from the
// table itself: the page's TelEventLinkT shows only the links of the group selected there.
QHash<QPair<int, int>, bool> EventLinks(TDm &dm) {
  QHash<QPair<int, int>, bool> links;
  TSqlTable &table = dm.Table(QStringLiteral("TelEventLinkT"));
  TConnection *connection = table.Connection();
  // Without a connection the result is empty, and since a condition needs a link row to reach a
  // number, the rebuild then queues nothing.
  if (!connection || !connection->Connected())
    return links;
  const TSqlDialect d = connection->Dialect();
  QSqlQuery q = connection->Exec(
      QStringLiteral("SELECT %1, %2, %3 FROM %4")
          .arg(QuoteIdent(QStringLiteral("EventGroupID"), d), QuoteIdent(QStringLiteral("TelefonGroupID"), d),
               QuoteIdent(QStringLiteral("Active"), d), QuoteIdent(table.TableName(), d)));
  // Rows with a null group are dropped, as they would otherwise be stored under 0. If a pair
  // occurs twice, the row read last decides.
  while (q.next())
    if (!q.value(0).isNull() && !q.value(1).isNull())
      links.insert({q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toBool());
  return links;
}

} // namespace

TCallQueue::TCallQueue(TRuntimeContext &context, IAlarmPhone &phone, TCallQueueLinks links)
    : context(context), phone(phone), links(std::move(links)) {}

TMemTable *TCallQueue::Table() {
  TDm *dm = DmOf(context);
  if (!dm || !dm->HasDataSet(QStringLiteral("HivasT")))
    return nullptr;
  TMemTable &table = dm->MemTable(QStringLiteral("HivasT"));
  if (!table.Active())
    table.Open();
  return &table;
}

// Cuts pieces off the front of its own copy of the text until nothing is left. With length 10,
// "Pump stopped" first gives "Pump stopp", which is cut back behind its blank to "Pump "; the
// rest, "stopped", fits whole. Separators stay in their piece, so the pieces joined give the text
// again. An empty text gives no pieces.
QStringList TCallQueue::SmsPieces(QString text, int length) {
  if (length < 1)
    length = DefaultSmsLength;
  QStringList pieces;
  while (!text.isEmpty()) {
    QString piece = text.left(length);
    if (text.size() > length) {
      // Without a blank or full stop both searches give -1 and the piece keeps its full length.
      // Cutting behind the separator leaves at least one character even when it stands first, so
      // the loop always advances.
      const qsizetype cut =
          std::max(piece.lastIndexOf(QLatin1Char(' ')), piece.lastIndexOf(QLatin1Char('.')));
      if (cut >= 0)
        piece.truncate(cut + 1);
    }
    text.remove(0, piece.size());
    pieces << piece;
  }
  return pieces;
}

void TCallQueue::QueueCall(const QDateTime &due, const QVariant &telefonID, const QVariant &telefonGroupID,
                           bool sms, const QString &number, const QString &text, bool clearIfDone) {
  TMemTable *table = Table();
  if (!table)
    return;
  // A call is one item with the whole text; an SMS with an empty text adds no item.
  const QStringList pieces =
      sms ? SmsPieces(text, SettingOf(context.Data, "SmsLength", DefaultSmsLength).toInt())
          : QStringList{text};
  for (const QString &piece : pieces) {
    table->Append();
    try {
      table->FieldByName("Idopont").SetAsDateTime(due);
      table->FieldByName("TelefonID").SetValue(telefonID);
      table->FieldByName("TelefonGroupID").SetValue(telefonGroupID);
      table->FieldByName("Szam").SetAsString(number);
      table->FieldByName("SMS").SetAsBoolean(sms);
      table->FieldByName("ClearIfDone").SetAsBoolean(clearIfDone);
      table->FieldByName("Alarm").SetAsString(piece);
      table->Post();
    } catch (...) {
      // Takes the table out of its unfinished insert before the error goes on. Pieces posted
      // earlier stay queued.
      table->Cancel();
      throw;
    }
  }
}

// Collects numbers and conditions into plain lists first, then builds one text per number and
// queues it. A send in progress is not stopped; its answer no longer finds its item and changes
// nothing in the new queue.
void TCallQueue::RebuildCallQueue() {
  TDm *dm = DmOf(context);
  TMemTable *table = Table();
  if (!dm || !table)
    return;
  const QDateTime at = links.RunTime();
  // Emptied before the checks below, so a closed phone table leaves an empty queue and not the old
  // one.
  table->EmptyTable();
  // The numbers open and close with the phone page's table: closed, there is nobody to call.
  TDataSet *phones =
      dm->HasDataSet(QStringLiteral("Telefon2T")) ? &dm->DataSet(QStringLiteral("Telefon2T")) : nullptr;
  if (!phones || !phones->Active())
    return;
  TDataSet *groups = OpenedDataSet(*dm, QStringLiteral("TelefonGroup2T"));
  TDataSet *eventX = OpenedDataSet(*dm, QStringLiteral("EventXT"));
  if (!groups || !eventX)
    return;
  const QHash<QPair<int, int>, bool> eventLinks = EventLinks(*dm);

  std::vector<TNumber> numbers;
  {
    const TColumns col(*phones);
    TRecord rec;
    for (int row = 0, n = phones->VisibleRowCount(); row < n; ++row) {
      if (!phones->VisibleRow(row, rec))
        continue;
      numbers.push_back({col.Of(rec, "ID"), col.Of(rec, "TelefonGroupID"), col.Of(rec, "Prioritas").toInt(),
                         col.Of(rec, "Szam").toString().trimmed(), col.Of(rec, "Kiserlet").toInt(),
                         col.Of(rec, "Varakozas").toInt()});
    }
  }
  // Group, then priority, whatever order the table shows.
  const auto groupKey = [](const TNumber &n) {
    // Numbers without a group sort to the front as a group of their own; they get no text further
    // down.
    return n.TelefonGroupID.isNull() ? INT_MIN : n.TelefonGroupID.toInt();
  };
  // Stable, so numbers of equal priority keep the order in which the table gave them. Sorting by
  // group also matters for the schedule, which restarts wherever the group changes.
  std::stable_sort(numbers.begin(), numbers.end(), [&](const TNumber &a, const TNumber &b) {
    if (groupKey(a) != groupKey(b))
      return groupKey(a) < groupKey(b);
    return a.Prioritas < b.Prioritas;
  });

  std::vector<TCondition> conditions;
  {
    const TColumns col(*eventX);
    TRecord rec;
    for (int row = 0, n = eventX->VisibleRowCount(); row < n; ++row) {
      if (!eventX->VisibleRow(row, rec))
        continue;
      conditions.push_back({col.Of(rec, "EventGroupID"), col.Of(rec, "AlarmStarted").toBool(),
                            col.Of(rec, "AlarmOnPhone").toBool(), col.Of(rec, "AlarmOffPhone").toBool(),
                            col.Of(rec, "AlarmTime").toDateTime(), col.Of(rec, "StrOn").toString(),
                            col.Of(rec, "StrOff").toString()});
    }
  }

  const bool smsOn = phone.PhoneBoxChecked(TPhoneBox::SMStKuldhet);
  const bool callsOn = phone.PhoneBoxChecked(TPhoneBox::Telefonalhat);
  QDateTime schedule = at;
  const TNumber *previous = nullptr;
  for (const TNumber &number : numbers) {
    // Each group starts at the time of the run, so groups are called side by side and only numbers
    // within a group wait for one another.
    if (!previous || groupKey(*previous) != groupKey(number))
      schedule = at;
    previous = &number;
    QStringList texts;
    for (const TCondition &c : conditions) {
      // A null group would read as 0 in the lookup below and could hit a link that is not its own.
      if (c.EventGroupID.isNull() || number.TelefonGroupID.isNull())
        continue;
      // No link row means that this number hears nothing of the condition, neither alarm nor
      // release.
      const auto link = eventLinks.constFind({c.EventGroupID.toInt(), number.TelefonGroupID.toInt()});
      if (link == eventLinks.cend())
        continue;
      // The link's active flag decides about the alarm text only; a release text needs just the
      // link row, the condition's own flag and an alarm time less than ten minutes before the run.
      // At exactly ten minutes it is no longer announced.
      if (c.AlarmStarted) {
        if (c.AlarmOnPhone && *link)
          texts << links.Expand(c.StrOn);
      } else if (c.AlarmOffPhone && c.AlarmTime.isValid() && c.AlarmTime.msecsTo(at) < ReleaseAnnouncedMs) {
        // Without a release text of its own the condition is announced with its alarm text
        // followed by " rendben.".
        texts << (c.StrOff.isEmpty() ? links.Expand(c.StrOn) + QStringLiteral(" rendben.")
                                     : links.Expand(c.StrOff));
      }
    }
    // The joined text goes through Expand a second time, after its parts already did.
    const QString text = texts.isEmpty() ? QString() : links.Expand(texts.join(QStringLiteral(". ")));
    if (!text.isEmpty() && !number.Szam.isEmpty()) {
      // The group cannot be null here: a number without one has collected no text.
      const QVariantList group{number.TelefonGroupID.toInt()};
      const QString groupField = QStringLiteral("ID");
      // With SMSAll set, a sent SMS removes only itself, so the other numbers of the group get
      // theirs too. Otherwise the first success clears the group.
      if (smsOn && groups->Lookup(groupField, group, QStringLiteral("SMS")).toBool())
        QueueCall(schedule, number.ID, number.TelefonGroupID, true, number.Szam, text,
                  !groups->Lookup(groupField, group, QStringLiteral("SMSAll")).toBool());
      // Every attempt is an item of its own. With 3 attempts and 60 seconds they fall due at 0, 60
      // and 120 seconds after the number's start, and the first success removes the group's
      // remaining items.
      if (callsOn && groups->Lookup(groupField, group, QStringLiteral("Hivas")).toBool())
        for (int attempt = 0; attempt < number.Kiserlet; ++attempt)
          QueueCall(schedule.addSecs(qint64(attempt) * number.Varakozas), number.ID, number.TelefonGroupID,
                    false, number.Szam, text, true);
    }
    // The next number of the group starts after all attempts of this one, in the example above at
    // 180 seconds. The time is added even when nothing was queued for this number. The cast keeps
    // the product from overflowing an int.
    schedule = schedule.addSecs(qint64(number.Kiserlet) * number.Varakozas);
  }
}

// Copies the items, so the caller may edit or delete rows of the table while going through the
// list.
std::vector<TCallQueue::TItem> TCallQueue::Items(TMemTable &table) {
  std::vector<TItem> items;
  const TColumns col(table);
  TRecord rec;
  for (int row = 0, n = table.VisibleRowCount(); row < n; ++row) {
    if (!table.VisibleRow(row, rec))
      continue;
    items.push_back({col.Of(rec, "ID").toInt(), col.Of(rec, "Idopont").toDateTime(), col.Of(rec, "TelefonID"),
                     col.Of(rec, "TelefonGroupID"), col.Of(rec, "Szam").toString(),
                     col.Of(rec, "SMS").toBool(), col.Of(rec, "ClearIfDone").toBool(),
                     col.Of(rec, "Alarm").toString()});
  }
  std::sort(items.begin(), items.end(), [](const TItem &a, const TItem &b) { return a.ID < b.ID; });
  return items;
}

// Meant to be called once per cycle, as each call also advances the count of the modem's pause.
void TCallQueue::HandlePhone() {
  if (!SettingOf(context.Data, "GsmModem", false).toBool() &&
      !SettingOf(context.Data, "SeeMeSms", false).toBool())
    return;
  // Below 1 the modem is held, 1 to 5 count its pause, and from 6 on it is free. Starting at 1,
  // the fifth call reaches 6 and may already send.
  int &free = context.Run.TelefonSzabad;
  if (free >= 1 && free <= 5)
    ++free;
  // The gateway counts only when both of its links are set; otherwise SMS pieces go to the modem.
  const bool gateway = links.Gateway && links.SendLater && links.Gateway();
  const auto viaGateway = [gateway](const TItem &item) { return gateway && item.SMS; };
  try {
    TMemTable *table = Table();
    if (!table)
      return;
    const std::vector<TItem> items = Items(*table);
    const QDateTime now = links.Now();
    // Takes the first item by ID that is due and whose route is free. Items that are not due or
    // wait for a busy route are passed over, so they do not block those behind them. An item
    // without a valid time counts as due.
    const auto due = std::find_if(items.begin(), items.end(), [&](const TItem &item) {
      if (item.Idopont.isValid() && item.Idopont > now)
        return false;
      return viaGateway(item) ? gatewayItem == 0 : free >= 6 && modemItem == 0;
    });
    if (due == items.end())
      return;
    // A copy, because the callback can run long after this list is gone.
    const TItem item = *due;
    // The weak pointer is tested before the queue is touched, so an answer arriving after its
    // destruction does nothing.
    const auto done = [this, item, alive = std::weak_ptr<bool>(alive)](bool success) {
      if (!alive.expired())
        ItemDone(item, success);
    };
    if (viaGateway(item)) {
      // Set before the request starts, since the answer can come at once and clears the mark; set
      // afterwards, the mark would stay and block the gateway.
      gatewayItem = item.ID;
      // The five cycles' pause before the modem's next item, as after an SMS of the modem; a
      // modem in use is left held.
      if (free >= 1)
        free = 1;
      try {
        links.SendLater(item.Alarm, item.Szam, done);
      } catch (...) {
        // No answer will clear the mark after a failed start, so it is cleared here. The item
        // stays queued and due.
        gatewayItem = 0;
        throw;
      }
      return;
    }
    // The modem's dialogue runs on its timers; a new alarm may rebuild the queue meanwhile.
    modemItem = item.ID;
    try {
      links.Send(item.SMS, item.Alarm, item.Szam, done);
    } catch (...) {
      // Not started: the item stays as it was and the queue is not held by it.
      modemItem = 0;
      throw;
    }
  } catch (...) {
    // Errors end here, so a failed start is reported without breaking off the caller's cycle.
    context.Errors.WErrorInfo(QStringLiteral("Hiba beszédhíváskor! ") + CurrentExceptionText());
  }
}

// Works on the copy of the item, so the attempt is logged even when the queue was rebuilt
// meanwhile.
void TCallQueue::ItemDone(const TItem &item, bool success) {
  // The route is released before logging and table work, so an error there cannot leave it
  // blocked. Comparing IDs releases only the route that carried this item.
  if (gatewayItem == item.ID)
    gatewayItem = 0;
  if (modemItem == item.ID)
    modemItem = 0;
  try {
    Log(item, success);
    if (TMemTable *table = Table())
      Done(*table, item.ID, success);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba beszédhíváskor! ") + CurrentExceptionText());
  }
}

void TCallQueue::Done(TMemTable &table, int id, bool success) {
  const std::vector<TItem> items = Items(table);
  const auto it = std::find_if(items.begin(), items.end(), [&](const TItem &item) { return item.ID == id; });
  // Rebuilt during the attempt: the new items carry the current state and are left as they are.
  if (it == items.end())
    return;
  if (success) {
    // Deletes by ID from the copied list, as row positions shift with each deletion. Without
    // ClearIfDone only the item itself goes.
    for (const TItem &item : items)
      if (item.ID == id || (it->ClearIfDone && SameGroup(item.TelefonGroupID, it->TelefonGroupID)))
        if (table.Locate(QStringLiteral("ID"), item.ID))
          table.Delete();
    return;
  }
  // Ends up as the due time of the group's item with the highest ID, or the item's own when none
  // follows. If this item was due at 10:00:00 and that one at 10:03:00, the retry falls due at
  // 10:03:30. The item keeps its ID and thus its place in the order.
  QDateTime last = it->Idopont;
  for (auto later = it; later != items.end(); ++later)
    if (SameGroup(later->TelefonGroupID, it->TelefonGroupID))
      last = later->Idopont;
  if (!table.Locate(QStringLiteral("ID"), id))
    return;
  table.Edit();
  try {
    table.FieldByName("Idopont").SetAsDateTime(last.addMSecs(RetryMs));
    table.Post();
  } catch (...) {
    // Leaves the edit state, so the table is usable again after the error.
    table.Cancel();
    throw;
  }
}

void TCallQueue::Log(const TItem &item, bool done) {
  TDm *dm = DmOf(context);
  if (!dm || !dm->HasDataSet(QStringLiteral("CallDoneT")))
    return;
  TSqlTable &calls = dm->Table(QStringLiteral("CallDoneT"));
  TConnection *connection = calls.Connection();
  // Declared outside the try so that the error message can show it; still empty when the failure
  // came before it was built.
  QString statement;
  try {
    // Thrown into the handler below, so a missing connection is reported in the same way as a
    // failed insert.
    if (!connection || !connection->Connected())
      throw EDatabaseError(QStringLiteral("Nincs kapcsolat az adattárral."));
    const TSqlDialect d = connection->Dialect();
    const TTableDef &def = calls.TableDef();
    // Values and names are matched by position and must be changed together. Idopont is the time
    // the item was due, not the time of the attempt.
    const QVariantList values{item.Idopont, item.TelefonID,   item.TelefonGroupID, item.Szam,
                              item.SMS,     item.ClearIfDone, item.Alarm,          done};
    const char *names[] = {"Idopont", "TelefonID",   "TelefonGroupID", "Szam",
                           "SMS",     "ClearIfDone", "Alarm",          "Done"};
    QStringList columns, marks;
    QVariantList params;
    for (std::size_t i = 0; i < std::size(names); ++i) {
      const QString name = QString::fromLatin1(names[i]);
      const TFieldDef *field = def.Find(name);
      columns << QuoteIdent(name, d);
      marks << QStringLiteral("?");
      // Converted to the column's storage form when the table definition knows the column,
      // otherwise bound unchanged.
      params << (field ? StorageValue(field->type, values[qsizetype(i)], d) : values[qsizetype(i)]);
    }
    statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(QuoteIdent(calls.TableName(), d), columns.join(QStringLiteral(", ")),
                         marks.join(QStringLiteral(", ")));
    connection->Exec(statement, params);
  } catch (...) {
    // Not passed on, so the caller still deletes or postpones the item when its log entry could
    // not be stored.
    context.Errors.WErrorInfo(QStringLiteral("A kimenő hívás tárolása nem sikerült. ") +
                              CurrentExceptionText() + QLatin1Char(' ') + statement);
  }
}

} // namespace tarvindo
