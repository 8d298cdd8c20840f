#include "Dm.h"

#include "BackupRepair.h"
#include "DataStoreLink.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "IniFile.h"
#include "PostErrorRecovery.h"
#include "ProgramDir.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace tarvindo {

// ---------------------------------------------------------------- installation settings, secrets

TInstallSettings &InstallSettings() {
  static TInstallSettings settings = [] {
    TInstallSettings s;
    if (qEnvironmentVariableIsSet("TARVINDO_PROJECT_DB_PASSWORD"))
      s.ProjectDbPassword = qEnvironmentVariable("TARVINDO_PROJECT_DB_PASSWORD");
    s.DefaultSaPwd = qEnvironmentVariable("TARVINDO_DEFAULT_SA_PWD");
    return s;
  }();
  return settings;
}

QString SaPwdFilePath() {
  return ProgramIniPath() + QStringLiteral(".sapwd");
}

bool WriteSaPwd(const QString &password) {
  QFile f(SaPwdFilePath());
  // The file is made private before the secret goes in.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    f.close();
    f.remove();
    return false;
  }
  const bool ok = f.write(password.toUtf8().toBase64() + '\n') > 0 || password.isEmpty();
  f.close();
  return ok;
}

QString ReadSaPwd(TIniFile &ini) {
  const QString plain = ini.ReadString(QStringLiteral("Database"), QStringLiteral("SaPwd"), QString());
  if (!plain.isEmpty()) {
    // A password written into the ini by hand: taken over and kept out of the ini from now on.
    if (WriteSaPwd(plain))
      ini.DeleteKey(QStringLiteral("Database"), QStringLiteral("SaPwd"));
    else
      DmErrorInfo(QStringLiteral("Az adatbázis jelszó nem menthető védett helyre: ") + SaPwdFilePath());
    return plain;
  }
  QFile f(SaPwdFilePath());
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(QByteArray::fromBase64(f.readAll().trimmed()));
}

// ---------------------------------------------------------------- host stand-in

namespace {

class TDmHostStandIn : public IDmHost {
 public:
  void DbNameLabelClick() override {}
  void ShowMessage(const QString &text) override { WriteLog(text); }
  bool AskYesNo(const QString &text) override {
    WriteLog(text + QStringLiteral(" -> Nem"));
    return false;
  }
  void SetInf(const QString &, int) override {}
};

QString Lower(const char *s) {
  return QString::fromUtf8(s).toLower();
}

} // namespace

IDmHost &TDm::Host() {
  static TDmHostStandIn standIn;
  return host_ ? *host_ : standIn;
}

// ---------------------------------------------------------------- datasets

TDm::TDm(QObject *parent) : QObject(parent), dataStoreLink_(std::make_unique<TDataStoreLink>(*this)) {
  CreateDataSets();
  AttachPostErrorRecovery(*this);
  ConnectData.SetBusyTimeout(kDataStoreBusyTimeoutMs);
  ConnectData.SetLossHandler([this](const QString &why) { dataStoreLink_->Lost(why); });
  Connection.SetDamageHandler(
      [this](const QString &file, const QString &words) { FileDamaged(false, file, words); });
  ConnectData.SetDamageHandler(
      [this](const QString &file, const QString &words) { FileDamaged(true, file, words); });
}

TDm::~TDm() {
  // Datasets go before their connections.
  sets_.clear();
  for (const QString &words : std::as_const(coveredWords_))
    ErrorChannel().UncoverDamage(words);
}

// ---------------------------------------------------------------- damaged files

namespace {

const QString kDamageAdvice = QStringLiteral(
    "Indítsa újra a programot, amint lehet: induláskor ellenőrzi és kijavítja a fájlt, előtte "
    "másolatot tesz róla a BACKUP mappába. Addig a fájl sérült részei nem olvashatók és nem írhatók.");

} // namespace

void TDm::MarkDamaged(bool dataStore, const QString &file) {
  TIniFile ini(ProgramIniPath());
  if (!ini.WriteString(QStringLiteral("Database"),
                       QLatin1String(dataStore ? DamagedDataKey : DamagedProjectKey), file))
    DmErrorInfo(QStringLiteral("A sérült adatbázis jelölése nem írható a tarvindo.ini fájlba: ") +
                ini.ErrorString());
}

