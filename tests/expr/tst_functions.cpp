// Built-in functions of the formula language and the LIKE masks.
#include "ArtFormula.h"
#include "DateTimeUtil.h"
#include "FormatPicture.h"
#include "Mask.h"

#include <QtTest>
#include <cmath>

using namespace tarvindo;

namespace {

QString Eval(TArtFormula &f, const QString &text) {
  try {
    return f.ComputeStr(text);
  } catch (const ECalcError &e) {
    return QStringLiteral("ERR:") + e.Message();
  }
}

// The program's date and number settings as the tests pin them.
TFormatSettings PinnedSettings() {
  TFormatSettings s = FormatSettingsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  s.ShortDateFormat = QStringLiteral("yyyy.mm.dd.");
  s.LongDateFormat = QStringLiteral("yyyy. mmmm d.");
  s.ShortTimeFormat = QStringLiteral("hh:nn");
  s.LongTimeFormat = QStringLiteral("hh:nn:ss");
  s.DateSeparator = QLatin1Char('.');
  s.TimeSeparator = QLatin1Char(':');
  s.DecimalSeparator = QLatin1Char('.');
  s.ThousandSeparator = QLatin1Char(',');
  return s;
}

void AddRows(const char *family, const std::vector<std::pair<const char *, const char *>> &rows) {
  for (const auto &[text, result] : rows)
    QTest::addRow("%s: %s", family, text) << QString::fromUtf8(text) << QString::fromUtf8(result);
}

} // namespace

class TestFunctions : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { SetFormatSettings(PinnedSettings()); }
  void results_data();
  void results();
  void exactNumbers_data();
  void exactNumbers();
  void iffWithNaN();
  void posFollowsCaseSetting();
  void blockWithAutoCreatedVariables();
  void randomNumbers();
  void argumentCounts_data();
  void argumentCounts();
  void dialogsNeedAHost();
  void like_data();
  void like();
  void likeGroupLimit();
  void caseOfGrowingLetters();
  void messageBoxStyles_data();
  void messageBoxStyles();
  void settingsFromLocale();
};

