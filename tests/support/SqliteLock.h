// Another program holding a SQLite file: Debian's sqlite3 tool in a transaction of its own, as a
// user's shell or another station's long write would be.
#pragma once

#include <QProcess>
#include <QString>
#include <QtTest>

namespace tarvindo::test {

class TSqliteLock {
 public:
  // Opens a transaction on 'file' with 'begin' ("BEGIN EXCLUSIVE": nobody else reads or writes;
  // "BEGIN IMMEDIATE": others read, nobody else writes) and runs 'statement' (when given) in it;
  // returns once the lock is in place.
  explicit TSqliteLock(const QString &file, const QString &statement = QString(),
                       const QByteArray &begin = "BEGIN EXCLUSIVE") {
    tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file});
    if (!tool.waitForStarted())
      return;
    QByteArray script = begin + ";\n";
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
  void Release() { End("ROLLBACK"); }
  // Ends the transaction with 'end' ("COMMIT", "ROLLBACK") and the tool; what the tool reported on
  // its error output (empty when the end went well).
  QByteArray End(const QByteArray &end) {
    if (tool.state() == QProcess::NotRunning)
      return QByteArray();
    tool.write(end + ";\n.quit\n");
    tool.closeWriteChannel();
    if (!tool.waitForFinished(10000))
      tool.kill();
    tool.waitForFinished();
    return tool.readAllStandardError();
  }

 private:
  QProcess tool;
  QByteArray output;
};

} // namespace tarvindo::test
