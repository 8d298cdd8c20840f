// The button dialog offscreen over a started project: the action pages, the notes and clearing on
// OK, the picture list and its previews, the caption schemas, the recipe's saved sets, the live
// check on every page, the copies that follow the variable, and the variable lookup the notes use.
#include "ButtonForm.h"
#include "DataEditors.h"
#include "DialogStation.h"
#include "ObjectRowHelpers.h"
#include "ProgramDir.h"
#include "ValuesSetsLocate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A Controls row of the button kind with 'fields' set; its id.
int AddButton(TDialogStation &s, const QVariantMap &fields) {
  // MIN(ID) takes a map that exists in the project, whatever its number is, so the new row points
  // at a real map.
  const int map = s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT MIN(ID) FROM Maps")).toInt();
  s.ControlsT.Append();
  s.ControlsT.FieldByName("MapID").SetAsInteger(map);
  s.ControlsT.FieldByName("ControlType").SetAsString(QStringLiteral("Gomb"));
  // Set after the defaults above, so an entry of 'fields' can replace them. A QVariantMap runs in
  // key order, not in the order the caller wrote: CaptionValue is set before ClickOperation.
  for (auto f = fields.cbegin(); f != fields.cend(); ++f)
    s.ControlsT.FieldByName(f.key()).SetValue(f.value());
  // The id is read back after Post, while the new row is still the current one; callers hand it to
  // EditRow or use it to read the stored row.
  s.ControlsT.Post();
  return s.ControlsT.FieldByName("ID").AsInteger();
}

// Writes the scale of the variable row 'varId' and leaves ValuesSetsT standing on that row. A
// failing QVERIFY here leaves this helper, not the test that called it: the test is marked failed
// but runs on.
void SetScale(TDialogStation &s, int varId, double scale) {
  TDataSet &vs = s.p.dm->DataSet(QStringLiteral("ValuesSetsT"));
  QVERIFY(vs.Locate(QStringLiteral("ID"), varId));
  vs.Edit();
  vs.FieldByName("Scale").SetAsFloat(scale);
  vs.Post();
}

// Replaces the text by key events, as a user would, so the editor's change handling runs after the
// delete and after each letter. Tests that look at a result afterwards see the state after the
// last letter, with the half-typed texts already handled on the way.
void Type(QLineEdit *edit, const QString &text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// Answers every message box while it lives, keeping their texts.
class TBoxAnswerer : public QObject {
 public:
  // The texts in the order the boxes came up, compared by the tests as a whole list, so an extra
  // box fails a test as much as a missing one.
  QStringList Messages;
  TBoxAnswerer() {
    // A timer can answer a box that blocks its caller, because the box's own event loop goes on
    // delivering timeouts. The object must therefore exist before the call that may open a box.
    auto *t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this] {
      // The cast lets other modal windows be: while the button dialog itself is the active one, a
      // tick does nothing.
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        // The text is taken before accept() closes the box; once closed it is no longer the active
        // modal widget, so the next tick does not record it again.
        Messages << box->text();
        box->accept();
      }
    });
    t->start(5);
  }
};

// The two notes are compared letter for letter with what the dialog shows, so a change of wording
// there has to be made here too.
const QString kScaled = QStringLiteral(
    "A kiválasztott változó skálázva van. A vezérlő gomb akkor fog jól működni ha a skála értéke 1.");
const QString kNotFound =
    QStringLiteral("Nem található a kiválasztott változó. Így nem fog jól működni a vezérlő gomb.");

// Writes an 8 by 8 picture of one colour and returns its full path. QImage picks the file format
// by the ending of 'name'. The file goes when 'dir' is destroyed, so 'dir' must outlive the
// dialog's use of it.
QString WritePicture(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(colour);
  const QString file = dir.filePath(name);
  image.save(file);
  return file;
}

} // namespace

// Each test builds its own TDialogStation, so no row or setting passes from one to the next. The
// steps keep one order: variables and other table rows first, then the button row, EditRow to put
// it under edit, and then the dialog, which is built on that row.
class TestButtonForm : public QObject {
  Q_OBJECT