void TDm::FileDamaged(bool dataStore, const QString &file, const QString &words) {
  if (!coveredWords_.contains(words)) {
    coveredWords_.append(words);
    ErrorChannel().CoverDamage(words);
  }
  if (damagedFiles_.contains(file))
    return;
  damagedFiles_.append(file);
  MarkDamaged(dataStore, file);
  // After the repairs the start-up gives up on, a restart would not repair it: not advised.
  const int repairs =
      TIniFile(ProgramIniPath()).ReadInteger(QStringLiteral("Database"), QLatin1String(RepairAttemptsKey), 0);
  const QString advice =
      repairs >= TBackupRepair::MaxRepairAttempts
          ? QStringLiteral(
                "A program %1 sikertelen javítás után nem javítja újra; a fájl biztonsági másolatai a "
                "BACKUP mappában vannak. A fájl sérült részei nem olvashatók és nem írhatók.")
                .arg(repairs)
          : kDamageAdvice;
  ErrorChannel().ReportDamage((dataStore ? QStringLiteral("A mentett adatokat tartalmazó adatbázis sérült: ")
                                         : QStringLiteral("A projekt adatbázisa sérült: ")) +
                              file + QStringLiteral("\r\r") + advice +
                              QStringLiteral("\r\rAz SQLite hibája: ") + words);
}

TConnection &TDm::ConnectionOf(TDmDb db) {
  switch (db) {
  case TDmDb::DataStore:
    return ConnectData;
  case TDmDb::Undo:
    return UndoConnection;
  case TDmDb::Clipboard:
    return ClipConnection;
  case TDmDb::Block:
    return BlockConnection;
  default:
    return Connection;
  }
}

void TDm::CreateDataSets() {
  size_t n = 0;
  const TTableDecl *decls = DmTableDecls(&n);
  for (size_t i = 0; i < n; ++i) {
    const TTableDecl &d = decls[i];
    const TTableDef def = ToTableDef(d);
    for (const QString &component : QString::fromUtf8(d.components).split(QLatin1Char(';'))) {
      std::unique_ptr<TDataSet> ds;
      if (d.db == TDmDb::Memory)
        ds = std::make_unique<TMemTable>(def);
      else
        ds = std::make_unique<TSqlTable>(def, &ConnectionOf(d.db));
      ds->SetName(component);
      const QString filter = QString::fromUtf8(d.filter);
      // "PcName": the start-up filters on the own computer name once it is known.
      if (!filter.isEmpty() && filter != QLatin1String("PcName")) {
        ds->SetFilter(filter);
        ds->SetFiltered(true);
      }
      order_.append(component);
      sets_[component.toLower()] = std::move(ds);
    }
  }
  // Memory datasets the program gives their fields at run time, and the form table components.
  for (const char *name : {"MemControlsT"}) {
    auto ds = std::make_unique<TMemTable>(TTableDef{});
    ds->SetName(QString::fromUtf8(name));
    order_.append(ds->Name());
    sets_[Lower(name)] = std::move(ds);
  }
  auto urlapTable = std::make_unique<TSqlTable>(UrlapTableDef(0, {}, false), &ConnectData);
  urlapTable->SetName(QStringLiteral("UrlapTableT"));
  auto urlapFilter = std::make_unique<TSqlTable>(UrlapFilterDef(0, {}), &ConnectData);
  urlapFilter->SetName(QStringLiteral("UrlapFilterT"));
  for (auto *ds : {urlapTable.get(), urlapFilter.get()})
    order_.append(ds->Name());
  sets_[QStringLiteral("urlaptablet")] = std::move(urlapTable);
  sets_[QStringLiteral("urlapfiltert")] = std::move(urlapFilter);

  // Links between datasets: master/detail and lookup sources.
  for (size_t i = 0; i < n; ++i) {
    const TTableDecl &d = decls[i];
    for (const QString &component : QString::fromUtf8(d.components).split(QLatin1Char(';'))) {
      TDataSet &ds = DataSet(component);
      if (*d.master)
        ds.SetMasterSource(&DataSet(QString::fromUtf8(d.master)), QString::fromUtf8(d.masterFields),
                           QString::fromUtf8(d.detailFields));
      for (const TFieldDef &f : ds.TableDef().fields)
        if (f.kind == TFieldKind::Lookup && HasDataSet(f.lookupDataSet))
          ds.SetLookupDataSet(f.name, &DataSet(f.lookupDataSet));
    }
  }
}

bool TDm::HasDataSet(const QString &component) const {
  return sets_.count(component.toLower()) != 0;
}

