// The colour schemas' editors: the change-over points that follow the number of base colours, the
// tab's immediate post and enabling rules, the samples at the test position, and the dialog that
// posts on OK and cancels otherwise.
#include "BarGraph.h"
#include "BlinkBtn.h"
#include "BlinkGauge.h"
#include "BlinkShape.h"
#include "BlinkText.h"
#include "ColorSchema.h"
#include "ColorSchemaEditor.h"
#include "ColorSchemaForm.h"
#include "Cso.h"
#include "DataEditors.h"
#include "DmScreenTables.h"
#include "Led.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "RecordEditor.h"
#include "StartedProject.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace tarvindo;
using tarvindo::test::TStartedProject;

// Drives the colour schema editor in its tab and dialog forms on the rows of a real project
// database. Each test gets a new project. The editor and the test work on the same data set, so
// the current row and its Edit or Browse state are shared between them. An edit is imitated by
// setting a control's value and then emitting its edited signal. Results are read from the data
// set, from the sample controls, or by SQL when it matters that a value was really posted.
class TestColorSchemaEditor : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void changeOverPointsFollowMaxColors_data();
  void changeOverPointsFollowMaxColors();
  void tabPostsAtOnceAndEnablesByMaxColors();
  void samplesAtTheTestPosition_data();
  void samplesAtTheTestPosition();
  void dialogPostsOnOkOnly();
  void tabButtonsEnterDesignFirst();

 private:
  // The first schema with two base colours, red and blue, back-two green to black, font white to
  // yellow, fore-two grey to silver; below the range black, above it white.
  int PrepareSchema();
  TDataSet &Schemas() { return project->dm->DataSet(QStringLiteral("ColorSchemaT")); }
  qreal Exchange(int j) { return Schemas().FieldByName(QStringLiteral("Exchange%1").arg(j)).AsFloat(); }
  // Reads the database past the data set, so an edit not yet posted doesn't show here. The column
  // is put into the text because a name can't be a bound parameter; the ID is bound.
  QVariant Stored(const QString &column, int id) {
    return project->Scalar(project->dm->Connection,
                           QStringLiteral("SELECT %1 FROM ColorSchema WHERE ID = ?").arg(column), {id});
  }

  std::unique_ptr<TStartedProject> project;
};

// The handlers are attached to the tables here. The tests that change MaxColors and expect new
// change-over points don't call the handler for it themselves.
void TestColorSchemaEditor::init() {
  project = std::make_unique<TStartedProject>(
      [](TDm &dm, TStartUpHooks &hooks) { AttachScreenTableHandlers(dm, hooks.FrameMetrics); });
}

// Runs after a failed test too. The editors are locals of the test functions, so they are gone
// before the data set they refer to.
void TestColorSchemaEditor::cleanup() {
  project.reset();
}

// Leaves the row current and in Browse state, and returns its ID for queries by Stored.
int TestColorSchemaEditor::PrepareSchema() {
  TDataSet &s = Schemas();
  s.First();
  s.Edit();
  // The index is the stop: 0 is below the range, 11 above it, 1 and 2 are the two base colours.
  // The bytes run blue, green, red, so 0x0000FF is red.
  const TColor back[12] = {0x000000, 0x0000FF, 0xFF0000, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF};
  for (int stop = 0; stop < 12; ++stop) {
    s.FieldByName(QStringLiteral("Back%1").arg(stop)).SetAsInteger(int(back[stop]));
    // Only stop 1 differs from the rest, so stops 0, 2 and 11 share one colour in these three
    // columns. Only Back tells the two ends of the range apart.
    s.FieldByName(QStringLiteral("BackTwo%1").arg(stop)).SetAsInteger(stop == 1 ? 0x00FF00 : 0);
    s.FieldByName(QStringLiteral("Font%1").arg(stop)).SetAsInteger(stop == 1 ? 0xFFFFFF : 0x00FFFF);
    s.FieldByName(QStringLiteral("ForeTwo%1").arg(stop)).SetAsInteger(stop == 1 ? 0x808080 : 0xC0C0C0);
  }
  s.FieldByName("MaxColors").SetAsInteger(2);
  s.Post();
  return s.FieldByName("ID").AsInteger();
}