 private slots:
  void actionPages_data();
  void actionPages();
  void closeNotes_data();
  void closeNotes();
  void clearsOnOk_data();
  void clearsOnOk();
  void pictureList();
  void previewsAtCreation_data();
  void previewsAtCreation();
  void captionSchema_data();
  void captionSchema();
  void recipeSavedSets();
  void liveCheckOnEveryPage();
  void copiesFollowTheVariable();
  void verticalThreeStates();
  void locValuesSetsT_data();
  void locValuesSetsT();
};

// The item chosen stores its action and shows its page; an item outside the list leaves the page.
void TestButtonForm::actionPages_data() {
  // 'item' is the place in the combo and 'stored' the number written to ClickOperation. They are
  // not the same scale: item 6 stores 1, item 1 stores 5 and item 5 stores 6, while 2, 11 and 14
  // map to themselves.
  QTest::addColumn<int>("item");
  QTest::addColumn<int>("stored");
  QTest::addColumn<int>("page");
  QTest::newRow("Legördülő menüs beállító") << 2 << 2 << int(TButtonForm::pgSteps);
  QTest::newRow("Info ablak megjelenítő") << 6 << 1 << int(TButtonForm::pgInfo);
  QTest::newRow("belapuló rádiógomb") << 1 << 5 << int(TButtonForm::pgSelector);
  QTest::newRow("URL megnyitása") << 5 << 6 << int(TButtonForm::pgUrl);
  QTest::newRow("Recept módosítás") << 11 << 11 << int(TButtonForm::pgRecipe);
  QTest::newRow("Felugró grafikon") << 14 << 14 << int(TButtonForm::pgPopup);
}

void TestButtonForm::actionPages() {
  QFETCH(int, item);
  QFETCH(int, stored);
  QFETCH(int, page);
  TDialogStation s;
  // Starts from operation 3, which no data row stores, so the value and the page read later can't
  // be left over from the start.
  s.EditRow(AddButton(s, {{QStringLiteral("ClickOperation"), 3}}));
  TButtonForm dialog(*s.p.dm, s.host);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Gomb adatok"));
  QCOMPARE(dialog.HelpKeyword(), QStringLiteral("gombobjektumtulajdinságok"));
  QCOMPARE(dialog.BtnPages->currentIndex(), int(TButtonForm::pgMap));
  dialog.show();
  dialog.ButtonModeCombo->setCurrentIndex(item);
  QCOMPARE(s.ControlsT.FieldByName("ClickOperation").AsInteger(), stored);
  QCOMPARE(dialog.BtnPages->currentIndex(), page);
  // Index -1 means no item is chosen; the page set by the previous step has to stay.
  dialog.ButtonModeCombo->setCurrentIndex(-1);
  QCOMPARE(dialog.BtnPages->currentIndex(), page);
  dialog.reject();
}

// A control button's variable is looked up on OK: a scaled or unknown one gives a note, and the
// dialog still closes with OK; an unknown one is then offered as a new variable.
void TestButtonForm::closeNotes_data() {
  QTest::addColumn<int>("operation");
  QTest::addColumn<QString>("variable");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QStringList>("offers");
  // Level exists, so its scale of 2 brings the note but no offer of a new variable.
  QTest::newRow("step button, scale 2") << 0 << "Tank.Level" << QStringList{kScaled} << QStringList();
  QTest::newRow("step button, no such variable")
      << 0 << "Nincs.Ilyen" << QStringList{kNotFound} << QStringList{"Nincs.Ilyen"};
  // Flow has scale 1 and is found in spite of the case, so neither list gets an entry; the next
  // row finds it without its block.
  QTest::newRow("check box, unscaled, other case") << 7 << "tank.FLOW" << QStringList() << QStringList();
  QTest::newRow("radio group, name only") << 8 << "Flow" << QStringList() << QStringList();
  // The same unknown name as above, but operation 3 does not look it up, so it passes without a
  // note or an offer.
  QTest::newRow("map button: no lookup") << 3 << "Nincs.Ilyen" << QStringList() << QStringList();
}

