// The builder of kind '2': pipes, arc pipes, lamps and shapes with their columns, the expressions
// evaluated once, the repair of old shape rows and the size rule.
#include "ScreensRig.h"

#include "BlinkShape.h"
#include "Cso.h"
#include "Iv.h"
#include "Led.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Builds every page at 'zoom' percent (the rig starts at 100).
void BuildAt(TScreensRig &rig, double zoom) {
  if (zoom == 100.0)
    rig.screens.InsertMapControls(1, true);
  else
    rig.screens.SetZoom(zoom);
}

} // namespace

class TestShapeBuilders : public QObject {
  Q_OBJECT

 private slots:
  void kindsAndCommonSteps_data();
  void kindsAndCommonSteps();
  void arcDirection_data();
  void arcDirection();
  void arcWithWidth_data();
  void arcWithWidth();
  void lampFontSize_data();
  void lampFontSize();
  void lampColumns();
  void shapeColumns();
  void shapeDefaults_data();
  void shapeDefaults();
  void oldShapeRowRepairedOnce();
  void polygon();
  void sizeRule_data();
  void sizeRule();
  void sizeFailureIgnored();
};

void TestShapeBuilders::kindsAndCommonSteps_data() {
  QTest::addColumn<int>("displayContent");
  QTest::addColumn<QString>("className");
  QTest::addColumn<QString>("prefix");
  QTest::newRow("pipe") << 101 << "tarvindo::TCso"
                        << "Cso";
  QTest::newRow("arc pipe") << 102 << "tarvindo::TIv"
                            << "Iv";
  QTest::newRow("arc pipe with width") << 105 << "tarvindo::TIv"
                                       << "Iv";
  QTest::newRow("lamp") << 103 << "tarvindo::TLed"
                        << "LED";
  QTest::newRow("ellipse") << 1 << "tarvindo::TBlinkShape"
                           << "Alakzat";
}

// Every kind is named, registered with its info text, given the hand cursor and its position.
void TestShapeBuilders::kindsAndCommonSteps() {
  QFETCH(int, displayContent);
  QFETCH(QString, className);
  QFETCH(QString, prefix);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", displayContent},
                                      {"ClickOperation", 2},
                                      {"CaptionValue", "1+1"},
                                      {"Width", 40},
                                      {"Height", 40}});
  rig.screens.InsertMapControls(1, true);
  QWidget *object = rig.Object<QWidget>(map, id);
  QVERIFY(object);
  QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
  QCOMPARE(object->objectName(), QStringLiteral("%1_%2_%3").arg(prefix).arg(map).arg(id));
  QCOMPARE(object->pos(), QPoint(10, 20));
  QCOMPARE(object->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(rig.mapControls.FindID(id)->Info, QStringLiteral("X:10 Y:20\r\n1+1"));
  QCOMPARE(rig.reports, QStringList());
}

void TestShapeBuilders::arcDirection_data() {
  QTest::addColumn<QString>("rotating");
  QTest::addColumn<int>("irany");
  QTest::newRow("370: remainder 10") << "370" << int(BalrolLe);
  QTest::newRow("45") << "45" << int(BalrolLe);
  QTest::newRow("46") << "46" << int(BalrolFel);
  QTest::newRow("135") << "135" << int(BalrolFel);
  QTest::newRow("180") << "180" << int(JobbrolFel);
  QTest::newRow("226") << "226" << int(JobbrolLe);
  QTest::newRow("300") << "300" << int(JobbrolLe);
  QTest::newRow("316") << "316" << int(BalrolLe);
  QTest::newRow("-90 leaves it") << "-90" << int(BalrolLe);
  QTest::newRow("-270 leaves it") << "-270" << int(BalrolLe);
}

void TestShapeBuilders::arcDirection() {
  QFETCH(QString, rotating);
  QFETCH(int, irany);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", 102}, {"Rotating", rotating}, {"ControlType2", 3}});
  rig.screens.InsertMapControls(1, true);
  auto *arc = rig.Object<TIv>(map, id);
  QVERIFY(arc);
  QCOMPARE(int(arc->Irany()), irany);
  QCOMPARE(arc->CsoSzelesseg(), 0);
}

