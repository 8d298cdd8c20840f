// The builder of kind '1': texts, list texts and clocks with their columns, and page controls with
// their tabs, pictures and placements; the sub-kinds that build nothing.
#include "ScreensRig.h"

#include "BlinkText.h"
#include "ClockFormat.h"
#include "PageControl.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The program's format settings pinned to those of a machine under the C locale while it lives.
struct TCLocaleSettings {
  TFormatSettings saved = FormatSettings();
  TCLocaleSettings() { SetFormatSettings(FormatSettingsFromLocale(QLocale::c())); }
  ~TCLocaleSettings() { SetFormatSettings(saved); }
};

// A picture file of one colour.
QString WritePicture(const QString &path, QColor color, const char *format) {
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(color);
  if (!image.save(path, format))
    qFatal("the picture was not written");
  return path;
}

QColor IconColour(const QTabWidget &tabs, int i) {
  return tabs.tabIcon(i).pixmap(32, 32).toImage().pixelColor(16, 16);
}

} // namespace

class TestTextBuilders : public QObject {
  Q_OBJECT

 private slots:
  void clockFormats_data();
  void clockFormats();
  void clockShowsTimeAtOnceAndTicks();
  void listText_data();
  void listText();
  void rotation_data();
  void rotation();
  void textColumns();
  void textWithoutSize();
  void badRadiusFailsRow();
  void subKindsThatBuildNothing_data();
  void subKindsThatBuildNothing();

  void pageControlTabsAndPictures();
  void pageControlLookup();
  void tabPlacement_data();
  void tabPlacement();
  void pageControlLook();
};

// --- Texts and clocks ----------------------------------------------------------------------------------

void TestTextBuilders::clockFormats_data() {
  QTest::addColumn<QString>("format");
  QTest::addColumn<QDateTime>("at");
  QTest::addColumn<QString>("text");
  const QDateTime spring(QDate(2016, 3, 21), QTime(8, 5, 9));
  QTest::newRow("short month") << "YYYY.MMM.DD." << spring << "2016.már.21.";
  QTest::newRow("long month and day") << "YYYY.MMMMM.DD. DDDD" << spring << "2016.március.21. hétfő";
  QTest::newRow("time") << "HH:NN:SS" << spring << "08:05:09";
  QTest::newRow("short day") << "DDD" << spring << "H";
  QTest::newRow("September") << "MMM MMMM" << QDateTime(QDate(2016, 9, 4), QTime(0, 0)) << "sze szeptember";
  QTest::newRow("Sunday") << "DDDD" << QDateTime(QDate(2016, 9, 4), QTime(0, 0)) << "vasárnap";
}

// Hungarian names whatever the machine's locale.
void TestTextBuilders::clockFormats() {
  QFETCH(QString, format);
  QFETCH(QDateTime, at);
  QFETCH(QString, text);
  const TCLocaleSettings c;
  QCOMPARE(ClockText(format, at), text);
}

void TestTextBuilders::clockShowsTimeAtOnceAndTicks() {
  const TCLocaleSettings c;
  TScreensRig rig;
  rig.OwnBuilders();
  QDateTime now(QDate(2016, 3, 21), QTime(10, 20, 30));
  rig.screens.SetClock([&] { return now; });
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id =
      rig.AddControl(map, {{"ControlType", "1"}, {"ControlType2", 8}, {"Caption", "YYYY.MMM.DD. HH:NN:SS"}});
  rig.screens.InsertMapControls(1, true);

  auto *clock = rig.Object<TBlinkText>(map, id);
  QVERIFY(clock);
  QCOMPARE(clock->Caption(), QStringLiteral("2016.már.21. 10:20:30"));
  const TClockControl *entry = rig.clockControls.FindID(id);
  QVERIFY(entry);
  QCOMPARE(entry->Format, QStringLiteral("YYYY.MMM.DD. HH:NN:SS"));
  QCOMPARE(entry->MapID, map);
  QCOMPARE(entry->Clock.data(), clock);
  // Neither a list text nor a variable.
  QCOMPARE(rig.mapControls.FindID(id)->Info, QString());

  now = now.addSecs(1);
  rig.screens.RefresClocks();
  QCOMPARE(clock->Caption(), QStringLiteral("2016.már.21. 10:20:31"));
  QVERIFY(rig.reports.isEmpty());
}

void TestTextBuilders::listText_data() {
  QTest::addColumn<QString>("index");
  QTest::addColumn<QString>("caption");
  QTest::newRow("third of three") << "2"
                                  << "Harmadik";
  QTest::newRow("past the last") << "3"
                                 << "";
  QTest::newRow("negative") << "-1"
                            << "";
  QTest::newRow("half to even, down") << "0.5"
                                      << "Első";
  QTest::newRow("half to even, up") << "1.5"
                                    << "Harmadik";
}