void TestButtonForm::closeNotes() {
  QFETCH(int, operation);
  QFETCH(QString, variable);
  QFETCH(QStringList, messages);
  QFETCH(QStringList, offers);
  TDialogStation s;
  // Level gets scale 2 and Flow scale 1, so the data rows choose between a scaled and an unscaled
  // variable by name alone.
  SetScale(s, s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1), 2);
  SetScale(s, s.AddVar(QStringLiteral("Tank"), QStringLiteral("Flow"), -1), 1);
  s.EditRow(AddButton(
      s, {{QStringLiteral("ClickOperation"), operation}, {QStringLiteral("CaptionValue"), variable}}));
  TButtonForm dialog(*s.p.dm, s.host);
  TBoxAnswerer boxes;
  // Has to be arranged before exec(), which does not return until the dialog is closed.
  OnModal<TButtonForm>([](TButtonForm &f) { f.OkBtn->click(); });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  QCOMPARE(boxes.Messages, messages);
  // The host keeps the names offered as new variables; the list must stay empty when the variable
  // was found or not looked up.
  QCOMPARE(s.host.newVariables, offers);
}

// OK clears the variable and its limits of the actions that have none; cancel clears nothing.
void TestButtonForm::clearsOnOk_data() {
  // 'from' is a stored ClickOperation and 'item' a place in the combo, two different numberings.
  QTest::addColumn<int>("from");
  QTest::addColumn<int>("item");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<bool>("cleared");
  QTest::newRow("Pipa to Térkép megjelenítő, OK") << 7 << 3 << true << true;
  QTest::newRow("Pipa to Térkép megjelenítő, cancel") << 7 << 3 << false << false;
  // The change is from operation 3 to item 14, and the variable and both limits must survive OK.
  QTest::newRow("popup chart keeps its variable") << 3 << 14 << true << false;
  QTest::newRow("recipe button") << 7 << 9 << true << true;
}

void TestButtonForm::clearsOnOk() {
  QFETCH(int, from);
  QFETCH(int, item);
  QFETCH(bool, ok);
  QFETCH(bool, cleared);
  TDialogStation s;
  s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  const int id = AddButton(s, {{QStringLiteral("ClickOperation"), from},
                               {QStringLiteral("CaptionValue"), QStringLiteral("Tank.Level")},
                               {QStringLiteral("CaptionValueMin"), QStringLiteral("0")},
                               {QStringLiteral("CaptionValueMax"), QStringLiteral("5")}});
  s.EditRow(id);
  TButtonForm dialog(*s.p.dm, s.host);
  TBoxAnswerer boxes;
  OnModal<TButtonForm>([&](TButtonForm &f) {
    f.ButtonModeCombo->setCurrentIndex(item);
    // Both ways out run after the action was changed, so the cancel row shows that choosing an
    // item alone clears nothing.
    ok ? f.OkBtn->click() : f.CancelBtn->click();
  });
  dialog.exec();
  // The test plays the dialog's caller, who ends the edit: Post keeps what the dialog did to the
  // row, Cancel drops it. Without this step the stored row read below would not yet show the
  // outcome.
  if (ok)
    s.ControlsT.Post();
  else
    s.ControlsT.Cancel();
  // The three fields are cleared or kept together, so one expected value serves them all.
  for (const char *f : {"CaptionValue", "CaptionValueMin", "CaptionValueMax"})
    QCOMPARE(s.Stored(id, QString::fromLatin1(f)).isNull(), cleared);
  // Tank.Level exists and no scale was set by the test, so neither a note nor an offer may appear
  // on any of the data rows.
  QVERIFY(boxes.Messages.isEmpty());
  QVERIFY(s.host.newVariables.isEmpty());
}

