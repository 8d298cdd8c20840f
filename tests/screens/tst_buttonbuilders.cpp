// The builder of kind '3': buttons, check boxes and radio groups chosen by ClickOperation, with
// their columns, pictures, groups, click handlers and info texts.
#include "ScreensRig.h"

#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkRadioGroup.h"

#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A button row (ControlType "3") 80 × 30 at 10, 20 with 'columns' over it; its ID.
int AddButton(TScreensRig &rig, int map, const QVariantMap &columns) {
  QVariantMap all{{"ControlType", "3"}, {"Width", 80}, {"Height", 30}};
  // Inserting an existing key replaces its value, so a test's own column beats the default:
  // radioGroup passes Width 120 and Height 90 and gets those instead of 80 and 30.
  for (auto c = columns.begin(); c != columns.end(); ++c)
    all.insert(c.key(), c.value());
  return rig.AddControl(map, all);
}

// The handlers that ran once the events handled so far are done.
QStringList Handled(TScreensRig &rig) {
  // A button posts its handler instead of calling it during the click, so the event loop has to
  // run before the list is read.
  QCoreApplication::processEvents();
  return rig.screens.handled;
}

} // namespace

// QtTest runs a test once for each row of its _data partner. Every run makes its own rig, so no
// maps, rows, reports or handler calls carry over. Rows must be added before InsertMapControls or
// SetZoom, since the objects are looked up after that call by map and ID.
class TestButtonBuilders : public QObject {
  Q_OBJECT

 private slots:
  void objectByOperation_data();
  void objectByOperation();
  void infoText_data();
  void infoText();
  void buttonCaption_data();
  void buttonCaption();
  void buttonColumns();
  void headerFontSize_data();
  void headerFontSize();
  void captionOrientation_data();
  void captionOrientation();
  void glyph();
  void clickHandler_data();
  void clickHandler();
  void selectorGroup();
  void checkBox_data();
  void checkBox();
  void radioGroup_data();
  void radioGroup();
};

// The rows take both ends of the accepted range, 0 and 14, the two operations that give another
// class, 7 and 8, and the nearest values outside, -1 and 15.
void TestButtonBuilders::objectByOperation_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<QString>("className");
  // The names carry the namespace because QMetaObject::className() returns the qualified name.
  // QtTest stores a const char * as a QString, so the value fits the column's type.
  const char *button = "tarvindo::TBlinkBtn";
  QTest::newRow("step 0") << 0 << button;
  QTest::newRow("url 6") << 6 << button;
  QTest::newRow("check box 7") << 7 << "tarvindo::TBlinkCheckBox";
  QTest::newRow("radio group 8") << 8 << "tarvindo::TBlinkRadioGroup";
  QTest::newRow("recipe 9") << 9 << button;
  QTest::newRow("popup trend 14") << 14 << button;
  // An empty class name tells the test to expect no object at all.
  QTest::newRow("15 builds nothing") << 15 << "";
  QTest::newRow("-1 builds nothing") << -1 << "";
}

// Named as buttons, placed and registered; negative and above 14 build nothing and report nothing.
void TestButtonBuilders::objectByOperation() {
  QFETCH(int, operation);
  QFETCH(QString, className);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddButton(rig, map, {{"ClickOperation", operation}});
  // At 150 percent the row's 10, 20, 80 × 30 becomes 15, 30, 120 × 45, the rectangle compared
  // below. No InsertMapControls is needed here: the object is there after SetZoom.
  rig.screens.SetZoom(150);
  QWidget *object = rig.Object<QWidget>(map, id);
  // Compared before the branch, so the silence is required both of rows that build and of rows
  // that do not.
  QCOMPARE(rig.reports, QStringList());
  if (className.isEmpty()) {
    QCOMPARE(object, nullptr);
    // Nothing may be left half done: neither a widget on the map nor an entry for the ID.
    QCOMPARE(rig.Objects(map), QStringList());
    QCOMPARE(rig.mapControls.FindID(id), nullptr);
    return;
  }
  // A failed QVERIFY returns from the test, which keeps the lines below from using a null pointer.
  QVERIFY(object);
  QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
  // Check boxes and radio groups carry the same Button_ prefix, so the name does not tell the
  // class.
  QCOMPARE(object->objectName(), QStringLiteral("Button_%1_%2").arg(map).arg(id));
  QCOMPARE(object->geometry(), QRect(15, 30, 120, 45));
  QVERIFY(rig.mapControls.FindID(id));
  // The hand cursor is the other kinds' sign of a click.
  QCOMPARE(object->cursor().shape(), Qt::ArrowCursor);
}

