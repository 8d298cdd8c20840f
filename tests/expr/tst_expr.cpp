// The formula language: values, operators, compiler, interpreter, errors and positions.
#include "ArtFormula.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace tarvindo;

namespace {

// Runs 'text' through ComputeStr; "ERR:<message>" when it raises.
QString Eval(TArtFormula &f, const QString &text) {
  // Compile errors and run errors both end up here as text. Tests that also need the error code or
  // the position ask the engine for them afterwards.
  try {
    return f.ComputeStr(text);
  } catch (const ECalcError &e) {
    return QStringLiteral("ERR:") + e.Message();
  }
}

// The byte code of 'text', numbers written "n(value)", other units as decimal codes.
QString Dump(const TByteCode &code) {
  QStringList out;
  // The step depends on the unit: a number takes 5 units, a string 3 plus its length, a jump 3,
  // and the rest 1. A wrong step would print operands as if they were codes.
  for (int i = 0; i < code.size();) {
    const ushort u = code.at(i).unicode();
    if (u == 254) {
      double v;
      // The double fills the four 16-bit units after the code. It is copied by bytes because that
      // place in the text need not be aligned for a double.
      std::memcpy(&v, code.constData() + i + 1, 8);
      out << QStringLiteral("n(%1)").arg(FloatToStrG(v));
      i += 5;
    } else if (u == 246) {
      // The length is split over two units, low half first, and counts UTF-16 units: the units 2
      // and 1 mean 2 + 65536 = 65538.
      const int len = code.at(i + 1).unicode() | (code.at(i + 2).unicode() << 16);
      out << QStringLiteral("s(%1)").arg(code.mid(i + 3, len));
      i += 3 + len;
    } else if (u == 242 || u == 244) {
      // The target is put together like a string length. It is an absolute index of a unit from
      // the start of the code, not a distance from the jump.
      out << QString::number(u)
          << QStringLiteral("@%1").arg(code.at(i + 1).unicode() | (code.at(i + 2).unicode() << 16));
      i += 3;
    } else {
      out << QString::number(u);
      ++i;
    }
  }
  return out.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs these slots in the order declared, and a slot ending in _data supplies the rows of
// the slot it is named after. Tests that evaluate make their own engine, so constants, functions
// and settings added to one engine do not reach the next test.
class TestExpr : public QObject {
  Q_OBJECT
 private slots:
  void numberToText_data();
  void numberToText();
  void textToNumber_data();
  void textToNumber();
  void results_data();
  void results();
  void caseOfStrings();
  void settings();
  void compileErrors_data();
  void compileErrors();
  void runErrors_data();
  void runErrors();
  void byteCode_data();
  void byteCode();
  void variables();
  void variablesDoNotCarryOver();
  void testUsedVars();
  void programs();
  void programErrors_data();
  void programErrors();
  void stepModeStop();
  void stepModeStopInSubroutine();
  void stepBudget();
  void cacheKeepsErrorAndCompiled();
  void cacheClearedByConstantsAndFunctions();
  void handleFollowsEveryChange_data();
  void handleFollowsEveryChange();
  void numbersOnlyAgreesWithByteCode();
  void userFunctionsAndModules();
  void externalVariables();
  void hostByteCodeChecked_data();
  void hostByteCodeChecked();
  void nestingLimits();
  void callOfManyArguments();
  void functionsKeepToTheirFrame();
  void languageFile();
};

void TestExpr::numberToText_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("integer") << 3.0 << "3";
  QTest::newRow("half") << 0.5 << "0.5";
  QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
  // At most 15 significant digits are written, and the exponent form starts at 1E15. So 1E15 is
  // short, while 999999999999999, one less, is still written out in full.
  QTest::newRow("1E20") << 1e20 << "1E20";
  QTest::newRow("1E15") << 1e15 << "1E15";
  QTest::newRow("below 1E15") << 999999999999999.0 << "999999999999999";
  // Small numbers turn to the exponent form too: 0.00001 is still written plainly, 1.5E-7 is not.
  QTest::newRow("1.5E-7") << 1.5e-7 << "1.5E-7";
  QTest::newRow("0.00001") << 0.00001 << "0.00001";
  QTest::newRow("0.0001234") << 0.0001234 << "0.0001234";
  QTest::newRow("negative") << -2.25 << "-2.25";
  QTest::newRow("2^63") << 9223372036854775808.0 << "9.22337203685478E18";
  // The sign of a negative zero is dropped, so a formula cannot show "-0".
  QTest::newRow("negative zero") << -0.0 << "0";
  // The form is chosen after rounding to 15 digits: 999999999999999.9 rounds up to 1E15 and is
  // written as such, not as 16 plain digits.
  QTest::newRow("rounds up to 1E15") << 999999999999999.9 << "1E15";
  QTest::newRow("pi") << 3.141592653589793 << "3.14159265358979";
  QTest::newRow("infinity") << HUGE_VAL << "INF";
}

void TestExpr::numberToText() {
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(FloatToStrG(value), text);
}

void TestExpr::textToNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<double>("value");
  QTest::newRow("plain") << "12.5" << true << 12.5;
  // Blanks around the number are accepted, but a tab is not, as the "tab" row shows.
  QTest::newRow("blanks") << "  -3 " << true << -3.0;
  QTest::newRow("exponent") << "2.5E-3" << true << 0.0025;
  QTest::newRow("comma") << "12,5" << false << 0.0;
  QTest::newRow("tab") << "\t1" << false << 0.0;
  QTest::newRow("empty") << "" << false << 0.0;
  QTest::newRow("exponent without digits") << "1e" << false << 0.0;
  // A value too large for a double is refused, not turned into infinity. The text "INF" is refused
  // as well, although FloatToStrG writes it.
  QTest::newRow("overflow") << "1e400" << false << 0.0;
  QTest::newRow("letters") << "10a" << false << 0.0;
  QTest::newRow("inf") << "INF" << false << 0.0;
}

void TestExpr::textToNumber() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(double, value);
  double v = 0;
  QCOMPARE(TryStrToFloat(text, v), ok);
  // For refused texts the value column is only a filler, so what TryStrToFloat leaves in v is not
  // checked.
  if (ok)
    QCOMPARE(v, value);
}

