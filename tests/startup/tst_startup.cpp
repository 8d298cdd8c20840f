// The data module's start-up against real SQLite files: a new project gets its default rows and
// every code-to-text table, a generated project gets its variables, and old projects are brought
// up to date.
#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

#include "DataSet.h"
#include "DataStoreLink.h"
#include "Dm.h"
#include "DmStacks.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "ProgramDir.h"
#include "RefusingPort.h"
#include "Schema.h"
#include "SqliteLock.h"
#include "TestDb.h"
#include "VarsFromDm.h"

#include <QTcpServer>

using namespace tarvindo;

namespace {

struct TProgramFolder {
  TProgramFolder() {
    SetProgramDir(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    DmVars() = TDmVars();
    TIniFile ini(ProgramIniPath());
    ini.WriteString(QStringLiteral("Installation"), QStringLiteral("InitialAdminUser"),
                    QStringLiteral("felugyelo"));
    ini.WriteString(QStringLiteral("Installation"), QStringLiteral("InitialAdminPassword"),
                    QStringLiteral("Titok-123"));
    ini.WriteString(QStringLiteral("Installation"), QStringLiteral("LegacyUserName"), QStringLiteral("regi"));
    ini.WriteString(QStringLiteral("Installation"), QStringLiteral("LegacyPassword"),
                    QStringLiteral("regijelszo"));
  }
  ~TProgramFolder() { SetProgramDir(QString()); }
  QString ProjectFile() const { return dir.filePath(QStringLiteral("ADAT/Tarvindo.db")); }
  QTemporaryDir dir;
};

// One run of the start-up with its messages collected.
struct TStart {
  TDm dm;
  TVars vars;
  TStartUpHooks hooks;
  QStringList errors;
  QStringList messages;
  int colorSchemas = 0;
  bool ok = false;
  TStart() {
    hooks.WErrorInfo = [this](const QString &t) { errors.append(t); };
    hooks.ShowMessage = [this](const QString &t) { messages.append(t); };
    hooks.Pause = [](int) {};
    hooks.NewColorSchema = [this](TDataSet &) { ++colorSchemas; };
    ConnectVarsToStartUp(hooks, vars, dm);
    // The connections phase reports through the program's error channel.
    ErrorChannel().SetErrorLineHook([this](const QString &t) { errors.append(t); });
    ok = DataModuleCreate(dm, hooks);
    ErrorChannel().SetErrorLineHook({});
    ErrorChannel().Clear();
  }
  int Count(const QString &component) {
    TDataSet &d = dm.DataSet(component);
    return d.RecordCount();
  }
  QVariant Scalar(TConnection &c, const QString &sql) {
    QSqlQuery q = c.Exec(sql);
    return q.next() ? q.value(0) : QVariant();
  }
};

// Writes a project of 'count' variables on 'plcs' PLCs through a first start, in one transaction.
void GenerateVariables(const QString &projectFile, int count, int plcs) {
  TConnection c(QStringLiteral("gen"));
  c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + projectFile);
  c.Open();
  c.BeginTrans();
  c.Exec(QStringLiteral("DELETE FROM ValuesSets"));
  c.Exec(QStringLiteral("DELETE FROM Controls"));
  for (int p = 2; p <= plcs; ++p)
    c.Exec(QStringLiteral("INSERT INTO Plc (Name, CommTypeI) VALUES (?, 3)"),
           {QStringLiteral("PLC%1").arg(p)});
  QSqlQuery ins(c.Database());
  ins.prepare(
      QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, TypeI, FCode, WordNo, BitNo, Scale, "
                     "SaveFlag, Expression) VALUES (?, ?, ?, ?, ?, ?, 0, 1, ?, ?)"));
  for (int i = 0; i < count; ++i) {
    // Written in an order unlike the address order.
    const int k = (i * 7919) % count;
    ins.addBindValue(1 + k % plcs);
    ins.addBindValue(QStringLiteral("B%1").arg(k / 100));
    ins.addBindValue(QStringLiteral("V%1").arg(k));
    ins.addBindValue(k % 5 == 0 ? 9 : 3);
    ins.addBindValue(3);
    ins.addBindValue(count - k);
    ins.addBindValue(k % 10 == 0 ? 1 : -1);
    ins.addBindValue(k % 20 == 0 ? QStringLiteral("B0.V0 * 2") : QString());
    QVERIFY2(ins.exec(), qPrintable(ins.lastError().text()));
  }
  c.CommitTrans();
  c.Close();
}

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &data) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

// Runs statements on a SQLite file of the test.
void ExecOn(const QString &file, const QStringList &statements) {
  TConnection c(QStringLiteral("fix"));
  c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
  c.Open();
  for (const QString &sql : statements)
    c.Exec(sql);
}

int CountOn(const QString &file, const QString &table) {
  TConnection c(QStringLiteral("count"));
  c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
  c.Open();
  QSqlQuery q = c.Exec(QStringLiteral("SELECT count(*) FROM ") + table);
  return q.next() ? q.value(0).toInt() : -1;
}

// Every row of a table as text, in key order.
QStringList Dump(TConnection &c, const QString &table) {
  QSqlQuery q = c.Exec(QStringLiteral("SELECT * FROM ") + QuoteIdent(table, c.Dialect()) +
                       QStringLiteral(" ORDER BY 1"));
  QStringList rows;
  while (q.next()) {
    QStringList values;
    for (int i = 0; i < q.record().count(); ++i) {
      const QVariant v = q.value(i);
      values << (v.isNull()                                  ? QStringLiteral("NULL")
                 : v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
                                                             : v.toString());
    }
    rows << values.join(QLatin1Char('|'));
  }
  return rows;
}

} // namespace

class TestStartUp : public QObject {
  Q_OBJECT

 private slots:
  void emptyProject();
  void secondStartKeepsRows();
  void legacyAccountConverted();
  void generatedProject();
  void oldPlcTableUpgraded();
  void historyTablesAndLinks();
  void duplicateNamesReportTheIndex();
  void lostIniKeepsWordOrder();
  void phoneAndEventGroupsLinked();
  void oldMapsAndFormListsNumbered();
  void fixesThatCannotBeStoredLeaveTablesBrowsable_data();
  void fixesThatCannotBeStoredLeaveTablesBrowsable();
  void oldControlsUpgraded();
  void oldValueFormatsUpgraded();
  void postgresDataStore();
  void oldNumberedTablesKeepRowsAndIds_data();
  void oldNumberedTablesKeepRowsAndIds();
  void numberedTablesWaitForTheLock();
  void historyTablesWaitForAnotherStation();
  void ownComputerRowAndStacks();
  void stackTableWithRepeatedKeys();
  void projectThatDoesNotOpen_data();
  void projectThatDoesNotOpen();
  void dataStoreThatDoesNotOpen_data();
  void dataStoreThatDoesNotOpen();
  void heldDataStoreKeptAndOpenedLater();
  void defaultGroupsAllOrNone_data();
  void defaultGroupsAllOrNone();
  void defaultRowsOfAnotherStation_data();
  void defaultRowsOfAnotherStation();
};