void TestFunctions::results_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("result");
  AddRows("aggregate", {{"MAX(3,7,5)", "7"},
                        {"MIN(3,7,5)", "3"},
                        {"AVG(1,2,3,4)", "2.5"},
                        {"COUNT(1,'',3)", "2"},
                        {"CONCAT('a',1,'b')", "a1b"},
                        {"SUM(1,2,3)", "6"},
                        {"SUMOFSQUARES(1,2,3)", "14"},
                        {"VARIANCEP(1,2,3,4)", "1.25"},
                        {"STDDEVP(2,4,4,4,5,5,7,9)", "2"},
                        {"STDDEV(2,2,2)", "0"},
                        {"MAX('12', 3)", "12"},
                        {"MAX()", "ERR:Not enough parameters"},
                        {"MAX('a', 1)", "ERR:'a' is not a valid floating point value"},
                        {"VARIANCE(1)", "ERR:Invalid floating point operation"},
                        {"STDDEV(5)", "ERR:Invalid floating point operation"},
                        {"CONCAT()", ""},
                        {"COUNT()", "0"}});
  AddRows("math", {{"SIN(0)", "0"},
                   {"COS(0)", "1"},
                   {"TAN(0)", "0"},
                   {"LOG(EXP(1))", "1"},
                   {"LN(1)", "0"},
                   {"LG(1000)", "3"},
                   {"SQRT(16)", "4"},
                   {"INT(-2.5)", "-2"},
                   {"FRAC(-2.5)", "-0.5"},
                   {"ABS(-3)", "3"},
                   {"SIGN(-5) @ SIGN(0) @ SIGN(2)", "-101"},
                   {"ATAN(1)", "0.785398163397448"},
                   {"ASIN(1)", "1.5707963267949"},
                   {"ACOS(1)", "0"},
                   {"ASINH(0)", "0"},
                   {"ACOSH(1)", "0"},
                   {"ATANH(0.5)", "0.549306144334055"},
                   {"ATANH(1)", "INF"},
                   {"ATANH(-1)", "-INF"},
                   {"ATANH(2)", "ERR:Invalid floating point operation"},
                   {"COSH(0)", "1"},
                   {"SINH(0)", "0"},
                   {"TANH(0)", "0"},
                   {"SQRT(-1)", "ERR:Invalid floating point operation"},
                   {"LOG(0)", "ERR:Floating point division by zero"},
                   {"EXP(1000)", "ERR:Floating point overflow"},
                   {"INT(1E19)", "ERR:Invalid floating point operation"},
                   {"ASIN(2)", "ERR:Invalid floating point operation"},
                   {"RANDOMIZE", "0"}});
  AddRows("round", {{"TRUNC(2.789,2)", "2.78"},
                    {"TRUNC(-2.789,1)", "-2.7"},
                    {"TRUNC(2.9)", "2"},
                    {"ROUND(2.345,2)", "2.35"},
                    {"ROUND(1250,-2)", "1300"},
                    {"ROUND(1.005,2)", "1"},
                    {"ROUND(2.5)", "3"},
                    {"ROUND(-2.5)", "-3"},
                    {"ROUND(2.4)", "2"}});
  AddRows("iff", {{"IFF(0,'a','b')", "b"},
                  {"IFF(2,'a','b')", "a"},
                  {"IFF(0,'a')", "0"},
                  {"IFF('x','a','b')", "ERR:'x' is not a valid floating point value"}});
  AddRows("string", {{"CHR(65)", "A"},
                     {"CODE('A')", "65"},
                     {"CODE('')", "ERR:CODE: empty string"},
                     {"LENGTH(12.5)", "4"},
                     {"TRIM('  a b \t')", "a b"},
                     {"TRIMLEFT('  a ')", "a "},
                     {"TRIMRIGHT('  a ')", "  a"},
                     {"UPPERCASE('árvíz')", "ÁRVÍZ"},
                     {"LOWERCASE('ŐSZ')", "ősz"},
                     {"UPPERCASE('Straße')", "STRASSE"},
                     {"LOWERCASE('İz')", "i\u0307z"},
                     {"MIDSTR('abcdef',2,3)", "bcd"},
                     {"MIDSTR('abc',0,2)", "ab"},
                     {"MIDSTR('abc',3,10)", "c"},
                     {"MIDSTR('abc',5,1)", ""},
                     {"LEFTSTR('abc',0)", ""},
                     {"LEFTSTR('abc',2)", "ab"},
                     {"RIGHTSTR('abc',5)", "abc"},
                     {"RIGHTSTR('abc',2)", "bc"},
                     {"POS('Á','á')", "0"},
                     {"POS('','abc')", "0"},
                     {"STRINGOFCHAR(,3)", "   "},
                     {"STRINGOFCHAR('ab',2)", "aa"},
                     {"STRINGOFCHAR('a',0)", ""},
                     {"STRINGOFCHAR('',2)", "ERR:STRINGOFCHAR: empty string"},
                     {"HEX('1F')", "31"},
                     {"HEX('ff')", "255"},
                     {"HEX('FFFFFFFFFFFFFFFF')", "-1"},
                     {"HEX('xyz')", "ERR:'$xyz' nem érvényes egész szám"},
                     {"ISNUMBER('12.5')", "1"},
                     {"ISNUMBER('12,5')", "0"},
                     {"ISNUMBER(3)", "1"}});
  AddRows("variables", {{"BLOCK(DEFINE('a',0), SET('a',2), VAL('a')*3)", "6"},
                        {"BLOCK(DEFINE('a',1), INC('a'), INC('a'))", "3"},
                        {"BLOCK(DEFINE('a',1), DEC('a'))", "0"},
                        {"DEFINES('x','y') + EXISTS('x') + EXISTS('y')", "4"},
                        {"BLOCK(SET('a',2), VAL('a')*3)", "ERR:Variable a does not exists"},
                        {"VAL('q')", "ERR:Variable q does not exists"}});
  AddRows("date",
          {{"DAYOFWEEK(ENCODEDATE(2024,1,1))", "1"},
           {"DAYOFWEEK(ENCODEDATE(2024,1,7))", "7"},
           {"ISLEAPYEAR(1900)", "0"},
           {"ISLEAPYEAR(2000)", "1"},
           {"ISLEAPYEAR(2024)", "1"},
           {"ENCODEDATE(2024,1,31)", "45322"},
           {"ENCODEDATE(1899,12,30)", "0"},
           {"ENCODEDATE(2024,2,30)", "ERR:Érvénytelen év, hónap vagy nap"},
           {"YEAR(45322.75) @ '-' @ MONTH(45322.75) @ '-' @ DAY(45322.75)", "2024-1-31"},
           {"HOUR(45322.75) @ ':' @ MINUTE(45322.7604166667) @ ':' @ SECOND(0.5 + 5/86400)", "18:15:5"},
           {"MILLISECOND(0.25/86400)", "250"},
           {"DATE('2024.01.31.')", "45322"},
           {"DATE('2024.01.31. 12:30:00')", "45322.5208333333"},
           {"DATE('2024. 01. 31. 06:00')", "45322.25"},
           {"DATE('12:00')", "0.5"},
           {"DATE('garbage')", "ERR:'garbage' nem érvényes dátum és idő"},
           {"DATE('2024.02.30.')", "ERR:'2024.02.30.' nem érvényes dátum és idő"},
           {"YEAR(1E10)", "ERR:'10000000000' nem érvényes dátum és idő"}});
  AddRows("format",
          {{"FORMAT('0.00', 3.14159)", "3.14"},
           {"FORMAT('#,##0.0', 1234567.89)", "1,234,567.9"},
           {"FORMAT('#,##0', 999)", "999"},
           {"FORMAT('#,##0', -1234)", "-1,234"},
           {"FORMAT('#', 0)", ""},
           {"FORMAT('000', 7)", "007"},
           {"FORMAT('0.###', 2.5)", "2.5"},
           {"FORMAT('#.##', 0.5)", ".5"},
           {"FORMAT('0.00', 1.005)", "1.01"},
           {"FORMAT('0.00E+00', 12345)", "1.23E+04"},
           {"FORMAT('0.0E-0', 0.00012)", "1.2E-4"},
           {"FORMAT('\"x\"0;\"neg\"0;\"zero\"', -5)", "neg5"},
           {"FORMAT('\"x\"0;\"neg\"0;\"zero\"', 0)", "zero"},
           {"FORMAT('\"x\"0;\"neg\"0;\"zero\"', 5)", "x5"},
           {"FORMAT('0.0;(0.0)', -1.25)", "(1.3)"},
           {"FORMAT('0.0;(0.0);\"nil\"', 0.01)", "nil"},
           {"FORMAT('0 \"kg\"', 12)", "12 kg"},
           {"FORMAT('', 0.5)", "0.5"},
           {"FORMATF('%.2f', 3.14159)", "3.14"},
           {"FORMATF('%8.3e', 1234.5)", "1.23E+003"},
           {"FORMATF('%e', 1.5)", "1.50000000000000E+000"},
           {"FORMATF('%g', 0.5)", "0.5"},
           {"FORMATF('%g', 1E20)", "1E20"},
           {"FORMATF('%.3g', 1234.5)", "1.23E3"},
           {"FORMATF('%5.1f|', 2.25)", "  2.3|"},
           {"FORMATF('%-6.1f|', 2)", "2.0   |"},
           {"FORMATF('%n', 1234567.891)", "1,234,567.89"},
           {"FORMATF('%f', -0.001)", "0.00"},
           {"FORMATF('%m', 1234.5)", "$1,234.50"},
           {"FORMATF('%m', -2)", "($2.00)"},
           {"FORMATF('%.0m|%%', 7.5)", "$8|%"},
           {"FORMATF('%m', -0.001)", "$0.00"},
           {"FORMATF('100%%: %.0f', 7)", "100%: 7"},
           {"FORMATF('%d', 1)", "ERR:A(z) \'%d\' formátum hibás, vagy nem illik az argumentumhoz"},
           {"FORMATF('%s', 1)", "ERR:A(z) \'%s\' formátum hibás, vagy nem illik az argumentumhoz"},
           {"FORMATF('%f %f', 1)", "ERR:A(z) \'%f %f\' formátum hibás, vagy nem illik az argumentumhoz"},
           {"FORMATF('%', 1)", "ERR:A(z) \'%\' formátum hibás, vagy nem illik az argumentumhoz"},
           {"FORMATDATE('yyyy.mm.dd hh:nn:ss', 45322.5208333333)", "2024.01.31 12:30:00"},
           {"FORMATDATE(, 45322.5)", "2024.01.31. 12:00:00"},
           {"FORMATDATE('c', 45322)", "2024.01.31. 00:00:00"},
           {"FORMATDATE('dddd d mmmm yy', 45322)", "Wednesday 31 January 24"},
           {"FORMATDATE('ddd mmm d', 45322)", "Wed Jan 31"},
           {"FORMATDATE('h:mm am/pm', 45322.5208333333)", "12:30 pm"},
           {"FORMATDATE('hh:mm AMPM', 45322.25)", "06:00 AM"},
           {"FORMATDATE('yyyy/mm/dd', 45322)", "2024.01.31"},
           {"FORMATDATE('\"day\" d', 45322)", "day 31"},
           {"FORMATDATE('ddddd t', 45322.75)", "2024.01.31. 18:00"},
           {"FORMATDATE('zzz', 0.25/86400)", "250"}});
}

