// The guard that keeps one running instance per name, in place of a named system mutex.
//
// The name can be longer than a socket path allows and may hold "/", so the lock file and the
// local socket are both named from a hash of it. The lock is a QLockFile (released by the system
// when its process dies); the owner listens on the local socket, and a second start knocks there
// to ask the owner to bring its window to the front.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

namespace tarvindo {

class TSingleInstanceLock : public QObject {
  Q_OBJECT

 public:
  enum class TResult { Acquired, HeldElsewhere, Failed };

  explicit TSingleInstanceLock(const QString &name, QObject *parent = nullptr);
  ~TSingleInstanceLock() override;

  // Tries once to take the lock without waiting. Acquired: this process owns it now and answers
  // knocks. HeldElsewhere: another process owns it. Failed: the lock file cannot be made at all.
  TResult TryAcquire();
  bool IsOwned() const { return owned_; }

  // A positive number identifying the lock (the same in every process for the same name);
  // 0 after a failed attempt.
  qint64 Handle() const { return failed_ ? 0 : handle_; }

  // Asks the owner to bring its window to the front; true when the owner took the request.
  bool Knock(int timeoutMs = 1000) const;

  // Gives the lock up; another process may take it at once.
  void Release();

  // What the owner does when a second start knocks (bring the main window to the front).
  void SetKnockHandler(std::function<void()> handler) { knockHandler_ = std::move(handler); }

  QString LockFilePath() const;
  QString ServerPath() const;

  // The per-user folder holding the lock files and sockets: $XDG_RUNTIME_DIR when usable,
  // otherwise a private folder under the temporary folder.
  static QString RuntimeFolder();

 private:
  void HandleNewConnection();

  QString hash_;
  qint64 handle_ = 0;
  bool failed_ = false;
  bool owned_ = false;
  std::unique_ptr<QLockFile> lockFile_;
  QLocalServer *server_ = nullptr;
  std::function<void()> knockHandler_;
};

} // namespace tarvindo
