// The bar graph dialog offscreen over a started project: the previews that choose the direction
// and the scale's side, the check boxes mirrored on them, the jump or the rights, the copies that
// follow the value, and the question on OK for a settable bar bound to an expression.
#include "BarGraph.h"
#include "BarGraphForm.h"
#include "DataEditors.h"
#include "DialogStation.h"
#include "JumpLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

constexpr TColor kYellow = 0x00FFFF;
constexpr TColor kNavy = 0x800000;
constexpr TColor kSilver = 0xC0C0C0;

const QString kQuestion = QStringLiteral(
    "A megadott változó egy kifejezés, amit csak olvasható vezérlőben lehet használni. Javítja?");

// A bar graph row on the first map with 'fields' set; its id.
int AddBar(TDialogStation &s, const QVariantMap &fields) {
  const int map = s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT MIN(ID) FROM Maps")).toInt();
  s.ControlsT.Append();
  s.ControlsT.FieldByName("MapID").SetAsInteger(map);
  s.ControlsT.FieldByName("ControlType").SetAsString(QStringLiteral("5"));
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

// Answers every message box with 'answer' while it lives, keeping their texts.
class TBoxAnswerer : public QObject {
 public:
  QStringList Messages;
  explicit TBoxAnswerer(QMessageBox::StandardButton answer) {
    auto *t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this, answer] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        Messages << box->text();
        if (QAbstractButton *b = box->button(answer))
          b->click();
        else
          box->accept();
      }
    });
    t->start(5);
  }
};

} // namespace

class TestBarGraphForm : public QObject {
  Q_OBJECT

 private slots:
  void previewClick_data();
  void previewClick();
  void checksMirrored();
  void jumpOrRights();
  void copiesFollowTheValue();
  void closeQuestion_data();
  void closeQuestion();
};

// A click on a preview stores its direction and scale side; that preview alone is marked.
void TestBarGraphForm::previewClick_data() {
  QTest::addColumn<int>("preview");
  QTest::addColumn<int>("direction");
  QTest::addColumn<int>("alignment");
  QTest::newRow("preview 5") << 5 << 1 << 2;
  QTest::newRow("preview 0") << 0 << 0 << 0;
  QTest::newRow("preview 3") << 3 << 1 << 1;
}

void TestBarGraphForm::previewClick() {
  QFETCH(int, preview);
  QFETCH(int, direction);
  QFETCH(int, alignment);
  TDialogStation s;
  s.EditRow(AddBar(s, {{QStringLiteral("DisplayContent"), 0}, {QStringLiteral("Alignment"), 1}}));
  TBarGraphForm dialog(*s.p.dm, s.host);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Szint jelző"));
  QCOMPARE(dialog.HelpKeyword(), QStringLiteral("bárgráfobjektumtulajdinságok"));
  dialog.show();
  // The row's own choice is marked at first: vertical, scale in the middle.
  QCOMPARE(dialog.BarGraphs[2]->AbraColor(), kNavy);
  TBarGraph *bar = dialog.BarGraphs[std::size_t(preview)];
  QCOMPARE(bar->Horizontal(), preview % 2 == 1);
  QCOMPARE(bar->Alignment(), preview / 2);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
  QCOMPARE(s.ControlsT.FieldByName("DisplayContent").AsInteger(), direction);
  QCOMPARE(s.ControlsT.FieldByName("Alignment").AsInteger(), alignment);
  QCOMPARE(dialog.Horizontal->currentIndex(), direction);
  QCOMPARE(dialog.AlignmentCombo->currentIndex(), alignment);
  for (int n = 0; n < 6; ++n) {
    const TBarGraph *b = dialog.BarGraphs[std::size_t(n)];
    QCOMPARE(b->AbraColor(), n == preview ? kNavy : clGray);
    QCOMPARE(b->Font().Color, n == preview ? kYellow : kSilver);
  }
  dialog.reject();
}

// The six check boxes reach every preview, from the row and from a click.
void TestBarGraphForm::checksMirrored() {
  TDialogStation s;
  s.EditRow(AddBar(s, {{QStringLiteral("Sectors"), true}, {QStringLiteral("Reverse"), true}}));
  TBarGraphForm dialog(*s.p.dm, s.host);
  dialog.show();
  for (const TBarGraph *b : dialog.BarGraphs) {
    QVERIFY(b->Sectors() && b->Reverse());
    QVERIFY(!b->NoFrame() && !b->ScaleLines() && !b->Transparent() && !b->ColorBar());
  }
  for (QCheckBox *box : {dialog.NoFrameCheck, dialog.ScaleLinesCheck, dialog.TransparentCheck,
                         dialog.ColorBarCheck, dialog.SectorsCheck})
    box->click();
  QVERIFY(s.ControlsT.FieldByName("Mozaik").AsBoolean());
  QVERIFY(s.ControlsT.FieldByName("ScaleTicks").AsBoolean());
  for (const TBarGraph *b : dialog.BarGraphs) {
    QVERIFY(!b->Sectors() && b->Reverse());
    QVERIFY(b->NoFrame() && b->ScaleLines() && b->Transparent() && b->ColorBar());
  }
  dialog.reject();
}

