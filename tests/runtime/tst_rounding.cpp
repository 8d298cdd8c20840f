// The checked rounding to int of the screen code: halves to even, and every value no int holds
// (NaN and infinities included) an error instead of a conversion with undefined behaviour.
#include "Rounding.h"

#include <QtTest>

#include <limits>

using namespace tarvindo;

class TestRounding : public QObject {
  Q_OBJECT

 private slots:
  void toInt_data();
  void toInt();
};

void TestRounding::toInt_data() {
  QTest::addColumn<double>("x");
  QTest::addColumn<bool>("fits");
  QTest::addColumn<int>("expected");
  QTest::newRow("2.5 to even") << 2.5 << true << 2;
  QTest::newRow("3.5 to even") << 3.5 << true << 4;
  QTest::newRow("-2.5 to even") << -2.5 << true << -2;
  QTest::newRow("-0.4") << -0.4 << true << 0;
  QTest::newRow("1e300") << 1e300 << false << 0;
  QTest::newRow("-1e300") << -1e300 << false << 0;
  QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << 0;
  QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << 0;
  QTest::newRow("just below int max") << 2147483647.4 << true << 2147483647;
  QTest::newRow("int max + 0.5 rounds up, past the range") << 2147483647.5 << false << 0;
  QTest::newRow("int min - 0.5 rounds to even, inside") << -2147483648.5 << true << int(-2147483648LL);
  QTest::newRow("int min - 1") << -2147483649.0 << false << 0;
}

void TestRounding::toInt() {
  QFETCH(double, x);
  QFETCH(bool, fits);
  QFETCH(int, expected);
  const std::optional<int> r = TryRoundToInt(x);
  QCOMPARE(r.has_value(), fits);
  if (fits) {
    QCOMPARE(*r, expected);
    QCOMPARE(RoundToInt(x), expected);
    return;
  }
  try {
    RoundToInt(x);
    QFAIL("no error for a value no int holds");
  } catch (const std::range_error &e) {
    QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("nem kerekíthető")), e.what());
  }
}

QTEST_GUILESS_MAIN(TestRounding)
#include "tst_rounding.moc"