void TestExpr::results_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("result");
  QTest::newRow("precedence") << "1+2*3"
                              << "7";
  QTest::newRow("concat @") << "'a' @ 1"
                            << "a1";
  // Powers group from the left: (2^3)^2 = 8^2 = 64. Grouping from the right would give 2^9 = 512.
  QTest::newRow("power left assoc") << "2^3^2"
                                    << "64";
  QTest::newRow("unary below power") << "-2^2"
                                     << "-4";
  QTest::newRow("2*3+4") << "2*3+4"
                         << "10";
  QTest::newRow("DIV") << "7 DIV 2"
                       << "3";
  // The remainder takes the sign of the left operand: 7 MOD -3 is 1, and -7 MOD 3 further down is
  // -1.
  QTest::newRow("MOD negative divisor") << "7 MOD -3"
                                        << "1";
  // This reads as 1 = (1 AND 2) = 2. The AND gives 1, then 1 = 1 gives 1, and 1 = 2 gives 0.
  // Conditions joined by AND therefore need the parentheses of the next row.
  QTest::newRow("AND binds tighter than =") << "1 = 1 AND 2 = 2"
                                            << "0";
  QTest::newRow("parenthesised conditions") << "(1 = 1) AND (2 = 2)"
                                            << "1";
  QTest::newRow("IF THEN ENDIF") << "IF 1 THEN 'a' ENDIF"
                                 << "a";
  // An IF without ELSE whose condition is false still has a value, 0, so it can stand inside a
  // larger expression.
  QTest::newRow("IF false ENDIF") << "IF 0 THEN 'a' ENDIF"
                                  << "0";
  // With an ELSE part the closing word is ENDD. ENDIF closes only the form without ELSE, and
  // compileErrors_data has the row that mixes them up.
  QTest::newRow("ELSE closed by ENDD") << "IF 0 THEN 'a' ELSE 'b' ENDD"
                                       << "b";
  QTest::newRow("LOOP none") << "LOOP(0, 1)"
                             << "0";
  QTest::newRow("TILL once") << "TILL(1, 1)"
                             << "1";
  // The value of a loop is the number of its passes, not the value of its body: the body is 1, and
  // three passes give 3.
  QTest::newRow("FOR count") << "BEGIN DEFINE('i', 0), FOR $i := 0, $i < 3, $i++ DO 1 NEXT END"
                             << "3";
  QTest::newRow("WHILE") << "BEGIN DEFINE('i', 0), WHILE $i < 4 DO $i++ WEND END"
                         << "4";
  QTest::newRow("REPEAT UNTIL") << "BEGIN DEFINE('i', 0), REPEAT $i++ UNTIL $i >= 3 END END"
                                << "3";
  QTest::newRow("SERIES value of loop") << "BLOCK(DEFINE('i',0), SERIES(SET('i',0), VAL('i')<5, INC('i'), 1))"
                                        << "5";
  QTest::newRow("minus parenthesised negative") << "1 - (-2)"
                                                << "3";
  // Two NOTs in a row are taken as one bitwise BNOT, and BNOT 1 is -2. Negating the truth value
  // twice would have given 1.
  QTest::newRow("NOT NOT is BNOT") << "NOT NOT 1"
                                   << "-2";
  // A hex number has to start with a digit after the dollar sign. Without the 0, $FF is the
  // variable named FF, as a row of runErrors_data shows.
  QTest::newRow("hex") << "$0FF"
                       << "255";
  // Hex numbers are read as signed 32-bit values, so all bits set means -1. Nine digits, as in
  // $123456789, do not compile.
  QTest::newRow("hex 32-bit signed") << "$0FFFFFFFF"
                                     << "-1";
  QTest::newRow("quote doubled") << "'It''s'"
                                 << "It's";
  // Four quotes are two empty strings side by side, which join to an empty text. A doubled quote
  // stands for a quote only inside a string, as in the row above.
  QTest::newRow("two empty pieces") << "''''"
                                    << "";
  QTest::newRow("char codes") << "'a'#13#10'b'"
                              << "a\r\nb";
  QTest::newRow("double then single quoted") << "\"x\"'y'"
                                             << "xy";
  QTest::newRow("brace comments") << "{a}{b}1"
                                  << "1";
  QTest::newRow("extra closing braces") << "{a}}}1"
                                        << "1";
  QTest::newRow("line comment") << "// x\n1"
                                << "1";
  // When both sides read as numbers they are compared as numbers, 10 > 9. In the next row the
  // letters force a text comparison, where "1" comes before "9" and the answer is 0.
  QTest::newRow("numeric strings compare as numbers") << "'10' > '9'"
                                                      << "1";
  QTest::newRow("strings compare as strings") << "'10a' > '9a'"
                                              << "0";
  QTest::newRow("plus numeric strings") << "'1' + '2'"
                                        << "3";
  // + adds if both sides are numeric and joins them as text otherwise. @ joins even two numbers: 1
  // @ 2 gives 12.
  QTest::newRow("plus falls back to text") << "'a' + 1"
                                           << "a1";
  QTest::newRow("plus text right") << "1.5 + 'x'"
                                   << "1.5x";
  QTest::newRow("@ numbers") << "1 @ 2"
                             << "12";
  QTest::newRow("DIV truncates") << "7.9 DIV 2"
                                 << "3";
  // DIV cuts toward zero: -3.5 becomes -3, not -4.
  QTest::newRow("DIV negative") << "-7 DIV 2"
                                << "-3";
  QTest::newRow("MOD negative") << "-7 MOD 3"
                                << "-1";
  // The right shift treats the value as an unsigned 64-bit number: (2^64 - 8) / 2 = 2^63 - 4,
  // which 15 digits show as 9.22337203685478E18.
  QTest::newRow("SHR unsigned") << "-8 >> 1"
                                << "9.22337203685478E18";
  // The shift count is taken modulo 64, so shifting by 64 is shifting by 0 and leaves the 1 as it
  // was.
  QTest::newRow("SHL modulo 64") << "1 << 64"
                                 << "1";
  // The left shift gives a signed result. Bit 63 is the sign bit, so the value is -2^63, while the
  // right shift above gives a positive number.
  QTest::newRow("SHL 63") << "1 << 63"
                          << "-9.22337203685478E18";
  // The left operand already decides the result, so 'x' is never converted. With 1 on the left the
  // same text raises, see "AND converts right" in runErrors_data.
  QTest::newRow("AND skips right conversion") << "0 AND 'x'"
                                              << "0";
  QTest::newRow("OR skips right conversion") << "1 OR 'x'"
                                             << "1";
  QTest::newRow("third") << "1/3"
                         << "0.333333333333333";
  QTest::newRow("half") << "2/4"
                        << "0.5";
  QTest::newRow("1E20") << "1E20"
                        << "1E20";
  // RETURN leaves the formula at once, so the waiting 1 + and the * 2 behind it have no effect.
  QTest::newRow("RETURN ends the formula") << "1 + RETURN(5) * 2"
                                           << "5";
  // DEFINE gives the value it stores, so this is 2 + 2. It also relies on the left operand being
  // run first, since $a would not exist otherwise.
  QTest::newRow("DEFINE then indirect") << "DEFINE('a', 2) + $a"
                                        << "4";
  // Indexes become part of the variable's name, joined by an underscore: $a[2,5] reads a2_5. That
  // gives 7 from DEFINE plus 7 from the variable.
  QTest::newRow("indirect indexes") << "DEFINE('a2_5', 7) + $a[2,5]"
                                    << "14";
  QTest::newRow("indirect by expression") << "DEFINE('b1', 3) + $('b' @ 1)"
                                          << "6";
  QTest::newRow("indirect quoted") << "DEFINE('q', 3) * $'q'"
                                   << "9";
  QTest::newRow("indirect dec") << "BLOCK(DEFINE('q', 3), $q--, $q)"
                                << "2";
  QTest::newRow("PI") << "PI"
                      << "3.14159265358979";
  QTest::newRow("TRUE") << "TRUE + 1"
                        << "2";
  // XOR works on truth values: 2 and 0 differ, so the result is 1, while 2 XOR 3 is 0 because both
  // are true. BXOR works on bits: 3 BXOR 1 = 2.
  QTest::newRow("XOR") << "2 XOR 0"
                       << "1";
  QTest::newRow("XOR both") << "2 XOR 3"
                            << "0";
  QTest::newRow("BXOR") << "3 BXOR 1"
                        << "2";
  QTest::newRow("BAND") << "6 BAND 3"
                        << "2";
  QTest::newRow("BOR") << "6 BOR 1"
                       << "7";
  QTest::newRow("BNOT 0") << "BNOT 0"
                          << "-1";
  QTest::newRow("SHL word") << "1 SHL 4"
                            << "16";
  QTest::newRow("NOT binds tighter than *") << "NOT 2 * 3"
                                            << "0";
  QTest::newRow("zero to zero") << "0^0"
                                << "1";
  QTest::newRow("negative integral power") << "2^-1"
                                           << "0.5";
  QTest::newRow("root") << "4^0.5"
                        << "2";
  QTest::newRow("negative base integral power") << "(-2)^3"
                                                << "-8";
  // A plus sign may follow a binary minus, but a second minus may not: 1 - -2 is a syntax error
  // and has to be written 1 - (-2).
  QTest::newRow("leading plus") << "+1 - +2"
                                << "-1";
  QTest::newRow("semicolon separates") << "BLOCK(1;2)"
                                       << "2";
  // A semicolon right before the closing parenthesis adds no empty argument, so the value is still
  // that of the last one, 2.
  QTest::newRow("semicolon before paren") << "BLOCK(1;2;)"
                                          << "2";
  QTest::newRow("empty BLOCK") << "BLOCK()"
                               << "0";
  QTest::newRow("EXISTS missing") << "EXISTS('zz')"
                                  << "0";
  QTest::newRow("EXISTS defined") << "DEFINE('zz', 1) + EXISTS('zz')"
                                  << "2";
  QTest::newRow("DEFINES count") << "VAR 'a', 'b') + $b"
                                 << "2";
  QTest::newRow("LIKE") << "'abc' LIKE 'a*'"
                        << "1";
  QTest::newRow("==") << "'abc' == 'a?c'"
                      << "1";
  QTest::newRow("comparisons loosest") << "1 + 1 = 2"
                                       << "1";
  QTest::newRow("<>") << "1 <> 2"
                      << "1";
  QTest::newRow("<= >=") << "(1 <= 1) + (2 >= 3)"
                         << "1";
  QTest::newRow("case of functions") << "sin(0) + SIN(0)"
                                     << "0";
  QTest::newRow("nested parentheses") << "((((1+2)*(3+4))-(5*(6-7)))/2)"
                                      << "13";
  QTest::newRow("ATANH-like infinity passes") << "1E308 * 10"
                                              << "ERR:Floating point overflow";
}

