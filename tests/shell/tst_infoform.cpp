// The information window of a map button: its text from a file of the program folder or the
// caption itself, the edit button of an editable row, and the save back into the file as HTML.
#include "InfoForm.h"
#include "ProgramDir.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace tarvindo;

class TestInfoForm : public QObject {
  Q_OBJECT

 private slots:
  void textAndEditing();
};

void TestInfoForm::textAndEditing() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("info")));
  const QString path = dir.filePath(QStringLiteral("info/szivattyu.html"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("<p>Szivattyú <b>kézi</b> üzemben</p>");
  file.close();

  // A caption written on another system names the file with "\".
  TInfoForm form(5, QStringLiteral("Szivattyú"), QStringLiteral("info\\szivattyu.html"), false);
  QCOMPARE(form.windowTitle(), QStringLiteral("Szivattyú"));
  QCOMPARE(form.Inf->toPlainText(), QStringLiteral("Szivattyú kézi üzemben"));
  QVERIFY(!form.EditBtn->isHidden());
  QVERIFY(form.Inf->isReadOnly());
  form.EditBtn->click();
  QVERIFY(!form.Inf->isReadOnly());
  form.Inf->setHtml(QStringLiteral("<p>Új <i>szöveg</i></p>"));
  form.EditBtn->click();
  QVERIFY(form.Inf->isReadOnly());
  TInfoForm again(5, QString(), path, false);
  QCOMPARE(again.Inf->toPlainText(), QStringLiteral("Új szöveg"));
  QVERIFY(again.Inf->toHtml().contains(QStringLiteral("italic")));

  // No such file: the caption is the text, shown as it stands; a read-only row has no edit button.
  TInfoForm plain(6, QString(), QStringLiteral("<b>nincs ilyen</b> fájl"), true);
  QCOMPARE(plain.Inf->toPlainText(), QStringLiteral("<b>nincs ilyen</b> fájl"));
  QVERIFY(plain.EditBtn->isHidden());
  SetProgramDir(QString());
}

QTEST_MAIN(TestInfoForm)
#include "tst_infoform.moc"
