// INPUT and MSG through the widget dialogs, answered by the test.
#include "ArtFormula.h"
#include "FormulaDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace tarvindo;

namespace {

// Calls 'answer' with the modal dialog as soon as one is open (polled, a minute at most: a first
// dialog takes seconds on a busy machine). The poll ends with the test that started it, so it
// never answers a later test's dialog.
void WhenModal(std::function<void(QWidget *)> answer) {
  // The rows of a data-driven test share one function name, so the data tag is part of the key. A
  // poll left over from one row cannot then answer the dialog of the next.
  const auto running = [] {
    return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
  };
  auto *timer = new QTimer;
  // Shared ownership keeps the clock alive in the lambda, which runs from the event loop after
  // WhenModal has returned.
  auto started = std::make_shared<QElapsedTimer>();
  started->start();
  timer->setInterval(10);
  // 'test' is fixed when the lambda is made, while running() in the body is read again at each
  // tick. Once they differ, the locals that 'answer' refers to may be gone, so it must not be
  // called.
  QObject::connect(timer, &QTimer::timeout, [timer, answer, started, running, test = running()] {
    QWidget *w = running() == test ? QApplication::activeModalWidget() : nullptr;
    if (!w && running() == test && started->elapsed() < 60000)
      return;
    // Stopped before answering, so that no later tick calls 'answer' a second time. deleteLater is
    // needed because this code runs inside the timer's own signal.
    timer->stop();
    timer->deleteLater();
    if (w)
      answer(w);
  });
  timer->start();
}

} // namespace

class TestDialogs : public QObject {
  Q_OBJECT
 private slots:
  void inputAccepted();
  void inputCancelled();
  void messageButtons_data();
  void messageButtons();
};

void TestDialogs::inputAccepted() {
  TArtFormula f;
  TWidgetFormulaDialogs dialogs;
  f.Dialogs = &dialogs;
  QString caption, label, initial;
  // The poll is armed before ComputeStr, because ComputeStr returns only after the dialog has been
  // answered.
  WhenModal([&](QWidget *w) {
    auto *dlg = qobject_cast<QInputDialog *>(w);
    QVERIFY(dlg);
    caption = dlg->windowTitle();
    label = dlg->labelText();
    initial = dlg->textValue();
    dlg->setTextValue("42");
    dlg->accept();
  });
  // The typed text counts as a number here, since + adds numeric strings: '42' + 1 is 43, not 421.
  QCOMPARE(f.ComputeStr("INPUT('Cím', 'Érték:', 'x') + 1"), QString("43"));
  QCOMPARE(caption, QString("Cím"));
  QCOMPARE(label, QString("Érték:"));
  QCOMPARE(initial, QString("x"));
}

void TestDialogs::inputCancelled() {
  TArtFormula f;
  TWidgetFormulaDialogs dialogs;
  f.Dialogs = &dialogs;
  QString caption;
  WhenModal([&](QWidget *w) {
    caption = w->windowTitle();
    qobject_cast<QDialog *>(w)->reject();
  });
  // A cancelled INPUT gives an empty string. Joining '|' to it shows that nothing else came back.
  QCOMPARE(f.ComputeStr("INPUT() @ '|'"), QString("|"));
  QCOMPARE(caption, QString("Input value"));
}

// The third argument of MSG adds a button set and an icon: 4 + 32 gives two buttons and the
// Question icon, 4 + 48 the same buttons with Warning.
void TestDialogs::messageButtons_data() {
  QTest::addColumn<QString>("call");
  QTest::addColumn<int>("press"); // QMessageBox::StandardButton; 0: Escape
  QTest::addColumn<QString>("result");
  QTest::addColumn<int>("icon");
  QTest::addColumn<int>("buttonCount");
  QTest::newRow("OK") << "MSG('x')" << int(QMessageBox::Ok) << "1" << int(QMessageBox::NoIcon) << 1;
  // With OK as the only button, Escape still gives 1, the result of OK.
  QTest::newRow("Escape on OK") << "MSG('x')" << 0 << "1" << int(QMessageBox::NoIcon) << 1;
  QTest::newRow("Cancel") << "MSG('x', 'c', 1)" << int(QMessageBox::Cancel) << "2" << int(QMessageBox::NoIcon)
                          << 2;
  QTest::newRow("Escape is Cancel") << "MSG('x', 'c', 3)" << 0 << "2" << int(QMessageBox::NoIcon) << 3;
  QTest::newRow("Abort") << "MSG('x', 'c', 2 + 16)" << int(QMessageBox::Abort) << "3"
                         << int(QMessageBox::Critical) << 3;
  QTest::newRow("Retry") << "MSG('x', 'c', 5)" << int(QMessageBox::Retry) << "4" << int(QMessageBox::NoIcon)
                         << 2;
  QTest::newRow("Ignore") << "MSG('x', 'c', 2)" << int(QMessageBox::Ignore) << "5" << int(QMessageBox::NoIcon)
                          << 3;
  QTest::newRow("Yes") << "MSG('x', 'c', 4 + 32)" << int(QMessageBox::Yes) << "6"
                       << int(QMessageBox::Question) << 2;
  QTest::newRow("No") << "MSG('x', 'c', 4 + 48)" << int(QMessageBox::No) << "7" << int(QMessageBox::Warning)
                      << 2;
  QTest::newRow("Information") << "MSG('x', 'c', 64)" << int(QMessageBox::Ok) << "1"
                               << int(QMessageBox::Information) << 1;
}

void TestDialogs::messageButtons() {
  QFETCH(QString, call);
  QFETCH(int, press);
  QFETCH(QString, result);
  QFETCH(int, icon);
  QFETCH(int, buttonCount);
  TArtFormula f;
  TWidgetFormulaDialogs dialogs;
  f.Dialogs = &dialogs;
  // Neither an icon nor a button count can be -1, so a box that was never seen fails the
  // comparisons below.
  int seenIcon = -1, seenButtons = -1;
  QString seenText;
  WhenModal([&](QWidget *w) {
    auto *box = qobject_cast<QMessageBox *>(w);
    QVERIFY(box);
    seenIcon = int(box->icon());
    seenButtons = int(box->buttons().size());
    seenText = box->text();
    if (press == 0)
      QTest::keyClick(box, Qt::Key_Escape);
    else
      box->button(QMessageBox::StandardButton(press))->click();
  });
  QCOMPARE(f.ComputeStr(call), result);
  QCOMPARE(seenText, QString("x"));
  QCOMPARE(seenIcon, icon);
  QCOMPARE(seenButtons, buttonCount);
}

// The dialogs are widgets and need the QApplication that this macro creates.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
