// The operator's clicks on map objects: the buttons' actions and their hand-overs, the rights
// check before the user-event row before the write, the navigation of pictures and read-only
// displays, and the direct writes of check boxes, radio groups, bars and page controls.
#include "ScreensRig.h"

#include "BarGraph.h"
#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkImage.h"
#include "BlinkRadioGroup.h"
#include "Chooser.h"
#include "KeyPad.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "MyMessage.h"
#include "PasswordHash.h"
#include "ProgramDir.h"
#include "UserForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QMessageBox>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Closes the next timed message window, keeping its text and its place.
void CloseMyMessage(QString &text, QPoint &at) {
  // Call this before the click that opens the window: the callback runs later, while that modal
  // window is up, and stores through the two references, so the caller's variables must still
  // exist then. Text and position are read before BitBtn1 is clicked, as that click ends the
  // window.
  fixture::WhenModal<TMyMessageForm>([&text, &at](TMyMessageForm &form) {
    text = form.cxLabel1->text();
    at = form.pos();
    form.BitBtn1->click();
  });
}

// The keypad shown now, or nullptr.
TKeyPad *ShownKeyPad() {
  // The list of top-level widgets also holds hidden ones, so a keypad that was closed but not yet
  // deleted has to be ruled out by isVisible().
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *pad = qobject_cast<TKeyPad *>(w); pad && pad->isVisible())
      return pad;
  return nullptr;
}

// Closes every keypad still open (a test that failed midway leaves none for the next).
void CloseKeyPads() {
  // Closing hides the pad, which makes the next search pass over it, so the loop ends once no
  // visible keypad is left.
  while (TKeyPad *pad = ShownKeyPad())
    pad->close();
}

} // namespace

// Each test builds its own TClickRig, so variable values, table rows and recorded calls don't
// carry over to the next one. A slot ending in _data fills the table whose rows its namesake runs
// through one by one. The rig records a variable write as "Write B.X 1 rows 1", where the last
// number is the count of user-event rows stored by then; that number is how the tests prove that
// the row came before the write.
class TestClicks : public QObject {
  Q_OBJECT

 private slots:
  void stepButton_data();
  void stepButton();
  void selector();
  void handOvers_data();
  void handOvers();
  void formPostsItsId();
  void openFileOrAddress_data();
  void openFileOrAddress();
  void readOnlyButton();
  void rightsRefused();
  void loginBeforeWrite();
  void designerModeIgnoresNavigation();
  void valueDisplayClick_data();
  void valueDisplayClick();
  void pictureCycles();
  void checkBoxAndRadioGroup();
  void barGraph_data();
  void barGraph();
  void pageControlRemembersPage();
  void chooserRows();
  void chooserOnScreen_data();
  void chooserOnScreen();
  void chooserWrites_data();
  void chooserWrites();
  void chooserClosesElsewhere();
  void valueEntryRefused_data();
  void valueEntryRefused();
  void keypadOpens_data();
  void keypadOpens();
  void keypadKeys_data();
  void keypadKeys();
  void keypadStepsRepeatWhenHeld();
  void keypadOk_data();
  void keypadOk();
  void keypadVariableFreed();
};

// The captions are one string split at line breaks, and 'written' lists the value expected from
// each click, so its length is also the number of clicks made.
void TestClicks::stepButton_data() {
  QTest::addColumn<int>("vType");
  QTest::addColumn<QString>("captions");
  QTest::addColumn<double>("start");
  QTest::addColumn<QList<int>>("written");
  // Three clicks from 0 give 1, 0 and 1, each step starting from the value the click before it
  // wrote.
  QTest::newRow("bit with two captions toggles") << 1 << "Ki\nBe" << 0.0 << QList<int>{1, 0, 1};
  // A third caption gives index 2, but a bit can't hold 2, so the step from 1 goes back to 0.
  QTest::newRow("bit past 1 with three captions") << 1 << "a\nb\nc" << 1.0 << QList<int>{0};
  // 4 is already past the last caption index, 2, so the step lands on 0 and not on 5.
  QTest::newRow("word 4 with three captions") << 2 << "a\nb\nc" << 4.0 << QList<int>{0};
  // A value below the captions still steps by one: -1 + 1 = 0.
  QTest::newRow("word -1 to the first caption") << 2 << "a\nb\nc" << -1.0 << QList<int>{0};
  // The first click reaches the last caption, index 2, and the second wraps to 0.
  QTest::newRow("word steps 1 to 2") << 2 << "a\nb\nc" << 1.0 << QList<int>{2, 0};
  // 65535 + 1 doesn't fit in 16 bits and becomes 0; it is also past the last caption index, 1,
  // which leads to 0 as well.
  QTest::newRow("65535 wraps as 16 bits") << 2 << "a\nb" << 65535.0 << QList<int>{0};
}

// The next value of the variable, logged with its caption before it is written.
void TestClicks::stepButton() {
  QFETCH(int, vType);
  QFETCH(QString, captions);
  QFETCH(double, start);
  QFETCH(QList<int>, written);
  TClickRig rig;
  rig.X().VType = vType;
  rig.X().Value = start;
  // Operation 0 is the step button. Rights of 0 still go through the rights check, which is why
  // "UserOkForComp 0" is expected before each write.
  QWidget *button =
      rig.Build(QStringLiteral("3"),
                {{"ClickOperation", 0}, {"CaptionValue", "B.X"}, {"Caption", captions}, {"Rights", 0}});
  QVERIFY(button);
  QStringList expected;
  for (int i = 0; i < written.size(); ++i) {
    // The test doesn't set the variable again between clicks, so a sequence like 1, 0, 1 comes out
    // only if each write is seen by the next click.
    rig.screens.BitBtnClickClick(button);
    expected << QStringLiteral("UserOkForComp 0")
             << QStringLiteral("Write B.X %1 rows %2").arg(written[i]).arg(i + 1);
  }
  QCOMPARE(rig.clicks, expected);
  // Looked up with value() below, which gives an empty text and no failure for an index that has
  // no caption.
  const QStringList lines = captions.split('\n');
  // The old value in the row is the last write but one, or the start value if there was a single
  // click. For the toggling row, with writes 1, 0, 1, this gives "B.X(0)=1 Be".
  QCOMPARE(rig.UserEvents().constLast(), QStringLiteral("Vezérlő gomb kattintás, B.X(%1)=%2 %3")
                                             .arg(written.size() > 1 ? written[written.size() - 2] : start)
                                             .arg(written.constLast())
                                             .arg(lines.value(written.constLast())));
  QCOMPARE(rig.reports, QStringList());
}