// Where withVar is true, the info column stays empty and is not compared; the expected text is
// then put together from the variable in the test.
void TestButtonBuilders::infoText_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<QString>("info");
  QTest::addColumn<bool>("withVar");
  QTest::newRow("0 step") << 0 << "" << true;
  QTest::newRow("1 info window") << 1 << "Info" << false;
  QTest::newRow("2 chooser") << 2 << "" << true;
  QTest::newRow("3 popup map") << 3 << "Térképre" << false;
  QTest::newRow("4 chart page") << 4 << "Grafikonra" << false;
  QTest::newRow("5 selector") << 5 << "" << true;
  QTest::newRow("6 address") << 6 << "URL" << false;
  QTest::newRow("7 check box") << 7 << "" << true;
  QTest::newRow("8 radio group") << 8 << "" << true;
  QTest::newRow("9 recipe save") << 9 << "Recept" << false;
  QTest::newRow("10 recipe reload") << 10 << "Recept" << false;
  QTest::newRow("11 recipe edit") << 11 << "Recept" << false;
  QTest::newRow("12 form") << 12 << "Űrlap" << false;
  QTest::newRow("13 acknowledge") << 13 << "Nyugta" << false;
  // Unlike the other empty texts in this table, this one is compared: the entry must have neither
  // a variable nor an info text.
  QTest::newRow("14 popup trend") << 14 << "" << false;
}

// The operations on a variable register it with the common info text; the others a text of their
// own and no variable.
void TestButtonBuilders::infoText() {
  QFETCH(int, operation);
  QFETCH(QString, info);
  QFETCH(bool, withVar);
  TScreensRig rig;
  rig.OwnBuilders();
  const int varId = rig.AddVar(QStringLiteral("B"), QStringLiteral("Szint"));
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // CaptionValue names an existing variable for every operation, so it is the operation and not a
  // missing variable that decides whether the entry gets one.
  const int id = AddButton(rig, map, {{"ClickOperation", operation}, {"CaptionValue", "B.Szint"}});
  rig.screens.InsertMapControls(1, true);
  const TMapControl *entry = rig.mapControls.FindID(id);
  QVERIFY(entry);
  if (withVar) {
    QCOMPARE(entry->VarID, varId);
    // The common text is the row's position, a line break, the variable's full name and then the
    // variable's own Info().
    QCOMPARE(entry->Info, QStringLiteral("X:10 Y:20\r\nB.Szint") + rig.vars.GetVarByID(varId)->Info());
  } else {
    QCOMPARE(entry->VarID, -1);
    QCOMPARE(entry->Info, info);
  }
}

// The two-line texts use both "\r\n" and "\n", so either must end the first line without leaving a
// stray character in the caption.
void TestButtonBuilders::buttonCaption_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("shown");
  QTest::newRow("step: the first of two lines") << 0 << "Ki\r\nBe"
                                                << "Ki";
  QTest::newRow("chooser: the first choice") << 2 << "Kézi\nAuto\n"
                                             << "Kézi";
  // Fejlec holds "Oldal" in this row too, so an empty Caption must show as empty and not fall back
  // to the other column.
  QTest::newRow("step without lines") << 0 << ""
                                      << "";
  QTest::newRow("popup map: the Fejlec column") << 3 << "Ki\r\nBe"
                                                << "Oldal";
  QTest::newRow("selector: the Fejlec column") << 5 << "Ki"
                                               << "Oldal";
}