// With n base colours, point j is expected at 100 * j / (n - 1), rounded to one decimal, for j up
// to n - 1; later points keep their values. For n = 4 this gives 33.3, 66.7 and 100, and Exchange4
// stays 40.
void TestColorSchemaEditor::changeOverPointsFollowMaxColors_data() {
  QTest::addColumn<int>("maxColors");
  QTest::addColumn<bool>("editing");
  QTest::addColumn<QList<qreal>>("exchange");
  // Before each row: MaxColors 5 and the points 10, 20 .. 80.
  QTest::newRow("5 to 3: 50, 100, the others kept")
      << 3 << true << QList<qreal>{50, 100, 30, 40, 50, 60, 70, 80};
  QTest::newRow("4: thirds to one decimal") << 4 << true << QList<qreal>{33.3, 66.7, 100, 40, 50, 60, 70, 80};
  // The ninth point would be 100 but has no column among the eight compared, so the last one seen
  // is 8 / 9, that is 88.9.
  QTest::newRow("10: ninths, the tenth at the fixed 100")
      << 10 << true << QList<qreal>{11.1, 22.2, 33.3, 44.4, 55.6, 66.7, 77.8, 88.9};
  QTest::newRow("2: one point at 100") << 2 << true << QList<qreal>{100, 20, 30, 40, 50, 60, 70, 80};
  QTest::newRow("browsed: nothing") << 3 << false << QList<qreal>{10, 20, 30, 40, 50, 60, 70, 80};
}

void TestColorSchemaEditor::changeOverPointsFollowMaxColors() {
  QFETCH(int, maxColors);
  QFETCH(bool, editing);
  QFETCH(QList<qreal>, exchange);
  TDataSet &s = Schemas();
  s.First();
  s.Edit();
  // MaxColors goes before the points: setting it may recalculate them, and the loop then
  // overwrites the result with 10 to 80.
  s.FieldByName("MaxColors").SetAsInteger(5);
  for (int j = 1; j <= 8; ++j)
    s.FieldByName(QStringLiteral("Exchange%1").arg(j)).SetAsFloat(10 * j);
  s.Post();
  if (editing) {
    s.Edit();
    s.FieldByName("MaxColors").SetAsInteger(maxColors);
    s.Post();
  } else {
    // The handler alone: a row only browsed keeps its points.
    ColorSchemaMaxColorsChange(s);
  }
  for (int j = 1; j <= 8; ++j)
    QCOMPARE(Exchange(j), exchange[j - 1]);
}

// In the tab no edit stays pending: after each signal the data set must be back in Browse and the
// value in the database.
void TestColorSchemaEditor::tabPostsAtOnceAndEnablesByMaxColors() {
  TColorSchemaList list;
  const int id = PrepareSchema();
  TColorSchemaEditor editor(Schemas(), list, TColorSchemaEditor::TMode::Tab);
  QCOMPARE(Schemas().State(), TDataSetState::Browse);
  QCOMPARE(editor.HelpText->toPlainText().left(24), QStringLiteral("A színsémák kezeléséről."));
  // Two base colours: stops 0, 1, 2 and 11 only; no change-over point to edit.
  QVERIFY(editor.Colors[0][2]->isEnabled());
  // The first index picks the colour column group, 0 for Back and 1 for BackTwo, the second the
  // stop. Stop 3 is past the two base colours, while stop 11 is open whatever MaxColors is.
  QVERIFY(!editor.Colors[3][3]->isEnabled());
  QVERIFY(editor.Colors[2][11]->isEnabled());
  QVERIFY(!editor.Exchanges[0]->isEnabled());

  editor.MaxColorsEdit->SetValue(4);
  emit editor.MaxColorsEdit->ValueEdited();
  QCOMPARE(Schemas().State(), TDataSetState::Browse);
  QCOMPARE(Stored(QStringLiteral("MaxColors"), id).toInt(), 4);
  // The new MaxColors also moves the points: the second of four colours' points is 200 / 3, stored
  // as 66.7, and the editor must show it without being reopened.
  QCOMPARE(Stored(QStringLiteral("Exchange2"), id).toDouble(), 66.7);
  QCOMPARE(editor.Exchanges[1]->Value().toDouble(), 66.7);
  for (int f = 0; f < 4; ++f) {
    QVERIFY(editor.Colors[std::size_t(f)][4]->isEnabled());
    QVERIFY(!editor.Colors[std::size_t(f)][5]->isEnabled());
  }
  // Exchanges counts from 0, so this is Exchange2. Four colours have three points, but the last is
  // fixed at 100, which leaves two to edit.
  QVERIFY(editor.Exchanges[1]->isEnabled());
  QVERIFY(!editor.Exchanges[2]->isEnabled());

  // A colour is posted at once.
  editor.Colors[1][1]->SetColorValue(0x123456);
  emit editor.Colors[1][1]->ColorEdited();
  QCOMPARE(Schemas().State(), TDataSetState::Browse);
  QCOMPARE(Stored(QStringLiteral("BackTwo1"), id).toInt(), 0x123456);
}

