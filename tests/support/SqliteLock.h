// Another program holding a SQLite file: Debian's sqlite3 tool in a transaction of its own, as a
// user's shell or another station's long write would be.
#pragma once

#include <QProcess>
#include <QString>
#include <QtTest>

namespace tarvindo::test {

class TSqliteLock {
 public:
  // Holds 'file' with BEGIN EXCLUSIVE and runs 'statement' (when given) inside that transaction;
  // returns once the lock is in place.
  explicit TSqliteLock(const QString &file, const QString &statement = QString()) {
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    if (!tool.waitForStarted())
      return;
    QByteArray script = "BEGIN EXCLUSIVE;\n";
    if (!statement.isEmpty())
      script += statement.toUtf8() + ";\n";
    script += ".print held\n";
    tool.write(script);
    while (!output.contains("held") && tool.waitForReadyRead(10000))
      output += tool.readAllStandardOutput();
  }
  ~TSqliteLock() { Release(); }
  TSqliteLock(const TSqliteLock &) = delete;
  TSqliteLock &operator=(const TSqliteLock &) = delete;

  bool Held() const { return output.contains("held"); }
  // Rolls the transaction back and ends the tool.
  void Release() {
    if (tool.state() == QProcess::NotRunning)
      return;
    tool.write("ROLLBACK;\n.quit\n");
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000))
      tool.kill();
    tool.waitForFinished();
  }

 private:
  QProcess tool;
  QByteArray output;
};

} // namespace tarvindo::test
