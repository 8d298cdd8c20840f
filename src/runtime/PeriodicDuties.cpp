#include "PeriodicDuties.h"

#include "Dm.h"
#include "DmData.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "MailQueue.h"
#include "MemStatus.h"
#include "MemTable.h"
#include "Modem.h"
#include "PlcFrm.h"
#include "PlcPorts.h"
#include "RunState.h"
#include "Schedules.h"
#include "Schema.h"
#include "StartUp.h"

#include <QFileInfo>

namespace tarvindo {

void ReloadScheduleCopy(TRuntimeContext &context, const QString &copy, const QString &source) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  TDataSet &target = dm->DataSet(copy);
  target.Close();
  target.Open();
  if (auto *mem = qobject_cast<TMemTable *>(&target))
    mem->EmptyTable();
  TSqlTable &table = dm->Table(source);
  TConnection *connection = table.Connection();
  if (!connection)
    return;
  TSqlQuery rows(connection);
  rows.SetSql(QStringLiteral("SELECT * FROM ") + QuoteIdent(table.TableName(), connection->Dialect()));
  rows.Open();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    target.Append();
    CopyRecordFields(target, rows);
    target.Post();
  }
  rows.Close();
  target.First();
}

void TPeriodicDuties::PeriodicDuties() {
  const QDateTime now = Now();
  PerSecond(now);
  PerMinute(now);
  AutoLogout(now);
}

// --- Per second ----------------------------------------------------------------------------------

void TPeriodicDuties::PerSecond(const QDateTime &now) {
  const int second = now.time().second();
  if (second == lastSecond)
    return;
  lastSecond = second;
  host.RefresClocks();
  if (context.Modem)
    context.Modem->KeepAlive();
}

// --- Per minute ----------------------------------------------------------------------------------

void TPeriodicDuties::PerMinute(const QDateTime &now) {
  TRunState &run = context.Run;
  if (lastMinuteStamp.isValid() &&
      (now.time().minute() == lastMinuteStamp.time().minute() || !(lastMinuteStamp < now)))
    return;
  if (run.SkipSave != 0)
    return;
  // The duties pause for 15 minutes after the designer mode was left.
  if (run.TervezoModLastTime.isValid() && run.TervezoModLastTime.secsTo(now) <= 900)
    return;

  host.NudgeMouse(now.time().minute() % 2 ? 1 : -1);
  if (RestartRequested() && ++run.RestartWaitMinutes > 5)
    context.Errors.WErrorInfo(QStringLiteral("A program nem indult újra 5 perc várakozás után sem. "));
  lastMinuteStamp = now;

  QLocale grouped = run.FormatSettings;
  grouped.setNumberOptions(QLocale::DefaultNumberOptions);
  host.SetMemLabel(QStringLiteral("memory used: ") + grouped.toString(MemoryInUse()));

  static const std::vector<TPlcForm *> noPlcs;
  const std::vector<TPlcForm *> &plcs = context.Plcs ? context.Plcs->PlcList() : noPlcs;
  const bool havePlcs = !plcs.empty();
  if (havePlcs) {
    double sum = 0;
    for (TPlcForm *plc : plcs) {
      sum += plc->Stat_Percent;
      plc->Stat_Lekeres = 0;
      plc->Stat_Ok = 0;
      plc->Stat_Percent = 100;
    }
    plcAverage = sum / double(plcs.size());
    host.SetStatAllLabel(run.FormatSettings.toString(plcAverage, 'f', 1));
  }

  const int restartHours = SettingOf(context.Data, "RestartHours", 0).toInt();
  const QDateTime restartAt = run.StartUpTime.addSecs(qint64(restartHours) * 3600);
  const qint64 rebootHours = run.StartUpTime.isValid() ? qAbs(restartAt.secsTo(now)) / 3600 : 0;
  host.SetPcRebootHourLabel(QString::number(rebootHours));

  const bool hourly = now.time().minute() == 0 && !run.DesignerMode;
  // The copies are filled on the run's first pass too, so that a schedule due before the first
  // whole hour after the start is not missed.
  if (hourly || (!scheduleCopiesLoaded && !run.DesignerMode)) {
    ReloadScheduleCopy(context, QStringLiteral("EmailTimeT"), QStringLiteral("EmailT"));
    ReloadScheduleCopy(context, QStringLiteral("UrlapTimeT"), QStringLiteral("UrLapT"));
    scheduleCopiesLoaded = true;
  }
  if (hourly)
    Hourly(now, havePlcs, rebootHours);

  schedules.UrlapSchedules();
  const bool noMailNow = SettingOf(context.Data, "NoMailInAdmin", false).toBool() && run.Admin100;
  if (!noMailNow)
    schedules.EmailSchedules();
  IMailQueue &mail = schedules.MailQueue();
  // The queue is in the data store.
  if (run.NewEmail && !mail.EmailStatusVisible() && !noMailNow && DataStoreUsable(context) &&
      host.IsInternetConnected())
    mail.SendEmail();
}

void TPeriodicDuties::Hourly(const QDateTime &now, bool havePlcs, qint64 rebootHours) {
  TRunState &run = context.Run;
  if (now.time().hour() == 1 && !run.NewIs.isEmpty() && host.IsInternetConnected())
    run.NewIs = host.NewVersionPublished() ? QStringLiteral("1") : QStringLiteral("0");

  // Only the saving computer compacts the shared data store: the others' connections would lose
  // the file under them while it writes. A data store being opened again is checked at a later hour.
  const TDmVars &v = DmVars();
  if (!v.SqlServerMode && (!lastCompactionCheck.isValid() || now.date() > lastCompactionCheck) &&
      ThisPcSavesData(context.Data) && DataStoreUsable(context)) {
    lastCompactionCheck = now.date();
    const QString file = v.DataDir + v.DataDbName;
    if (QFileInfo::exists(file) && FileSizeOf(file) > v.MaxDataSize)
      host.CompactDat();
  }

  if (havePlcs && SettingOf(context.Data, "PlcStatError", 0).toDouble() > plcAverage)
    host.ShowRebootWindow();
  const int restartHours = SettingOf(context.Data, "RestartHours", 0).toInt();
  if (restartHours > 0 && rebootHours > restartHours)
    host.ShowRebootWindow();
}

// --- Automatic logout ----------------------------------------------------------------------------

void TPeriodicDuties::AutoLogout(const QDateTime &now) {
  TDataSet *user = context.Data ? context.Data->UserNowT() : nullptr;
  if (!user || !user->Active() || user->IsEmpty())
    return;
  const TField &expired = user->FieldByName("ExpiredTime");
  if (expired.IsNull() || !(now > expired.AsDateTime()) || host.LoginDialogOpen())
    return;
  host.LogUserEvent(QStringLiteral("Kiléptetés"));
  user->Edit();
  for (int i = 0; i < user->FieldCount(); ++i)
    user->Fields(i).Clear();
  user->Post();
  host.BeallitasokEngedelyezese();
}

} // namespace tarvindo
