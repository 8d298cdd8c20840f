// The colour and number helpers the objects, the screens and the colour schemas share.
#include "AbrakColors.h"
#include "AbrakLog.h"
#include "ErrorLog.h"
#include "ProgramDir.h"

#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <limits>

using namespace tarvindo;

namespace {

TColor Lit(TColor c, int step, int steps) {
  Lighting(c, step, steps);
  return c;
}
TColor Dark(TColor c, int step, int steps) {
  Darking(c, step, steps);
  return c;
}
TColor Dark2(TColor c, int step, int steps) {
  Darking2(c, step, steps);
  return c;
}

} // namespace

class TestAbrakHelpers : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void helpers_data();
  void helpers();
  void drawnColour_data();
  void drawnColour();
  void failedHelperIsLogged();

 private:
  QTemporaryDir dir_;
};

void TestAbrakHelpers::initTestCase() {
  QVERIFY(dir_.isValid());
  SetProgramDir(dir_.path());
  ErrorChannel().SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(8, 0)); });
}

void TestAbrakHelpers::helpers_data() {
  QTest::addColumn<qint64>("got");
  QTest::addColumn<qint64>("expected");
  const auto row = [](const char *name, qint64 got, qint64 expected) {
    QTest::newRow(name) << got << expected;
  };
  row("DarkenColor -96 lightens blue", DarkenColor(0xFF0000, -96), 0xFF6060);
  row("DarkenColor kept at 0", DarkenColor(0x808080, 200), 0);
  row("DarkenColor of a system colour", DarkenColor(clBtnFace, 16), 0xE0E0E0);
  row("DarkenColor of the largest amount", DarkenColor(0x123456, INT_MIN), 0xFFFFFF);
  row("InvertColor", InvertColor(0x123456), 0xEDCBA9);
  row("InvertColor on the bytes, high byte 0", InvertColor(clBtnFace), 0xFFFFF0);

  // Round(5 * 0.7) = Round(3.5) = 4: d = 4 * (255 - x) div 10.
  row("Lighting step 5 of 10", Lit(0x000000, 5, 10), 0x666666);
  row("Lighting step 5 of 10 on red", Lit(0x0000FF, 5, 10), 0x6666FF);
  row("Lighting keeps the high byte", Lit(clBtnFace, 5, 10), 0xFF66666F);
  row("Lighting d of 255 becomes 254", Lit(0x000000, 1, 1), 0xFEFEFE);
  row("Lighting steps 0", Lit(0x123456, 5, 0), 0x123456);
  row("Lighting steps below 0", Lit(0x123456, 5, -3), 0x123456);
  row("Lighting past its steps carries", Lit(0x000080, 20, 10), 0x666631);
  row("Darking step 0 lightens most", Dark(0x000000, 0, 10), 0xB2B2B2);
  row("Darking at its last step", Dark(0x123456, 10, 10), 0x123456);
  row("Darking steps 0", Dark(0x123456, 0, 0), 0x123456);
  row("Darking steps below 0", Dark(0x123456, 0, -5), 0x123456);
  row("Darking2 step 0", Dark2(0xFF8040, 0, 10), 0xB2592C);
  row("Darking2 of a system colour, high byte 0", Dark2(clBtnFace, 0, 10), 0x00000A);
  row("Darking2 steps 0 changes nothing", Dark2(clBtnFace, 0, 0), clBtnFace);
  row("Darking2 steps below 0", Dark2(0x123456, 0, -1), 0x123456);
  row("Darking2 kept to 8 bits", Dark2(0x0000C8, -10, 10), 0x000018);

  row("GradientColor on a half: 127.5 to 128", GradientColor(0x000000, 0xFFFFFF, 0.5f), 0x808080);
  row("GradientColor on a half: 2.5 to 2", GradientColor(0x000000, 0x050505, 0.5f), 0x020202);
  row("GradientColor on the bytes, high byte 0", GradientColor(0xFF0000FF, 0x0000FF00, 0.5f), 0x008080);
  row("GradientColor at 0 and 1", GradientColor(0x102030, 0x405060, 1.0f), 0x405060);
  row("GradientColor past 1 stays a byte", GradientColor(0x000000, 0x0000FF, 2.0f), 0x0000FF);

  row("MulDiv by 0", MulDiv(10, 3, 0), -1);
  row("MulDiv half away from zero", MulDiv(5, 1, 2), 3);
  row("MulDiv negative half away from zero", MulDiv(-5, 1, 2), -3);
  row("MulDiv negative divisor", MulDiv(5, 1, -2), -3);
  row("MulDiv below a half", MulDiv(1, 1, 3), 0);
  row("MulDiv 64-bit product", MulDiv(INT_MAX, INT_MAX, INT_MAX), INT_MAX);
  row("MulDiv overflow", MulDiv(INT_MAX, 2, 1), -1);

  row("ColorToRGB clBtnFace", ColorToRGB(clBtnFace), 0xF0F0F0);
  row("ColorToRGB the Maps default as stored", ColorToRGB(TColor(-16777211)), 0xFFFFFF);
  row("ColorToRGB index past the table", ColorToRGB(0xFF0000FF), 0);
  row("ColorToRGB no colour kept", ColorToRGB(clNone), clNone);
  row("ColorToRGB plain colour kept", ColorToRGB(0x123456), 0x123456);
}

void TestAbrakHelpers::helpers() {
  QFETCH(qint64, got);
  QFETCH(qint64, expected);
  QCOMPARE(QString::number(got, 16), QString::number(expected, 16));
}

void TestAbrakHelpers::drawnColour_data() {
  QTest::addColumn<uint>("color");
  QTest::addColumn<QColor>("drawn");
  QTest::newRow("red in the low byte") << uint(0x0000FF) << QColor(255, 0, 0);
  QTest::newRow("system colour") << uint(clBtnFace) << QColor(240, 240, 240);
  QTest::newRow("no colour draws white") << uint(clNone) << QColor(255, 255, 255);
  QTest::newRow("other high byte: the low three bytes") << uint(0x02123456) << QColor(0x56, 0x34, 0x12);
}

void TestAbrakHelpers::drawnColour() {
  QFETCH(uint, color);
  QFETCH(QColor, drawn);
  QCOMPARE(QColorOf(color), drawn);
}

void TestAbrakHelpers::failedHelperIsLogged() {
  QCOMPARE(GradientColor(0x112233, 0x445566, std::numeric_limits<float>::quiet_NaN()), TColor(0x112233));
  QFile f(AbrakLogFileName(ErrorChannel().Now()));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(QString::fromUtf8(f.readAll()),
           QStringLiteral("abrak ERROR 2024.03.05 08:00:00:000 proc: GradientColor A(z) nan érték nem "
                          "kerekíthető egész számra\r\n"));
}

QTEST_GUILESS_MAIN(TestAbrakHelpers)
#include "tst_abrakhelpers.moc"