void TestExpr::results() {
  QFETCH(QString, text);
  QFETCH(QString, result);
  TArtFormula f;
  QCOMPARE(Eval(f, text), result);
}

void TestExpr::caseOfStrings() {
  TArtFormula f;
  QCOMPARE(Eval(f, "'abc' = 'ABC'"), QString("0"));
  QCOMPARE(Eval(f, "'á' = 'Á'"), QString("0"));
  f.SetCaseSensitiveString(false);
  QCOMPARE(Eval(f, "'abc' = 'ABC'"), QString("1"));
  // Ignoring case covers the unaccented letters only, so á and Á stay different even with the
  // setting off.
  QCOMPARE(Eval(f, "'á' = 'Á'"), QString("0"));
  // Order follows the setting as well: abc comes before abd once case is ignored. By character
  // codes 'a' (97) would come after 'A' (65), and the result would be 0.
  QCOMPARE(Eval(f, "'abc' < 'ABD'"), QString("1"));
}

void TestExpr::settings() {
  TArtFormula f;
  QCOMPARE(Eval(f, ".5 + 1"), QString("ERR:Syntax error"));
  f.SetNoLeadingZero(true);
  QCOMPARE(Eval(f, ".5 + 1"), QString("1.5"));
  // An empty string is not numeric here, so + falls back to joining and gives "1". Minus has no
  // such fallback and raises until SetZeroEmptyString lets the empty string count as 0.
  QCOMPARE(Eval(f, "'' + 1"), QString("1"));
  QCOMPARE(Eval(f, "'' - 1"), QString("ERR:'' is not a valid floating point value"));
  f.SetZeroEmptyString(true);
  QCOMPARE(Eval(f, "'' - 1"), QString("-1"));
  QCOMPARE(Eval(f, "abc @ 1"), QString("ERR:Unknown identifier 'abc'"));
  f.SetUnQuotedString(true);
  QCOMPARE(Eval(f, "abc @ 1"), QString("abc1"));
  // identifiers from another alphabet
  f.SetVarNameLiterals("_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZáéÁÉ");
  // Two settings work together here: the new letter list makes él an identifier, and the unquoted
  // strings switched on above turn the unknown identifier into its own text.
  QCOMPARE(Eval(f, "él @ 1"), QString("él1"));
  // line marks in the byte code
  f.SetStoreLines(true);
  const TByteCode code = f.Compile("1 +\n2");
  // Unit 219 marks a line. One stands at the very start, and the search from index 1 finds another
  // for the second line. The marks do not change the result, as the last check shows.
  QCOMPARE(code.at(0).unicode(), ushort(219));
  QVERIFY(code.indexOf(QChar(219), 1) > 0);
  QCOMPARE(Eval(f, "1 +\n2"), QString("3"));
}

// strPos counts characters from 1 over the whole text, col counts them within the line. Both may
// point one past the end when something is missing there.
void TestExpr::compileErrors_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("error");
  QTest::addColumn<int>("strPos");
  QTest::addColumn<int>("col");
  QTest::addColumn<int>("line");
  // -1: position not checked
  QTest::newRow("empty") << ""
                         << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("only comments") << " {x} // y"
                                 << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  // The text has 5 characters, and the missing parenthesis is reported at the sixth place, just
  // behind it.
  QTest::newRow("sin(1") << "sin(1"
                         << "\")\" expected" << int(ER_RIGHT) << 6 << 6 << 1;
  QTest::newRow("max(1,2") << "max(1,2"
                           << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("sin 1") << "sin 1"
                         << "\"(\" expected" << int(ER_LEFT) << -1 << -1 << 1;
  QTest::newRow("sin()") << "sin()"
                         << "Not enough parameters" << int(ER_NOTENOUGH) << -1 << -1 << 1;
  QTest::newRow("sin(1,2)") << "sin(1,2)"
                            << "\")\" expected" << int(ER_RIGHT) << -1 << -1 << 1;
  QTest::newRow("RND(1)") << "RND(1)"
                          << "\")\" expected" << int(ER_RIGHT) << -1 << -1 << 1;
  QTest::newRow("max(1,,2)") << "max(1,,2)"
                             << "Not enough parameters" << int(ER_NOTENOUGH) << -1 << -1 << 1;
  QTest::newRow("char code without digits") << "2 # 3"
                                            << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("illegal ?") << "2 ? 3"
                             << "Illegal character '?'" << int(ER_ILLEGAL) << 3 << 3 << 1;
  QTest::newRow("unknown foo") << "foo + 1"
                               << "Unknown identifier 'foo'" << int(ER_UNKNOWN) << 3 << 3 << 1;
  QTest::newRow("unclosed paren") << "(1 + 2"
                                  << "\")\" expected" << int(ER_RIGHT) << -1 << -1 << 1;
  // An unknown identifier is reported at its last character. The first line takes 4 characters
  // with its line break, then come two blanks and foo, so foo ends at 9 in the text and at 5 in
  // its line.
  QTest::newRow("second line") << "1 +\n  foo"
                               << "Unknown identifier 'foo'" << int(ER_UNKNOWN) << 9 << 5 << 2;
  // TRUE is replaced by other text before compiling, yet positions refer to the text as written:
  // it is 10 characters long, and the error is at 11.
  QTest::newRow("after constants") << "TRUE AND ("
                                   << "Syntax error" << int(ER_SYNTAX) << 11 << 11 << 1;
  QTest::newRow("constant before unknown") << "TRUE AND foo"
                                           << "Unknown identifier 'foo'" << int(ER_UNKNOWN) << 12 << 12 << 1;
  QTest::newRow("minus minus") << "1 - -2"
                               << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("ELSE with ENDIF") << "IF 1 THEN 2 ELSE 3 ENDIF"
                                   << "\")\" expected" << int(ER_RIGHT) << -1 << -1 << 1;
  QTest::newRow("accented identifier") << "é"
                                       << "Illegal character 'é'" << int(ER_ILLEGAL) << 1 << 1 << 1;
  QTest::newRow("two operands") << "1 2"
                                << "Syntax error" << int(ER_SYNTAX) << 4 << 4 << 1;
  QTest::newRow("colon") << "1 : 2"
                         << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("GLOBAL in expression") << "GLOBAL"
                                        << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("SUB in expression") << "1 + SUB"
                                     << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("LOOP without (") << "LOOP 1"
                                  << "\"(\" expected" << int(ER_LEFT) << -1 << -1 << 1;
  QTest::newRow("CONDITION missing") << "CONDITION(1,2)"
                                     << "Not enough parameters" << int(ER_NOTENOUGH) << -1 << -1 << 1;
  QTest::newRow("CONDITION empty") << "CONDITION(1,,2)"
                                   << "Not enough parameters" << int(ER_NOTENOUGH) << -1 << -1 << 1;
  QTest::newRow("CONDITION extra") << "CONDITION(1,2,3,4)"
                                   << "\")\" expected" << int(ER_RIGHT) << -1 << -1 << 1;
  QTest::newRow("unclosed string") << "'abc"
                                   << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("exponent without digits") << "2E"
                                           << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("hex beyond 32 bits") << "$123456789"
                                      << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("dollar number") << "$ 1"
                                 << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("dollar unclosed") << "$('a'"
                                   << "\")\" expected" << int(ER_RIGHT) << -1 << -1 << 1;
  QTest::newRow("leading dot") << ".5"
                               << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("close paren only") << "1)"
                                    << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("assignment elsewhere") << "1 := 2"
                                        << "Syntax error" << int(ER_SYNTAX) << -1 << -1 << 1;
  // A constant that a look-ahead expanded on the next line still counts as written.
  QTest::newRow("constant after a line break") << "1 +\nTRUE ~ 2"
                                               << "Illegal character '~'" << int(ER_ILLEGAL) << 10 << 6 << 2;
  // An error inside the text a constant stands for is at the constant.
  QTest::newRow("ELSE alone") << "ELSE"
                              << "Syntax error" << int(ER_SYNTAX) << 1 << 1 << 1;
  QTest::newRow("THEN alone") << "THEN"
                              << "Syntax error" << int(ER_SYNTAX) << 1 << 1 << 1;
  // The null character is added as a QChar because a C string literal would end at it. It must be
  // reported as illegal at its own place and not cut the text short.
  QTest::newRow("U+0000 ends nothing") << QString(QStringLiteral("1") + QChar(0) + QStringLiteral("+2"))
                                       << "Illegal character '#0'" << int(ER_ILLEGAL) << 2 << 2 << 1;
  QTest::newRow("U+0000 in a string") << QString(QStringLiteral("'a") + QChar(0) + QStringLiteral("b'"))
                                      << "Illegal character '#0'" << int(ER_ILLEGAL) << 3 << 3 << 1;
  // The repeated part uses up exactly the number of replacements allowed, and the last TRUE is the
  // one too many.
  QTest::newRow("too many word constants")
      << QString(QStringLiteral("TRUE+").repeated(TArtFormula::kMaxExpansions) + QStringLiteral("TRUE"))
      << "Syntax error: túl sok szókonstans (legfeljebb 10000)" << int(ER_SYNTAX) << -1 << -1 << 1;
  QTest::newRow("text too long with a constant")
      << QString(QLatin1Char('\'') + QString(TArtFormula::kMaxInputLength - 6, u'x') +
                 QStringLiteral("' @ ELSE"))
      << "Syntax error: a szókonstansokkal túl hosszú a szöveg (legfeljebb 1048576 karakter)"
      << int(ER_SYNTAX) << -1 << -1 << 1;
}