// The picture dialog starts in "KÉPEK" or at the list's last entry; the pressed picture on an empty
// list leaves an empty first line, a later normal picture fills it, "Kép hozzáad" appends, and the
// previews show what was chosen.
void TestButtonForm::pictureList() {
  TDialogStation s;
  QTemporaryDir pictures;
  const QString normal = WritePicture(pictures, QStringLiteral("normal.png"), Qt::green);
  const QString pressed = WritePicture(pictures, QStringLiteral("pressed.png"), Qt::red);
  s.EditRow(AddButton(s, {{QStringLiteral("ClickOperation"), 5}}));
  TButtonForm dialog(*s.p.dm, s.host);
  QStringList starts;
  QString answer;
  // Stands in for the file dialog: it notes the folder and file it was asked to start with and
  // returns 'answer', held by reference, so each step below sets 'answer' before it clicks.
  dialog.ChoosePicture = [&](const QString &folder, const QString &file) {
    starts << folder + QLatin1Char('|') + file;
    return answer;
  };
  dialog.show();
  // Reads the field anew at each call, so every check sees what the last click wrote.
  const auto files = [&] { return s.ControlsT.FieldByName("Files").AsString(); };

  answer = pressed;
  dialog.BitBtn4Click();
  QCOMPARE(files(), QStringLiteral("\r\n") + pressed);
  QVERIFY(!dialog.PressedPreview->icon().isNull());
  QVERIFY(dialog.SelectorPreview->icon().isNull());
  answer = normal;
  dialog.BitBtn3Click();
  // The first line is filled and the pressed picture stays in the second.
  QCOMPARE(files(), normal + QStringLiteral("\r\n") + pressed);
  for (QToolButton *preview : dialog.NormalPreviews)
    QVERIFY(!preview->icon().isNull());
  dialog.BitBtn4Click();
  QCOMPARE(files(), normal + QStringLiteral("\r\n") + normal);
  dialog.BitBtn1Click();
  QCOMPARE(PictureLines(files()), (QStringList{normal, normal, normal}));
  // A dialog closed without a file changes nothing.
  answer.clear();
  dialog.BitBtn3Click();
  QCOMPARE(PictureLines(files()), (QStringList{normal, normal, normal}));
  // The first call met an empty list, so it starts in the default folder with no file after the
  // bar.
  QCOMPARE(starts.first(), ProgramPath(QStringLiteral("KÉPEK")) + QLatin1Char('|'));
  // By the second call the list was an empty line and pressed.png, so its last entry gives both
  // folder and file.
  QCOMPARE(starts.at(1), pictures.path() + QLatin1Char('|') + pressed);
  dialog.reject();
}

// The previews show lines 1 and 2 when the first file exists; a picture that cannot be read is
// skipped without a word.
void TestButtonForm::previewsAtCreation_data() {
  QTest::addColumn<QString>("first");
  QTest::addColumn<QString>("second");
  QTest::addColumn<bool>("normalShown");
  QTest::addColumn<bool>("pressedShown");
  QTest::newRow("both pictures") << "a.png"
                                 << "b.png" << true << true;
  QTest::newRow("one line") << "a.png" << QString() << true << false;
  // A missing first file hides the second preview too, although b.png is there.
  QTest::newRow("first missing") << "nincs.png"
                                 << "b.png" << false << false;
  QTest::newRow("first unreadable") << "rossz.png"
                                    << "b.png" << false << true;
}

void TestButtonForm::previewsAtCreation() {
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(bool, normalShown);
  QFETCH(bool, pressedShown);
  TDialogStation s;
  QTemporaryDir pictures;
  WritePicture(pictures, QStringLiteral("a.png"), Qt::green);
  WritePicture(pictures, QStringLiteral("b.png"), Qt::red);
  // A file with a picture's ending and plain text inside, so it passes a test for existence and
  // fails to load.
  QFile bad(pictures.filePath(QStringLiteral("rossz.png")));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  bad.write("nem kép");
  bad.close();
  QString files = pictures.filePath(first);
  if (!second.isEmpty())
    files += QStringLiteral("\r\n") + pictures.filePath(second);
  s.EditRow(AddButton(s, {{QStringLiteral("ClickOperation"), 5}, {QStringLiteral("Files"), files}}));
  TBoxAnswerer boxes;
  TButtonForm dialog(*s.p.dm, s.host);
  QCOMPARE(!dialog.SelectorPreview->icon().isNull(), normalShown);
  QCOMPARE(!dialog.InfoPreview->icon().isNull(), normalShown);
  QCOMPARE(!dialog.PressedPreview->icon().isNull(), pressedShown);
  // Gives the answerer's 5 ms timer several ticks, so a box opened late would be recorded before
  // the list is checked.
  QTest::qWait(20);
  QVERIFY(boxes.Messages.isEmpty());
}