// The selector writes its fixed value at every click; an expression that fails writes nothing.
void TestClicks::selector() {
  TClickRig rig;
  // Operation 5 on a button takes its value from CaptionValueMax as an expression: "1+2" is
  // written as 3.
  QWidget *button = rig.Build(QStringLiteral("3"),
                              {{"ClickOperation", 5}, {"CaptionValue", "B.X"}, {"CaptionValueMax", "1+2"}});
  rig.screens.BitBtnClickClick(button);
  rig.screens.BitBtnClickClick(button);
  // The second click writes 3 although the variable already holds 3; an unchanged value isn't
  // skipped.
  QCOMPARE(rig.Writes(), (QStringList{"Write B.X 3 rows 1", "Write B.X 3 rows 2"}));
  // The old value is 3 here because this is the second click. The text ends with the button's
  // object name, where a step button logs a caption.
  QCOMPARE(rig.UserEvents().constLast(),
           QStringLiteral("Választó gomb kattintás, B.X(3)=3 ") + button->objectName());

  // The expression names a variable that doesn't exist, so it can't be evaluated.
  QWidget *broken =
      rig.Build(QStringLiteral("3"),
                {{"ClickOperation", 5}, {"CaptionValue", "B.X"}, {"CaptionValueMax", "Nincs.Ilyen+1"}});
  // Drops the two writes of the first button, so that the empty list below speaks for the broken
  // one alone.
  rig.clicks.clear();
  rig.screens.BitBtnClickClick(broken);
  QCOMPARE(rig.Writes(), QStringList());
  // The failure isn't silent: it leaves exactly one report, while the writing stops.
  QCOMPARE(rig.reports.size(), 1);
}

// "ID" and "VAR" in the expected texts are placeholders. The button's tag and the variable's ID
// are known only after the rig is built, so the test fills them in then.
void TestClicks::handOvers_data() {
  QTest::addColumn<QVariantMap>("columns");
  QTest::addColumn<QStringList>("expected");
  // Fejlec becomes the window's title and Caption its text.
  QTest::newRow("1 info window") << QVariantMap{{"ClickOperation", 1},
                                                {"Fejlec", "Súgó"},
                                                {"Caption", "szöveg"}}
                                 << QStringList{"ShowInfoForm ID Súgó szöveg 0"};
  // The first number tells the two kinds of popup apart: 0 is followed by a map's number, and 1,
  // in the row for operation 14, by a variable's ID.
  QTest::newRow("3 popup map") << QVariantMap{{"ClickOperation", 3}, {"PopupMap", 7}}
                               << QStringList{"PopupMap 0 7"};
  QTest::newRow("4 chart page") << QVariantMap{{"ClickOperation", 4}, {"GrafikonID", 4}}
                                << QStringList{"ShowGrafikon 4"};
  // The recipe operations are recorded as the operation, ReceptID and SaveReceptID. The text ends
  // in a space here because the row has no SaveReceptID.
  QTest::newRow("9 recipe save") << QVariantMap{{"ClickOperation", 9}, {"ReceptID", 2}}
                                 << QStringList{"Recept 9 2 "};
  // ReadOnly doesn't hold this operation back, although it stops a step button, as readOnlyButton
  // shows.
  QTest::newRow("10 read-only recipe reload still runs")
      << QVariantMap{{"ClickOperation", 10}, {"ReceptID", 2}, {"SaveReceptID", 5}, {"ReadOnly", true}}
      << QStringList{"Recept 10 2 5"};
  QTest::newRow("11 recipe edit") << QVariantMap{{"ClickOperation", 11}, {"ReceptID", 3}}
                                  << QStringList{"Recept 11 3 "};
  QTest::newRow("13 acknowledgement") << QVariantMap{{"ClickOperation", 13}} << QStringList{"Nyugtazas"};
  // For operation 14 the Caption column isn't a label but the name of the variable whose trend is
  // opened.
  QTest::newRow("14 popup trend") << QVariantMap{{"ClickOperation", 14}, {"Caption", "B.X"}}
                                  << QStringList{"PopupMap 1 VAR"};
  // An unknown variable name opens no popup at all, so both records stay empty.
  QTest::newRow("14 without the variable")
      << QVariantMap{{"ClickOperation", 14}, {"Caption", "B.Nincs"}} << QStringList{};
}

// Operations handed to other windows, through the button itself as the operator clicks it; none
// asks for rights.
void TestClicks::handOvers() {
  QFETCH(QVariantMap, columns);
  QFETCH(QStringList, expected);
  TClickRig rig;
  // The cast gives the real button type, so that the mouse event takes the button's own click path
  // and not a direct call of the handler.
  auto *button = qobject_cast<TBlinkBtn *>(rig.Build(QStringLiteral("3"), columns));
  QVERIFY(button);
  QTest::mouseClick(button, Qt::LeftButton);
  // One pass delivers what the click posted, for the rows that expect nothing.
  QCoreApplication::processEvents();
  // Replaces every occurrence within each expected text, so a new row must not contain "ID" or
  // "VAR" as ordinary words.
  expected.replaceInStrings(QStringLiteral("ID"), QString::number(Tag(button)));
  expected.replaceInStrings(QStringLiteral("VAR"), QString::number(rig.X().ID));
  // The hand-overs end up in two records: popups in the screens' handled messages, the rest in the
  // rig's clicks. Filtering for PopupMap leaves out other messages that the screens handle.
  const auto got = [&rig] { return rig.clicks + rig.screens.handled.filter(QStringLiteral("PopupMap")); };
  QTRY_COMPARE(got(), expected);
}

// The form button posts its form's ID to the main window.
void TestClicks::formPostsItsId() {
  // A local class can't have Q_OBJECT, and it doesn't need it: overriding customEvent() is enough
  // to receive posted messages. AsMessage() gives null for events of another kind, which are then
  // ignored.
  struct TTarget : QObject {
    QList<qintptr> forms;
    void customEvent(QEvent *e) override {
      if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_OpenUrlap)
        forms << m->LParam;
    }
  } target;
  // Built after the target, so it is destroyed first and its MessageTarget never points to a dead
  // object.
  TClickRig rig;
  rig.runtime.MessageTarget = &target;
  // The row is read-only on purpose: opening a form changes no value, so the click must still
  // work.
  QWidget *button =
      rig.Build(QStringLiteral("3"), {{"ClickOperation", 12}, {"UrlapID", 21}, {"ReadOnly", true}});
  rig.screens.BitBtnClickClick(button);
  // The message is posted, not sent, so it arrives only once the event loop runs; QTRY_COMPARE
  // keeps it running while it waits.
  QTRY_COMPARE(target.forms, QList<qintptr>{21});
}

// PROGRAM stands for the program folder's absolute path, filled in at run time. An empty 'opened'
// means that the click must start nothing.
void TestClicks::openFileOrAddress_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("opened");
  // The stored path has a backslash, which has to become a slash before the file can be found
  // here.
  QTest::newRow("backslash path in the program folder") << "docs\\manual.pdf"
                                                        << "PROGRAM/docs/manual.pdf";
  // The space, the question mark and the semicolon must arrive unchanged. A shell would split the
  // text at the space and end the command at the semicolon.
  QTest::newRow("address as it stands") << "https://example.org/a b?x=1;y"
                                        << "https://example.org/a b?x=1;y";
  QTest::newRow("mailto") << "mailto:kezelo@example.org"
                          << "mailto:kezelo@example.org";
  QTest::newRow("missing file opens nothing") << "docs/nincs.pdf"
                                              << "";
}

