// The application object: event dispatch that catches what no handler caught.
#pragma once

#include <QApplication>
#include <QTranslator>

#include <functional>

namespace tarvindo {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  // Also presents the log file's failure messages in a message box from now on.
  TApplication(int &argc, char **argv);
  ~TApplication() override;

  // Qt has no application-wide exception event: exceptions that leave an event handler are
  // caught here and handed to the exception hook; the event counts as handled.
  bool notify(QObject *receiver, QEvent *event) override;

  // Receives the sender, the exception's message and its stack trace text (empty here).
  using TExceptionHook = std::function<void(QObject *, const QString &, const QString &)>;
  void SetExceptionHook(TExceptionHook hook) { exceptionHook_ = std::move(hook); }

  static TApplication *Instance();

 protected:
  // Qt's date widgets (date and time edits, calendars) name the months and days in Hungarian, as
  // Qt's translated texts speak; the rest of the program keeps the "C" locale's numbers.
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void Dispatch(QObject *receiver, const QString &message);

  // Qt's own texts (the standard buttons, the file dialogs) in Hungarian, from the system's Qt
  // translations; false when they are not installed (the texts stay English then).
  bool LoadQtTranslations();

  TExceptionHook exceptionHook_;
  QTranslator qtTranslator_;
};

} // namespace tarvindo