// The caption by operation; the header line drawn on the button comes from BtnFejlec.
void TestButtonBuilders::buttonCaption() {
  QFETCH(int, operation);
  QFETCH(QString, caption);
  QFETCH(QString, shown);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // Caption, Fejlec and BtnFejlec hold different texts, so a value read from the wrong column
  // fails the comparison.
  const int id = AddButton(
      rig, map,
      {{"ClickOperation", operation}, {"Caption", caption}, {"Fejlec", "Oldal"}, {"BtnFejlec", "Fej"}});
  rig.screens.InsertMapControls(1, true);
  auto *button = rig.Object<TBlinkBtn>(map, id);
  QVERIFY(button);
  QCOMPARE(button->Caption(), shown);
  QCOMPARE(button->Fejlec(), QStringLiteral("Fej"));
}

// Two buttons on one map: the first sets the columns, the second leaves out fonts and colours to
// show what a button has without them.
void TestButtonBuilders::buttonColumns() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddButton(rig, map,
                           {{"ClickOperation", 1},
                            {"FontName", "Arial"},
                            {"FontSize", 10},
                            {"Bold", 1},
                            {"Font2Size", 9},
                            {"Color1", 0x111111},
                            {"Color2", 0x222222},
                            {"Color3", 0x333333},
                            {"Alignment", 2},
                            {"DisplayContent", 4}});
  // The rows also differ in Alignment: 2 is expected as blGlyphTop and 4 as blGlyphLeft.
  const int plain = AddButton(rig, map, {{"ClickOperation", 1}, {"Alignment", 4}});
  rig.screens.SetZoom(150);
  auto *button = rig.Object<TBlinkBtn>(map, id);
  QVERIFY(button);
  QCOMPARE(button->Font().Name, QStringLiteral("Arial"));
  // FontSize 10 at 150 percent.
  QCOMPARE(button->Font().Size, 15);
  QVERIFY(button->Font().Bold);
  QVERIFY(!button->Font().Italic);
  // The three colours differ so that their uses can be told apart: Color2 is the text, Color1 and
  // Color3 are the two ends of the gradient.
  QCOMPARE(button->Font().Color, TColor(0x222222));
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  QCOMPARE(button->Degrade(), (TDegrade{0x111111, 0x333333}));
  // The header: the button's font at its own size, not zoomed.
  TFont header = button->Font();
  // Starting from the button's own font, already zoomed to 15, and changing the size alone means
  // that name, bold and colour have to match as well.
  header.Size = 9;
  QCOMPARE(button->FontFejlec(), header);
  QCOMPARE(button->Spacing(), 0);
  QCOMPARE(button->Margin(), 4);
  QCOMPARE(button->Layout(), blGlyphTop);
  // Only selectors form groups.
  QCOMPARE(button->GroupIndex(), 0);
  QCOMPARE(button->ImageID(), -1);

  auto *defaults = rig.Object<TBlinkBtn>(map, plain);
  QCOMPARE(defaults->Degrade(), TDegrade());
  QCOMPARE(defaults->Layout(), blGlyphLeft);
  QCOMPARE(defaults->Font().Color, TFont().Color);
}

void TestButtonBuilders::headerFontSize_data() {
  // The column is a QVariant so that a row can hold an empty value as well as a number.
  QTest::addColumn<QVariant>("font2Size");
  QTest::addColumn<int>("size");
  QTest::newRow("0 gives 7") << QVariant(0) << 7;
  // An invalid QVariant is a column without a value, a different input from the number 0 with the
  // same result.
  QTest::newRow("empty gives 7") << QVariant() << 7;
  QTest::newRow("negative gives 7") << QVariant(-3) << 7;
  QTest::newRow("1 stays") << QVariant(1) << 1;
  // The test zooms to 200 percent, so a header that followed the zoom would give 24 here.
  QTest::newRow("12 unzoomed") << QVariant(12) << 12;
}

