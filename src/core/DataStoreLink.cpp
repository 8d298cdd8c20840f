#include "DataStoreLink.h"

#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "ExceptionText.h"

#include <QTcpSocket>

namespace tarvindo {

namespace {

const QString kLost = QStringLiteral(
    "A mentett adatokat tartalmazó adatbázis kapcsolata megszakadt; a program újra kapcsolódik.");
const QString kBack = QStringLiteral("A mentett adatokat tartalmazó adatbázis kapcsolata helyreállt.");
const QString kLocked = QStringLiteral(
    "A mentett adatokat tartalmazó adatbázist egy másik kapcsolat zárolja; a mentés a következő menetekben "
    "újra próbálkozik.");
const QString kUnlocked =
    QStringLiteral("A mentett adatokat tartalmazó adatbázis zárolása megszűnt; a mentés folytatódik.");

// As long as the server's own connect time-out of the data store.
constexpr int kKnockTimeoutMs = 3000;
constexpr int kDefaultPgPort = 5432;
// The longest pause between two attempts: the data store is back within a few seconds of its
// server.
constexpr int kMaxPauseSeconds = 5;

} // namespace

TDataStoreLink::TDataStoreLink(TDm &dm, QObject *parent) : QObject(parent), dm(dm) {
  timer.setSingleShot(true);
  connect(&timer, &QTimer::timeout, this, &TDataStoreLink::OnReopenTimer);
  knockTimeout.setSingleShot(true);
  knockTimeout.setInterval(kKnockTimeoutMs);
  connect(&knockTimeout, &QTimer::timeout, this, &TDataStoreLink::HandleKnockFailed);
}

TDataStoreLink::~TDataStoreLink() = default;

TErrorChannel &TDataStoreLink::Errors() const {
  return errors ? *errors : ErrorChannel();
}

int TDataStoreLink::PauseAfter(int failures) {
  if (failures <= 0)
    return 0;
  // An attempt costs a knock that the server refuses or leaves unanswered without holding the
  // station, or on a server that answers an opening that fails at once; a longer pause would only
  // leave the station without its data store after the server is back.
  const int seconds = failures > 3 ? kMaxPauseSeconds : qMin(kMaxPauseSeconds, 1 << (failures - 1));
  return seconds * 1000;
}

void TDataStoreLink::Lost(const QString &why) {
  if (reopening)
    return;
  reopening = true;
  failures = 0;
  // The tables open now are opened again with the connection: whoever meets one closed meanwhile
  // (a reopen that failed while the server was away) finds it usable once the store is back.
  openTables.clear();
  for (const QString &name : dm.ComponentNames()) {
    const TDataSet &set = dm.DataSet(name);
    const auto *table = dynamic_cast<const TSqlTable *>(&set);
    if (table && table->Connection() == &dm.ConnectData && table->Active())
      openTables.append(name);
  }
  if (!why.isEmpty())
    Errors().ReportGrave(kLost + QStringLiteral("\r\r") + why);
  timer.start(0);
}

void TDataStoreLink::Locked(const QString &why) {
  if (locked)
    return;
  locked = true;
  Errors().WErrorInfo(kLocked + QStringLiteral("\r\r") + why);
}

void TDataStoreLink::Written() {
  if (!locked)
    return;
  locked = false;
  Errors().WriteLog(kUnlocked);
  Errors().ForgetRepeats(kLocked);
}

void TDataStoreLink::OnReopenTimer() {
  timer.stop();
  if (!reopening || knock)
    return;
  TConnection &data = dm.ConnectData;
  QString host;
  int port = 0;
  data.ServerAddress(&host, &port);
  // A local socket answers at once; a server by name or address might not answer at all, and the
  // opening would then hold the station for its whole connect time-out.
  if (data.Dialect() != TSqlDialect::PostgreSQL || host.startsWith(QLatin1Char('/'))) {
    Attempt();
    return;
  }
  knock = std::make_unique<QTcpSocket>();
  connect(knock.get(), &QTcpSocket::connected, this, &TDataStoreLink::HandleKnockConnected);
  connect(knock.get(), &QTcpSocket::errorOccurred, this, &TDataStoreLink::HandleKnockFailed);
  knockTimeout.start();
  knock->connectToHost(host.isEmpty() ? QStringLiteral("localhost") : host,
                       quint16(port > 0 ? port : kDefaultPgPort));
}

void TDataStoreLink::HandleKnockConnected() {
  knockTimeout.stop();
  knock->disconnect(this);
  knock->abort();
  knock.release()->deleteLater();
  Attempt();
}

void TDataStoreLink::HandleKnockFailed() {
  knockTimeout.stop();
  if (!knock)
    return;
  knock->disconnect(this);
  knock->abort();
  knock.release()->deleteLater();
  Failed();
}

void TDataStoreLink::Attempt() {
  const bool openedBefore = dm.ConnectData.EverOpened();
  if (!dm.ReopenDataStore()) {
    Failed();
    return;
  }
  reopening = false;
  failures = 0;
  // Shown as well: it takes the place of the report of the loss in the error line. Logged each
  // time, as a loss after it is a new episode, told as the first one was.
  Errors().ForgetRepeats(kBack);
  Errors().ReportGrave(kBack);
  Errors().ForgetRepeats(kLost);
  // The station started without its data store: its part of the start-up is done now.
  if (!openedBefore)
    OpenDataStoreLate(dm, TStartUpHooks());
  else
    OpenTablesAgain();
  emit Reopened();
}

void TDataStoreLink::OpenTablesAgain() {
  for (const QString &name : std::as_const(openTables)) {
    TSqlTable &table = dm.Table(name);
    if (table.Active())
      continue;
    try {
      table.Open();
    } catch (const std::exception &e) {
      Errors().WErrorInfo(
          QStringLiteral("A mentett adatokat tartalmazó adatbázis táblája nem nyitható meg újra: ") +
          table.TableName() + QStringLiteral("\r\r") + MessageOf(e));
    }
  }
  openTables.clear();
}

void TDataStoreLink::Failed() {
  ++failures;
  timer.start(PauseAfter(failures));
}

} // namespace tarvindo
