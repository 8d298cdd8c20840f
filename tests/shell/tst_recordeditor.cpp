// The record editor on a started project: a key field that names a lookup dataset is chosen by the
// text of its rows and stores the key, a field marked hidden gets no editor and stays out of the
// delete question, which names a key by the text of its row.
#include "DataEditors.h"
#include "ModalHelper.h"
#include "PathEdits.h"
#include "RecordEditor.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "StartedProject.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The base is built before the editor, so dm is there for the finder to use, and the editor is
// destroyed before the base. The finder holds this, so the object must stay where it was created.
struct TEditorProject : TStartedProject {
  TEditorProject()
      : editor(nullptr, [this](const QString &component) -> TDataSet * {
          // An unknown name has to give null and not reach DataSet, so HasDataSet is asked first.
          return dm->HasDataSet(component) ? &dm->DataSet(component) : nullptr;
        }) {}

  TDataSet &T(const char *component) { return dm->DataSet(QString::fromLatin1(component)); }
  // Adds a group through the dataset and returns its key, which is read after Post because the row
  // has it only then.
  int Group(const QString &name) {
    TDataSet &g = T("TelefonGroupT");
    g.Append();
    g.FieldByName("TelefonGroup").SetAsString(name);
    g.Post();
    return g.FieldByName("ID").AsInteger();
  }
  // The text of the delete question, answered No.
  QString DeleteQuestion(TDataSet &t) {
    QString text;
    // The answer has to be arranged before TorzsDelRecord is called, since that call does not
    // return while the question is open. Answering No keeps the row, so the question can be asked
    // again for the same record.
    fixture::WhenModal<QMessageBox>([&text](QMessageBox &box) {
      text = box.text();
      box.button(QMessageBox::No)->click();
    });
    editor.TorzsDelRecord(t);
    return text;
  }

  TRecordEditor editor;
};

// Builds a field definition with its label and tag. The tag picks a variant within a type: for an
// Integer 1 is a plain edit and 2 a colour; for a DateTime 0 is a date, 1 a date with time and 2 a
// time.
TFieldDef Field(const char *name, TFieldType type, int size, const char *label, int tag = 0,
                bool required = false) {
  TFieldDef f = TFieldDef::Make(QString::fromLatin1(name), type, size, required);
  f.label = QString::fromUtf8(label);
  f.tag = tag;
  return f;
}

// A field of every kind the editor tells apart.
QVector<TFieldDef> KindFields() {
  TFieldDef sound = Field("Sound", TFieldType::String, 100, "Hang");
  // Without a lookup dataset, lookupKeyFields is a marker and not a field name: "FileName" asks
  // for a file editor, "Directory" for a folder editor. For the file, lookupResultField holds the
  // filter of the file dialog.
  sound.lookupKeyFields = QStringLiteral("FileName");
  sound.lookupResultField =
      QStringLiteral("Hangok(*.wav;*.mp3;*.ogg)|*.wav;*.mp3;*.ogg|Minden fájl (*.*)|*.*");
  TFieldDef folder = Field("Folder", TFieldType::String, 100, "Mappa");
  folder.lookupKeyFields = QStringLiteral("Directory");
  TFieldDef group = Field("GroupID", TFieldType::Integer, 0, "Csoport");
  // A real lookup fills in all three: the dataset, the field that is stored and the field whose
  // text is shown.
  group.lookupDataSet = QStringLiteral("GroupT");
  group.lookupKeyFields = QStringLiteral("ID");
  group.lookupResultField = QStringLiteral("Name");
  // The sizes 40 and 41 stand on either side of the limit between a line edit and a memo. Of these
  // 16 fields the ID gets no editor, which leaves the 15 that editorsByKind counts.
  return {Field("ID", TFieldType::AutoInc, 0, ""),
          Field("Name", TFieldType::String, 40, "Név", 0, true),
          Field("Long", TFieldType::String, 41, "Hosszú"),
          Field("Longer", TFieldType::String, 120, "Leírás"),
          Field("Note", TFieldType::Memo, 0, "Megjegyzés"),
          Field("Count", TFieldType::Integer, 0, "Darab"),
          Field("Colour", TFieldType::Integer, 0, "Szín", 2),
          Field("Code", TFieldType::Integer, 0, "Kód", 1),
          Field("Active", TFieldType::Boolean, 0, "Aktív"),
          Field("Ratio", TFieldType::Float, 0, "Arány"),
          Field("Day", TFieldType::DateTime, 0, "Nap"),
          Field("Stamp", TFieldType::DateTime, 0, "Időpont", 1),
          Field("Clock", TFieldType::DateTime, 0, "Idő", 2),
          sound,
          folder,
          group};
}