void TestShapeBuilders::arcWithWidth_data() {
  QTest::addColumn<QString>("sebesseg");
  QTest::addColumn<double>("zoom");
  QTest::addColumn<bool>("karima");
  QTest::addColumn<int>("type2");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("irany");
  QTest::newRow("7 at 150 %: 10.5 to even") << "7" << 150.0 << false << 3 << 10 << int(JobbrolFel);
  QTest::newRow("rounded before the zoom") << "7.5" << 150.0 << true << 7 << 12 << int(LentrolBalraFel);
  QTest::newRow("a direction it has not") << "4" << 100.0 << false << 8 << 4 << int(BalrolLe);
}

void TestShapeBuilders::arcWithWidth() {
  QFETCH(QString, sebesseg);
  QFETCH(double, zoom);
  QFETCH(bool, karima);
  QFETCH(int, type2);
  QFETCH(int, width);
  QFETCH(int, irany);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", 105},
                                      {"Sebesseg", sebesseg},
                                      {"Karima", karima},
                                      {"ControlType2", type2},
                                      {"Rotating", "180"},
                                      {"Width", 60},
                                      {"Height", 40}});
  BuildAt(rig, zoom);
  auto *arc = rig.Object<TIv>(map, id);
  QVERIFY(arc);
  QCOMPARE(arc->CsoSzelesseg(), width);
  QCOMPARE(arc->IvNelkul(), karima);
  QCOMPARE(int(arc->Irany()), irany);
}

void TestShapeBuilders::lampFontSize_data() {
  QTest::addColumn<QVariant>("fontSize");
  QTest::addColumn<int>("height");
  QTest::addColumn<double>("zoom");
  QTest::addColumn<int>("size");
  QTest::newRow("a third of 30") << QVariant() << 30 << 100.0 << 10;
  QTest::newRow("a third of 31") << QVariant() << 31 << 100.0 << 10;
  QTest::newRow("a third of 30 at 150 %") << QVariant() << 30 << 150.0 << 15;
  QTest::newRow("its own at 150 %") << QVariant(12) << 30 << 150.0 << 18;
}

void TestShapeBuilders::lampFontSize() {
  QFETCH(QVariant, fontSize);
  QFETCH(int, height);
  QFETCH(double, zoom);
  QFETCH(int, size);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", 103}, {"FontSize", fontSize}, {"Height", height}});
  BuildAt(rig, zoom);
  auto *lamp = rig.Object<TLed>(map, id);
  QVERIFY(lamp);
  QCOMPARE(lamp->Font().Size, size);
}

void TestShapeBuilders::lampColumns() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", 103},
                                      {"FontName", "Arial"},
                                      {"Italic", 1},
                                      {"Fejlec", "M1"},
                                      {"ControlType2", 3},
                                      {"Rotation", "40+5"},
                                      {"Color1", 0x111111},
                                      {"Color2", 0x222222},
                                      {"Color3", 0x333333},
                                      {"Transparent", 1},
                                      {"Xpoz", 100},
                                      {"YPoz", 50},
                                      {"Width", 30},
                                      {"Height", 30}});
  const int plain = rig.AddControl(map, {{"DisplayContent", 103}, {"ControlType2", 12}});
  rig.screens.InsertMapControls(1, true);
  auto *lamp = rig.Object<TLed>(map, id);
  QVERIFY(lamp);
  QCOMPARE(lamp->Font().Name, QStringLiteral("Arial"));
  QVERIFY(lamp->Font().Italic);
  QCOMPARE(lamp->Szam(), QStringLiteral("M1"));
  QCOMPARE(lamp->Shape(), tst_Triangle);
  QCOMPARE(lamp->Rotation(), 45);
  QCOMPARE(lamp->Color(), TColor(0x111111));
  QCOMPARE(lamp->Color_Light(), TColor(0x222222));
  QCOMPARE(lamp->AbraColor(), TColor(0x333333));
  QVERIFY(lamp->Transparent());
  QCOMPARE(lamp->geometry(), QRect(100, 50, 30, 30));
  // The origin is where the row places the lamp, not where it was turned before it was placed.
  QCOMPARE(QRect(lamp->OriginLeft, lamp->OriginTop, lamp->OriginWidth, lamp->OriginHeight),
           QRect(100, 50, 30, 30));

  auto *defaults = rig.Object<TLed>(map, plain);
  QCOMPARE(defaults->Shape(), tst_Circle);
  QCOMPARE(defaults->AbraColor(), TColor(0x004000));
}

