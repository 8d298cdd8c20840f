// The exception log: a small always-on-top window listing the exceptions nothing caught.
#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;

namespace tarvindo {

class TfrmMemMon : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmMemMon(QWidget *parent = nullptr);

  // Adds "hh:mm:ss  | message [MU: memory]" and selects it.
  void ApplicationEvents1Exception(QObject *sender, const QString &message);
  // Adds "hh:mm:ss  | GetMemStatus [MU: memory]" and selects it.
  void Button1Click();

  // The working set formatted with thousands separators; empty when unknown or 0.
  static QString MemoryFigure();

  // Places the window 20 pixels inside the bottom-right corner of 'mainForm' (outer sizes), and
  // inside the screen.
  void PlaceBy(const QWidget *mainForm);

  QListWidget *lbExceptions;
  QPushButton *Button1;

 private:
  void AddLine(const QString &line);
};

} // namespace tarvindo
