// The default rows of a new project and the fixes of empty settings: each is written only when its
// table is empty or its column is, so nothing that is there is overwritten.
#include "DmStartUp.h"

#include "Dm.h"
#include "IniFile.h"
#include "PasswordHash.h"
#include "ProgramDir.h"
#include "Schema.h"
#include "SettingSecret.h"

#include <QSqlError>

#include <stdexcept>

namespace tarvindo {

namespace {

QString Setting(const TIniFile &ini, const char *env, const char *key) {
  if (qEnvironmentVariableIsSet(env))
    return qEnvironmentVariable(env);
  return ini.ReadString(QStringLiteral("Installation"), QString::fromLatin1(key), QString());
}

int RowCount(TConnection &c, const char *table) {
  QSqlQuery q = c.Exec(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table));
  return q.next() ? q.value(0).toInt() : 0;
}

// How long a start waits for the default rows of the stations that started with it. The data
// store's own short wait is for the saving passes of a running station.
constexpr int kDefaultsLockWaitMs = 10000;

// Begins the transaction of a group of default rows with the lock that every other writer of
// 'tables' needs, taken at once: BEGIN IMMEDIATE takes the SQLite file's write lock, and on the
// server each table is locked against other writers (not readers) until the end. A station that
// starts at the same moment waits here, then reads what the first one wrote; with a plain BEGIN
// both would read the tables empty and both would write. False, with nothing begun, when the
// connection is in a transaction already (the rows then go into that one).
bool BeginWithWriteLock(TConnection &connection, std::initializer_list<TSqlTable *> tables) {
  if (connection.InTransaction())
    return false;
  const TSqlDialect d = connection.Dialect();
  if (d == TSqlDialect::SQLite) {
    connection.Exec(QStringLiteral("BEGIN IMMEDIATE"));
    return true;
  }
  if (!connection.BeginTrans())
    throw EDatabaseError(connection.Name() + QStringLiteral(": ") + connection.Database().lastError().text());
  try {
    connection.Exec(QStringLiteral("SET LOCAL lock_timeout = %1").arg(kDefaultsLockWaitMs));
    for (TSqlTable *t : tables)
      connection.Exec(
          QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(QuoteIdent(t->TableName(), d)));
  } catch (...) {
    connection.RollbackTrans();
    throw;
  }
  return true;
}

} // namespace

void WriteAllOrNone(TConnection &connection, std::initializer_list<TSqlTable *> tables,
                    const std::function<void()> &write) {
  const int wait = connection.BusyTimeout();
  connection.SetBusyTimeout(std::max(wait, kDefaultsLockWaitMs));
  bool inTransaction = false;
  try {
    inTransaction = BeginWithWriteLock(connection, tables);
    // What the tables hold now, another station's rows included: 'write' decides by it.
    for (TSqlTable *t : tables)
      if (t->Active())
        t->Refresh();
    write();
  } catch (...) {
    if (inTransaction)
      connection.RollbackTrans();
    connection.SetBusyTimeout(wait);
    for (TSqlTable *t : tables) {
      try {
        if (t->State() == TDataSetState::Edit || t->State() == TDataSetState::Insert)
          t->Cancel();
        if (t->Active())
          t->Refresh();
      } catch (...) {
        // the error of the write is the one to report
      }
    }
    throw;
  }
  const bool committed = !inTransaction || connection.CommitTrans();
  connection.SetBusyTimeout(wait);
  if (!committed)
    throw EDatabaseError(connection.Name() + QStringLiteral(": ") + connection.Database().lastError().text());
}

TAccountSettings ReadAccountSettings() {
  TIniFile ini(ProgramIniPath());
  TAccountSettings s;
  s.InitialAdminUser = Setting(ini, "TARVINDO_INITIAL_ADMIN_USER", "InitialAdminUser");
  s.InitialAdminPassword = Setting(ini, "TARVINDO_INITIAL_ADMIN_PASSWORD", "InitialAdminPassword");
  s.LegacyUserName = Setting(ini, "TARVINDO_LEGACY_USER_NAME", "LegacyUserName");
  s.LegacyPassword = Setting(ini, "TARVINDO_LEGACY_PASSWORD", "LegacyPassword");
  s.DefaultSmtpServer = Setting(ini, "TARVINDO_DEFAULT_SMTP_SERVER", "DefaultSmtpServer");
  s.DefaultSmtpUser = Setting(ini, "TARVINDO_DEFAULT_SMTP_USER", "DefaultSmtpUser");
  s.DefaultSmtpPwd = Setting(ini, "TARVINDO_DEFAULT_SMTP_PWD", "DefaultSmtpPwd");
  if (!qEnvironmentVariableIsSet("TARVINDO_DEFAULT_SMTP_PWD") && !s.DefaultSmtpPwd.isEmpty() &&
      !IsSealedSecret(s.DefaultSmtpPwd)) {
    // The clear text leaves the ini file; if it cannot be sealed now, it stays and is sealed when used.
    try {
      const QString sealed = SealSecret(s.DefaultSmtpPwd);
      if (ini.WriteString(QStringLiteral("Installation"), QStringLiteral("DefaultSmtpPwd"), sealed))
        s.DefaultSmtpPwd = sealed;
    } catch (const std::runtime_error &) {
      // kept plain in memory
    }
  }
  return s;
}