void TestStartUp::emptyProject() {
  TProgramFolder folder;
  TStart s;
  QVERIFY(s.ok);
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  // code-to-text tables
  const QMap<QString, int> sizes = {{"UrlapListFiltersT", 3},
                                    {"DocFormatT", 4},
                                    {"MonitorFormatT", 3},
                                    {"FrequencyOfT", 4},
                                    {"UrlapIntervallT", 10},
                                    {"CommandTypeT", 9},
                                    {"DisplayContentT", 3},
                                    {"AudChT", 4},
                                    {"TableFormatT", 20},
                                    {"FCodeT", 6},
                                    {"ImageTypeT", 2},
                                    {"ValueTypeT", 10},
                                    {"CommTypeT", 7},
                                    {"ManufacturerT", 4},
                                    {"IntervallT", 17},
                                    {"Intervall2T", 27},
                                    {"SaveFlagT", 17},
                                    {"ControlTypeT", 8},
                                    {"PointerTypeT", 7},
                                    {"PointerLengthT", 6},
                                    {"ClickOperationT", 5},
                                    {"BtnClickOperationT", 7},
                                    {"AlakzatT", 3},
                                    {"GradientT", 9},
                                    {"LineStyleT", 3},
                                    {"ClockFormatT", 8},
                                    {"PointStyleT", 10},
                                    {"FieldTypeT", 5},
                                    {"AvgT", 4},
                                    {"EmailAlarmOptionT", 4}};
  for (auto it = sizes.begin(); it != sizes.end(); ++it)
    QVERIFY2(s.Count(it.key()) == it.value(), qPrintable(it.key()));
  TDataSet &vt = s.dm.DataSet(QStringLiteral("ValueTypeT"));
  vt.First();
  QCOMPARE(vt.Fields(0).AsInteger(), 1);
  vt.Next();
  QCOMPARE(vt.Fields(0).AsInteger(), 11);
  QCOMPARE(vt.Fields(1).AsString(), QStringLiteral("Bit32 DWord bit"));
  TDataSet &fc = s.dm.DataSet(QStringLiteral("FCodeT"));
  fc.First();
  QCOMPARE(fc.Fields(1).AsString(), QStringLiteral("%MW"));
  TDataSet &ct = s.dm.DataSet(QStringLiteral("ControlTypeT"));
  QVERIFY(ct.Locate(QStringLiteral("ID"), 7));
  ct.Next();
  QCOMPARE(ct.Fields(1).AsString(), QStringLiteral("Kép"));
  TDataSet &i2 = s.dm.DataSet(QStringLiteral("Intervall2T"));
  i2.First();
  QCOMPARE(i2.Fields(0).AsString(), QStringLiteral("Nincs"));
  QCOMPARE(i2.Fields(1).AsFloat(), 0.0);
  i2.Next();
  QCOMPARE(i2.Fields(1).AsFloat(), -0.010425);
  TDataSet &ea = s.dm.DataSet(QStringLiteral("EmailAlarmOptionT"));
  ea.First();
  QVERIFY(ea.Fields(0).IsNull());
  QCOMPARE(ea.Fields(1).AsString(), QStringLiteral("Inaktív"));
  TDataSet &aud = s.dm.DataSet(QStringLiteral("AudChT"));
  aud.First();
  QCOMPARE(aud.Fields(0).AsInteger(), -1);
  TDataSet &tf = s.dm.DataSet(QStringLiteral("TableFormatT"));
  QVERIFY(tf.Locate(QStringLiteral("FormatFlag"), 3));
  QCOMPARE(tf.Fields(1).AsString(), QStringLiteral("hó*60+nap    12.31 = 751"));

  // default rows
  QCOMPARE(s.Count(QStringLiteral("FelbontasT")), 6);
  TDataSet &settings = s.dm.DataSet(QStringLiteral("SettingsT"));
  QCOMPARE(settings.RecordCount(), 1);
  settings.First();
  TDataSet &res = s.dm.DataSet(QStringLiteral("FelbontasT"));
  QVERIFY2(res.Locate(QStringLiteral("ID"), settings.FieldByName("Felbontas").AsVariant()),
           qPrintable(settings.FieldByName("Felbontas").AsString()));
  QCOMPARE(res.FieldByName("Felbontas").AsString(), QStringLiteral("1920x1080"));
  QCOMPARE(res.FieldByName("Width").AsInteger(), 1920 - 8);
  QCOMPARE(settings.FieldByName("SmsLength").AsInteger(), 70);
  QCOMPARE(settings.FieldByName("SpeechEngine").AsString(), QStringLiteral("eSpeak-HU+F3"));
  TDataSet &pc = s.dm.DataSet(QStringLiteral("SetByPCT"));
  QCOMPARE(pc.RecordCount(), 1);
  pc.First();
  QCOMPARE(pc.FieldByName("PcName").AsString(), PcName());
  QVERIFY(pc.FieldByName("SaveData").AsBoolean());
  QCOMPARE(s.Count(QStringLiteral("ColorSchemaT")), 4);
  QCOMPARE(s.colorSchemas, 0); // objects come at the next start
  TDataSet &users = s.dm.DataSet(QStringLiteral("UserT"));
  QCOMPARE(users.RecordCount(), 1);
  users.First();
  QCOMPARE(users.FieldByName("UserNev").AsString(), QStringLiteral("felugyelo"));
  QCOMPARE(users.FieldByName("Rights").AsInteger(), 100);
  const QString stored = users.FieldByName("PassNev").AsString();
  QVERIFY(IsPasswordHash(stored));
  QCOMPARE(CheckPassword(QStringLiteral("Titok-123"), stored), TPasswordCheck::Match);
  QCOMPARE(s.Count(QStringLiteral("UserNowT")), 1);
  TDataSet &g = s.dm.DataSet(QStringLiteral("GrafikonT"));
  QCOMPARE(g.RecordCount(), 1);
  g.First();
  QCOMPARE(g.FieldByName("Grafikon").AsString(), QStringLiteral("Grafikon 1."));
  QCOMPARE(g.FieldByName("StartTime").AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
  QCOMPARE(g.FieldByName("EndTime").AsDateTime(), QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
  TDataSet &plc = s.dm.DataSet(QStringLiteral("PlcT"));
  QCOMPARE(plc.RecordCount(), 1);
  plc.First();
  QCOMPARE(plc.FieldByName("Name").AsString(), QStringLiteral("DEMO"));
  TDataSet &vs = s.dm.DataSet(QStringLiteral("ValuesSetsT"));
  QCOMPARE(vs.RecordCount(), 1);
  vs.First();
  QCOMPARE(vs.FieldByName("Block").AsString() + "." + vs.FieldByName("ValueName").AsString(),
           QStringLiteral("Block1.Érték_0"));
  QCOMPARE(s.Count(QStringLiteral("MapsT")), 1);
  TDataSet &controls = s.dm.DataSet(QStringLiteral("ControlsT"));
  QCOMPARE(controls.RecordCount(), 1);
  controls.First();
  QCOMPARE(controls.FieldByName("CaptionValue").AsString(), QStringLiteral("Block1.Érték_0"));
  // the default variable reaches the run-time lists through the variable editor's handler; the
  // copies themselves found none
  QCOMPARE(s.Count(QStringLiteral("ValuesNowT")), 0);
  QVERIFY(s.dm.DataSet(QStringLiteral("HivasT")).Active());
  QVERIFY(s.dm.DataSet(QStringLiteral("EventXT")).Active());
}

void TestStartUp::secondStartKeepsRows() {
  TProgramFolder folder;
  { TStart first; }
  TStart s;
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  QCOMPARE(s.Count(QStringLiteral("FelbontasT")), 6);
  QCOMPARE(s.Count(QStringLiteral("ColorSchemaT")), 4);
  QCOMPARE(s.colorSchemas, 4);
  QCOMPARE(s.Count(QStringLiteral("UserT")), 1);
  QCOMPARE(s.Count(QStringLiteral("SettingsT")), 1);
  QCOMPARE(s.vars.Count(), 1);
  QCOMPARE(s.Count(QStringLiteral("ValuesNowT")), 1);
  QCOMPARE(s.Count(QStringLiteral("SimulatorT")), 1);
  // the lookup tables are filled once per start, not added to
  QCOMPARE(s.Count(QStringLiteral("ValueTypeT")), 10);
  // a project copied to a new station: no word-order change
  QVERIFY(s.messages.isEmpty());
}

void TestStartUp::legacyAccountConverted() {
  TProgramFolder folder;
  { TStart first; }
  {
    TConnection c(QStringLiteral("legacy"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("DELETE FROM Users"));
    c.Exec(QStringLiteral("INSERT INTO Users (UserNev, PassNev, Rights) VALUES ('regi', 'regijelszo', 100)"));
    c.Exec(QStringLiteral("INSERT INTO Users (UserNev, PassNev, Rights) VALUES ('kezelo', 'x', 10)"));
  }
  TStart s;
  TConnection &c = s.dm.Connection;
  QCOMPARE(s.Scalar(c, QStringLiteral("SELECT COUNT(*) FROM Users")).toInt(), 2);
  QCOMPARE(s.Scalar(c, QStringLiteral("SELECT COUNT(*) FROM Users WHERE UserNev = 'regi'")).toInt(), 0);
  const QString stored =
      s.Scalar(c, QStringLiteral("SELECT PassNev FROM Users WHERE UserNev = 'felugyelo'")).toString();
  QCOMPARE(CheckPassword(QStringLiteral("Titok-123"), stored), TPasswordCheck::Match);
}

void TestStartUp::generatedProject() {
  TProgramFolder folder;
  { TStart first; }
  GenerateVariables(folder.ProjectFile(), 10000, 20);
  TStart s;
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  QCOMPARE(s.vars.Count(), 10000);
  QVERIFY(s.vars.GetVarByName(QStringLiteral("B3.V345")));
  TDataSet &now = s.dm.DataSet(QStringLiteral("ValuesNowT"));
  QCOMPARE(now.RecordCount(), 10000);
  QCOMPARE(s.Count(QStringLiteral("SimulatorT")), 10000);
  // sorted by PLC, function code, word and bit whatever the order of the rows
  std::tuple<int, int, int, int> last{-1, -1, -1, -1};
  for (now.First(); !now.Eof(); now.Next()) {
    const std::tuple<int, int, int, int> key{
        now.FieldByName("PlcID").AsInteger(), now.FieldByName("FCode").AsInteger(),
        now.FieldByName("WordNo").AsInteger(), now.FieldByName("BitNo").AsInteger()};
    QVERIFY(!(key < last));
    QCOMPARE(now.FieldByName("Value").AsFloat(), 0.0);
    last = key;
  }
  // every saving variable has its history table
  QStringList tables;
  GetDataTableNames(s.dm.ConnectData, tables);
  int saved = 0;
  for (const QString &t : tables)
    saved += t.startsWith(QStringLiteral("Saved"), Qt::CaseInsensitive);
  QCOMPARE(saved, 1000);
}

void TestStartUp::oldPlcTableUpgraded() {
  // An old PLC row (communication text, word order, register offset) and what the upgrade makes
  // of it: the type code and the float order taken from the old word order. Every PLC then gets
  // the new default word order, with a message, and the offset 0.
  struct TOldPlc {
    const char *commType;
    bool dwordOrderLH;
    QVariant regOffs;
    int commTypeI;
    int singleOrderLH;
  };
  const TOldPlc plcs[] = {{"Belső", false, {}, 0, 0},
                          {"FINS TCP", true, {}, 4, 1},
                          {"COM3", false, -5, 1, 0},
                          {"RTU TCP", false, {}, 2, 0},
                          {"Modbus TCP", false, {}, 3, 0}};
  // An old variable's type text and its type code.
  struct TOldVar {
    const char *type;
    int typeI;
  };
  const TOldVar vars[] = {{"Bit", 1},   {"DWord", 5},  {"Word", 3},  {"QWord", 7},
                          {"Float", 8}, {"Double", 9}, {"Bit32", 1}, {"", 3}};

  TProgramFolder folder;
  QDir().mkpath(folder.dir.filePath(QStringLiteral("ADAT")));
  {
    TConnection c(QStringLiteral("old"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("CREATE TABLE Plc (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(20), "
                          "CommType VARCHAR(30), DWordOrderLH BOOLEAN, RegOffs INTEGER)"));
    for (const TOldPlc &p : plcs)
      c.Exec(
          QStringLiteral("INSERT INTO Plc (Name, CommType, DWordOrderLH, RegOffs) VALUES (?, ?, ?, ?)"),
          {QStringLiteral("P%1").arg(&p - plcs), QString::fromUtf8(p.commType), p.dwordOrderLH, p.regOffs});
    c.Exec(QStringLiteral("CREATE TABLE ValuesSets (ID INTEGER PRIMARY KEY AUTOINCREMENT, PlcID INTEGER, "
                          "Block VARCHAR(20), ValueName VARCHAR(50), Type VARCHAR(20), WordNo INTEGER)"));
    for (const TOldVar &v : vars)
      c.Exec(QStringLiteral(
                 "INSERT INTO ValuesSets (PlcID, Block, ValueName, Type, WordNo) VALUES (1, 'B', ?, ?, ?)"),
             {QStringLiteral("V%1").arg(&v - vars), QString::fromUtf8(v.type), int(&v - vars)});
  }
  TStart s;
  QVERIFY(s.ok);
  TConnection &c = s.dm.Connection;
  QSqlQuery q =
      c.Exec(QStringLiteral("SELECT CommTypeI, SingleOrderLH, DWordOrderLH, RegOffs FROM Plc ORDER BY ID"));
  for (const TOldPlc &p : plcs) {
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), p.commTypeI);
    QCOMPARE(q.value(1).toInt(), p.singleOrderLH);
    QVERIFY(q.value(2).toBool());
    QCOMPARE(q.value(3).toInt(), 0);
  }
  QCOMPARE(s.messages,
           QStringList({QStringLiteral(
               "Program verzió váltás történt. A plck dword sorrend beállítását ellenőrizni kell.")}));
  QSqlQuery t = c.Exec(QStringLiteral("SELECT TypeI FROM ValuesSets ORDER BY ID"));
  for (const TOldVar &v : vars) {
    QVERIFY(t.next());
    QCOMPARE(t.value(0).toInt(), v.typeI);
  }
  QCOMPARE(s.vars.Count(), int(std::size(vars)));
}

void TestStartUp::historyTablesAndLinks() {
  TProgramFolder folder;
  { TStart first; }
  {
    TConnection c(QStringLiteral("links"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("INSERT INTO ValuesSets (ID, PlcID, Block, ValueName, TypeI, FCode, SaveFlag) "
                          "VALUES (12, 1, 'B', 'Menti', 3, 3, 0)"));
    c.Exec(QStringLiteral(
        "INSERT INTO ValuesSets (ID, PlcID, Block, ValueName, TypeI, FCode, SaveFlag, SaveLinkId2) "
        "VALUES (13, 1, 'B', 'Cel', 3, 3, -1, 12)"));
    c.Exec(QStringLiteral("INSERT INTO ValuesSets (ID, PlcID, Block, ValueName, TypeI, FCode, SaveFlag) "
                          "VALUES (14, 1, 'B', 'Nem', 3, 3, -1)"));
  }
  QStringList tables;
  {
    TStart s;
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
    GetDataTableNames(s.dm.ConnectData, tables);
    QVERIFY(tables.contains(QStringLiteral("Saved12"), Qt::CaseInsensitive));
    QVERIFY(tables.contains(QStringLiteral("Saved13"), Qt::CaseInsensitive));
    QVERIFY(!tables.contains(QStringLiteral("Saved14"), Qt::CaseInsensitive));
    // The time index comes with each history table.
    QVERIFY(IndexExists(s.dm.ConnectData, QStringLiteral("ix_Saved12_Idopont")));
    QVERIFY(IndexExists(s.dm.ConnectData, QStringLiteral("ix_Saved13_Idopont")));
    s.dm.Connection.Exec(QStringLiteral("UPDATE ValuesSets SET SaveLinkId1 = 13 WHERE ID = 12"));
    // A table made without it gets it at the next start.
    s.dm.ConnectData.Exec(QStringLiteral("DROP INDEX ix_Saved13_Idopont"));
  }
  TStart s;
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  QVERIFY(IndexExists(s.dm.ConnectData, QStringLiteral("ix_Saved13_Idopont")));
  QSqlRecord r = s.dm.ConnectData.Database().record(QStringLiteral("Saved12"));
  QVERIFY(r.contains(QStringLiteral("LinkValue1")));
  QVERIFY(!r.contains(QStringLiteral("LinkValue2")));
  QVERIFY(
      s.dm.ConnectData.Database().record(QStringLiteral("Saved13")).contains(QStringLiteral("LinkValue2")));
}

void TestStartUp::duplicateNamesReportTheIndex() {
  TProgramFolder folder;
  { TStart first; }
  {
    TConnection c(QStringLiteral("dup"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("DROP INDEX IF EXISTS ValuesNdx"));
    c.Exec(QStringLiteral("INSERT INTO ValuesSets (PlcID, Block, ValueName, TypeI, FCode) VALUES (1, "
                          "'Block1', 'Érték_0', 3, 3)"));
  }
  TStart s;
  QVERIFY(std::any_of(s.errors.begin(), s.errors.end(),
                      [](const QString &e) { return e.contains(QStringLiteral("ValuesNdx")); }));
  QCOMPARE(s.vars.Count(), 2);
}

// A project copied to a new station (no ini version) is not a project from an old version.
void TestStartUp::lostIniKeepsWordOrder() {
  TProgramFolder folder;
  { TStart first; }
  {
    TConnection c(QStringLiteral("order"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("UPDATE Plc SET DWordOrderLH = 0"));
  }
  QFile::remove(ProgramIniPath());
  TStart s;
  QVERIFY(DmVars().VersionChanged);
  QVERIFY(s.messages.isEmpty());
  QCOMPARE(s.Scalar(s.dm.Connection, QStringLiteral("SELECT COUNT(*) FROM Plc WHERE DWordOrderLH")).toInt(),
           0);
}

void TestStartUp::phoneAndEventGroupsLinked() {
  TProgramFolder folder;
  { TStart first; }
  {
    TConnection c(QStringLiteral("links"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("INSERT INTO TelefonGroup (ID) VALUES (1), (2)"));
    c.Exec(QStringLiteral("INSERT INTO EventGroup (ID) VALUES (1), (2), (3)"));
    c.Exec(
        QStringLiteral("INSERT INTO TelEventLink (TelefonGroupID, EventGroupID, Active) VALUES (2, 3, 0)"));
  }
  TStart s;
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  QCOMPARE(s.Scalar(s.dm.Connection, QStringLiteral("SELECT COUNT(*) FROM TelEventLink")).toInt(), 6);
  QCOMPARE(
      s.Scalar(s.dm.Connection, QStringLiteral("SELECT COUNT(*) FROM TelEventLink WHERE Active")).toInt(), 5);
}

void TestStartUp::oldMapsAndFormListsNumbered() {
  TProgramFolder folder;
  { TStart first; }
  {
    TConnection c(QStringLiteral("maps"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("DELETE FROM Maps"));
    c.Exec(QStringLiteral("INSERT INTO Maps (MapName) VALUES ('a'), ('b'), ('c')"));
    c.Exec(QStringLiteral("INSERT INTO Urlap (ID, UrlapName) VALUES (1, 'a'), (2, 'b')"));
    c.Exec(QStringLiteral("INSERT INTO UrlapList (UrlapID) VALUES (1), (1), (1), (2), (2)"));
  }
  TStart s;
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  QSqlQuery m = s.dm.Connection.Exec(QStringLiteral("SELECT Color, MapIndex FROM Maps ORDER BY ID"));
  for (int i = 0; i < 3; ++i) {
    QVERIFY(m.next());
    QCOMPARE(m.value(0).toInt(), -16777211);
    QCOMPARE(m.value(1).toInt(), 100 + i);
  }
  QSqlQuery u = s.dm.Connection.Exec(QStringLiteral("SELECT FIndex FROM UrlapList ORDER BY ID"));
  for (int expected : {1, 2, 3, 1, 2}) {
    QVERIFY(u.next());
    QCOMPARE(u.value(0).toInt(), expected);
  }
}

void TestStartUp::fixesThatCannotBeStoredLeaveTablesBrowsable_data() {
  QTest::addColumn<QString>("table");
  QTest::addColumn<QString>("component");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("report");
  QTest::newRow("map pages") << "Maps"
                             << "MapsT"
                             << "Color"
                             << "Hiba táblák megnyitása közben. (Maps)";
  QTest::newRow("colour schemas") << "ColorSchema"
                                  << "ColorSchemaT"
                                  << "MaxColors"
                                  << "Hiba táblák megnyitása közben. (AppendRecord)";
}

// The data fixes of a project never started cannot be stored (the file refuses writes): each
// failure is reported once with its step, and the table is left as it was and browsable, so that
// the later steps and the first activation can walk it.
void TestStartUp::fixesThatCannotBeStoredLeaveTablesBrowsable() {
  QFETCH(QString, table);
  QFETCH(QString, component);
  QFETCH(QString, column);
  QFETCH(QString, report);
  TProgramFolder folder;
  { TStart first; }
  ExecOn(folder.ProjectFile(),
         {QStringLiteral("UPDATE Maps SET Color = NULL, MapIndex = NULL"),
          QStringLiteral("UPDATE ColorSchema SET MaxColors = NULL"),
          QStringLiteral("CREATE TRIGGER readonly BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, "
                         "'attempt to write a readonly database'); END")
              .arg(table)});
  TStart s;
  QVERIFY(s.ok);
  const QString errors = s.errors.join("\n");
  QCOMPARE(errors.count(QStringLiteral("readonly database")), 1);
  QVERIFY2(errors.contains(report), qPrintable(errors));
  TDataSet &rows = s.dm.DataSet(component);
  QCOMPARE(rows.State(), TDataSetState::Browse);
  QVERIFY(rows.FieldByName(column).IsNull());
  rows.First();
  QVERIFY(!rows.Eof());
}

void TestStartUp::oldControlsUpgraded() {
  TProgramFolder folder;
  QDir().mkpath(folder.dir.filePath(QStringLiteral("ADAT")));
  {
    TConnection c(QStringLiteral("controls"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    // Older than the object sub-type and the limit pairs, newer than the value formats.
    c.Exec(QStringLiteral(
        "CREATE TABLE Controls (ID INTEGER PRIMARY KEY AUTOINCREMENT, MapID INTEGER, "
        "ControlType VARCHAR(10), Caption TEXT, XDateTime BOOLEAN, Decimals INTEGER, "
        "ValueFormat INTEGER, ClickOperation INTEGER, CaptionValue TEXT, CaptionToPopup BOOLEAN, "
        "RowSettings INTEGER, minimumvalue VARCHAR(20), maximumvalue VARCHAR(20))"));
    c.Exec(
        QStringLiteral("INSERT INTO Controls (ControlType, Caption, ValueFormat, minimumvalue, maximumvalue) "
                       "VALUES ('1', 'http://x', -2, '-5', '5'), ('1', 'Címke', 4, '0', '9')"));
  }
  TStart s;
  QSqlQuery q = s.dm.Connection.Exec(QStringLiteral(
      "SELECT ControlType2, ValueFormat, Minimum, Maximum, YMinimum, EndAngle FROM Controls ORDER BY ID"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 3);
  QCOMPARE(q.value(1).toInt(), -2);
  QCOMPARE(q.value(2).toString(), QStringLiteral("-5"));
  QCOMPARE(q.value(3).toString(), QStringLiteral("5"));
  QCOMPARE(q.value(4).toString(), QStringLiteral("-5"));
  QCOMPARE(q.value(5).toString(), QStringLiteral("5"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toInt(), 0);
  QCOMPARE(q.value(1).toInt(), 4);
  QVERIFY(!s.dm.Connection.Database()
               .record(QStringLiteral("Controls"))
               .contains(QStringLiteral("minimumvalue")));
}

void TestStartUp::oldValueFormatsUpgraded() {
  TProgramFolder folder;
  QDir().mkpath(folder.dir.filePath(QStringLiteral("ADAT")));
  {
    TConnection c(QStringLiteral("formats"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("CREATE TABLE Controls (ID INTEGER PRIMARY KEY AUTOINCREMENT, MapID INTEGER, "
                          "ControlType VARCHAR(10), Caption TEXT, XDateTime BOOLEAN, Decimals INTEGER, "
                          "ValueFormat INTEGER, CaptionToPopup BOOLEAN)"));
    c.Exec(QStringLiteral("INSERT INTO Controls (ControlType, XDateTime, Decimals, ValueFormat) "
                          "VALUES ('4', 0, 2, 0), ('4', 0, 7, 0), ('4', 1, 2, 3)"));
  }
  TStart s;
  QSqlQuery q = s.dm.Connection.Exec(QStringLiteral("SELECT ValueFormat FROM Controls ORDER BY ID"));
  for (int expected : {-3, -5, 3}) {
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), expected);
  }
}

// The data store on PostgreSQL: history tables and their link columns in its dialect.
void TestStartUp::postgresDataStore() {
  TARVINDO_NEED_BACKEND(QStringLiteral("pg"));
  TProgramFolder folder;
  const QString project = QStringLiteral("Start%1").arg(QCoreApplication::applicationPid());
  test::UsePgDataStore(project);
  {
    TStart first;
    QVERIFY(DmVars().SqlServerMode);
    QVERIFY2(first.errors.isEmpty(), qPrintable(first.errors.join(QStringLiteral("\n"))));
    QCOMPARE(first.Count(QStringLiteral("GrafikonT")), 1);
    first.dm.Connection.Exec(
        QStringLiteral("INSERT INTO ValuesSets (ID, PlcID, Block, ValueName, TypeI, FCode, "
                       "SaveFlag, SaveLinkId1) VALUES (40, 1, 'B', 'M', 3, 3, 0, 41)"));
  }
  {
    TStart s;
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
    QSqlRecord r = s.dm.ConnectData.Database().record(QStringLiteral("saved40"));
    QVERIFY(r.contains(QStringLiteral("linkvalue1")));
    s.dm.Connection.Exec(QStringLiteral("UPDATE ValuesSets SET SaveLinkId3 = 41 WHERE ID = 40"));
  }
  {
    TStart s;
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
    QVERIFY(
        s.dm.ConnectData.Database().record(QStringLiteral("saved40")).contains(QStringLiteral("linkvalue3")));
    QCOMPARE(s.vars.Count(), 2);
  }
  test::DropPgDataStore(project);
}

void TestStartUp::oldNumberedTablesKeepRowsAndIds_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("sqlite") << QStringLiteral("sqlite");
  QTest::newRow("pg") << QStringLiteral("pg");
}

// The history, stack and form tables an older version made, with gaps in their ids where rows were
// deleted (the newest too): the start keeps every row and id, and new rows get ids above the old
// ones. On SQLite their keys lose the counter of their own (AUTOINCREMENT), once; the fixed tables
// keep theirs; a history table made now has none. The server's identity keys stay as they were.
void TestStartUp::oldNumberedTablesKeepRowsAndIds() {
  QFETCH(QString, kind);
  TARVINDO_NEED_BACKEND(kind);
  const bool pg = kind == QLatin1String("pg");
  TProgramFolder folder;
  const QString project = QStringLiteral("Kulcs%1").arg(QCoreApplication::applicationPid());
  if (pg)
    test::UsePgDataStore(project);
  const QStringList tables{QStringLiteral("Saved12"), QStringLiteral("stackt3"), QStringLiteral("Urlap7")};
  QMap<QString, QStringList> before;
  {
    TStart first;
    QVERIFY(first.ok);
    first.dm.Connection.Exec(
        QStringLiteral("INSERT INTO ValuesSets (ID, PlcID, Block, ValueName, TypeI, FCode, SaveFlag) "
                       "VALUES (12, 1, 'B', 'Regi', 3, 3, 0), (13, 1, 'B', 'Uj', 3, 3, 0)"));
    first.dm.Connection.Exec(QStringLiteral("INSERT INTO StackT (ID) VALUES (3)"));
    TConnection &data = first.dm.ConnectData;
    const TSqlDialect d = data.Dialect();
    if (pg) {
      // The server's tables were made as they are made now.
      data.Exec(CreateTableSql(TDm::SavedTableDef(12), d));
      data.Exec(CreateTableSql(TDm::StackTableDef(3), d));
      data.Exec(CreateTableSql(TDm::UrlapTableDef(7, {}, false), d));
    } else {
      data.Exec(QStringLiteral("CREATE TABLE \"Saved12\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT , "
                               "\"Idopont\" DATETIME not null , \"AValue\" FLOAT )"));
      data.Exec(QStringLiteral("CREATE TABLE \"stackt3\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT , "
                               "\"idopont\" DATETIME , \"keyvalue\" FLOAT , \"value0\" FLOAT , \"value1\" "
                               "FLOAT , \"value2\" FLOAT , \"value3\" FLOAT , \"value4\" FLOAT , \"value5\" "
                               "FLOAT , \"value6\" FLOAT , \"value7\" FLOAT , \"value8\" FLOAT , \"value9\" "
                               "FLOAT )"));
      data.Exec(QStringLiteral("CREATE TABLE \"Urlap7\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT , "
                               "\"Idopont\" DATETIME , \"UserID\" INTEGER , \"Rontott\" BOOLEAN , "
                               "\"Created\" DATETIME , \"Modified\" DATETIME )"));
    }
    QVERIFY(CreateStackKeyIndex(data, 3).isEmpty());
    for (int i = 1; i <= 5; ++i) {
      const QString at = QStringLiteral("2024-05-06 10:00:0%1.250").arg(i);
      data.Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                    .arg(QuoteIdent(QStringLiteral("Saved12"), d), QuoteIdent(QStringLiteral("Idopont"), d),
                         QuoteIdent(QStringLiteral("AValue"), d)),
                {at, i * 1.5});
      data.Exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                    .arg(QuoteIdent(QStringLiteral("stackt3"), d), QuoteIdent(QStringLiteral("idopont"), d),
                         QuoteIdent(QStringLiteral("keyvalue"), d), QuoteIdent(QStringLiteral("value9"), d)),
                {at, 16 + i, i});
      data.Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                    .arg(QuoteIdent(QStringLiteral("Urlap7"), d), QuoteIdent(QStringLiteral("Idopont"), d),
                         QuoteIdent(QStringLiteral("UserID"), d)),
                {at, i});
    }
    for (const QString &t : tables)
      data.Exec(QStringLiteral("DELETE FROM %1 WHERE %2 IN (2, 5)")
                    .arg(QuoteIdent(t, d), QuoteIdent(QStringLiteral("id"), d)));
    for (const QString &t : tables)
      before[t] = Dump(data, t);
    QCOMPARE(before[QStringLiteral("Saved12")].size(), 3);
  }
  for (int start = 1; start <= 2; ++start) {
    TStart s;
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
    TConnection &data = s.dm.ConnectData;
    for (const QString &t : tables)
      QCOMPARE(Dump(data, t), before[t]);
    if (!pg) {
      auto declared = [&](const QString &table) {
        return s.Scalar(data, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table))
            .toString();
      };
      for (const QString &t : tables + QStringList{QStringLiteral("Saved13")}) {
        QVERIFY2(declared(t).contains(QLatin1String("PRIMARY KEY")), qPrintable(declared(t)));
        QVERIFY2(!declared(t).contains(QLatin1String("AUTOINCREMENT")), qPrintable(declared(t)));
      }
      QVERIFY(declared(QStringLiteral("Events")).contains(QLatin1String("AUTOINCREMENT")));
      QCOMPARE(s.Scalar(data, QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE lower(name) IN "
                                             "('saved12', 'stackt3', 'urlap7')"))
                   .toInt(),
               0);
    }
  }
  TStart s;
  TConnection &data = s.dm.ConnectData;
  const TSqlDialect d = data.Dialect();
  // The stack's key stays unique.
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, data.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (17)")
                                                         .arg(QuoteIdent(QStringLiteral("stackt3"), d),
                                                              QuoteIdent(QStringLiteral("keyvalue"), d))));
  for (const QString &t : tables) {
    data.Exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                  .arg(QuoteIdent(t, d), QuoteIdent(QStringLiteral("idopont"), d)),
              {QStringLiteral("2024-05-06 11:00:00.000")});
    QVERIFY2(s.Scalar(data, QStringLiteral("SELECT max(%1) FROM %2")
                                .arg(QuoteIdent(QStringLiteral("id"), d), QuoteIdent(t, d)))
                     .toInt() > 4,
             qPrintable(t));
    QCOMPARE(Dump(data, t).mid(0, 3), before[t]);
  }
  if (pg)
    test::DropPgDataStore(project);
}

// Another station holds the data store's write lock at the start: the keys stay as they were,
// with every row, the start says once that it will go on next time, and the next start does it.
void TestStartUp::numberedTablesWaitForTheLock() {
  TProgramFolder folder;
  { TStart first; }
  const QString store = folder.dir.filePath(QStringLiteral("ADAT/TarvindoData.db"));
  ExecOn(store, {QStringLiteral("CREATE TABLE \"Saved12\" (\"Id\" INTEGER PRIMARY KEY AUTOINCREMENT , "
                                "\"Idopont\" DATETIME not null , \"AValue\" FLOAT )"),
                 QStringLiteral(
                     "INSERT INTO Saved12 (Id, Idopont, AValue) VALUES (7, '2024-05-06 10:00:00.500', 1)")});
  auto declared = [&] {
    TConnection c(QStringLiteral("look"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + store);
    c.Open();
    QSqlQuery q = c.Exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Saved12'"));
    return q.next() ? q.value(0).toString() : QString();
  };
  {
    TConnection other(QStringLiteral("other"));
    other.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + store);
    other.Open();
    other.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Held for the whole start: each of its steps waits a second for it, not the start-up's 30 s.
    const int wait = StartUpLockWaitMs();
    SetStartUpLockWaitMs(1000);
    TStart s;
    SetStartUpLockWaitMs(wait);
    const QString head = QStringLiteral("A számozott táblák kulcsának átalakítása a következő indításkor");
    QCOMPARE(
        std::count_if(s.errors.begin(), s.errors.end(), [&](const QString &e) { return e.startsWith(head); }),
        1);
    other.Exec(QStringLiteral("ROLLBACK"));
  }
  QVERIFY(declared().contains(QLatin1String("AUTOINCREMENT")));
  QCOMPARE(CountOn(store, QStringLiteral("Saved12")), 1);
  {
    TStart s;
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  }
  QVERIFY(!declared().contains(QLatin1String("AUTOINCREMENT")));
  QCOMPARE(CountOn(store, QStringLiteral("Saved12")), 1);
}

// Another station writes the data store while this one starts (its own schema step, seconds on a
// busy machine): the start waits for it rather than for the passes' 200 ms, makes the history
// table and reports nothing. Held past the start-up's wait, the history tables' step is reported
// once, with the file, and done at the next start.
void TestStartUp::historyTablesWaitForAnotherStation() {
  TProgramFolder folder;
  { TStart first; }
  ExecOn(folder.ProjectFile(), {QStringLiteral("INSERT INTO ValuesSets (ID, PlcID, Block, ValueName, TypeI, "
                                               "FCode, SaveFlag) VALUES (12, 1, 'B', 'Menti', 3, 3, 0)")});
  const QString store = folder.dir.filePath(QStringLiteral("ADAT/TarvindoData.db"));
  {
    // The other station's write: the sqlite3 tool holds the write lock for 2 s on its own clock,
    // whatever this process does meanwhile.
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), store});
    QVERIFY(other.waitForStarted());
    other.write("BEGIN IMMEDIATE;\nCREATE TABLE Masik (x);\n.print held\n.shell sleep 2\nCOMMIT;\n.quit\n");
    QByteArray output;
    while (!output.contains("held") && other.waitForReadyRead(10000))
      output += other.readAllStandardOutput();
    QVERIFY(output.contains("held"));
    TStart s;
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
    QVERIFY(TableExists(s.dm.ConnectData, QStringLiteral("Saved12")));
    QVERIFY(TableExists(s.dm.ConnectData, QStringLiteral("Masik")));
    // The passes wait no longer than before.
    QCOMPARE(s.dm.ConnectData.BusyTimeout(), kDataStoreBusyTimeoutMs);
    QVERIFY(other.waitForFinished(10000));
  }
  ExecOn(folder.ProjectFile(), {QStringLiteral("INSERT INTO ValuesSets (ID, PlcID, Block, ValueName, TypeI, "
                                               "FCode, SaveFlag) VALUES (13, 1, 'B', 'Masik', 3, 3, 0)")});
  {
    test::TSqliteLock lock(store, QString(), "BEGIN IMMEDIATE");
    QVERIFY(lock.Held());
    const int wait = StartUpLockWaitMs();
    SetStartUpLockWaitMs(1000);
    TStart s;
    SetStartUpLockWaitMs(wait);
    const QString head = QStringLiteral("A mentés táblák ellenőrzése a következő indításkor folytatódik");
    QCOMPARE(
        std::count_if(s.errors.begin(), s.errors.end(), [&](const QString &e) { return e.startsWith(head); }),
        1);
    const QString report =
        *std::find_if(s.errors.begin(), s.errors.end(), [&](const QString &e) { return e.startsWith(head); });
    QVERIFY2(report.contains(store), qPrintable(report));
    QVERIFY(!TableExists(s.dm.ConnectData, QStringLiteral("Saved13")));
  }
  TStart s;
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  QVERIFY(TableExists(s.dm.ConnectData, QStringLiteral("Saved13")));
}