void TestFunctions::results() {
  QFETCH(QString, text);
  QFETCH(QString, result);
  TArtFormula f;
  QCOMPARE(Eval(f, text), result);
}

void TestFunctions::exactNumbers_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("value");
  QTest::newRow("VARIANCE") << "VARIANCE(1,2,3,4)" << 1.6666666666666667;
  QTest::newRow("TRUNC single-precision factor") << "TRUNC(1999,-2)" << 1900.0000424683103;
  QTest::newRow("ROUND 1.005") << "ROUND(1.005,2)" << 1.0;
  QTest::newRow("ROUND 2.345") << "ROUND(2.345,2)" << 2.35;
  QTest::newRow("DATE with time") << "DATE('2024.01.31. 12:30:00')" << 45322.0 + 12.5 / 24;
  QTest::newRow("NOW is today") << "INT(NOW)" << std::trunc(DateTimeToNumber(QDateTime::currentDateTime()));
}

void TestFunctions::exactNumbers() {
  QFETCH(QString, text);
  QFETCH(double, value);
  TArtFormula f;
  QCOMPARE(f.ComputeStrN(text), value);
}

void TestFunctions::iffWithNaN() {
  TArtFormula f;
  f.AddUserFunction("nan", 0, [](TFormulaCalc &) { return TCalcItem::Number(std::nan("")); });
  QCOMPARE(Eval(f, "IFF(nan, 'a', 'b')"), QString("a"));
  QCOMPARE(Eval(f, "IFF(0, nan, 'b')"), QString("b"));
}