void TestTextBuilders::listText() {
  QFETCH(QString, index);
  QFETCH(QString, caption);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"ControlType", "1"},
                                      {"ControlType2", 6},
                                      {"Caption", "Első\r\nMásodik\r\nHarmadik\r\n"},
                                      {"CaptionValue", index}});
  rig.screens.InsertMapControls(1, true);
  auto *text = rig.Object<TBlinkText>(map, id);
  QVERIFY(text);
  QCOMPARE(text->Caption(), caption);
  // The only text sub-kind with an info text.
  QCOMPARE(rig.mapControls.FindID(id)->Info, QStringLiteral("X:10 Y:20\r\n") + index);
}

void TestTextBuilders::rotation_data() {
  QTest::addColumn<QString>("expression");
  QTest::addColumn<int>("rotation");
  QTest::newRow("a quarter") << "90" << 270;
  QTest::newRow("rounds to a quarter") << "89.5" << 270;
  QTest::newRow("half a turn") << "180" << 0;
  QTest::newRow("none") << "" << 0;
}

void TestTextBuilders::rotation() {
  QFETCH(QString, expression);
  QFETCH(int, rotation);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"ControlType", "1"},
                                      {"Rotation", expression},
                                      {"Xpoz", 50},
                                      {"YPoz", 60},
                                      {"Width", 40},
                                      {"Height", 20}});
  rig.screens.InsertMapControls(1, true);
  auto *text = rig.Object<TBlinkText>(map, id);
  QVERIFY(text);
  QCOMPARE(text->Rotation(), rotation);
  // The origin is where the row places the text, turned or not.
  QCOMPARE(QRect(text->OriginLeft, text->OriginTop, text->OriginWidth, text->OriginHeight),
           QRect(50, 60, 40, 20));
}

// The columns of a text, at 150 %; and a text that leaves them empty keeps the defaults.
void TestTextBuilders::textColumns() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int full = rig.AddControl(map, {{"ControlType", "1"},
                                        {"ControlType2", 4},
                                        {"NoFrame", 1},
                                        {"FontName", "Arial"},
                                        {"FontSize", 10},
                                        {"Bold", 1},
                                        {"DisplayContent", 2},
                                        {"TextAlignment", 1},
                                        {"Transparent", 1},
                                        {"Caption", "Tartály"},
                                        {"Sebesseg", "12"},
                                        {"Alignment", 3},
                                        {"Color1", 0x0000FF},
                                        {"Color2", 0x00FF00},
                                        {"Color3", 0x123456},
                                        {"ClickOperation", 1},
                                        {"Width", 40},
                                        {"Height", 16}});
  const int plain =
      rig.AddControl(map, {{"ControlType", "1"}, {"TextAlignment", 7}, {"DisplayContent", 101}});
  rig.screens.SetZoom(150);

  auto *text = rig.Object<TBlinkText>(map, full);
  QVERIFY(text);
  QVERIFY(text->NoFrame());
  QCOMPARE(text->Font().Name, QStringLiteral("Arial"));
  QCOMPARE(text->Font().Size, 15);
  QVERIFY(text->Font().Bold);
  QVERIFY(!text->Font().Italic);
  QCOMPARE(text->Font().Color, TColor(0x00FF00));
  QCOMPARE(text->Shape(), tst_RoundRectangle);
  QCOMPARE(text->CaptionAlignment(), taLeftJustify);
  QVERIFY(text->Transparent());
  QCOMPARE(text->Caption(), QStringLiteral("Tartály"));
  QCOMPARE(text->Radius(), 12);
  QCOMPARE(text->GradientMode(), 3);
  QCOMPARE(text->AbraColor(), TColor(0x0000FF));
  QCOMPARE(text->ToColor(), TColor(0x123456));
  QCOMPARE(text->geometry(), QRect(15, 30, 60, 24));
  QCOMPARE(text->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(rig.mapControls.FindID(full)->Info, QString());
  QCOMPARE(rig.mapControls.FindID(full)->VarID, -1);

  auto *defaults = rig.Object<TBlinkText>(map, plain);
  QVERIFY(defaults);
  QCOMPARE(defaults->Font().Size, 8);
  QCOMPARE(defaults->Shape(), tst_Rectangle);
  QCOMPARE(defaults->CaptionAlignment(), taCenter);
  QCOMPARE(defaults->Radius(), 30);
  QCOMPARE(defaults->AbraColor(), TColor(0xFF0000));
  QCOMPARE(defaults->Font().Color, clWhite);
  QCOMPARE(defaults->cursor().shape(), Qt::ArrowCursor);
}

