// The housekeeping of the main timer's working ticks: per second the screen clocks and the GSM
// modem's keep-alive (the alarm subsystem's, through the context); per minute the anti-idle nudge, the memory
// and PLC-statistics labels, the restart countdown, the schedule copies' reloads (first pass and hourly), the
// hourly update check, compaction and restart rules, and the form and e-mail schedules; on every tick the
// automatic logout.
#pragma once

#include "RuntimeContext.h"

#include <QDate>
#include <QDateTime>

#include <functional>

namespace tarvindo {

class TSchedules;

// What the duties ask of the station: the widgets they refresh, the windows they open, and the
// services of the screens and the shell.
class IDutiesHost {
 public:
  virtual ~IDutiesHost() = default;
  // TClockControls.RefresClocks: every clock object of the screens shows the time.
  virtual void RefresClocks() = 0;
  // Moves the mouse cursor 'dx' pixels sideways.
  virtual void NudgeMouse(int dx) = 0;
  // MemLabel, Stat_All_Label and PcRebootHourLabel.
  virtual void SetMemLabel(const QString &text) = 0;
  virtual void SetStatAllLabel(const QString &text) = 0;
  virtual void SetPcRebootHourLabel(const QString &text) = 0;
  virtual bool IsInternetConnected() = 0;
  // The web update component's question: is a newer version published?
  virtual bool NewVersionPublished() = 0;
  // TDm.CompactDat; asked only on the computer that saves history.
  virtual void CompactDat() = 0;
  // TRebootWindow, shown modally.
  virtual void ShowRebootWindow() = 0;
  // The login dialog is open.
  virtual bool LoginDialogOpen() = 0;
  virtual void LogUserEvent(const QString &text) = 0;
  // Applies the logged-in user's rights to the pages and buttons (Admin100, Admin90 with them).
  virtual void BeallitasokEngedelyezese() = 0;
};

class TPeriodicDuties {
 public:
  TPeriodicDuties(TRuntimeContext &context, IDutiesHost &host, TSchedules &schedules)
      : context(context), host(host), schedules(schedules) {}

  // The duties of one working tick: per second, per minute (with the hourly ones at minute 0),
  // then the automatic logout. A failure is not caught here: it ends the rest of the tick's duties
  // and reaches the tick's handler; the next tick runs them again while their clock still says so.
  void PeriodicDuties();

  // The clock of the ticks; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

  // The PLCs' average communication percentage of the last per-minute run.
  double PlcAverage() const { return plcAverage; }

 private:
  QDateTime Now() const { return clock ? clock() : QDateTime::currentDateTime(); }
  void PerSecond(const QDateTime &now);
  void PerMinute(const QDateTime &now);
  void Hourly(const QDateTime &now, bool havePlcs, qint64 rebootHours);
  void AutoLogout(const QDateTime &now);

  TRuntimeContext &context;
  IDutiesHost &host;
  TSchedules &schedules;
  std::function<QDateTime()> clock;

  int lastSecond = 0;
  // The last per-minute run; none before the first, which may then run in any minute.
  QDateTime lastMinuteStamp;
  QDate lastCompactionCheck;
  // The schedule copies were filled in this run.
  bool scheduleCopiesLoaded = false;
  double plcAverage = 0;
};

// Reloads the in-memory copy 'copy' (EmailTimeT, UrlapTimeT) with every row of the table behind
// the project dataset 'source' (EmailT, UrLapT).
void ReloadScheduleCopy(TRuntimeContext &context, const QString &copy, const QString &source);

} // namespace tarvindo