TDataSet &TDm::DataSet(const QString &component) {
  auto it = sets_.find(component.toLower());
  if (it == sets_.end())
    throw EDatabaseError(QStringLiteral("Nincs ilyen adatkészlet: ") + component);
  return *it->second;
}

TSqlTable &TDm::Table(const QString &component) {
  auto *t = qobject_cast<TSqlTable *>(&DataSet(component));
  if (!t)
    throw EDatabaseError(component + QStringLiteral(" nem adatbázis tábla"));
  return *t;
}

TMemTable &TDm::MemTable(const QString &component) {
  auto *t = qobject_cast<TMemTable *>(&DataSet(component));
  if (!t)
    throw EDatabaseError(component + QStringLiteral(" nem memória tábla"));
  return *t;
}

QStringList TDm::ComponentNames() const {
  return order_;
}

// ---------------------------------------------------------------- templates

namespace {

TFieldDef Field(const QString &name, TFieldType type, int size = 0, bool required = false) {
  return TFieldDef::Make(name, type, size, required);
}

} // namespace

TTableDef TDm::SavedTableDef(int valueId, bool link1, bool link2, bool link3) {
  TTableDef def;
  def.name = QStringLiteral("Saved%1").arg(valueId);
  def.keyFromLargest = true;
  def.fields = {Field(QStringLiteral("Id"), TFieldType::AutoInc),
                Field(QStringLiteral("Idopont"), TFieldType::DateTime, 0, true),
                Field(QStringLiteral("AValue"), TFieldType::Float)};
  const bool links[] = {link1, link2, link3};
  for (int i = 0; i < 3; ++i)
    if (links[i])
      def.fields.append(Field(QStringLiteral("LinkValue%1").arg(i + 1), TFieldType::Float));
  // Trends and history reads go by time.
  def.indexes.append({QStringLiteral("Idopont")});
  return def;
}

TTableDef TDm::StackTableDef(int stackId) {
  TTableDef def;
  def.name = QStringLiteral("stackt%1").arg(stackId);
  def.keyFromLargest = true;
  def.fields = {Field(QStringLiteral("id"), TFieldType::AutoInc),
                Field(QStringLiteral("idopont"), TFieldType::DateTime),
                Field(QStringLiteral("keyvalue"), TFieldType::Float)};
  for (int i = 0; i < 10; ++i)
    def.fields.append(Field(QStringLiteral("value%1").arg(i), TFieldType::Float));
  return def;
}

TTableDef TDm::UrlapTableDef(int formId, const QVector<TFieldDef> &listFields, bool acknowledge) {
  TTableDef def;
  def.name = QStringLiteral("Urlap%1").arg(formId);
  def.keyFromLargest = true;
  def.fields = {Field(QStringLiteral("ID"), TFieldType::AutoInc),
                Field(QStringLiteral("Idopont"), TFieldType::DateTime)};
  def.fields += listFields;
  if (acknowledge)
    def.fields += {Field(QStringLiteral("Acknowledge"), TFieldType::Boolean),
                   Field(QStringLiteral("AckTime"), TFieldType::DateTime)};
  def.fields += {Field(QStringLiteral("UserID"), TFieldType::Integer),
                 Field(QStringLiteral("Rontott"), TFieldType::Boolean),
                 Field(QStringLiteral("Created"), TFieldType::DateTime),
                 Field(QStringLiteral("Modified"), TFieldType::DateTime)};
  return def;
}

TTableDef TDm::UrlapFilterDef(int formId, const QVector<TFieldDef> &filterFields) {
  TTableDef def;
  def.name = QStringLiteral("UrlapFilter%1").arg(formId);
  def.keyFromLargest = true;
  def.fields = {Field(QStringLiteral("ID"), TFieldType::AutoInc),
                Field(QStringLiteral("Idopont_StarT_"), TFieldType::DateTime),
                Field(QStringLiteral("Idopont_EnD_"), TFieldType::DateTime)};
  def.fields += filterFields;
  return def;
}

TTableDef TDm::TableDefAs(const QString &component, const QString &tableName) {
  TTableDef def = DataSet(component).TableDef();
  def.name = tableName;
  return def;
}

// ---------------------------------------------------------------- connections phase

