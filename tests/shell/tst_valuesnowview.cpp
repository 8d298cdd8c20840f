// The current-values cards over a real ValuesNowT: what a card shows, and the wheel over the focused
// card scrolling its lines, or left to the view without one.
#include "Dm.h"
#include "ValuesNowView.h"

#include <QApplication>
#include <QWheelEvent>
#include <QtTest>

using namespace tarvindo;

namespace {

bool Wheel(TValuesNowView &view, int delta) {
  const QPointF at = view.viewport()->rect().center();
  QWheelEvent e(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  return view.ValuesNowViewMouseWheel(&e);
}

} // namespace

class TestValuesNowView : public QObject {
  Q_OBJECT

 private slots:
  void cardsAndWheel();
};

void TestValuesNowView::cardsAndWheel() {
  TDm dm;
  TDataSet &now = dm.DataSet(QStringLiteral("ValuesNowT"));
  now.Open();
  for (int i = 1; i <= 3; ++i) {
    now.Append();
    now.FieldByName("ID").SetAsInteger(i);
    now.FieldByName("Block").SetAsString(QStringLiteral("Tartály%1").arg(i));
    now.FieldByName("ValueName").SetAsString(QStringLiteral("Szint"));
    now.FieldByName("Value").SetAsFloat(i * 1.5);
    now.Post();
  }
  TValuesNowView view(&now);
  view.resize(700, 300);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  QCOMPARE(view.model()->rowCount(), 3);
  QCOMPARE(view.gridSize().width(), 220);
  const auto card = [&](int r) { return view.model()->index(r, 0).data().toString(); };
  QCOMPARE(card(1), QStringLiteral("Tartály2\nSzint\n3.0"));

  // No focused card: the view keeps the event.
  view.selectionModel()->clearCurrentIndex();
  QVERIFY(!Wheel(view, -120));
  view.setCurrentIndex(view.model()->index(1, 0));
  QVERIFY(Wheel(view, -120));
  QCOMPARE(card(1), QStringLiteral("Szint\n3.0"));
  QVERIFY(Wheel(view, -240)); // not past its last line
  QCOMPARE(card(1), QStringLiteral("3.0"));
  QVERIFY(Wheel(view, 120));
  QCOMPARE(card(1), QStringLiteral("Szint\n3.0"));
  QCOMPARE(card(0), QStringLiteral("Tartály1\nSzint\n1.5"));

  // The values follow the table.
  now.First();
  now.Next();
  now.Edit();
  now.FieldByName("Value").SetAsFloat(7);
  now.Post();
  QCOMPARE(card(1), QStringLiteral("Szint\n7.0"));
}

QTEST_MAIN(TestValuesNowView)
#include "tst_valuesnowview.moc"