void TestExpr::compileErrors() {
  QFETCH(QString, text);
  QFETCH(QString, message);
  QFETCH(int, error);
  QFETCH(int, strPos);
  QFETCH(int, col);
  QFETCH(int, line);
  TArtFormula f;
  // If nothing is raised, 'got' stays empty and the comparison with the message below fails.
  QString got;
  try {
    f.ComputeStr(text);
  } catch (const FormulaException &e) {
    got = e.Message();
  }
  QCOMPARE(got, message);
  QCOMPARE(int(f.Error()), error);
  if (strPos >= 0)
    QCOMPARE(f.ErrStrPos(), strPos);
  if (col >= 0)
    QCOMPARE(f.ErrPos(), col);
  QCOMPARE(f.ErrLine(), line);
  // Test reports the failure by its return value instead of an exception, and leaves the same
  // error code behind as ComputeStr.
  QVERIFY(!f.Test(text));
  QCOMPARE(int(f.Error()), error);
}

void TestExpr::runErrors_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::newRow("1/0") << "1/0"
                       << "Floating point division by zero";
  QTest::newRow("0/0") << "0/0"
                       << "Invalid floating point operation";
  // MOD and DIV work on whole numbers and have their own message. The / operator raises a floating
  // point error, with another message again for 0/0.
  QTest::newRow("MOD 0") << "5 MOD 0"
                         << "Division by zero";
  QTest::newRow("DIV 0") << "5 DIV 0"
                         << "Division by zero";
  QTest::newRow("text minus") << "'a' - 1"
                              << "'a' is not a valid floating point value";
  QTest::newRow("AND converts right") << "1 AND 'x'"
                                      << "'x' is not a valid floating point value";
  QTest::newRow("power overflow") << "10^400"
                                  << "Floating point overflow";
  QTest::newRow("product overflow") << "1E308*10"
                                    << "Floating point overflow";
  QTest::newRow("negative base root") << "(-8)^0.5"
                                      << "Invalid floating point operation";
  QTest::newRow("zero to negative") << "0^-1"
                                    << "Floating point division by zero";
  // DIV turns its operands into 64-bit integers, which end near 9.22E18, so 1E19 is refused before
  // any division.
  QTest::newRow("truncation out of range") << "1E19 DIV 1"
                                           << "Invalid floating point operation";
  QTest::newRow("dollar FF is a variable") << "$FF"
                                           << "Variable FF does not exists";
  QTest::newRow("DEFINE twice") << "DEFINE('a',1) + DEFINE('a',2)"
                                << "Variable a already exists";
  QTest::newRow("SET missing") << "SET('nope', 1)"
                               << "Variable nope does not exists";
  QTest::newRow("INC of text") << "BLOCK(DEFINE('s','x'), INC('s'))"
                               << "'x' is not a valid floating point value";
  QTest::newRow("bad mask") << "'x' LIKE '[]'"
                            << "'[]' is an invalid mask at (2)";
  // The mask itself holds a %1, the marker QString::arg replaces. It has to appear in the message
  // unchanged.
  QTest::newRow("bad mask holding %1") << "'x' LIKE '[%1'"
                                       << "'[%1' is an invalid mask at (4)";
  QTest::newRow("extern without callback") << "1"
                                           << "";
}

void TestExpr::runErrors() {
  QFETCH(QString, text);
  QFETCH(QString, message);
  TArtFormula f;
  // An empty message marks the one row that needs a setting first: external variables are switched
  // on, but no GetVarValue callback is given.
  if (message.isEmpty()) {
    f.SetExternGetVar(true);
    QCOMPARE(Eval(f, "ext + 1"), QString("ERR:GetVarValue not set!"));
    return;
  }
  QCOMPARE(Eval(f, text), QStringLiteral("ERR:") + message);
  // In these rows the text compiled and only the run failed. The error code belongs to compiling,
  // so it stays ER_Ok.
  QCOMPARE(f.Error(), ER_Ok);
}

void TestExpr::byteCode_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("code");
  // Operands come before their operator, and an operator is stored as its character code: 42 is *,
  // 43 is +, 94 is ^ and 64 is @. Code 224 ends the program.
  QTest::newRow("postfix") << "1+2*3"
                           << "n(1) n(2) n(3) 42 43 224";
  QTest::newRow("left assoc power") << "2^3^2"
                                    << "n(2) n(3) 94 n(2) 94 224";
  // The sign change, 251, comes after the power, 94, which is why -2^2 is -4.
  QTest::newRow("unary under power") << "-2^2"
                                     << "n(2) n(2) 94 251 224";
  // After 245 come the function's row and its argument count. A function taking any number of
  // arguments has 65535 there, and the real count, here 2, is pushed as a number before the call.
  QTest::newRow("any-count call") << "max(1,2)"
                                  << "n(1) n(2) n(2) 245 29 65535 224";
  // The compiler fills in the omitted third argument, here with 0, so the function is called with
  // all 3.
  QTest::newRow("default filled") << "IFF(1,2)"
                                  << "n(1) n(2) n(0) 245 40 3 224";
  // Units are counted from 0: n(1) takes 0 to 4, the jump 5 to 7, n(2) 8 to 12, the second jump 13
  // to 15 and n(3) 16 to 20. A false condition goes to 16, and the true branch skips to the end at
  // 21.
  QTest::newRow("CONDITION") << "CONDITION(1,2,3)"
                             << "n(1) 244 @16 n(2) 242 @21 n(3) 224";
  // The count starts at -1, and unit 5, where each pass returns, adds 1 before the condition is
  // tested. A loop that never runs its body therefore ends with -1 + 1 = 0, and a false condition
  // jumps to the end at 28.
  QTest::newRow("LOOP") << "LOOP(0,1)"
                        << "n(-1) n(1) 43 n(0) 244 @28 n(1) 241 242 @5 224";
  QTest::newRow("RETURN") << "RETURN(5)"
                          << "n(5) 224 224";
  QTest::newRow("assignment") << "$a := 1"
                              << "s(a) n(1) 245 0 2 224";
  // The name is built when the formula runs, by joining a, 1, an underscore and 2 into a1_2.
  // Indexes may thus be any expression.
  QTest::newRow("indexes") << "$a[1,2]"
                           << "s(a) n(1) 64 s(_) 64 n(2) 64 245 1 1 224";
  QTest::newRow("increment") << "$a++"
                             << "s(a) 245 5 1 224";
}

void TestExpr::byteCode() {
  QFETCH(QString, text);
  QFETCH(QString, code);
  TArtFormula f;
  QCOMPARE(Dump(f.Compile(text)), code);
}

