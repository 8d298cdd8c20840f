// The picture object's dialog offscreen over a started project: the picture list read from
// Caption and written back on OK only, the file dialog at the first activation, a picture added
// read afresh (its library row and cached copy gone), and the transparent colour picked from the
// preview.
#include "DialogStation.h"
#include "ImageForm.h"
#include "PictureList.h"
#include "WindowWait.h"

#include <QBuffer>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

constexpr int kRed = 0x0000FF; // 0x00BBGGRR
constexpr int kBlue = 0xFF0000;

struct TImageStation : TDialogStation {
  int AddPicture(const QString &caption, const QString &colorValue = QString()) {
    QVariantMap fields{{QStringLiteral("ControlType"), QStringLiteral("6")},
                       {QStringLiteral("Caption"), caption}};
    if (!colorValue.isEmpty())
      fields.insert(QStringLiteral("ColorValue"), colorValue);
    return AddShape(0, fields);
  }
  // A picture file under the program folder: red left of 'split', blue from it on.
  QString PictureFile(const QString &relative, QSize size, int split) {
    const QString path = p.dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QPainter(&picture).fillRect(0, 0, split, size.height(), Qt::red);
    picture.save(path);
    return path;
  }
  int LibraryRows(const QString &fileName) {
    return p
        .Scalar(p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM Picture WHERE FileName = ?"),
                {fileName})
        .toInt();
  }
};

// The next file dialog over 'owner' chooses 'path', or is cancelled for an empty one; 'opened'
// counts it. Other modal windows are left alone, a message box is told and closed, and a dialog
// still open after the choice is answered again. The first file dialog of a run reads the type
// database, which takes seconds on a busy machine.
void ChooseFile(QObject *owner, const QString &path, int &opened, int triesLeft = 3000,
                QFileDialog *answered = nullptr) {
  QTimer::singleShot(10, owner, [owner, path, &opened, triesLeft, answered] {
    QFileDialog *seen = answered;
    QWidget *w = QApplication::activeModalWidget();
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
      qWarning("message over the file dialog: %s", qPrintable(box->text()));
      box->accept();
    } else if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
      if (d != seen)
        ++opened;
      seen = d;
      if (path.isEmpty()) {
        d->reject();
      } else {
        d->selectFile(path);
        // The selection waits for the folder to be read; the name typed in does not.
        if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
          name->setText(path);
        static_cast<QDialog &>(*d).accept();
      }
      if (!d->isVisible())
        return;
    }
    if (triesLeft > 0)
      ChooseFile(owner, path, opened, triesLeft - 1, seen);
  });
}

QByteArray Png(const QColor &colour) {
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

} // namespace

class TestImageForm : public QObject {
  Q_OBJECT

 private slots:
  void pictureListReadAndWritten_data();
  void pictureListReadAndWritten();
  void firstActivation_data();
  void firstActivation();
  void addedPictureReadAfresh();
  void cancelLeavesCaption();
  void colourPick();
  void hintsAndHelp();
};

// Caption read into the list (a single line without ";" takes ColorValue), and written back on
// OK as path, ";", colour and CR LF per picture; ColorValue stays.
void TestImageForm::pictureListReadAndWritten_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("colorValue");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QString>("written");
  QTest::addColumn<int>("messages");
  QTest::newRow("one line without ';' takes ColorValue")
      << "C:\\Kepek\\a.png"
      << "255" << QStringList{"C:\\Kepek\\a.png;255"} << "C:\\Kepek\\a.png;255\r\n"
      << 0;
  QTest::newRow("no colour") << "a.png;"
                             << "" << QStringList{"a.png;"} << "a.png;\r\n"
                             << 0;
  QTest::newRow("two lines: ColorValue not taken")
      << "a.png\r\nb.png;16711680\r\n"
      << "255" << QStringList{"a.png;", "b.png;16711680"} << "a.png;\r\nb.png;16711680\r\n"
      << 0;
  QTest::newRow("ColorValue no integer: ignored") << "a.png"
                                                  << "Tank.Level" << QStringList{"a.png;"} << "a.png;\r\n"
                                                  << 0;
  QTest::newRow("colour no integer: told, left empty")
      << "a.png;piros\r\nb.png;5"
      << "" << QStringList{"a.png;", "b.png;5"} << "a.png;\r\nb.png;5\r\n"
      << 1;
}