// Tables in a SQLite file; the finder knows the datasets it was told of.
struct TSqliteTables {
  // Members are destroyed in reverse order, so the tables go first, then the connection, and the
  // directory with the database file last. Keep this order when adding members.
  QTemporaryDir dir;
  TConnection connection{QStringLiteral("Connection")};
  // Held by pointer so that a table keeps its address when the vector grows. TKinds and the tests
  // keep references to tables across later calls of Add.
  std::vector<std::unique_ptr<TSqlTable>> tables;
  // Kept apart from the tables, so a test can hide a table from the finder although it exists and
  // is open.
  QStringList known;
  TSqliteTables() {
    connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + dir.filePath("t.db"));
    connection.Open();
  }
  // Creates the table in the database from its field definitions, opens it and makes it known to
  // the finder. The returned reference is good as long as this object lives.
  TSqlTable &Add(const QString &component, const QString &tableName, QVector<TFieldDef> fields) {
    TTableDef def;
    def.name = tableName;
    def.fields = std::move(fields);
    tables.push_back(std::make_unique<TSqlTable>(def, &connection));
    TSqlTable &t = *tables.back();
    t.SetName(component);
    if (!CreateTableFromFields(t))
      qFatal("table %s not created", qPrintable(tableName));
    t.Open();
    known << component;
    return t;
  }
  TDataSetFinder Finder() {
    // The finder holds this and reads known at each call, so a later change to known also affects
    // finders already handed out. It must not outlive this object.
    return [this](const QString &component) -> TDataSet * {
      if (!known.contains(component))
        return nullptr;
      for (auto &t : tables)
        if (t->Name() == component)
          return t.get();
      return nullptr;
    };
  }
  // Reads the first column of the first row straight from the database, past the datasets, so it
  // shows what was really stored. Without a row the QVariant is invalid and converts to 0 or an
  // empty string.
  QVariant Scalar(const QString &sql) {
    QSqlQuery q = connection.Exec(sql);
    return q.next() ? q.value(0) : QVariant();
  }
};

// The kinds table with a group table beside it.
struct TKinds : TSqliteTables {
  TSqlTable &groups;
  TSqlTable &kinds;
  TKinds()
      : groups(
            Add(QStringLiteral("GroupT"), QStringLiteral("Groups"),
                {Field("ID", TFieldType::AutoInc, 0, ""), Field("Name", TFieldType::String, 30, "Csoport")})),
        kinds(Add(QStringLiteral("KindsT"), QStringLiteral("Kinds"), KindFields())) {
    // The only group, so it has the key 1, which storeAndCancel expects in the stored row.
    groups.Append();
    groups.FieldByName("Name").SetAsString(QStringLiteral("Kazánház"));
    groups.Post();
  }
};

// False for null too, so a missing editor fails the check just as one of the wrong class does. A
// derived class passes as its base.
template <typename T> bool Is(QWidget *w) {
  return w && qobject_cast<T *>(w) != nullptr;
}

QStringList Items(const QComboBox &combo) {
  QStringList out;
  for (int i = 0; i < combo.count(); ++i)
    out << combo.itemText(i);
  return out;
}

} // namespace

// Each test builds its own project or tables, so the keys start anew and the order of the tests
// does not matter. The editor runs modally, so a test first arranges with WhenModal what is to
// happen in the window and then makes the call that opens it.
class TestRecordEditor : public QObject {
  Q_OBJECT

 private slots:
  void lookupChooser();
  void unknownKeyKept();
  void hiddenField();
  void editorsByKind();
  void labelsAndButtons();
  void firstFieldNotFocused_data();
  void firstFieldNotFocused();
  void unknownDataSets();
  void requiredFocus();
  void storeAndCancel();
  void sixLinesInQuestion();
  void voiding_data();
  void voiding();
  void helpKey();
};