void TestExpr::variables() {
  TArtFormula f;
  TCalcItem vals[1] = {TCalcItem::Number(4)};
  QCOMPARE(f.ComputeStr("x+1", 1, {"x"}, vals), QString("5"));
  // Names of variables ignore case by default, so X finds x. The end of this test switches that
  // off, and X becomes unknown.
  QCOMPARE(f.ComputeStr("X*2", 1, {"x"}, vals), QString("8"));
  // values are passed in and out
  QCOMPARE(f.ComputeStr("SET('x', 10)", 1, {"x"}, vals), QString("10"));
  // SET changed the passed variable, and the run wrote it back into the caller's array.
  QCOMPARE(vals[0].data, 10.0);
  // compiled once, run with new values
  f.Compile("a*b", 2, {"a", "b"});
  TCalcItem ab[2] = {TCalcItem::Number(3), TCalcItem::Number(5)};
  QCOMPARE(f.ComputeN(2, ab), 15.0);
  // A variable may change its type between runs of the same compiled code: the string "7" is
  // converted for the product, 3 * 7 = 21.
  ab[1] = TCalcItem::String("7");
  QCOMPARE(f.Compute(2, ab), QString("21"));
  f.SetCaseSensitive(true);
  QCOMPARE(Eval(f, "1"), QString("1"));
  QVERIFY(!f.Test("X", 1, {"x"}));
  QCOMPARE(f.Error(), ER_UNKNOWN);
}

void TestExpr::variablesDoNotCarryOver() {
  TArtFormula f;
  QCOMPARE(Eval(f, "DEFINE('a', 2) + $a"), QString("4"));
  // The same engine ran DEFINE just before, but variables made by a formula last for that run
  // only.
  QCOMPARE(Eval(f, "$a"), QString("ERR:Variable a does not exists"));
}

void TestExpr::testUsedVars() {
  TArtFormula f;
  f.SetTestUsedVars(true);
  TCalcItem vals[1] = {TCalcItem::Number(4)};
  try {
    f.ComputeStr("1", 1, {"x"}, vals);
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), QString("Variable not used"));
    QCOMPARE(f.Error(), ER_VARS);
  }
  // The setting refuses only variables that the text does not mention, so the same call passes
  // once x is used.
  QCOMPARE(f.ComputeStr("x", 1, {"x"}, vals), QString("4"));
}

void TestExpr::programs() {
  TArtFormula f;
  f.CompileProgram("SUB f(x, y = 10) x*y\nSUB g f(3)\nGLOBAL k = 2, s = 'z'\nSUB h k + f(1, 2), SUB t s @ s");
  // The count covers the four subroutines f, g, h and t. The globals k and s are not among them.
  QCOMPARE(int(f.SubFormula().size()), 4);
  // A default such as y = 10 applies to calls written in the program: g calls f(3) and gets 3 * 10
  // = 30. RunSub fills in nothing, so a host has to pass both arguments.
  std::vector<TCalcItem> one = {TCalcItem::Number(3)};
  try {
    f.RunSub("f", one);
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), QString("Not enough parameters"));
    QCOMPARE(f.Error(), ER_NOTENOUGH);
  }
  std::vector<TCalcItem> none;
  QCOMPARE(f.RunSub("g", none), QString("30"));
  // Subroutine names ignore case too. The body gives k + f(1, 2) = 2 + 1 * 2 = 4.
  QCOMPARE(f.RunSub("H", none), QString("4"));
  QCOMPARE(f.RunSub("t", none), QString("zz"));
  std::vector<TCalcItem> two = {TCalcItem::Number(6), TCalcItem::Number(7)};
  QCOMPARE(f.RunSub("f", two), QString("42"));
  try {
    f.RunSub("nope", none);
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), QString("Unknown identifier 'nope'"));
  }
  // recursion through the one shared activation record, and RETURN inside a subroutine
  f.CompileProgram("FUNCTION fact(n) IF n <= 1 THEN RETURN(1) ENDIF * 0 + n * fact(n - 1)\n"
                   "SUB r 2 * (1 + RETURN(5))");
  std::vector<TCalcItem> five = {TCalcItem::Number(5)};
  // RETURN inside the subroutine drops both pending operations, 2 * and 1 +, and leaves 5.
  QCOMPARE(f.RunSub("r", none), QString("5"));
  // the caller's operands are its own after the RETURN of a callee
  f.CompileProgram("SUB r 1 + RETURN(5)\nSUB c 2 * r");
  // Only r's own pending 1 + is dropped. The 2 that c had pushed before the call must survive,
  // giving 2 * 5 = 10.
  QCOMPARE(f.RunSub("c", none), QString("10"));
  // CONST sections define word constants that stay
  f.CompileProgram("CONST TWICE = 2 *\nSUB d TWICE 21");
  // A word constant is replaced as text, so it need not be a whole expression: TWICE 21 becomes 2
  // * 21.
  QCOMPARE(f.RunSub("d", none), QString("42"));
  QCOMPARE(Eval(f, "TWICE 4"), QString("8"));
  f.CompileProgram("CONST TWICE = 3 *");
  // A program may give a constant of an earlier program a new value. AddUserConstant, in contrast,
  // raises for a name already taken.
  QCOMPARE(Eval(f, "TWICE 4"), QString("12"));
  // deep recursion ends with an error, not a crash
  f.CompileProgram("SUB again(n) again(n + 1)");
  try {
    f.RunSub("again", five);
    QFAIL("no error");
  } catch (const FormulaException &e) {
    // Only the start of the message is compared, as the rest is not part of this test.
    QVERIFY(e.Message().startsWith("Túl sok egymásba ágyazott hívás"));
  }
}

void TestExpr::programErrors_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("line");
  QTest::newRow("SUB named like a function") << "SUB sin 1"
                                             << "Identifier already defined 'sin'" << 1;
  QTest::newRow("duplicate SUB") << "SUB a 1\nSUB a 2"
                                 << "Identifier already defined 'a'" << 2;
  QTest::newRow("parameter twice") << "SUB a(x, x) 1"
                                   << "Identifier already defined 'x'" << 1;
  QTest::newRow("GLOBAL known") << "GLOBAL k\nGLOBAL k"
                                << "Identifier already defined 'k'" << 2;
  QTest::newRow("CONST without =") << "CONST A 1"
                                   << "Syntax error" << 1;
  QTest::newRow("CONST empty") << "CONST A ="
                               << "Syntax error" << 1;
  QTest::newRow("bad default") << "SUB a(x = y) 1"
                               << "Syntax error" << 1;
  QTest::newRow("no section") << "1 + 2"
                              << "Syntax error" << 1;
  QTest::newRow("body error on line 3") << "SUB a 1\n\nSUB b 1 +"
                                        << "Syntax error" << 3;
  QTest::newRow("self-expanding constant") << "CONST X = X X\nSUB a X"
                                           << "Syntax error: túl sok szókonstans (legfeljebb 10000)" << 2;
}

void TestExpr::programErrors() {
  QFETCH(QString, text);
  QFETCH(QString, message);
  QFETCH(int, line);
  TArtFormula f;
  try {
    f.CompileProgram(text);
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), message);
  }
  QCOMPARE(f.ErrLine(), line);
}

void TestExpr::stepModeStop() {
  TArtFormula f;
  f.SetStep(true);
  int steps = 0;
  f.OnStep = [&](TArtFormula &af) {
    if (++steps == 3)
      af.SetStop(true);
  };
  // A stopped run does not raise; it gives an empty string, or 0 when a number is asked for. The
  // count staying at 3 proves that no step followed the stop.
  QCOMPARE(f.ComputeStr("1+2+3+4"), QString());
  QCOMPARE(steps, 3);
  // The counter has to start again: the callback stops only at exactly the third step, and without
  // the reset nothing would end the endless LOOP(1, 1).
  steps = 0;
  QCOMPARE(f.ComputeStrN("LOOP(1, 1)"), 0.0);
  f.OnStep = nullptr;
  // The stop belonged to the earlier run, so the next one goes through to its end.
  QCOMPARE(f.ComputeStr("1+2+3+4"), QString("10"));
}

void TestExpr::stepModeStopInSubroutine() {
  // a stop inside a subroutine ends the whole run, not only the subroutine
  TArtFormula f;
  f.CompileProgram("SUB inner 1 + 2 + 3\nSUB outer 10 * inner + 1");
  f.SetStep(true);
  bool stopAsked = false;
  f.OnStep = [&](TArtFormula &af) {
    // The callback sees which subroutine is running, so the stop is asked for inside inner, while
    // outer still has 10 * and + 1 to do. Had only inner ended, outer would have given some
    // result.
    if (!stopAsked && af.Subroutine().name == "inner") {
      stopAsked = true;
      af.SetStop(true);
    }
  };
  std::vector<TCalcItem> none;
  QCOMPARE(f.RunSub("outer", none), QString());
  QVERIFY(stopAsked);
  f.OnStep = nullptr;
  // Without the stop inner gives 6, and outer 10 * 6 + 1 = 61.
  QCOMPARE(f.RunSub("outer", none), QString("61"));
}

