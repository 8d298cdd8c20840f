#include "MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace tarvindo {

namespace {

QString WithLineBreaks(const QString &text) {
  return QString(text).replace(u'\r', u'\n');
}

} // namespace

void ShowMessageBox(const QString &text) {
  QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), WithLineBreaks(text),
                  QMessageBox::Ok);
  box.exec();
}

bool AskYesNo(QWidget *parent, const QString &caption, const QString &text) {
  return QMessageBox::warning(parent, caption, WithLineBreaks(text), QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) == QMessageBox::Yes;
}

} // namespace tarvindo
