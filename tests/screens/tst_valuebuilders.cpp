// The builders of kinds '4' to '7': value displays, bar graphs, pictures and gauges with their
// columns, the expressions evaluated once, their sizes and handlers.
#include "ScreensRig.h"

#include "BarGraph.h"
#include "BlinkGauge.h"
#include "BlinkImage.h"
#include "BlinkText.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A row of 'kind' 60 × 40 at 10, 20 with 'columns' over it; its ID.
int AddKind(TScreensRig &rig, int map, const char *kind, const QVariantMap &columns = {}) {
  // These defaults give every row a full size, so a test names only the columns it is about. At
  // zoom 150 the 60 × 40 become 90 × 60.
  QVariantMap all{{"ControlType", kind}, {"Width", 60}, {"Height", 40}};
  // Inserting under a key that is already there replaces its value, so the caller's columns win
  // over the defaults. Passing {"Width", QVariant()} therefore clears the 60 and leaves the row
  // without a width, which the size tests depend on.
  for (auto c = columns.begin(); c != columns.end(); ++c)
    all.insert(c.key(), c.value());
  return rig.AddControl(map, all);
}

// A picture file of one colour and size; its path.
QString WritePicture(const QTemporaryDir &dir, const QString &name, QColor color, QSize size) {
  // The format has no alpha channel, so each pixel is opaque. A new QImage holds undefined pixels
  // until it is filled, so the fill has to come before the save.
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  const QString path = dir.filePath(name);
  // PNG is lossless, so a test can compare a loaded pixel with exactly the colour written here. A
  // failed save ends the whole run, because the checks that follow would otherwise fail for a
  // reason unrelated to the builders.
  if (!image.save(path, "PNG"))
    qFatal("the picture was not written");
  return path;
}

// The handlers that ran once the events handled so far are done.
QStringList Handled(TScreensRig &rig) {
  // Handlers that are put off until their event is finished run from the event loop, so one round
  // of it is needed before the list is read. Called inside a QTRY macro, this function runs again
  // on each retry and so keeps the loop turning.
  QCoreApplication::processEvents();
  return rig.screens.handled;
}

} // namespace

// Each slot sets up its own rig, and a slot with a matching _data function runs once per row with
// a new rig each time, so no controls, reports or handled names carry over between cases. The
// usual path is to add a map, add control rows, let the screens build them, then look the objects
// up by map and ID.
class TestValueBuilders : public QObject {
  Q_OBJECT

 private slots:
  void kindsAndCommonSteps_data();
  void kindsAndCommonSteps();

  void valueAlignment_data();
  void valueAlignment();
  void valueColumns();
  void valueRadius_data();
  void valueRadius();
  void valueDefaultSize_data();
  void valueDefaultSize();
  void valueHandlers();

  void barGraphRange_data();
  void barGraphRange();
  void sectorLimitsUnrounded();
  void sectorColors_data();
  void sectorColors();
  void barGraphHorizontal_data();
  void barGraphHorizontal();
  void barGraphColumns();
  void reverseText_data();
  void reverseText();
  void barHandlers_data();
  void barHandlers();
  void gaugeColumns();

  void pictureMove_data();
  void pictureMove();
  void pictureTransparentColors();
  void pictureSize_data();
  void pictureSize();
  void pictureFlow_data();
  void pictureFlow();
  void pictureRotationAndSpeed_data();
  void pictureRotationAndSpeed();
  void pictureGuardSkipsTheRest();
  void pictureThatCannotBeRead();
  void expressionLabels_data();
  void expressionLabels();
};

void TestValueBuilders::kindsAndCommonSteps_data() {
  // The kind is the text put into ControlType, the class name is compared with the meta-object of
  // what was built, and the prefix is the first part of the object name.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("className");
  QTest::addColumn<QString>("prefix");
  QTest::newRow("value display") << "4"
                                 << "tarvindo::TBlinkText"
                                 << "Value";
  QTest::newRow("bar graph") << "5"
                             << "tarvindo::TBarGraph"
                             << "BarGraph";
  QTest::newRow("picture") << "6"
                           << "tarvindo::TBlinkImage"
                           << "Image";
  QTest::newRow("gauge") << "7"
                         << "tarvindo::TBlinkGauge"
                         << "Gauge";
}

// Every kind is named, placed with its origin, registered with its info text and variable, and
// given the hand cursor.
void TestValueBuilders::kindsAndCommonSteps() {
  QFETCH(QString, kind);
  QFETCH(QString, className);
  QFETCH(QString, prefix);
  TScreensRig rig;
  rig.OwnBuilders();
  const int varId = rig.AddVar(QStringLiteral("B"), QStringLiteral("Szint"));
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // Width and Height are both 60 because a gauge keeps itself square; with the default 60 × 40 the
  // one expected rectangle could not hold for all four kinds. ReadOnly is set because a writable
  // bar graph or gauge shows no hand cursor even with a ClickOperation.
  const int id = AddKind(
      rig, map, kind.toLatin1().constData(),
      {{"ClickOperation", 1}, {"CaptionValue", "B.Szint"}, {"ReadOnly", 1}, {"Width", 60}, {"Height", 60}});
  // The object is looked up straight after the zoom is set, without a separate InsertMapControls
  // call. At 150 % the position 10, 20 becomes 15, 30 and the size 60 × 60 becomes 90 × 90.
  rig.screens.SetZoom(150);
  auto *object = rig.Object<TAbra>(map, id);
  // QVERIFY returns from the test when it fails, so the lines below can use the pointer without a
  // further check.
  QVERIFY(object);
  QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
  QCOMPARE(object->objectName(), QStringLiteral("%1_%2_%3").arg(prefix).arg(map).arg(id));
  QCOMPARE(object->geometry(), QRect(15, 30, 90, 90));
  QVERIFY(object->OriginOk);
  // The origin holds the zoomed rectangle, the same numbers as the geometry, and not the unscaled
  // numbers of the row.
  QCOMPARE(QRect(object->OriginLeft, object->OriginTop, object->OriginWidth, object->OriginHeight),
           QRect(15, 30, 90, 90));
  QCOMPARE(object->cursor().shape(), Qt::PointingHandCursor);
  const TMapControl *entry = rig.mapControls.FindID(id);
  QVERIFY(entry);
  QCOMPARE(entry->VarID, varId);
  // The info text keeps the row's own position: X:10 Y:20 although the object now stands at 15,
  // 30. The expression and the variable's own info text follow it on the second line.
  QCOMPARE(entry->Info, QStringLiteral("X:10 Y:20\r\nB.Szint") + rig.vars.GetVarByID(varId)->Info());
  QCOMPARE(rig.reports, QStringList());
}