void TestExpr::stepBudget() {
  TArtFormula f;
  f.SetRunLimits(1000, 1000);
  QVERIFY(Eval(f, "LOOP(1, 1)").startsWith("ERR:Evaluation stopped"));
  // The limit counts for each run by itself, so the engine still works after a run that used it
  // up.
  QCOMPARE(Eval(f, "LOOP(0, 1)"), QString("0"));
  // The text doubles at each pass: 2, 4, 8 and so on, reaching 1024 at the ninth, which is past
  // the limit of 1000.
  QVERIFY(
      Eval(f, "BLOCK(DEFINE('s', 'ab'), LOOP(1, SET('s', $s @ $s)))").startsWith("ERR:Túl hosszú szöveg"));
}

void TestExpr::cacheKeepsErrorAndCompiled() {
  TArtFormula f;
  // The second round asks for texts the engine has already seen. The error code, its position and
  // the compiled code must come back as in the first round, and not be left over from the text run
  // in between.
  for (int i = 0; i < 2; ++i) {
    QCOMPARE(Eval(f, "foo + 1"), QString("ERR:Unknown identifier 'foo'"));
    QCOMPARE(f.Error(), ER_UNKNOWN);
    QCOMPARE(f.ErrStrPos(), 3);
    QCOMPARE(Eval(f, "1+2*3"), QString("7"));
    QCOMPARE(f.Error(), ER_Ok);
    QCOMPARE(Dump(f.Compiled()), QString("n(1) n(2) n(3) 42 43 224"));
  }
  // settings that change what a text compiles to take effect on the next call
  f.SetExternGetVar(true);
  f.GetVarValue = [](const QString &, int, QString &v, bool) { v = "41"; };
  // The same text failed above. Now foo is read through the callback as "41", and adding 1 gives
  // 42.
  QCOMPARE(Eval(f, "foo + 1"), QString("42"));
  f.SetExternGetVar(false);
  f.SetUnQuotedString(true);
  QCOMPARE(Eval(f, "foo + 1"), QString("foo1"));
}

void TestExpr::cacheClearedByConstantsAndFunctions() {
  TArtFormula f;
  QCOMPARE(Eval(f, "KK + 1"), QString("ERR:Unknown identifier 'KK'"));
  f.AddUserConstant("kk", "5");
  // A remembered failure must not outlive its cause: the text that was unknown a moment ago has to
  // be compiled again now that the constant exists. Constants ignore case, so kk answers to KK.
  QCOMPARE(Eval(f, "KK + 1"), QString("6"));
  try {
    f.AddUserConstant("KK", "6");
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), QString("Constant \"KK\" already defined"));
  }
  QCOMPARE(Eval(f, "twice(4)"), QString("ERR:Unknown identifier 'twice'"));
  f.AddUserFunction("twice", 1, [](TFormulaCalc &c) { return TCalcItem::Number(c.ItemN(0) * 2); });
  QCOMPARE(Eval(f, "twice(4)"), QString("8"));
  // The last argument allows the replacement of a function that exists; without it the same name
  // raises. The new version takes two arguments, so code compiled for the old one cannot be kept.
  f.AddUserFunction(
      "twice", 2, [](TFormulaCalc &c) { return TCalcItem::Number(c.ItemN(1) * c.ItemN(0)); }, nullptr, false,
      true);
  QCOMPARE(Eval(f, "twice(4, 3)"), QString("12"));
  f.CompileProgram("SUB seven 7");
  QCOMPARE(Eval(f, "seven + 1"), QString("8"));
  f.CompileProgram("SUB eight 8");
  // A new program takes the place of the subroutines of the one before, so a text that used seven
  // must fail again.
  QCOMPARE(Eval(f, "seven + 1"), QString("ERR:Unknown identifier 'seven'"));
}

// A handle gives what a fresh compile of its text gives, after any change of what texts compile
// to; a text that does not compile raises at every run.
void TestExpr::handleFollowsEveryChange_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("before");
  // This number selects the case in the switch of the test. The variable x is 2 in each run, so
  // the constant 5 gives 5 * 2 = 10 and the subroutine 7 + 2 = 9.
  QTest::addColumn<int>("change");
  QTest::addColumn<QString>("after");
  QTest::newRow("constant added") << "KK * x"
                                  << "ERR:Unknown identifier 'KK'" << 0 << "10";
  QTest::newRow("function added") << "twice(x)"
                                  << "ERR:Unknown identifier 'twice'" << 1 << "4";
  QTest::newRow("function replaced") << "half(x)"
                                     << "1" << 2 << "20";
  QTest::newRow("setting changed") << "X + 1"
                                   << "3" << 3 << "ERR:Unknown identifier 'X'";
  QTest::newRow("program compiled") << "seven + x"
                                    << "ERR:Unknown identifier 'seven'" << 4 << "9";
  QTest::newRow("another engine") << "x * 3"
                                  << "6" << 5 << "6";
}

void TestExpr::handleFollowsEveryChange() {
  QFETCH(QString, text);
  QFETCH(QString, before);
  QFETCH(int, change);
  QFETCH(QString, after);
  TArtFormula f, other;
  f.AddUserFunction("half", 1, [](TFormulaCalc &c) { return TCalcItem::Number(c.ItemN(0) / 2); });
  // The handle holds the text and the variable names and is made without an engine, so any engine
  // can be asked to run it.
  TFormulaHandle h(text, 1, {QStringLiteral("x")});
  auto run = [&](TArtFormula &engine) {
    TCalcItem x = TCalcItem::Number(2);
    try {
      return engine.Compute(h, &x);
    } catch (const ECalcError &e) {
      return QStringLiteral("ERR:") + e.Message();
    }
  };
  // The yardstick: the same text compiled anew by the same engine, with the same value of x.
  auto fresh = [&](TArtFormula &engine) {
    TCalcItem x = TCalcItem::Number(2);
    try {
      engine.Compile(text, 1, {QStringLiteral("x")});
      return engine.Compute(1, &x);
    } catch (const ECalcError &e) {
      return QStringLiteral("ERR:") + e.Message();
    }
  };
  QCOMPARE(run(f), before);
  // The second run finds the handle already compiled, or already failed, and must give the same
  // outcome.
  QCOMPARE(run(f), before);
  TArtFormula *engine = &f;
  switch (change) {
  case 0:
    f.AddUserConstant("KK", "5");
    break;
  case 1:
    f.AddUserFunction("twice", 1, [](TFormulaCalc &c) { return TCalcItem::Number(c.ItemN(0) * 2); });
    break;
  case 2:
    f.AddUserFunction(
        "half", 1, [](TFormulaCalc &c) { return TCalcItem::Number(c.ItemN(0) * 10); }, nullptr, false, true);
    break;
  case 3:
    f.SetCaseSensitive(true);
    break;
  case 4:
    f.CompileProgram("SUB seven 7");
    break;
  case 5:
    // The other engine knows nothing of what was added to the first, so the handle must not go on
    // with code made for that one.
    engine = &other;
    break;
  }
  QCOMPARE(run(*engine), after);
  QCOMPARE(run(*engine), fresh(*engine));
  // The handle's code is its own: once it ran, a run without a text has no code to run.
  if (!after.startsWith(QLatin1String("ERR:"))) {
    // fresh() has just left compiled code in the engine. Running the handle again must take its
    // place, so that the Compute() without a text raises instead of running that old code.
    run(*engine);
    QVERIFY_THROWS_EXCEPTION(ECalcError, engine->Compute());
  }
}