// A caption schema writes its text into Caption at once, and its colour schema when it has one.
void TestButtonForm::captionSchema_data() {
  QTest::addColumn<bool>("withColour");
  QTest::newRow("with a colour schema") << true;
  QTest::newRow("without a colour schema") << false;
}

void TestButtonForm::captionSchema() {
  QFETCH(bool, withColour);
  TDialogStation s;
  TDataSet &colours = s.p.dm->DataSet(QStringLiteral("ColorSchemaT"));
  colours.First();
  const QVariant kept = colours.FieldByName("ID").AsVariant();
  colours.Next();
  const QVariant schemaColour = colours.FieldByName("ID").AsVariant();
  // The project needs two different colour schemas; with equal ids the last check could not tell a
  // kept colour from a written one.
  QVERIFY(kept != schemaColour);
  TDataSet &captions = s.p.dm->DataSet(QStringLiteral("CaptionSchemaT"));
  captions.Append();
  captions.FieldByName("CaptionName").SetAsString(QStringLiteral("Állapot"));
  captions.FieldByName("Caption").SetAsString(QStringLiteral("Ki\r\nBe"));
  if (withColour)
    captions.FieldByName("ColorSchemaID").SetValue(schemaColour);
  captions.Post();
  s.EditRow(AddButton(s, {{QStringLiteral("ClickOperation"), 8},
                          {QStringLiteral("Caption"), QStringLiteral("régi")},
                          {QStringLiteral("ColorSchema"), kept}}));
  TButtonForm dialog(*s.p.dm, s.host);
  dialog.show();
  TLookupCombo *combo = dialog.CaptionSchemaCombos.last();
  // The schema just appended is expected in the last row; the CaptionSchemaID check below fails if
  // it is not.
  const int row = combo->count() - 1;
  combo->setCurrentIndex(row);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // test sends it itself.
  emit combo->activated(row);
  QCOMPARE(s.ControlsT.FieldByName("CaptionSchemaID").AsVariant(), captions.FieldByName("ID").AsVariant());
  QCOMPARE(s.ControlsT.FieldByName("Caption").AsString(), QStringLiteral("Ki\r\nBe"));
  // A schema without a colour must leave the button's earlier colour alone, not empty it.
  QCOMPARE(s.ControlsT.FieldByName("ColorSchema").AsVariant(), withColour ? schemaColour : kept);
  dialog.reject();
}

// "Recept definíció" lists that recipe's saved sets in "Mentett recept ".
void TestButtonForm::recipeSavedSets() {
  TDialogStation s;
  TDataSet &recipes = s.p.dm->DataSet(QStringLiteral("ReceptT"));
  TDataSet &saved = s.p.dm->DataSet(QStringLiteral("SaveReceptT"));
  QList<QVariant> ids;
  for (const char *name : {"Kenyér", "Kalács"}) {
    recipes.Append();
    recipes.FieldByName("Recept").SetAsString(QString::fromUtf8(name));
    recipes.Post();
    ids << recipes.FieldByName("ID").AsVariant();
    for (int i = 1; i <= 2; ++i) {
      saved.Append();
      saved.FieldByName("ReceptID").SetValue(ids.last());
      saved.FieldByName("Nev").SetAsString(QStringLiteral("%1 %2").arg(QString::fromUtf8(name)).arg(i));
      saved.FieldByName("Idopont").SetValue(QDateTime::currentDateTime());
      saved.Post();
    }
  }
  // Moves the recipe table off "Kalács", where the loop left it, so the list checked below has to
  // come from the choice in the combo.
  recipes.First();
  s.EditRow(AddButton(s, {{QStringLiteral("ClickOperation"), 10}}));
  TButtonForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(dialog.BtnPages->currentIndex(), int(TButtonForm::pgRecipe));
  // Found by key, not by position, so the test does not depend on how the combo sorts the recipes.
  const int row = dialog.ReceptCombo->RowOfKey(ids[1]);
  QVERIFY(row >= 0);
  dialog.ReceptCombo->setCurrentIndex(row);
  emit dialog.ReceptCombo->activated(row);
  QCOMPARE(s.ControlsT.FieldByName("ReceptID").AsVariant(), ids[1]);
  QStringList listed;
  for (int i = 0; i < dialog.SaveReceptCombo->count(); ++i)
    listed << dialog.SaveReceptCombo->itemText(i);
  // Four sets are stored, two for each recipe; those of "Kenyér" must not show.
  QCOMPARE(listed, (QStringList{QStringLiteral("Kalács 1"), QStringLiteral("Kalács 2")}));
  dialog.reject();
}

