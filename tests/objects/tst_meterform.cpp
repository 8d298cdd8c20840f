// The gauge dialog offscreen over a started project: the angles kept within one turn, the presets,
// the preview's pointer on the clock's second, its scale, sectors and colours from the row, and the
// question on OK for a settable gauge bound to an expression.
#include "BlinkGauge.h"
#include "ColorSchema.h"
#include "DataEditors.h"
#include "DialogStation.h"
#include "JumpLine.h"
#include "MeterForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

const QString kQuestion = QStringLiteral(
    "A megadott változó egy kifejezés, amit csak olvasható vezérlőben lehet használni. Javítja?");

// A gauge row on the first map with 'fields' set; its id.
int AddGauge(TDialogStation &s, const QVariantMap &fields) {
  const int map = s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT MIN(ID) FROM Maps")).toInt();
  s.ControlsT.Append();
  s.ControlsT.FieldByName("MapID").SetAsInteger(map);
  s.ControlsT.FieldByName("ControlType").SetAsString(QStringLiteral("7"));
  s.ControlsT.FieldByName("Width").SetAsInteger(130);
  s.ControlsT.FieldByName("Height").SetAsInteger(130);
  for (auto f = fields.cbegin(); f != fields.cend(); ++f)
    s.ControlsT.FieldByName(f.key()).SetValue(f.value());
  s.ControlsT.Post();
  return s.ControlsT.FieldByName("ID").AsInteger();
}

void Type(QLineEdit *edit, const QString &text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

class TBoxAnswerer : public QObject {
 public:
  QStringList Messages;
  explicit TBoxAnswerer(QMessageBox::StandardButton answer) {
    auto *t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this, answer] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        Messages << box->text();
        box->button(answer)->click();
      }
    });
    t->start(5);
  }
};

} // namespace

class TestMeterForm : public QObject {
  Q_OBJECT

 private slots:
  void angles_data();
  void angles();
  void presets();
  void pointerFollowsTheSecond();
  void previewFromTheRow();
  void fractionKeepsOwnPoint();
  void coloursFromTheSchema();
  void closeQuestion_data();
  void closeQuestion();
};

// The start angle loses whole turns above 360; the end angle those above the start plus one turn.
void TestMeterForm::angles_data() {
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("end"); // 0: not typed
  QTest::addColumn<int>("storedStart");
  QTest::addColumn<int>("storedEnd");
  QTest::newRow("start 400") << 400 << 0 << 40 << 0;
  QTest::newRow("start 360") << 360 << 0 << 360 << 0;
  QTest::newRow("start -30") << -30 << 0 << -30 << 0;
  QTest::newRow("start 90, end 500") << 90 << 500 << 90 << 140;
  QTest::newRow("start 90, end 450") << 90 << 450 << 90 << 450;
  QTest::newRow("end below start") << 90 << 60 << 90 << 60;
}

void TestMeterForm::angles() {
  QFETCH(int, start);
  QFETCH(int, end);
  QFETCH(int, storedStart);
  QFETCH(int, storedEnd);
  TDialogStation s;
  s.EditRow(AddGauge(s, {{QStringLiteral("StartAngle"), 0}, {QStringLiteral("EndAngle"), 0}}));
  TMeterForm dialog(*s.p.dm, s.host);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Mérő óra"));
  QCOMPARE(dialog.HelpKeyword(), QStringLiteral("mérőóraobjektumtulajdonságok"));
  dialog.show();
  Type(dialog.StartAngleEdit, QString::number(start));
  if (end != 0)
    Type(dialog.EndAngleEdit, QString::number(end));
  QCOMPARE(s.ControlsT.FieldByName("StartAngle").AsInteger(), storedStart);
  QCOMPARE(s.ControlsT.FieldByName("EndAngle").AsInteger(), storedEnd);
  QCOMPARE(dialog.TesztGauge->StartAngle(), storedStart);
  QCOMPARE(dialog.StartAngleEdit->Value().toInt(), storedStart);
  dialog.reject();
}

