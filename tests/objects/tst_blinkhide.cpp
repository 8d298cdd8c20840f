// The map page's check box and radio group offscreen: both blink by hiding and showing themselves,
// also on a tab page that is not shown, and come back when their blinking stops; the radio group's
// items, its choice with none among them, and its click. And the exception guard of the timer of
// these two and of the button.
#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkRadioGroup.h"
#include "ControlHarness.h"
#include "ErrorLog.h"
#include "ProgramDir.h"

#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

using namespace tarvindo;
using namespace objtest;

namespace {

class TTestCheckBox : public TBlinkCheckBox {
 public:
  using TBlinkCheckBox::TBlinkCheckBox;
  using TBlinkCheckBox::TimerProc;
};

class TTestRadioGroup : public TBlinkRadioGroup {
 public:
  using TBlinkRadioGroup::TBlinkRadioGroup;
  using TBlinkRadioGroup::TimerProc;
};

// Either control, through what the blinking needs.
struct TBlinker {
  QWidget *Widget = nullptr;
  std::function<void(int)> SetBlinking;
  std::function<void()> Tick;
  std::function<bool()> Running;
  std::function<int()> Period;
};

TBlinker Make(const QString &kind, QWidget *parent) {
  if (kind == QLatin1String("check box")) {
    auto *c = new TTestCheckBox(parent);
    c->SetCaption(QStringLiteral("Szivattyú"));
    return {c, [c](int n) { c->SetBlinking(n); }, [c] { c->TimerProc(); },
            [c] { return c->GetTimerRunning(); }, [c] { return c->TimerPeriod(); }};
  }
  auto *g = new TTestRadioGroup(parent);
  g->SetCaption(QStringLiteral("Üzemmód"));
  g->SetItems({QStringLiteral("Kézi"), QStringLiteral("Automata")});
  return {g, [g](int n) { g->SetBlinking(n); }, [g] { g->TimerProc(); }, [g] { return g->GetTimerRunning(); },
          [g] { return g->TimerPeriod(); }};
}

// A control whose tick fails.
template <class Base> class TFailingTick : public Base {
 public:
  using Base::Base;
  using Base::TimerProc;

 protected:
  void TimerEvent() override { throw std::runtime_error("időzítő hiba"); }
};

} // namespace

class TestBlinkHide : public QObject {
  Q_OBJECT

 private slots:
  void hidesAndShows_data();
  void hidesAndShows();
  void onTabNotShown_data();
  void onTabNotShown();
  void zeroWhileHiddenShows_data();
  void zeroWhileHiddenShows();
  void itemIndex();
  void itemClick();
  void failingTickLogged_data();
  void failingTickLogged();

 private:
  QTemporaryDir dir_;
};

void TestBlinkHide::hidesAndShows_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("blinking");
  QTest::addColumn<int>("period");
  QTest::addColumn<bool>("hides");
  for (const QString &kind : {QStringLiteral("check box"), QStringLiteral("radio group")}) {
    const QByteArray k = kind.toLatin1();
    QTest::newRow(k + ", 1: 500 ms") << kind << 1 << 500 << true;
    QTest::newRow(k + ", 2: 1000 ms") << kind << 2 << 1000 << true;
    QTest::newRow(k + ", 5: 1500 ms") << kind << 5 << 1500 << true;
    QTest::newRow(k + ", -1: 1500 ms, nothing changes") << kind << -1 << 1500 << false;
  }
}

void TestBlinkHide::hidesAndShows() {
  QFETCH(QString, kind);
  QFETCH(int, blinking);
  QFETCH(int, period);
  QFETCH(bool, hides);
  QWidget page;
  const TBlinker b = Make(kind, &page);
  page.show();
  QVERIFY(b.Widget->isVisible());
  b.SetBlinking(blinking);
  QCOMPARE(b.Period(), period);
  // One period hidden, one shown.
  b.Tick();
  QCOMPARE(b.Widget->isHidden(), hides);
  QCOMPARE(b.Period(), period);
  b.Tick();
  QVERIFY(!b.Widget->isHidden());
  b.Tick();
  QCOMPARE(b.Widget->isHidden(), hides);
  // Its own value again changes nothing.
  b.SetBlinking(blinking);
  QCOMPARE(b.Widget->isHidden(), hides);
}

void TestBlinkHide::onTabNotShown_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("check box") << QStringLiteral("check box");
  QTest::newRow("radio group") << QStringLiteral("radio group");
}

void TestBlinkHide::onTabNotShown() {
  // On a tab page that is not shown the control is never visible; the blinking still turns its own
  // hidden flag, so it shows in the right phase once the page does.
  QFETCH(QString, kind);
  QTabWidget tabs;
  tabs.addTab(new QWidget, QStringLiteral("Első"));
  auto *second = new QWidget;
  tabs.addTab(second, QStringLiteral("Második"));
  const TBlinker b = Make(kind, second);
  tabs.show();
  QVERIFY(!b.Widget->isVisible());
  b.SetBlinking(2);
  b.Tick();
  QVERIFY(b.Widget->isHidden());
  b.Tick();
  QVERIFY(!b.Widget->isHidden());
  b.Tick();
  QVERIFY(b.Widget->isHidden());
  tabs.setCurrentIndex(1);
  QVERIFY(!b.Widget->isVisible());
  b.Tick();
  QVERIFY(b.Widget->isVisible());
}

void TestBlinkHide::zeroWhileHiddenShows_data() {
  onTabNotShown_data();
}

