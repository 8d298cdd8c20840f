// Acting on a modal dialog that the code under test opens with exec().
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace fixture {

// How long a poller waits for its dialog. The first showing of a dialog reads fonts, styles and
// sometimes a database, which takes seconds in a sanitizer build on two busy cores.
inline constexpr int kModalWaitMs = 60000;

// The test function and data row that run now.
inline QByteArray RunningTest() {
  return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
}

// Calls 'step' with each visible modal window until it returns true. The poll belongs to the test
// function (and data row) that started it, and to 'scope' when one is given: it ends without a
// word when either is over, so a poller whose dialog never came cannot act on a later test's
// dialog. After kModalWaitMs it ends too, calling 'late' when given.
inline void PollModal(std::function<bool(QWidget &)> step, QObject *scope = nullptr,
                      std::function<void()> late = {}) {
  auto *poll = new QTimer(scope ? scope : qApp);
  QElapsedTimer since;
  since.start();
  QObject::connect(poll, &QTimer::timeout, poll, [poll, step, late, since, test = RunningTest()] {
    const bool expired = since.hasExpired(kModalWaitMs);
    if (RunningTest() != test || expired) {
      poll->stop();
      poll->deleteLater();
      if (expired && RunningTest() == test && late)
        late();
      return;
    }
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
      return;
    // Stopped first: 'step' may open a dialog of its own and wait in it.
    poll->stop();
    if (step(*w))
      poll->deleteLater();
    else if (RunningTest() == test)
      poll->start();
  });
  poll->start(10);
}

// Runs 'act' on the next modal dialog of type T once it is shown; a dialog of another type is
// rejected so that the test cannot hang on it. The poll ends as PollModal's does.
template <typename T> void WhenModal(std::function<void(T &)> act, QObject *scope = nullptr) {
  PollModal(
      [act](QWidget &w) {
        if (auto *dialog = qobject_cast<T *>(&w))
          act(*dialog);
        else if (auto *other = qobject_cast<QDialog *>(&w))
          other->reject();
        return true;
      },
      scope);
}

} // namespace fixture