// --- Value display ------------------------------------------------------------------------------------

void TestValueBuilders::valueAlignment_data() {
  // The column is a QVariant and not an int so that one case can pass a null value, which an int
  // column could not tell from 0.
  QTest::addColumn<QVariant>("textAlignment");
  QTest::addColumn<int>("value");
  QTest::addColumn<int>("header");
  // The upper hexadecimal digit places the value and the lower one the header, with 1 for left, 2
  // for centre and 3 for right. In 0x31 the 3 puts the value right and the 1 puts the header left.
  QTest::newRow("0x31: value right, header left")
      << QVariant(0x31) << int(taRightJustify) << int(taLeftJustify);
  QTest::newRow("0: both centred") << QVariant(0) << int(taCenter) << int(taCenter);
  QTest::newRow("empty: both centred") << QVariant() << int(taCenter) << int(taCenter);
  QTest::newRow("0x12: value left, header centred") << QVariant(0x12) << int(taLeftJustify) << int(taCenter);
  QTest::newRow("0x23: value centred, header right")
      << QVariant(0x23) << int(taCenter) << int(taRightJustify);
  // Neither 4 nor F is one of the three known digits, so both parts fall back to the centre
  // instead of failing the row.
  QTest::newRow("0x4F: neither a side") << QVariant(0x4F) << int(taCenter) << int(taCenter);
  // Bits above the lowest eight are ignored: 0x133 counts as 0x33, which puts both parts right.
  QTest::newRow("0x133: the high bits alone")
      << QVariant(0x133) << int(taRightJustify) << int(taRightJustify);
}

void TestValueBuilders::valueAlignment() {
  QFETCH(QVariant, textAlignment);
  QFETCH(int, value);
  QFETCH(int, header);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, "4", {{"TextAlignment", textAlignment}});
  rig.screens.InsertMapControls(1, true);
  auto *display = rig.Object<TBlinkText>(map, id);
  QVERIFY(display);
  QCOMPARE(int(display->CaptionAlignment()), value);
  QCOMPARE(int(display->FejlecAlignment()), header);
}

void TestValueBuilders::valueColumns() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // Each column gets a value of its own, so that two columns swapped in the builder show up as a
  // failure. The column names do not always match the properties: Sebesseg arrives as the radius
  // and Alignment as the gradient mode.
  const int id = AddKind(rig, map, "4",
                         {{"Sebesseg", "12"},
                          {"Alignment", 3},
                          {"FontName", "Arial"},
                          {"FontSize", 10},
                          {"Font2Size", 7},
                          {"NoFrame", 1},
                          {"Bold", 1},
                          {"Italic", 1},
                          {"DisplayContent", 2},
                          {"Transparent", 1},
                          {"Caption", "---"},
                          {"Color1", 0x111111},
                          {"Color2", 0x222222},
                          {"Color3", 0x333333}});
  // This second row leaves the fonts and colours empty to show what an unset column does. Its
  // DisplayContent of 12 gives a plain rectangle, where the 2 of the first row gives a rounded
  // one.
  const int plain = AddKind(rig, map, "4", {{"DisplayContent", 12}});
  rig.screens.SetZoom(150);
  auto *display = rig.Object<TBlinkText>(map, id);
  QVERIFY(display);
  QCOMPARE(display->Radius(), 12);
  QCOMPARE(display->GradientMode(), 3);
  QCOMPARE(display->Font().Name, QStringLiteral("Arial"));
  // Font sizes follow the zoom: 10 × 1.5 is 15. The header font below has 7 × 1.5 = 10.5 and ends
  // up at 10, not 11. The radius of 12 is not scaled.
  QCOMPARE(display->Font().Size, 15);
  QVERIFY(display->Font().Bold && display->Font().Italic);
  QCOMPARE(display->FejlecFont().Size, 10);
  QVERIFY(display->NoFrame());
  QCOMPARE(display->Shape(), tst_RoundRectangle);
  QVERIFY(display->Transparent());
  QCOMPARE(display->Caption(), QStringLiteral("---"));
  // The three colours go to different places: Color1 is the display's own colour, Color2 the text
  // colour and Color3 the second colour, ToColor.
  QCOMPARE(display->AbraColor(), TColor(0x111111));
  QCOMPARE(display->ToColor(), TColor(0x333333));
  QCOMPARE(display->Font().Color, TColor(0x222222));

  auto *defaults = rig.Object<TBlinkText>(map, plain);
  // The expected values are read from a newly made display instead of being written out, so the
  // checks say that an empty column leaves the class default alone and keep holding if that
  // default changes.
  const TBlinkText fresh;
  QCOMPARE(defaults->Shape(), tst_Rectangle);
  QCOMPARE(defaults->Radius(), 30);
  QCOMPARE(defaults->FejlecFont().Size, fresh.FejlecFont().Size);
  QCOMPARE(defaults->AbraColor(), fresh.AbraColor());
  QCOMPARE(defaults->ToColor(), fresh.ToColor());
  QCOMPARE(defaults->Font().Color, fresh.Font().Color);
  QCOMPARE(defaults->cursor().shape(), Qt::ArrowCursor);
}

// A radius of -1 is only a marker in this table: it tells the test that the row must fail to
// build. An empty text is not a failure and gives 30.
void TestValueBuilders::valueRadius_data() {
  QTest::addColumn<QString>("sebesseg");
  QTest::addColumn<int>("radius");
  QTest::newRow("empty") << "" << 30;
  QTest::newRow("integer") << "8" << 8;
  QTest::newRow("no integer fails the row") << "8.5" << -1;
  QTest::newRow("an expression fails the row") << "Szint" << -1;
}

