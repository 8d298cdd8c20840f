// The run-time state of the station that several subsystems read and set: run mode, designer
// mode, the scan cycle's counters, the alarm word, the phone's free cycles, the e-mail count, the
// logged-in user's admin flags. The main form owns one; every subsystem receives it in its context.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tarvindo {

// The run-mode buttons "Off-line", "On-line" and "Szimulátor": exactly one is down.
enum TRunMode { rmOffLine, rmOnLine, rmSimulator };

struct TRunState {
  // --- Modes -------------------------------------------------------------------------------------
  TRunMode RunMode = rmOnLine;
  // "Térkép tervező mód" is checked; the scan stops and the ports' time-out counters wait.
  bool DesignerMode = false;
  // When the designer mode was last left; automatic e-mails wait 900 s after it.
  QDateTime TervezoModLastTime;
  // The main form is closing: the scan starts nothing more.
  bool FInFormClose = false;
  bool FLoading = false;
  // No display: nobody can answer a window, so questions take their default answer and say so on
  // the console.
  bool ConsoleOnly = false;

  // --- Scan cycle --------------------------------------------------------------------------------
  // The scan period in ms, from the scan-time setting (at least 100 ms).
  int ScanPeriod = 1000;
  // The PLC and port lists, and with them the read blocks, are rebuilt before the next scan.
  bool PlcListBad = false;
  // Completed cycles still to go before history and record stacks are saved.
  int SkipSave = 3;
  // Minutes a requested restart has not happened; the alarm handling resets it.
  int RestartWaitMinutes = 0;
  // Set at every activation of the main form; the watchdog is armed only a minute after it.
  QDateTime StartUpTime;
  // The minute of the last periodic duty.
  int OldMin = 0;
  // Set while the data store file is being rebuilt and swapped: the history and record-stack
  // passes are skipped without moving any saved state, so their values go at the first pass after.
  bool HistorySavingPaused = false;

  // --- Alarms and notifications ------------------------------------------------------------------
  // The station's alarm word: the alarm handling sets its bits, the ports send it to the PLCs.
  // 1: an alarm started in this cycle or a PLC with an alarm time-out is in error (cleared at the
  // start of every cycle); 2 and 4: a new alarm, until its ring has counted down; 8: a sound waits
  // for acknowledgement.
  quint16 JelzoW = 0;
  // Cycles the GSM modem has been free (1 to 6; 0 while a call or an SMS runs).
  int TelefonSzabad = 1;
  // The count of unsent e-mails (-1 until counted).
  int UnSentMails = -1;
  bool NewEmail = true;
  // The update check's cached answer ("1", "0", or empty before the first check).
  QString NewIs;

  // --- Logged-in user ----------------------------------------------------------------------------
  bool Admin100 = false; // rights exactly 100
  bool Admin90 = false;  // rights 90 or more

  // --- Screens, trends and designer --------------------------------------------------------------
  bool MoveGrafikon = false;
  int FCopyAlign = 1;
  // The folder of the map block files.
  QString BlockDir;
  // The last designer undo level, and the variable undo level in force (the undo database keeps
  // both across restarts).
  int UndoLevel = 0;
  int UndoValuesLevel = 0;

  // Numbers in files, queries and clock texts are written with this: decimal separator ".".
  QLocale FormatSettings = QLocale::c();
};

} // namespace tarvindo
