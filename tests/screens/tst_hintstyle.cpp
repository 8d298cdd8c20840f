// The station's one hint style: installed once (a second call polishes nothing anew), the pauses
// of the main window and of the map pages, and the time a hint stays.
#include "HintStyle.h"
#include "RaScrollBox.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QProxyStyle>
#include <QStyle>
#include <QToolTip>
#include <QtTest>

using namespace tarvindo;

namespace {

// Counts the style changes a widget is told of.
class TStyleChanges : public QObject {
 public:
  int Count = 0;
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::StyleChange)
      ++Count;
    return false;
  }
};

} // namespace

class TestHintStyle : public QObject {
  Q_OBJECT

 private slots:
  void installedOnce();
  void pauses();
  void hintStaysThreeSeconds();
};

void TestHintStyle::installedOnce() {
  QLabel label(QStringLiteral("Szivattyú"));
  label.show();
  QVERIFY(QTest::qWaitForWindowExposed(&label));
  const QString name = QApplication::style()->name();
  InstallHintStyle();
  QStyle *installed = QApplication::style();
  // Over a copy of the style in use: the same look.
  auto *proxy = qobject_cast<QProxyStyle *>(installed);
  QVERIFY(proxy);
  QCOMPARE(proxy->baseStyle()->name(), name);
  // The main window and every change of map page ask for it again: nothing is replaced, and no
  // widget is polished anew (the two styles of old replaced each other at each change).
  TStyleChanges changes;
  label.installEventFilter(&changes);
  for (int i = 0; i < 3; ++i)
    InstallHintStyle();
  QCOMPARE(QApplication::style(), installed);
  QCoreApplication::processEvents();
  QCOMPARE(changes.Count, 0);
}

void TestHintStyle::pauses() {
  InstallHintStyle();
  QWidget window;
  auto *button = new QLabel(QStringLiteral("Kilépés"), &window);
  auto *page = new TRaScrollBox(&window);
  auto *object = new QLabel(QStringLiteral("Tartály"), page->Page());
  QStyle *style = QApplication::style();
  // Shown 200 ms after the mouse stops, everywhere.
  QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, button), 200);
  QCOMPARE(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, object), 200);
  // The next hint comes at once within 50 ms in the main window; on a map page Qt's own short
  // pause holds, after which a hint follows the last one in 20 ms.
  QVERIFY(!OnMapPage(button));
  QVERIFY(OnMapPage(object));
  QCOMPARE(style->styleHint(QStyle::SH_ToolTip_FallAsleepDelay, nullptr, button), 50);
  QVERIFY(style->styleHint(QStyle::SH_ToolTip_FallAsleepDelay, nullptr, object) != 50);
}

void TestHintStyle::hintStaysThreeSeconds() {
  InstallHintStyle();
  QWidget window;
  window.resize(200, 100);
  auto *label = new QLabel(QStringLiteral("Szelep"), &window);
  label->setToolTip(QStringLiteral("Szelep nyitás (%)"));
  auto *own = new QLabel(QStringLiteral("Saját"), &window);
  own->move(0, 40);
  own->setToolTip(QStringLiteral("Saját idő"));
  own->setToolTipDuration(10000);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(label, &help);
  QCOMPARE(label->toolTipDuration(), 3000);
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
  QCOMPARE(QToolTip::text(), QStringLiteral("Szelep nyitás (%)"));
  // A widget that chose its own time keeps it.
  QHelpEvent second(QEvent::ToolTip, QPoint(5, 5), own->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(own, &second);
  QCOMPARE(own->toolTipDuration(), 10000);
  QToolTip::hideText();
}

QTEST_MAIN(TestHintStyle)
#include "tst_hintstyle.moc"