void TestValueBuilders::valueRadius() {
  QFETCH(QString, sebesseg);
  QFETCH(int, radius);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, "4", {{"Sebesseg", sebesseg}});
  rig.screens.InsertMapControls(1, true);
  // A row that fails is reported once, with the map's name and the control's ID, and is not left
  // in the register. The test has to return here, since there is no display whose radius could be
  // read.
  if (radius < 0) {
    QCOMPARE(rig.reports, QStringList{QStringLiteral("Hiba a térképre helyezéskor. Map: Egy ID:%1").arg(id)});
    QCOMPARE(rig.mapControls.FindID(id), nullptr);
    return;
  }
  QCOMPARE(rig.Object<TBlinkText>(map, id)->Radius(), radius);
}

void TestValueBuilders::valueDefaultSize_data() {
  QTest::addColumn<QSize>("own");
  QTest::addColumn<QVariant>("width");
  QTest::addColumn<QSize>("shown");
  QTest::addColumn<QSize>("stored");
  // At zoom 200 the width 40 is raised to 64 and the height 20 to 23, each on its own. Stored
  // values are halved and rounded: 64 gives 32, and 23 gives 11.5, which becomes 12.
  QTest::newRow("40 x 20 raised") << QSize(40, 20) << QVariant() << QSize(64, 23) << QSize(32, 12);
  // This case and the next one mark the edge for the width: 50 stays as it is, while 49 is raised
  // to 64. A height of 23 is already large enough.
  QTest::newRow("50 x 23 kept") << QSize(50, 23) << QVariant() << QSize(50, 23) << QSize(25, 12);
  QTest::newRow("49 x 30: the width") << QSize(49, 30) << QVariant() << QSize(64, 30) << QSize(32, 15);
  // With a Width the object's own size plays no part: 30 × 8 doubled is 60 × 16. The 16 stays
  // although it is below 23, so the raising does not apply to sizes that come from the row.
  QTest::newRow("with a Width: the row's") << QSize(40, 20) << QVariant(30) << QSize(60, 16) << QSize(30, 8);
}

// Without a Width a small size is raised first, then stored divided by the zoom.
void TestValueBuilders::valueDefaultSize() {
  QFETCH(QSize, own);
  QFETCH(QVariant, width);
  QFETCH(QSize, shown);
  QFETCH(QSize, stored);
  TScreensRig rig;
  // The zoom is set before any map or control exists. This test builds nothing through the
  // screens; it calls the placing step directly with a display whose size it chose itself.
  rig.screens.SetZoom(200);
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // The Height of 8 is there in every case, including those without a Width. The expected sizes
  // show that it counts only together with a Width.
  const int id = AddKind(rig, map, "4", {{"Width", width}, {"Height", 8}});
  TControlRows row(&rig.dm.Connection);
  row.Load(QStringLiteral("select * from controls where id=?"), {id});
  QWidget page;
  TConstruction c(rig.screens, row, nullptr);
  c.Parent = &page;
  // The display is a local object with a local parent. It is declared after the page and so
  // destroyed first, which takes it off the page's child list; in the opposite order the page
  // would try to delete an object on the stack.
  TBlinkText value(&page);
  value.SetBounds(0, 0, own.width(), own.height());
  PlaceValueDisplay(c, &value);
  QCOMPARE(value.size(), shown);
  // The size is read back through the row's columns, not from the display, to prove that placing
  // also wrote it to the stored control.
  QCOMPARE(QSize(rig.Column(id, QStringLiteral("Width")).toInt(),
                 rig.Column(id, QStringLiteral("Height")).toInt()),
           stored);
}

// A click runs ValueClick and a double click ValueDblClickDblClick, each once the event is done.
void TestValueBuilders::valueHandlers() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, "4");
  rig.screens.InsertMapControls(1, true);
  auto *display = rig.Object<TBlinkText>(map, id);
  QVERIFY(display);
  const QString name = display->objectName();
  QTest::mouseClick(display, Qt::LeftButton);
  // The macro evaluates its expression again until it matches or time runs out, and each
  // evaluation handles waiting events. Comparing the whole list also proves that a single click
  // ran nothing but its own handler.
  QTRY_COMPARE(Handled(rig), QStringList{QStringLiteral("ValueClick ") + name});
  // The list is emptied so that the name from the first click cannot be mistaken for a result of
  // the double click. A simulated double click also contains an ordinary press and release, so the
  // next check asks whether the handler is in the list, not whether it is alone there.
  rig.screens.handled.clear();
  QTest::mouseDClick(display, Qt::LeftButton);
  QTRY_VERIFY(Handled(rig).contains(QStringLiteral("ValueDblClickDblClick ") + name));
}

// --- Bar graph and gauge ------------------------------------------------------------------------------

void TestValueBuilders::barGraphRange_data() {
  // The limits are given as texts because the columns hold expressions; the gauge case has 5*100
  // and expects 500.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("maximum");
  QTest::addColumn<QString>("minimum");
  QTest::addColumn<double>("max");
  QTest::addColumn<double>("min");
  QTest::newRow("20 to 100") << "5"
                             << "100"
                             << "20" << 100.0 << 20.0;
  QTest::newRow("above the default range") << "5"
                                           << "300"
                                           << "200" << 300.0 << 200.0;
  QTest::newRow("fractions unrounded") << "5"
                                       << "10.25"
                                       << "-2.5" << 10.25 << -2.5;
  // A minimum that is not below the maximum gives way: with a maximum of 10 and a minimum of 20,
  // the maximum stays and the minimum becomes 10 - 1 = 9.
  QTest::newRow("a minimum above the maximum") << "5"
                                               << "10"
                                               << "20" << 10.0 << 9.0;
  QTest::newRow("gauge above the default range") << "7"
                                                 << "5*100"
                                                 << "250" << 500.0 << 250.0;
}

