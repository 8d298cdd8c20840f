// The start-up of the data module: the databases opened and brought up to date, every table
// opened, the code-to-text tables filled, the default rows of a new project written, and the
// run-time copies of the variables built.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tarvindo {

class TConnection;
class TDataSet;
class TDm;
class TSqlTable;

// Window metrics the screen-resolution rows subtract (the sizing frame's width, the caption's
// height); a window system supplies its own.
struct TFrameMetrics {
  int SizingFrame = 4;
  int CaptionHeight = 23;
};

// What the start-up needs of the rest of the program. Every member may stay empty.
struct TStartUpHooks {
  // The splash box: a text and the steps the progress bar advances.
  std::function<void(const QString &text, int steps)> SetInf;
  // The error line and log; empty: the program's error channel.
  std::function<void(const QString &text)> WErrorInfo;
  // A message box the user acknowledges; empty: the error channel.
  std::function<void(const QString &text)> ShowMessage;
  // Ends the program at once (a failed conversion of the variable types); empty: the start-up
  // stops.
  std::function<void()> Terminate;
  // The pause after a failure while opening the main tables; empty: 3 s of sleep.
  std::function<void(int ms)> Pause;
  std::function<TFrameMetrics()> FrameMetrics;
  // Builds the run-time variable of the current ValuesSets row (the variable list lives above
  // the data module); VarsBuilt follows the last one.
  std::function<void(TDataSet &valuesSets)> NewVar;
  std::function<void()> VarsBuilt;
  // A colour-schema object of the main window for the current ColorSchema row.
  std::function<void(TDataSet &colorSchema)> NewColorSchema;
  // The fonts of the map tree and of the map page tabs, as texts.
  std::function<QString()> TreeFont;
  std::function<QString()> MapPagesFont;
  // Renumbers the priorities of the phones within each phone group.
  std::function<void()> TelefonPrioritas;
};

// Accounts and servers of the installation. Read from the environment (TARVINDO_INITIAL_ADMIN_USER,
// TARVINDO_INITIAL_ADMIN_PASSWORD, TARVINDO_LEGACY_USER_NAME, TARVINDO_LEGACY_PASSWORD,
// TARVINDO_DEFAULT_SMTP_SERVER, TARVINDO_DEFAULT_SMTP_USER, TARVINDO_DEFAULT_SMTP_PWD), else from the
// section "Installation" of the ini file (keys InitialAdminUser, InitialAdminPassword, LegacyUserName,
// LegacyPassword, DefaultSmtpServer, DefaultSmtpUser, DefaultSmtpPwd).
// Without a user name and a password no supervisor account is written; without a legacy pair no
// legacy account is converted.
struct TAccountSettings {
  QString InitialAdminUser;
  QString InitialAdminPassword;
  QString LegacyUserName;
  QString LegacyPassword;
  QString DefaultSmtpServer;
  QString DefaultSmtpUser;
  // As stored: sealed, or plain when it came from the environment or could not be sealed. A plain
  // password in the ini file is written back sealed at this read.
  QString DefaultSmtpPwd;
};
TAccountSettings ReadAccountSettings();

// How long the start-up's statements wait for a lock another connection holds on a SQLite file, in
// ms: another station starting at the same moment makes the same tables and columns, and on a busy
// machine its schema steps hold the file for seconds. 30 s unless set (tests set less); a step
// still refused after it is reported once with the file's name and left to the next start.
int StartUpLockWaitMs();
void SetStartUpLockWaitMs(int ms);

// The whole sequence; false when the program is to end (the data store server is to be
// configured first, or the variable types could not be converted).
bool DataModuleCreate(TDm &dm, const TStartUpHooks &hooks);

// The data store's part of the sequence, for a data store that opened only after the start-up
// (its server was down then): its tables brought to the schema and opened, the history and stack
// tables made, the default trend page written.
void OpenDataStoreLate(TDm &dm, const TStartUpHooks &hooks);

// Writes one group of default rows through 'write' in one transaction of 'connection': a failure,
// or a kill of the process half way, leaves none of the group, and a later start writes it whole.
// The transaction holds the write lock of the 'tables' from its start, and they are read again
// inside it before 'write' runs, so that 'write' (which tests them for rows) finds the rows of a
// station that started at the same moment and wrote first: the defaults are written once. After a
// failure the 'tables' are brought back to what the database holds, and the error goes on.
void WriteAllOrNone(TConnection &connection, std::initializer_list<TSqlTable *> tables,
                    const std::function<void()> &write);

// Steps of the sequence, usable on their own.
void FillLookupTables(TDm &dm, const TStartUpHooks &hooks);
void FillFelbontas(TDm &dm, const TStartUpHooks &hooks);
void WriteDefaultUsers(TDm &dm, const TAccountSettings &accounts, const TStartUpHooks &hooks);
// Checks a user's password against the stored PassNev of the Users row 'userId'; an old plain
// password that matches is replaced by its hash at once. False for no such row or no match.
bool VerifyUserPassword(TDm &dm, int userId, const QString &plain);
void WriteDefaultGrafikon(TDm &dm);
void WriteDefaultSettings(TDm &dm, const TAccountSettings &accounts, const TStartUpHooks &hooks);
void WriteDefaultColorSchemas(TDm &dm);
void WriteDefaultPlcAndVariable(TDm &dm);
void LinkPhoneAndEventGroups(TDm &dm);
void WriteDefaultMapAndObject(TDm &dm);

// The upgrades of old projects and the fixes of empty values.
struct TUpgradeState {
  bool singleOrderWasMissing = false; // the project comes from a version before the float order
};
// The first column upgrades; false when the variable types could not be converted.
bool UpgradeColumnsFirst(TDm &dm, const TStartUpHooks &hooks, TUpgradeState &state);
// The float word order of a project from an old version (after PlcT is open).
void UpgradeFloatWordOrder(TDm &dm, const TStartUpHooks &hooks, const TUpgradeState &state);
void FixPlcRegOffs(TDm &dm);
void UpgradeControlsAndValuesSets(TDm &dm, const TUpgradeState &state);
void CreateValuesSetsIndex(TDm &dm, const TStartUpHooks &hooks);
// The history tables "Saved" + id of the variables that save or receive linked values.
void CreateHistoryTables(TDm &dm, const TStartUpHooks &hooks);
// The tables named from ids ("Saved", "stackt", "Urlap", "UrlapFilter" + id) of a SQLite data store
// made by an older version lose the AUTOINCREMENT of their keys, each made again with every row
// and id; once, in one transaction. Nothing to do on PostgreSQL.
void UpgradeNumberedTableKeys(TDm &dm, const TStartUpHooks &hooks);
void FixColorSchemaCount(TDm &dm);
void UpgradeGrafikonLines(TDm &dm);
void FixMaps(TDm &dm);
void FixUrlapListOrder(TDm &dm);

// Reports through the hooks' channel.
void StartUpError(const TStartUpHooks &hooks, const QString &text);

} // namespace tarvindo