// Without a Width the row takes the text's own size, divided by the zoom.
void TestTextBuilders::textWithoutSize() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"ControlType", "1"}, {"Width", QVariant()}, {"Height", QVariant()}});
  rig.screens.SetZoom(200);
  auto *text = rig.Object<TBlinkText>(map, id);
  QVERIFY(text);
  QVERIFY(text->width() >= 64 && text->height() >= 23);
  QCOMPARE(rig.Column(id, QStringLiteral("Width")).toInt(), qRound(text->width() / 2.0));
  QCOMPARE(rig.Column(id, QStringLiteral("Height")).toInt(), qRound(text->height() / 2.0));
}

// A radius that is no integer fails the row; what was made stays on the page, unregistered.
void TestTextBuilders::badRadiusFailsRow() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = rig.AddControl(map, {{"ControlType", "1"}, {"Sebesseg", "abc"}});
  const int next = rig.AddControl(map, {{"ControlType", "1"}, {"Sebesseg", "5"}});
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(rig.reports, QStringList{QStringLiteral("Hiba a térképre helyezéskor. Map: Egy ID:%1").arg(id)});
  QCOMPARE(rig.mapControls.FindID(id), nullptr);
  QVERIFY(rig.Object<TBlinkText>(map, id));
  QCOMPARE(rig.Object<TBlinkText>(map, next)->Radius(), 5);
}

void TestTextBuilders::subKindsThatBuildNothing_data() {
  QTest::addColumn<int>("subKind");
  QTest::newRow("7") << 7;
  QTest::newRow("negative") << -1;
  QTest::newRow("above 10") << 11;
}

void TestTextBuilders::subKindsThatBuildNothing() {
  QFETCH(int, subKind);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  rig.AddControl(map, {{"ControlType", "1"}, {"ControlType2", subKind}, {"Caption", "x"}});
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(rig.Objects(map), QStringList());
  QCOMPARE(rig.mapControls.Count(), 0);
  QCOMPARE(rig.reports, QStringList());
}

// --- Page controls -------------------------------------------------------------------------------------

// One tab per Caption line, each picture on its own tab; a picture that cannot be read leaves its
// tab without one.
void TestTextBuilders::pageControlTabsAndPictures() {
  QTemporaryDir dir;
  const QString red = WritePicture(dir.filePath(QStringLiteral("egy.png")), Qt::red, "PNG");
  const QString blue = WritePicture(dir.filePath(QStringLiteral("ketto.bmp")), Qt::blue, "BMP");
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int two = rig.AddControl(map, {{"ControlType", "1"},
                                       {"ControlType2", 2},
                                       {"Caption", "Első\r\nMásodik\r\nHarmadik"},
                                       {"Files", red + "\r\n" + blue},
                                       {"PageIndex", 1}});
  const int gap = rig.AddControl(map, {{"ControlType", "1"},
                                       {"ControlType2", 2},
                                       {"Caption", "A\r\nB"},
                                       {"Files", dir.filePath(QStringLiteral("nincs.png")) + "\r\n" + blue},
                                       {"PageIndex", 7},
                                       {"Width", 0}});
  rig.screens.InsertMapControls(1, true);

  auto *tabs = rig.Object<TPageControl>(map, two);
  QVERIFY(tabs);
  QCOMPARE(tabs->count(), 3);
  for (int i = 0; i < 3; ++i)
    QCOMPARE(Tag(tabs->widget(i)), two);
  QCOMPARE(tabs->tabText(2), QStringLiteral("Harmadik"));
  QCOMPARE(tabs->iconSize(), QSize(32, 32));
  QCOMPARE(IconColour(*tabs, 0), QColor(Qt::red));
  QCOMPARE(IconColour(*tabs, 1), QColor(Qt::blue));
  QVERIFY(tabs->tabIcon(2).isNull());
  QCOMPARE(tabs->currentIndex(), 1);

  auto *other = rig.Object<TPageControl>(map, gap);
  QVERIFY(other);
  QVERIFY(other->tabIcon(0).isNull());
  QCOMPARE(IconColour(*other, 1), QColor(Qt::blue));
  QCOMPARE(other->currentIndex(), 0);
  // The page control's size of its own completes a row without one; nothing is reported.
  QCOMPARE(other->size(), QSize(300, 200));
  QCOMPARE(rig.Column(gap, QStringLiteral("Width")).toInt(), 300);
  QCOMPARE(rig.Column(gap, QStringLiteral("Height")).toInt(), 200);
  QCOMPARE(rig.reports, QStringList());
  QCOMPARE(rig.pictures.Count(), 2);
}