void TestRecordEditor::lookupChooser() {
  TEditorProject p;
  p.Group(QStringLiteral("Ügyelet"));
  const int managers = p.Group(QStringLiteral("Vezetők"));
  // Starts with a text that no list contains, so the comparison below also fails clearly when the
  // field has no combo box.
  QStringList items{"not shown"};
  fixture::WhenModal<TTorzsEdit>([&](TTorzsEdit &edit) {
    if (auto *combo = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("TelefonGroupID")))) {
      items = Items(*combo);
      // Entry 0 is the empty choice, 1 is "Ügyelet" and 2 is "Vezetők", so this picks the second
      // group.
      combo->setCurrentIndex(2);
    }
    qobject_cast<QLineEdit *>(edit.Editor(QStringLiteral("Szam")))->setText(QStringLiteral("36301234567"));
    edit.OkBtn->click();
  });
  TDataSet &telefon = p.T("TelefonT");
  QVERIFY(p.editor.TorzsNewRecord(telefon));
  QCOMPARE(items, (QStringList{"", "Ügyelet", "Vezetők"}));
  // The stored value must be the key of the group, not its text or its position in the list.
  QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT TelefonGroupID FROM Telefon2")).toInt(),
           managers);
  // The delete question names the group.
  QVERIFY2(p.DeleteQuestion(telefon).contains(QStringLiteral("Csoport: Vezetők")),
           qPrintable(p.DeleteQuestion(telefon)));
}

// A key that no row has any more is shown as it is and stays when nothing else is chosen.
void TestRecordEditor::unknownKeyKept() {
  TEditorProject p;
  p.Group(QStringLiteral("Ügyelet"));
  // Written by SQL because the key 99 belongs to no group; the dataset has to be refreshed to see
  // the row.
  p.dm->Connection.Exec(QStringLiteral("INSERT INTO Telefon2 (TelefonGroupID, Szam) VALUES (99, '1')"));
  TDataSet &telefon = p.T("TelefonT");
  telefon.Refresh();
  QString shown;
  fixture::WhenModal<TTorzsEdit>([&shown](TTorzsEdit &edit) {
    if (auto *combo = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("TelefonGroupID"))))
      shown = combo->currentText();
    // OK is pressed without touching the chooser. The key must come through as 99 and not be
    // replaced by the empty choice.
    edit.OkBtn->click();
  });
  QVERIFY(p.editor.TorzsModRecord(telefon));
  QCOMPARE(shown, QStringLiteral("99"));
  QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT TelefonGroupID FROM Telefon2")).toInt(), 99);
}

// The e-mail definitions' EventGroupID is hidden: no editor, not in the delete question, and its
// value stays.
void TestRecordEditor::hiddenField() {
  TEditorProject p;
  TDataSet &email = p.T("EmailT");
  email.Append();
  email.FieldByName("ToAddr").SetAsString(QStringLiteral("kezelo@example.org"));
  email.FieldByName("EventGroupID").SetAsInteger(7);
  email.FieldByName("SendAlarms").SetAsInteger(1);
  email.Post();
  // Both flags start with the opposite of what is expected, so the test cannot pass if the window
  // never opens.
  bool sendAlarms = false;
  bool eventGroup = true;
  fixture::WhenModal<TTorzsEdit>([&](TTorzsEdit &edit) {
    sendAlarms = edit.Editor(QStringLiteral("SendAlarms")) != nullptr;
    eventGroup = edit.Editor(QStringLiteral("EventGroupID")) != nullptr;
    edit.OkBtn->click();
  });
  QVERIFY(p.editor.TorzsModRecord(email));
  QVERIFY(sendAlarms);
  QVERIFY(!eventGroup);
  // The value 7 must survive saving the record although the window had no editor for it.
  QCOMPARE(email.FieldByName("EventGroupID").AsInteger(), 7);
  const QString question = p.DeleteQuestion(email);
  QVERIFY2(question.contains(QStringLiteral("Címzett: kezelo@example.org")), qPrintable(question));
  QVERIFY2(!question.contains(QStringLiteral("EventGroupID")), qPrintable(question));
}

