// Acting on a modal dialog that the code under test opens with exec().
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace fixture {

// Runs 'act' on the next modal dialog of type T once it is shown; a dialog of another type is
// rejected so that the test cannot hang on it.
template <typename T> void WhenModal(std::function<void(T &)> act, int triesLeft = 200) {
  QTimer::singleShot(10, [act, triesLeft] {
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) {
      if (triesLeft > 0)
        WhenModal<T>(act, triesLeft - 1);
      return;
    }
    if (auto *dialog = qobject_cast<T *>(w))
      act(*dialog);
    else if (auto *other = qobject_cast<QDialog *>(w))
      other->reject();
  });
}

} // namespace fixture