// The desktop's opener (a recording stand-in first on PATH) gets the file of the program folder
// or the address, one argument, no shell.
void TestClicks::openFileOrAddress() {
  QFETCH(QString, caption);
  QFETCH(QString, opened);
  TClickRig rig;
  // The files are made in the project's folder while the expected path comes from ProgramDir(), so
  // the test relies on both being the same folder.
  const QDir dir(rig.project.dir.path());
  QVERIFY(dir.mkpath(QStringLiteral("bin")) && dir.mkpath(QStringLiteral("docs")));
  // An empty file will do, because only its existence decides whether it is opened.
  QFile pdf(dir.filePath(QStringLiteral("docs/manual.pdf")));
  QVERIFY(pdf.open(QIODevice::WriteOnly));
  pdf.close();
  const QString record = dir.filePath(QStringLiteral("opened.txt"));
  QFile script(dir.filePath(QStringLiteral("bin/xdg-open")));
  QVERIFY(script.open(QIODevice::WriteOnly));
  // Each argument is written with a bar after it, so the number of bars shows how many arguments
  // came. The script writes to a .part file and renames it at the end, so the wait for the record
  // can't catch a half-written file.
  script.write(
      QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n").arg(record).toUtf8());
  script.close();
  // Without the execute right the search along PATH would pass over this script and could find the
  // desktop's real opener.
  script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  // PATH belongs to the whole process, so it is put back below. No check that could leave the test
  // early stands between the two calls.
  qputenv("PATH", dir.filePath(QStringLiteral("bin")).toUtf8() + ':' + path);
  QWidget *button = rig.Build(QStringLiteral("3"), {{"ClickOperation", 6}, {"Caption", caption}});
  rig.screens.BitBtnClickClick(button);
  if (opened.isEmpty()) {
    // Nothing started: the next open is the only one recorded.
    rig.screens.BitBtnClickClick(
        rig.Build(QStringLiteral("3"), {{"ClickOperation", 6}, {"Caption", "docs/manual.pdf"}}));
    // From here the row for the missing file expects the same record as the row that opens the
    // manual.
    opened = QStringLiteral("PROGRAM/docs/manual.pdf");
  }
  qputenv("PATH", path);
  // The opener runs as a process of its own, so its record turns up some time after the click has
  // returned.
  QTRY_VERIFY(QFile::exists(record));
  QFile got(record);
  QVERIFY(got.open(QIODevice::ReadOnly));
  opened.replace(QStringLiteral("PROGRAM"), QDir(ProgramDir()).absolutePath());
  // The single bar at the end proves that the address with the space came as one argument and not
  // as two.
  QCOMPARE(QString::fromUtf8(got.readAll()), opened + QLatin1Char('|'));
}

// A read-only step button says so and writes nothing.
void TestClicks::readOnlyButton() {
  TClickRig rig;
  // The same columns as a working step button apart from ReadOnly, so the refusal can only come
  // from that column.
  QWidget *button =
      rig.Build(QStringLiteral("3"),
                {{"ClickOperation", 0}, {"CaptionValue", "B.X"}, {"Caption", "a\nb"}, {"ReadOnly", true}});
  QString shown;
  // Has to be set up before the click, because the message box is modal and the click may not
  // return until it is closed.
  CloseMessageBox(shown);
  QTest::mouseClick(qobject_cast<TBlinkBtn *>(button), Qt::LeftButton);
  QTRY_COMPARE(shown, QStringLiteral("Ez nem módosítható."));
  // An empty list also means that no rights check was made: a read-only button answers before the
  // operator could be asked to log in.
  QCOMPARE(rig.clicks, QStringList());
  QCOMPARE(rig.UserEvents(), QStringList());
}

// A refused rights check ends every writing click before its row and its write.
void TestClicks::rightsRefused() {
  TClickRig rig;
  // Only the answer is replaced; the rig still records the question, which is what the last checks
  // count.
  rig.userOk = [](QWidget *, int) { return false; };
  // The columns shared by all four objects. Each copy below adds only its own operation, so the
  // same variable and the same required rights apply everywhere.
  const QVariantMap variable{{"CaptionValue", "B.X"}, {"Rights", 50}, {"Caption", "a\nb"}};
  QVariantMap step = variable, selector = variable, check = variable, radio = variable;
  step.insert("ClickOperation", 0);
  selector.insert({{"ClickOperation", 5}, {"CaptionValueMax", "1"}});
  check.insert("ClickOperation", 7);
  radio.insert("ClickOperation", 8);
  rig.screens.BitBtnClickClick(rig.Build(QStringLiteral("3"), step));
  rig.screens.BitBtnClickClick(rig.Build(QStringLiteral("3"), selector));
  // Check boxes and radio groups have handlers of their own, so each of them has to make the
  // rights check itself.
  rig.screens.CheckBox1Click(rig.Build(QStringLiteral("3"), check));
  rig.screens.RadioGroup1Click(rig.Build(QStringLiteral("3"), radio));
  // Four clicks, four questions and nothing else: a write would show up in this same list.
  QCOMPARE(rig.clicks, QStringList(4, QStringLiteral("UserOkForComp 50")));
  QCOMPARE(rig.UserEvents(), QStringList());
}

// The login dialog of the shell: cancelled, only "Kilépés" and no write; logged in with enough
// rights, the value's row is stored before the write.
void TestClicks::loginBeforeWrite() {
  TClickRig rig;
  // Puts the program's own rights check in place of the rig's ready answer, so that the login
  // dialog really opens.
  rig.userOk = [&rig](QWidget *object, int rights) { return UserOkForComp(rig.runtime, object, rights); };
  TDataSet &users = *rig.data.UserT();
  users.Append();
  users.FieldByName("UserNev").SetAsString(QStringLiteral("Kovács"));
  // The table holds the result of HashPassword(), while the dialog below is given the plain
  // password.
  users.FieldByName("PassNev").SetAsString(HashPassword(QStringLiteral("titok"), 1000));
  // Exactly the rights the button asks for, so the test also covers the limit itself: 50 is enough
  // for 50.
  users.FieldByName("Rights").SetAsInteger(50);
  users.FieldByName("AccessDenied").SetAsBoolean(false);
  users.Post();
  rig.X().Value = 0.0;
  QWidget *button =
      rig.Build(QStringLiteral("3"),
                {{"ClickOperation", 0}, {"CaptionValue", "B.X"}, {"Caption", "Ki\nBe"}, {"Rights", 50}});
  // Cancels the login. The handler is set up before the click, since the dialog blocks the click
  // until it is closed.
  fixture::WhenModal<TUserForm>([](TUserForm &form) { form.reject(); });
  rig.screens.BitBtnClickClick(button);
  QCOMPARE(rig.Writes(), QStringList());
  // The cancelled login leaves its own row, but no row for the value, as there was no write.
  QCOMPARE(rig.UserEvents(), QStringList{"Kilépés"});

  // The second attempt fills in the dialog as the operator would and accepts it.
  fixture::WhenModal<TUserForm>([](TUserForm &form) {
    form.UserBox->setCurrentText(QStringLiteral("Kovács"));
    form.PassEdit->setText(QStringLiteral("titok"));
    form.accept();
  });
  rig.screens.BitBtnClickClick(button);
  QCOMPARE(rig.UserEvents(), (QStringList{"Kilépés", "Belépés", "Vezérlő gomb kattintás, B.X(0)=1 Be"}));
  // "rows 3" counts the cancelled login, the successful one and the value's own row, so that row
  // was stored before the write.
  QCOMPARE(rig.Writes(), QStringList{"Write B.X 1 rows 3"});
  // Logged in now: the next click asks nothing.
  rig.screens.BitBtnClickClick(button);
  // No dialog handler is set up for this click. The value toggles back from 1 to 0, and the fourth
  // row is the value's, with no new login row before it.
  QCOMPARE(rig.Writes().constLast(), QStringLiteral("Write B.X 0 rows 4"));
}

// Designer mode: the objects are being edited, not operated.
void TestClicks::designerModeIgnoresNavigation() {
  TClickRig rig;
  // The meaning of an operation code depends on the object's type: 1 opens the popup map here,
  // while on a button it opens the info window.
  QWidget *shape = rig.Build(QStringLiteral("2"), {{"ClickOperation", 1}, {"PopupMap", 3}});
  QWidget *value =
      rig.Build(QStringLiteral("4"), {{"ClickOperation", 1}, {"PopupMap", 3}, {"ReadOnly", true}});
  rig.run.DesignerMode = true;
  // Forgets what building the objects sent, so that only messages caused by the clicks are
  // counted.
  rig.screens.handled.clear();
  rig.screens.JumpClick(shape);
  rig.screens.ValueClick(value);
  QCOMPARE(rig.screens.handled.filter(QStringLiteral("PopupMap")), QStringList());
  rig.run.DesignerMode = false;
  // The same two objects now respond, which proves that the silence above came from the mode and
  // not from their columns.
  rig.screens.JumpClick(shape);
  rig.screens.ValueClick(value);
  QCOMPARE(rig.screens.handled.filter(QStringLiteral("PopupMap")),
           QStringList(2, QStringLiteral("PopupMap 0 3")));
}

// Single clicks on a value display. An editable one leaves them alone, since its double click
// opens the keypad.
void TestClicks::valueDisplayClick_data() {
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<int>("operation");
  QTest::addColumn<QStringList>("expected");
  // The display shows the expression "B.X*2", so the ID expected here is that of the variable
  // inside it.
  QTest::newRow("read-only popup trend of its variable") << true << 4 << QStringList{"PopupMap 1 VAR"};
  QTest::newRow("read-only chart page") << true << 2 << QStringList{"ShowGrafikon 6"};
  QTest::newRow("editable ignores single clicks") << false << 1 << QStringList{};
  // On a picture this code steps to the next image; on a value display it must do nothing.
  QTest::newRow("code 5 is the pictures' alone") << true << 5 << QStringList{};
}

void TestClicks::valueDisplayClick() {
  QFETCH(bool, readOnly);
  QFETCH(int, operation);
  QFETCH(QStringList, expected);
  TClickRig rig;
  // Both PopupMap and GrafikonID are filled in every row, so the operation code alone decides
  // which one is used.
  QWidget *value = rig.Build(QStringLiteral("4"), {{"ClickOperation", operation},
                                                   {"ReadOnly", readOnly},
                                                   {"CaptionValue", "B.X*2"},
                                                   {"PopupMap", 3},
                                                   {"GrafikonID", 6}});
  rig.screens.handled.clear();
  rig.screens.ValueClick(value);
  expected.replaceInStrings(QStringLiteral("VAR"), QString::number(rig.X().ID));
  QCOMPARE(rig.clicks + rig.screens.handled.filter(QStringLiteral("PopupMap")), expected);
}

// Three pictures clicked through come back to the first; the row holds the index, and the next
// refresh keeps the picture the click chose.
void TestClicks::pictureCycles() {
  TClickRig rig;
  QStringList files;
  for (const char *name : {"a.png", "b.png", "c.png"}) {
    const QString path = rig.project.dir.filePath(QString::fromLatin1(name));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The files must really exist, or the image count checked below wouldn't reach three.
    QVERIFY(image.save(path));
    files << path;
  }
  // For a picture the Caption column lists the image files, one on each line, and CaptionValue
  // holds the index of the one shown.
  QWidget *built = rig.Build(QStringLiteral("6"),
                             {{"ClickOperation", 5}, {"Caption", files.join('\n')}, {"CaptionValue", "0"}});
  auto *image = qobject_cast<TBlinkImage *>(built);
  QVERIFY(image);
  QCOMPARE(image->ImageCount(), 3);
  const int id = Tag(image);
  // The map's table as the page's first activation loads it, and the page shown.
  rig.mapTables.push_back(rig.screens.CreateMapTable(rig.map));
  // The refresh works on the page shown, so the map's sheet has to be the current one before the
  // calls to TerkepFrissites().
  rig.mapPages.setCurrentWidget(rig.Sheet(rig.map));
  rig.screens.TerkepFrissites();
  QCOMPARE(image->ImageIndex(), 0);
  rig.screens.JumpClick(image);
  QCOMPARE(image->ImageIndex(), 1);
  // The click stores its choice in the object's row as well as in the widget; the refresh that
  // follows relies on that.
  QCOMPARE(rig.Column(id, QStringLiteral("CaptionValue")).toString(), QStringLiteral("1"));
  rig.screens.TerkepFrissites();
  QCOMPARE(image->ImageIndex(), 1);
  // Two more clicks: from 1 to 2, then past the last index back to 0.
  rig.screens.JumpClick(image);
  rig.screens.JumpClick(image);
  QCOMPARE(image->ImageIndex(), 0);
  QCOMPARE(rig.Column(id, QStringLiteral("CaptionValue")).toString(), QStringLiteral("0"));
  QCOMPARE(rig.reports, QStringList());
}

// The check box writes the opposite of what it shows; the radio group the chosen item, logged
// with its caption.
void TestClicks::checkBoxAndRadioGroup() {
  TClickRig rig;
  rig.X().Value = 0.0;
  auto *box = qobject_cast<TBlinkCheckBox *>(
      rig.Build(QStringLiteral("3"), {{"ClickOperation", 7}, {"CaptionValue", "B.X"}}));
  QVERIFY(box);
  // A real click in the middle of the box. It shows unchecked, so 1 is written.
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  QCOMPARE(rig.Writes(), QStringList{"Write B.X 1 rows 1"});
  // The text ends in a space because the row has no caption to log.
  QCOMPARE(rig.UserEvents().constLast(), QStringLiteral("Ellenőrző pipa kattintás, B.X(0)=1 "));
  // Changes only what the box shows. The handler goes by that state, so it writes 0.
  box->SetChecked(true);
  rig.screens.CheckBox1Click(box);
  QCOMPARE(rig.Writes().constLast(), QStringLiteral("Write B.X 0 rows 2"));

  auto *group = qobject_cast<TBlinkRadioGroup *>(rig.Build(
      QStringLiteral("3"), {{"ClickOperation", 8}, {"CaptionValue", "B.X"}, {"Caption", "Kézi\nAuto"}}));
  QVERIFY(group);
  // The item is chosen first because the handler reads the group's index and writes it as the
  // value: "Auto" is item 1.
  group->SetItemIndex(1);
  rig.screens.RadioGroup1Click(group);
  QCOMPARE(rig.Writes().constLast(), QStringLiteral("Write B.X 1 rows 3"));
  // The old value is 0 because the check box wrote that last. Both kinds of object log with the
  // same opening words; only the caption tells them apart here.
  QCOMPARE(rig.UserEvents().constLast(), QStringLiteral("Ellenőrző pipa kattintás, B.X(0)=1 Auto"));
}

// The run mode travels as an int, so the enum needs no declaration as a Qt metatype to be used in
// a column. "RGB" is a placeholder for the colour read back from the bar.
void TestClicks::barGraph_data() {
  QTest::addColumn<double>("position");
  QTest::addColumn<bool>("colorBar");
  QTest::addColumn<bool>("connected");
  QTest::addColumn<int>("runMode");
  QTest::addColumn<QStringList>("expected");
  // A half goes to the even neighbour: 42.5 gives 42, where ordinary rounding would give 43.
  QTest::newRow("42.5 to even") << 42.5 << false << true << int(rmOnLine)
                                << QStringList{"Write B.X 42 rows 1"};
  // A negative position is written as the unsigned 16-bit number with the same bits: 65536 - 1 =
  // 65535.
  QTest::newRow("-1 as 65535") << -1.0 << false << true << int(rmOnLine)
                               << QStringList{"Write B.X 65535 rows 1"};
  // A colour bar doesn't write the variable's value; it sends its three colour parts in one call.
  QTest::newRow("red colour bar") << 10.0 << true << true << int(rmOnLine)
                                  << QStringList{"WriteRegisters 0 3 100 RGB"};
  // Without a connection there is neither a write nor a user-event row, and the simulator in the
  // next row is the exception to that.
  QTest::newRow("not connected: silent") << 42.0 << false << false << int(rmOnLine) << QStringList{};
  QTest::newRow("simulator writes unconnected")
      << 7.0 << false << false << int(rmSimulator) << QStringList{"Write B.X 7 rows 1"};
}

void TestClicks::barGraph() {
  QFETCH(double, position);
  QFETCH(bool, colorBar);
  QFETCH(bool, connected);
  QFETCH(int, runMode);
  QFETCH(QStringList, expected);
  TClickRig rig;
  rig.plcConnected = connected;
  rig.run.RunMode = TRunMode(runMode);
  auto *bar = qobject_cast<TBarGraph *>(rig.Build(
      QStringLiteral("5"), {{"CaptionValue", "B.X"}, {"CaptionValueMax", "100"}, {"ReadOnly", false}}));
  QVERIFY(bar);
  bar->SetPosition(position);
  bar->SetColorBar(colorBar);
  if (colorBar) {
    // Red, as near as the colour strip holds it: the bar's colour words are its bytes.
    bar->SetBarColor(0x0000FF);
    // The expected numbers are taken from the colour the bar really holds. The lowest byte is red,
    // so pure red would give "255,0,0".
    const TColor c = bar->BarColor();
    QCOMPARE(c & 0xFF, TColor(255));
    expected.replaceInStrings(
        QStringLiteral("RGB"),
        QStringLiteral("%1,%2,%3").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
  }
  // Setting the position and the colour may itself have been recorded; only the handler's own call
  // counts from here.
  rig.clicks.clear();
  rig.screens.BarGraphChange(bar);
  // The filter drops the rights check from the record but keeps both Write and WriteRegisters.
  QCOMPARE(rig.clicks.filter(QStringLiteral("Write")), expected);
  // One row for each write and none where nothing was written, so the log and the PLC stay in
  // step.
  QCOMPARE(rig.UserEvents().size(), expected.size());
}

// The row remembers the page the operator opened; the page it stores already writes nothing.
void TestClicks::pageControlRemembersPage() {
  TClickRig rig;
  // A page control is type 1 with ControlType2 set to 2. Its captions name the pages, and
  // PageIndex says which one is open at the start.
  auto *pc = qobject_cast<QTabWidget *>(rig.Build(
      QStringLiteral("1"), {{"ControlType2", 2}, {"Caption", "Egy\nKettő\nHárom"}, {"PageIndex", 1}}));
  QVERIFY(pc);
  const int id = Tag(pc);
  // The trigger adds a "+" to the map's name at any update of one of its objects. An update that
  // stores the same page again would leave no other trace, since the value would look unchanged.
  rig.dm.Connection.Exec(
      QStringLiteral("CREATE TRIGGER counted AFTER UPDATE ON Controls BEGIN "
                     "UPDATE Maps SET MapName = MapName || '+' WHERE ID = NEW.MapID; END"));
  pc->setCurrentIndex(1);
  rig.screens.PCChange(pc);
  // The name has no "+", so calling the handler for the page already stored made no update.
  QCOMPARE(rig.project.Scalar(rig.dm.Connection, QStringLiteral("SELECT MapName FROM Maps")).toString(),
           QStringLiteral("Egy"));
  // A different page does reach the table: index 2 replaces the stored 1.
  pc->setCurrentIndex(2);
  rig.screens.PCChange(pc);
  QCOMPARE(rig.Column(id, QStringLiteral("PageIndex")).toInt(), 2);
}

namespace {

// The chooser of a button of 'columns' (operation 2 on "B.X") opened by a click; nullptr when none.
TLegorduloForm *OpenChooser(TClickRig &rig, QVariantMap columns) {
  // The map is taken by value, so these two columns can be added, or overwritten, without touching
  // the caller's.
  columns.insert("ClickOperation", 2);
  columns.insert("CaptionValue", "B.X");
  rig.screens.BitBtnClickClick(rig.Build(QStringLiteral("3"), columns));
  return Legordulo();
}

} // namespace

// Five rows for three captions and five pictures; a row without a usable picture shows its
// number on money green; the variable's value is the selected row.
void TestClicks::chooserRows() {
  // The row count follows the longer of the two lists, here the five pictures.
  TClickRig rig;
  rig.X().Value = 3.0;
  QStringList files;
  for (int i = 0; i < 5; ++i) {
    const QString path = rig.project.dir.filePath(QStringLiteral("k%1.png").arg(i));
    // Blue with one white pixel in the bottom-left corner, the pixel whose colour is taken as the
    // transparent one.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.setPixelColor(0, 15, Qt::white);
    // The second file is never saved, but its path is still listed, which makes row 1 the one
    // without a usable picture.
    if (i != 1)
      QVERIFY(image.save(path));
    files << path;
  }
  TLegorduloForm *chooser = OpenChooser(rig, {{"Caption", "Egy\nKettő\nHárom"}, {"Files", files.join('\n')}});
  QVERIFY(chooser);
  QCOMPARE(chooser->MenuGrid->rowCount(), 5);
  QStringList captions;
  for (int i = 0; i < 5; ++i)
    captions << chooser->MenuGrid->item(i, 1)->text();
  QCOMPARE(captions, (QStringList{"Egy", "Kettő", "Három", "", ""}));
  // 37 pixels for each row and 2 more for the whole: 187 for five rows.
  QCOMPARE(chooser->height(), 5 * 37 + 2);
  // The variable holds 3, so the fourth row is selected, although it has a picture but no caption.
  QCOMPARE(chooser->MenuGrid->currentRow(), 3);
  const QImage picture = chooser->MenuGrid->item(0, 0)->data(Qt::DecorationRole).value<QPixmap>().toImage();
  // The 16 by 16 file is enlarged to 32 by 32, so its bottom-left pixel now covers the corner at
  // (0, 31).
  QCOMPARE(picture.size(), QSize(32, 32));
  QCOMPARE(picture.pixelColor(16, 16), QColor(Qt::blue));
  // The bottom-left pixel's colour is transparent.
  QCOMPARE(picture.pixelColor(0, 31).alpha(), 0);
  const QImage missing = chooser->MenuGrid->item(1, 0)->data(Qt::DecorationRole).value<QPixmap>().toImage();
  QCOMPARE(missing.pixelColor(1, 1), QColor(0xC0, 0xDC, 0xC0));
  // The number is drawn in black, but where its strokes fall depends on the font, so any black
  // pixel in the picture will do.
  bool black = false;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      black = black || missing.pixelColor(x, y) == QColor(Qt::black);
  QVERIFY(black);
  chooser->close();
}

// A negative coordinate counts back from the right or bottom edge: on a screen 1000 pixels wide,
// -60 puts the button at 940.
void TestClicks::chooserOnScreen_data() {
  QTest::addColumn<QPoint>("buttonAt");
  QTest::newRow("near the right edge") << QPoint(-60, 10);
  QTest::newRow("near the bottom edge") << QPoint(10, -40);
  QTest::newRow("in the corner") << QPoint(-30, -30);
}

// A chooser opened near an edge of the screen is moved fully onto it.
void TestClicks::chooserOnScreen() {
  QFETCH(QPoint, buttonAt);
  TClickRig rig;
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QWidget window;
  window.setGeometry(screen);
  window.show();
  // A plain widget is enough, because the handler finds the object's row through the tag. Building
  // it by hand lets the test choose its place on the screen.
  auto *button = new QWidget(&window);
  button->setGeometry(QRect(QPoint(buttonAt.x() < 0 ? screen.width() + buttonAt.x() : buttonAt.x(),
                                   buttonAt.y() < 0 ? screen.height() + buttonAt.y() : buttonAt.y()),
                            QSize(20, 20)));
  SetTag(button, rig.AddControl(rig.map, {{"ControlType", "3"},
                                          {"ClickOperation", 2},
                                          {"CaptionValue", "B.X"},
                                          {"Caption", "a\nb\nc\nd"}}));
  rig.screens.BitBtnClickClick(button);
  TLegorduloForm *chooser = Legordulo();
  QVERIFY(chooser);
  // The frame's geometry is compared, so a window border must not stick out either. The message
  // gives the place and size if the check fails.
  QVERIFY2(screen.contains(chooser->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(chooser->x())
                                                                     .arg(chooser->y())
                                                                     .arg(chooser->width())
                                                                     .arg(chooser->height())));
  chooser->close();
}

void TestClicks::chooserWrites_data() {
  QTest::addColumn<int>("vType");
  QTest::addColumn<int>("bitNo");
  QTest::addColumn<double>("scale");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("written");
  // The last two numbers are the bit and the chosen row: row 2 is written to bit 5 as it stands.
  QTest::newRow("bit 5 of a Bit variable") << 1 << 5 << 1.0 << 2 << "WritePLC 0 3 100 5 2";
  // A bit number of -1 means the whole register. Row 1 is written as 1 although the scale is 10,
  // because the row number is not converted.
  QTest::newRow("a whole register, scale left out") << 2 << -1 << 10.0 << 1 << "WritePLC 0 3 100 -1 1";
}

// The chosen row's number goes straight to the register, after its user-event row; the variable
// keeps its value until the next read.
void TestClicks::chooserWrites() {
  QFETCH(int, vType);
  QFETCH(int, bitNo);
  QFETCH(double, scale);
  QFETCH(int, row);
  QFETCH(QString, written);
  TClickRig rig;
  rig.X().VType = vType;
  rig.X().BitNo = bitNo;
  rig.X().Scale = scale;
  rig.X().Value = 0.0;
  // A QPointer, since the chooser deletes itself after the choice and the test has to see that it
  // is gone.
  QPointer<TLegorduloForm> chooser = OpenChooser(rig, {{"Caption", "a\nb\nc"}});
  QVERIFY(chooser);
  // Removes the rights check made when the chooser opened; the choice itself adds only the write.
  rig.clicks.clear();
  const int before = rig.UserEventCount();
  chooser->MenuViewCellClick(row);
  QCOMPARE(rig.clicks, QStringList{written});
  QCOMPARE(rig.UserEventCount(), before + 1);
  // The captions are a, b and c, so the expected one is counted from 'a': row 2 gives "c".
  QCOMPARE(rig.UserEvents().constLast(),
           QStringLiteral("Menü gomb választás, B.X(0)=%1 %2").arg(row).arg(QString(QChar('a' + row))));
  QCOMPARE(rig.X().AsDouble(), 0.0);
  // Deferred deletions wait for the event loop, which doesn't run here by itself, so they are
  // carried out by hand before the pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!chooser);
}

// Clicking elsewhere closes the chooser without writing.
void TestClicks::chooserClosesElsewhere() {
  TClickRig rig;
  // A second visible window is needed to take the activation away from the chooser.
  QWidget other;
  other.show();
  QPointer<TLegorduloForm> chooser = OpenChooser(rig, {{"Caption", "a\nb"}});
  QVERIFY(chooser);
  QApplication::setActiveWindow(chooser);
  // The chooser must really be active first, because it is losing the activation that closes it.
  QTRY_VERIFY(chooser->isActiveWindow());
  rig.clicks.clear();
  QApplication::setActiveWindow(&other);
  QTRY_VERIFY(!chooser);
  // The list was cleared after opening, so it proves that closing neither wrote anything nor asked
  // for rights again.
  QCOMPARE(rig.clicks, QStringList());
  QCOMPARE(rig.UserEvents(), QStringList());
}

// The rows follow the order of the checks: designer mode and read-only come before the question
// about rights, and the calculated expression after it.
void TestClicks::valueEntryRefused_data() {
  QTest::addColumn<QVariantMap>("columns");
  QTest::addColumn<bool>("allowed");
  QTest::addColumn<bool>("designer");
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<QString>("message");
  const QVariantMap editable{{"CaptionValue", "B.X"}, {"Rights", 50}, {"ValueFormat", -1}};
  QVariantMap readOnly = editable;
  readOnly.insert("ReadOnly", true);
  QVariantMap calculated = editable;
  calculated.insert("CaptionValue", "B.X*2");
  QTest::newRow("read-only row answers before any rights check")
      << readOnly << true << false << QStringList{}
      << "Ez a mező csak olvasható! A felülírása nem engedélyezett. ";
  // The rights are asked for first, so the record holds one check even though the value can't be
  // changed. The expression is added to the end of the message.
  QTest::newRow("calculated expression answers with it")
      << calculated << true << false << QStringList{"UserOkForComp 50"}
      << "Ez a mező egy számított érték. Nem közvetlenül a PLC memóriára hivatkozik, ezért itt nem "
         "módosítható.\n\nB.X*2";
  QTest::newRow("rights refused opens nothing")
      << editable << false << false << QStringList{"UserOkForComp 50"} << QString();
  // The row is editable and the rights would be granted, so only the mode stops it, before any
  // question is asked.
  QTest::newRow("designer mode opens nothing") << editable << true << true << QStringList{} << QString();
}

// A double click that may not change the value opens no keypad; its message shows right of the
// display (the message window shows "\r" as a line break).
void TestClicks::valueEntryRefused() {
  QFETCH(QVariantMap, columns);
  QFETCH(bool, allowed);
  QFETCH(bool, designer);
  QFETCH(QStringList, clicks);
  QFETCH(QString, message);
  TClickRig rig;
  rig.userOk = [allowed](QWidget *, int) { return allowed; };
  QWidget *value = rig.Build(QStringLiteral("4"), columns);
  QVERIFY(value);
  rig.run.DesignerMode = designer;
  QString shown;
  QPoint at;
  if (!message.isEmpty())
    CloseMyMessage(shown, at);
  rig.screens.ValueDblClickDblClick(value);
  // For rows without a message 'shown' stays untouched, and a null QString compares equal to the
  // empty text.
  QCOMPARE(shown, message);
  // The window's corner is expected at the display's top right corner, converted to screen
  // coordinates.
  if (!message.isEmpty())
    QCOMPARE(at, value->mapToGlobal(QPoint(value->width(), 0)));
  QCOMPARE(rig.clicks, clicks);
  QVERIFY(!ShownKeyPad());
}

void TestClicks::keypadOpens_data() {
  QTest::addColumn<QString>("variable");
  QTest::addColumn<int>("format");
  QTest::addColumn<int>("decimals");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("minimum");
  QTest::addColumn<QString>("maximum");
  QTest::addColumn<QString>("longName");
  QTest::addColumn<QStringList>("shown"); // Info, Tomeg, Minimum, Maximum
  // A limit may be an expression: "50*2" is worked out to 100 and shown with the row's two
  // decimals.
  QTest::newRow("two decimals on value and limits")
      << "B.X" << -1 << 2 << 12.0 << "0"
      << "50*2"
      << "Hőfok" << QStringList{"B.X\nHőfok", "12.00", "0.00", "100.00"};
  // Zero decimals show 12.4 as 12. An empty limit stays empty and doesn't turn into 0, and without
  // a long name the info text is a single line.
  QTest::newRow("code -3, empty minimum column stays empty") << "B.X" << -3 << 0 << 12.4 << ""
                                                             << "100"
                                                             << "" << QStringList{"B.X", "12", "", "100"};
  QTest::newRow("code 9 takes the keypad") << "B.X" << 9 << 1 << 7.0 << "1"
                                           << ""
                                           << "" << QStringList{"B.X", "7.0", "1.0", ""};
  // The name has no block prefix, so it has to be found and shown without a dot.
  QTest::newRow("a variable without block")
      << "Szelep" << -1 << 0 << 40.0 << "0"
      << "100"
      << "Szelep nyitás (%)" << QStringList{"Szelep\nSzelep nyitás (%)", "40", "0", "100"};
}

// The keypad shows the variable, its value and the row's limits with the row's decimals.
void TestClicks::keypadOpens() {
  QFETCH(QString, variable);
  QFETCH(int, format);
  QFETCH(int, decimals);
  QFETCH(double, value);
  QFETCH(QString, minimum);
  QFETCH(QString, maximum);
  QFETCH(QString, longName);
  QFETCH(QStringList, shown);
  TClickRig rig;
  // The rig already has B.X; any other name has to be added before it can be looked up.
  if (variable != QLatin1String("B.X"))
    rig.AddVar(QString(), variable, 101);
  TVar &v = *rig.vars.GetVarByName(variable);
  v.Value = value;
  v.SetLongName(longName);
  QWidget *display = rig.Build(QStringLiteral("4"), {{"CaptionValue", variable},
                                                     {"ValueFormat", format},
                                                     {"Decimals", decimals},
                                                     {"Minimum", minimum},
                                                     {"Maximum", maximum}});
  rig.screens.ValueDblClickDblClick(display);
  TKeyPad *pad = ShownKeyPad();
  QVERIFY(pad);
  // The texts are copied before the keypad is closed, and compared only after that, so a failed
  // comparison leaves no window open for the next test.
  const QStringList texts{pad->Info->text(), pad->Tomeg->text(), pad->Minimum->text(), pad->Maximum->text()};
  CloseKeyPads();
  QCOMPARE(texts, shown);
  QCOMPARE(rig.clicks, QStringList{"UserOkForComp 0"});
  QCOMPARE(rig.reports, QStringList());
}

// The keys are the captions of the keypad's buttons, pressed in order on a field that starts with
// 'start'.
void TestClicks::keypadKeys_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("minimum");
  QTest::addColumn<QString>("maximum");
  QTest::addColumn<QStringList>("keys");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("beeps");
  QTest::addColumn<bool>("overMaximum");
  QTest::newRow("leading zeros stripped") << ""
                                          << ""
                                          << "" << QStringList{"0", "0", "5"} << "5" << 0 << false;
  // The field keeps seven digits: an eighth pushes out the first one, so 1234567 and 8 give
  // 2345678, with a beep.
  QTest::newRow("eighth digit drops the first and beeps")
      << "1234567"
      << ""
      << "" << QStringList{"8"} << "2345678" << 1 << false;
  // The step applies to the last decimal shown, so +1 on 2.50 adds 0.01.
  QTest::newRow("single step on two decimals") << "2.50"
                                               << ""
                                               << "" << QStringList{"+1"} << "2.51" << 0 << false;
  QTest::newRow("ten step") << "7"
                            << ""
                            << "" << QStringList{"+10"} << "17" << 0 << false;
  // 150 - 100 would be 50, below the minimum, so the value stops at 100.
  QTest::newRow("hundred step down stops at minimum") << "150"
                                                      << "100"
                                                      << "" << QStringList{"-100"} << "100" << 0 << false;
  // 95 + 10 would be 105, above the maximum, so the value stops at 100.
  QTest::newRow("ten step up stops at maximum") << "95"
                                                << ""
                                                << "100" << QStringList{"+10"} << "100" << 0 << false;
  QTest::newRow("point then digit") << "3"
                                    << ""
                                    << "" << QStringList{".", "5"} << "3.5" << 0 << false;
  // Three presses: the sign goes on, off and on again.
  QTest::newRow("sign on and off") << "12"
                                   << ""
                                   << "" << QStringList{"±", "±", "±"} << "-12" << 0 << false;
  QTest::newRow("clear") << "12"
                         << ""
                         << "" << QStringList{"C"} << "" << 0 << false;
  // Typed digits aren't held back as steps are: 999 stays in the field and the limit is only
  // marked. The refusal comes with "Oké".
  QTest::newRow("digits past maximum mark it") << "9"
                                               << ""
                                               << "100" << QStringList{"9", "9"} << "999" << 0 << true;
}

// The keypad's buttons, pressed as the operator does.
void TestClicks::keypadKeys() {
  QFETCH(QString, start);
  QFETCH(QString, minimum);
  QFETCH(QString, maximum);
  QFETCH(QStringList, keys);
  QFETCH(QString, text);
  QFETCH(int, beeps);
  QFETCH(bool, overMaximum);
  TClickRig rig;
  TKeyPad pad(rig.screens);
  int beeped = 0;
  // Counts the beeps in place of a sound, so they can be checked.
  pad.Beep = [&beeped] { ++beeped; };
  pad.Tomeg->setText(start);
  pad.Minimum->setText(minimum);
  pad.Maximum->setText(maximum);
  for (const QString &key : keys) {
    QPushButton *button = nullptr;
    // The buttons are found by caption, so a renamed key makes the check below fail with the key's
    // name.
    for (QPushButton *b : pad.findChildren<QPushButton *>())
      if (b->text() == key)
        button = b;
    QVERIFY2(button, qPrintable(key));
    QTest::mouseClick(button, Qt::LeftButton);
  }
  QCOMPARE(pad.Tomeg->text(), text);
  QCOMPARE(beeped, beeps);
  // The limit's own field turns red, not the value's, and it must stay unmarked in all the other
  // rows.
  QCOMPARE(pad.Maximum->palette().color(QPalette::Base) == QColor(Qt::red), overMaximum);
}

// A held step button repeats after 250 ms and then every 50 ms.
void TestClicks::keypadStepsRepeatWhenHeld() {
  TClickRig rig;
  TKeyPad pad(rig.screens);
  // The three pairs of step buttons. Both times differ from Qt's defaults, so each button must
  // have been given them.
  for (QPushButton *b : {pad.DecButton, pad.IncButton, pad.DecTenButton, pad.IncTenButton, pad.RxSpeedButton2,
                         pad.RxSpeedButton1}) {
    QVERIFY(b->autoRepeat());
    QCOMPARE(b->autoRepeatDelay(), 250);
    QCOMPARE(b->autoRepeatInterval(), 50);
  }
}

void TestClicks::keypadOk_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("minimum");
  QTest::addColumn<QString>("maximum");
  QTest::addColumn<bool>("connected");
  QTest::addColumn<bool>("simulator");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QStringList>("events");
  QTest::addColumn<QStringList>("writes");
  const QStringList none;
  // The old value is the 0 that the test sets, and the text ends in a space because a number has
  // no caption.
  const QStringList logged{"Érték változó módosítás, B.X(0)=42 "};
  QTest::newRow("above maximum stays open")
      << "150"
      << ""
      << "100" << true << false << "A maximum értéknél nagyobb értéket adott meg." << none << none;
  QTest::newRow("below minimum stays open")
      << "5"
      << "10"
      << "" << true << false << "A minimum értéknél kisebb értéket adott meg." << none << none;
  QTest::newRow("within limits logged then written")
      << "42"
      << "10"
      << "100" << true << false << QString() << logged << QStringList{"Write B.X 42 rows 1"};
  // The keypad closes without a message, and the value is dropped with neither a row nor a write.
  QTest::newRow("PLC not connected drops it") << "42"
                                              << ""
                                              << "" << false << false << QString() << none << none;
  QTest::newRow("simulator writes without connection")
      << "42"
      << ""
      << "" << false << true << QString() << logged << QStringList{"Write B.X 42 rows 1"};
}