// The maximum before the minimum, so that a range above the default one is taken whole.
void TestValueBuilders::barGraphRange() {
  QFETCH(QString, kind);
  QFETCH(QString, maximum);
  QFETCH(QString, minimum);
  QFETCH(double, max);
  QFETCH(double, min);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, kind.toLatin1().constData(),
                         {{"CaptionValueMax", maximum}, {"CaptionValueMin", minimum}});
  rig.screens.InsertMapControls(1, true);
  // A gauge can be looked up as a TBarGraph too, so the same accessors check both kinds.
  auto *bar = rig.Object<TBarGraph>(map, id);
  QVERIFY(bar);
  QCOMPARE(bar->Maximum(), max);
  QCOMPARE(bar->Minimum(), min);
  // Only the bar graph starts at 0; the gauge keeps its own value.
  QCOMPARE(bar->Position(), kind == QLatin1String("5") ? 0.0 : TBlinkGauge().Position());
}

void TestValueBuilders::sectorLimitsUnrounded() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // One set of columns serves both kinds. The expression 25/2*3 has to give 37.5; a whole-number
  // division would give 12 × 3 = 36, so the case also shows that the limits are worked out in
  // fractions.
  const QVariantMap sectors{{"CaptionValueMax", "100"},
                            {"SectorLoLo", "12.5"},
                            {"SectorLow", "25/2*3"},
                            {"SectorHi", "70.5"},
                            {"SectorHiHi", "99.75"}};
  const int bar = AddKind(rig, map, "5", sectors);
  const int gauge = AddKind(rig, map, "7", sectors);
  rig.screens.InsertMapControls(1, true);
  for (int id : {bar, gauge}) {
    auto *b = rig.Object<TBarGraph>(map, id);
    QVERIFY(b);
    QCOMPARE(b->Sector1(), 12.5);
    QCOMPARE(b->Sector2(), 37.5);
    QCOMPARE(b->Sector3(), 70.5);
    QCOMPARE(b->Sector4(), 99.75);
  }
}

void TestValueBuilders::sectorColors_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("given");
  QTest::addColumn<QList<TColor>>("colors");
  const TBarGraph bar;
  // These are the defaults of the bar graph class, and they are what an unset gauge is expected to
  // show. The two kinds treat empty columns differently: the bar graph takes them as 0, which is
  // black, and the gauge leaves its colours untouched.
  const QList<TColor> defaults{bar.Sector1Color(), bar.Sector2Color(), bar.Sector3Color(), bar.Sector4Color(),
                               bar.Sector5Color()};
  const QList<TColor> own{0x000011, 0x000022, 0x000033, 0x000044, 0x000055};
  QTest::newRow("bar graph, empty: black") << "5" << false << QList<TColor>{0, 0, 0, 0, 0};
  QTest::newRow("gauge, empty: its own") << "7" << false << defaults;
  QTest::newRow("bar graph, given") << "5" << true << own;
  QTest::newRow("gauge, given") << "7" << true << own;
}

void TestValueBuilders::sectorColors() {
  QFETCH(QString, kind);
  QFETCH(bool, given);
  QFETCH(QList<TColor>, colors);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  QVariantMap columns;
  // Without the flag the map stays empty, so the colour columns are not written at all and the row
  // keeps them unset.
  if (given)
    columns = {{"SectorColorLoLo", 0x11},
               {"SectorColorLow", 0x22},
               {"SectorColorMed", 0x33},
               {"SectorColorHi", 0x44},
               {"SectorColorHiHi", 0x55}};
  const int id = AddKind(rig, map, kind.toLatin1().constData(), columns);
  rig.screens.InsertMapControls(1, true);
  auto *bar = rig.Object<TBarGraph>(map, id);
  QVERIFY(bar);
  // The extra parentheses are needed: the preprocessor does not treat braces as a group and would
  // split the list at its commas into further macro arguments.
  QCOMPARE((QList<TColor>{bar->Sector1Color(), bar->Sector2Color(), bar->Sector3Color(), bar->Sector4Color(),
                          bar->Sector5Color()}),
           colors);
}

void TestValueBuilders::barGraphHorizontal_data() {
  QTest::addColumn<QVariant>("displayContent");
  QTest::addColumn<bool>("horizontal");
  // Only the value 1 lays the bar on its side. The case with 2 makes sure that the column is not
  // read as a plain yes or no.
  QTest::newRow("empty") << QVariant() << false;
  QTest::newRow("0") << QVariant(0) << false;
  QTest::newRow("1") << QVariant(1) << true;
  QTest::newRow("2 is vertical") << QVariant(2) << false;
}

void TestValueBuilders::barGraphHorizontal() {
  QFETCH(QVariant, displayContent);
  QFETCH(bool, horizontal);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, "5", {{"DisplayContent", displayContent}});
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(rig.Object<TBarGraph>(map, id)->Horizontal(), horizontal);
}

void TestValueBuilders::barGraphColumns() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // Several columns arrive under other names: XIncrement as the scale width, YIncrement as the
  // frame width, ScaleTicks as the scale lines and Mozaik as the colour bar.
  const int id = AddKind(rig, map, "5",
                         {{"XIncrement", 12.0},
                          {"Decimals", 2},
                          {"ScaleTicks", 0},
                          {"NoFrame", 1},
                          {"YIncrement", 3.0},
                          {"Mozaik", 1},
                          {"Color1", 0x111111},
                          {"Color2", 0x222222},
                          {"Color3", 0x333333},
                          {"Alignment", 2},
                          {"Reverse", "True"},
                          {"Sectors", 1},
                          {"MajorTicks", 4},
                          {"MinorTicks", 2},
                          {"FontName", "Arial"},
                          {"FontSize", 10},
                          {"Bold", 1},
                          {"Transparent", 1},
                          {"ReadOnly", 1}});
  const int plain = AddKind(rig, map, "5");
  rig.screens.SetZoom(150);
  auto *bar = rig.Object<TBarGraph>(map, id);
  QVERIFY(bar);
  // At zoom 150 the scale width stays 12 and the frame width stays 3, while the font size further
  // down grows from 10 to 15. Of these three columns only the font follows the zoom.
  QCOMPARE(bar->ScaleWidth(), 12);
  QCOMPARE(bar->Decimals(), 2);
  QVERIFY(!bar->ScaleLines());
  QVERIFY(bar->NoFrame());
  QCOMPARE(bar->FrameWidth(), 3);
  QVERIFY(bar->ColorBar());
  QCOMPARE(bar->BackColor(), TColor(0x111111));
  QCOMPARE(bar->AbraColor(), TColor(0x333333));
  QCOMPARE(bar->Font().Color, TColor(0x222222));
  QCOMPARE(bar->Alignment(), 2);
  QVERIFY(bar->Reverse());
  QVERIFY(bar->Sectors());
  QCOMPARE(bar->MajorTicks(), 4);
  QCOMPARE(bar->MinorTicks(), 2);
  QCOMPARE(bar->Font().Name, QStringLiteral("Arial"));
  QCOMPARE(bar->Font().Size, 15);
  QVERIFY(bar->Font().Bold);
  QVERIFY(bar->Transparent());
  QVERIFY(bar->ReadOnly());

  // The empty columns: black text, no frame width, writable.
  auto *defaults = rig.Object<TBarGraph>(map, plain);
  QCOMPARE(defaults->Font().Color, clBlack);
  QCOMPARE(defaults->FrameWidth(), 0);
  QCOMPARE(defaults->ScaleWidth(), 0);
  QVERIFY(!defaults->Reverse());
  QVERIFY(!defaults->ReadOnly());
  // An empty Color1 leaves the background at the class default, unlike the empty Color2, which
  // sets the text to black.
  QCOMPARE(defaults->BackColor(), TBarGraph().BackColor());
}