void TestImageForm::pictureListReadAndWritten() {
  QFETCH(QString, caption);
  QFETCH(QString, colorValue);
  QFETCH(QStringList, listed);
  QFETCH(QString, written);
  QFETCH(int, messages);
  TImageStation s;
  const int id = s.AddPicture(caption, colorValue);
  s.EditRow(id);
  TImageForm dialog(*s.p.dm, s.host, s.form.Screens().Lists().PictureList);
  QStringList shown, told;
  AfterMessages<TImageForm>(told, [&](TImageForm &f) {
    shown = f.ListedPictures();
    f.OkBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Accepted));
  QCOMPARE(shown, listed);
  QCOMPARE(told.size(), messages);
  if (messages)
    QVERIFY2(told.first().contains(QLatin1String("\"piros\"")), qPrintable(told.first()));
  s.ControlsT.Post();
  QCOMPARE(s.Stored(id, QStringLiteral("Caption")).toString(), written);
  QCOMPARE(s.Stored(id, QStringLiteral("ColorValue")).toString(), colorValue);
}

// The first activation opens the file dialog only for an empty list; cancelling it leaves the
// list empty.
void TestImageForm::firstActivation_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("choose");
  QTest::addColumn<int>("opened");
  QTest::addColumn<int>("rows");
  QTest::newRow("new object, cancelled") << "" << false << 1 << 0;
  QTest::newRow("new object, a file chosen") << "" << true << 1 << 1;
  QTest::newRow("a list already") << "a.png;\r\n" << true << 0 << 1;
}

void TestImageForm::firstActivation() {
  QFETCH(QString, caption);
  QFETCH(bool, choose);
  QFETCH(int, opened);
  QFETCH(int, rows);
  TImageStation s;
  const QString file = s.PictureFile(QStringLiteral("Kepek/uj.png"), QSize(4, 4), 2);
  const int id = s.AddPicture(caption);
  s.EditRow(id);
  TImageForm dialog(*s.p.dm, s.host, s.form.Screens().Lists().PictureList);
  int fileDialogs = 0;
  ChooseFile(&dialog, choose ? file : QString(), fileDialogs);
  dialog.show();
  QVERIFY(QTest::qWaitForWindowActive(&dialog, tarvindo::test::kWindowActiveMs));
  QTRY_VERIFY(!dialog.Elso);
  QTRY_COMPARE(fileDialogs, opened);
  QCOMPARE(dialog.ImageT.RecordCount(), rows);
  // Only the first activation.
  dialog.activateWindow();
  QCoreApplication::processEvents();
  QCOMPARE(fileDialogs, opened);
  dialog.reject();
  s.ControlsT.Cancel();
}

// "Hozzáad" deletes the library's row of the file (folder and name in another case) and the cached
// copy, so that the preview shows the file as it is now; the other library rows stay.
void TestImageForm::addedPictureReadAfresh() {
  TImageStation s;
  const QString file = s.PictureFile(QStringLiteral("Kepek/Piros.png"), QSize(4, 4), 4);
  const QFileInfo info(file);
  QSqlQuery insert = s.p.dm->Connection.Exec(
      QStringLiteral("INSERT INTO Picture (Picture, FileName, Directory) VALUES (?, ?, ?), (?, ?, ?)"),
      {Png(Qt::blue), info.fileName().toUpper(), info.absolutePath().toLower() + QLatin1Char('/'),
       Png(Qt::blue), QStringLiteral("Masik.png"), info.absolutePath() + QLatin1Char('/')});
  QCOMPARE(s.LibraryRows(QStringLiteral("PIROS.PNG")), 1);
  QImage green(4, 4, QImage::Format_RGB32);
  green.fill(Qt::green);
  s.form.Screens().Lists().PictureList.Add(file, green);
  const int id = s.AddPicture(QStringLiteral("a.png;\r\n"));
  s.EditRow(id);
  TImageForm dialog(*s.p.dm, s.host, s.form.Screens().Lists().PictureList);
  dialog.show();
  int opened = 0;
  ChooseFile(&dialog, file, opened);
  dialog.BitBtn1->click();
  QCOMPARE(opened, 1);
  QCOMPARE(s.LibraryRows(QStringLiteral("PIROS.PNG")), 0);
  QCOMPARE(s.LibraryRows(QStringLiteral("Masik.png")), 1);
  QCOMPARE(dialog.ListedPictures(), (QStringList{"a.png;", file + QLatin1Char(';')}));
  // The preview and the cache: the file's red, neither the library's blue nor the cached green.
  QCOMPARE(dialog.ImageT.FieldByName("Image").AsString(), file);
  QCOMPARE(QColor(dialog.Image1->Picture().pixel(1, 1)), QColor(Qt::red));
  QVERIFY(s.form.Screens().Lists().PictureList.Find(file));
  QCOMPARE(QColor(s.form.Screens().Lists().PictureList.Find(file)->pixel(1, 1)), QColor(Qt::red));
  dialog.reject();
  s.ControlsT.Cancel();
}