// "Oké": a value beyond a limit keeps the keypad open; otherwise it closes, and the value is
// logged and written when the PLC can take it.
void TestClicks::keypadOk() {
  QFETCH(QString, typed);
  QFETCH(QString, minimum);
  QFETCH(QString, maximum);
  QFETCH(bool, connected);
  QFETCH(bool, simulator);
  QFETCH(QString, message);
  QFETCH(QStringList, events);
  QFETCH(QStringList, writes);
  TClickRig rig;
  rig.X().Value = 0.0;
  rig.plcConnected = connected;
  if (simulator)
    rig.run.RunMode = rmSimulator;
  QWidget *display =
      rig.Build(QStringLiteral("4"),
                {{"CaptionValue", "B.X"}, {"ValueFormat", -1}, {"Minimum", minimum}, {"Maximum", maximum}});
  rig.screens.ValueDblClickDblClick(display);
  TKeyPad *pad = ShownKeyPad();
  QVERIFY(pad);
  // Sets the text directly, past the keys and their stops, so that a value beyond a limit can
  // reach "Oké".
  pad->Tomeg->setText(typed);
  QString shown;
  if (!message.isEmpty())
    CloseMessageBox(shown);
  QTest::mouseClick(pad->OkBtn, Qt::LeftButton);
  QTRY_COMPARE(shown, message);
  // Must be read before the keypads are closed below, and they are closed before the comparisons
  // so that a failed one leaves none behind.
  const bool open = ShownKeyPad() != nullptr;
  CloseKeyPads();
  // A message and an open keypad go together: the operator can correct a refused value, while an
  // accepted or dropped one closes the window.
  QCOMPARE(open, !message.isEmpty());
  QCOMPARE(rig.UserEvents(), events);
  QCOMPARE(rig.Writes(), writes);
  QCOMPARE(rig.reports, QStringList());
}

