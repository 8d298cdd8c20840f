#include "Schedules.h"

#include "DataStoreLink.h"
#include "DateTimeUtil.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MailQueue.h"
#include "RunState.h"
#include "Vars.h"

namespace tarvindo {

namespace {

// The form field types of UrlapList.FieldType.
enum TUrlapFieldType { uftBit = 1, uftInteger = 2, uftFloat = 3, uftDateTime = 4, uftString = 5 };

// The value of a field row's variable typed by the row; Null when the variable does not exist,
// its value is missing or it does not convert.
QVariant TypedValue(const TVars &vars, int varId, int fieldType, TSqlDialect d) {
  try {
    const TVar *v = vars.GetVarByID(varId);
    if (!v || v->Value.IsNull() || v->Value.IsUnassigned())
      return QVariant();
    switch (fieldType) {
    case uftBit:
      return StorageValue(TFieldType::Boolean, v->AsDouble() != 0, d);
    case uftInteger:
      return StorageValue(TFieldType::Integer, v->AsInteger(), d);
    case uftFloat:
      return StorageValue(TFieldType::Float, v->AsDouble(), d);
    case uftDateTime: {
      const TDecodedDateTime dt = DecodeDateTime(v->AsDouble());
      return StorageValue(TFieldType::DateTime, QDateTime(dt.date, dt.time), d);
    }
    default: {
      const QString text = v->Value.ToText();
      return text.isEmpty() ? QVariant() : QVariant(text);
    }
    }
  } catch (...) {
    return QVariant();
  }
}

const char *const kDayFields[] = {"Monday", "TuesDay",  "WednesDay", "ThursDay",
                                  "FriDay", "SaturDay", "SunDay"};

// Whether the e-mail row 'row' is due at some whole minute from 'from' to 'to': the minute of its
// SendTime, at its hour unless EveryHour. Only the last day before 'to' is looked at.
bool EmailDueBetween(TDataSet &row, const QDateTime &from, const QDateTime &to) {
  const QTime t = row.FieldByName("SendTime").AsDateTime().time();
  const bool everyHour = row.FieldByName("EveryHour").AsBoolean();
  QDateTime at = std::max(from, to.addDays(-1));
  at = QDateTime(at.date(), QTime(at.time().hour(), at.time().minute()));
  for (; at <= to; at = at.addSecs(60))
    if (t.minute() == at.time().minute() && (everyHour || t.hour() == at.time().hour()))
      return true;
  return false;
}

} // namespace

bool DataStoreUsable(TRuntimeContext &context) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  return dm && dm->ConnectData.Connected() && !dm->DataStoreLink().Reopening();
}

bool TSchedules::TimeSlotDue(TDataSet &row, int slot, bool hourly, const QTime &now) {
  const QString column =
      slot >= 2 && slot <= 6 ? QStringLiteral("Idopont%1").arg(slot) : QStringLiteral("Idopont");
  TField &f = row.FieldByName(column);
  if (f.IsNull())
    return false;
  const QTime t = f.AsDateTime().time();
  return t.minute() == now.minute() && (hourly || t.hour() == now.hour());
}

bool TSchedules::UrlapDue(TDataSet &row, const QDateTime &now) {
  const TField &frequency = row.FieldByName("FrequencyOf");
  if (frequency.IsNull())
    return false;
  bool hourly = false;
  switch (frequency.AsInteger()) {
  case 0:
    hourly = true;
    break;
  case 1:
    break;
  case 2:
    if (!row.FieldByName(QLatin1String(kDayFields[now.date().dayOfWeek() - 1])).AsBoolean())
      return false;
    break;
  default: // 3: rows written on events
    return false;
  }
  for (int slot = 1; slot <= 6; ++slot)
    if (TimeSlotDue(row, slot, hourly, now.time()))
      return true;
  return false;
}

void TSchedules::UrlapSchedules() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  TDataSet &urlapTime = dm->DataSet(QStringLiteral("UrlapTimeT"));
  if (!urlapTime.Active())
    return;
  const QDateTime now = Now();
  for (urlapTime.First(); !urlapTime.Eof(); urlapTime.Next()) {
    try {
      if (UrlapDue(urlapTime, now))
        SaveUrlapRow(urlapTime, now);
    } catch (...) {
      context.Errors.WErrorInfo(QStringLiteral("Az űrlap adatmentés nem sikerült.\r\r") +
                                CurrentExceptionText());
    }
  }
}

