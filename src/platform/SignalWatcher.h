// The termination signals of the process (SIGTERM, SIGINT, SIGHUP) as a Qt signal on the thread
// that made the watcher, so that the program can close in order instead of dying where it stands.
//
// The system handler only writes the signal's number into a socket pair (the one thing a handler
// may safely do); a socket notifier reads it in the event loop and emits Received.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace tarvindo {

class TSignalWatcher : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; one watcher at a time.
  explicit TSignalWatcher(QObject *parent = nullptr);
  // Gives the signals back their default action.
  ~TSignalWatcher() override;

  // "SIGTERM", "SIGINT", "SIGHUP", or the number.
  static QString SignalName(int signo);

 signals:
  void Received(int signo);

 private:
  void HandleReadable();

  QSocketNotifier *notifier_ = nullptr;
};

} // namespace tarvindo