namespace {

const QString kSection = QStringLiteral("Database");

// A folder with exactly one separator at its end, whether or not the ini value had one.
QString WithSeparator(QString dir) {
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
    dir.chop(1);
  return dir + QLatin1Char('/');
}

// The project file name: the old extensions become ".db", a bare name gets it.
QString ProjectFileName(const QString &name) {
  const QFileInfo fi(name);
  const QString suffix = fi.suffix().toLower();
  if (suffix == QLatin1String("accdb") || suffix == QLatin1String("mdb"))
    return name.left(name.size() - suffix.size()) + QStringLiteral("db");
  if (suffix.isEmpty())
    return name + QStringLiteral(".db");
  return name;
}

// The data store's names derived from the project's.
void DeriveDataStoreNames(TDmVars &v) {
  const QString stem = QFileInfo(v.ProjectDbName).completeBaseName();
  v.DataDbName = stem + QStringLiteral("Data.db");
  v.SqlDbName = QStringLiteral("KelScadaData_") + SanitizeIdentifier(stem);
  if (v.SqlServerMode)
    v.SqlDbName = v.SqlDbName.toLower();
}

QString SqliteConnectionString(const QString &file) {
  return QStringLiteral("Driver=QSQLITE;Data Source=") + file;
}

// Creates an empty SQLite database file.
void CreateSqliteFile(const QString &file) {
  TConnection c(QStringLiteral("Create"));
  c.SetConnectionString(SqliteConnectionString(file));
  c.Open();
  c.Close();
}

void TryCreateSqliteFile(const QString &file) {
  try {
    CreateSqliteFile(file);
  } catch (const EDatabaseError &) {
  }
}

// 'value' as a byte count: a number (fraction allowed) and an optional unit KB, MB or GB.
// False when there is no number in it.
bool ParseMaximumSize(const QString &value, qint64 *bytes) {
  const QString u = value.toUpper();
  qint64 multiplier = 1;
  if (u.contains(QLatin1String("GB")))
    multiplier = qint64(1) << 30;
  if (u.contains(QLatin1String("MB")))
    multiplier = qint64(1) << 20;
  if (u.contains(QLatin1String("KB")))
    multiplier = qint64(1) << 10;
  QString number;
  for (const QChar c : u)
    if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
      number += c == QLatin1Char(',') ? QLatin1Char('.') : c;
  bool ok = false;
  const double n = number.toDouble(&ok);
  if (!ok || n < 0 || n * double(multiplier) > 9.0e18)
    return false;
  *bytes = qint64(std::llround(n * double(multiplier)));
  return true;
}

// A libpq connection string ("host=... port=... dbname=..." or a postgresql:// address) in the
// form of our connection strings.
QString FromLibpq(const QString &libpq, QString *dbName) {
  QMap<QString, QString> kv;
  const QString s = libpq.trimmed();
  if (s.startsWith(QLatin1String("postgres://")) || s.startsWith(QLatin1String("postgresql://"))) {
    const QUrl url(s);
    if (!url.host().isEmpty())
      kv[QStringLiteral("host")] = url.host();
    if (url.port() > 0)
      kv[QStringLiteral("port")] = QString::number(url.port());
    if (!url.userName().isEmpty())
      kv[QStringLiteral("user")] = url.userName();
    if (!url.password().isEmpty())
      kv[QStringLiteral("password")] = url.password();
    const QString path = url.path().mid(1);
    if (!path.isEmpty())
      kv[QStringLiteral("dbname")] = path;
    const QUrlQuery q(url);
    for (const auto &item : q.queryItems(QUrl::FullyDecoded))
      kv[item.first] = item.second;
  } else {
    int i = 0;
    while (i < s.size()) {
      while (i < s.size() && s[i].isSpace())
        ++i;
      const int eq = s.indexOf(QLatin1Char('='), i);
      if (eq < 0)
        break;
      const QString key = s.mid(i, eq - i).trimmed();
      i = eq + 1;
      while (i < s.size() && s[i].isSpace())
        ++i;
      QString value;
      if (i < s.size() && s[i] == QLatin1Char('\'')) {
        ++i;
        while (i < s.size() && s[i] != QLatin1Char('\'')) {
          if (s[i] == QLatin1Char('\\') && i + 1 < s.size())
            ++i;
          value += s[i++];
        }
        ++i;
      } else {
        while (i < s.size() && !s[i].isSpace())
          value += s[i++];
      }
      kv[key.toLower()] = value;
    }
  }
  QStringList parts{QStringLiteral("Driver=QPSQL")};
  QStringList options;
  for (auto it = kv.cbegin(); it != kv.cend(); ++it) {
    const QString &k = it.key();
    if (k == QLatin1String("host") || k == QLatin1String("hostaddr"))
      parts << QStringLiteral("Data Source=") + it.value();
    else if (k == QLatin1String("port"))
      parts << QStringLiteral("Port=") + it.value();
    else if (k == QLatin1String("user"))
      parts << QStringLiteral("User ID=") + it.value();
    else if (k == QLatin1String("password"))
      parts << QStringLiteral("Password=") + it.value();
    else if (k == QLatin1String("connect_timeout"))
      parts << QStringLiteral("Connect Timeout=") + it.value();
    else if (k == QLatin1String("dbname"))
      *dbName = it.value();
    else
      options << k + QLatin1Char('=') + it.value();
  }
  if (!kv.contains(QStringLiteral("connect_timeout")))
    parts << QStringLiteral("Connect Timeout=3");
  if (!options.isEmpty())
    parts << QStringLiteral("Options=") + options.join(QLatin1Char(' '));
  return parts.join(QLatin1Char(';'));
}

} // namespace