// A read-only bar has the jump with its target; a settable one has "Jogok" in the same line.
void TestBarGraphForm::jumpOrRights() {
  TDialogStation s;
  TDataSet &maps = s.p.dm->DataSet(QStringLiteral("MapsT"));
  maps.First();
  const QVariant map = maps.FieldByName("ID").AsVariant();
  const QString mapName = maps.FieldByName("MapName").AsString();
  s.EditRow(AddBar(s, {{QStringLiteral("ReadOnly"), true},
                       {QStringLiteral("ClickOperation"), 1},
                       {QStringLiteral("PopupMap"), map},
                       {QStringLiteral("Rights"), 7}}));
  TBarGraphForm dialog(*s.p.dm, s.host);
  dialog.show();
  TJumpLine &jump = *dialog.Jump;
  const auto jumpShown = [&] {
    QCOMPARE(jump.JumpLabel->isVisible(), true);
    QCOMPARE(jump.ButtonModeCombo->isVisible(), true);
    QCOMPARE(jump.TerkepSelectCombo->isVisible(), true);
    QCOMPARE(jump.RightsEdit->isVisible(), false);
    QCOMPARE(jump.TargetLabel->text(), QStringLiteral("Térkép"));
    QCOMPARE(jump.TerkepSelectCombo->currentText(), mapName);
  };
  jumpShown();
  dialog.ReadOnlyCheck->click();
  QVERIFY(!s.ControlsT.FieldByName("ReadOnly").AsBoolean());
  QVERIFY(!jump.JumpLabel->isVisible() && !jump.ButtonModeCombo->isVisible());
  QVERIFY(!jump.TerkepSelectCombo->isVisible() && !jump.Url->isVisible());
  QVERIFY(jump.TargetLabel->isVisible() && jump.RightsEdit->isVisible());
  QCOMPARE(jump.TargetLabel->text(), QStringLiteral("Jogok"));
  QCOMPARE(jump.RightsEdit->Value().toInt(), 7);
  dialog.ReadOnlyCheck->click();
  jumpShown();
  QCOMPARE(s.ControlsT.FieldByName("PopupMap").AsVariant(), map);
  dialog.reject();
}

// The colour expression takes the value's text; the popup trend the id of a variable it names,
// and an expression that names none leaves the id.
void TestBarGraphForm::copiesFollowTheValue() {
  TDialogStation s;
  const int level = s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  s.EditRow(AddBar(s, {{QStringLiteral("CaptionToPopup"), true}, {QStringLiteral("CaptionToColor"), true}}));
  TBarGraphForm dialog(*s.p.dm, s.host);
  dialog.show();
  QLineEdit *value = dialog.Expression(QStringLiteral("CaptionValue"));
  Type(value, QStringLiteral("Tank.Level"));
  QCOMPARE(s.ControlsT.FieldByName("PopupGrafikonID").AsInteger(), level);
  QCOMPARE(s.ControlsT.FieldByName("ColorValue").AsString(), QStringLiteral("Tank.Level"));
  Type(value, QStringLiteral("12*3"));
  QCOMPARE(s.ControlsT.FieldByName("PopupGrafikonID").AsInteger(), level);
  QCOMPARE(s.ControlsT.FieldByName("ColorValue").AsString(), QStringLiteral("12*3"));
  QCOMPARE(dialog.Expression(QStringLiteral("ColorValue"))->text(), QStringLiteral("12*3"));
  QVERIFY(!dialog.ResultLabel->text().isEmpty());
  dialog.reject();
}

// OK on a settable bar whose value is no variable asks; Yes keeps the dialog open with the row as
// it was, and the new-variable offers are made either way.
void TestBarGraphForm::closeQuestion_data() {
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<QString>("value");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("stayedOpen");
  QTest::addColumn<QStringList>("offers");
  QTest::newRow("settable, expression, Yes")
      << false << "Tank.Level*2" << int(QMessageBox::Yes) << true << true << QStringList();
  QTest::newRow("settable, expression, No")
      << false << "Tank.Level*2" << int(QMessageBox::No) << true << false << QStringList();
  QTest::newRow("settable, unknown name, Yes: offered")
      << false << "Nincs.Ilyen" << int(QMessageBox::Yes) << true << true << QStringList{"Nincs.Ilyen"};
  QTest::newRow("settable, variable")
      << false << "tank.level" << int(QMessageBox::Yes) << false << false << QStringList();
  QTest::newRow("read-only, expression")
      << true << "Tank.Level*2" << int(QMessageBox::Yes) << false << false << QStringList();
}

void TestBarGraphForm::closeQuestion() {
  QFETCH(bool, readOnly);
  QFETCH(QString, value);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, stayedOpen);
  QFETCH(QStringList, offers);
  TDialogStation s;
  s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  const int id = AddBar(s, {{QStringLiteral("ReadOnly"), readOnly}, {QStringLiteral("CaptionValue"), value}});
  s.EditRow(id);
  const QStringList before = s.StoredRow(id);
  TBarGraphForm dialog(*s.p.dm, s.host);
  TBoxAnswerer boxes{QMessageBox::StandardButton(answer)};
  bool open = false;
  OnModal<TBarGraphForm>([&](TBarGraphForm &f) {
    f.OkBtn->click();
    open = f.isVisible();
  });
  const int result = dialog.exec();
  QCOMPARE(open, stayedOpen);
  QCOMPARE(result, int(stayedOpen ? QDialog::Rejected : QDialog::Accepted));
  QCOMPARE(boxes.Messages, asked ? QStringList{kQuestion + QLatin1Char('\n') + value} : QStringList());
  QCOMPARE(s.host.newVariables, offers);
  QCOMPARE(s.ControlsT.FieldByName("CaptionValue").AsString(), value);
  s.ControlsT.Cancel();
  QCOMPARE(s.StoredRow(id), before);
}

QTEST_MAIN(TestBarGraphForm)
#include "tst_bargraphform.moc"