// A failing expression on the check-box page reddens its editor and every page's result label
// shows its message; the four "Változó" editors suggest every variable.
void TestButtonForm::liveCheckOnEveryPage() {
  TDialogStation s;
  s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  s.EditRow(AddButton(s, {{QStringLiteral("ClickOperation"), 7}}));
  TButtonForm dialog(*s.p.dm, s.host);
  dialog.show();
  for (int i : {0, 1, 2, 3})
    QVERIFY(Suggestions(dialog.VarExps[std::size_t(i)]).contains(QStringLiteral("Tank.Level")));
  QLineEdit *check = dialog.VarExps[TButtonForm::vpCheck];
  // The expression breaks off after the plus sign and names an unknown variable, so it cannot be
  // evaluated.
  Type(check, QStringLiteral("Nincs.Ilyen + "));
  QCOMPARE(check->palette().color(QPalette::Text), QColor(Qt::red));
  // Read from the steps page though the text was typed on the check-box page; the loop then holds
  // each label to this text and colour.
  const QString message = dialog.ResultLabels[TButtonForm::vpSteps]->text();
  QVERIFY(!message.isEmpty());
  for (QLabel *label : dialog.ResultLabels) {
    QCOMPARE(label->text(), message);
    QCOMPARE(label->palette().color(QPalette::WindowText),
             dialog.ResultLabels[TButtonForm::vpSteps]->palette().color(QPalette::WindowText));
  }
  Type(check, QStringLiteral("Tank.Level"));
  QVERIFY(check->palette().color(QPalette::Text) != QColor(Qt::red));
  // A valid expression must also take the old message off the other pages, here seen on the popup
  // page.
  QVERIFY(dialog.ResultLabels[TButtonForm::vpPopup]->text() != message);
  dialog.reject();
}

// The steps page's variable is copied into the colour expression and, as a variable id, into the
// popup chart while their switches are on; the colour switch copies too.
void TestButtonForm::copiesFollowTheVariable() {
  TDialogStation s;
  const int level = s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  // The popup switch starts on and the colour switch is not set, so one typed text can show both a
  // copy made and a copy held back.
  s.EditRow(AddButton(s, {{QStringLiteral("ClickOperation"), 0},
                          {QStringLiteral("CaptionToPopup"), true},
                          {QStringLiteral("ColorValue"), QStringLiteral("régi")}}));
  TButtonForm dialog(*s.p.dm, s.host);
  dialog.show();
  Type(dialog.VarExps[TButtonForm::vpSteps], QStringLiteral("Tank.Level*2"));
  QCOMPARE(s.ControlsT.FieldByName("ColorValue").AsString(), QStringLiteral("régi"));
  // The keys pass through "Tank.Level" on the way to "Tank.Level*2", and the id of that variable
  // stands at the end.
  QCOMPARE(s.ControlsT.FieldByName("PopupGrafikonID").AsInteger(), level);
  // Switching on copies the text already in the editor at once, without waiting for the next key.
  dialog.ToColorCheck->click();
  QCOMPARE(s.ControlsT.FieldByName("ColorValue").AsString(), QStringLiteral("Tank.Level*2"));
  Type(dialog.VarExps[TButtonForm::vpSteps], QStringLiteral("Nincs"));
  QCOMPARE(s.ControlsT.FieldByName("ColorValue").AsString(), QStringLiteral("Nincs"));
  // "Nincs" names no variable: the colour expression takes the text as it is, while the popup
  // chart keeps the last id found.
  QCOMPARE(s.ControlsT.FieldByName("PopupGrafikonID").AsInteger(), level);
  dialog.reject();
}