void TestStartUp::ownComputerRowAndStacks() {
  TProgramFolder folder;
  { TStart first; }
  {
    TConnection c(QStringLiteral("pc"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + folder.ProjectFile());
    c.Open();
    c.Exec(QStringLiteral("UPDATE SetByPC SET PcName = ?"), {QStringLiteral("MASIK'GEP")});
    c.Exec(QStringLiteral("INSERT INTO StackT (ID) VALUES (3), (7)"));
  }
  TStart s;
  QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  TDataSet &pc = s.dm.DataSet(QStringLiteral("SetByPCT"));
  QCOMPARE(pc.RecordCount(), 1);
  pc.First();
  QCOMPARE(pc.FieldByName("PcName").AsString(), PcName());
  QCOMPARE(s.Scalar(s.dm.Connection, QStringLiteral("SELECT COUNT(*) FROM SetByPC")).toInt(), 2);
  QStringList tables;
  GetDataTableNames(s.dm.ConnectData, tables);
  QVERIFY(tables.contains(QStringLiteral("stackt3"), Qt::CaseInsensitive));
  QVERIFY(tables.contains(QStringLiteral("stackt7"), Qt::CaseInsensitive));
}

// A stack table from before its key was unique that holds a key twice: the start keeps its rows
// and opens, leaves it without the unique index and says so once; the other stack's table gets
// the index.
void TestStartUp::stackTableWithRepeatedKeys() {
  TProgramFolder folder;
  {
    TStart first;
    first.dm.Connection.Exec(QStringLiteral("INSERT INTO StackT (ID) VALUES (3), (7)"));
    TConnection &data = first.dm.ConnectData;
    data.Exec(CreateTableSql(TDm::StackTableDef(7), data.Dialect()));
    data.Exec(QStringLiteral("INSERT INTO stackt7 (keyvalue, value0) VALUES (17, 1), (17, 2), (18, 3)"));
  }
  TStart s;
  QCOMPARE(s.errors.size(), 1);
  QVERIFY2(s.errors[0].contains(QLatin1String("stackt7")), qPrintable(s.errors[0]));
  QCOMPARE(s.Scalar(s.dm.ConnectData, QStringLiteral("SELECT COUNT(*) FROM stackt7")).toInt(), 3);
  TConnection &data = s.dm.ConnectData;
  data.Exec(QStringLiteral("INSERT INTO stackt3 (keyvalue) VALUES (17)"));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                           data.Exec(QStringLiteral("INSERT INTO stackt3 (keyvalue) VALUES (17)")));
}