// The variable freed while its keypad is open: "Oké" writes nothing and closes.
void TestClicks::keypadVariableFreed() {
  TClickRig rig;
  QWidget *display = rig.Build(QStringLiteral("4"), {{"CaptionValue", "B.X"}, {"ValueFormat", -1}});
  rig.screens.ValueDblClickDblClick(display);
  TKeyPad *pad = ShownKeyPad();
  QVERIFY(pad);
  // The variable goes away as it would in use: its row is deleted, and the synchronisation then
  // removes it from the list. The row holds the bare name X, without the block.
  TDataSet &vs = rig.dm.DataSet(QStringLiteral("ValuesSetsT"));
  QVERIFY(vs.Locate(QStringLiteral("ValueName"), QStringLiteral("X")));
  vs.Delete();
  SyncVarsWithValuesSets(rig.vars, rig.dm);
  // Makes sure that the variable is really gone while the keypad opened for it still stands.
  QVERIFY(!rig.vars.GetVarByName(QStringLiteral("B.X")));
  pad->Tomeg->setText(QStringLiteral("42"));
  // The connection and the value would both allow a write, so the click can end without one only
  // if the keypad notices that its variable no longer exists.
  QTest::mouseClick(pad->OkBtn, Qt::LeftButton);
  QVERIFY(!ShownKeyPad());
  QCOMPARE(rig.Writes(), QStringList());
  QCOMPARE(rig.UserEvents(), QStringList());
  QCOMPARE(rig.reports, QStringList());
}

// Supplies main() with a QApplication, which the widgets need. The test class is declared in a
// source file, so its generated moc code has to be included at the end, after the class.
QTEST_MAIN(TestClicks)
#include "tst_clicks.moc"