void TestValueBuilders::reverseText_data() {
  QTest::addColumn<QString>("reverse");
  QTest::addColumn<bool>("reversed");
  // In these cases a text counts as yes when its very first character is t or y, in either case.
  // "Igen" and "1" are therefore no, and so is " T", because the blank is not trimmed.
  QTest::newRow("True") << "True" << true;
  QTest::newRow("t") << "t" << true;
  QTest::newRow("Yes") << "Yes" << true;
  QTest::newRow("y") << "y" << true;
  QTest::newRow("False") << "False" << false;
  QTest::newRow("Igen") << "Igen" << false;
  QTest::newRow("1") << "1" << false;
  QTest::newRow("a blank first") << " T" << false;
  QTest::newRow("empty") << "" << false;
}

void TestValueBuilders::reverseText() {
  QFETCH(QString, reverse);
  QFETCH(bool, reversed);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int bar = AddKind(rig, map, "5", {{"Reverse", reverse}});
  const int gauge = AddKind(rig, map, "7", {{"Reverse", reverse}});
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(rig.Object<TBarGraph>(map, bar)->Reverse(), reversed);
  QCOMPARE(rig.Object<TBarGraph>(map, gauge)->Reverse(), reversed);
}

void TestValueBuilders::barHandlers_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<int>("operation");
  QTest::addColumn<QString>("handler");
  QTest::addColumn<bool>("hand");
  // The hand cursor needs both conditions: the bar is read-only and its ClickOperation is not 0.
  // The click handler is set on a read-only bar even without an operation, which is why the second
  // case still expects JumpClick.
  QTest::newRow("read-only bar graph") << "5" << true << 1 << "JumpClick" << true;
  QTest::newRow("read-only bar graph, no jump") << "5" << true << 0 << "JumpClick" << false;
  QTest::newRow("writable bar graph") << "5" << false << 1 << "BarGraphChange" << false;
  QTest::newRow("read-only gauge") << "7" << true << 2 << "JumpClick" << true;
  QTest::newRow("writable gauge") << "7" << false << 2 << "BarGraphChange" << false;
}

// A read-only bar navigates after a click; a writable one writes the dragged value at once.
void TestValueBuilders::barHandlers() {
  QFETCH(QString, kind);
  QFETCH(bool, readOnly);
  QFETCH(int, operation);
  QFETCH(QString, handler);
  QFETCH(bool, hand);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // The Height of 60 makes the object 60 × 60 for both kinds, so the point 30, 30 used below is
  // its middle.
  const int id = AddKind(rig, map, kind.toLatin1().constData(),
                         {{"ReadOnly", readOnly}, {"ClickOperation", operation}, {"Height", 60}});
  rig.screens.InsertMapControls(1, true);
  auto *bar = rig.Object<TBarGraph>(map, id);
  QVERIFY(bar);
  QCOMPARE(bar->cursor().shape(), hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Exactly one of the two callbacks is set, depending on ReadOnly. The conversion to bool asks
  // whether a callback has been assigned.
  QCOMPARE(bool(bar->OnClick), readOnly);
  QCOMPARE(bool(bar->OnChange), !readOnly);
  const QString expected = handler + QLatin1Char(' ') + bar->objectName();
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(30, 30));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(30, 30));
  // This check runs before any further events are handled, and that is its purpose: the navigation
  // must still be waiting, while the change of a writable bar must already be there. Calling
  // Handled here would hide the difference.
  QCOMPARE(rig.screens.handled, readOnly ? QStringList() : QStringList{expected});
  // After the events both kinds show exactly one entry. For the writable bar this proves that
  // nothing more was put off and then run a second time.
  QTRY_COMPARE(Handled(rig), QStringList{expected});
}