QString TDm::PostgresParams(const QString &connectionStr, QString *dbName) const {
  const TDmVars &v = DmVars();
  if (!connectionStr.trimmed().isEmpty())
    return FromLibpq(connectionStr, dbName);
  return QStringLiteral("Driver=QPSQL;Data Source=%1;User ID=%2;Password=%3;Connect Timeout=3")
      .arg(v.SqlServerName, v.SqlUser, v.SaPwd);
}

void TDm::OpenPostgresDataStore(TIniFile &, const QString &connectionStr) {
  postgresDbName_ = DmVars().SqlDbName;
  postgresBase_ = PostgresParams(connectionStr, &postgresDbName_);
  Command = &ConnectData;
  const QString failure = OpenPostgres();
  if (!failure.isEmpty()) {
    DmErrorInfo(failure);
    // The station runs on and connects once the server answers.
    dataStoreLink_->Lost(QString());
  }
}

QString TDm::OpenPostgres() {
  ConnectData.Close();
  // The server's maintenance database creates the data store's database when it is missing.
  ConnectData.SetConnectionString(postgresBase_ + QStringLiteral(";Initial Catalog=postgres"));
  QString createFailure;
  try {
    ConnectData.Open();
    try {
      QSqlQuery q =
          ConnectData.Exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {postgresDbName_});
      if (!q.next())
        ConnectData.Exec(QStringLiteral("CREATE DATABASE ") +
                         QuoteIdent(postgresDbName_, TSqlDialect::PostgreSQL));
    } catch (const EDatabaseError &e) {
      createFailure = QStringLiteral("Az adatbázis nem hozható létre.\r\r") + e.Message() +
                      QStringLiteral("\r\r") + ConnectData.ReportText();
    }
  } catch (const EDatabaseError &) {
    // the server is not reached: the open below says why
  }
  ConnectData.Close();
  ConnectData.SetConnectionString(postgresBase_ + QStringLiteral(";Initial Catalog=") + postgresDbName_);
  try {
    ConnectData.Open();
    return QString();
  } catch (const EDatabaseError &e) {
    return !createFailure.isEmpty()
               ? createFailure
               : QStringLiteral("A mentett adatokat tartalmazó adatbázis nem nyitható meg!\r\r") +
                     e.Message() + QStringLiteral("\r\r") + ConnectData.ReportText();
  }
}

bool TDm::ReopenDataStore() {
  if (ConnectData.Dialect() == TSqlDialect::PostgreSQL && !postgresBase_.isEmpty())
    return OpenPostgres().isEmpty();
  ConnectData.Close();
  try {
    ConnectData.Open();
    return true;
  } catch (const EDatabaseError &) {
    return false;
  }
}