void TestFunctions::posFollowsCaseSetting() {
  TArtFormula f;
  QCOMPARE(Eval(f, "POS('LO','hello')"), QString("0"));
  f.SetCaseSensitiveString(false);
  QCOMPARE(Eval(f, "POS('LO','hello')"), QString("4"));
  QCOMPARE(Eval(f, "POS('EL','hello')"), QString("2"));
  QCOMPARE(Eval(f, "POS('Á','á')"), QString("0"));
}

void TestFunctions::blockWithAutoCreatedVariables() {
  TArtFormula f;
  f.SetAutoCreateVars(true);
  QCOMPARE(Eval(f, "BLOCK(SET('a',2), VAL('a')*3)"), QString("6"));
}

void TestFunctions::randomNumbers() {
  TArtFormula f;
  for (int i = 0; i < 200; ++i) {
    const double r = f.ComputeStrN("RND");
    QVERIFY(r >= 0 && r < 1);
  }
  QCOMPARE(f.ComputeStrN("RND()*0"), 0.0);
}

void TestFunctions::argumentCounts_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::newRow("NOW takes none") << "NOW(1)"
                                  << "\")\" expected";
  QTest::newRow("SIN needs one") << "SIN()"
                                 << "Not enough parameters";
  QTest::newRow("TRUNC default digits") << "TRUNC(1.5,)"
                                        << "";
  QTest::newRow("FORMATDATE needs the date") << "FORMATDATE('c')"
                                             << "Not enough parameters";
  QTest::newRow("MSG needs its text") << "MSG()"
                                      << "Not enough parameters";
  QTest::newRow("MIDSTR three") << "MIDSTR('a',1)"
                                << "Not enough parameters";
  QTest::newRow("ENCODEDATE no extra") << "ENCODEDATE(1,2,3,4)"
                                       << "\")\" expected";
}

void TestFunctions::argumentCounts() {
  QFETCH(QString, text);
  QFETCH(QString, message);
  TArtFormula f;
  const bool ok = f.Test(text);
  QCOMPARE(ok, message.isEmpty());
  if (!ok) {
    try {
      f.Compile(text);
    } catch (const FormulaException &e) {
      QCOMPARE(e.Message(), message);
    }
  }
}