void WriteDefaultUsers(TDm &dm, const TAccountSettings &accounts, const TStartUpHooks &hooks) {
  TSqlTable &users = dm.Table(QStringLiteral("UserT"));
  const bool haveAdmin = !accounts.InitialAdminUser.isEmpty() && !accounts.InitialAdminPassword.isEmpty();
  // The built-in account of earlier versions becomes the supervisor account of this installation.
  if (haveAdmin && !accounts.LegacyUserName.isEmpty() && !accounts.LegacyPassword.isEmpty()) {
    QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT ID, PassNev FROM Users WHERE UserNev = ?"),
                                     {accounts.LegacyUserName});
    while (q.next()) {
      if (CheckPassword(accounts.LegacyPassword, q.value(1).toString()) == TPasswordCheck::Mismatch)
        continue;
      dm.Connection.Exec(
          QStringLiteral("UPDATE Users SET UserNev = ?, PassNev = ? WHERE ID = ?"),
          {accounts.InitialAdminUser, HashPassword(accounts.InitialAdminPassword), q.value(0)});
      if (users.Active())
        users.Refresh();
      break;
    }
  }
  // The logged-in user: one empty row while nobody is logged in.
  TMemTable &now = dm.MemTable(QStringLiteral("UserNowT"));
  now.Open();
  now.Append();
  // The supervisor account of an empty user table.
  if (RowCount(dm.Connection, "Users") == 0) {
    if (haveAdmin) {
      WriteAllOrNone(dm.Connection, {&users}, [&] {
        if (RowCount(dm.Connection, "Users") != 0)
          return;
        users.Append();
        users.FieldByName("UserNev").SetAsString(accounts.InitialAdminUser);
        users.FieldByName("PassNev").SetAsString(HashPassword(accounts.InitialAdminPassword));
        users.FieldByName("Rights").SetAsInteger(100);
        users.FieldByName("AccessDenied").SetAsBoolean(false);
        users.Post();
        users.Refresh();
      });
    } else {
      StartUpError(hooks, QStringLiteral("Nincs kezdeti felügyelő fiók beállítva (InitialAdminUser, "
                                         "InitialAdminPassword): a felhasználók táblája üres marad."));
    }
  }
  now.Post();
}

bool VerifyUserPassword(TDm &dm, int userId, const QString &plain) {
  QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT PassNev FROM Users WHERE ID = ?"), {userId});
  if (!q.next())
    return false;
  switch (CheckPassword(plain, q.value(0).toString())) {
  case TPasswordCheck::Mismatch:
    return false;
  case TPasswordCheck::MatchNeedsRehash:
    dm.Connection.Exec(QStringLiteral("UPDATE Users SET PassNev = ? WHERE ID = ?"),
                       {HashPassword(plain), userId});
    return true;
  case TPasswordCheck::Match:
    return true;
  }
  return false;
}

void WriteDefaultGrafikon(TDm &dm) {
  TSqlTable &g = dm.Table(QStringLiteral("GrafikonT"));
  if (!g.IsEmpty())
    return;
  WriteAllOrNone(dm.ConnectData, {&g}, [&] {
    if (!g.IsEmpty())
      return;
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    g.Append();
    g.FieldByName("Grafikon").SetAsString(QStringLiteral("Grafikon 1."));
    g.FieldByName("StartTime").SetAsDateTime(today);
    g.FieldByName("EndTime").SetAsDateTime(today.addDays(1));
    g.Post();
  });
}

