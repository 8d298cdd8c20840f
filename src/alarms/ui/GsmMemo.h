// The modem log on the settings page ("Modem kommunikáció"): a read-only view of TModemLog that
// follows it line by line and keeps, like it, only the newest lines.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>

namespace tarvindo {

class TModemLog;

class TGsmMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  // 'log' is not owned; the view lets go of it when it goes.
  explicit TGsmMemo(TModemLog &log, QWidget *parent = nullptr);

  // The lines shown.
  QStringList Lines() const;

 private:
  void ReplaceLastLine(const QString &line);

  QPointer<TModemLog> log;
};

} // namespace tarvindo
