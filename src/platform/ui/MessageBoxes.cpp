#include "MessageBoxes.h"

#include "DataSet.h"
#include "ExceptionText.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace tarvindo {

namespace {

QString WithLineBreaks(const QString &text) {
  return QString(text).replace(u'\r', u'\n');
}

// Above every other window: the always-on-top exception log and the start-up splash box must not
// hide a box the program waits for.
void OnTop(QMessageBox &box) {
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

void Guarded(const std::function<void()> &action, const std::function<void(const QString &)> &show) {
  try {
    action();
  } catch (const EAbort &) {
    // a handler stopped it silently
  } catch (...) {
    show(CurrentExceptionText());
  }
}

void ShowMessageBox(const QString &text) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), WithLineBreaks(text),
                  QMessageBox::Ok);
  OnTop(box);
  box.exec();
}

bool AskYesNo(QWidget *parent, const QString &caption, const QString &text) {
  QMessageBox box(QMessageBox::Warning, caption, WithLineBreaks(text), QMessageBox::Yes | QMessageBox::No,
                  parent);
  box.setDefaultButton(QMessageBox::No);
  OnTop(box);
  return box.exec() == QMessageBox::Yes;
}

} // namespace tarvindo