// Adding, removing and recolouring pictures and then "Mégse" leave Caption as it was.
void TestImageForm::cancelLeavesCaption() {
  TImageStation s;
  const QString file = s.PictureFile(QStringLiteral("Kepek/uj.png"), QSize(4, 4), 2);
  const QString caption = QStringLiteral("a.png;1\r\nb.png;2\r\n");
  const int id = s.AddPicture(caption);
  s.EditRow(id);
  TImageForm dialog(*s.p.dm, s.host, s.form.Screens().Lists().PictureList);
  dialog.show();
  int opened = 0;
  ChooseFile(&dialog, file, opened);
  dialog.BitBtn1->click();
  QCOMPARE(opened, 1);
  dialog.ImageT.First();
  dialog.BitBtn2->click();
  dialog.BitBtn4->click();
  QCOMPARE(dialog.ListedPictures(), (QStringList{"b.png;", file + QLatin1Char(';')}));
  dialog.CancelBtn->click();
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QCOMPARE(s.ControlsT.FieldByName("Caption").AsString(), caption);
  s.ControlsT.Cancel();
  QCOMPARE(s.Stored(id, QStringLiteral("Caption")).toString(), caption);
}

// A press on the preview picks nothing unless armed; armed, it takes the colour of the picture's
// own pixel under the pointer: on a scaled two-colour picture exactly one of the two at every
// point, red up to the border and blue after it, the cursor reset after each press.
void TestImageForm::colourPick() {
  TImageStation s;
  const QString file = s.PictureFile(QStringLiteral("Kepek/ket.png"), QSize(7, 4), 3);
  const int id = s.AddPicture(file + QStringLiteral(";\r\n"));
  s.EditRow(id);
  TImageForm dialog(*s.p.dm, s.host, s.form.Screens().Lists().PictureList);
  dialog.show();
  dialog.Image1->setFixedSize(200, 100);
  QTRY_VERIFY(!dialog.Image1->DrawnRect().isEmpty());
  const QRect drawn = dialog.Image1->DrawnRect();
  const TField &colour = dialog.ImageT.FieldByName("TransparentColor");
  QTest::mouseClick(dialog.Image1, Qt::LeftButton, {}, drawn.center());
  QVERIFY(colour.IsNull());
  QList<int> picked;
  for (int x = drawn.left(); x <= drawn.right(); ++x) {
    dialog.BitBtn3->click();
    QCOMPARE(dialog.cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(dialog.Image1, Qt::LeftButton, {}, QPoint(x, drawn.center().y()));
    QCOMPARE(dialog.cursor().shape(), Qt::ArrowCursor);
    picked << colour.AsInteger();
  }
  QVERIFY(std::all_of(picked.cbegin(), picked.cend(), [](int c) { return c == kRed || c == kBlue; }));
  const qsizetype border = picked.indexOf(kBlue);
  QVERIFY(border > 0);
  QCOMPARE(picked.lastIndexOf(kRed), border - 1);
  // The border sits where the picture's fourth column begins.
  QCOMPARE(int(border), (3 * drawn.width() + 6) / 7);
  dialog.BitBtn4->click();
  QVERIFY(colour.IsNull());
  dialog.reject();
  s.ControlsT.Cancel();
}

void TestImageForm::hintsAndHelp() {
  TImageStation s;
  const int id = s.AddPicture(QStringLiteral("a.png;\r\n"));
  s.EditRow(id);
  TImageForm dialog(*s.p.dm, s.host, s.form.Screens().Lists().PictureList);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Kép tulajdonságok"));
  const QString reverse = QStringLiteral("Ha a kifejezés értéke 1, akkor vízszintesen tükröz\n"
                                         "ha a kifejezés értéke 2, akkor függőlegesen tükröz.\n"
                                         "ha 0, vagy nincs kitöltve, akkor nem tükröz.");
  QCOMPARE(dialog.ReverseLabel->toolTip(), reverse);
  QCOMPARE(dialog.Editor(QStringLiteral("Reverse"))->toolTip(), reverse);
  QCOMPARE(dialog.Editor(QStringLiteral("CaptionValue"))->toolTip(),
           QStringLiteral("Ha <0 akkor filmvetítés, \nha >=0 akkor a megadott számú képet jeleníti meg. \n"
                          "Az első kép a 0, a második az 1, ..."));
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_F1);
  QCOMPARE(s.host.help, QStringList{QStringLiteral("képobjektumtulajdonságok")});
  dialog.reject();
  s.ControlsT.Cancel();
}

QTEST_MAIN(TestImageForm)
#include "tst_imageform.moc"
