// The colours of a value on a colour schema: the stops below and above the range, the blend of the
// neighbouring base colours between the change-over points, an empty range, and the list that
// finds a schema by its ID and takes the rows of the ColorSchema table.
#include "ColorSchema.h"

#include "MemTable.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace tarvindo;

namespace {

// Stop colours of the back family: below the range 0x000001, above it 0x0000FE, base colour 1
// black, 2 red 200, 3 green 200. The other families carry the same stops, each channel turned one
// byte further, so that a family mixed up with another shows.
TColorSchema Schema(int maxColor, std::initializer_list<float> exchange) {
  TColorSchema s;
  s.ID = 7;
  s.MaxColor = maxColor;
  const std::array<TColor, 4> stops = {0x000001, 0x000000, 0x0000C8, 0x00C800};
  for (std::size_t f = 0; f < 4; ++f) {
    auto turned = [f](TColor c) { return TColor(((c << (8 * f)) | (c >> (24 - 8 * f))) & 0xFFFFFF); };
    s.Colors[f][0] = turned(stops[0]);
    s.Colors[f][11] = turned(0x0000FE);
    for (std::size_t n = 1; n <= 3; ++n)
      s.Colors[f][n] = turned(stops[n]);
  }
  std::size_t k = 1;
  for (const float e : exchange)
    s.Exchange[k++] = e;
  s.Exchange[9] = 100;
  return s;
}

TTableDef ColorSchemaDef() {
  TTableDef def;
  def.name = QStringLiteral("ColorSchema");
  def.fields << TFieldDef::Make(QStringLiteral("ID"), TFieldType::Integer);
  for (const char *family : {"Back", "BackTwo", "Font", "ForeTwo"})
    for (int n = 0; n < 12; ++n)
      def.fields << TFieldDef::Make(QString::fromLatin1(family) + QString::number(n), TFieldType::Integer);
  def.fields << TFieldDef::Make(QStringLiteral("MaxColors"), TFieldType::Integer);
  for (int k = 1; k <= 8; ++k)
    def.fields << TFieldDef::Make(QStringLiteral("Exchange%1").arg(k), TFieldType::Float);
  return def;
}

} // namespace

class TestColorSchema : public QObject {
  Q_OBJECT

 private slots:
  void colorOfValue_data();
  void colorOfValue();
  void unknownSchemaAndFamily();
  void listTakesTheRows();
};

void TestColorSchema::colorOfValue_data() {
  QTest::addColumn<int>("maxColor");
  QTest::addColumn<QList<float>>("exchange");
  QTest::addColumn<float>("min");
  QTest::addColumn<float>("max");
  QTest::addColumn<float>("value");
  QTest::addColumn<uint>("back");

  const QList<float> two{100};
  const QList<float> three{75, 100};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  QTest::newRow("below the range: stop 0") << 2 << two << 0.f << 100.f << -0.5f << 0x000001u;
  QTest::newRow("0 % is inside: base colour 1") << 2 << two << 0.f << 100.f << 0.f << 0x000000u;
  QTest::newRow("two colours at 50 %: halfway") << 2 << two << 0.f << 100.f << 50.f << 0x000064u;
  QTest::newRow("100 % is inside: the upper base colour") << 2 << two << 0.f << 100.f << 100.f << 0x0000C8u;
  QTest::newRow("above the range: stop 11") << 2 << two << 0.f << 100.f << 100.5f << 0x0000FEu;
  QTest::newRow("at the switch point: base colour 2") << 3 << three << 0.f << 100.f << 75.f << 0x0000C8u;
  QTest::newRow("just past the switch point: from 2 into 3")
      << 3 << three << 0.f << 100.f << 75.1f << 0x0001C7u;
  QTest::newRow("between 3's points") << 3 << three << 0.f << 100.f << 87.5f << 0x006464u;
  QTest::newRow("a range of its own: 20 in 10 .. 30") << 2 << two << 10.f << 30.f << 20.f << 0x000064u;
  QTest::newRow("an inverted range counts from the minimum") << 2 << two << 100.f << 0.f << 25.f << 0x000096u;
  QTest::newRow("two points at one place: the lower stop")
      << 3 << QList<float>{0, 100} << 0.f << 100.f << 0.f << 0x000000u;
  QTest::newRow("points ending below 100: the last base colour above them")
      << 3 << QList<float>{30, 60} << 0.f << 100.f << 80.f << 0x00C800u;
  QTest::newRow("maximum equal to minimum, value above: stop 11")
      << 2 << two << 5.f << 5.f << 6.f << 0x0000FEu;
  QTest::newRow("maximum equal to minimum, value on it: stop 0")
      << 2 << two << 5.f << 5.f << 5.f << 0x000001u;
  QTest::newRow("maximum equal to minimum, value below: stop 0")
      << 2 << two << 5.f << 5.f << 4.f << 0x000001u;
  QTest::newRow("a NaN value: stop 0") << 2 << two << 0.f << 100.f << nan << 0x000001u;
  QTest::newRow("an infinite maximum: p is 0")
      << 2 << two << 0.f << std::numeric_limits<float>::infinity() << 50.f << 0x000000u;
}