void TDm::OpenSqliteDataStore() {
  try {
    ConnectData.Open();
    return;
  } catch (const EDatabaseError &e) {
    // Only a file SQLite finds damaged is repaired (below, once). One that another program holds,
    // or that cannot be opened at all, may well be sound: it stays as it is and is tried again.
    if (!IsDamagedDatabaseError(e)) {
      DmErrorInfo((IsBusyDatabaseError(e)
                       ? QStringLiteral("A mentett adatokat tartalmazó adatbázist egy másik program "
                                        "használja, most nem nyitható meg!\r\r")
                       : QStringLiteral("A mentett adatokat tartalmazó adatbázis nem nyitható meg!\r\r")) +
                  e.Message() + QStringLiteral("\r\r") + ConnectData.ReportText() +
                  QStringLiteral("\r\rA fájl változatlanul megmarad; a program újra megpróbálja "
                                 "megnyitni, amint elérhető."));
      // Reported above; the link opens it with the rest of the data store's start-up.
      dataStoreLink_->Lost(QString());
      return;
    }
  }
  try {
    DatabaseRepair().RepairDatabase(ConnectData);
  } catch (const std::exception &e) {
    DmErrorInfo(QStringLiteral("A mentett adatokat tartalmazó adatbázis nem nyitható meg!\r\r") +
                QString::fromUtf8(e.what()) + QStringLiteral("\r\r") + ConnectData.ReportText());
    return;
  }
  try {
    ConnectData.Open();
  } catch (const EDatabaseError &e) {
    DmErrorInfo(
        QStringLiteral("A mentett adatokat tartalmazó adatbázis tömörítés után sem nyitható meg!\r\r") +
        e.Message() + QStringLiteral("\r\r") + ConnectData.ReportText());
  }
}

void TDm::RepairIfMarked(TIniFile &ini, const char *key, TConnection &connection) {
  const QString marked = ini.ReadString(kSection, QLatin1String(key), QString());
  if (marked.isEmpty())
    return;
  ini.DeleteKey(kSection, QLatin1String(key));
  // Another project chosen since: its file was not the damaged one.
  const QString file = DatabasePathOf(connection.ConnectionString());
  if (file.isEmpty() || QFileInfo(marked).absoluteFilePath() != QFileInfo(file).absoluteFilePath())
    return;
  // A file found sound is left as it is; a damaged one is repaired (reported there), and the
  // program restarts on it.
  int tables = 0;
  QString failure;
  if (CheckDatabaseFile(file, tables, failure)) {
    WriteLog(QStringLiteral("A sérültnek talált adatbázis ellenőrzése rendben: ") + file);
    return;
  }
  try {
    DatabaseRepair().RepairDatabase(connection);
  } catch (const std::exception &e) {
    DmErrorInfo(QStringLiteral("Hiba az adatbázis javításakor!\r\r") + file + QStringLiteral("\r\r") +
                MessageOf(e));
  }
  // The repair keeps its count and its report in the file through an object of its own: a later
  // write through this one must not write back what it read before.
  ini.Reload();
}