void TestShapeBuilders::shapeColumns() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", 2},
                                      {"Transparent", 1},
                                      {"NoFrame", 1},
                                      {"YIncrement", 3.0},
                                      {"Rotating", "15*2"},
                                      {"CaptionValue", "55"},
                                      {"Color1", 0x111111},
                                      {"Color2", 0x222222},
                                      {"Color3", 0x333333},
                                      {"XIncrement", 0.5},
                                      {"Width", 40},
                                      {"Height", 40}});
  const int plain = rig.AddControl(map, {{"DisplayContent", 0}});
  rig.screens.InsertMapControls(1, true);
  auto *shape = rig.Object<TBlinkShape>(map, id);
  QVERIFY(shape);
  QCOMPARE(shape->Shape(), tst_RoundRectangle);
  QVERIFY(shape->Transparent());
  QVERIFY(shape->NoFrame());
  QCOMPARE(shape->FrameWidth(), 3);
  QCOMPARE(shape->Rotation(), 30);
  QCOMPARE(shape->FillRatio(), 55);
  QCOMPARE(shape->AbraColor(), TColor(0x111111));
  QCOMPARE(shape->FrameColor(), TColor(0x222222));
  QCOMPARE(shape->ToColor(), TColor(0x333333));
  QCOMPARE(shape->Zoom(), 0.5);
  // Turned about the origin the row gave it.
  QCOMPARE(QRect(shape->OriginLeft, shape->OriginTop, shape->OriginWidth, shape->OriginHeight),
           QRect(10, 20, 40, 40));

  auto *defaults = rig.Object<TBlinkShape>(map, plain);
  QCOMPARE(defaults->FrameWidth(), 1);
  QCOMPARE(defaults->FillRatio(), 100);
  QCOMPARE(defaults->AbraColor(), TColor(0x008000));
  QCOMPARE(defaults->Rotation(), 0);
}

void TestShapeBuilders::shapeDefaults_data() {
  QTest::addColumn<QVariant>("alignment");
  QTest::addColumn<QString>("sebesseg");
  QTest::addColumn<int>("mode");
  QTest::addColumn<int>("radius");
  QTest::newRow("both empty") << QVariant() << "" << 4 << 30;
  QTest::newRow("both given") << QVariant(2) << "12" << 2 << 12;
  QTest::newRow("mode 0, radius rounded") << QVariant(0) << "12.5" << 0 << 12;
  QTest::newRow("radius that does not evaluate") << QVariant() << "1+" << 4 << 30;
  QTest::newRow("radius of an unknown variable") << QVariant() << "Ismeretlen*2" << 4 << 30;
}

void TestShapeBuilders::shapeDefaults() {
  QFETCH(QVariant, alignment);
  QFETCH(QString, sebesseg);
  QFETCH(int, mode);
  QFETCH(int, radius);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id =
      rig.AddControl(map, {{"DisplayContent", 2}, {"Alignment", alignment}, {"Sebesseg", sebesseg}});
  rig.screens.InsertMapControls(1, true);
  auto *shape = rig.Object<TBlinkShape>(map, id);
  QVERIFY(shape);
  QCOMPARE(shape->GradientMode(), mode);
  QCOMPARE(shape->Radius(), radius);
}

