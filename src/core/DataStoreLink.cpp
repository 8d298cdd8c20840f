#include "DataStoreLink.h"

#include "Dm.h"
#include "DmStartUp.h"
#include "ErrorLog.h"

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
  const int seconds = failures > 6 ? 60 : qMin(60, 1 << (failures - 1));
  return seconds * 1000;
}

void TDataStoreLink::Lost(const QString &why) {
  if (reopening)
    return;
  reopening = true;
  failures = 0;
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
  // Shown as well: it takes the place of the report of the loss in the error line.
  Errors().ReportGrave(kBack);
  // The station started without its data store: its part of the start-up is done now.
  if (!openedBefore)
    OpenDataStoreLate(dm, TStartUpHooks());
  emit Reopened();
}

void TDataStoreLink::Failed() {
  ++failures;
  timer.start(PauseAfter(failures));
}

} // namespace tarvindo
