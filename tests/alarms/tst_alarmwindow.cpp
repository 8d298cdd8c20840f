// The alarm window and the coloured lists as the engine drives them over a real SQLite data store:
// the window on top, half transparent, without a close button of the system, shown by a new alarm
// without taking the focus and hidden by its "Bezár" and by the setting NotAlarmWindow; its
// position kept in the ini file, its size not; the lines in their colours and the alarm window's
// font, written only when the engine hands them over.
#include "AlarmFixture.h"
#include "AlarmForm.h"
#include "AlarmList.h"
#include "AlarmViews.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QAction>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// An alarm condition on V<id> with its start text.
QVariantMap Alarm(int id, const QString &text) {
  return {{"ExpOn", QStringLiteral("V%1>0").arg(id)}, {"StrOn", text}, {"AlarmOn", true}, {"AlarmOff", true}};
}

// The engine's views on real widgets: the alarm window, the two lists of the main window and the
// refresh timer.
struct TShown {
  explicit TShown(TAlarmFixture &f) {
    f.Engine().SetViews(std::make_unique<TAlarmViews>(&form, &alarms, &events, &timer));
  }
  TAlarmForm form;
  TAlarmList alarms;
  TAlarmList events;
  QTimer timer;
};

// "text|background|foreground|font family" per line of a list.
QStringList Lines(const TAlarmList &list) {
  QStringList out;
  for (QTextBlock b = list.document()->begin(); b.isValid(); b = b.next()) {
    if (b.text().isEmpty())
      continue;
    const QTextCharFormat f = b.begin().fragment().charFormat();
    out << QStringLiteral("%1|%2|%3|%4")
               .arg(b.text(), f.background().color().name(), f.foreground().color().name(),
                    f.fontFamilies().toStringList().value(0));
  }
  return out;
}

} // namespace

class TestAlarmWindow : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void theWindow();
  void shownByNewAlarmsHiddenByClose();
  void positionKeptSizeNot_data();
  void positionKeptSizeNot();
  void firstPlaceAtTheMainWindowsCorner();
  void linesInTheirColours();
};

// On top, half transparent, no close button of the system; the list red, Tahoma, out of the tab
// order; "Bezár" at the bottom right corner however the window is sized; F1 asks for its help.
void TestAlarmWindow::theWindow() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TAlarmForm form;
  QCOMPARE(form.windowTitle(), QStringLiteral("Riasztás"));
  QCOMPARE(form.size(), QSize(423, 285));
  QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
  QVERIFY(form.windowFlags() & Qt::CustomizeWindowHint);
  QVERIFY(!(form.windowFlags() & Qt::WindowCloseButtonHint));
  QVERIFY(!(form.windowFlags() & Qt::WindowSystemMenuHint));
  QCOMPARE(qRound(form.windowOpacity() * 255), 210);
  QVERIFY(form.testAttribute(Qt::WA_ShowWithoutActivating));
  QVERIFY(!form.testAttribute(Qt::WA_QuitOnClose));
  QCOMPARE(form.Memo1->palette().color(QPalette::Base), QColor(Qt::red));
  QCOMPARE(form.Memo1->font().family(), QStringLiteral("Tahoma"));
  QVERIFY(!(form.Memo1->focusPolicy() & Qt::TabFocus));
  QVERIFY(form.Memo1->isReadOnly());
  QCOMPARE(form.Bezr1->text(), QStringLiteral("Bezár"));
  QCOMPARE(form.CloseBtn->text(), QStringLiteral("Bezár"));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  for (const QSize size : {QSize(423, 285), QSize(600, 400)}) {
    form.resize(size);
    QTRY_COMPARE(form.Memo1->geometry(), QRect(QPoint(0, 0), size));
    QCOMPARE(form.Memo1->geometry(), form.rect());
    const QRect b = form.CloseBtn->geometry();
    QVERIFY(form.rect().contains(b));
    QVERIFY2(form.width() - b.right() < 20 && form.height() - b.bottom() < 20,
             qPrintable(QStringLiteral("%1,%2").arg(b.right()).arg(b.bottom())));
  }
  QStringList asked;
  form.Help = [&](const QString &keyword) { asked << keyword; };
  QTest::keyClick(&form, Qt::Key_F1);
  QCOMPARE(asked, QStringList{"riasztásablak"});
  form.hide();
  SetProgramDir(QString());
}