void TestValueBuilders::gaugeColumns() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, "7",
                         {{"StartAngle", 135.0},
                          {"EndAngle", 404.5},
                          {"Transparent", 1},
                          {"XIncrement", 6.0},
                          {"Karima", 0},
                          {"ScaleTicks", 1},
                          {"Sectors", 0},
                          {"Color1", 0x111111},
                          {"Color2", 0x222222},
                          {"Color3", 0x333333},
                          {"PointerLength", 3},
                          {"PointerType", 2},
                          {"CenterVisible", 0},
                          {"MajorTicks", 6},
                          {"MinorTicks", 3},
                          {"FontName", "Arial"},
                          {"FontSize", 20},
                          {"Bold", 1},
                          {"ReadOnly", 1}});
  // The pointer length 9 and the pointer type -1 lie outside the known values. The row is still
  // built, and the checks on it below expect both properties to stay at the gauge's defaults.
  const int rim = AddKind(rig, map, "7", {{"Karima", 1}, {"PointerLength", 9}, {"PointerType", -1}});
  rig.screens.InsertMapControls(1, true);
  auto *gauge = rig.Object<TBlinkGauge>(map, id);
  QVERIFY(gauge);
  QCOMPARE(gauge->StartAngle(), 135);
  // The angles are whole numbers: 404.5 becomes 404, not 405. An end angle above 360 is kept and
  // not brought back into one turn.
  QCOMPARE(gauge->EndAngle(), 404);
  QVERIFY(gauge->Transparent());
  QCOMPARE(gauge->ScaleWidth(), 6);
  QCOMPARE(gauge->Karima(), k_None);
  QVERIFY(gauge->ScaleLines());
  QVERIFY(!gauge->Sectors());
  QCOMPARE(gauge->BackColor(), TColor(0x111111));
  QCOMPARE(gauge->AbraColor(), TColor(0x333333));
  QCOMPARE(gauge->Font().Color, TColor(0x222222));
  QCOMPARE(gauge->PointerLength(), plLong);
  QCOMPARE(gauge->PointerType(), ptrNArrow);
  QVERIFY(!gauge->CenterVisible());
  QCOMPARE(gauge->MajorTicks(), 6);
  QCOMPARE(gauge->MinorTicks(), 3);
  QVERIFY(gauge->ReadOnly());
  // The gauge takes no font from the row.
  const TBlinkGauge fresh;
  QCOMPARE(gauge->Font().Name, fresh.Font().Name);
  QCOMPARE(gauge->Font().Size, fresh.Font().Size);
  QCOMPARE(gauge->Font().Bold, fresh.Font().Bold);

  auto *other = rig.Object<TBlinkGauge>(map, rim);
  QCOMPARE(other->Karima(), k_Full);
  QCOMPARE(other->PointerLength(), fresh.PointerLength());
  QCOMPARE(other->PointerType(), fresh.PointerType());
  // Square, as the gauge keeps itself.
  QCOMPARE(other->size(), QSize(60, 60));
}

// --- Picture ------------------------------------------------------------------------------------------

void TestValueBuilders::pictureMove_data() {
  QTest::addColumn<QString>("captionValue");
  QTest::addColumn<bool>("move");
  QTest::addColumn<int>("index");
  QTest::newRow("-1 plays them in turn") << "-1" << true << -1;
  // The sign is tested before rounding. The value -0.4 is negative, so the pictures play in turn,
  // although the index rounded from it is 0. Rounding first would lose the sign and stop the
  // playing.
  QTest::newRow("-0.4 plays them too") << "-0.4" << true << 0;
  QTest::newRow("0") << "0" << false << 0;
  // The index is rounded and not cut off, so 1.5 shows picture 2.
  QTest::newRow("1.5 shows 2") << "1.5" << false << 2;
  QTest::newRow("empty shows 0") << "" << false << 0;
}

void TestValueBuilders::pictureMove() {
  QFETCH(QString, captionValue);
  QFETCH(bool, move);
  QFETCH(int, index);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, "6", {{"CaptionValue", captionValue}});
  rig.screens.InsertMapControls(1, true);
  auto *image = rig.Object<TBlinkImage>(map, id);
  QVERIFY(image);
  QCOMPARE(image->Move(), move);
  QCOMPARE(image->ImageIndex(), index);
  // Without an expression: no variable and an empty info text.
  if (captionValue.isEmpty()) {
    QCOMPARE(rig.mapControls.FindID(id)->Info, QString());
    QCOMPARE(rig.mapControls.FindID(id)->VarID, -1);
  }
}

// "file;colour" gives the colour; an empty or non-numeric tail none; a line without ";" takes
// ColorValue when it is set.
void TestValueBuilders::pictureTransparentColors() {
  // The directory is removed together with its files when this object goes out of scope, so it has
  // to live as long as pictures may still be read from it.
  QTemporaryDir dir;
  const QString red = WritePicture(dir, QStringLiteral("piros.png"), Qt::red, QSize(12, 8));
  const QString blue = WritePicture(dir, QStringLiteral("kek.png"), Qt::blue, QSize(12, 8));
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // The five lines cover one case each: a colour, an empty tail, a tail that is not a number, no
  // semicolon, and another colour. The last line has no line break after it and must still count
  // as a picture.
  const QString list = red + QStringLiteral(";255\r\n") + blue + QStringLiteral(";\r\n") + red +
                       QStringLiteral(";nem\r\n") + blue + QStringLiteral("\r\n") + red +
                       QStringLiteral(";16");
  // The value 65280 is 0x00FF00. Only the fourth picture, the line without a semicolon, may take
  // it.
  const int withValue = AddKind(rig, map, "6", {{"Caption", list}, {"ColorValue", "65280"}});
  const int without = AddKind(rig, map, "6", {{"Caption", blue}, {"ColorValue", ""}});
  const int badValue =
      AddKind(rig, map, "6", {{"Caption", blue + QStringLiteral("\r\n") + red}, {"ColorValue", "x"}});
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(rig.reports, QStringList());

  auto *image = rig.Object<TBlinkImage>(map, withValue);
  QVERIFY(image);
  QCOMPARE(image->ImageCount(), 5);
  QCOMPARE(image->SlotImage(0).pixelColor(0, 0), QColor(Qt::red));
  QCOMPARE(image->SlotImage(1).pixelColor(0, 0), QColor(Qt::blue));
  QCOMPARE(image->SlotTransparentColor(0), TColor(255));
  // The semicolon alone decides that ColorValue is not used. Pictures 1 and 2 end up without a
  // transparent colour although the row has a ColorValue, because their lines have a tail, even if
  // it is empty or unreadable.
  QCOMPARE(image->SlotTransparentColor(1), clNone);
  QCOMPARE(image->SlotTransparentColor(2), clNone);
  QCOMPARE(image->SlotTransparentColor(3), TColor(0x00FF00));
  QCOMPARE(image->SlotTransparentColor(4), TColor(16));

  QCOMPARE(rig.Object<TBlinkImage>(map, without)->SlotTransparentColor(0), clNone);
  // A ColorValue that is no integer gives no colour and every picture is loaded.
  auto *bad = rig.Object<TBlinkImage>(map, badValue);
  QCOMPARE(bad->ImageCount(), 2);
  QCOMPARE(bad->SlotTransparentColor(1), clNone);
  QCOMPARE(bad->SlotImage(1).pixelColor(0, 0), QColor(Qt::red));
}