void TestColorSchemaEditor::samplesAtTheTestPosition_data() {
  QTest::addColumn<int>("position");
  QTest::addColumn<uint>("back");
  QTest::addColumn<uint>("backTwo");
  QTest::addColumn<uint>("font");
  QTest::addColumn<uint>("foreTwo");
  QTest::newRow("below the range") << -5 << 0x000000u << 0u << 0x00FFFFu << 0xC0C0C0u;
  QTest::newRow("0: the first base colour") << 0 << 0x0000FFu << 0x00FF00u << 0xFFFFFFu << 0x808080u;
  // The expected mixes come from GradientColor itself, so they carry the same rounding as the
  // function gives.
  QTest::newRow("50: halfway") << 50 << uint(GradientColor(0x0000FF, 0xFF0000, 0.5f))
                               << uint(GradientColor(0x00FF00, 0, 0.5f))
                               << uint(GradientColor(0xFFFFFF, 0x00FFFF, 0.5f))
                               << uint(GradientColor(0x808080, 0xC0C0C0, 0.5f));
  QTest::newRow("100: the second base colour") << 100 << 0xFF0000u << 0u << 0x00FFFFu << 0xC0C0C0u;
  QTest::newRow("above the range") << 105 << 0xFFFFFFu << 0u << 0x00FFFFu << 0xC0C0C0u;
}

void TestColorSchemaEditor::samplesAtTheTestPosition() {
  QFETCH(int, position);
  QFETCH(uint, back);
  QFETCH(uint, backTwo);
  QFETCH(uint, font);
  QFETCH(uint, foreTwo);
  TColorSchemaList list;
  PrepareSchema();
  Schemas().Edit();
  // Puts the second base colour at 100, so that position 50 lies exactly halfway between the two.
  Schemas().FieldByName("Exchange1").SetAsFloat(100);
  Schemas().Post();
  TColorSchemaEditor editor(Schemas(), list, TColorSchemaEditor::TMode::Tab);
  // The spin edit moves the bar graph and the gauge; the bar graph the other two.
  editor.TestSpin->SetValue(position);
  emit editor.TestSpin->ValueEdited();
  QCOMPARE(editor.SampleGauge->Position(), double(position));
  QCOMPARE(editor.SampleBar->Position(), double(position));
  // The other direction: a click on the bar graph must carry its position to the spin edit and the
  // gauge. One less than the tested value makes a missed update visible.
  editor.SampleBar->SetPosition(position - 1);
  editor.SampleBar->OnClick(editor.SampleBar);
  QCOMPARE(editor.TestSpin->text(), QString::number(position - 1));
  QCOMPARE(editor.SampleGauge->Position(), double(position - 1));
  // Returns to the tested position before the colours are compared. Left at position - 1, the row
  // for 0 would be at -1, below the range, and show black instead of red.
  editor.SetTestPosition(position, editor.TestSpin);

  QCOMPARE(uint(editor.SampleText->AbraColor()), back);
  QCOMPARE(uint(editor.SampleText->ToColor()), backTwo);
  QCOMPARE(uint(editor.SampleText->Font().Color), font);
  QCOMPARE(uint(editor.SampleShape->AbraColor()), back);
  QCOMPARE(uint(editor.SampleShape->ToColor()), backTwo);
  QCOMPARE(uint(editor.SampleLamp->AbraColor()), back);
  // The lamp takes the font colour as its light and the fore-two colour for its lettering;
  // fore-two is checked on no other sample.
  QCOMPARE(uint(editor.SampleLamp->Color_Light()), font);
  QCOMPARE(uint(editor.SampleLamp->Font().Color), foreTwo);
  QCOMPARE(uint(editor.SampleButton->Degrade().FromColor), back);
  QCOMPARE(uint(editor.SampleButton->Degrade().ToColor), backTwo);
  QCOMPARE(uint(editor.SampleButton->Font().Color), font);
  // The cast gives both list elements one pointer type, which the braced list needs for its type
  // to be deduced.
  for (TBarGraph *bar : {static_cast<TBarGraph *>(editor.SampleGauge), editor.SampleBar}) {
    QCOMPARE(uint(bar->AbraColor()), back);
    QCOMPARE(uint(bar->BackColor()), backTwo);
    QCOMPARE(uint(bar->Font().Color), font);
  }
  QCOMPARE(uint(editor.SamplePipe->AbraColor()), back);
}

