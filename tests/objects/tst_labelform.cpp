// The text dialog offscreen over a started project: the kind pages, the page list of the pageable
// surface with its thumbnails and its write on OK, the alignment buttons, the caption schema only
// from its own lists, "Tallóz", and the variable's offer and copies.
#include "DataEditors.h"
#include "DialogStation.h"
#include "LabelForm.h"
#include "ObjectRowHelpers.h"
#include "ProgramDir.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A Controls row of the text kind with 'fields' set; its id.
int AddLabel(TDialogStation &s, const QVariantMap &fields) {
  const int map = s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT MIN(ID) FROM Maps")).toInt();
  s.ControlsT.Append();
  s.ControlsT.FieldByName("MapID").SetAsInteger(map);
  s.ControlsT.FieldByName("ControlType").SetAsString(QStringLiteral("Címke"));
  for (auto f = fields.cbegin(); f != fields.cend(); ++f)
    s.ControlsT.FieldByName(f.key()).SetValue(f.value());
  s.ControlsT.Post();
  return s.ControlsT.FieldByName("ID").AsInteger();
}

QStringList PageRows(TDataSet &pct) {
  QStringList rows;
  for (pct.First(); !pct.Eof(); pct.Next())
    rows << QStringLiteral("%1|%2|%3")
                .arg(pct.FieldByName("Caption").AsString(), pct.FieldByName("Bitmap").AsString())
                .arg(pct.FieldByName("Index").AsInteger());
  return rows;
}

int Pressed(QButtonGroup *group) {
  return group->checkedButton() ? group->id(group->checkedButton()) : 0;
}

} // namespace

class TestLabelForm : public QObject {
  Q_OBJECT

 private slots:
  void kindPages_data();
  void kindPages();
  void pageList_data();
  void pageList();
  void pagePicture();
  void alignment_data();
  void alignment();
  void captionSchemaOnlyFromItsLists_data();
  void captionSchemaOnlyFromItsLists();
  void pdfBrowse();
  void variableOfferAndCopies_data();
  void variableOfferAndCopies();
  void popupChartJump_data();
  void popupChartJump();
};

// The kind chosen stores its ControlType2 and shows the page of its item.
void TestLabelForm::kindPages_data() {
  QTest::addColumn<int>("item");
  QTest::addColumn<int>("stored");
  QTest::addColumn<bool>("empty");
  QTest::newRow("Riasztás szöveg") << 4 << 1 << false;
  QTest::newRow("Naptár az ünnep/munkanapoknak") << 9 << 9 << true;
  QTest::newRow("Lapozható térkép felület") << 5 << 2 << false;
  QTest::newRow("Web oldal Chrome") << 3 << 7 << false;
  QTest::newRow("VideoLan video lejátszó") << 10 << 10 << false;
}

void TestLabelForm::kindPages() {
  QFETCH(int, item);
  QFETCH(int, stored);
  QFETCH(bool, empty);
  TDialogStation s;
  s.EditRow(AddLabel(s, {{QStringLiteral("ControlType2"), 0}}));
  TLabelForm dialog(*s.p.dm, s.host);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Szöveges változó adatai"));
  QCOMPARE(dialog.HelpKeyword(), QStringLiteral("szövegobjektumtulajdonságok"));
  dialog.show();
  QCOMPARE(dialog.LabelModePages->currentIndex(), 0);
  dialog.LabelModeCombo->setCurrentIndex(item);
  QCOMPARE(s.ControlsT.FieldByName("ControlType2").AsInteger(), stored);
  QCOMPARE(dialog.LabelModePages->currentIndex(), item);
  QCOMPARE(dialog.LabelModePages->currentWidget()->findChildren<QWidget *>().isEmpty(), empty);
  dialog.reject();
}

// Three captions and two pictures give three rows, the third without a picture; adding copies the
// third; OK writes four lines of each, every line ended by CR LF; cancel writes nothing.
void TestLabelForm::pageList_data() {
  QTest::addColumn<bool>("ok");
  QTest::newRow("OK") << true;
  QTest::newRow("cancel") << false;
}