void TestValueBuilders::pictureSize_data() {
  QTest::addColumn<QVariant>("width");
  QTest::addColumn<bool>("autoSize");
  QTest::addColumn<QSize>("shown");
  QTest::addColumn<QSize>("stored");
  // An invalid size: the object's own.
  QTest::newRow("the row's size") << QVariant(30) << false << QSize(60, 40) << QSize(30, 20);
  // A default QSize is -1 × -1 and so not valid, which the test takes as the sign to fill in the
  // sizes itself. The Height of 20 in the row has no effect when the Width is missing.
  QTest::newRow("no Width: the object's own") << QVariant() << false << QSize() << QSize();
  QTest::newRow("no Width, AutoSize: the picture's") << QVariant() << true << QSize(12, 8) << QSize(6, 4);
  // With AutoSize a Width of 0 gives the same result as an empty one: the picture's 12 × 8 is
  // shown without scaling, and 6 × 4 is stored at zoom 200.
  QTest::newRow("Width 0, AutoSize: the picture's") << QVariant(0) << true << QSize(12, 8) << QSize(6, 4);
  QTest::newRow("Width and AutoSize: the picture's") << QVariant(30) << true << QSize(12, 8) << QSize(6, 4);
}

// At zoom 200 %: the stored size scaled, or the size the object has stored back halved.
void TestValueBuilders::pictureSize() {
  QFETCH(QVariant, width);
  QFETCH(bool, autoSize);
  QFETCH(QSize, shown);
  QFETCH(QSize, stored);
  // QFETCH makes local copies, so the expected sizes can be replaced here. The size is taken from
  // a new picture object on a page, and the stored one is half of it because the zoom is 200 %.
  if (!shown.isValid()) {
    QWidget page;
    shown = TBlinkImage(&page).size();
    stored = shown / 2;
  }
  QTemporaryDir dir;
  const QString file = WritePicture(dir, QStringLiteral("kep.png"), Qt::red, QSize(12, 8));
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id =
      AddKind(rig, map, "6", {{"Caption", file}, {"Width", width}, {"Height", 20}, {"AutoSize", autoSize}});
  rig.screens.SetZoom(200);
  auto *image = rig.Object<TBlinkImage>(map, id);
  QVERIFY(image);
  QCOMPARE(image->geometry(), QRect(QPoint(20, 40), shown));
  // The property is off after the build even in the cases whose row asks for it, so the object
  // does not go on resizing itself.
  QVERIFY(!image->AutoSize());
  QCOMPARE(QSize(rig.Column(id, QStringLiteral("Width")).toInt(),
                 rig.Column(id, QStringLiteral("Height")).toInt()),
           stored);
  QCOMPARE(QRect(image->OriginLeft, image->OriginTop, image->OriginWidth, image->OriginHeight),
           QRect(QPoint(20, 40), shown));
}

void TestValueBuilders::pictureFlow_data() {
  QTest::addColumn<QVariant>("flow");
  QTest::addColumn<int>("type");
  QTest::newRow("empty") << QVariant() << int(ft_FlowNone);
  QTest::newRow("2: right") << QVariant(2) << int(ft_FlowRight);
  QTest::newRow("4: down") << QVariant(4) << int(ft_FlowBottom);
  // The numbers 5 and -1 lie just outside the accepted range, and the next case is no number at
  // all. All of them mean no flow, and the empty report list in the test shows that none of them
  // counts as an error.
  QTest::newRow("5: none") << QVariant(5) << int(ft_FlowNone);
  QTest::newRow("-1: none") << QVariant(-1) << int(ft_FlowNone);
  QTest::newRow("text: none") << QVariant("balra") << int(ft_FlowNone);
}

void TestValueBuilders::pictureFlow() {
  QFETCH(QVariant, flow);
  QFETCH(int, type);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, "6", {{"Flow", flow}, {"Mozaik", 1}});
  rig.screens.InsertMapControls(1, true);
  auto *image = rig.Object<TBlinkImage>(map, id);
  QVERIFY(image);
  QCOMPARE(int(image->Flow()), type);
  QVERIFY(image->Mozaik());
  QCOMPARE(rig.reports, QStringList());
}

void TestValueBuilders::pictureRotationAndSpeed_data() {
  QTest::addColumn<QString>("rotating");
  QTest::addColumn<QString>("rotation");
  QTest::addColumn<QString>("sebesseg");
  QTest::addColumn<bool>("turning");
  QTest::addColumn<int>("angle");
  QTest::addColumn<int>("speed");
  QTest::newRow("nothing set: speed 5") << ""
                                        << ""
                                        << "" << false << 0 << 5;
  // Halves go to the even neighbour: the angle 44.5 becomes 44 and the speed 7.5 becomes 8.
  // Ordinary rounding up would give 45 for the angle.
  QTest::newRow("halves to even") << "1"
                                  << "44.5"
                                  << "7.5" << true << 44 << 8;
  // Any value other than 0 turns the picture, and the test is made on the unrounded number: -0.5
  // would round to 0 and yet turns it. A negative angle and a negative speed are kept with their
  // sign.
  QTest::newRow("negative") << "-0.5"
                            << "-90"
                            << "-3" << true << -90 << -3;
  // An expression that gives 0 is a set speed and stays 0; only an empty column leads to the 5 of
  // the first case.
  QTest::newRow("speed 0 is set") << "0"
                                  << "0"
                                  << "0" << false << 0 << 0;
}

void TestValueBuilders::pictureRotationAndSpeed() {
  QFETCH(QString, rotating);
  QFETCH(QString, rotation);
  QFETCH(QString, sebesseg);
  QFETCH(bool, turning);
  QFETCH(int, angle);
  QFETCH(int, speed);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id =
      AddKind(rig, map, "6", {{"Rotating", rotating}, {"Rotation", rotation}, {"Sebesseg", sebesseg}});
  rig.screens.InsertMapControls(1, true);
  auto *image = rig.Object<TBlinkImage>(map, id);
  QVERIFY(image);
  QCOMPARE(image->Rotating(), turning);
  QCOMPARE(image->Rotation(), angle);
  QCOMPARE(image->Speed(), speed);
}

