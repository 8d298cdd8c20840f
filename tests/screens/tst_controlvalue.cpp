// The per-cycle evaluation of the objects of a map page: visibility, blinking, the columns of each
// kind, colours, errors in the hint and flag, designer mode, and the expression handles the rows
// keep across changes of the variables and of the rows' texts.
#include "ScreensRig.h"

#include "BarGraph.h"
#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkImage.h"
#include "BlinkRadioGroup.h"
#include "BlinkText.h"
#include "Cso.h"
#include "Iv.h"
#include "Led.h"
#include "ValueFormat.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// One map page over a project with the variables B.A and, for the colour bar, B.C1 to B.C3 (255,
// 0, 0, in address order after B.A), built with the kinds' own builders.
struct TPage {
  TScreensRig rig;
  int map = 0;
  int a = 0;

  // Sets up the map and the variables only. A test adds its control rows next and then calls
  // Build(), which makes the objects from the rows present at that moment.
  TPage() {
    rig.OwnBuilders();
    map = rig.AddMap(QStringLiteral("Egy"));
    a = rig.AddVar(QStringLiteral("B"), QStringLiteral("A"), 100);
    const double rgb[3] = {255, 0, 0};
    // The addresses follow on without a gap: i = 0, 1, 2 gives C1 at 101, C2 at 102 and C3 at 103.
    // The colour bar row names only B.C1 and depends on the other two being its neighbours.
    for (int i = 0; i < 3; ++i) {
      const int id = rig.AddVar(QStringLiteral("B"), QStringLiteral("C%1").arg(i + 1), 101 + i);
      rig.vars.SetValue(id, rgb[i]);
    }
  }
  // Builds the page and its map table; what the building reported is forgotten.
  void Build() {
    // The objects are made first, then the table over the same map. The table goes into the rig's
    // list, where Refresh() takes the front one in designer mode, so Build() has to run before any
    // refresh.
    rig.screens.InsertMapControls(1, true);
    rig.mapTables.push_back(rig.screens.CreateMapTable(map));
    rig.mapPages.setCurrentIndex(0);
    // With the list emptied here, the "reports" probe sees only what the refreshes add.
    rig.reports.clear();
  }
  // One refresh; in designer mode (which the refresh leaves to the live charts) every row of the
  // page's table as the construction evaluates it.
  void Refresh() {
    // The mode is read at each call, so a test can build its page normally and switch the mode
    // afterwards.
    if (!rig.run.DesignerMode) {
      rig.screens.TerkepFrissites();
      return;
    }
    TMapTable &table = *rig.mapTables.front();
    // Goes through the rows by index and evaluates each against the map's own box, in place of the
    // page refresh that the other branch uses.
    for (int i = 0; i < table.RowCount(); ++i)
      rig.screens.SetMapControlValue(table, i, rig.Box(map));
  }
  // Looks the object up by the key of its row on each call. The result can be null when a row has
  // no object, and the callers check for that.
  QWidget *Object(int id) { return rig.screens.FindControl(rig.Box(map), rig.Key(id)); }
};

QString Hex(TColor c) {
  // Pads to six digits but does not cut: 0x50 becomes "000050", while a wider value keeps its
  // eight digits, as in the expected "1fffffff".
  return QString::number(c, 16).rightJustified(6, QLatin1Char('0'));
}

// The two families of objects are asked through their own types, as the blinking state is read
// from each separately. An object of neither type gives -99, a number no row expects, so a wrong
// pairing of probe and object shows up as a failed comparison.
int BlinkingOf(QWidget *w) {
  if (auto *abra = qobject_cast<TAbra *>(w))
    return abra->Blinking();
  if (auto *button = qobject_cast<TBlinkBtn *>(w))
    return button->Blinking();
  return -99;
}