// A new alarm shows the window without activating it, and in the top-most band by the setting;
// "Bezár" (button and menu item) only hides it and the next new alarm shows it again; with
// NotAlarmWindow a new alarm hides it.
void TestAlarmWindow::shownByNewAlarmsHiddenByClose() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  TShown shown(f);
  TAlarmForm &w = shown.form;
  for (int id = 1; id <= 4; ++id)
    f.Condition(id, Alarm(id, QStringLiteral("Riasztás %1").arg(id)));
  f.SetSetting("AlarmWindowStayOnTop", true);
  QVERIFY(!w.isVisible());
  f.Run();
  QVERIFY(!w.isVisible());

  f.SetVar(1, 1);
  f.Run();
  QVERIFY(w.isVisible());
  QVERIFY(w.testAttribute(Qt::WA_ShowWithoutActivating));
  QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
  QVERIFY(w.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
  w.CloseBtn->click();
  QVERIFY(!w.isVisible());
  // Runs without a new alarm leave it hidden.
  f.Run();
  QVERIFY(!w.isVisible());
  f.SetVar(2, 1);
  f.Run();
  QVERIFY(w.isVisible());
  w.Bezr1->trigger();
  QVERIFY(!w.isVisible());
  f.SetVar(3, 1);
  f.Run();
  QVERIFY(w.isVisible());

  f.SetSetting("NotAlarmWindow", true);
  f.SetVar(4, 1);
  f.Run();
  QVERIFY(!w.isVisible());
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
}

void TestAlarmWindow::positionKeptSizeNot_data() {
  QTest::addColumn<QString>("stored"); // "Left,Top" in the ini, empty for none
  QTest::addColumn<bool>("show");
  QTest::addColumn<QPoint>("moveTo"); // moved there before it goes; (-1,-1) not moved
  QTest::addColumn<QString>("kept");  // "Left,Top" in the ini afterwards, empty for none
  QTest::addColumn<QPoint>("nextAt"); // where the next window opens
  const QPoint none(-1, -1);
  QTest::newRow("moved and sized") << QString() << true << QPoint(120, 90) << "120,90" << QPoint(120, 90);
  QTest::newRow("stored, not shown") << "200,150" << false << none << "200,150" << QPoint(200, 150);
  // A window never shown has no place of its own to keep.
  QTest::newRow("nothing stored, never shown") << QString() << false << none << QString() << QPoint(0, 0);
  QTest::newRow("off every screen") << "9000,-5000" << false << none << "0,0" << QPoint(0, 0);
  QTest::newRow("not a number") << "links,-" << false << none << QString() << QPoint(0, 0);
}

