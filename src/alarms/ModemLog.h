// The modem log: what the modem said, the commands written to it, the running counter of a wait
// and the outcomes, line by line. The keep-alive adds lines every second, so only the newest
// MaxLines are kept. The settings page shows it as "Modem kommunikáció".
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>

namespace tarvindo {

class TModemLog : public QObject {
  Q_OBJECT

 public:
  static constexpr int MaxLines = 5000;

  explicit TModemLog(QObject *parent = nullptr) : QObject(parent) {}

  // Adds 'text' as one line; with line breaks inside, each of its lines that is not empty.
  void Add(const QString &text);
  void Clear();
  // The last line ("" when there is none).
  QString LastLine() const { return lines.empty() ? QString() : lines.back(); }
  // Replaces the last line, or adds 'text' when there is none.
  void ReplaceLastLine(const QString &text);
  QStringList Lines() const { return QStringList(lines.begin(), lines.end()); }
  int Count() const { return int(lines.size()); }

 signals:
  void LineAdded(const QString &line);
  void LastLineReplaced(const QString &line);
  void Cleared();

 private:
  void AddLine(const QString &line);

  std::deque<QString> lines;
};

} // namespace tarvindo