void TestButtonBuilders::headerFontSize() {
  QFETCH(QVariant, font2Size);
  QFETCH(int, size);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // Without a ClickOperation column the row still builds a TBlinkBtn, as operation 0 does.
  const int id = AddButton(rig, map, {{"Font2Size", font2Size}, {"FontSize", 10}});
  rig.screens.SetZoom(200);
  auto *button = rig.Object<TBlinkBtn>(map, id);
  QVERIFY(button);
  QCOMPARE(button->FontFejlec().Size, size);
  // Shows that the zoom did take effect, 10 to 20; otherwise an unchanged header size would prove
  // nothing.
  QCOMPARE(button->Font().Size, 20);
}

// Rotation is a text that is evaluated, as "90*2" shows. The orientations travel as int, which
// needs no metatype for the enum.
void TestButtonBuilders::captionOrientation_data() {
  QTest::addColumn<QString>("rotation");
  QTest::addColumn<int>("orientation");
  QTest::newRow("empty") << "" << int(coHorizontal);
  QTest::newRow("90") << "90" << int(coVertical);
  QTest::newRow("180") << "90*2" << int(coHorizontalReversed);
  QTest::newRow("270") << "270" << int(coVerticalReversed);
  // Together with the 270.5 row this fixes how halves round: to the even neighbour, 89.5 to 90 and
  // 270.5 to 270. Rounding halves up would make the latter 271, which is no known angle, and
  // cutting off would make the former 89.
  QTest::newRow("89.5 rounds to 90") << "89.5" << int(coVertical);
  QTest::newRow("270.5 rounds to 270") << "270.5" << int(coVerticalReversed);
  QTest::newRow("45 leaves it") << "45" << int(coHorizontal);
  // A negative angle is not brought into 0 to 360, so -90 does not count as 270.
  QTest::newRow("-90 leaves it") << "-90" << int(coHorizontal);
}

void TestButtonBuilders::captionOrientation() {
  QFETCH(QString, rotation);
  QFETCH(int, orientation);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddButton(rig, map, {{"Rotation", rotation}});
  rig.screens.InsertMapControls(1, true);
  auto *button = rig.Object<TBlinkBtn>(map, id);
  QVERIFY(button);
  QCOMPARE(int(button->CaptionOrientation()), orientation);
}

// The picture of the first Files line; one that cannot be read leaves the button without one,
// built and unreported.
void TestButtonBuilders::glyph() {
  // The directory and its files are deleted when this object goes out of scope, so it has to live
  // until the buttons have loaded their pictures.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("gomb.png"));
  QImage picture(12, 8, QImage::Format_RGB32);
  // A QImage made from a size has undefined pixels until it is filled.
  picture.fill(Qt::red);
  QVERIFY(picture.save(file, "PNG"));
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // The second line names a picture that is not created here; the 12 × 8 size and the red pixel
  // below show that the first line was used.
  const int with = AddButton(rig, map, {{"Files", file + QStringLiteral("\r\nmasik.png")}});
  const int missing = AddButton(rig, map, {{"Files", dir.filePath(QStringLiteral("nincs.png"))}});
  rig.screens.InsertMapControls(1, true);
  auto *button = rig.Object<TBlinkBtn>(map, with);
  QVERIFY(button);
  QCOMPARE(button->Glyph().size(), QSize(12, 8));
  // PNG is lossless, so the colour can be compared exactly.
  QCOMPARE(button->Glyph().pixelColor(0, 0), QColor(Qt::red));
  auto *without = rig.Object<TBlinkBtn>(map, missing);
  QVERIFY(without);
  QVERIFY(without->Glyph().isNull());
  QVERIFY(rig.mapControls.FindID(missing));
  QCOMPARE(rig.reports, QStringList());
}