void TestColorSchemaEditor::dialogPostsOnOkOnly() {
  TColorSchemaList list;
  const int id = PrepareSchema();
  // Fills the list from the posted row, so that the check after the cancel can show that the
  // abandoned green never reached it.
  list.Update(Schemas());
  {
    TColorSchemaForm form(Schemas(), list, nullptr);
    QCOMPARE(form.windowTitle(), QStringLiteral("Színséma adatai"));
    form.show();
    QCOMPARE(form.Editor->TestSpin->text(), QStringLiteral("30"));
    QCOMPARE(form.Editor->SampleGauge->Position(), 30.0);
    // No enabling rules in the dialog.
    QVERIFY(form.Editor->Colors[0][7]->isEnabled());
    form.Editor->Colors[0][1]->SetColorValue(0x00AA00);
    emit form.Editor->Colors[0][1]->ColorEdited();
    // Unlike in the tab, the edit stays pending here until the dialog is closed by OK or
    // cancelled.
    QCOMPARE(Schemas().State(), TDataSetState::Edit);
    // The samples show the edit at the next position change.
    form.Editor->SetTestPosition(0, form.Editor->TestSpin);
    QCOMPARE(uint(form.Editor->SampleShape->AbraColor()), 0x00AA00u);
    form.reject();
  }
  QCOMPARE(Schemas().State(), TDataSetState::Browse);
  QCOMPARE(Stored(QStringLiteral("Back1"), id).toInt(), 0x0000FF);
  QCOMPARE(uint(list.GetColor(id, 0, 100, 0, 1)), 0x0000FFu);
  {
    TColorSchemaForm form(Schemas(), list, nullptr);
    form.show();
    form.Editor->Colors[0][1]->SetColorValue(0x00AA00);
    emit form.Editor->Colors[0][1]->ColorEdited();
    form.OkBtn->click();
  }
  QCOMPARE(Schemas().State(), TDataSetState::Browse);
  QCOMPARE(Stored(QStringLiteral("Back1"), id).toInt(), 0x00AA00);
  // Posting must not move the data set off the edited row.
  QCOMPARE(Schemas().FieldByName("ID").AsInteger(), id);
}

namespace {

// Counts the WM_EnterDesign messages posted to it.
class TDesignTarget : public QObject {
 public:
  int entered = 0;

 protected:
  void customEvent(QEvent *e) override {
    // Events that AsMessage doesn't recognise give null and are passed over.
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EnterDesign)
      ++entered;
  }
};

} // namespace

// The three buttons switch to design mode before the record editor opens; a double click on a row
// opens the dialog on that row.
void TestColorSchemaEditor::tabButtonsEnterDesignFirst() {
  TColorSchemaList list;
  TRecordEditor editor;
  TDesignTarget target;
  TColorSchemaPage page(Schemas(), list, editor, &target);
  QCOMPARE(page.NewBtn->text(), QStringLiteral("Új szín séma"));
  // The tab may not widen the main window past its least width (the widest settings page's).
  QVERIFY2(page.minimumSizeHint().width() <= 760, qPrintable(QString::number(page.minimumSizeHint().width())));
  // Stays -1 if the record editor never opens, which differs from 0, an editor opened before the
  // message arrived.
  int enteredBeforeEditor = -1;
  // Set up before the click, since the modal dialog holds up the click until it closes. The count
  // is taken inside the dialog, so 1 proves that the message was delivered first.
  fixture::WhenModal<TTorzsEdit>([&](TTorzsEdit &dialog) {
    enteredBeforeEditor = target.entered;
    dialog.reject();
  });
  page.ModBtn->click();
  QCOMPARE(enteredBeforeEditor, 1);

  Schemas().Last();
  const int last = Schemas().FieldByName("ID").AsInteger();
  // Moves away from the last row, so that the double click has to move the data set itself to get
  // the right ID.
  Schemas().First();
  QString title;
  int shownId = 0;
  QString position;
  fixture::WhenModal<TColorSchemaForm>([&](TColorSchemaForm &form) {
    title = form.windowTitle();
    shownId = Schemas().FieldByName("ID").AsInteger();
    position = form.Editor->TestSpin->text();
    form.reject();
  });
  // Grid rows count from 0, so the last is RecordCount() - 1. The values compared below were
  // copied while the dialog was open.
  page.GridDblClick(Schemas().RecordCount() - 1);
  QCOMPARE(title, QStringLiteral("Színséma adatai"));
  QCOMPARE(shownId, last);
  QCOMPARE(position, QStringLiteral("30"));
}

QTEST_MAIN(TestColorSchemaEditor)
#include "tst_colorschemaeditor.moc"
