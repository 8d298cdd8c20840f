// The record editor on a started project: a key field that names a lookup dataset is chosen by the
// text of its rows and stores the key, a field marked hidden gets no editor and stays out of the
// delete question, which names a key by the text of its row.
#include "ModalHelper.h"
#include "RecordEditor.h"
#include "StartedProject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TEditorProject : TStartedProject {
  TEditorProject()
      : editor(nullptr, [this](const QString &component) -> TDataSet * {
          return dm->HasDataSet(component) ? &dm->DataSet(component) : nullptr;
        }) {}

  TDataSet &T(const char *component) { return dm->DataSet(QString::fromLatin1(component)); }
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
    fixture::WhenModal<QMessageBox>([&text](QMessageBox &box) {
      text = box.text();
      box.button(QMessageBox::No)->click();
    });
    editor.TorzsDelRecord(t);
    return text;
  }

  TRecordEditor editor;
};

QStringList Items(const QComboBox &combo) {
  QStringList out;
  for (int i = 0; i < combo.count(); ++i)
    out << combo.itemText(i);
  return out;
}

} // namespace

class TestRecordEditor : public QObject {
  Q_OBJECT

 private slots:
  void lookupChooser();
  void unknownKeyKept();
  void hiddenField();
};

void TestRecordEditor::lookupChooser() {
  TEditorProject p;
  p.Group(QStringLiteral("Ügyelet"));
  const int managers = p.Group(QStringLiteral("Vezetők"));
  QStringList items{"not shown"};
  fixture::WhenModal<TTorzsEdit>([&](TTorzsEdit &edit) {
    if (auto *combo = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("TelefonGroupID")))) {
      items = Items(*combo);
      combo->setCurrentIndex(2);
    }
    qobject_cast<QLineEdit *>(edit.Editor(QStringLiteral("Szam")))->setText(QStringLiteral("36301234567"));
    edit.OkBtn->click();
  });
  TDataSet &telefon = p.T("TelefonT");
  QVERIFY(p.editor.TorzsNewRecord(telefon));
  QCOMPARE(items, (QStringList{"", "Ügyelet", "Vezetők"}));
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
  p.dm->Connection.Exec(QStringLiteral("INSERT INTO Telefon2 (TelefonGroupID, Szam) VALUES (99, '1')"));
  TDataSet &telefon = p.T("TelefonT");
  telefon.Refresh();
  QString shown;
  fixture::WhenModal<TTorzsEdit>([&shown](TTorzsEdit &edit) {
    if (auto *combo = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("TelefonGroupID"))))
      shown = combo->currentText();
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
  QCOMPARE(email.FieldByName("EventGroupID").AsInteger(), 7);
  const QString question = p.DeleteQuestion(email);
  QVERIFY2(question.contains(QStringLiteral("Címzett: kezelo@example.org")), qPrintable(question));
  QVERIFY2(!question.contains(QStringLiteral("EventGroupID")), qPrintable(question));
}

QTEST_MAIN(TestRecordEditor)
#include "tst_recordeditor.moc"