TDm::TPhaseResult TDm::ConnectionsPhase() {
  TDmVars &v = DmVars();
  TIniFile ini(ProgramIniPath());
  const QString programDir = WithSeparator(ProgramDir());
  QString connectionStr;
  try {
    // Computer name
    GetPcName();
    // Data folder
    const QString path = ini.ReadString(kSection, QStringLiteral("Path"), QString());
    QString dataDir =
        path.trimmed().isEmpty() ? programDir + QStringLiteral("ADAT/") : WithSeparator(path.trimmed());
    QDir().mkpath(dataDir);
    if (!QFileInfo(dataDir).isDir()) {
      Host().ShowMessage(
          QStringLiteral("A tarvindo.ini fájlban megadott elérési utat nem lehet létrehozni.\r") + dataDir +
          QStringLiteral("\rAz elérési út a következőre lesz átírva.\r") + programDir +
          QStringLiteral("ADAT/"));
      dataDir = programDir + QStringLiteral("ADAT/");
      QDir().mkpath(dataDir);
    }
    v.DataDir = dataDir;
    // Version
    const QString oldVersion = ini.ReadString(QStringLiteral("Version"), QStringLiteral("Number"), QString());
    ini.WriteString(QStringLiteral("Version"), QStringLiteral("Number"), GetVersionText());
    v.VersionChanged = oldVersion.isEmpty() || oldVersion != GetVersionText();
    // Size limit of the data store
    const QString maxSize = ini.ReadString(kSection, QStringLiteral("Maximum size"), QString());
    if (maxSize.trimmed().isEmpty()) {
      ini.WriteString(kSection, QStringLiteral("Maximum size"), QStringLiteral("512MB"));
    } else {
      qint64 bytes = 0;
      if (ParseMaximumSize(maxSize, &bytes))
        v.MaxDataSize = bytes;
      else
        DmErrorInfo(QStringLiteral(
                        "Hibás \"Maximum size\" érték a tarvindo.ini fájlban: \"%1\"; a határ marad %2 bájt.")
                        .arg(maxSize)
                        .arg(v.MaxDataSize));
    }
    // Months kept by compaction
    const QString months = ini.ReadString(kSection, QStringLiteral("Months After Compact"), QString());
    if (months.trimmed().isEmpty()) {
      ini.WriteString(kSection, QStringLiteral("Months After Compact"), QStringLiteral("3"));
    } else {
      bool ok = false;
      const int m = months.trimmed().toInt(&ok);
      if (ok && m < 0) {
        // A negative count would put the limit in the future: compaction would keep no row.
        v.MonthsAfterCompact = 3;
        DmErrorInfo(QStringLiteral("Hibás \"Months After Compact\" érték a tarvindo.ini fájlban: \"%1\"; "
                                   "a tömörítés %2 hónapot tart meg.")
                        .arg(months)
                        .arg(v.MonthsAfterCompact));
      } else if (ok) {
        v.MonthsAfterCompact = m;
      } else {
        v.MonthsAfterCompact = 3;
        ini.WriteString(kSection, QStringLiteral("Months After Compact"), QStringLiteral("3"));
      }
    }
    // Project file
    const QString name = ini.ReadString(kSection, QStringLiteral("Name"), QString());
    if (name.trimmed().isEmpty())
      Host().DbNameLabelClick();
    v.ProjectDbName =
        ProjectFileName(name.trimmed().isEmpty() ? QStringLiteral("Tarvindo.db") : name.trimmed());
    // Data store on a server
    const QString mode = ini.ReadString(kSection, QStringLiteral("MsSql adat szerver"), QString());
    if (mode.trimmed().isEmpty()) {
      ini.WriteString(kSection, QStringLiteral("MsSql adat szerver"), QStringLiteral("0"));
      v.SqlServerMode = false;
    } else {
      v.SqlServerMode = ini.ReadInteger(kSection, QStringLiteral("MsSql adat szerver"), 0) != 0;
    }
    // The server's connection string
    if (v.SqlServerMode)
      connectionStr = ini.ReadString(kSection, QStringLiteral("ConnectionStr"), QString());
    DeriveDataStoreNames(v);
    const QString stem = QFileInfo(v.ProjectDbName).completeBaseName();
    // Project database
    if (Connection.Connected()) {
      Connection.Close();
      Host().ShowMessage(QStringLiteral("Connection nyitva!"));
    }
    const QString projectFile = v.DataDir + v.ProjectDbName;
    Connection.SetConnectionString(SqliteConnectionString(projectFile));
    if (!QFile::exists(projectFile)) {
      Host().ShowMessage(QStringLiteral("A tarvindo.ini fájlban megadott adatbázis nem létezik.\r") +
                         projectFile + QStringLiteral("\rLétrehozásra kerül."));
      // A file that cannot be made does not open either: the opening below reports why, once.
      TryCreateSqliteFile(projectFile);
      projectCreated_ = true;
    }
    // Data store file
    if (ConnectData.Connected()) {
      ConnectData.Close();
      Host().ShowMessage(QStringLiteral("ConnectData nyitva!"));
    }
    if (!v.SqlServerMode) {
      const QString dataFile = v.DataDir + v.DataDbName;
      ConnectData.SetConnectionString(SqliteConnectionString(dataFile));
      if (!QFile::exists(dataFile))
        TryCreateSqliteFile(dataFile);
    }
    // Clipboard
    if (ClipConnection.Connected()) {
      ClipConnection.Close();
      Host().ShowMessage(QStringLiteral("Connection nyitva!"));
    }
    const QString clipFile = programDir + QStringLiteral("ClipBoard.db");
    ClipConnection.SetConnectionString(SqliteConnectionString(clipFile));
    if (!QFile::exists(clipFile))
      CreateSqliteFile(clipFile);
    // Undo database
    v.UndoDbName = stem + QStringLiteral("_History.db");
    const QString undoFile = programDir + v.UndoDbName;
    UndoConnection.SetConnectionString(SqliteConnectionString(undoFile));
    if (!QFile::exists(undoFile))
      CreateSqliteFile(undoFile);
  } catch (const std::exception &e) {
    DmErrorInfo(QStringLiteral("Hiba a DMU.CREATE elején!\r") + MessageOf(e));
  }
  // Open the project database
  Host().SetInf(QStringLiteral("Adatbázis megnyitása"), 3);
  RepairIfMarked(ini, DamagedProjectKey, Connection);
  try {
    Connection.Open();
  } catch (const EDatabaseError &e) {
    if (IsDamagedDatabaseError(e)) {
      const QString file = DatabasePathOf(Connection.ConnectionString());
      MarkDamaged(false, file);
      damagedFiles_.append(file);
      ErrorChannel().ReportDamage(QStringLiteral("Az adatbázis nem nyitható meg!\r") + e.Message() +
                                  QStringLiteral("\r\r") + kDamageAdvice);
    } else {
      DmErrorInfo(QStringLiteral("Az adatbázis nem nyitható meg!\r") + e.Message());
    }
  }
  if (!Connection.Connected()) {
    // Without the project nothing uses the data store; the project's failure is the one to tell.
  } else if (v.SqlServerMode) {
    // The data store on the server
    v.SqlServerName = ini.ReadString(kSection, QStringLiteral("SqlServerName"), QString()).trimmed();
    v.SqlUser = ini.ReadString(kSection, QStringLiteral("SqlUser"), QString()).trimmed();
    if (v.SqlUser.isEmpty())
      v.SqlUser = QStringLiteral("postgres");
    v.SaPwd = ReadSaPwd(ini);
    if (v.SqlServerName.isEmpty()) {
      v.SqlServerName = QStringLiteral("localhost");
      v.SaPwd = InstallSettings().DefaultSaPwd;
      ini.WriteString(kSection, QStringLiteral("SqlServerName"), v.SqlServerName);
      WriteSaPwd(v.SaPwd);
      if (Host().AskYesNo(
              QStringLiteral("A mentett adatokat tartalmazó adatbázis nincs konfigurálva. Beállítja előbb?")))
        return TPhaseResult::Quit;
    }
    OpenPostgresDataStore(ini, connectionStr);
  } else if (!ConnectData.ConnectionString().isEmpty()) {
    // The data store file, repaired once when it does not open
    RepairIfMarked(ini, DamagedDataKey, ConnectData);
    OpenSqliteDataStore();
  }
  Command = &Connection;
  return TPhaseResult::Continue;
}