// The back colour of the value, and the same place in every family: GetColor of each family is the
// matching element of GetColorArray.
void TestColorSchema::colorOfValue() {
  QFETCH(int, maxColor);
  QFETCH(QList<float>, exchange);
  QFETCH(float, min);
  QFETCH(float, max);
  QFETCH(float, value);
  QFETCH(uint, back);
  TColorSchema s = Schema(maxColor, {});
  for (int k = 0; k < exchange.size(); ++k)
    s.Exchange[std::size_t(k + 1)] = exchange[k];
  const TMyColorArray colors = s.GetColorArray(min, max, value);
  QCOMPARE(uint(colors[0]), back);
  for (int family = 1; family <= 4; ++family) {
    const TColor expected =
        TColor(((back << (8 * (family - 1))) | (back >> (24 - 8 * (family - 1)))) & 0xFFFFFF);
    QCOMPARE(uint(colors[std::size_t(family - 1)]), uint(expected));
    QCOMPARE(uint(s.GetColor(min, max, value, family)), uint(expected));
  }
}

void TestColorSchema::unknownSchemaAndFamily() {
  TColorSchemaList list;
  list.Append(Schema(2, {100}));
  const TMyColorArray none = list.GetColorArray(8, 0, 100, 50);
  for (const TColor c : none)
    QCOMPARE(uint(c), 0x1FFFFFFFu);
  QCOMPARE(uint(list.GetColor(8, 0, 100, 50, 1)), 0x1FFFFFFFu);
  QCOMPARE(uint(list.GetColor(7, 0, 100, 50, 1)), 0x000064u);
  QCOMPARE(uint(list.GetColor(7, 0, 100, 50, 0)), 0x1FFFFFFFu);
  QCOMPARE(uint(list.GetColor(7, 0, 100, 50, 5)), 0x1FFFFFFFu);
}

// Update takes a row no schema has as a new one and reloads one it has; empty columns give 0.
void TestColorSchema::listTakesTheRows() {
  TMemTable rows(ColorSchemaDef());
  rows.Open();
  rows.Append();
  rows.FieldByName("ID").SetAsInteger(3);
  rows.FieldByName("Back1").SetAsInteger(0x000000);
  rows.FieldByName("Back2").SetAsInteger(0x0000C8);
  rows.FieldByName("MaxColors").SetAsInteger(2);
  rows.FieldByName("Exchange1").SetAsFloat(100);
  rows.Post();
  TColorSchemaList list;
  list.Update(rows);
  QCOMPARE(list.Count(), 1);
  QCOMPARE(uint(list.GetColor(3, 0, 100, 50, 1)), 0x000064u);
  const TColorSchema &s = list.Items().front();
  QCOMPARE(s.MaxColor, 2);
  QCOMPARE(s.Exchange[0], 0.f);
  QCOMPARE(s.Exchange[1], 100.f);
  QCOMPARE(s.Exchange[2], 0.f);
  QCOMPARE(s.Exchange[9], 100.f);
  QCOMPARE(uint(s.Colors[2][5]), 0u);

  rows.Edit();
  rows.FieldByName("Back2").SetAsInteger(0x00C800);
  rows.Post();
  list.Update(rows);
  QCOMPARE(list.Count(), 1);
  QCOMPARE(uint(list.GetColor(3, 0, 100, 50, 1)), 0x006400u);
}

QTEST_MAIN(TestColorSchema)
#include "tst_colorschema.moc"