void TestFunctions::dialogsNeedAHost() {
  TArtFormula f;
  QCOMPARE(Eval(f, "MSG('x')"), QString("ERR:MSG: ebben a programban nincsenek párbeszédablakok"));
  // a host answering programmatically sees the defaults of the table
  struct Answer : TFormulaDialogs {
    QString seen;
    QString Input(const QString &c, const QString &p, const QString &d) override {
      seen = c + '|' + p + '|' + d;
      return "typed";
    }
    int Message(const QString &t, const QString &c, int flags) override {
      seen = t + '|' + c + '|' + QString::number(flags);
      return 6;
    }
  } answer;
  f.Dialogs = &answer;
  QCOMPARE(Eval(f, "INPUT()"), QString("typed"));
  QCOMPARE(answer.seen, QString("Input value|Value:|"));
  QCOMPARE(Eval(f, "MSG('x')"), QString("6"));
  QCOMPARE(answer.seen, QString("x|Message|0"));
  QCOMPARE(Eval(f, "MSG('x', 'C', 4 + 32)"), QString("6"));
  QCOMPARE(answer.seen, QString("x|C|36"));
}

void TestFunctions::like_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("mask");
  QTest::addColumn<QString>("result");
  auto row = [](const char *name, const char *text, const char *mask, const char *result) {
    QTest::newRow(name) << QString::fromUtf8(text) << QString::fromUtf8(mask) << QString::fromUtf8(result);
  };
  row("prefix", "abc", "a*", "1");
  row("case matters", "abc", "A*", "0");
  row("suffix", "abc", "*c", "1");
  row("any one", "abc", "a?c", "1");
  row("any needs a character", "ac", "a?c", "0");
  row("? not the end", "ab", "ab?", "0");
  row("empty star", "", "*", "1");
  row("empty empty", "", "", "1");
  row("text empty mask", "x", "", "0");
  row("ranges", "b5", "[a-c][0-9]", "1");
  row("negated set", "d5", "[!a-c]5", "1");
  row("negated set miss", "a5", "[!a-c]5", "0");
  row("several groups", "aXbXc", "a*b*c", "1");
  row("backtracking", "abcabcx", "*abc*x", "1");
  row("groups in order", "acb", "*b*c", "0");
  row("star absorbs ?", "a", "a*?", "1");
  row("double star", "abc", "a**c", "1");
  row("set after star", "xx9", "*[0-9]", "1");
  row("set miss after star", "xxa", "*[0-9]", "0");
  row("above 255 not a member", "ő", "[aő]", "0");
  row("above 255 in negated set", "ő", "[!a]", "1");
  row("literal above 255", "ő", "ő", "1");
  row("empty set", "x", "[]", "ERR:'[]' is an invalid mask at (2)");
  row("unclosed set", "x", "[a", "ERR:'[a' is an invalid mask at (3)");
  row("dash first", "x", "[-a]", "ERR:'[-a]' is an invalid mask at (2)");
  row("range without end", "x", "[a-", "ERR:'[a-' is an invalid mask at (4)");
  row("only high characters", "ő", "[ő]", "ERR:'[ő]' is an invalid mask at (3)");
  row("empty negated set", "x", "[!]", "ERR:'[!]' is an invalid mask at (3)");
}

void TestFunctions::like() {
  QFETCH(QString, text);
  QFETCH(QString, mask);
  QFETCH(QString, result);
  TArtFormula f;
  auto quote = [](QString s) { return QLatin1Char('\'') + s.replace("'", "''") + QLatin1Char('\''); };
  QCOMPARE(Eval(f, quote(text) + " LIKE " + quote(mask)), result);
  QCOMPARE(Eval(f, quote(text) + " == " + quote(mask)), result);
}

// Letters whose other case is longer (ß, İ): the work stays linear in the text, and the longer
// result is held to the string limit.
void TestFunctions::caseOfGrowingLetters() {
  TArtFormula f;
  QCOMPARE(Eval(f, "LENGTH(UPPERCASE(STRINGOFCHAR('ß', 1000000) @ 'a'))"), QString("2000001"));
  QCOMPARE(Eval(f, "LENGTH(LOWERCASE(STRINGOFCHAR('İ', 1000000)))"), QString("2000000"));
  f.SetRunLimits(0, 1000);
  QCOMPARE(Eval(f, "LENGTH(UPPERCASE(STRINGOFCHAR('ß', 500)))"), QString("1000"));
  QCOMPARE(Eval(f, "UPPERCASE(STRINGOFCHAR('ß', 501))"),
           QString("ERR:Túl hosszú szöveg (legfeljebb 1000 karakter)"));
  QCOMPARE(Eval(f, "LOWERCASE('x' @ STRINGOFCHAR('İ', 600))"),
           QString("ERR:Túl hosszú szöveg (legfeljebb 1000 karakter)"));
}