// The numbers-only form (fused operands, folded constants) gives what the byte code gives, result
// or message, for random texts over values that overflow, divide by zero, make NaN, compare equal
// and combine numbers other than 0 and 1 with AND and OR. Step mode runs the byte code only.
void TestExpr::numbersOnlyAgreesWithByteCode() {
  const QStringList names = {"a", "b", "c", "d", "e", "f"};
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0,      -0.0,  1,      -1, 2,   -2.5, 0.1,          3,  7, 1e308, -1e308,
                           1e-300, 1e200, -1e200, 4,  inf, -inf, std::nan(""), 0.5};
  // No constant has a minus sign, because a sign directly after a binary minus does not compile.
  // Negation is made by gen instead, inside its own parentheses.
  const char *constants[] = {"0", "1", "2", "0.5", "10", "3", "1E308", "1E-300", "1E200", "0.1"};
  const char *binaries[] = {"+", "-", "*", "/", "<", "<=", ">", ">=", "=", "<>", " AND ", " OR "};
  // The fixed seed gives the same texts and values at every run, so a failure can be repeated.
  QRandomGenerator rng(15);
  std::function<QString(int)> gen = [&](int depth) -> QString {
    // Depth 0 always gives a name or a constant, which ends the recursion. Above that, 0 to 2 give
    // the same, 3 a negation, 4 ABS or SQRT, and 5 to 9 a binary operator.
    const int kind = depth == 0 ? 0 : int(rng.bounded(10));
    if (kind <= 2)
      return rng.bounded(4) == 0 ? QString::fromLatin1(constants[rng.bounded(int(std::size(constants)))])
                                 : names.at(rng.bounded(int(names.size())));
    switch (kind) {
    case 3:
      return QStringLiteral("(-") + gen(depth - 1) + QLatin1Char(')');
    case 4:
      return (rng.bounded(2) ? QStringLiteral("ABS(") : QStringLiteral("SQRT(")) + gen(depth - 1) +
             QLatin1Char(')');
    default:
      // The 12 has to match the number of entries in 'binaries'.
      return QLatin1Char('(') + gen(depth - 1) + QString::fromLatin1(binaries[rng.bounded(12)]) +
             gen(depth - 1) + QLatin1Char(')');
    }
  };
  auto outcome = [](auto run) {
    try {
      const double r = run();
      // Results are compared by their bits, which tells 0 from -0. NaN has many bit patterns, so
      // they are all reduced to one word.
      if (std::isnan(r))
        return QStringLiteral("NaN");
      quint64 bits;
      std::memcpy(&bits, &r, 8);
      return QString::number(bits, 16);
    } catch (const ECalcError &e) {
      return QStringLiteral("ERR:") + e.Message();
    }
  };
  TArtFormula fast, byteCode;
  byteCode.SetStep(true);
  int errors = 0, numbers = 0;
  for (int round = 0; round < 1500; ++round) {
    const QString text = gen(int(rng.bounded(1, 5)));
    fast.Compile(text, 6, names);
    // Without this check a text that fell back to the byte code would be compared with itself and
    // prove nothing.
    QVERIFY2(fast.Global().numeric, qPrintable(text));
    TFormulaHandle h(text, 6, names);
    for (int set = 0; set < 4; ++set) {
      TCalcItem vals[6], copy[6];
      for (int i = 0; i < 6; ++i) // the same value often, so that comparisons meet equal operands
        vals[i] = TCalcItem::Number(values[rng.bounded(set == 0 ? 3 : int(std::size(values)))]);
      // Runs write variables back into the array they are given, so the byte code engine works on
      // a copy and leaves the input of the other runs alone.
      std::copy(std::begin(vals), std::end(vals), copy);
      const QString expected = outcome([&] {
        byteCode.Compile(text, 6, names);
        return byteCode.ComputeN(6, copy);
      });
      // The formula is added to both sides only so that a failed comparison shows which text it
      // was.
      QCOMPARE(outcome([&] { return fast.ComputeN(6, vals); }) + " " + text, expected + " " + text);
      // The variables hold what the run was given, as after the byte code.
      for (int i = 0; i < 6; ++i) {
        const TCalcItem &got = fast.Global().values.at(size_t(i)),
                        &want = byteCode.Global().values.at(size_t(i));
        // Comparing bytes lets a NaN equal itself and keeps 0 and -0 apart, neither of which ==
        // would do.
        QVERIFY(got.typ == want.typ && std::memcmp(&got.data, &want.data, 8) == 0);
      }
      QCOMPARE(outcome([&] { return fast.ComputeN(h, vals); }) + " " + text, expected + " " + text);
      QCOMPARE(outcome([&] { return fast.ComputeStrN(text, 6, names, vals); }) + " " + text,
               expected + " " + text);
      // The handle and ComputeStrN have replaced the engine's current code. The next set starts
      // with a ComputeN that names no text, so the code must be put back first.
      fast.Compile(text, 6, names);
      (expected.startsWith(QLatin1String("ERR:")) ? errors : numbers)++;
    }
  }
  // The random texts reach both outcomes often.
  QVERIFY(errors > 200);
  // 1500 texts with 4 sets of values make 6000 outcomes. The two bounds keep a change to the
  // generator from leaving either kind almost untested.
  QVERIFY(numbers > 4000);
}

void TestExpr::userFunctionsAndModules() {
  TArtFormula f;
  try {
    f.AddUserFunction("sin", 1, [](TFormulaCalc &) { return TCalcItem(); });
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), QString("Function \"sin\" already defined"));
  }
  f.AddUserFunction("u", 0, [](TFormulaCalc &) { return TCalcItem::Number(1); });
  try {
    f.AddUserFunction("u", 0, [](TFormulaCalc &) { return TCalcItem(); });
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), QString("User Function \"u\" already defined"));
  }
  try {
    f.AddUserFunction("TRUE", 0, [](TFormulaCalc &) { return TCalcItem(); });
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), QString("Constant \"TRUE\" already defined"));
  }
  // There is one entry per parameter. The first, of type fdtgetvar, gives no default and makes the
  // argument required; the second supplies 100, so addd(1) is 101.
  TDefArray defs(2);
  defs[0].typ = fdtgetvar;
  defs[1] = TCalcItem::Number(100);
  f.AddUserFunction(
      "addd", 2, [](TFormulaCalc &c) { return TCalcItem::Number(c.ItemN(1) + c.ItemN(0)); }, &defs);
  QCOMPARE(Eval(f, "addd(1)"), QString("101"));
  // An argument left empty after the comma counts as omitted and takes its default. The next line
  // shows that the required first one cannot be left out this way.
  QCOMPARE(Eval(f, "addd(1,)"), QString("101"));
  QCOMPARE(Eval(f, "addd(,1)"), QString("ERR:Not enough parameters"));
  // A function without parameters may be called with or without parentheses.
  QCOMPARE(Eval(f, "u + u()"), QString("2"));

  // a module with members; m(k).scale(x) sees the module's argument below its own
  double stored = 0;
  // The returned item is what the members are attached to. The module has no routine of its own,
  // only the argument that its members see.
  FTableItem *m = f.AddUserFunction("m", 1, nullptr, nullptr, true);
  // ItemN counts from the top of the stack, so 0 is the member's last argument and 1 lies below
  // it: for m(3).scale(5) these are 5 and 3.
  f.AddModuleFunction(m, "scale", 1,
                      [](TFormulaCalc &c) { return TCalcItem::Number(c.ItemN(1) * c.ItemN(0)); });
  f.AddModuleFunction(m, "name", 0,
                      [](TFormulaCalc &c) { return TCalcItem::String(c.Parent()->ModuleName()); });
  f.AddModuleFunction(m, "setv", 1, [&stored](TFormulaCalc &c) {
    stored = c.ItemN(0);
    return TCalcItem::Number(stored);
  });
  QCOMPARE(Eval(f, "m(3).scale(5) + 1"), QString("16"));
  QCOMPARE(Eval(f, "m(3).name"), QString("M"));
  // Assigning to a member v calls the member named setv with the value. A member without such a
  // partner, like name, gives a syntax error below.
  QCOMPARE(Eval(f, "m(3).v := 9"), QString("9"));
  QCOMPARE(stored, 9.0);
  QCOMPARE(Eval(f, "m(3).nope"), QString("ERR:Unknown identifier 'nope'"));
  QCOMPARE(Eval(f, "m(3).scale"), QString("ERR:Syntax error"));
  QCOMPARE(Eval(f, "m(3).name := 1"), QString("ERR:Syntax error"));
}

void TestExpr::externalVariables() {
  TArtFormula f;
  f.SetExternGetVar(true);
  f.GetVarValue = [](const QString &name, int n, QString &v, bool) {
    // The index n starts at 0, so the three values of arr are 10, 20 and 30.
    v = name == "arr" ? QString::number((n + 1) * 10) : QStringLiteral("2.5");
  };
  f.GetVarsCount = [](const QString &name, int &count, bool) {
    count = name == "arr" ? 3 : name == "none" ? 0 : 1;
  };
  QCOMPARE(Eval(f, "x * 2"), QString("5"));
  QCOMPARE(Eval(f, "x @ ''"), QString("2.5"));
  // the argument walk expands an external variable into its values
  QCOMPARE(Eval(f, "DEFINES(arr) + EXISTS('30') + EXISTS('10')"), QString("3"));
  // A count of zero is an error, not an empty list of arguments.
  QCOMPARE(Eval(f, "DEFINES(none)"), QString("ERR:\"none\" returns zero vars!"));
  f.GetVarsCount = nullptr;
  QCOMPARE(Eval(f, "DEFINES(arr)"), QString("ERR:GetVarsCount or GetVarValue not set!"));
}