void WriteDefaultSettings(TDm &dm, const TAccountSettings &accounts, const TStartUpHooks &hooks) {
  TSqlTable &s = dm.Table(QStringLiteral("SettingsT"));
  const auto writeSettingsRow = [&] {
    if (!s.IsEmpty())
      return;
    QSqlQuery res = dm.Connection.Exec(QStringLiteral("SELECT ID FROM Felbontas ORDER BY ID DESC LIMIT 1"));
    const QVariant lastResolution = res.next() ? res.value(0) : QVariant();
    s.Append();
    s.FieldByName("SpeechEngine").SetAsString(QStringLiteral("eSpeak-HU+F3"));
    s.FieldByName("SpeechSpeed").SetAsInteger(-7);
    s.FieldByName("SpeechVolume").SetAsInteger(78);
    s.FieldByName("SpeechPitch").SetAsInteger(-6);
    s.FieldByName("ScanTimeSec").SetAsFloat(0.5);
    s.FieldByName("Zoom").SetAsInteger(100);
    s.FieldByName("Felbontas").SetValue(lastResolution);
    s.FieldByName("SmtpServer").SetAsString(accounts.DefaultSmtpServer);
    s.FieldByName("SmtpPort").SetAsString(QStringLiteral("587"));
    s.FieldByName("SmtpTimeOut").SetAsInteger(500);
    s.FieldByName("MapPagesErth").SetAsInteger(0);
    s.FieldByName("GrafPagesErth").SetAsInteger(0);
    for (const char *prefix : {"", "Graf"}) {
      const QString p = QString::fromLatin1(prefix);
      s.FieldByName(p + QStringLiteral("Tree")).SetAsInteger(1);
      s.FieldByName(p + QStringLiteral("TreeLeft")).SetAsInteger(10);
      s.FieldByName(p + QStringLiteral("TreeTop")).SetAsInteger(10);
      s.FieldByName(p + QStringLiteral("TreeWidth")).SetAsInteger(200);
      s.FieldByName(p + QStringLiteral("TreeHeight")).SetAsInteger(30);
    }
    s.Post();
  };
  if (s.IsEmpty())
    WriteAllOrNone(dm.Connection, {&s}, writeSettingsRow);
  s.First();
  auto fix = [&](const char *test, const std::function<void()> &set) {
    if (!s.FieldByName(test).IsNull())
      return;
    s.Edit();
    set();
    s.Post();
  };
  auto tree = [&](const QString &p) {
    s.FieldByName(p + QStringLiteral("TreeLeft")).SetAsInteger(10);
    s.FieldByName(p + QStringLiteral("TreeTop")).SetAsInteger(10);
    s.FieldByName(p + QStringLiteral("TreeWidth")).SetAsInteger(200);
    s.FieldByName(p + QStringLiteral("TreeHeight")).SetAsInteger(30);
  };
  fix("TreeLeft", [&] { tree(QString()); });
  fix("GsmModemAudCh", [&] { s.FieldByName("GsmModemAudCh").SetAsInteger(1); });
  fix("SmsLength", [&] { s.FieldByName("SmsLength").SetAsInteger(70); });
  fix("GrafTreeLeft", [&] { tree(QStringLiteral("Graf")); });
  if (hooks.TreeFont)
    fix("TreeFont", [&] { s.FieldByName("TreeFont").SetAsString(hooks.TreeFont()); });
  if (hooks.MapPagesFont)
    fix("MapPagesFont", [&] { s.FieldByName("MapPagesFont").SetAsString(hooks.MapPagesFont()); });

  // This computer's row: every computer that opens the project records history at first.
  TSqlTable &pc = dm.Table(QStringLiteral("SetByPCT"));
  if (pc.IsEmpty())
    WriteAllOrNone(dm.Connection, {&pc}, [&] {
      if (!pc.IsEmpty())
        return;
      pc.Append();
      pc.FieldByName("PcName").SetAsString(PcName());
      pc.FieldByName("SaveData").SetAsBoolean(true);
      pc.Post();
    });
}

void WriteDefaultColorSchemas(TDm &dm) {
  TSqlTable &t = dm.Table(QStringLiteral("ColorSchemaT"));
  if (!t.IsEmpty())
    return;
  struct TSchema {
    const char *name;
    std::vector<int> back, font;
  };
  const TSchema schemas[] = {{"Logikai Lime/Sötétzöld", {65280, 32768}, {65535, 12632256}},
                             {"Logikai Piros/Bordó", {255, 128}, {65535, 12632256}},
                             {"Logikai Piros/Zöld", {255, 32768}, {65535, 12632256}},
                             {"Kékből Piros",
                              {16711680, 14483456, 12255232, 10027042, 7798852, 5570662, 3342472, 1114282,
                               204, 255, 12632256, 12632256},
                              std::vector<int>(12, 16777215)}};
  WriteAllOrNone(dm.Connection, {&t}, [&] {
    if (!t.IsEmpty())
      return;
    for (const TSchema &schema : schemas) {
      t.Append();
      t.FieldByName("SchemaName").SetAsString(QString::fromUtf8(schema.name));
      for (std::size_t i = 0; i < schema.back.size(); ++i)
        t.FieldByName(QStringLiteral("Back") + QString::number(i)).SetAsInteger(schema.back[i]);
      for (std::size_t i = 0; i < schema.font.size(); ++i)
        t.FieldByName(QStringLiteral("Font") + QString::number(i)).SetAsInteger(schema.font[i]);
      t.Post();
    }
  });
}

