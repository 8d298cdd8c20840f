// The current-values cards over a real ValuesNowT: what a card shows (a String its text), cards as
// wide as their lines need within the page, with the whole card as a tooltip, and the wheel over
// the focused card scrolling its lines, or left to the view without one.
#include "Dm.h"
#include "ValuesNowView.h"

#include <QApplication>
#include <QWheelEvent>
#include <QtTest>

using namespace tarvindo;

namespace {

void AddRow(TDataSet &now, int id, const QString &block, const QString &name, double value, int type = 2,
            const QVariant &text = QVariant()) {
  now.Append();
  now.FieldByName("ID").SetAsInteger(id);
  now.FieldByName("Block").SetAsString(block);
  now.FieldByName("ValueName").SetAsString(name);
  now.FieldByName("Value").SetAsFloat(value);
  now.FieldByName("TypeI").SetAsInteger(type);
  if (!text.isNull())
    now.FieldByName("ValueText").SetAsString(text.toString());
  now.Post();
}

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
  void textAndWidth();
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

void TestValuesNowView::textAndWidth() {
  TDm dm;
  TDataSet &now = dm.DataSet(QStringLiteral("ValuesNowT"));
  now.Open();
  const QString longName = QStringLiteral("SzivattyuAllapot_Szamitott");
  const QString widest = QString(50, QLatin1Char('W')); // the longest name a variable can have
  AddRow(now, 1, QString(), QStringLiteral("Szivattyu"), 1);
  AddRow(now, 2, QStringLiteral("Tartály"), QStringLiteral("Nev"), 0, 10,
         QStringLiteral("Tartaly1") + QString(2, QChar(0)));
  AddRow(now, 3, QStringLiteral("Számlálók"), longName, -58160123.25, 5);
  AddRow(now, 4, QString(), widest, 2, 2);
  TValuesNowView view(&now);
  view.resize(1200, 400);
  view.show();
  QVERIFY(QTest::qWaitForWindowExposed(&view));
  const auto card = [&](int r) { return view.model()->index(r, 0); };
  const auto lines = [&](int r) { return card(r).data().toString().split(QLatin1Char('\n')); };

  // A String shows its text, to the zero bytes that pad it.
  QCOMPARE(card(1).data().toString(), QStringLiteral("Tartály\nNev\nTartaly1"));

  // Every line is drawn whole, on cards as wide as the widest line needs.
  const QFontMetrics metrics = view.fontMetrics();
  QVERIFY(view.gridSize().width() > metrics.horizontalAdvance(widest));
  QVERIFY(view.gridSize().width() < view.viewport()->width());
  for (int r = 0; r < 4; ++r) {
    QCOMPARE(view.ShownText(card(r)), card(r).data().toString());
    for (const QString &line : lines(r))
      QVERIFY2(view.visualRect(card(r)).width() > metrics.horizontalAdvance(line), qPrintable(line));
  }
  QCOMPARE(card(2).data(Qt::ToolTipRole).toString(),
           QStringLiteral("Számlálók\n") + longName + QStringLiteral("\n-58160123.25"));

  // On a page narrower than a line the cards are as wide as the page, and only that line is cut;
  // the tooltip holds it whole.
  view.resize(300, 400);
  QCOMPARE(view.gridSize().width(), view.viewport()->width());
  QCOMPARE(view.ShownText(card(2)), card(2).data().toString());
  const QStringList shown = view.ShownText(card(3)).split(QLatin1Char('\n'));
  QVERIFY(shown.value(1).endsWith(QStringLiteral("…")));
  QVERIFY(shown.value(1).size() < widest.size());
  QCOMPARE(card(3).data(Qt::ToolTipRole).toString(), widest + QStringLiteral("\n2.0"));

  // Never narrower than the least width.
  view.resize(150, 400);
  QCOMPARE(view.gridSize().width(), TValuesNowView::MinCardWidth);
}

QTEST_MAIN(TestValuesNowView)
#include "tst_valuesnowview.moc"
