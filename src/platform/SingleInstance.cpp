#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace tarvindo {

namespace {
const QByteArray KnockRequest = "raise\n";
} // namespace

TSingleInstanceLock::TSingleInstanceLock(const QString &name, QObject *parent) : QObject(parent) {
  const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
  hash_ = QString::fromLatin1(digest.toHex().left(32));
  // 31 bits of the hash, never 0: 0 stands for a failed attempt.
  handle_ = ((qint64(quint8(digest[0])) << 24 | qint64(quint8(digest[1])) << 16 |
              qint64(quint8(digest[2])) << 8 | qint64(quint8(digest[3]))) &
             0x7FFFFFFF) |
            1;
}

TSingleInstanceLock::~TSingleInstanceLock() {
  Release();
}

QString TSingleInstanceLock::RuntimeFolder() {
  const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!xdg.isEmpty()) {
    const QFileInfo fi(xdg);
    if (fi.isDir() && fi.isWritable())
      return QDir::cleanPath(fi.absoluteFilePath());
  }
  const QString dir = QDir::tempPath() + QStringLiteral("/tarvindo-") + QString::number(::getuid());
  if (!QFileInfo(dir).isDir() && QDir().mkpath(dir))
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir;
}

QString TSingleInstanceLock::LockFilePath() const {
  return RuntimeFolder() + QStringLiteral("/tarvindo-") + hash_ + QStringLiteral(".lock");
}

QString TSingleInstanceLock::ServerPath() const {
  return RuntimeFolder() + QStringLiteral("/tarvindo-") + hash_ + QStringLiteral(".sock");
}

TSingleInstanceLock::TResult TSingleInstanceLock::TryAcquire() {
  if (owned_)
    return TResult::Acquired;
  failed_ = false;
  auto lock = std::make_unique<QLockFile>(LockFilePath());
  // Only a dead owner makes a lock stale, never its age: the station runs for months.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    if (lock->error() == QLockFile::LockFailedError)
      return TResult::HeldElsewhere;
    failed_ = true;
    return TResult::Failed;
  }
  lockFile_ = std::move(lock);
  owned_ = true;

  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket file left behind by a crashed owner: we hold the lock, so it is ours to remove.
  if (!server_->listen(ServerPath())) {
    QLocalServer::removeServer(ServerPath());
    server_->listen(ServerPath());
  }
  connect(server_, &QLocalServer::newConnection, this, &TSingleInstanceLock::HandleNewConnection);
  return TResult::Acquired;
}

void TSingleInstanceLock::HandleNewConnection() {
  while (QLocalSocket *s = server_->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QLocalSocket::readyRead, this, [this, s] {
      const QByteArray data = s->readAll();
      if (data.contains(KnockRequest)) {
        s->write("ok\n");
        s->flush();
        if (knockHandler_)
          knockHandler_();
      }
    });
  }
}

bool TSingleInstanceLock::Knock(int timeoutMs) const {
  QLocalSocket s;
  s.connectToServer(ServerPath());
  if (!s.waitForConnected(timeoutMs))
    return false;
  s.write(KnockRequest);
  if (!s.waitForBytesWritten(timeoutMs))
    return false;
  const bool answered = s.waitForReadyRead(timeoutMs) && s.readAll().startsWith("ok");
  s.disconnectFromServer();
  return answered;
}

void TSingleInstanceLock::Release() {
  if (server_) {
    server_->close();
    delete server_;
    server_ = nullptr;
  }
  if (lockFile_) {
    lockFile_->unlock();
    lockFile_.reset();
  }
  owned_ = false;
}

} // namespace tarvindo