void TestExpr::hostByteCodeChecked_data() {
  QTest::addColumn<QString>("code");
  // Each row breaks one rule of the code: known units, an end, whole operands, enough values on
  // the stack, and rows, jumps, lengths and variables within range.
  QTest::newRow("unknown code") << QString(QChar(1));
  QTest::newRow("no end") << QString(QChar(241));
  QTest::newRow("number cut short") << QString(QChar(254)) + QChar(0);
  QTest::newRow("operator without operands") << QString(QChar(43)) + QChar(224);
  // Row 29 is the function that takes any number of arguments, where the compiler writes 65535, so
  // a fixed count of 1 does not fit.
  QTest::newRow("count mismatch") << QString(QChar(245)) + QChar(29) + QChar(1) + QChar(224);
  QTest::newRow("row out of range") << QString(QChar(245)) + QChar(500) + QChar(1) + QChar(224);
  // The target 900 lies far outside a code of three units.
  QTest::newRow("jump out of range") << QString(QChar(242)) + QChar(900) + QChar(0);
  QTest::newRow("string beyond end") << QString(QChar(246)) + QChar(50) + QChar(0) + QChar(224);
  QTest::newRow("variable out of range") << QString(QChar(253)) + QChar(3) + QChar(224);
  // The code ends properly but has pushed nothing, so there is no value to give back.
  QTest::newRow("empty result") << QString(QChar(224));
}

void TestExpr::hostByteCodeChecked() {
  QFETCH(QString, code);
  TArtFormula f;
  // Code set by the host has not gone through the compiler, so it is checked before it is relied
  // on, and each fault gives the same message.
  f.SetCompiled(code);
  try {
    f.Compute();
    QFAIL("no error");
  } catch (const FormulaException &e) {
    QCOMPARE(e.Message(), QString("Wrong bytecode!"));
  }
}

void TestExpr::nestingLimits() {
  TArtFormula f;
  // Too deep a nesting is refused with an ordinary syntax error, before the recursion can use up
  // the program's stack. A depth of 100 still works.
  const QString deep = QString(5000, '(') + "1" + QString(5000, ')');
  QCOMPARE(Eval(f, deep), QString("ERR:Syntax error"));
  const QString ok = QString(100, '(') + "1" + QString(100, ')');
  QCOMPARE(Eval(f, ok), QString("1"));
  QString calls;
  for (int i = 0; i < 3000; ++i)
    calls += "BLOCK(";
  QCOMPARE(Eval(f, calls + "1"), QString("ERR:Syntax error"));
  // a long flat expression is not nesting
  QString flat = "0";
  // Twenty thousand additions at one level: the nesting limit must not count operators that merely
  // follow each other.
  for (int i = 0; i < 20000; ++i)
    flat += "+1";
  QCOMPARE(Eval(f, flat), QString("20000"));
  QString unary = QString(20001, '-') + "1";
  QCOMPARE(Eval(f, unary), QString("ERR:Syntax error")); // "--" pairs
}

// The stack grows by a part of itself: a call of many arguments copies it a few times only.
void TestExpr::callOfManyArguments() {
  TArtFormula f;
  TFormulaCalc &stack = f.Calc();
  QCOMPARE(stack.Capacity(), 200);
  int grown = 0;
  for (int i = 0, last = stack.Capacity(); i < 200000; ++i) {
    stack.PushN(i);
    if (stack.Capacity() != last) {
      ++grown;
      last = stack.Capacity();
      // The capacity grows in whole blocks of 200, though each time by more than one block once
      // the stack is large.
      QCOMPARE(last % 200, 0);
    }
  }
  // Adding 200 at a time would take about 1000 steps to hold 200000 values. At most 30 steps means
  // growing by about a quarter or more each time.
  QVERIFY2(grown <= 30, qPrintable(QString::number(grown)));
  QCOMPARE(stack.ItemN(0), 199999.0);
  // The numbers pushed by hand are removed so that the evaluation below starts with an empty
  // stack.
  stack.Clear();
  QString call = QStringLiteral("MAX(0");
  // The arguments run through 0 to 976 again and again, so the largest is 976 and not the last
  // one.
  for (int i = 1; i <= 50000; ++i)
    call += QLatin1Char(',') + QString::number(i % 977);
  QCOMPARE(Eval(f, call + QLatin1Char(')')), QString("976"));
}

// A function routine runs inside the engine's run: it may neither start another run on the same
// engine nor take away more than its own arguments. Either is an error of the expression, and
// the engine works on.
void TestExpr::functionsKeepToTheirFrame() {
  TArtFormula f;
  f.AddUserFunction("again", 1, [&f](TFormulaCalc &) { return TCalcItem::String(f.ComputeStr("1 + 2")); });
  f.AddUserFunction("rerun", 0, [&f](TFormulaCalc &) { return TCalcItem::Number(f.ComputeN()); });
  // Compiling alone is refused too, since it would replace the code that the engine is in the
  // middle of running.
  f.AddUserFunction("recompile", 0, [&f](TFormulaCalc &) {
    f.Compile("7");
    return TCalcItem::Number(0);
  });
  // It takes three values although its only argument is one, which would reach into the operands
  // of the expression that called it.
  f.AddUserFunction("eat", 1, [](TFormulaCalc &c) {
    c.Pop(3);
    return TCalcItem::Number(1);
  });
  const QString nested = QStringLiteral(
      "ERR:The formula engine is running an expression: it cannot compile or run another meanwhile");
  QCOMPARE(Eval(f, "10 + again(5)"), nested);
  QCOMPARE(Eval(f, "10 + rerun"), nested);
  QCOMPARE(Eval(f, "LOOP(recompile, 1)"), nested);
  QCOMPARE(Eval(f, "1 + eat(2)"),
           QString("ERR:EAT több elemet vett le az értékveremről, mint ahány argumentuma van"));
  QCOMPARE(Eval(f, "1 + 2"), QString("3"));
  f.CompileProgram("SUB s(x) x * again(1)");
  std::vector<TCalcItem> one = {TCalcItem::Number(2)};
  // The rule also holds when the run was started through RunSub, and the engine must be free again
  // after the exception, as the last line checks.
  QVERIFY_THROWS_EXCEPTION(FormulaException, f.RunSub("s", one));
  QCOMPARE(Eval(f, "2 * 3"), QString("6"));
}

void TestExpr::languageFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath("lang.ini");
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  // The entry left empty does not blank the message: the syntax error keeps its default text, as
  // the third Eval shows.
  file.write("[ArtFormula]\r\ncExpected=erwartet\r\ncSyntaxError=\r\n");
  file.close();
  TArtFormula f;
  bool notified = false;
  f.OnLoadLang = [&] { notified = true; };
  f.LoadLang(path);
  QVERIFY(notified);
  QCOMPARE(Eval(f, "(1"), QString("ERR:\")\" erwartet"));
  QCOMPARE(Eval(f, "sin 1"), QString("ERR:\"(\" erwartet"));
  QCOMPARE(Eval(f, "1 +"), QString("ERR:Syntax error"));
  // Keys ignore case. The second argument is what comes back when there is no such text.
  QCOMPARE(f.GetLocalString("CEXPECTED", "x"), QString("erwartet"));
  // SetLocalString is called on the class, not on an engine, so its text could outlive f. Loading
  // the missing file below puts the defaults back.
  TArtFormula::SetLocalString("cSyntaxError", "Szintaktikai hiba");
  QCOMPARE(Eval(f, "1 +"), QString("ERR:Szintaktikai hiba"));
  // a missing file restores every default
  f.LoadLang(dir.filePath("missing.ini"));
  QCOMPARE(Eval(f, "(1"), QString("ERR:\")\" expected"));
  QCOMPARE(Eval(f, "1 +"), QString("ERR:Syntax error"));
}

// Only a QCoreApplication is created, so these tests run without a display.
QTEST_GUILESS_MAIN(TestExpr)
#include "tst_expr.moc"