// A row of old keeps the rotation in Rotation: it moves to Rotating once and for good.
void TestShapeBuilders::oldShapeRowRepairedOnce() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", 0}, {"Rotation", "20+25"}});
  rig.mapTables.push_back(rig.screens.CreateMapTable(map));
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(rig.Column(id, QStringLiteral("Rotating")).toString(), QStringLiteral("20+25"));
  QVERIFY(rig.Column(id, QStringLiteral("Rotation")).isNull());
  QCOMPARE(rig.Object<TBlinkShape>(map, id)->Rotation(), 45);
  // The refresh's copy of the row has it too.
  TMapTable &table = *rig.mapTables.front();
  const TTableDef &def = table.Table().TableDef();
  QCOMPARE(table.Record(table.IndexOfID(id))[def.IndexOf(QStringLiteral("Rotating"))].toString(),
           QStringLiteral("20+25"));

  // With Rotating set, Rotation is left alone.
  rig.dm.Connection.Exec(QStringLiteral("UPDATE Controls SET Rotation='10' WHERE ID=?"), {id});
  rig.screens.SetZoom(150);
  QCOMPARE(rig.Column(id, QStringLiteral("Rotating")).toString(), QStringLiteral("20+25"));
  QCOMPARE(rig.Column(id, QStringLiteral("Rotation")).toString(), QStringLiteral("10"));
}

// A polygon's points come from Files; a pair that is not integers fails the row.
void TestShapeBuilders::polygon() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int points =
      rig.AddControl(map, {{"DisplayContent", 6}, {"Files", "10,20;130,40;"}, {"Width", QVariant()}});
  const int none = rig.AddControl(map, {{"DisplayContent", 6}, {"Files", ""}});
  const int bad = rig.AddControl(map, {{"DisplayContent", 6}, {"Files", "1,x;"}});
  rig.screens.InsertMapControls(1, true);
  auto *polygon = rig.Object<TBlinkShape>(map, points);
  QVERIFY(polygon);
  QCOMPARE(polygon->PolygonPoints(), (QList<QPoint>{{10, 20}, {130, 40}}));
  // It grew to hold its points, and the row took that size.
  QCOMPARE(rig.Column(points, QStringLiteral("Width")).toInt(), 130);
  QCOMPARE(rig.Object<TBlinkShape>(map, none)->PolygonPoints(),
           (QList<QPoint>{{30, 0}, {0, 100}, {100, 100}, {70, 0}}));
  QCOMPARE(rig.reports, QStringList{QStringLiteral("Hiba a térképre helyezéskor. Map: Egy ID:%1").arg(bad)});
  QCOMPARE(rig.mapControls.FindID(bad), nullptr);
}

void TestShapeBuilders::sizeRule_data() {
  QTest::addColumn<int>("displayContent");
  QTest::addColumn<QVariant>("width");
  QTest::newRow("shape, 0") << 3 << QVariant(0);
  QTest::newRow("shape, negative") << 3 << QVariant(-5);
  QTest::newRow("shape, empty") << 3 << QVariant();
  QTest::newRow("pipe, 0") << 101 << QVariant(0);
  QTest::newRow("lamp, 0") << 103 << QVariant(0);
  QTest::newRow("arc pipe, 0") << 105 << QVariant(0);
}

// A Width that is empty or at most 0 is stored back with the object's own size.
void TestShapeBuilders::sizeRule() {
  QFETCH(int, displayContent);
  QFETCH(QVariant, width);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", displayContent}, {"Width", width}, {"Height", 7}});
  rig.screens.SetZoom(200);
  QWidget *object = rig.Object<QWidget>(map, id);
  QVERIFY(object);
  QVERIFY(object->width() > 7);
  QCOMPARE(rig.Column(id, QStringLiteral("Width")).toInt(), qRound(object->width() / 2.0));
  QCOMPARE(rig.Column(id, QStringLiteral("Height")).toInt(), qRound(object->height() / 2.0));
}

// A size no screen can hold is left out: the object keeps its position and its own size, and is
// registered without a report.
void TestShapeBuilders::sizeFailureIgnored() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"DisplayContent", 0}, {"Width", 2000000000}, {"Height", 10}});
  rig.screens.SetZoom(150);
  auto *shape = rig.Object<TBlinkShape>(map, id);
  QVERIFY(shape);
  QCOMPARE(shape->pos(), QPoint(15, 30));
  QVERIFY(shape->width() < 1000);
  QVERIFY(rig.mapControls.FindID(id));
  QCOMPARE(rig.reports, QStringList());
  QCOMPARE(rig.Column(id, QStringLiteral("Width")).toInt(), 2000000000);
}

QTEST_MAIN(TestShapeBuilders)
#include "tst_shapebuilders.moc"