void TestStartUp::projectThatDoesNotOpen_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("cause");
  QTest::newRow("garbage") << "garbage"
                           << "file is not a database";
  QTest::newRow("truncated") << "truncated"
                             << "database disk image is malformed";
  QTest::newRow("name with a slash") << "slash"
                                     << "unable to open database file";
  QTest::newRow("folder that takes no file") << "nofile"
                                             << "unable to open database file";
}

// The project file does not open: its cause is reported once, the program still gets its memory
// tables, no later step reports a closed table, and the file is left as it was.
void TestStartUp::projectThatDoesNotOpen() {
  QFETCH(QString, kind);
  QFETCH(QString, cause);
  TProgramFolder folder;
  TIniFile ini(ProgramIniPath());
  QString file = folder.ProjectFile();
  if (kind == "garbage") {
    QDir(folder.dir.path()).mkpath("ADAT");
    WriteBytes(file, QByteArray("Ez nem adatbázis.\n").repeated(300));
  } else if (kind == "truncated") {
    { TStart first; }
    GenerateVariables(file, 3000, 2);
    const QByteArray whole = FileBytes(file);
    WriteBytes(file, whole.left(whole.size() / 3));
  } else if (kind == "slash") {
    ini.WriteString("Database", "Name", "nincs/ilyen.db");
    file = folder.dir.filePath("ADAT/nincs/ilyen.db");
  } else {
    // A folder that exists, in which no file can be made (not even by root).
    ini.WriteString("Database", "Path", "/proc/self/");
    file = "/proc/self/Tarvindo.db";
  }
  const QByteArray before = FileBytes(file);

  TStart s;
  QVERIFY(s.ok);
  QCOMPARE(s.errors.size(), 1);
  QVERIFY2(s.errors[0].startsWith("Az adatbázis nem nyitható meg!\r"), qPrintable(s.errors[0]));
  QVERIFY2(s.errors[0].contains(cause), qPrintable(s.errors[0]));
  QVERIFY2(s.errors[0].contains(file), qPrintable(s.errors[0]));
  // What the windows read without a project.
  QCOMPARE(s.Count("UserNowT"), 1);
  QCOMPARE(s.Count("ValueTypeT"), 10);
  QVERIFY(s.dm.DataSet("HivasT").Active());
  QVERIFY(!s.dm.DataSet("SettingsT").Active());
  QCOMPARE(FileBytes(file), before);
}