void TDm::OpenExisting() {
  TDmVars &v = DmVars();
  TIniFile ini(ProgramIniPath());
  const QString path = ini.ReadString(kSection, QStringLiteral("Path"), QString()).trimmed();
  v.DataDir = path.isEmpty() ? WithSeparator(ProgramDir()) + QStringLiteral("ADAT/") : WithSeparator(path);
  const QString name = ini.ReadString(kSection, QStringLiteral("Name"), QString()).trimmed();
  v.ProjectDbName = ProjectFileName(name.isEmpty() ? QStringLiteral("Tarvindo.db") : name);
  v.SqlServerMode = ini.ReadInteger(kSection, QStringLiteral("MsSql adat szerver"), 0) != 0;
  DeriveDataStoreNames(v);
  // Opening a SQLite file makes it when missing: a project that is not there is not made here.
  const QString projectFile = v.DataDir + v.ProjectDbName;
  if (!QFile::exists(projectFile))
    throw EDatabaseError(QStringLiteral("A projekt adatbázisa nem létezik: ") + projectFile);
  Connection.SetConnectionString(SqliteConnectionString(projectFile));
  Connection.Open();
  if (v.SqlServerMode) {
    v.SqlServerName = ini.ReadString(kSection, QStringLiteral("SqlServerName"), QString()).trimmed();
    v.SqlUser = ini.ReadString(kSection, QStringLiteral("SqlUser"), QString()).trimmed();
    if (v.SqlUser.isEmpty())
      v.SqlUser = QStringLiteral("postgres");
    v.SaPwd = ReadSaPwd(ini);
    const QString connectionStr = ini.ReadString(kSection, QStringLiteral("ConnectionStr"), QString());
    if (v.SqlServerName.isEmpty() && connectionStr.trimmed().isEmpty())
      throw EDatabaseError(QStringLiteral("A mentett adatokat tartalmazó adatbázis nincs konfigurálva."));
    postgresDbName_ = v.SqlDbName;
    postgresBase_ = PostgresParams(connectionStr, &postgresDbName_);
    ConnectData.SetConnectionString(postgresBase_ + QStringLiteral(";Initial Catalog=") + postgresDbName_);
  } else {
    const QString dataFile = v.DataDir + v.DataDbName;
    if (!QFile::exists(dataFile))
      throw EDatabaseError(QStringLiteral("A mentett adatokat tartalmazó adatbázis nem létezik: ") +
                           dataFile);
    ConnectData.SetConnectionString(SqliteConnectionString(dataFile));
  }
  ConnectData.Open();
}

} // namespace tarvindo