void TestBlinkHide::zeroWhileHiddenShows() {
  QFETCH(QString, kind);
  QWidget page;
  const TBlinker b = Make(kind, &page);
  page.show();
  b.SetBlinking(2);
  b.Tick();
  QVERIFY(b.Widget->isHidden());
  b.SetBlinking(0);
  QVERIFY(!b.Running());
  QCOMPARE(b.Period(), 0);
  QVERIFY(b.Widget->isVisible());
  // A change from one blinking to another while hidden also shows it, the new phase from the start.
  b.SetBlinking(1);
  b.Tick();
  QVERIFY(b.Widget->isHidden());
  b.SetBlinking(2);
  QVERIFY(b.Widget->isVisible());
  QCOMPARE(b.Period(), 1000);
}

void TestBlinkHide::itemIndex() {
  TBlinkRadioGroup g;
  g.SetItems({QStringLiteral("Ki"), QStringLiteral("Be"), QStringLiteral("Auto")});
  QCOMPARE(g.ItemIndex(), -1);
  int clicks = 0;
  g.OnClick = [&clicks](TBlinkRadioGroup *) { ++clicks; };
  const auto checked = [&g] {
    QList<int> on;
    for (int i = 0; i < g.Items().size(); ++i)
      if (g.Button(i)->isChecked())
        on << i;
    return on;
  };
  g.SetItemIndex(1);
  QCOMPARE(checked(), QList<int>{1});
  g.SetItemIndex(2);
  QCOMPARE(checked(), QList<int>{2});
  // None chosen: a set of exclusive radio buttons would keep its checked one.
  g.SetItemIndex(-1);
  QCOMPARE(g.ItemIndex(), -1);
  QCOMPARE(checked(), QList<int>{});
  // Outside the items: none.
  g.SetItemIndex(0);
  g.SetItemIndex(3);
  QCOMPARE(g.ItemIndex(), -1);
  QCOMPARE(checked(), QList<int>{});
  // Setting it fires nothing.
  QCOMPARE(clicks, 0);
  // New items leave none chosen.
  g.SetItemIndex(1);
  g.SetItems({QStringLiteral("A"), QStringLiteral("B")});
  QCOMPARE(g.ItemIndex(), -1);
  QCOMPARE(checked(), QList<int>{});
}

void TestBlinkHide::itemClick() {
  QWidget page;
  page.resize(200, 200);
  auto *g = new TBlinkRadioGroup(&page);
  g->setGeometry(10, 10, 150, 120);
  g->SetItems({QStringLiteral("Ki"), QStringLiteral("Be"), QStringLiteral("Auto")});
  QList<int> seen;
  g->OnClick = [&seen](TBlinkRadioGroup *sender) { seen << sender->ItemIndex(); };
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  // On the radio button's circle: only its circle and its text take a click.
  const auto click = [g](int i) {
    QTest::mouseClick(g->Button(i), Qt::LeftButton, Qt::NoModifier, QPoint(6, g->Button(i)->height() / 2));
  };
  click(2);
  QCOMPARE(g->ItemIndex(), 2);
  QCOMPARE(seen, QList<int>{2});
  // The chosen item clicked again is a click too.
  click(2);
  QCOMPARE(seen, QList<int>({2, 2}));
  click(0);
  QCOMPARE(g->ItemIndex(), 0);
  QVERIFY(!g->Button(2)->isChecked());
  // A disabled group takes no clicks.
  g->SetEnabled(false);
  click(1);
  QCOMPARE(g->ItemIndex(), 0);
  QCOMPARE(seen.size(), 3);
}

void TestBlinkHide::failingTickLogged_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("prefix");
  QTest::newRow("button") << QStringLiteral("button")
                          << QStringLiteral(" proc: TBlinkBtn.TimerProc   name: ");
  QTest::newRow("check box") << QStringLiteral("check box")
                             << QStringLiteral(" proc: TBlinkCheckBox.TimerProc   name: ");
  QTest::newRow("radio group") << QStringLiteral("radio group")
                               << QStringLiteral(" proc: TBlinkRadioGroup.TimerProc   name: ");
}

void TestBlinkHide::failingTickLogged() {
  // The failure is written to the object log with the operation's prefix, the control's name and
  // the message; the tick returns normally and the timer goes on.
  QFETCH(QString, kind);
  QFETCH(QString, prefix);
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  ErrorChannel().SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)); });
  const QString log = AbrakLogFileName(ErrorChannel().Now());
  QFile::remove(log);

  std::unique_ptr<QWidget> control;
  std::function<void()> tick;
  std::function<int()> period;
  if (kind == QLatin1String("button")) {
    auto *c = new TFailingTick<TBlinkBtn>;
    control.reset(c);
    c->SetBlinking(2);
    tick = [c] { c->TimerProc(); };
    period = [c] { return c->TimerPeriod(); };
  } else if (kind == QLatin1String("check box")) {
    auto *c = new TFailingTick<TBlinkCheckBox>;
    control.reset(c);
    c->SetBlinking(2);
    tick = [c] { c->TimerProc(); };
    period = [c] { return c->TimerPeriod(); };
  } else {
    auto *c = new TFailingTick<TBlinkRadioGroup>;
    control.reset(c);
    c->SetBlinking(2);
    tick = [c] { c->TimerProc(); };
    period = [c] { return c->TimerPeriod(); };
  }
  control->setObjectName(QStringLiteral("Button_4_12"));
  tick();
  QCOMPARE(period(), 1000);
  QFile f(log);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("abrak ERROR 2024.03.05 14:07:09:042") + prefix +
                                               QStringLiteral("Button_4_12  msg: időzítő hiba\r\n"));
}

QTEST_MAIN(TestBlinkHide)
#include "tst_blinkhide.moc"