// A click on a preset stores exactly its two angles; the row's angles are normalised on showing.
void TestMeterForm::presets() {
  TDialogStation s;
  s.EditRow(AddGauge(s, {{QStringLiteral("StartAngle"), 400}, {QStringLiteral("EndAngle"), 900}}));
  TMeterForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(s.ControlsT.FieldByName("StartAngle").AsInteger(), 40);
  QCOMPARE(s.ControlsT.FieldByName("EndAngle").AsInteger(), 180);
  for (std::size_t i = 0; i < TMeterForm::Presets().size(); ++i) {
    TBlinkGauge *g = dialog.PresetGauges[i];
    QCOMPARE(g->size(), QSize(60, 60));
    QTest::mouseClick(g, Qt::LeftButton, {}, g->rect().center());
    QCOMPARE(s.ControlsT.FieldByName("StartAngle").AsInteger(), TMeterForm::Presets()[i].first);
    QCOMPARE(s.ControlsT.FieldByName("EndAngle").AsInteger(), TMeterForm::Presets()[i].second);
  }
  QCOMPARE(TMeterForm::Presets()[5], (std::pair<int, int>(270, 450)));
  QCOMPARE(dialog.EndAngleEdit->Value().toInt(), 450);
  dialog.reject();
}

// Every tick shows the clock's second: once per second through 0 to 59.
void TestMeterForm::pointerFollowsTheSecond() {
  TDialogStation s;
  s.EditRow(AddGauge(s, {}));
  TMeterForm dialog(*s.p.dm, s.host);
  QTime now(10, 0, 58);
  dialog.Clock = [&] { return now; };
  dialog.show();
  QCOMPARE(dialog.Timer1->interval(), 100);
  QVERIFY(dialog.Timer1->isActive());
  QList<int> shown;
  for (int tick = 0; tick < 30; ++tick) {
    dialog.Timer1Timer();
    if (shown.isEmpty() || shown.last() != int(dialog.TesztGauge->Position()))
      shown << int(dialog.TesztGauge->Position());
    now = now.addMSecs(100);
  }
  QCOMPARE(shown, (QList<int>{58, 59, 0}));
  dialog.reject();
}

// The preview takes the sector maxima and colours, the scale from the evaluated limits, the page's
// colour and the row's size; a maximum that is no whole number keeps the preview's own point.
void TestMeterForm::previewFromTheRow() {
  TDialogStation s;
  s.EditRow(AddGauge(s, {{QStringLiteral("SectorLoLo"), QStringLiteral("60")},
                         {QStringLiteral("SectorLow"), QStringLiteral("80")},
                         {QStringLiteral("SectorHi"), QStringLiteral("90")},
                         {QStringLiteral("SectorHiHi"), QStringLiteral("95")},
                         {QStringLiteral("SectorColorLoLo"), 0x0000FF},
                         {QStringLiteral("SectorColorLow"), 0x00FF00},
                         {QStringLiteral("SectorColorMed"), 0xFF0000},
                         {QStringLiteral("SectorColorHi"), 0x00FFFF},
                         {QStringLiteral("SectorColorHiHi"), 0xFF00FF},
                         {QStringLiteral("Sectors"), true},
                         {QStringLiteral("Karima"), true}}));
  TMeterForm dialog(*s.p.dm, s.host);
  dialog.show();
  TBlinkGauge &g = *dialog.TesztGauge;
  QCOMPARE((QList<double>{g.Sector1(), g.Sector2(), g.Sector3(), g.Sector4()}),
           (QList<double>{60, 80, 90, 95}));
  QCOMPARE((QList<TColor>{g.Sector1Color(), g.Sector2Color(), g.Sector3Color(), g.Sector4Color(),
                          g.Sector5Color()}),
           (QList<TColor>{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF}));
  QVERIFY(g.Sectors());
  QCOMPARE(g.Karima(), k_Full);
  QCOMPARE(g.size(), QSize(130, 130));
  // Not a whole number: the point stays; the column keeps its text.
  Type(dialog.Expression(QStringLiteral("SectorHiHi")), QStringLiteral("Tank+5"));
  QCOMPARE(g.Sector4(), 95.0);
  QCOMPARE(s.ControlsT.FieldByName("SectorHiHi").AsString(), QStringLiteral("Tank+5"));
  Type(dialog.Expression(QStringLiteral("CaptionValueMax")), QStringLiteral("10*25"));
  QCOMPARE(g.Maximum(), 250.0);
  Type(dialog.Expression(QStringLiteral("CaptionValueMin")), QStringLiteral("-50"));
  QCOMPARE(g.Minimum(), -50.0);
  dialog.CenterCheck->click();
  QVERIFY(g.CenterVisible());
  dialog.PointerTypeCombo->setCurrentIndex(6);
  QCOMPARE(g.PointerType(), ptrSword);
  dialog.reject();
}