// What 'probe' reads of the object of row 'id' (several probes joined by "+").
QString Probe(TPage &page, int id, const QString &probes) {
  // Each probe adds its text to this list in the order asked, and the parts are joined by " | " at
  // the end. "state+hint" thus gives "shown blink=0 | flag=0 hint=...".
  QStringList out;
  QWidget *w = page.Object(id);
  for (const QString &probe : probes.split(QLatin1Char('+'))) {
    // Answered before the object is looked at, because the row that uses it has no object and
    // would otherwise get "no object".
    if (probe == QLatin1String("reports")) {
      out << page.rig.reports.join(QLatin1Char('|'));
      continue;
    }
    if (!w) {
      out << QStringLiteral("no object");
      continue;
    }
    if (probe == QLatin1String("state")) {
      // isHidden() tells whether the object itself was hidden, and isVisible() would also depend
      // on its parents being shown. The answer therefore does not change with the state of the
      // window around it.
      out << QStringLiteral("%1 blink=%2").arg(w->isHidden() ? "hidden" : "shown").arg(BlinkingOf(w));
    } else if (probe == QLatin1String("caption")) {
      // Texts and buttons both have a caption but are read through different types. For another
      // kind of object nothing is added to the list.
      if (auto *text = qobject_cast<TBlinkText *>(w))
        out << text->Caption();
      else if (auto *button = qobject_cast<TBlinkBtn *>(w))
        out << button->Caption();
    } else if (probe == QLatin1String("image")) {
      // From here on most probes take the kind of the object for granted, so a row must pair a
      // probe with the columns that build the matching kind. A moving picture is reported without
      // its index, which changes while it cycles.
      auto *image = qobject_cast<TBlinkImage *>(w);
      out << (image->Move() ? QStringLiteral("moving") : QStringLiteral("index=%1").arg(image->ImageIndex()));
    } else if (probe == QLatin1String("irany")) {
      out << QString::number(qobject_cast<TIv *>(w)->Irany());
    } else if (probe == QLatin1String("geometry")) {
      out << QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
    } else if (probe == QLatin1String("barcolor")) {
      out << Hex(qobject_cast<TBarGraph *>(w)->BarColor());
    } else if (probe == QLatin1String("colors")) {
      auto *text = qobject_cast<TBlinkText *>(w);
      // The order is back colour, second colour, font colour. With the columns of 'schema' this
      // reads Color1, Color3, Color2, which is why the expected text is "0000ff 00ff00 ff0000".
      out << Hex(text->AbraColor()) + QLatin1Char(' ') + Hex(text->ToColor()) + QLatin1Char(' ') +
                 Hex(text->Font().Color);
    } else if (probe == QLatin1String("hint")) {
      out << QStringLiteral("flag=%1 hint=%2").arg(qobject_cast<TAbra *>(w)->ErrorFlag()).arg(w->toolTip());
    } else if (probe == QLatin1String("checked")) {
      auto *box = qobject_cast<TBlinkCheckBox *>(w);
      // The handler is reported as present or absent only. Whether it ran is seen from the
      // "handled" probe.
      out << QStringLiteral("checked=%1 handler=%2").arg(box->Checked()).arg(bool(box->OnClick));
    } else if (probe == QLatin1String("radio")) {
      auto *group = qobject_cast<TBlinkRadioGroup *>(w);
      out << QStringLiteral("index=%1 handler=%2").arg(group->ItemIndex()).arg(bool(group->OnClick));
    } else if (probe == QLatin1String("handled")) {
      out << QStringLiteral("handled=") + page.rig.screens.handled.join(QLatin1Char('|'));
    } else if (probe == QLatin1String("lamp")) {
      out << QStringLiteral("active=%1").arg(qobject_cast<TLed *>(w)->Active());
    } else if (probe == QLatin1String("pipe")) {
      auto *pipe = qobject_cast<TCso *>(w);
      out << QStringLiteral("folyik=%1 sebesseg=%2 vissza=%3")
                 .arg(pipe->Folyik())
                 .arg(pipe->Sebesseg())
                 .arg(pipe->Vissza());
    } else {
      // A misspelt probe name ends up in the compared text and fails its row, with the name
      // visible in the message.
      out << QStringLiteral("unknown probe ") + probe;
    }
  }
  return out.join(QStringLiteral(" | "));
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row
// defined there. A renamed test needs its data slot renamed too.
class TestControlValue : public QObject {
  Q_OBJECT

 private slots:
  void evaluation_data();
  void evaluation();
  void handlesFollowChanges_data();
  void handlesFollowChanges();
  void gradientColorsOfValueDisplay();
};

void TestControlValue::evaluation_data() {
  // The values streamed into a row must follow the order and types of these columns, and
  // evaluation() fetches them by the same names.
  QTest::addColumn<QVariantMap>("columns");
  QTest::addColumn<QVariantList>("steps"); // values of B.A, one refresh each; a text stays a text
  QTest::addColumn<bool>("designer");
  QTest::addColumn<QString>("probe");
  QTest::addColumn<QString>("expected"); // "%name" stands for the object's name

  const QVariantMap text{
      {"ControlType", "1"}, {"ControlType2", 0}, {"Caption", "szöveg"}, {"Width", 60}, {"Height", 20}};
  // Takes the base by value, so the shared maps stay as they are. insert() replaces a key already
  // there: adding {"ControlType2", 8} to 'text' turns its 0 into 8 and leaves the other columns.
  auto with = [](QVariantMap base, const QVariantMap &more) {
    for (auto c = more.begin(); c != more.end(); ++c)
      base.insert(c.key(), c.value());
    return base;
  };
  // No schema with the id 999 is added by these rows, so an evaluation of the colours has nothing
  // to find. The three colours differ from each other, so a mix-up between them would show.
  const QVariantMap schema{{"ColorSchema", 999},   {"ColorValue", "B.A"}, {"ColorValueMin", 0},
                           {"ColorValueMax", 100}, {"Color1", 0x0000FF},  {"Color3", 0x00FF00},
                           {"Color2", 0xFF0000}};
  const QVariantMap stepButton{
      {"ControlType", "3"}, {"ClickOperation", 0}, {"Caption", "egy\r\nkettő"}, {"CaptionValue", "B.A"}};
  const QVariantMap picture{
      {"ControlType", "6"}, {"Caption", "a.png\r\nb.png\r\nc.png"}, {"CaptionValue", "B.A"}};
  // A text instead of a number makes an expression over B.A fail: the text "x" is itself taken as
  // an identifier, which is the one named in the expected messages.
  const QVariant bad(QStringLiteral("x"));

  QTest::newRow("a row without its object is skipped silently")
      << QVariantMap{{"ControlType", "3"}, {"ClickOperation", 200}, {"Visible", "B.X"}} << QVariantList{0}
      << false << "reports"
      << "";
  QTest::newRow("Visible empty: shown") << text << QVariantList{0} << false << "state"
                                        << "shown blink=0";
  QTest::newRow("Visible 0: blinking stops, hidden")
      << with(text, {{"Visible", "B.A"}, {"Blink", "2"}}) << QVariantList{1, 0} << false << "state"
      << "hidden blink=0";
  // The values 0 and 1 come in the opposite order to the row before. The step at 0 must not leave
  // the object hidden or its blinking off for good.
  QTest::newRow("Visible 1 after 0: shown and blinking")
      << with(text, {{"Visible", "B.A"}, {"Blink", "2"}}) << QVariantList{0, 1} << false << "state"
      << "shown blink=2";
  // B.A at 0 feeds both Visible and ColorValue. The colours set at building remain, which shows
  // that the evaluation stops at Visible; the next row has the same columns without Visible and
  // does lose them.
  QTest::newRow("Visible 0: no other column, the colours stay")
      << with(with(text, schema), {{"Visible", "B.A"}}) << QVariantList{0} << false << "colors"
      << "0000ff 00ff00 ff0000";
  QTest::newRow("an unknown schema id gives no colour")
      << with(text, schema) << QVariantList{0} << false << "colors"
      << "1fffffff 1fffffff 1fffffff";
  // Together with the next row this fixes the rounding of halves to the even neighbour: 0.5 goes
  // to 0 and 1.5 to 2. Rounding halves up would give 1 here.
  QTest::newRow("Blink 0.5 gives 0") << with(text, {{"Blink", "B.A"}}) << QVariantList{0.5} << false
                                     << "state"
                                     << "shown blink=0";
  QTest::newRow("Blink 1.5 gives 2") << with(text, {{"Blink", "B.A"}}) << QVariantList{1.5} << false
                                     << "state"
                                     << "shown blink=2";
  QTest::newRow("a clock text does not blink")
      << with(text, {{"ControlType2", 8}, {"Caption", "hh:nn"}, {"Blink", "1"}}) << QVariantList{0} << false
      << "state"
      << "shown blink=0";
  QTest::newRow("a button hidden before shows again blinking")
      << with(stepButton, {{"Visible", "B.A"}, {"Blink", "B.A"}}) << QVariantList{0, 1} << false << "state"
      << "shown blink=1";
  // A value outside the lines gives a marker instead of a line, "^^^^" above the last line and
  // "...." below the first in the row after.
  QTest::newRow("step button on 3 of two lines") << stepButton << QVariantList{3} << false << "caption"
                                                 << "^^^^";
  QTest::newRow("step button on -1") << stepButton << QVariantList{-1} << false << "caption"
                                     << "....";
  QTest::newRow("step button on 1") << stepButton << QVariantList{1} << false << "caption"
                                    << "kettő";
  QTest::newRow("picture on -1 cycles") << picture << QVariantList{-1} << false << "image"
                                        << "moving";
  // The first step sets the picture cycling. The second has to end that as well as choose the
  // image, otherwise the probe would still answer "moving".
  QTest::newRow("picture on -1 then 2 stops on 2") << picture << QVariantList{-1, 2} << false << "image"
                                                   << "index=2";
  // The step at 100 gives the direction; 400 must leave it alone, so the expected value is the one
  // from the first step.
  QTest::newRow("arc pipe on 400 keeps its direction")
      << QVariantMap{{"ControlType", "2"}, {"DisplayContent", 102}, {"Rotating", "B.A"}}
      << QVariantList{100, 400} << false << "irany" << QString::number(BalrolFel);
  // Only the height has an expression, so 40 becomes 50 and the width stays at its column's 60.
  // The position 10,20 is not given here and comes from the rig's defaults for a row.
  QTest::newRow("VarSize: empty width, height 50")
      << QVariantMap{{"ControlType", "2"}, {"DisplayContent", 0}, {"Width", 60},
                     {"Height", 40},       {"VarSize", 1},        {"VarHeight", "B.A"}}
      << QVariantList{50} << false << "geometry"
      << "10,20 60x50";
  QTest::newRow("VarPoz: left without zoom, empty top")
      << QVariantMap{{"ControlType", "2"}, {"DisplayContent", 0}, {"VarPoz", 1}, {"VarXPoz", "B.A"}}
      << QVariantList{33} << false << "geometry"
      << "33,20 20x10";
  // B.A plays no part in this row; its single step is there to cause one refresh. In a TColor the
  // lowest byte is red, so "1f1fff" is a red with some green and blue in it.
  QTest::newRow("colour bar over 255, 0, 0 draws red")
      << QVariantMap{{"ControlType", "5"}, {"Mozaik", 1}, {"CaptionValue", "B.C1"}} << QVariantList{0}
      << false << "barcolor"
      << "1f1fff";
  QTest::newRow("failing expression: flag and hint")
      << with(text, {{"Blink", "B.A"}, {"Hint", "Súgó"}}) << QVariantList{bad} << false << "hint"
      << "flag=1 hint=Súgó\r\nHiba változó kiszámításakor! Unknown identifier 'x' %name Villog=B.A";
  // Without a hint text the message starts the hint directly. In the row before, a line break
  // separates it from "Súgó".
  QTest::newRow("failing expression without a hint text")
      << with(text, {{"Blink", "B.A"}}) << QVariantList{bad} << false << "hint"
      << "flag=1 hint=Hiba változó kiszámításakor! Unknown identifier 'x' %name Villog=B.A";
  // The failing step comes first so that there is a flag and a message to remove. The hint must
  // return to the text of its column, not to an empty one.
  QTest::newRow("the next call without errors clears both")
      << with(text, {{"Blink", "B.A"}, {"Hint", "Súgó"}}) << QVariantList{bad, 1} << false << "hint"
      << "flag=0 hint=Súgó";
  QTest::newRow("designer: no blinking, no flag, the messages in the hint")
      << QVariantMap{{"ControlType", "4"}, {"Blink", "1"}, {"CaptionValue", "B.A"}, {"Hint", "Súgó"}}
      << QVariantList{bad} << true << "state+hint"
      << "shown blink=0 | flag=0 hint=Súgó\r\nHiba változó kiszámításakor! Unknown identifier 'x' %name "
         "Érték=B.A";
  // Three steps change the state each time, so a handler left attached while the state is set
  // would be called and leave an entry in 'handled'. The empty list and handler=1 together show
  // that it is taken off and put back.
  QTest::newRow("check box: state set, the write handler not reached, attached again")
      << QVariantMap{{"ControlType", "3"}, {"ClickOperation", 7}, {"CaptionValue", "B.A"}}
      << QVariantList{1, 0, 1} << false << "checked+handled"
      << "checked=1 handler=1 | handled=";
  QTest::newRow("read-only check box gets no handler")
      << QVariantMap{{"ControlType", "3"}, {"ClickOperation", 7}, {"CaptionValue", "B.A"}, {"ReadOnly", 1}}
      << QVariantList{1} << false << "checked+handled"
      << "checked=1 handler=0 | handled=";
  QTest::newRow("radio group: item 1") << QVariantMap{{"ControlType", "3"},
                                                      {"ClickOperation", 8},
                                                      {"Caption", "a\r\nb"},
                                                      {"CaptionValue", "B.A"}}
                                       << QVariantList{1} << false << "radio+handled"
                                       << "index=1 handler=1 | handled=";
  // The first step selects item 1, so the -1 after the second is a real change and not the initial
  // state. Compare the list text in the last row, which keeps its line for a value past the end.
  QTest::newRow("radio group: beyond the items none") << QVariantMap{{"ControlType", "3"},
                                                                     {"ClickOperation", 8},
                                                                     {"Caption", "a\r\nb"},
                                                                     {"CaptionValue", "B.A"}}
                                                      << QVariantList{1, 2} << false << "radio"
                                                      << "index=-1 handler=1";
  // The expected text uses the same formatting function as the display, so this row checks the
  // joining of the three parts and the use of ValueFormat, not the digits themselves.
  QTest::newRow("value display: prefix, value by its format, suffix")
      << QVariantMap{{"ControlType", "4"},
                     {"EloTag", "T="},
                     {"UtoTag", " °C"},
                     {"ValueFormat", -2},
                     {"CaptionValue", "B.A"}}
      << QVariantList{21.456} << false << "caption"
      << "T=" + VarTypeStr(21.456, -2) + " °C";
  QTest::newRow("lamp lit") << QVariantMap{{"ControlType", "2"},
                                           {"DisplayContent", 103},
                                           {"CaptionValue", "B.A"}}
                            << QVariantList{1} << false << "lamp"
                            << "active=1";
  QTest::newRow("pipe flows backwards at speed 3") << QVariantMap{{"ControlType", "2"},
                                                                  {"DisplayContent", 101},
                                                                  {"CaptionValue", "B.A"},
                                                                  {"Sebesseg", "3"},
                                                                  {"Reverse", "1"}}
                                                   << QVariantList{1} << false << "pipe"
                                                   << "folyik=1 sebesseg=3 vissza=1";
  // Step 1 picks "egy", and 7, for which the caption has no line, leaves "egy" standing.
  QTest::newRow("list text takes line i of its caption")
      << with(text, {{"ControlType2", 6}, {"Caption", "nulla\r\negy"}, {"CaptionValue", "B.A"}})
      << QVariantList{1, 7} << false << "caption"
      << "egy";
}

// Each row: one object built from its columns, refreshed once per step with B.A at the step's
// value, then read.
void TestControlValue::evaluation() {
  QFETCH(QVariantMap, columns);
  QFETCH(QVariantList, steps);
  QFETCH(bool, designer);
  QFETCH(QString, probe);
  QFETCH(QString, expected);
  // A new page for each row, so no value, object or flag carries over from the row before.
  TPage page;
  const int id = page.rig.AddControl(page.map, columns);
  page.Build();
  // Set after Build(), so the objects are built as on a live page and only their evaluation runs
  // in designer mode.
  page.rig.run.DesignerMode = designer;
  for (const QVariant &step : steps) {
    // The type decides how the step is stored: a string stays text and so can cause the failing
    // expressions, while integers and doubles both become a double.
    page.rig.vars.SetValue(page.a, step.typeId() == QMetaType::QString ? TVarValue(step.toString())
                                                                       : TVarValue(step.toDouble()));
    page.Refresh();
  }
  // The lookup may give null, as for the row without an object. The name is then replaced by an
  // empty text, and Probe() makes its own lookup.
  QWidget *object = page.Object(id);
  QCOMPARE(Probe(page, id, probe),
           QString(expected).replace(QStringLiteral("%name"), object ? object->objectName() : QString()));
}

void TestControlValue::handlesFollowChanges_data() {
  QTest::addColumn<bool>("fromDataset"); // the row evaluated from a dataset, else from its map table
  QTest::newRow("map table") << false;
  QTest::newRow("dataset") << true;
}

// After a variable gets the name an expression uses, and after the row's text changes at run time,
// the next refresh shows what a fresh evaluation of the text gives.
void TestControlValue::handlesFollowChanges() {
  QFETCH(bool, fromDataset);
  TPage page;
  // B.X does not exist yet, so the first evaluation of this row has to fail and whatever the row
  // keeps from it must not outlive the renaming below.
  const int id =
      page.rig.AddControl(page.map, {{"ControlType", "4"}, {"ValueFormat", -1}, {"CaptionValue", "B.X"}});
  page.Build();
  page.rig.vars.SetValue(page.a, 7);
  TDataSet &controls = page.rig.Controls();
  // Both ways end in SetMapControlValue() for the same row, once given the map table with an index
  // and once the dataset standing on the row. That is why the dataset is positioned again before
  // each call.
  auto refresh = [&] {
    if (!fromDataset) {
      page.Refresh();
      return;
    }
    QVERIFY(controls.Locate(QStringLiteral("ID"), id));
    page.rig.screens.SetMapControlValue(controls, page.rig.Box(page.map));
  };
  // Evaluates the text directly through the calculator, without going through the row, and formats
  // it like the display with -1. The unknown name it may report is not used.
  auto fresh = [&](const QString &expression) {
    QString unknown;
    return VarTypeStr(
        page.rig.calc.CalcValueOf(QStringLiteral("x"), QStringLiteral("y"), expression, unknown), -1);
  };
  // Taken once and kept through the changes below, so the refreshes are expected to update this
  // same object and not to replace it.
  auto *value = qobject_cast<TBlinkText *>(page.Object(id));
  QVERIFY(value);
  refresh();
  QCOMPARE(value->Caption(), fresh(QStringLiteral("B.X")));
  QVERIFY(value->ErrorFlag());

  // B.A becomes B.X.
  TDataSet &vs = page.rig.dm.DataSet(QStringLiteral("ValuesSetsT"));
  QVERIFY(vs.Locate(QStringLiteral("ID"), page.a));
  vs.Edit();
  vs.FieldByName("ValueName").SetAsString(QStringLiteral("X"));
  vs.Post();
  // The renaming is made in the dataset; this call carries it over to the variables. B.A's value
  // of 7 must survive it, as the caption is then compared with 7.
  SyncVarsWithValuesSets(page.rig.vars, page.rig.dm);
  refresh();
  QCOMPARE(value->Caption(), fresh(QStringLiteral("B.X")));
  // The comparison with fresh() alone would also pass if both sides were wrong in the same way, so
  // the value itself is checked too.
  QCOMPARE(value->Caption(), VarTypeStr(7, -1));
  QVERIFY(!value->ErrorFlag());

  // The row's text changes while the page runs.
  QVERIFY(controls.Locate(QStringLiteral("ID"), id));
  controls.Edit();
  controls.FieldByName("CaptionValue").SetAsString(QStringLiteral("B.X*3"));
  controls.Post();
  // Called after Post(), with the dataset still on the edited row, so that the new text replaces
  // the one evaluated so far. The result is 7 * 3 = 21.
  page.rig.screens.ControlRowChanged(controls);
  refresh();
  QCOMPARE(value->Caption(), fresh(QStringLiteral("B.X*3")));
  QCOMPARE(value->Caption(), VarTypeStr(21, -1));
}

// A value display with the path gradient (Alignment 8): the centre takes the back colour of the
// value; each direction the colour of the mean of the value and the variable its column names (a
// column naming no variable meets the no-variable value, far above the range).
void TestControlValue::gradientColorsOfValueDisplay() {
  TPage page;
  TColorSchema schema;
  schema.ID = 1;
  schema.MaxColor = 2;
  // Inside the range 0 to 100 the colour runs from Colors[0][1], 0, to Colors[0][2], 0xC8 = 200. A
  // value of 40 gives 40% of 200 = 80, or 0x50. Above the range Colors[0][11], 0xFE, is taken.
  schema.Exchange[1] = 100;
  schema.Exchange[9] = 100;
  schema.Colors[0][0] = 0x000001;
  schema.Colors[0][1] = 0x000000;
  schema.Colors[0][2] = 0x0000C8;
  schema.Colors[0][11] = 0x0000FE;
  page.rig.schemas.Append(schema);
  const int c1 = page.rig.vars.GetVarByName(QStringLiteral("B.C1"))->ID; // 255
  const int c2 = page.rig.vars.GetVarByName(QStringLiteral("B.C2"))->ID; // 0
  // ColorValue holds an expression, but the gradient columns hold the id of a variable, hence the
  // lookups above. The other directions are left out on purpose to meet the case without a
  // variable.
  const int id = page.rig.AddControl(page.map, {{"ControlType", "4"},
                                                {"Alignment", 8},
                                                {"ColorSchema", 1},
                                                {"ColorValue", "B.A"},
                                                {"ColorValueMin", 0},
                                                {"ColorValueMax", 100},
                                                {"Gradient0", c1},
                                                {"Gradient45", c2}});
  page.Build();
  page.rig.vars.SetValue(page.a, 40);
  page.Refresh();
  auto *value = qobject_cast<TBlinkText *>(page.Object(id));
  QVERIFY(value);
  QStringList gradients;
  for (const TColor c : value->Gradients)
    gradients << Hex(c);
  // Entry 0 is the centre, 0x50. Entry 1 has B.C1: (40 + 255) / 2 = 147.5 is over 100 and gives
  // 0xFE. Entry 2 has B.C2: (40 + 0) / 2 = 20 gives 20% of 200 = 40, or 0x28. The remaining six
  // have no variable and also end above the range.
  QCOMPARE(gradients, (QStringList{"000050", "0000fe", "000028", "0000fe", "0000fe", "0000fe", "0000fe",
                                   "0000fe", "0000fe"}));
  QCOMPARE(Hex(value->AbraColor()), QStringLiteral("000050"));
}

// The test class is declared in a source file and uses Q_OBJECT, so the code moc generates for it
// has to be included here, after the class.
QTEST_MAIN(TestControlValue)
#include "tst_controlvalue.moc"