// Each field kind gets its editor; strings of 41 and more characters and memos are memos of 2, 4
// and 5 lines; the Boolean carries its own caption; an integer of tag 1 is an unnamed plain edit.
void TestRecordEditor::editorsByKind() {
  TKinds k;
  // The window is built directly and never run; SetTabTable alone creates the editors, so they can
  // be examined without a modal loop.
  TTorzsEdit edit(nullptr, k.Finder());
  edit.SetTabTable(&k.kinds);
  // A key that the database counts up is not for the user to enter.
  QVERIFY(!edit.Editor(QStringLiteral("ID")));
  QVERIFY(Is<QLineEdit>(edit.Editor(QStringLiteral("Name"))));
  // The width is 8 for each character: 40 characters give 320. The height is taken from the editor
  // itself because it depends on the font.
  QCOMPARE(edit.Editor(QStringLiteral("Name"))->geometry(),
           QRect(112, 8, 320, edit.Editor("Name")->height()));
  // A memo line counts 18, so 2, 4 and 5 lines give 36, 72 and 90.
  QCOMPARE(edit.Editor(QStringLiteral("Long"))->height(), 36);
  QCOMPARE(edit.Editor(QStringLiteral("Longer"))->height(), 72);
  QCOMPARE(edit.Editor(QStringLiteral("Note"))->height(), 90);
  for (const char *memo : {"Long", "Longer", "Note"})
    QVERIFY2(Is<QPlainTextEdit>(edit.Editor(QString::fromLatin1(memo))), memo);
  QVERIFY(Is<TNumberEdit>(edit.Editor(QStringLiteral("Count"))));
  QVERIFY(Is<TColorCombo>(edit.Editor(QStringLiteral("Colour"))));
  auto *colour = qobject_cast<TColorCombo *>(edit.Editor(QStringLiteral("Colour")));
  // The list offers colours by name and ends with an entry for choosing another one.
  QVERIFY(colour->findText(QStringLiteral("aliceblue")) >= 0);
  QCOMPARE(colour->itemText(colour->count() - 1), QStringLiteral("Egyéb…"));
  auto *active = qobject_cast<QCheckBox *>(edit.Editor(QStringLiteral("Active")));
  QVERIFY(active);
  QCOMPARE(active->text(), QStringLiteral("Aktív"));
  // The label is still created, only hidden, so it can be found by its text although the check box
  // shows the caption itself.
  QVERIFY(edit.Label(QStringLiteral("Aktív"))->isHidden());
  QVERIFY(Is<TNumberEdit>(edit.Editor(QStringLiteral("Ratio"))));
  QCOMPARE(qobject_cast<QDateTimeEdit *>(edit.Editor(QStringLiteral("Day")))->displayFormat(),
           QStringLiteral("yyyy.MM.dd."));
  auto *stamp = qobject_cast<QDateTimeEdit *>(edit.Editor(QStringLiteral("Stamp")));
  QCOMPARE(stamp->displayFormat(), QStringLiteral("yyyy.MM.dd. HH:mm:ss"));
  QCOMPARE(stamp->calendarWidget()->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
  // The calendar's buttons: today, and clear.
  QCOMPARE(stamp->text().trimmed(), QString());
  stamp->calendarWidget()->findChild<QPushButton *>(QStringLiteral("TodayBtn"))->click();
  QCOMPARE(stamp->date(), QDate::currentDate());
  stamp->calendarWidget()->findChild<QPushButton *>(QStringLiteral("ClearBtn"))->click();
  QCOMPARE(stamp->text().trimmed(), QString());
  QCOMPARE(qobject_cast<QDateTimeEdit *>(edit.Editor(QStringLiteral("Clock")))->displayFormat(),
           QStringLiteral("HH:mm:ss"));
  QVERIFY(Is<TDbFilenameEdit>(edit.Editor(QStringLiteral("Sound"))));
  QVERIFY(Is<TDbDirectoryEdit>(edit.Editor(QStringLiteral("Folder"))));
  QVERIFY(Is<QComboBox>(edit.Editor(QStringLiteral("GroupID"))));
  // The integer of tag 1: a plain edit without a name, which its label does not focus.
  QVERIFY(!edit.Editor(QStringLiteral("Code")));
  QLabel *code = edit.Label(QStringLiteral("Kód"));
  QVERIFY(code);
  QVERIFY(!code->buddy());
  // The ID has no editor, so the first control is that of the second field.
  QCOMPARE(edit.FirstControl, edit.Editor(QStringLiteral("Name")));
  // All fields but the ID are counted, including Code, whose editor cannot be found by name.
  QCOMPARE(edit.MezokSzama, 15);
}

// Labels end at x 108; the button column keeps its places; the window is as wide as the button
// column, the widest editor and 150, and a short form as tall as the first three buttons.
void TestRecordEditor::labelsAndButtons() {
  TKinds k;
  TTorzsEdit edit(nullptr, k.Finder());
  edit.SetTabTable(&k.kinds);
  QLabel *name = edit.Label(QStringLiteral("Név"));
  // The right edge is fixed and not the left one, so a label of any width ends 4 before the
  // editors, which begin at 112.
  QCOMPARE(name->x() + name->width(), 108);
  QVERIFY(name->alignment() & Qt::AlignRight);
  QCOMPARE(name->y(), 10);
  // The buttons stand 28 apart, at 8, 36 and 64, and are 29 high. The help button keeps its place
  // although it is hidden here.
  QCOMPARE(edit.OkBtn->geometry(), QRect(4, 8, 88, 29));
  QCOMPARE(edit.EscBtn->geometry(), QRect(4, 36, 88, 29));
  QCOMPARE(edit.HelpBtn->geometry(), QRect(4, 64, 88, 29));
  QVERIFY(edit.HelpBtn->isHidden());
  QCOMPARE(edit.DBStatusLabel1->y(), 292);
  QCOMPARE(edit.width(), 101 + edit.ControlWidth + 150);
  QCOMPARE(edit.height(), edit.ControlTop + 10);

  TSqlTable &one =
      k.Add(QStringLiteral("OneT"), QStringLiteral("One"),
            {Field("ID", TFieldType::AutoInc, 0, ""), Field("Name", TFieldType::String, 10, "Név")});
  TTorzsEdit shortForm(nullptr, k.Finder());
  shortForm.SetTabTable(&one);
  // The third button ends at 64 + 29 = 93, and the margin of 10 makes 103. The single editor would
  // need less, so the buttons decide the height.
  QCOMPARE(shortForm.height(), 103);
  // Ten characters at 8 each give the editor width of 80, so the window is 331 wide.
  QCOMPARE(shortForm.width(), 101 + 80 + 150);
}

// A first field that is a lookup, a file or a folder gets no focus of its own.
void TestRecordEditor::firstFieldNotFocused_data() {
  QTest::addColumn<QString>("marker");
  // The empty marker stands for the lookup case; the other two are the values put into
  // lookupKeyFields.
  QTest::newRow("lookup") << QString();
  QTest::newRow("file") << QStringLiteral("FileName");
  QTest::newRow("folder") << QStringLiteral("Directory");
}

void TestRecordEditor::firstFieldNotFocused() {
  QFETCH(QString, marker);
  TKinds k;
  // A lookup stores an integer key, a file or folder a text, so the type follows from the marker.
  TFieldDef first = Field("First", marker.isEmpty() ? TFieldType::Integer : TFieldType::String, 60, "Első");
  if (marker.isEmpty()) {
    first.lookupDataSet = QStringLiteral("GroupT");
    first.lookupKeyFields = QStringLiteral("ID");
    first.lookupResultField = QStringLiteral("Name");
  } else {
    first.lookupKeyFields = marker;
  }
  TSqlTable &t =
      k.Add(QStringLiteral("FirstT"), QStringLiteral("First"),
            {Field("ID", TFieldType::AutoInc, 0, ""), first, Field("Name", TFieldType::String, 10, "Név")});
  TTorzsEdit edit(nullptr, k.Finder());
  edit.SetTabTable(&t);
  QVERIFY(edit.Editor(QStringLiteral("First")));
  // The ordinary Name field comes right after it, yet FirstControl stays null: the focus is not
  // passed on to the next field.
  QVERIFY(!edit.FirstControl);
}

// A dataset the finder does not know: its key field is a spin edit of its type. A lookup dataset
// it does not know: a plain edit of the key.
void TestRecordEditor::unknownDataSets() {
  TKinds k;
  // The table itself stays open and is handed to the window directly; only the finder no longer
  // knows its name.
  k.known.removeAll(QStringLiteral("KindsT"));
  TTorzsEdit own(nullptr, k.Finder());
  own.SetTabTable(&k.kinds);
  QVERIFY(Is<TNumberEdit>(own.Editor(QStringLiteral("GroupID"))));

  // Now the other way round: the edited table is known and the group table is not.
  k.known = QStringList{QStringLiteral("KindsT")};
  TTorzsEdit lookup(nullptr, k.Finder());
  lookup.SetTabTable(&k.kinds);
  QWidget *key = lookup.Editor(QStringLiteral("GroupID"));
  QVERIFY(Is<QLineEdit>(key));
  // Needed beside the check above, since a TNumberEdit is a QLineEdit too and would pass that one.
  QVERIFY(!Is<TNumberEdit>(key));
}

// A required field left empty keeps the window open with its message; its editor gets the focus,
// but the unnamed plain edit of an integer of tag 1 cannot.
void TestRecordEditor::requiredFocus() {
  TKinds k;
  // The one field that is both required and edited without a name, so its message can be shown but
  // its editor cannot be found.
  TFieldDef code = Field("Code", TFieldType::Integer, 0, "Kód", 1, true);
  TSqlTable &t =
      k.Add(QStringLiteral("ReqT"), QStringLiteral("Req"),
            {Field("ID", TFieldType::AutoInc, 0, ""), Field("Name", TFieldType::String, 20, "Név", 0, true),
             Field("Other", TFieldType::String, 20, "Más"), code});
  TRecordEditor editor(nullptr, k.Finder());
  QStringList messages;
  QStringList focused;
  fixture::WhenModal<TTorzsEdit>([&](TTorzsEdit &edit) {
    const auto okExpectingMessage = [&] {
      // The message box opens on top of the editor while the click on OK is still running, so its
      // answer is arranged before the click.
      fixture::WhenModal<QMessageBox>([&messages](QMessageBox &box) {
        messages << box.text();
        box.button(QMessageBox::Ok)->click();
      });
      edit.OkBtn->click();
    };
    // The focus starts on a field that is not missing anything, so finding it on Name afterwards
    // shows that the failed OK moved it there.
    edit.Editor(QStringLiteral("Other"))->setFocus();
    okExpectingMessage();
    focused << (edit.focusWidget() ? edit.focusWidget()->objectName() : QString());
    // With the name filled in, the next OK gets as far as Code. The messages therefore come one at
    // a time, in the order of the fields.
    qobject_cast<QLineEdit *>(edit.Editor(QStringLiteral("Name")))->setText(QStringLiteral("Szivattyú"));
    okExpectingMessage();
    focused << (edit.focusWidget() ? edit.focusWidget()->objectName() : QString());
    // Code is never filled in, so the window can only be left by cancelling. TorzsNewRecord then
    // returns false and no row is stored.
    edit.EscBtn->click();
  });
  QVERIFY(!editor.TorzsNewRecord(t));
  QCOMPARE(messages, (QStringList{QStringLiteral("Név\nNem adott meg egy szükséges adatot!"),
                                  QStringLiteral("Kód\nNem adott meg egy szükséges adatot!")}));
  QCOMPARE(focused, (QStringList{QStringLiteral("NAME"), QStringLiteral("OkBtn")}));
  QCOMPARE(k.Scalar(QStringLiteral("SELECT COUNT(*) FROM Req")).toInt(), 0);
}

// OK stores every kind into the SQLite row; cancelling a new record leaves no row.
void TestRecordEditor::storeAndCancel() {
  TKinds k;
  TRecordEditor editor(nullptr, k.Finder());
  fixture::WhenModal<TTorzsEdit>([](TTorzsEdit &edit) {
    // The title is built from the table's name and tells a new record ("Új") from an existing one
    // ("Egy").
    QCOMPARE(edit.windowTitle(), QStringLiteral("Új Kinds adat"));
    QCOMPARE(edit.DBStatusLabel1->text(), QStringLiteral("Beszúrás"));
    qobject_cast<QLineEdit *>(edit.Editor(QStringLiteral("Name")))->setText(QStringLiteral("Szivattyú"));
    qobject_cast<QPlainTextEdit *>(edit.Editor(QStringLiteral("Long")))
        ->setPlainText(QStringLiteral("két sor"));
    qobject_cast<QLineEdit *>(edit.Editor(QStringLiteral("Count")))->setText(QStringLiteral("12"));
    auto *colour = qobject_cast<TColorCombo *>(edit.Editor(QStringLiteral("Colour")));
    // Stored as the plain number 255.
    colour->SetColorValue(0x0000FF);
    qobject_cast<QCheckBox *>(edit.Editor(QStringLiteral("Active")))->setChecked(true);
    // Typed with a decimal comma, stored as the number 2.5.
    qobject_cast<QLineEdit *>(edit.Editor(QStringLiteral("Ratio")))->setText(QStringLiteral("2,5"));
    qobject_cast<QDateTimeEdit *>(edit.Editor(QStringLiteral("Stamp")))
        ->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(12, 30)));
    // 1899-12-30 is day zero of the OLE date format and serves as the date of a value that is only
    // a time. Just the time is compared below.
    qobject_cast<QDateTimeEdit *>(edit.Editor(QStringLiteral("Clock")))
        ->setDateTime(QDateTime(QDate(1899, 12, 30), QTime(6, 15)));
    auto *folder = qobject_cast<TDbDirectoryEdit *>(edit.Editor(QStringLiteral("Folder")));
    // The folder editor is made of several parts, so the keys go to the line edit inside it.
    QTest::keyClicks(folder->Edit, QStringLiteral("/srv/adat"));
    auto *group = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("GroupID")));
    group->setCurrentIndex(group->findText(QStringLiteral("Kazánház")));
    edit.OkBtn->click();
  });
  QVERIFY(editor.TorzsNewRecord(k.kinds));
  // In SQLite a NULL in any part makes the whole || expression NULL, so one field that was not
  // stored is enough to fail the comparison.
  QCOMPARE(k.Scalar(QStringLiteral("SELECT Name || '|' || Long || '|' || Count || '|' || Colour || '|' || "
                                   "Active || '|' || Ratio || '|' || Folder || '|' || GroupID FROM Kinds"))
               .toString(),
           QStringLiteral("Szivattyú|két sor|12|255|1|2.5|/srv/adat|1"));
  QCOMPARE(k.kinds.FieldByName("Stamp").AsDateTime(), QDateTime(QDate(2026, 3, 1), QTime(12, 30)));
  QCOMPARE(k.kinds.FieldByName("Clock").AsDateTime().time(), QTime(6, 15));
  // The Day editor was not touched, and an untouched date has to be stored as NULL and not as some
  // default day.
  QVERIFY(k.kinds.FieldByName("Day").IsNull());

  // Modify: Backspace clears the time; cancel drops it.
  fixture::WhenModal<TTorzsEdit>([](TTorzsEdit &edit) {
    QCOMPARE(edit.windowTitle(), QStringLiteral("Egy Kinds adat"));
    // The time is cleared by a key press, and OK must store that as NULL.
    QTest::keyClick(edit.Editor(QStringLiteral("Clock")), Qt::Key_Backspace);
    edit.OkBtn->click();
  });
  QVERIFY(editor.TorzsModRecord(k.kinds));
  QVERIFY(k.kinds.FieldByName("Clock").IsNull());

  fixture::WhenModal<TTorzsEdit>([](TTorzsEdit &edit) {
    qobject_cast<QLineEdit *>(edit.Editor(QStringLiteral("Name")))->setText(QStringLiteral("Másik"));
    edit.EscBtn->click();
  });
  QVERIFY(!editor.TorzsNewRecord(k.kinds));
  // Cancelling has to take back the append as well as the typed text: the dataset is in Browse
  // again, and both it and the database still have the one row.
  QCOMPARE(k.kinds.State(), TDataSetState::Browse);
  QCOMPARE(k.kinds.RecordCount(), 1);
  QCOMPARE(k.Scalar(QStringLiteral("SELECT COUNT(*) FROM Kinds")).toInt(), 1);
}

