// The check of the station's SQLite files while it runs: a damaged page that nothing reads goes
// unnoticed by the statements, so the files are checked on a thread of their own after start and
// once a day.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace tarvindo {

class TErrorChannel;

// One file to check: the project's or the data store's.
struct TStoreFile {
  QString Path;
  bool DataStore = false;
};

// Runs SQLite's quick check of the files on a worker thread, never on the thread of the object.
// A damaged file goes to the damage handler (on the object's thread); a file that cannot be read
// at all is reported through the error channel as an outage; a busy one waits for the next check.
class TStoreCheck : public QObject {
  Q_OBJECT

 public:
  static constexpr int DayMs = 24 * 60 * 60 * 1000;

  using TFiles = std::function<std::vector<TStoreFile>()>;
  using TDamaged = std::function<void(const TStoreFile &file, const QString &words)>;

  TStoreCheck(TFiles files, TDamaged damaged, TErrorChannel &errors, QObject *parent = nullptr);
  // A check under way is interrupted and waited for.
  ~TStoreCheck() override;

  // The first check at once, then one every 'intervalMs'.
  void Start(int intervalMs = DayMs);
  // A check now, unless one is under way.
  void CheckNow();
  bool Running() const { return worker.joinable() && !finished; }

 signals:
  // A check has ended and its findings are handled.
  void Checked();

 private:
  struct TShared;
  struct TVerdict {
    TStoreFile File;
    QString Words;
    bool Damaged = false;
    bool Busy = false;
  };

  void Deliver(const std::vector<TVerdict> &verdicts);
  void Join();

  TFiles files;
  TDamaged damaged;
  TErrorChannel &errors;
  QTimer timer;
  std::shared_ptr<TShared> shared;
  std::thread worker;
  bool finished = true;
};

} // namespace tarvindo