void TestStartUp::dataStoreThatDoesNotOpen_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("cause");
  QTest::newRow("no server") << "closed port"
                             << "Connection refused";
  QTest::newRow("server that never answers") << "silent"
                                             << "timeout";
  QTest::newRow("garbage data store file") << "garbage"
                                           << "file is not a database";
}

// The data store does not open: reported once with its cause and without the password, while
// the project's own tables are all made and opened, on a new project as on an existing one.
void TestStartUp::dataStoreThatDoesNotOpen() {
  QFETCH(QString, kind);
  QFETCH(QString, cause);
  const QString password = QStringLiteral("Titkos-Jelszo-9");
  // The tables of a new project whose data store is fine.
  QStringList projectTables;
  {
    TProgramFolder folder;
    TStart healthy;
    projectTables = healthy.dm.Connection.Database().tables();
  }
  QVERIFY(projectTables.size() > 20);
  for (const bool existing : {false, true}) {
    TProgramFolder folder;
    if (existing) {
      TStart healthy;
      QVERIFY(healthy.errors.isEmpty());
    }
    TIniFile ini(ProgramIniPath());
    QTcpServer silent;
    const test::TRefusingPort closed;
    if (kind == "garbage") {
      QDir(folder.dir.path()).mkpath("ADAT");
      WriteBytes(folder.dir.filePath("ADAT/TarvindoData.db"), QByteArray("szemét\n").repeated(500));
    } else {
      // A port nobody listens on, or a listener that never says a word.
      if (kind != "closed port")
        QVERIFY(silent.listen(QHostAddress::LocalHost));
      const quint16 port = kind == "closed port" ? closed.Port : silent.serverPort();
      QVERIFY(port != 0);
      ini.WriteString("Database", "MsSql adat szerver", "1");
      ini.WriteString("Database", "SqlServerName", QStringLiteral("127.0.0.1:%1").arg(port));
      ini.WriteString("Database", "SaPwd", password);
    }
    TStart s;
    QVERIFY(s.ok);
    QCOMPARE(s.errors.size(), 1);
    QVERIFY2(s.errors[0].startsWith("A mentett adatokat tartalmazó adatbázis"), qPrintable(s.errors[0]));
    QVERIFY2(s.errors[0].contains(cause, Qt::CaseInsensitive), qPrintable(s.errors[0]));
    QVERIFY(!s.errors[0].contains(password));
    QStringList tables = s.dm.Connection.Database().tables();
    tables.sort();
    projectTables.sort();
    QCOMPARE(tables, projectTables);
    for (const char *component : {"MapsT", "ControlsT", "SettingsT", "UserT", "PlcT", "ValuesSetsT"})
      QVERIFY2(s.dm.DataSet(component).Active(), component);
    QCOMPARE(s.Count("MapsT"), 1);
    // The variables of an existing project are built without their history.
    if (existing) {
      QCOMPARE(s.vars.Count(), 1);
      QCOMPARE(s.Count("ValuesNowT"), 1);
    }
  }
}