// The question lists six fields at most.
void TestRecordEditor::sixLinesInQuestion() {
  TSqliteTables s;
  // The ID and F1 to F8 make nine fields. The question names the ID and F1 to F5, which is six,
  // and leaves out the other three. No labels are set here, so the field names appear.
  QVector<TFieldDef> fields{Field("ID", TFieldType::AutoInc, 0, "")};
  for (int i = 1; i <= 8; ++i)
    fields << TFieldDef::Make(QStringLiteral("F%1").arg(i), TFieldType::String, 10);
  TSqlTable &t = s.Add(QStringLiteral("ManyT"), QStringLiteral("Many"), fields);
  t.Append();
  for (int i = 1; i <= 8; ++i)
    t.FieldByName(QStringLiteral("F%1").arg(i)).SetAsString(QStringLiteral("v%1").arg(i));
  t.Post();
  t.First();
  TRecordEditor editor(nullptr, s.Finder());
  QString text;
  fixture::WhenModal<QMessageBox>([&text](QMessageBox &box) {
    text = box.text();
    box.button(QMessageBox::No)->click();
  });
  // Answering No makes the call return false.
  QVERIFY(!editor.TorzsDelRecord(t));
  QCOMPARE(text,
           QStringLiteral("Biztos benne?\nTényleg törölni akarja?\n\nID: 1\nF1: v1\nF2: v2\nF3: v3\nF4: "
                          "v4\nF5: v5\n"));
}

