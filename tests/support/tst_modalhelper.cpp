// The modal helper of the tests: a poller answers its own test's dialog however late it comes,
// and a poller whose dialog never came leaves a later test's dialog alone (an earlier helper
// rejected it), as it does once its scope is gone.
#include "ModalHelper.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QtTest>

class TestModalHelper : public QObject {
  Q_OBJECT

 private slots:
  void answersItsDialogShownLate();
  void dialogNeverCame();
  void laterTestsDialogLeftAlone();
  void scopeEnded();
};

namespace {

// A question box; exec() returns the button that closed it.
void Ask(QMessageBox &box) {
  box.setIcon(QMessageBox::Question);
  box.setText(QStringLiteral("Mehet?"));
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
}

} // namespace

void TestModalHelper::answersItsDialogShownLate() {
  fixture::WhenModal<QMessageBox>([](QMessageBox &box) { box.done(QMessageBox::Yes); });
  // The dialog comes after several seconds of a busy machine, past the old helper's two.
  QElapsedTimer busy;
  busy.start();
  while (!busy.hasExpired(3000))
    QTest::qWait(50);
  QMessageBox box;
  Ask(box);
  QCOMPARE(box.exec(), int(QMessageBox::Yes));
}

// Leaves a poller waiting for a dialog that this test never shows.
void TestModalHelper::dialogNeverCame() {
  fixture::WhenModal<QInputDialog>([](QInputDialog &d) { d.accept(); });
}

void TestModalHelper::laterTestsDialogLeftAlone() {
  QMessageBox box;
  Ask(box);
  bool closedByTest = false;
  QTimer::singleShot(500, &box, [&] {
    closedByTest = true;
    box.done(QMessageBox::No);
  });
  QCOMPARE(box.exec(), int(QMessageBox::No));
  QVERIFY(closedByTest);
}

void TestModalHelper::scopeEnded() {
  bool acted = false;
  {
    QObject scope;
    fixture::WhenModal<QMessageBox>([&acted](QMessageBox &) { acted = true; }, &scope);
  }
  QMessageBox box;
  Ask(box);
  QTimer::singleShot(500, &box, [&box] { box.done(QMessageBox::No); });
  QCOMPARE(box.exec(), int(QMessageBox::No));
  QVERIFY(!acted);
}

QTEST_MAIN(TestModalHelper)
#include "tst_modalhelper.moc"