void TestLabelForm::pageList() {
  QFETCH(bool, ok);
  TDialogStation s;
  QTemporaryDir dir;
  const QString picture = dir.filePath(QStringLiteral("elso.png"));
  QImage image(50, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QVERIFY(image.save(picture));
  const QString missing = dir.filePath(QStringLiteral("nincs.png"));
  const QString captions = QStringLiteral("Egy\r\nKettő\r\nHárom");
  const QString files = picture + QStringLiteral("\r\n") + missing;
  const int id = AddLabel(s, {{QStringLiteral("ControlType2"), 2},
                              {QStringLiteral("Caption"), captions},
                              {QStringLiteral("Files"), files}});
  s.EditRow(id);
  TLabelForm dialog(*s.p.dm, s.host);
  OnModal<TLabelForm>([&](TLabelForm &f) {
    QCOMPARE(f.LabelModePages->currentIndex(), 5);
    QCOMPARE(PageRows(f.PCT), (QStringList{"Egy|" + picture + "|0", "Kettő|" + missing + "|1", "Három||2"}));
    QCOMPARE(f.PageCtrlView->verticalHeader()->sectionSize(0), 36);
    // A thumbnail of the picture; the missing file shows its name.
    QCOMPARE(TLabelForm::Thumbnail(picture).size(), QSize(32, 32));
    QVERIFY(TLabelForm::Thumbnail(missing).isNull());
    QCOMPARE(f.PageCtrlView->model()->index(1, 1).data().toString(), missing);
    f.PageCtrlView->model()->setData(f.PageCtrlView->model()->index(2, 0), QStringLiteral("Harmadik"));
    f.SpeedButton2Click();
    QCOMPARE(PageRows(f.PCT).last(), QStringLiteral("Harmadik||3"));
    ok ? f.OkBtn->click() : f.CancelBtn->click();
  });
  dialog.exec();
  if (ok) {
    QCOMPARE(s.ControlsT.FieldByName("Caption").AsString(),
             QStringLiteral("Egy\r\nKettő\r\nHarmadik\r\nHarmadik\r\n"));
    QCOMPARE(s.ControlsT.FieldByName("Files").AsString(),
             picture + QStringLiteral("\r\n") + missing + QStringLiteral("\r\n\r\n\r\n"));
    s.ControlsT.Post();
  } else {
    QCOMPARE(s.ControlsT.FieldByName("Caption").AsString(), captions);
    QCOMPARE(s.ControlsT.FieldByName("Files").AsString(), files);
    s.ControlsT.Cancel();
    QCOMPARE(s.Stored(id, QStringLiteral("Caption")).toString(), captions);
    QCOMPARE(s.Stored(id, QStringLiteral("Files")).toString(), files);
  }
}

// The page's picture dialog starts at the last entry of Files (or in "KÉPEK"); the chosen file is
// the current row's picture; delete takes the current row without asking.
void TestLabelForm::pagePicture() {
  TDialogStation s;
  s.EditRow(AddLabel(
      s, {{QStringLiteral("ControlType2"), 2}, {QStringLiteral("Caption"), QStringLiteral("A\r\nB")}}));
  TLabelForm dialog(*s.p.dm, s.host);
  QStringList starts;
  dialog.ChooseFile = [&](const QString &folder, const QString &file, const QString &) {
    starts << folder + QLatin1Char('|') + file;
    return QStringLiteral("/kepek/b.png");
  };
  dialog.show();
  dialog.PCT.Last();
  dialog.BitBtn1Click();
  QCOMPARE(PageRows(dialog.PCT), (QStringList{"A||0", "B|/kepek/b.png|1"}));
  QCOMPARE(starts, QStringList{ProgramPath(QStringLiteral("KÉPEK")) + QLatin1Char('|')});
  dialog.PCT.First();
  dialog.SpeedButton3Click();
  QCOMPARE(PageRows(dialog.PCT), QStringList{"B|/kepek/b.png|1"});
  dialog.SpeedButton3Click();
  dialog.SpeedButton2Click();
  QCOMPARE(PageRows(dialog.PCT), QStringList{"||1"});
  dialog.reject();
}

// The button of the low four bits shows pressed in both groups; a button keeps bits 4 to 7 and
// clears the rest; a row only viewed is put into edit state first.
void TestLabelForm::alignment_data() {
  QTest::addColumn<int>("stored");
  QTest::addColumn<int>("pressed");
  QTest::addColumn<int>("tag");
  QTest::addColumn<int>("written");
  QTest::addColumn<bool>("edited");
  QTest::newRow("19, centre") << 19 << 3 << 2 << 18 << true;
  QTest::newRow("higher bits cleared") << 0x123 << 3 << 1 << 0x21 << true;
  QTest::newRow("no alignment yet") << 0 << 0 << 3 << 3 << true;
  QTest::newRow("row only viewed") << 17 << 1 << 3 << 19 << false;
}

void TestLabelForm::alignment() {
  QFETCH(int, stored);
  QFETCH(int, pressed);
  QFETCH(int, tag);
  QFETCH(int, written);
  QFETCH(bool, edited);
  TDialogStation s;
  const int id =
      AddLabel(s, {{QStringLiteral("ControlType2"), 0}, {QStringLiteral("TextAlignment"), stored}});
  if (edited)
    s.EditRow(id);
  else
    QVERIFY(s.ControlsT.Locate(QStringLiteral("ID"), id));
  TLabelForm dialog(*s.p.dm, s.host);
  dialog.show();
  for (QButtonGroup *group : dialog.AlignmentGroups)
    QCOMPARE(Pressed(group), pressed);
  dialog.AlignmentGroups[1]->button(tag)->click();
  QCOMPARE(s.ControlsT.State(), TDataSetState::Edit);
  QCOMPARE(s.ControlsT.FieldByName("TextAlignment").AsInteger(), written);
  for (QButtonGroup *group : dialog.AlignmentGroups)
    QCOMPARE(Pressed(group), tag);
  dialog.reject();
}

// With a caption schema left from another kind, a clock format or an event group chosen keeps its
// own value in Caption; the "Szöveg séma" list applies the schema.
void TestLabelForm::captionSchemaOnlyFromItsLists_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("caption");
  QTest::newRow("clock format") << 8 << "HH:NN";
  QTest::newRow("event group") << 1 << "régi";
  QTest::newRow("caption schema") << 0 << "Ki\r\nBe";
}