// Voiding marks the row (true in a Boolean Rontott, "T" in a text one), keeps it, and comes back
// on the next row, or the previous one when the voided row was the last.
void TestRecordEditor::voiding_data() {
  QTest::addColumn<bool>("text");
  QTest::addColumn<int>("row");
  // The numbers are IDs, which run from 1 to 3 in row order: voiding 3, the last, leads back to 2,
  // while voiding 2 leads on to 3.
  QTest::addColumn<int>("after");
  QTest::newRow("boolean, last") << false << 3 << 2;
  QTest::newRow("boolean, middle") << false << 2 << 3;
  QTest::newRow("text, last") << true << 3 << 2;
  QTest::newRow("text, first") << true << 1 << 2;
}

void TestRecordEditor::voiding() {
  QFETCH(bool, text);
  QFETCH(int, row);
  QFETCH(int, after);
  TSqliteTables s;
  TFieldDef rontott = text ? TFieldDef::Make(QStringLiteral("Rontott"), TFieldType::String, 1)
                           : TFieldDef::Make(QStringLiteral("Rontott"), TFieldType::Boolean);
  // Marked hidden like a field the user is not meant to edit; the voiding has to find it all the
  // same.
  rontott.visible = false;
  TSqlTable &t =
      s.Add(QStringLiteral("UrlapT"), QStringLiteral("Urlap1"),
            {Field("ID", TFieldType::AutoInc, 0, ""), Field("Name", TFieldType::String, 10, "Név"), rontott});
  for (const char *name : {"egy", "kettő", "három"}) {
    t.Append();
    t.FieldByName("Name").SetAsString(QString::fromUtf8(name));
    t.Post();
  }
  // TorzsDelRecord works on the current record, so the row to void is made current first.
  QVERIFY(t.Locate(QStringLiteral("ID"), row));
  TRecordEditor editor(nullptr, s.Finder());
  fixture::WhenModal<QMessageBox>([](QMessageBox &box) { box.button(QMessageBox::Yes)->click(); });
  QVERIFY(editor.TorzsDelRecord(t));
  // All three rows are still in the table; voiding changes the mark and deletes nothing.
  QCOMPARE(s.Scalar(QStringLiteral("SELECT COUNT(*) FROM Urlap1")).toInt(), 3);
  QCOMPARE(s.Scalar(QStringLiteral("SELECT Rontott FROM Urlap1 WHERE ID = %1").arg(row)).toString(),
           text ? QStringLiteral("T") : QStringLiteral("1"));
  QCOMPARE(t.FieldByName("ID").AsInteger(), after);
  QVERIFY(t.Active());
}

