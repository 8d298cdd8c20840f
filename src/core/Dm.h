// The data module: its connections, every dataset of the program named as the rest of the
// program knows it, the table templates built at run time, and the connections phase of the
// start-up.
#pragma once

#include "DmTables.h"
#include "DmVars.h"
#include "MemTable.h"
#include "SqlDataSet.h"

#include <QObject>

#include <functional>
#include <map>

class QTimer;

namespace tarvindo {

class TIniFile;
class TDataStoreLink;

// How long the data store's connection waits for a lock another connection holds, in ms. History
// and stack passes write through it on the GUI thread; a pass that finds the lock is tried again
// at the next one.
constexpr int kDataStoreBusyTimeoutMs = 200;

// What the connections phase needs of the main window. The stand-in used until the window
// exists logs messages, answers questions with No and ignores the rest.
class IDmHost {
 public:
  virtual ~IDmHost() = default;
  // The database chooser (TMainForm.DbNameLabelClick with no sender).
  virtual void DbNameLabelClick() = 0;
  virtual void ShowMessage(const QString &text) = 0;
  // A warning with the buttons Yes and No; true for Yes.
  virtual bool AskYesNo(const QString &text) = 0;
  // The splash box's information line and progress bar.
  virtual void SetInf(const QString &text, int step) = 0;
};

// Settings of the installation that stand where built-in secrets would.
struct TInstallSettings {
  // Password of encrypted project files; SQLite files are not encrypted, so it is not used there.
  QString ProjectDbPassword = QStringLiteral("Hordóparketun");
  // The data store password written when no server is configured.
  QString DefaultSaPwd;
};
// Read once from the environment (TARVINDO_PROJECT_DB_PASSWORD, TARVINDO_DEFAULT_SA_PWD).
TInstallSettings &InstallSettings();

// The data store password, kept out of the ini file: a file beside it that only its owner may
// read ("<ini>.sapwd"). A plain value found in the ini is taken over and removed from it.
QString ReadSaPwd(TIniFile &ini);
bool WriteSaPwd(const QString &password);
QString SaPwdFilePath();

class TDm : public QObject {
  Q_OBJECT

 public:
  explicit TDm(QObject *parent = nullptr);
  ~TDm() override;

  TConnection Connection{QStringLiteral("Connection")};
  TConnection ConnectData{QStringLiteral("ConnectData")};
  TConnection ClipConnection{QStringLiteral("ClipConnection")};
  TConnection UndoConnection{QStringLiteral("UndoConnection")};
  TConnection BlockConnection{QStringLiteral("BlockConnection")};
  // The connection the shared schema statements run on.
  TConnection *Command = &Connection;

  // Datasets by component name ("PlcT", "ValuesNowT"); throws EDatabaseError for an unknown name.
  TDataSet &DataSet(const QString &component);
  TSqlTable &Table(const QString &component);
  TMemTable &MemTable(const QString &component);
  bool HasDataSet(const QString &component) const;
  QStringList ComponentNames() const;
  TConnection &ConnectionOf(TDmDb db);

  // Templates of the tables whose names the program builds from ids. Their keys count on from the
  // largest (TTableDef::keyFromLargest): no row refers to their ids, and only compaction deletes
  // their rows, the oldest.
  // History of a variable: "Saved" + id, with its time-stamp index.
  static TTableDef SavedTableDef(int valueId, bool link1 = false, bool link2 = false, bool link3 = false);
  // A record stack: "stackt" + id.
  static TTableDef StackTableDef(int stackId);
  // A form's data table "Urlap" + id: 'listFields' are the "UrlapList" + row id fields.
  static TTableDef UrlapTableDef(int formId, const QVector<TFieldDef> &listFields, bool acknowledge);
  // A form's filter table "UrlapFilter" + id: 'filterFields' are the start/end or value fields.
  static TTableDef UrlapFilterDef(int formId, const QVector<TFieldDef> &filterFields);
  // The field list of a component under another table name ("Undo" + level from UndoT).
  TTableDef TableDefAs(const QString &component, const QString &tableName);

  enum class TPhaseResult { Continue, Quit };
  // The connections phase of the start-up: reads the "Database" section of the ini file, creates
  // missing files and the server database, opens the project database and the data store.
  // Quit when the user asked to configure the data store server first.
  TPhaseResult ConnectionsPhase();

  // The project database and the data store that the ini file names, for a program of the
  // installation that runs beside the station (the mail sender): opened as the connections phase
  // opens them, but nothing is made, written, asked or repaired, since the station may be using
  // them. Throws EDatabaseError saying what is missing or does not open.
  void OpenExisting();

  void SetHost(IDmHost *host) { host_ = host; }
  IDmHost &Host();

  // The data store's connection through outages and locks: whoever finds it lost or locked tells
  // the link, which reports it once and opens it again (DataStoreLink.h).
  TDataStoreLink &DataStoreLink() { return *dataStoreLink_; }
  // The one road to open the data store again, after its connection was lost or its file was
  // replaced: on a server its database is made when missing. False when it did not open.
  bool ReopenDataStore();
  // The connections phase created the project file the ini names: it did not exist.
  bool ProjectCreated() const { return projectCreated_; }

  // A check of 'file', the project's or the data store's, found it damaged: told and marked as a
  // failing statement's damage is.
  void ReportDamagedFile(bool dataStore, const QString &file, const QString &words) {
    FileDamaged(dataStore, file, words);
  }

 private:
  void CreateDataSets();
  void OpenPostgresDataStore(TIniFile &ini, const QString &connectionStr);
  // Opens the data store on its server, making its database first when missing. The message to
  // report when it did not open: why the database could not be made when the server answered and
  // refused, otherwise why it does not open; empty when it opened.
  QString OpenPostgres();
  void OpenSqliteDataStore();
  QString PostgresParams(const QString &connectionStr, QString *dbName) const;
  // SQLite found 'file', the project's or the data store's, damaged: told once per file, marked in
  // the ini for the next start, and SQLite's 'words' covered in the error channel from then on.
  void FileDamaged(bool dataStore, const QString &file, const QString &words);
  void MarkDamaged(bool dataStore, const QString &file);
  // The file of 'connection' when the ini's 'key' marks it: checked, and repaired when damaged.
  void RepairIfMarked(TIniFile &ini, const char *key, TConnection &connection);

  std::map<QString, std::unique_ptr<TDataSet>> sets_; // by lower-case component name
  QStringList order_;
  IDmHost *host_ = nullptr;
  std::unique_ptr<TDataStoreLink> dataStoreLink_;
  // The server's connection parameters and the data store's database name.
  QString postgresBase_;
  QString postgresDbName_;
  // The damaged files told in this run, and the words covered for them.
  QStringList damagedFiles_;
  QStringList coveredWords_;
  bool projectCreated_ = false;
};

} // namespace tarvindo