void TestLabelForm::captionSchemaOnlyFromItsLists() {
  QFETCH(int, kind);
  QFETCH(QString, caption);
  TDialogStation s;
  TDataSet &captions = s.p.dm->DataSet(QStringLiteral("CaptionSchemaT"));
  captions.Append();
  captions.FieldByName("CaptionName").SetAsString(QStringLiteral("Állapot"));
  captions.FieldByName("Caption").SetAsString(QStringLiteral("Ki\r\nBe"));
  captions.Post();
  const QVariant schema = captions.FieldByName("ID").AsVariant();
  TDataSet &groups = s.p.dm->DataSet(QStringLiteral("EventGroupT"));
  groups.Append();
  groups.FieldByName("EventGroup").SetAsString(QStringLiteral("Kazán"));
  groups.Post();
  s.EditRow(AddLabel(s, {{QStringLiteral("ControlType2"), kind},
                         {QStringLiteral("CaptionSchemaID"), schema},
                         {QStringLiteral("Caption"), QStringLiteral("régi")}}));
  TLabelForm dialog(*s.p.dm, s.host);
  dialog.show();
  if (kind == 8) {
    const int row = dialog.FormatCombo->findText(QStringLiteral("HH:NN"));
    QVERIFY(row >= 0);
    dialog.FormatCombo->setCurrentIndex(row);
  } else {
    TLookupCombo *combo = kind == 1 ? dialog.EventGroupCombo : dialog.CaptionSchemaCombos.first();
    const int row = combo->count() - 1;
    combo->setCurrentIndex(row);
    emit combo->activated(row);
    QVERIFY(!s.ControlsT.FieldByName(kind == 1 ? "EventViewID" : "CaptionSchemaID").IsNull());
  }
  QCOMPARE(s.ControlsT.FieldByName("Caption").AsString(), caption);
  dialog.reject();
}

// "Tallóz" offers PDF files; the file chosen goes into Caption, none chosen changes nothing.
void TestLabelForm::pdfBrowse() {
  TDialogStation s;
  s.EditRow(AddLabel(
      s, {{QStringLiteral("ControlType2"), 5}, {QStringLiteral("Caption"), QStringLiteral("régi.pdf")}}));
  TLabelForm dialog(*s.p.dm, s.host);
  QString filter, answer;
  dialog.ChooseFile = [&](const QString &, const QString &, const QString &f) {
    filter = f;
    return answer;
  };
  dialog.show();
  dialog.OpenPdfBtnClick();
  QCOMPARE(filter, QStringLiteral("Pdf fájlok (*.pdf)"));
  QCOMPARE(s.ControlsT.FieldByName("Caption").AsString(), QStringLiteral("régi.pdf"));
  answer = QStringLiteral("/doc/kézikönyv.pdf");
  dialog.OpenPdfBtnClick();
  QCOMPARE(s.ControlsT.FieldByName("Caption").AsString(), answer);
  dialog.reject();
}

