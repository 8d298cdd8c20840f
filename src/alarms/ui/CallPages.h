// The page control of the call queue on the phone page: "Aktuális hívások" shows the queue as it
// is worked, "Kimenő hívások" the calls and SMS of the last 30 days, queried while its page is
// shown.
#pragma once

#include <QDateTime>
#include <QTabWidget>

#include <functional>
#include <memory>

class QTableView;

namespace tarvindo {

class TDm;
class TSqlQuery;

class TCallPages : public QTabWidget {
  Q_OBJECT

 public:
  // 'dm' is not owned.
  explicit TCallPages(TDm &dm, QWidget *parent = nullptr);
  ~TCallPages() override;

  // The page changed: the outgoing calls queried from midnight 30 days ago when their page is
  // chosen, the query closed when another one is.
  void CallPagesChange();

  // The clock whose day the 30 days count back from; the system clock unless replaced.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

  // The queue, all its columns.
  QTableView *HivasView;
  QWidget *CallDoneTab;
  QTableView *CallDoneView;
  // The call log of the last 30 days.
  std::unique_ptr<TSqlQuery> CallDoneQ;
};

} // namespace tarvindo