// Another program holds the data store while the station starts: reported once with the file,
// neither repaired nor copied, kept as it was, and opened by the retry once it is free, which then
// asks for the restart that brings its tables up.
void TestStartUp::heldDataStoreKeptAndOpenedLater() {
  TProgramFolder folder;
  const QString dataFile = folder.dir.filePath("ADAT/TarvindoData.db");
  {
    TStart first;
    QVERIFY(first.errors.isEmpty());
    first.dm.ConnectData.Exec("INSERT INTO Events (EventStr) VALUES ('előtte')");
  }
  struct TRepairSpy : IDatabaseRepair {
    int calls = 0;
    bool RepairDatabase(TConnection &) override {
      ++calls;
      return false;
    }
  } spy;
  SetDatabaseRepair(&spy);
  test::TSqliteLock lock(dataFile, "INSERT INTO Events (EventStr) VALUES ('másik')");
  QVERIFY(lock.Held());
  TStart s;
  SetDatabaseRepair(nullptr);
  QVERIFY(s.ok);
  QCOMPARE(s.errors.size(), 1);
  QVERIFY2(s.errors[0].startsWith("A mentett adatokat tartalmazó adatbázist egy másik program használja"),
           qPrintable(s.errors[0]));
  QVERIFY2(s.errors[0].contains(dataFile), qPrintable(s.errors[0]));
  QCOMPARE(spy.calls, 0);
  QVERIFY(!s.dm.ConnectData.Connected());
  QVERIFY(!QFileInfo::exists(folder.dir.filePath("ADAT/BACKUP")));
  QVERIFY(s.dm.DataStoreLink().Reopening());

  // The link's attempts stand in for its timer: one while the file is held, one after.
  s.dm.DataStoreLink().OnReopenTimer();
  QVERIFY(!s.dm.ConnectData.Connected());
  QVERIFY(s.dm.DataStoreLink().Reopening());
  lock.Release();
  s.dm.DataStoreLink().OnReopenTimer();
  QVERIFY(!s.dm.DataStoreLink().Reopening());
  QVERIFY(s.dm.ConnectData.Connected());
  // The data store's part of the start-up ran with the opening: its tables are open.
  QVERIFY(s.dm.Table(QStringLiteral("EventsT")).Active());
  QCOMPARE(s.Scalar(s.dm.ConnectData, "SELECT group_concat(EventStr) FROM Events").toString(),
           QStringLiteral("előtte"));
}