// A fraction in the row opens the dialog with the preview's own point for that sector.
void TestMeterForm::fractionKeepsOwnPoint() {
  TDialogStation s;
  s.EditRow(AddGauge(s, {{QStringLiteral("SectorHiHi"), QStringLiteral("95.5")},
                         {QStringLiteral("SectorHi"), QStringLiteral("85")}}));
  TMeterForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(dialog.TesztGauge->Sector3(), 85.0);
  QCOMPARE(dialog.TesztGauge->Sector4(), 100.0);
  QCOMPARE(s.ControlsT.FieldByName("SectorHiHi").AsString(), QStringLiteral("95.5"));
  dialog.reject();
}

// The preview's object, background and font colours are the schema's for the evaluated colour
// value between the evaluated limits, and follow a change of the limits.
void TestMeterForm::coloursFromTheSchema() {
  TDialogStation s;
  TDataSet &schemas = s.p.dm->DataSet(QStringLiteral("ColorSchemaT"));
  s.form.Screens().Lists().ColorSchemaList.Clear();
  for (schemas.First(); !schemas.Eof(); schemas.Next())
    s.form.Screens().Lists().ColorSchemaList.Update(schemas);
  schemas.First();
  QVERIFY(!schemas.IsEmpty());
  const int schema = schemas.FieldByName("ID").AsInteger();
  s.EditRow(AddGauge(s, {{QStringLiteral("ColorSchema"), schema},
                         {QStringLiteral("ColorValue"), QStringLiteral("2*20")},
                         {QStringLiteral("ColorValueMin"), 0},
                         {QStringLiteral("ColorValueMax"), 100}}));
  TMeterForm dialog(*s.p.dm, s.host);
  dialog.show();
  const auto shows = [&](float min, float max) {
    const TMyColorArray expected =
        s.form.Screens().Lists().ColorSchemaList.GetColorArray(schema, min, max, 40);
    QVERIFY(expected[0] != kNoSchemaColor);
    QCOMPARE(dialog.TesztGauge->AbraColor(), expected[0]);
    QCOMPARE(dialog.TesztGauge->BackColor(), expected[1]);
    QCOMPARE(dialog.TesztGauge->Font().Color, expected[2]);
  };
  shows(0, 100);
  auto *max = dialog.findChild<TNumberEdit *>(QStringLiteral("ColorValueMaxEdit"));
  Type(max, QStringLiteral("50"));
  QCOMPARE(s.ControlsT.FieldByName("ColorValueMax").AsInteger(), 50);
  shows(0, 50);
  dialog.reject();
}

void TestMeterForm::closeQuestion_data() {
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("stayedOpen");
  QTest::newRow("settable, Yes") << false << int(QMessageBox::Yes) << true << true;
  QTest::newRow("settable, No") << false << int(QMessageBox::No) << true << false;
  QTest::newRow("read-only") << true << int(QMessageBox::Yes) << false << false;
}

// As the bar graph's: a settable gauge on an expression asks, Yes keeps the dialog open.
void TestMeterForm::closeQuestion() {
  QFETCH(bool, readOnly);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, stayedOpen);
  TDialogStation s;
  s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  s.EditRow(AddGauge(s, {{QStringLiteral("ReadOnly"), readOnly},
                         {QStringLiteral("CaptionValue"), QStringLiteral("Tank.Level*2")},
                         {QStringLiteral("Visible"), QStringLiteral("Nincs.Ilyen")}}));
  TMeterForm dialog(*s.p.dm, s.host);
  TBoxAnswerer boxes{QMessageBox::StandardButton(answer)};
  bool open = false;
  OnModal<TMeterForm>([&](TMeterForm &f) {
    f.OkBtn->click();
    open = f.isVisible();
  });
  dialog.exec();
  QCOMPARE(open, stayedOpen);
  QCOMPARE(boxes.Messages, asked ? QStringList{kQuestion + QStringLiteral("\nTank.Level*2")} : QStringList());
  // The offers come either way.
  QCOMPARE(s.host.newVariables, QStringList{QStringLiteral("Nincs.Ilyen")});
  s.ControlsT.Cancel();
}

QTEST_MAIN(TestMeterForm)
#include "tst_meterform.moc"
