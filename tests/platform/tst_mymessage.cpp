// The timed message window: where it is placed on the screen, how its text is shown, and the two
// ways it closes (its timer from the activation on, or OK).
#include "ModalHelper.h"
#include "MyMessage.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

using namespace tarvindo;

class TestMyMessage : public QObject {
  Q_OBJECT

 private slots:
  void placement_data();
  void placement();
  void text();
  void closesByItself();
  void okClosesAtOnce();
  void helpKey();
};

void TestMyMessage::placement_data() {
  QTest::addColumn<QPoint>("at");
  QTest::addColumn<QPoint>("placed");
  const QRect s = QGuiApplication::primaryScreen()->geometry();
  const int right = s.x() + s.width(), bottom = s.y() + s.height();
  QTest::newRow("inside stays") << QPoint(10, 20) << QPoint(10, 20);
  QTest::newRow("bottom-right corner ends at both edges")
      << QPoint(right - 5, bottom - 5) << QPoint(right - 382, bottom - 158);
  QTest::newRow("one pixel past the right edge") << QPoint(right - 381, 20) << QPoint(right - 382, 20);
  QTest::newRow("ending at the right edge stays") << QPoint(right - 382, 20) << QPoint(right - 382, 20);
  QTest::newRow("past the bottom edge only") << QPoint(10, bottom - 30) << QPoint(10, bottom - 158);
  QTest::newRow("left of and above the screen is not moved") << QPoint(-500, -300) << QPoint(-500, -300);
}

// The window's top-left corner at the point, moved back to end at the right or bottom edge.
void TestMyMessage::placement() {
  QFETCH(QPoint, at);
  QFETCH(QPoint, placed);
  TMyMessageForm form;
  QCOMPARE(form.size(), QSize(382, 158));
  form.Place(at.x(), at.y());
  QCOMPARE(form.pos(), placed);
}

// Line breaks of the program's texts, no markup, and a long text wrapped in a window that keeps
// its size.
void TestMyMessage::text() {
  QString label;
  bool wraps = false;
  QSize size;
  Qt::TextFormat format = Qt::AutoText;
  fixture::WhenModal<TMyMessageForm>([&](TMyMessageForm &form) {
    label = form.cxLabel1->text();
    wraps = form.cxLabel1->wordWrap();
    format = form.cxLabel1->textFormat();
    size = form.size();
    form.BitBtn1->click();
  });
  const QString longText = QString(40, QLatin1Char('x')).append(QLatin1Char(' ')).repeated(20);
  ShowMyMessage(10, 10, QStringLiteral("<b>Egy</b>\r\r") + longText + QStringLiteral("\r\nKettő"));
  QCOMPARE(label, QStringLiteral("<b>Egy</b>\n\n") + longText + QStringLiteral("\nKettő"));
  QVERIFY(wraps);
  QCOMPARE(format, Qt::PlainText);
  QCOMPARE(size, QSize(382, 158));
  QCOMPARE(MyMessageForm(), nullptr);
}

// Activated, the window runs its 5-second timer; its timeout closes it as OK does. (The test
// shortens the running timer instead of waiting 5 seconds.)
void TestMyMessage::closesByItself() {
  bool running = false;
  int interval = 0;
  QString title;
  QPointer<TMyMessageForm> shown;
  fixture::WhenModal<TMyMessageForm>([&](TMyMessageForm &form) {
    shown = &form;
    title = form.windowTitle();
    QTRY_VERIFY(form.isActiveWindow());
    running = form.Timer1->isActive();
    interval = form.Timer1->interval();
    form.Timer1->setInterval(10);
  });
  ShowMyMessage(100, 100, QStringLiteral("Ez a mező csak olvasható! A felülírása nem engedélyezett. "));
  QCOMPARE(title, QStringLiteral("Üzenet"));
  QVERIFY(running);
  QCOMPARE(interval, 5000);
  QVERIFY(!shown);
}

// OK closes the window before its time, with the OK result.
void TestMyMessage::okClosesAtOnce() {
  int result = -1;
  bool shownDuring = false;
  fixture::WhenModal<TMyMessageForm>([&](TMyMessageForm &form) {
    shownDuring = MyMessageForm() == &form;
    connect(&form, &QDialog::finished, [&result](int r) { result = r; });
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
  });
  ShowMyMessage(100, 100, QStringLiteral("Üzenet"));
  QVERIFY(shownDuring);
  QCOMPARE(result, int(QDialog::Accepted));
}

// F1 asks for the help through the hook the program set; the window stays.
void TestMyMessage::helpKey() {
  int asked = 0;
  SetMyMessageHelp([&asked] { ++asked; });
  bool stayed = false;
  fixture::WhenModal<TMyMessageForm>([&](TMyMessageForm &form) {
    QTest::keyClick(&form, Qt::Key_F1);
    stayed = form.isVisible();
    form.BitBtn1->click();
  });
  ShowMyMessage(100, 100, QStringLiteral("Üzenet"));
  SetMyMessageHelp({});
  QCOMPARE(asked, 1);
  QVERIFY(stayed);
}

QTEST_MAIN(TestMyMessage)
#include "tst_mymessage.moc"