// ReadOnly swaps the handler for operations 0, 1, 5 and 13, while 9 to 12 keep the ordinary one.
// Operations 0 and 13 also have writable rows, so both outcomes are seen for them.
void TestButtonBuilders::clickHandler_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<QString>("handler");
  QTest::newRow("step") << 0 << false << "BitBtnClickClick";
  QTest::newRow("read-only step") << 0 << true << "BitBtnReadOnlyClick";
  QTest::newRow("read-only info window") << 1 << true << "BitBtnReadOnlyClick";
  QTest::newRow("read-only selector") << 5 << true << "BitBtnReadOnlyClick";
  QTest::newRow("read-only recipe save") << 9 << true << "BitBtnClickClick";
  QTest::newRow("read-only recipe reload") << 10 << true << "BitBtnClickClick";
  QTest::newRow("read-only recipe edit") << 11 << true << "BitBtnClickClick";
  QTest::newRow("read-only form") << 12 << true << "BitBtnClickClick";
  QTest::newRow("read-only acknowledge") << 13 << true << "BitBtnReadOnlyClick";
  QTest::newRow("acknowledge") << 13 << false << "BitBtnClickClick";
}

// A click runs the button's handler once the click has been handled.
void TestButtonBuilders::clickHandler() {
  QFETCH(int, operation);
  QFETCH(bool, readOnly);
  QFETCH(QString, handler);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddButton(rig, map, {{"ClickOperation", operation}, {"ReadOnly", readOnly}});
  rig.screens.InsertMapControls(1, true);
  auto *button = rig.Object<TBlinkBtn>(map, id);
  QVERIFY(button);
  QTest::mouseClick(button, Qt::LeftButton);
  // mouseClick delivers its events before it returns, so a list still empty here shows that the
  // handler is deferred and not called from within the click.
  QCOMPARE(rig.screens.handled, QStringList());
  // QTRY_COMPARE evaluates its expression again until it matches or times out, and each Handled
  // call processes events, which lets the deferred handler run.
  QTRY_COMPARE(Handled(rig), QStringList{handler + QLatin1Char(' ') + button->objectName()});
}

// Selectors of one DisplayContent are one group that may be left with none down; another
// DisplayContent is another group.
void TestButtonBuilders::selectorGroup() {
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int first = AddButton(rig, map, {{"ClickOperation", 5}, {"DisplayContent", 3}});
  const int second = AddButton(rig, map, {{"ClickOperation", 5}, {"DisplayContent", 3}, {"Xpoz", 100}});
  const int other = AddButton(rig, map, {{"ClickOperation", 5}, {"DisplayContent", 4}, {"Xpoz", 200}});
  rig.screens.InsertMapControls(1, true);
  auto *a = rig.Object<TBlinkBtn>(map, first);
  auto *b = rig.Object<TBlinkBtn>(map, second);
  auto *o = rig.Object<TBlinkBtn>(map, other);
  QVERIFY(a && b && o);
  QCOMPARE(a->GroupIndex(), 3);
  QVERIFY(a->AllowAllUp());
  QCOMPARE(o->GroupIndex(), 4);

  QTest::mouseClick(a, Qt::LeftButton);
  QTest::mouseClick(o, Qt::LeftButton);
  // The click on o leaves a down, because the two are in groups 4 and 3.
  QVERIFY(a->Down() && !b->Down() && o->Down());
  // Pressing b releases a, since both are in group 3.
  QTest::mouseClick(b, Qt::LeftButton);
  QVERIFY(!a->Down() && b->Down() && o->Down());
  // A second click on the button that is down releases it and leaves group 3 with none down, which
  // is what AllowAllUp permits.
  QTest::mouseClick(b, Qt::LeftButton);
  QVERIFY(!a->Down() && !b->Down() && o->Down());
}

// The rows hold just the handler's name; the object's name contains the map and the ID, which are
// not known until the test has made them.
void TestButtonBuilders::checkBox_data() {
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<QStringList>("handled");
  QTest::newRow("writable") << false << QStringList{QStringLiteral("CheckBox1Click")};
  QTest::newRow("read-only") << true << QStringList();
}

