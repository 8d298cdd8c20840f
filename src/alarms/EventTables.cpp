#include "EventTables.h"

#include "Dm.h"
#include "PhoneTables.h"
#include "Schema.h"

#include <QSqlQuery>

namespace tarvindo {

void EventExpTAfterPost(TDm &dm, TDataSet &eventExp) {
  TDataSet &eventX = dm.DataSet(QStringLiteral("EventXT"));
  if (!eventX.Active())
    return;
  const QVariant id = eventExp.FieldByName("ID").AsVariant();
  if (eventX.Locate(QStringLiteral("ID"), id))
    eventX.Edit();
  else
    eventX.Append();
  try {
    CopyRecordFields(eventX, eventExp);
    eventX.Post();
  } catch (...) {
    eventX.Cancel();
    throw;
  }
}

void EventExpTBeforeDelete(TDm &dm, TDataSet &eventExp) {
  TDataSet &eventX = dm.DataSet(QStringLiteral("EventXT"));
  if (eventX.Active() && eventX.Locate(QStringLiteral("ID"), eventExp.FieldByName("ID").AsVariant()))
    eventX.Delete();
}

void EventGroupTAfterPost(TDm &dm, TDataSet &eventGroup) {
  try {
    AddMissingLinks(dm, -1, eventGroup.FieldByName("ID").AsInteger());
  } catch (const std::exception &) {
    // ignored: the links are added by the next post of either group
  }
}

bool EventGroupHasEvents(TDm &dm, int eventGroupId) {
  TConnection &data = dm.ConnectData;
  const TSqlDialect d = data.Dialect();
  QSqlQuery q = data.Exec(
      QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
          .arg(QuoteIdent(QStringLiteral("Events"), d), QuoteIdent(QStringLiteral("EventGroupID"), d)),
      {eventGroupId});
  return q.next();
}

void AttachEventHandlers(TDm &dm) {
  TDataSet &eventExp = dm.DataSet(QStringLiteral("EventExpT"));
  eventExp.AfterPost = [&dm](TDataSet &e) { EventExpTAfterPost(dm, e); };
  eventExp.BeforeDelete = [&dm](TDataSet &e) { EventExpTBeforeDelete(dm, e); };
  dm.DataSet(QStringLiteral("EventGroupT")).AfterPost = [&dm](TDataSet &g) { EventGroupTAfterPost(dm, g); };
}

} // namespace tarvindo