void TestStartUp::defaultGroupsAllOrNone_data() {
  QTest::addColumn<QStringList>("tables");
  QTest::addColumn<QString>("trigger");
  QTest::addColumn<QList<int>>("whole");
  QTest::newRow("colour schemas") << QStringList{"ColorSchema"}
                                  << "ColorSchema WHEN NEW.SchemaName = 'Kékből Piros'" << QList<int>{4};
  QTest::newRow("screen resolutions")
      << QStringList{"Felbontas"} << "Felbontas WHEN NEW.Felbontas = '1920x1080'" << QList<int>{6};
  QTest::newRow("PLC and variable") << QStringList{"Plc", "ValuesSets"} << "ValuesSets" << QList<int>{1, 1};
  QTest::newRow("map page and object") << QStringList{"Maps", "Controls"} << "Controls" << QList<int>{1, 1};
}

// A group of default rows cut off half way (here by a trigger refusing its last row, as a kill
// would) leaves none of the group, and the next start writes the whole group.
void TestStartUp::defaultGroupsAllOrNone() {
  QFETCH(QStringList, tables);
  QFETCH(QString, trigger);
  QFETCH(QList<int>, whole);
  TProgramFolder folder;
  { TStart first; }
  QStringList statements;
  for (const QString &t : tables)
    statements << "DELETE FROM " + t;
  statements << "CREATE TRIGGER cut BEFORE INSERT ON " + trigger +
                    " BEGIN SELECT RAISE(ABORT, 'megszakítva'); END";
  ExecOn(folder.ProjectFile(), statements);
  {
    TStart cut;
    QVERIFY(cut.errors.join("\n").contains("megszakítva"));
  }
  for (const QString &t : tables)
    QCOMPARE(CountOn(folder.ProjectFile(), t), 0);
  ExecOn(folder.ProjectFile(), {"DROP TRIGGER cut"});
  {
    TStart later;
    QVERIFY2(later.errors.isEmpty(), qPrintable(later.errors.join("\n")));
  }
  for (int i = 0; i < tables.size(); ++i)
    QCOMPARE(CountOn(folder.ProjectFile(), tables[i]), whole[i]);
}