// The objects on a page control's tabs, and the page control itself, are found again.
void TestTextBuilders::pageControlLookup() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int pc = rig.AddControl(map, {{"ControlType", "1"}, {"ControlType2", 2}, {"Caption", "A\nB\nC"}});
  const int onThird = rig.AddControl(map, {{"ParentID", pc}, {"ParentPageIndex", 2}, {"DisplayContent", 0}});
  rig.screens.InsertMapControls(1, true);

  auto *tabs = rig.Object<TPageControl>(map, pc);
  QVERIFY(tabs);
  QCOMPARE(tabs->objectName(), QStringLiteral("PageControl_%1_%2").arg(map).arg(pc));
  QCOMPARE(rig.mapControls.FindID(pc)->Name, tabs->objectName());
  QCOMPARE(rig.screens.FindControlByID(pc), tabs);
  QWidget *third = rig.screens.FindControl(rig.Box(map), rig.Key(onThird));
  QVERIFY(third);
  QCOMPARE(third->parentWidget(), tabs->widget(2));
  QCOMPARE(rig.screens.FindControlByID(onThird), third);
}

void TestTextBuilders::tabPlacement_data() {
  QTest::addColumn<int>("alignment");
  QTest::addColumn<int>("position");
  QTest::addColumn<bool>("turned");
  QTest::newRow("top") << 0 << int(QTabWidget::North) << false;
  QTest::newRow("top, turned") << 1 << int(QTabWidget::North) << true;
  QTest::newRow("bottom") << 2 << int(QTabWidget::South) << false;
  QTest::newRow("bottom, turned") << 3 << int(QTabWidget::South) << true;
  QTest::newRow("left") << 4 << int(QTabWidget::West) << false;
  QTest::newRow("left, turned") << 5 << int(QTabWidget::West) << true;
  QTest::newRow("right") << 6 << int(QTabWidget::East) << false;
  QTest::newRow("right, turned") << 7 << int(QTabWidget::East) << true;
  QTest::newRow("other") << 8 << int(QTabWidget::North) << false;
  QTest::newRow("negative") << -1 << int(QTabWidget::North) << false;
}

// Texts read across unless turned, on every side: a turned tab is taller than wide.
void TestTextBuilders::tabPlacement() {
  QFETCH(int, alignment);
  QFETCH(int, position);
  QFETCH(bool, turned);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int pc = rig.AddControl(map, {{"ControlType", "1"},
                                      {"ControlType2", 2},
                                      {"Caption", "Egy hosszú fül felirata"},
                                      {"Alignment", alignment},
                                      {"Width", 300},
                                      {"Height", 300}});
  rig.screens.InsertMapControls(1, true);
  auto *tabs = rig.Object<TPageControl>(map, pc);
  QVERIFY(tabs);
  QCOMPARE(int(tabs->tabPosition()), position);
  const QRect tab = tabs->tabBar()->tabRect(0);
  QCOMPARE(tab.height() > tab.width(), turned);
  // And the text is painted so: its ink is taller than wide when turned.
  tabs->show();
  QRect ink;
  const auto inked = [&] {
    const QImage painted = tabs->tabBar()->grab().toImage();
    ink = QRect();
    for (int y = 0; y < painted.height(); ++y)
      for (int x = 0; x < painted.width(); ++x)
        if (qGray(painted.pixel(x, y)) < 80)
          ink |= QRect(x, y, 1, 1);
    return !ink.isEmpty();
  };
  QTRY_VERIFY(inked());
  QCOMPARE(ink.height() > ink.width(), turned);
}

// With Color1 the row's colours and font; without it the style's.
void TestTextBuilders::pageControlLook() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int coloured = rig.AddControl(map, {{"ControlType", "1"},
                                            {"ControlType2", 2},
                                            {"Caption", "A"},
                                            {"Color1", 0x0000FF},
                                            {"Color2", 0xFFFFFF},
                                            {"FontName", "Arial"},
                                            {"FontSize", 12}});
  const int plain =
      rig.AddControl(map, {{"ControlType", "1"}, {"ControlType2", 2}, {"Caption", "A"}, {"FontSize", 30}});
  rig.screens.SetZoom(150);
  auto *tabs = rig.Object<TPageControl>(map, coloured);
  QCOMPARE(tabs->palette().color(QPalette::Window), QColor(Qt::red));
  QCOMPARE(tabs->palette().color(QPalette::WindowText), QColor(Qt::white));
  QCOMPARE(tabs->font().family(), QStringLiteral("Arial"));
  // 18 points at 96 dots per inch.
  QCOMPARE(tabs->font().pixelSize(), 24);
  QVERIFY(tabs->widget(0)->autoFillBackground());

  const QTabWidget style;
  auto *defaults = rig.Object<TPageControl>(map, plain);
  QCOMPARE(defaults->palette().color(QPalette::Window), style.palette().color(QPalette::Window));
  QCOMPARE(defaults->font(), style.font());
}

QTEST_MAIN(TestTextBuilders)
#include "tst_textbuilders.moc"
