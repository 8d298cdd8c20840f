#include "PhoneTables.h"

#include "Dm.h"
#include "DmStartUp.h"

#include <QSqlQuery>

#include <vector>

namespace tarvindo {

namespace {

// Steps whose failures are of no consequence: a table that did not open again is opened by its
// next use, a missing link is added by the next post of a group.
template <typename F> void Ignoring(F step) {
  try {
    step();
  } catch (const std::exception &) {
    // ignored
  }
}

void Reopen(TDataSet &t) {
  t.Close();
  t.Open();
}

// Opens TelefonT again and goes back to the number 'id' (if it is still there).
void ReopenTelefonAt(TDataSet &telefon, const QVariant &id) {
  Reopen(telefon);
  if (!id.isNull())
    telefon.Locate(QStringLiteral("ID"), id);
}

// The condition on the group of a number and its value: the numbers without group count as a group
// of their own.
QString GroupCondition(const QVariant &group, QVariantList &params) {
  if (group.isNull())
    return QStringLiteral("TelefonGroupID IS NULL");
  params << group;
  return QStringLiteral("TelefonGroupID = ?");
}

// The highest priority of the group's numbers as stored; null for a group without numbers.
QVariant HighestPriority(TDm &dm, const QVariant &group) {
  QVariantList params;
  const QString where = GroupCondition(group, params);
  QSqlQuery q =
      dm.Connection.Exec(QStringLiteral("SELECT MAX(Prioritas) FROM Telefon2 WHERE ") + where, params);
  return q.next() ? q.value(0) : QVariant();
}

void ReopenTelefon2(TDm &dm) {
  Reopen(dm.DataSet(QStringLiteral("Telefon2T")));
}

// Swaps the current number with the one 'step' (-1 or 1) places from it in its group.
bool Swap(TDm &dm, int step) {
  TDataSet &telefon = dm.DataSet(QStringLiteral("TelefonT"));
  if (!telefon.Active() || telefon.IsEmpty() || telefon.State() != TDataSetState::Browse ||
      telefon.FieldByName("Prioritas").IsNull())
    return false;
  const QVariant id = telefon.FieldByName("ID").AsVariant();
  const QVariant group = telefon.FieldByName("TelefonGroupID").AsVariant();
  const int p = telefon.FieldByName("Prioritas").AsInteger();
  if (step < 0 && p <= 1)
    return false;
  if (step > 0) {
    const QVariant highest = HighestPriority(dm, group);
    if (highest.isNull() || p >= highest.toInt())
      return false;
  }
  telefon.Close();
  try {
    WriteAllOrNone(dm.Connection, {}, [&] {
      QVariantList params{p};
      const QString where = GroupCondition(group, params);
      params << p + step << id;
      dm.Connection.Exec(QStringLiteral("UPDATE Telefon2 SET Prioritas = ? WHERE ") + where +
                             QStringLiteral(" AND Prioritas = ? AND ID <> ?"),
                         params);
      dm.Connection.Exec(QStringLiteral("UPDATE Telefon2 SET Prioritas = ? WHERE ID = ?"), {p + step, id});
    });
  } catch (...) {
    Ignoring([&] { ReopenTelefonAt(telefon, id); });
    throw;
  }
  ReopenTelefonAt(telefon, id);
  return true;
}

} // namespace

void TelefonTAfterInsert(TDm &dm, TDataSet &telefon) {
  telefon.FieldByName("Kiserlet").SetAsInteger(3);
  telefon.FieldByName("Varakozas").SetAsInteger(30);
  TDataSet &groups = dm.DataSet(QStringLiteral("TelefonGroupT"));
  if (groups.Active() && !groups.IsEmpty())
    telefon.FieldByName("TelefonGroupID").SetValue(groups.FieldByName("ID").AsVariant());
}

void TelefonTBeforePost(TDm &dm, TDataSet &telefon) {
  TField &priority = telefon.FieldByName("Prioritas");
  if (!priority.IsNull())
    return;
  const QVariant highest = HighestPriority(dm, telefon.FieldByName("TelefonGroupID").AsVariant());
  priority.SetAsInteger(highest.isNull() ? 1 : highest.toInt() + 1);
}

void TelefonPrioritas(TDm &dm) {
  TDataSet &telefon = dm.DataSet(QStringLiteral("TelefonT"));
  if (!telefon.Active())
    return;
  telefon.CheckBrowseMode();
  const QVariant current = telefon.IsEmpty() ? QVariant() : telefon.FieldByName("ID").AsVariant();
  // The new priorities are found first and written after: a number posted on the way could move
  // past numbers not yet visited.
  struct TChange {
    QVariant id;
    int priority;
  };
  std::vector<TChange> changes;
  telefon.DisableControls();
  try {
    QString group;
    int count = 0;
    for (telefon.First(); !telefon.Eof(); telefon.Next()) {
      const QString g = telefon.FieldByName("TelefonGroupID").AsString();
      count = count > 0 && g == group ? count + 1 : 1;
      group = g;
      const TField &priority = telefon.FieldByName("Prioritas");
      if (priority.IsNull() || priority.AsInteger() != count)
        changes.push_back({telefon.FieldByName("ID").AsVariant(), count});
    }
    for (const TChange &c : changes) {
      if (!telefon.Locate(QStringLiteral("ID"), c.id))
        continue;
      telefon.Edit();
      telefon.FieldByName("Prioritas").SetAsInteger(c.priority);
      telefon.Post();
    }
    if (!current.isNull())
      telefon.Locate(QStringLiteral("ID"), current);
  } catch (...) {
    telefon.Cancel();
    telefon.EnableControls();
    throw;
  }
  telefon.EnableControls();
}

bool TelefonUp(TDm &dm) {
  return Swap(dm, -1);
}

bool TelefonDown(TDm &dm) {
  return Swap(dm, 1);
}

void TelefonGroupTAfterPost(TDm &dm, TDataSet &group) {
  Ignoring([&] {
    TDataSet &groups2 = dm.DataSet(QStringLiteral("TelefonGroup2T"));
    if (groups2.Active())
      Reopen(groups2);
  });
  Ignoring([&] { ReopenTelefon2(dm); });
  Ignoring([&] {
    TDataSet &telefon = dm.DataSet(QStringLiteral("TelefonT"));
    ReopenTelefonAt(telefon, telefon.IsEmpty() ? QVariant() : telefon.FieldByName("ID").AsVariant());
  });
  Ignoring([&] { AddMissingLinks(dm, group.FieldByName("ID").AsInteger(), -1); });
}

void TelefonGroupTBeforeDelete(TDm &dm, TDataSet &group) {
  dm.Connection.Exec(QStringLiteral("DELETE FROM Telefon2 WHERE TelefonGroupID = ?"),
                     {group.FieldByName("ID").AsVariant()});
  TDataSet &telefon = dm.DataSet(QStringLiteral("TelefonT"));
  if (telefon.Active())
    Reopen(telefon);
}

void TelefonGroupSmsChanged(TDataSet &group, const QString &field) {
  if (field.compare(QLatin1String("SMSAll"), Qt::CaseInsensitive) == 0 &&
      group.FieldByName("SMSAll").AsBoolean())
    group.FieldByName("SMS").SetAsBoolean(true);
  else if (field.compare(QLatin1String("SMS"), Qt::CaseInsensitive) == 0 &&
           !group.FieldByName("SMS").AsBoolean())
    group.FieldByName("SMSAll").SetAsBoolean(false);
}

void AddMissingLinks(TDm &dm, int telefonGroupId, int eventGroupId) {
  TConnection &c = dm.Connection;
  QString where;
  QVariantList params{StorageValue(TFieldType::Boolean, true, c.Dialect())};
  if (telefonGroupId >= 0) {
    where += QStringLiteral(" AND t.ID = ?");
    params << telefonGroupId;
  }
  if (eventGroupId >= 0) {
    where += QStringLiteral(" AND e.ID = ?");
    params << eventGroupId;
  }
  c.Exec(QStringLiteral("INSERT INTO TelEventLink (EventGroupID, TelefonGroupID, Active) "
                        "SELECT e.ID, t.ID, ? FROM EventGroup e CROSS JOIN TelefonGroup t "
                        "WHERE NOT EXISTS (SELECT 1 FROM TelEventLink l "
                        "WHERE l.EventGroupID = e.ID AND l.TelefonGroupID = t.ID)") +
             where,
         params);
  TDataSet &links = dm.DataSet(QStringLiteral("TelEventLinkT"));
  if (links.Active())
    links.Refresh();
}

void AttachPhoneHandlers(TDm &dm) {
  TDataSet &telefon = dm.DataSet(QStringLiteral("TelefonT"));
  dm.DataSet(QStringLiteral("Telefon2T")).SetIndexFieldNames(QStringLiteral("TelefonGroupID;Prioritas"));
  telefon.AfterInsert = [&dm](TDataSet &t) { TelefonTAfterInsert(dm, t); };
  telefon.BeforePost = [&dm](TDataSet &t) { TelefonTBeforePost(dm, t); };
  // The queue reads the numbers through Telefon2T: it opens and closes with TelefonT and reads every
  // change anew.
  telefon.AfterPost = [&dm](TDataSet &) { ReopenTelefon2(dm); };
  telefon.AfterOpen = [&dm](TDataSet &) { dm.DataSet(QStringLiteral("Telefon2T")).Open(); };
  telefon.AfterClose = [&dm](TDataSet &) { dm.DataSet(QStringLiteral("Telefon2T")).Close(); };
  telefon.AfterDelete = [&dm](TDataSet &) {
    TDataSet &telefon2 = dm.DataSet(QStringLiteral("Telefon2T"));
    telefon2.Close();
    TelefonPrioritas(dm);
    telefon2.Open();
  };
  TDataSet &groups = dm.DataSet(QStringLiteral("TelefonGroupT"));
  groups.AfterPost = [&dm](TDataSet &g) { TelefonGroupTAfterPost(dm, g); };
  groups.BeforeDelete = [&dm](TDataSet &g) { TelefonGroupTBeforeDelete(dm, g); };
  groups.AfterDelete = [&dm](TDataSet &) {
    TDataSet &groups2 = dm.DataSet(QStringLiteral("TelefonGroup2T"));
    if (groups2.Active())
      Reopen(groups2);
  };
}

} // namespace tarvindo