// A read-only check box stays enabled but a click on it runs no handler; a writable one runs its
// handler. Either toggles.
void TestButtonBuilders::checkBox() {
  QFETCH(bool, readOnly);
  QFETCH(QStringList, handled);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  // The title comes from Fejlec here; the text in Caption must not appear.
  const int id = AddButton(rig, map,
                           {{"ClickOperation", 7},
                            {"ReadOnly", readOnly},
                            {"Fejlec", "Szivattyú"},
                            {"Caption", "nem ez"},
                            {"FontName", "Arial"},
                            {"FontSize", 11},
                            {"Italic", 1},
                            {"Color1", 0x111111},
                            {"Color2", 0x222222},
                            {"Color3", 0x333333}});
  rig.screens.InsertMapControls(1, true);
  auto *box = rig.Object<TBlinkCheckBox>(map, id);
  QVERIFY(box);
  QCOMPARE(box->Caption(), QStringLiteral("Szivattyú"));
  QVERIFY(box->FullSizeCheck());
  QCOMPARE(box->Font().Name, QStringLiteral("Arial"));
  QCOMPARE(box->Font().Size, 11);
  QVERIFY(box->Font().Italic);
  // The colours are used differently from a button's: Color1 is the background, Color2 the text
  // and Color3 the check mark.
  QCOMPARE(box->Font().Color, TColor(0x222222));
  QCOMPARE(box->Color(), TColor(0x111111));
  QCOMPARE(box->CheckColor(), TColor(0x333333));
  QVERIFY(box->isEnabled());
  QCOMPARE(bool(box->OnClick), !readOnly);

  box->Click();
  // QFETCH gives a local copy, so adding the object's name does not change the data row. The
  // read-only row has an empty list and expects no call.
  for (QString &h : handled)
    h += QLatin1Char(' ') + box->objectName();
  // Compared without processing events: the check box calls its handler directly from Click,
  // unlike the buttons.
  QCOMPARE(rig.screens.handled, handled);
  // Reached for both rows, so a read-only box changes its state although no handler hears of it.
  QVERIFY(box->Checked());
}

void TestButtonBuilders::radioGroup_data() {
  QTest::addColumn<bool>("readOnly");
  QTest::newRow("writable") << false;
  QTest::newRow("read-only") << true;
}

// Items from the Caption lines, the title from Fejlec; a read-only group is disabled and has no
// handler.
void TestButtonBuilders::radioGroup() {
  QFETCH(bool, readOnly);
  TScreensRig rig;
  rig.OwnBuilders();
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int id = AddButton(rig, map,
                           {{"ClickOperation", 8},
                            {"ReadOnly", readOnly},
                            {"Fejlec", "Üzemmód"},
                            {"Caption", "Kézi\r\nAuto\r\nKi"},
                            {"Color1", 0x111111},
                            {"Color2", 0x222222},
                            {"Width", 120},
                            {"Height", 90}});
  rig.screens.InsertMapControls(1, true);
  auto *group = rig.Object<TBlinkRadioGroup>(map, id);
  QVERIFY(group);
  QCOMPARE(group->Caption(), QStringLiteral("Üzemmód"));
  QCOMPARE(group->Items(), (QStringList{"Kézi", "Auto", "Ki"}));
  QCOMPARE(group->Color(), TColor(0x111111));
  QCOMPARE(group->Font().Color, TColor(0x222222));
  QCOMPARE(group->Enabled(), !readOnly);
  QCOMPARE(bool(group->OnClick), !readOnly);
  if (!readOnly) {
    // Buttons count from 0, so this is "Auto", the second Caption line. The click is left out for
    // a read-only group, because click() does nothing on a disabled button.
    group->Button(1)->click();
    // The handler has already run when click() returns, as with the check box and without a turn
    // of the event loop.
    QCOMPARE(rig.screens.handled, QStringList{QStringLiteral("RadioGroup1Click ") + group->objectName()});
    QCOMPARE(group->ItemIndex(), 1);
  }
}

// Creates the QApplication that widgets need and runs the slots. The moc file is included after it
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestButtonBuilders)
#include "tst_buttonbuilders.moc"
