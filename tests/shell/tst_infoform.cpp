// The information window of a map button: its text from a file of the program folder or the
// caption itself, the edit button of an editable row, the save on OK into that file or into the
// object's caption, and the close without saving when another window takes the activation.
#include "DmTables.h"
#include "InfoForm.h"
#include "StartedProject.h"

#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

using namespace tarvindo;
using tarvindo::test::TStartedProject;

class TestInfoForm : public QObject {
  Q_OBJECT

 private slots:
  void fileTextSavedIntoTheFile();
  void plainCaptionTakesTheText();
  void deactivationClosesWithoutSaving();
};

namespace {

QString ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TDataSet &ControlsT(TStartedProject &p) {
  TDataSet &controls = p.dm->DataSet(QStringLiteral("ControlsT"));
  controls.Refresh();
  return controls;
}

} // namespace

void TestInfoForm::fileTextSavedIntoTheFile() {
  TStartedProject p;
  QVERIFY(QDir(p.dir.path()).mkpath(QStringLiteral("info")));
  const QString path = p.dir.filePath(QStringLiteral("info/szivattyu.html"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("<p>Szivattyú <b>kézi</b> üzemben</p>");
  file.close();
  // A caption written on another system names the file with "\".
  const QString caption = QStringLiteral("info\\szivattyu.html");
  const int id = p.InsertControl({{QStringLiteral("Caption"), caption}});

  QPointer<TInfoForm> form = new TInfoForm(id, QStringLiteral("Szivattyú"), caption, false, &ControlsT(p));
  form->show();
  QCOMPARE(form->windowTitle(), QStringLiteral("Szivattyú"));
  QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(form->Inf->toPlainText(), QStringLiteral("Szivattyú kézi üzemben"));
  QVERIFY(form->Inf->isReadOnly());
  QVERIFY(!form->Modify);
  QCOMPARE(form->EditBtn->text(), QStringLiteral("Szerkeszt"));
  QCOMPARE(form->cyBitBtn1->text(), QStringLiteral("OKÉ"));

  form->EditBtn->click();
  QVERIFY(!form->Inf->isReadOnly());
  QCOMPARE(form->Inf->palette().color(QPalette::Base), QColor(192, 220, 192));
  form->EditBtn->click();
  QVERIFY(form->Inf->isReadOnly());
  QCOMPARE(form->Inf->palette().color(QPalette::Base), form->palette().color(QPalette::Window));
  form->EditBtn->click();
  form->Inf->setHtml(QStringLiteral("<p>Új <i>szöveg</i></p>"));
  QVERIFY(form->Modify);
  form->cyBitBtn1->click();
  QTRY_VERIFY(form.isNull());

  TInfoForm again(id, QString(), path, false, nullptr);
  QCOMPARE(again.windowTitle(), QStringLiteral("Információs ablak"));
  QCOMPARE(again.Inf->toPlainText(), QStringLiteral("Új szöveg"));
  QVERIFY(ReadAll(path).contains(QStringLiteral("italic")));
  QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT Caption FROM Controls WHERE ID = ?"), {id})
               .toString(),
           caption);
}

void TestInfoForm::plainCaptionTakesTheText() {
  TStartedProject p;
  const int id = p.InsertControl({{QStringLiteral("Caption"), QStringLiteral("<b>nincs ilyen</b> fájl")}});
  // No such file: the caption is the text, shown as it stands; a read-only row has no edit button.
  TInfoForm plain(id, QString(), QStringLiteral("<b>nincs ilyen</b> fájl"), true, &ControlsT(p));
  QCOMPARE(plain.Inf->toPlainText(), QStringLiteral("<b>nincs ilyen</b> fájl"));
  QVERIFY(plain.EditBtn->isHidden());

  QPointer<TInfoForm> form =
      new TInfoForm(id, QString(), QStringLiteral("<b>nincs ilyen</b> fájl"), false, &ControlsT(p));
  form->show();
  form->EditBtn->click();
  form->Inf->setPlainText(QStringLiteral("Kézi üzem\nVigyázat"));
  form->cyBitBtn1->click();
  QTRY_VERIFY(form.isNull());
  QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT Caption FROM Controls WHERE ID = ?"), {id})
               .toString(),
           QStringLiteral("Kézi üzem\nVigyázat"));
  QVERIFY(p.Errors().isEmpty());

  // The object is gone: the failure is reported and the window still closes.
  p.dm->Connection.Exec(QStringLiteral("DELETE FROM Controls WHERE ID = ?"), {id});
  form = new TInfoForm(id, QString(), QStringLiteral("szöveg"), false, &ControlsT(p));
  form->show();
  form->EditBtn->click();
  form->Inf->setPlainText(QStringLiteral("más"));
  form->cyBitBtn1->click();
  QTRY_VERIFY(form.isNull());
  QVERIFY2(p.Errors().contains(QStringLiteral("Az információ nem menthető")), qPrintable(p.Errors()));
}

void TestInfoForm::deactivationClosesWithoutSaving() {
  TStartedProject p;
  const int id = p.InsertControl({{QStringLiteral("Caption"), QStringLiteral("Eredeti")}});
  QWidget other;
  other.show();
  QPointer<TInfoForm> form = new TInfoForm(id, QString(), QStringLiteral("Eredeti"), false, &ControlsT(p));
  form->show();
  form->activateWindow();
  QTRY_VERIFY(form->isActiveWindow());
  form->EditBtn->click();
  form->Inf->setPlainText(QStringLiteral("Szerkesztett"));
  QVERIFY(form->Modify);
  other.activateWindow();
  QTRY_VERIFY(form.isNull());
  QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT Caption FROM Controls WHERE ID = ?"), {id})
               .toString(),
           QStringLiteral("Eredeti"));
}

QTEST_MAIN(TestInfoForm)
#include "tst_infoform.moc"