void WriteDefaultPlcAndVariable(TDm &dm) {
  TSqlTable &plc = dm.Table(QStringLiteral("PlcT"));
  TSqlTable &vs = dm.Table(QStringLiteral("ValuesSetsT"));
  if (!plc.IsEmpty() && !vs.IsEmpty())
    return;
  WriteAllOrNone(dm.Connection, {&plc, &vs}, [&] {
    if (plc.IsEmpty()) {
      plc.Append();
      plc.FieldByName("Name").SetAsString(QStringLiteral("DEMO"));
      plc.FieldByName("CommTypeI").SetAsInteger(0);
      plc.Post();
    }
    if (vs.IsEmpty()) {
      vs.Append();
      vs.FieldByName("PlcID").SetValue(plc.FieldByName("ID").AsVariant());
      vs.FieldByName("WordNo").SetAsInteger(0);
      vs.FieldByName("FCode").SetAsInteger(3);
      vs.FieldByName("ValueName").SetAsString(QStringLiteral("Érték_0"));
      vs.FieldByName("Block").SetAsString(QStringLiteral("Block1"));
      vs.FieldByName("TypeI").SetAsInteger(3);
      vs.FieldByName("Scale").SetAsFloat(0.1);
      vs.FieldByName("SaveFlag").SetAsInteger(-1);
      vs.Post();
    }
  });
}

void LinkPhoneAndEventGroups(TDm &dm) {
  TSqlTable &links = dm.Table(QStringLiteral("TelEventLinkT"));
  TDataSet *master = links.MasterSource();
  links.SetMasterSource(nullptr, QString(), QString());
  try {
    TSqlTable &phones = dm.Table(QStringLiteral("TelefonGroupT"));
    TSqlTable &events = dm.Table(QStringLiteral("EventGroupT"));
    const auto missing = [&] {
      QList<QPair<QVariant, QVariant>> pairs;
      for (phones.First(); !phones.Eof(); phones.Next()) {
        const QVariant phone = phones.FieldByName("ID").AsVariant();
        for (events.First(); !events.Eof(); events.Next()) {
          const QVariant event = events.FieldByName("ID").AsVariant();
          if (!links.Locate(QStringLiteral("TelefonGroupID;EventGroupID"), QVariantList{phone, event}))
            pairs.append({phone, event});
        }
      }
      return pairs;
    };
    if (!missing().isEmpty())
      WriteAllOrNone(dm.Connection, {&links}, [&] {
        for (const auto &[phone, event] : missing()) {
          links.Append();
          links.FieldByName("TelefonGroupID").SetValue(phone);
          links.FieldByName("EventGroupID").SetValue(event);
          links.FieldByName("Active").SetAsBoolean(true);
          links.Post();
        }
      });
  } catch (...) {
    if (master)
      links.SetMasterSource(master, QStringLiteral("ID"), QStringLiteral("TelefonGroupID"));
    throw;
  }
  if (master)
    links.SetMasterSource(master, QStringLiteral("ID"), QStringLiteral("TelefonGroupID"));
}

void WriteDefaultMapAndObject(TDm &dm) {
  TSqlTable &maps = dm.Table(QStringLiteral("MapsT"));
  TSqlTable &controls = dm.Table(QStringLiteral("ControlsT"));
  if (!maps.IsEmpty() && !controls.IsEmpty())
    return;
  WriteAllOrNone(dm.Connection, {&maps, &controls}, [&] {
    if (maps.IsEmpty()) {
      maps.Append();
      maps.FieldByName("MapName").SetAsString(QStringLiteral("1. térkép oldal."));
      maps.Post();
      maps.Refresh();
    }
    if (controls.IsEmpty()) {
      TSqlTable &vs = dm.Table(QStringLiteral("ValuesSetsT"));
      controls.Append();
      controls.FieldByName("MapID").SetValue(maps.FieldByName("ID").AsVariant());
      controls.FieldByName("Xpoz").SetAsInteger(50);
      controls.FieldByName("YPoz").SetAsInteger(50);
      controls.FieldByName("Width").SetAsInteger(100);
      controls.FieldByName("Height").SetAsInteger(30);
      controls.FieldByName("FontName").SetAsString(QStringLiteral("Arial"));
      controls.FieldByName("FontSize").SetAsInteger(12);
      controls.FieldByName("Bold").SetAsBoolean(true);
      controls.FieldByName("CaptionValue")
          .SetAsString(vs.FieldByName("Block").AsString() + QLatin1Char('.') +
                       vs.FieldByName("ValueName").AsString());
      controls.FieldByName("ControlType").SetAsString(QStringLiteral("4"));
      controls.FieldByName("Minimum").SetAsString(QStringLiteral("-1000"));
      controls.FieldByName("Maximum").SetAsString(QStringLiteral("1000"));
      controls.Post();
    }
  });
}

} // namespace tarvindo