// A picture index no int holds leaves out the pictures, the size, the click and the info text,
// silently; the steps after them still run and the picture is registered.
void TestValueBuilders::pictureGuardSkipsTheRest() {
  QTemporaryDir dir;
  const QString file = WritePicture(dir, QStringLiteral("kep.png"), Qt::red, QSize(12, 8));
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // The product is 10 to the power of 24, while a 32-bit int ends near 2.1 × 10^9. Caption, the
  // empty Width and ClickOperation are there to be left out, and Rotation to show that the later
  // steps still run.
  const int id = AddKind(rig, map, "6",
                         {{"CaptionValue", "1000000*1000000*1000000*1000000"},
                          {"Caption", file},
                          {"Width", QVariant()},
                          {"ClickOperation", 1},
                          {"Rotation", "30"}});
  rig.screens.InsertMapControls(1, true);
  auto *image = rig.Object<TBlinkImage>(map, id);
  QVERIFY(image);
  QCOMPARE(rig.reports, QStringList());
  QVERIFY(image->SlotImage(0).isNull());
  // If the size step had run, it would have written the object's size into the empty Width, as the
  // size test shows. A Width that is still null proves that the step was skipped.
  QVERIFY(rig.Column(id, QStringLiteral("Width")).isNull());
  QCOMPARE(image->cursor().shape(), Qt::ArrowCursor);
  QCOMPARE(rig.mapControls.FindID(id)->Info, QString());
  QVERIFY(image->OriginOk);
  QCOMPARE(image->Rotation(), 30);
  QCOMPARE(image->Speed(), 5);
  QTest::mouseClick(image, Qt::LeftButton);
  // The plain comparison is enough because nothing is expected to arrive; a retrying macro would
  // succeed on its first try with an empty list anyway.
  QCOMPARE(Handled(rig), QStringList());
}

// A picture that cannot be read is reported once and shows its placeholder; the row is built and
// a click on it navigates.
void TestValueBuilders::pictureThatCannotBeRead() {
  QTemporaryDir dir;
  // Only the path is made here and no file is written, so reading it must fail.
  const QString missing = dir.filePath(QStringLiteral("nincs.png"));
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(
      rig, map, "6", {{"Caption", missing}, {"Width", QVariant()}, {"AutoSize", 1}, {"ClickOperation", 1}});
  rig.screens.InsertMapControls(1, true);
  auto *image = rig.Object<TBlinkImage>(map, id);
  QVERIFY(image);
  QCOMPARE(rig.reports.size(), 1);
  // Only the beginning is compared, since more text may follow the path in the report.
  QVERIFY(rig.reports.first().startsWith(QStringLiteral("Hiba a kép beolvasásakor. ") + missing));
  // The placeholder is 100 high. AutoSize with no Width takes the size from it as from a real
  // picture, so the same 100 is stored in the row; the zoom is not changed in this test.
  QCOMPARE(image->SlotImage(0).height(), 100);
  QCOMPARE(rig.Column(id, QStringLiteral("Height")).toInt(), 100);
  QCOMPARE(image->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(image, Qt::LeftButton);
  QTRY_COMPARE(Handled(rig), QStringList{QStringLiteral("JumpClick ") + image->objectName()});
}

void TestValueBuilders::expressionLabels_data() {
  // The third column is a pattern: %1 stands for the map and %2 for the control's ID, both of
  // which are known only once the row has been added.
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QString>("named");
  QTest::newRow("bar graph maximum") << "5"
                                     << "CaptionValueMax"
                                     << "BarGraph_%1_%2 maximum";
  QTest::newRow("bar graph minimum") << "5"
                                     << "CaptionValueMin"
                                     << "BarGraph_%1_%2 maximum";
  QTest::newRow("bar graph fourth sector") << "5"
                                           << "SectorHiHi"
                                           << "BarGraph_%1_%2 Szektor 1";
  QTest::newRow("gauge minimum") << "7"
                                 << "CaptionValueMin"
                                 << "Gauge_%1_%2 maximum";
  QTest::newRow("gauge second sector") << "7"
                                       << "SectorLow"
                                       << "Gauge_%1_%2 Szektor 1";
  QTest::newRow("picture index") << "6"
                                 << "CaptionValue"
                                 << "Image_%1_%2 Képváltás";
  QTest::newRow("picture turning") << "6"
                                   << "Rotating"
                                   << "Image_%1_%2 Forgás";
  QTest::newRow("picture angle") << "6"
                                 << "Rotation"
                                 << "Image_%1_%2 Forgatás";
  QTest::newRow("picture speed") << "6"
                                 << "Sebesseg"
                                 << "Image_%1_%2 Sebesség";
}

// An expression that fails while the map tab is shown is reported with the object's name and the
// label of the value; the row is still built.
void TestValueBuilders::expressionLabels() {
  QFETCH(QString, kind);
  QFETCH(QString, column);
  QFETCH(QString, named);
  struct TShownMapTab : ICalcHost {
    QStringList lines;
    bool MapTabShown() const override { return true; }
    void WErrorInfo(const QString &text) override { lines << text; }
  } host;
  TScreensRig rig;
  rig.OwnBuilders();
  // The host has to be in place before the controls are built, because the expressions are
  // evaluated during the build.
  rig.calc.SetHost(&host);
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddKind(rig, map, kind.toLatin1().constData(), {{column, "1/0"}});
  rig.screens.InsertMapControls(1, true);
  // The host is detached as soon as the build is over, before the first check that can leave the
  // test early, so the calculator does not hold the pointer longer than it is needed.
  rig.calc.SetHost(nullptr);
  QVERIFY(rig.mapControls.FindID(id));
  // Exactly one line is expected: the failing expression is reported once, and the other columns
  // of the row add no errors.
  QCOMPARE(host.lines.size(), 1);
  // The equals sign is part of the search, so the label has to end there: "Szektor 1=" does not
  // match a longer number such as "Szektor 10=". On failure the macro prints the line that was
  // received.
  QVERIFY2(host.lines.first().contains(named.arg(map).arg(id) + QLatin1Char('=')),
           qPrintable(host.lines.first()));
}

// The macro supplies main with the application object that the widgets need. The include after it
// is required because a class with Q_OBJECT is defined in this source file, and its generated
// meta-object code has to be compiled where the class is known.
QTEST_MAIN(TestValueBuilders)
#include "tst_valuebuilders.moc"
