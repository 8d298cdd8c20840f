// The display texts of values by their display format.
#include "ValueFormat.h"

#include <QtTest>

using namespace tarvindo;

class TestValueFormat : public QObject {
  Q_OBJECT

 private slots:
  void varTypeStr_data();
  void varTypeStr();
  void packedFormatMaximum_data();
  void packedFormatMaximum();
};

void TestValueFormat::varTypeStr_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("fmt");
  QTest::addColumn<QString>("text");
  QTest::newRow("605 h*60+m") << 605.0 << 0 << "10:05";
  QTest::newRow("605 month*60+day") << 605.0 << 3 << "10.05";
  QTest::newRow("1231 month*100+day") << 1231.0 << 4 << "12.31";
  QTest::newRow("2359 h*100+m") << 2359.0 << 1 << "23:59";
  QTest::newRow("BCD 23:59") << 9049.0 << 2 << "23:59";
  QTest::newRow("BCD 9:01") << 2305.0 << 2 << "9:01";
  QTest::newRow("BCD day and month") << double(0x3112) << 8 << "31.12";
  QTest::newRow("day*60+month") << 1872.0 << 6 << "31.12";
  QTest::newRow("day*100+month rounded") << 3111.6 << 7 << "31.12";
  QTest::newRow("hex 2 lower") << 26.0 << 9 << "1a";
  QTest::newRow("hex 4 upper") << 26.0 << 12 << "001A";
  QTest::newRow("hex 2 upper, half to even") << 2.5 << 10 << "02";
  QTest::newRow("hex 4 lower, wider") << 74667.0 << 11 << "123ab";
  QTest::newRow("hex 8 upper") << 305419896.0 << 14 << "12345678";
  QTest::newRow("hex 8 lower, negative") << -1.0 << 13 << "ffffffff";
  QTest::newRow("2 decimals") << 3.14159 << -3 << "3.14";
  QTest::newRow("1 decimal") << 2.0 << -2 << "2.0";
  QTest::newRow("4 decimals") << -0.5 << -5 << "-0.5000";
  QTest::newRow("shortest") << 3.14159 << -1 << "3.14159";
  QTest::newRow("shortest, whole") << 1500.0 << -1 << "1500";
  QTest::newRow("unknown code as shortest") << 0.1 << 42 << "0.1";
}

void TestValueFormat::varTypeStr() {
  QFETCH(double, value);
  QFETCH(int, fmt);
  QFETCH(QString, text);
  QCOMPARE(VarTypeStr(value, fmt), text);
}

void TestValueFormat::packedFormatMaximum_data() {
  QTest::addColumn<int>("fmt");
  QTest::addColumn<QString>("text"); // of the greatest value; empty: the format has none
  QTest::newRow("0 hour*60+minute") << 0 << "23:59";
  QTest::newRow("1 hour*100+minute") << 1 << "23:59";
  QTest::newRow("2 BCD hour and minute") << 2 << "23:59";
  QTest::newRow("3 month*60+day") << 3 << "12.31";
  QTest::newRow("4 month*100+day") << 4 << "12.31";
  QTest::newRow("5 BCD month and day") << 5 << "12.31";
  QTest::newRow("6 day*60+month") << 6 << "31.12";
  QTest::newRow("7 day*100+month") << 7 << "31.12";
  QTest::newRow("8 BCD day and month") << 8 << "31.12";
  QTest::newRow("decimal") << -1 << "";
  QTest::newRow("hex") << 9 << "";
}

// The greatest value of a time or date format shows as the last time or day.
void TestValueFormat::packedFormatMaximum() {
  QFETCH(int, fmt);
  QFETCH(QString, text);
  const std::optional<double> max = PackedFormatMaximum(fmt);
  QCOMPARE(max.has_value(), !text.isEmpty());
  if (max)
    QCOMPARE(VarTypeStr(*max, fmt), text);
}

QTEST_GUILESS_MAIN(TestValueFormat)
#include "tst_valueformat.moc"