// A failing variable is offered on OK for the variable text and the video player only; the
// variable is copied into the colour expression and, as an id, into the popup chart.
void TestLabelForm::variableOfferAndCopies_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QStringList>("offers");
  QTest::newRow("variable text") << 6 << QStringList{"Nincs.Ilyen"};
  QTest::newRow("video player") << 10 << QStringList{"Nincs.Ilyen"};
  QTest::newRow("plain text") << 0 << QStringList();
}

void TestLabelForm::variableOfferAndCopies() {
  QFETCH(int, kind);
  QFETCH(QStringList, offers);
  TDialogStation s;
  const int level = s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  s.EditRow(AddLabel(s, {{QStringLiteral("ControlType2"), kind},
                         {QStringLiteral("CaptionToColor"), true},
                         {QStringLiteral("CaptionToPopup"), true}}));
  TLabelForm dialog(*s.p.dm, s.host);
  QVERIFY(Suggestions(dialog.VarExps[1]).contains(QStringLiteral("Tank.Level")));
  OnModal<TLabelForm>([&](TLabelForm &f) {
    QTest::keyClicks(f.VarExps[0], QStringLiteral("Tank.Level"));
    QCOMPARE(s.ControlsT.FieldByName("ColorValue").AsString(), QStringLiteral("Tank.Level"));
    QCOMPARE(s.ControlsT.FieldByName("PopupGrafikonID").AsInteger(), level);
    QVERIFY(!f.ResultLabel->text().isEmpty());
    f.VarExps[1]->selectAll();
    QTest::keyClicks(f.VarExps[1], QStringLiteral("Nincs.Ilyen"));
    QCOMPARE(f.VarExps[0]->text(), QStringLiteral("Nincs.Ilyen"));
    QCOMPARE(s.ControlsT.FieldByName("ColorValue").AsString(), QStringLiteral("Nincs.Ilyen"));
    QCOMPARE(s.ControlsT.FieldByName("PopupGrafikonID").AsInteger(), level);
    f.OkBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  QCOMPARE(s.host.newVariables, offers);
}

// The jump to the popup chart lists the saved variables and, with none chosen, takes the saved
// variable CaptionValue names; a choice no saved variable has is dropped.
void TestLabelForm::popupChartJump_data() {
  QTest::addColumn<QString>("captionValue");
  QTest::addColumn<bool>("unknownId");
  QTest::addColumn<QString>("chosen");
  QTest::newRow("the saved variable named") << "Tank.Level * 2" << false << "Level";
  QTest::newRow("a variable that is not saved") << "Tank.Life" << false << "";
  QTest::newRow("an unknown id, then the named one") << "Tank.Level" << true << "Level";
}

void TestLabelForm::popupChartJump() {
  QFETCH(QString, captionValue);
  QFETCH(bool, unknownId);
  QFETCH(QString, chosen);
  TDialogStation s;
  const int level = s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), 0);
  s.AddVar(QStringLiteral("Tank"), QStringLiteral("Life"), -1);
  QVariantMap fields{{QStringLiteral("ControlType2"), 0}, {QStringLiteral("CaptionValue"), captionValue}};
  if (unknownId)
    fields.insert(QStringLiteral("PopupGrafikonID"), 9999);
  s.EditRow(AddLabel(s, fields));
  TLabelForm dialog(*s.p.dm, s.host);
  dialog.show();
  dialog.ButtonModeCombo->setCurrentIndex(3);
  QCOMPARE(s.ControlsT.FieldByName("ClickOperation").AsInteger(), 4);
  QCOMPARE(dialog.TerkepSelectCombo->count(), 1);
  QCOMPARE(dialog.TerkepSelectCombo->currentText(), chosen);
  QCOMPARE(s.ControlsT.FieldByName("PopupGrafikonID").IsNull(), chosen.isEmpty());
  if (!chosen.isEmpty())
    QCOMPARE(s.ControlsT.FieldByName("PopupGrafikonID").AsInteger(), level);
  dialog.reject();
}

QTEST_MAIN(TestLabelForm)
#include "tst_labelform.moc"