// F1 asks for the help of the window that opened the editor.
void TestRecordEditor::helpKey() {
  TKinds k;
  QWidget opener;
  opener.setProperty(TRecordEditor::HelpKeywordProperty, QStringLiteral("monitorok"));
  opener.show();
  opener.activateWindow();
  // The editor is given no parent, so the opener has to be the active window before the call.
  // Activation is up to the window system and may take a while, hence the wait.
  QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == &opener, 10000);
  QStringList asked;
  // The third argument receives the help keyword, so the test records it instead of opening any
  // help.
  TRecordEditor editor(nullptr, k.Finder(), [&asked](const QString &keyword) { asked << keyword; });
  fixture::WhenModal<TTorzsEdit>([](TTorzsEdit &edit) {
    // F1 goes to the editor's own window, yet the keyword asked for must be the opener's.
    QTest::keyClick(&edit, Qt::Key_F1);
    edit.EscBtn->click();
  });
  QVERIFY(!editor.TorzsNewRecord(k.kinds));
  QCOMPARE(asked, QStringList{QStringLiteral("monitorok")});
}

// QTEST_MAIN supplies main with a QApplication. The test class is declared in a .cpp, so its moc
// file has to be included after it.
QTEST_MAIN(TestRecordEditor)
#include "tst_recordeditor.moc"