// "Függőleges" shows and writes the three states of Rotation.
void TestButtonForm::verticalThreeStates() {
  TDialogStation s;
  s.EditRow(AddButton(s, {{QStringLiteral("Rotation"), QStringLiteral("-1")}}));
  TButtonForm dialog(*s.p.dm, s.host);
  dialog.show();
  QCOMPARE(dialog.FuggolegesCheck->checkState(), Qt::PartiallyChecked);
  QCOMPARE(dialog.FuggolegesCheck->layoutDirection(), Qt::RightToLeft);
  // From the partly checked start, Qt's three-state order goes to checked, unchecked and partly
  // checked again, which gives 90, 0 and -1.
  const QStringList expected{QStringLiteral("90"), QStringLiteral("0"), QStringLiteral("-1")};
  QStringList written;
  for (int i = 0; i < 3; ++i) {
    dialog.FuggolegesCheck->click();
    written << s.ControlsT.FieldByName("Rotation").AsString();
  }
  QCOMPARE(written, expected);
  dialog.reject();
}

// The variable row is found as the run-time list finds the variable: by name, or by block and
// name split at the first dot, ASCII letters without regard to case.
void TestButtonForm::locValuesSetsT_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("found"); // Block.ValueName of the row found, empty: none
  QTest::newRow("block and name") << "Tank.Level"
                                  << "Tank.Level";
  QTest::newRow("other case") << "TANK.level"
                              << "Tank.Level";
  QTest::newRow("name only") << "Szint"
                             << "Tartály.Szint";
  // Only ASCII letters are compared without case, so "Á" does not match the "á" of "Tartály".
  QTest::newRow("accented letter of other case") << "TARTÁLY.Szint" << QString();
  // The split gives block "Tank" and name "Level.x", and no row has that name.
  QTest::newRow("split at the first dot") << "Tank.Level.x" << QString();
  QTest::newRow("wrong block") << "Silo.Level" << QString();
  QTest::newRow("empty") << QString() << QString();
}

void TestButtonForm::locValuesSetsT() {
  QFETCH(QString, name);
  QFETCH(QString, found);
  TDialogStation s;
  s.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), -1);
  s.AddVar(QStringLiteral("Tartály"), QStringLiteral("Szint"), -1);
  TDataSet &vs = s.p.dm->DataSet(QStringLiteral("ValuesSetsT"));
  // Puts the table on a known row, so that a failed search can be seen to leave it there.
  vs.First();
  const QVariant before = vs.FieldByName("ID").AsVariant();
  QCOMPARE(s.form.LocValuesSetsT(name), !found.isEmpty());
  // The same name is looked up in the run-time list; both searches must agree on whether it is
  // found, and below on which id.
  const TVar *v = s.form.Vars.GetVarByName(name);
  QCOMPARE(v != nullptr, !found.isEmpty());
  // Nothing was found, so 'v' is null here and the checks after this block, which read v->ID, must
  // not be reached.
  if (found.isEmpty()) {
    QCOMPARE(vs.FieldByName("ID").AsVariant(), before);
    return;
  }
  QCOMPARE(vs.FieldByName("Block").AsString() + QLatin1Char('.') + vs.FieldByName("ValueName").AsString(),
           found);
  QCOMPARE(vs.FieldByName("ID").AsInteger(), v->ID);
}

QTEST_MAIN(TestButtonForm)
#include "tst_buttonform.moc"
