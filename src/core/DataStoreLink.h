// The data store's connection kept usable through outages. A connection found lost (a server that
// restarted or went away, a file replaced under it) is reported once for the episode and opened
// again on a timer with a pause growing up to a few seconds: never inside the statement that
// found it lost, and never waiting on a server that does not answer (the server's port is knocked
// at first, without waiting). A lock that another connection holds on the data store is reported
// once for its episode in the same way. The end of each episode is logged, and the next episode is
// reported again however soon it comes.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace tarvindo {

class TDm;
class TErrorChannel;

class TDataStoreLink : public QObject {
  Q_OBJECT

 public:
  explicit TDataStoreLink(TDm &dm, QObject *parent = nullptr);
  ~TDataStoreLink() override;

  // The data store's connection is gone, or has to be opened afresh: reports 'why' unless this
  // episode has been reported already (an empty 'why': the caller reported it), and starts
  // opening it again at the next turn of the event loop. The connection is not used meanwhile.
  void Lost(const QString &why);
  // An opening is pending.
  bool Reopening() const { return reopening; }

  // A write of the data store was refused because another connection holds its lock: reported
  // once for the episode, with 'why'. The passes try again by themselves.
  void Locked(const QString &why);
  // A write of the data store was committed: ends a lock episode, which is logged.
  void Written();

  // One attempt to open the connection: the reopen timer's step. Tests call it rather than wait.
  void OnReopenTimer();
  // The pause before the attempt after 'failures' failed ones, in ms: 1 s doubling up to 5 s.
  static int PauseAfter(int failures);
  // The pause the timer waits now, in ms; -1 when it is not running.
  int PendingPause() const { return timer.isActive() ? timer.interval() : -1; }

  // Where the reports go; the program's error channel unless replaced.
  void SetErrorChannel(TErrorChannel *channel) { errors = channel; }

 signals:
  // The connection is open again.
  void Reopened();

 private:
  void Attempt();
  // An attempt failed (the server does not answer or refused): the next one after a longer pause.
  void Failed();
  // The tables of the data store that were open at the loss and are closed now, opened again.
  void OpenTablesAgain();
  void HandleKnockConnected();
  void HandleKnockFailed();
  TErrorChannel &Errors() const;

  TDm &dm;
  TErrorChannel *errors = nullptr;
  QTimer timer;
  // The knock at the server's port before a blocking opening, with its own time-out.
  std::unique_ptr<QTcpSocket> knock;
  QTimer knockTimeout;
  bool reopening = false;
  bool locked = false;
  int failures = 0;
  // The data store's tables open at the loss, by component name.
  QStringList openTables;
};

} // namespace tarvindo