void TestStartUp::defaultRowsOfAnotherStation_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("step");
  QTest::addColumn<QStringList>("components");
  QTest::addColumn<QList<int>>("rows");
  QTest::newRow("trend page") << "sqlite"
                              << "Grafikon" << QStringList{"GrafikonT"} << QList<int>{1};
  QTest::newRow("trend page on the server") << "pg"
                                            << "Grafikon" << QStringList{"GrafikonT"} << QList<int>{1};
  QTest::newRow("settings row") << "sqlite"
                                << "Settings" << QStringList{"SettingsT"} << QList<int>{1};
  QTest::newRow("this computer's row") << "sqlite"
                                       << "Settings" << QStringList{"SetByPCT"} << QList<int>{1};
  QTest::newRow("colour schemas") << "sqlite"
                                  << "ColorSchema" << QStringList{"ColorSchemaT"} << QList<int>{4};
  QTest::newRow("screen resolutions") << "sqlite"
                                      << "Felbontas" << QStringList{"FelbontasT"} << QList<int>{6};
  QTest::newRow("PLC and variable") << "sqlite"
                                    << "PlcAndVariable" << QStringList{"PlcT", "ValuesSetsT"}
                                    << QList<int>{1, 1};
  QTest::newRow("map page and object")
      << "sqlite"
      << "MapAndObject" << QStringList{"MapsT", "ControlsT"} << QList<int>{1, 1};
}

// Stations starting at the same moment: this one has read the tables of a group of default rows
// empty, another one writes the group meanwhile, and then this one comes to write it. It finds
// the other's rows and writes none.
void TestStartUp::defaultRowsOfAnotherStation() {
  QFETCH(QString, kind);
  QFETCH(QString, step);
  QFETCH(QStringList, components);
  QFETCH(QList<int>, rows);
  TARVINDO_NEED_BACKEND(kind);
  TProgramFolder folder;
  const QString project = QStringLiteral("Masik%1").arg(QCoreApplication::applicationPid());
  if (kind == QLatin1String("pg"))
    test::UsePgDataStore(project);
  {
    TStart s;
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
    const auto names = [&](const QString &component) {
      TSqlTable &t = s.dm.Table(component);
      const TSqlDialect d = t.Connection()->Dialect();
      return std::pair{QuoteIdent(t.TableName(), d), QuoteIdent(QStringLiteral("kept_") + t.TableName(), d)};
    };
    for (const QString &component : components) {
      TSqlTable &t = s.dm.Table(component);
      const auto [table, kept] = names(component);
      t.Connection()->Exec(QStringLiteral("CREATE TEMP TABLE %1 AS SELECT * FROM %2").arg(kept, table));
      t.Connection()->Exec(QStringLiteral("DELETE FROM ") + table);
      t.Refresh();
      QVERIFY(t.IsEmpty());
    }
    for (const QString &component : components) {
      const auto [table, kept] = names(component);
      s.dm.Table(component).Connection()->Exec(
          QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(table, kept));
    }

    const std::map<QString, std::function<void()>> steps{
        {"Grafikon", [&] { WriteDefaultGrafikon(s.dm); }},
        {"Settings", [&] { WriteDefaultSettings(s.dm, ReadAccountSettings(), s.hooks); }},
        {"ColorSchema", [&] { WriteDefaultColorSchemas(s.dm); }},
        {"Felbontas", [&] { FillFelbontas(s.dm, s.hooks); }},
        {"PlcAndVariable", [&] { WriteDefaultPlcAndVariable(s.dm); }},
        {"MapAndObject", [&] { WriteDefaultMapAndObject(s.dm); }}};
    steps.at(step)();
    for (int i = 0; i < components.size(); ++i) {
      TSqlTable &t = s.dm.Table(components[i]);
      QCOMPARE(s.Scalar(*t.Connection(), QStringLiteral("SELECT count(*) FROM ") + names(components[i]).first)
                   .toInt(),
               rows[i]);
      // The station shows what the table holds.
      if (components[i] != QLatin1String("SetByPCT"))
        QCOMPARE(t.RecordCount(), rows[i]);
    }
    QVERIFY2(s.errors.isEmpty(), qPrintable(s.errors.join(QStringLiteral("\n"))));
  }
  if (kind == QLatin1String("pg"))
    test::DropPgDataStore(project);
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