void TSchedules::SaveUrlapRow(TDataSet &urlapTime, const QDateTime &now) {
  TDm &dm = *context.Data->Dm();
  TConnection &data = dm.ConnectData;
  if (!DataStoreUsable(context))
    return;
  const TSqlDialect d = data.Dialect();
  const int formId = urlapTime.FieldByName("ID").AsInteger();
  const QString table = QStringLiteral("Urlap") + QString::number(formId);
  if (!IsSafeTableName(table))
    throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + table);

  QStringList columns{QStringLiteral("Idopont"), QStringLiteral("UserID")};
  QVariantList params{StorageValue(TFieldType::DateTime, now, d)};
  TDataSet *user = context.Data->UserNowT();
  const bool loggedIn = user && user->Active() && !user->IsEmpty() && !user->FieldByName("ID").IsNull();
  params << (loggedIn ? QVariant(user->FieldByName("ID").AsInteger()) : QVariant(QMetaType(QMetaType::Int)));

  // The form's field rows, read apart from the editor's grid so its current row stays.
  TConnection &project = *dm.Table(QStringLiteral("UrLapListT")).Connection();
  const TSqlDialect pd = project.Dialect();
  QSqlQuery fields =
      project.Exec(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY %1")
                       .arg(QuoteIdent(QStringLiteral("ID"), pd), QuoteIdent(QStringLiteral("VarID"), pd),
                            QuoteIdent(QStringLiteral("FieldType"), pd),
                            QuoteIdent(dm.Table(QStringLiteral("UrLapListT")).TableName(), pd),
                            QuoteIdent(QStringLiteral("UrlapID"), pd)),
                   {formId});
  while (fields.next()) {
    const QString column = QStringLiteral("UrlapList") + fields.value(0).toString();
    const int fieldType = fields.value(2).toInt();
    if (!fields.value(1).isNull()) {
      columns << column;
      params << TypedValue(context.Vars, fields.value(1).toInt(), fieldType, d);
    } else if (fieldType == uftDateTime) {
      columns << column;
      params << StorageValue(TFieldType::DateTime, now, d);
    }
  }
  columns << QStringLiteral("Created");
  params << StorageValue(TFieldType::DateTime, now, d);

  QStringList quoted;
  for (const QString &c : std::as_const(columns))
    quoted << QuoteIdent(c, d);
  const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                          .arg(QuoteIdent(table, d), quoted.join(QStringLiteral(", ")),
                               QStringLiteral(", ?").repeated(columns.size() - 1));
  try {
    data.Exec(sql, params);
  } catch (const EDatabaseError &e) {
    context.Errors.WErrorInfo(QStringLiteral("Az űrlap adatmentés nem sikerült.\r\r") + e.Message() +
                              QStringLiteral("\r\rLekérdezés: ") + sql);
  }
}

void TSchedules::EmailSchedules() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  const QDateTime now = Now();
  // The mails go into the data store's queue: they wait for it, and are made when it is back.
  if (!DataStoreUsable(context)) {
    if (!mailsWaitSince.isValid())
      mailsWaitSince = now;
    return;
  }
  const IScheduleHost::TPageIndexes pages = host.PageIndexes();
  try {
    TDataSet *settings = context.Data->SettingsT();
    if (settings && settings->Active() && !settings->IsEmpty() &&
        settings->FieldByName("NoMailInAdmin").AsBoolean() && context.Run.Admin100) {
      host.SetPageIndexes(pages);
      return;
    }
    const QDateTime from = mailsWaitSince.isValid() ? mailsWaitSince : now;
    bool lost = false;
    TDataSet &emailTime = dm->DataSet(QStringLiteral("EmailTimeT"));
    if (emailTime.Active()) {
      for (emailTime.First(); !emailTime.Eof() && !lost; emailTime.Next()) {
        const TField &sendAlarms = emailTime.FieldByName("SendAlarms");
        const TField &sendTime = emailTime.FieldByName("SendTime");
        // Null: inactive; 2: only on alarms.
        if (sendAlarms.IsNull() || sendTime.IsNull() || sendAlarms.AsInteger() == 2)
          continue;
        const int id = emailTime.FieldByName("ID").AsInteger();
        if (!EmailDueBetween(emailTime, from, now) || mailsMadeMeanwhile.contains(id))
          continue;
        host.SetPagesEnabled(false);
        try {
          host.MailQueue().MakeEmail(QString());
        } catch (...) {
          context.Errors.WErrorInfo(QStringLiteral("Hiba email előkészítésekor. Id: ") +
                                    emailTime.FieldByName("ID").AsString() + QStringLiteral("  Msg: ") +
                                    CurrentExceptionText());
        }
        host.SetPagesEnabled(true);
        // This mail found the data store lost: it and the rest wait for the link to open it again.
        lost = !DataStoreUsable(context);
        if (!lost)
          mailsMadeMeanwhile.insert(id);
      }
    }
    if (lost) {
      mailsWaitSince = from;
    } else {
      mailsWaitSince = QDateTime();
      mailsMadeMeanwhile.clear();
      host.MailQueue().QueryUnsentMails();
    }
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba emailek előkészítésekor. ") + CurrentExceptionText());
  }
  host.SetPageIndexes(pages);
}

} // namespace tarvindo