void TestFunctions::likeGroupLimit() {
  QString thirty, thirtyOne;
  for (int i = 0; i < 30; ++i)
    thirty += "*a";
  thirtyOne = thirty + "*a";
  QVERIFY(LikeMatch(QString(30, 'a'), thirty));
  QVERIFY(!LikeMatch(QString(29, 'a'), thirty));
  try {
    LikeMatch("a", thirtyOne);
    QFAIL("no error");
  } catch (const EMaskException &e) {
    QCOMPARE(e.Message(), QStringLiteral("'%1' is an invalid mask at (62)").arg(thirtyOne));
  }
  // a star right before the end counts as a group too
  QVERIFY_THROWS_EXCEPTION(EMaskException, LikeMatch("a", thirty + "*"));
  TArtFormula f;
  QCOMPARE(Eval(f, "12.5 LIKE '12*'"), QString("1"));
  // long texts against many groups stay fast (one resume point)
  const QString text = QString(20000, 'a');
  QVERIFY(!LikeMatch(text, thirty.left(58) + "*b"));
}

void TestFunctions::messageBoxStyles_data() {
  QTest::addColumn<int>("flags");
  QTest::addColumn<QList<int>>("buttons");
  QTest::addColumn<int>("defaultIndex");
  QTest::addColumn<int>("icon");
  QTest::newRow("OK") << 0 << QList<int>{1} << 0 << 0;
  QTest::newRow("OK Cancel") << 1 << QList<int>{1, 2} << 0 << 0;
  QTest::newRow("Abort Retry Ignore, stop") << 0x12 << QList<int>{3, 4, 5} << 0 << 1;
  QTest::newRow("Yes No Cancel, question, second default") << 0x123 << QList<int>{6, 7, 2} << 1 << 2;
  QTest::newRow("Yes No, warning") << 0x34 << QList<int>{6, 7} << 0 << 3;
  QTest::newRow("Retry Cancel, information, third default") << 0x245 << QList<int>{4, 2} << 0 << 4;
}

void TestFunctions::messageBoxStyles() {
  QFETCH(int, flags);
  QFETCH(QList<int>, buttons);
  QFETCH(int, defaultIndex);
  QFETCH(int, icon);
  const TMessageBoxSpec s = MessageBoxSpec(flags);
  QCOMPARE(QList<int>(s.buttons.begin(), s.buttons.end()), buttons);
  QCOMPARE(s.defaultIndex, defaultIndex);
  QCOMPARE(s.icon, icon);
}

void TestFunctions::settingsFromLocale() {
  const TFormatSettings s = FormatSettingsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  QCOMPARE(s.ShortDateFormat, QString("m/d/yy"));
  QCOMPARE(s.DateSeparator, QChar('/'));
  QCOMPARE(s.DecimalSeparator, QChar('.'));
  QCOMPARE(s.LongMonthNames.value(0), QString("January"));
  QCOMPARE(s.LongDayNames.value(0), QString("Sunday"));
  const TFormatSettings hu = FormatSettingsFromLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
  QCOMPARE(hu.DecimalSeparator, QChar('.'));
  QVERIFY(hu.ShortDateFormat.startsWith("yyyy"));
  // Money: the symbol and its place as the locale writes 1 and -1.
  QCOMPARE(s.CurrencyString, QString("$"));
  QCOMPARE(s.CurrencyFormat, 0);
  QCOMPARE(s.NegCurrFormat, 0);
  QCOMPARE(s.CurrencyDecimals, 2);
  QCOMPARE(hu.CurrencyString, QString("Ft"));
  QCOMPARE(hu.CurrencyFormat, 3);
  QCOMPARE(hu.NegCurrFormat, 8);
  SetFormatSettings(hu);
  TArtFormula f;
  const QString huMoney = Eval(f, "FORMATF('%m', -1234.5)");
  SetFormatSettings(PinnedSettings());
  QCOMPARE(huMoney, QString("-1") + hu.ThousandSeparator + QString("234.50 Ft"));
}

QTEST_GUILESS_MAIN(TestFunctions)
#include "tst_functions.moc"