void TestAlarmWindow::positionKeptSizeNot() {
  QFETCH(QString, stored);
  QFETCH(bool, show);
  QFETCH(QPoint, moveTo);
  QFETCH(QString, kept);
  QFETCH(QPoint, nextAt);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  const QString section = QStringLiteral("TAlarmForm");
  if (!stored.isEmpty()) {
    TIniFile ini(ProgramIniPath());
    ini.WriteString(section, QStringLiteral("Left"), stored.section(u',', 0, 0));
    ini.WriteString(section, QStringLiteral("Top"), stored.section(u',', 1, 1));
    ini.WriteInteger(section, QStringLiteral("Width"), 900);
  }
  {
    TAlarmForm form;
    QCOMPARE(form.size(), QSize(423, 285));
    if (show) {
      form.ShowNoActivate();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
    if (moveTo != QPoint(-1, -1))
      form.move(moveTo);
    form.resize(500, 380);
  }
  const TIniFile ini(ProgramIniPath());
  const QString left = ini.ReadString(section, QStringLiteral("Left"), QString());
  const QString top = ini.ReadString(section, QStringLiteral("Top"), QString());
  if (kept.isEmpty())
    QVERIFY(left.isEmpty() || left == stored.section(u',', 0, 0));
  else
    QCOMPARE(left + u',' + top, kept);
  TAlarmForm next;
  QCOMPARE(next.pos(), nextAt);
  QCOMPARE(next.size(), QSize(423, 285));
  SetProgramDir(QString());
}

// Without a kept place the window first shows at the lower right corner of the main window's screen,
// whole on it; once shown, that place is its own and kept.
void TestAlarmWindow::firstPlaceAtTheMainWindowsCorner() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QWidget main;
  main.setGeometry(20, 20, 300, 200);
  main.show();
  QVERIFY(QTest::qWaitForWindowExposed(&main));
  const QRect area = main.screen()->availableGeometry();
  // The exception log's small window at the corner, kept clear of.
  QWidget corner(nullptr, Qt::Window);
  corner.setGeometry(area.right() - 380, area.bottom() - 220, 360, 200);
  corner.show();
  QVERIFY(QTest::qWaitForWindowExposed(&corner));
  QPoint first;
  {
    TAlarmForm form;
    form.HomeWindow = &main;
    form.CornerWindow = &corner;
    form.ShowNoActivate();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect at = form.frameGeometry();
    const QString where = QStringLiteral("%1,%2 %3x%4 in %5x%6")
                              .arg(at.x())
                              .arg(at.y())
                              .arg(at.width())
                              .arg(at.height())
                              .arg(area.width())
                              .arg(area.height());
    QVERIFY2(area.contains(at) && area.right() - at.right() < 60 &&
                 at.center().y() > area.top() + area.height() / 3,
             qPrintable(where));
    QVERIFY2(!at.intersects(corner.frameGeometry()), qPrintable(where));
    first = form.pos();
  }
  TAlarmForm next;
  next.HomeWindow = &main;
  QCOMPARE(next.pos(), first);
  next.ShowNoActivate();
  QCOMPARE(next.pos(), first);
  next.hide();
  // Without a window at the corner it sits at the corner itself.
  corner.hide();
  QFile::remove(ProgramIniPath());
  TAlarmForm alone;
  alone.HomeWindow = &main;
  alone.ShowNoActivate();
  QVERIFY(QTest::qWaitForWindowExposed(&alone));
  const QRect at = alone.frameGeometry();
  QVERIFY2(area.contains(at) && area.bottom() - at.bottom() < 80 && area.right() - at.right() < 60,
           qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
  alone.hide();
  SetProgramDir(QString());
}

// The lines the engine hands over: alarm lines white on red in the alarm window's font, in the main
// window's list and the window's own, an ended one black on white; event lines in the event list.
// A run that changes no line writes no list.
void TestAlarmWindow::linesInTheirColours() {
  TAlarmFixture f(QStringLiteral("sqlite"));
  TShown shown(f);
  shown.form.Memo1->setFont(QFont(QStringLiteral("DejaVu Serif"), 12));
  f.Condition(1, Alarm(1, QStringLiteral("Magas szint")));
  f.Condition(2, {{"ExpOn", "V2>0"}, {"StrOn", "Alacsony szint"}, {"StrOff", "Szint rendben"}});
  f.SetVar(1, 1);
  f.SetVar(2, 1);
  f.Run();
  const QString at = f.now.toString(QStringLiteral("HH:mm"));
  const QStringList alarm{at + QStringLiteral(" Magas szint|#ff0000|#ffffff|DejaVu Serif")};
  QCOMPARE(Lines(shown.alarms), alarm);
  QCOMPARE(Lines(*shown.form.Memo1), alarm);
  QCOMPARE(Lines(shown.events), QStringList{at + QStringLiteral(" Alacsony szint|#ff0000|#ffffff|")});
  const QTextCharFormat font = shown.alarms.document()->begin().begin().fragment().charFormat();
  QCOMPARE(font.fontPointSize(), 12.0);

  QSignalSpy alarmsWritten(shown.alarms.document(), &QTextDocument::contentsChanged);
  QSignalSpy eventsWritten(shown.events.document(), &QTextDocument::contentsChanged);
  f.Run();
  f.Run();
  QCOMPARE(alarmsWritten.count(), 0);
  QCOMPARE(eventsWritten.count(), 0);

  f.SetVar(1, 0);
  f.SetVar(2, 0);
  f.Run();
  QVERIFY(alarmsWritten.count() > 0);
  QVERIFY(eventsWritten.count() > 0);
  const QString ended = f.now.toString(QStringLiteral("HH:mm"));
  QCOMPARE(Lines(shown.alarms),
           QStringList{ended + QStringLiteral(" Magas szint hiba rendben!|#ffffff|#000000|DejaVu Serif")});
  QCOMPARE(Lines(shown.events).size(), 1);
  QVERIFY(Lines(shown.events).front().contains(QStringLiteral(" Szint rendben|#ffffff|#000000|")));
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(u'\n')));
}

QTEST_MAIN(TestAlarmWindow)
#include "tst_alarmwindow.moc"
