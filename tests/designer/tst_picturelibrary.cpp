// The settings page "Képek" in the main window: the picture library filled, changed and written
// out through its buttons and the real file dialogs, and the folder replacement form.
#include <QtTest>

#include "DmData.h"
#include "MainForm.h"
#include "ModalHelper.h"
#include "PathFind.h"
#include "PictureLibrary.h"
#include "PictureList.h"
#include "Screens.h"
#include "StartedProject.h"

#include <QBuffer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

using namespace tarvindo;

namespace {

struct TStation {
  std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
  test::TStartedProject p{[this](TDm &dm, TStartUpHooks &hooks) { form->ConnectDataModule(dm, hooks); }};
  TDmData data{*p.dm};
  TStation() {
    form->Arguments.clear();
    form->SetData(&data);
  }
  ~TStation() {
    form->SetData(nullptr);
    form.reset();
  }
  TPictureLibraryPage *Page() { return form->findChild<TPictureLibraryPage *>(QStringLiteral("ImagesTab")); }
  TDataSet &Images() { return p.dm->DataSet(QStringLiteral("ImageT")); }
  int AddObject(const QString &type, const QString &files, const QString &caption) {
    p.dm->Connection.Exec(
        QStringLiteral("INSERT INTO Controls (MapID, ControlType, Files, Caption) VALUES (1, ?, ?, ?)"),
        {type, files, caption});
    return p.Scalar(p.dm->Connection, QStringLiteral("SELECT max(ID) FROM Controls")).toInt();
  }
  QString Column(int id, const QString &column) {
    return p
        .Scalar(p.dm->Connection, QStringLiteral("SELECT %1 FROM Controls WHERE ID = ?").arg(column), {id})
        .toString();
  }
};

QImage Filled(QColor color, QSize size = QSize(10, 10)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// The next file dialog chooses 'path'. Another window that comes first (the design mode that the
// button posts is entered while the file dialog waits) is closed, and the poll waits on for the
// file dialog, which would otherwise stay open for good.
void ChooseFile(const QString &path) {
  fixture::PollModal([path](QWidget &w) {
    auto *dialog = qobject_cast<QFileDialog *>(&w);
    if (!dialog) {
      w.close();
      return false;
    }
    // The name is typed as a user types it: selectFile() leaves a focused name field as it is, and
    // on a busy machine the dialog's folder model may not list the file yet.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
      name->setText(path);
    else
      dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept();
    return !dialog->isVisible();
  });
}

// The text of the next message box, which is closed.
void ReadMessage(QString &text) {
  fixture::PollModal([&text](QWidget &w) {
    if (auto *box = qobject_cast<QMessageBox *>(&w))
      text = box->text();
    w.close();
    return true;
  });
}

QImage RowPicture(TDataSet &images) {
  QImage picture;
  picture.loadFromData(images.FieldByName("Picture").AsBytes(), "BMP");
  return picture;
}

} // namespace

class TestPictureLibrary : public QObject {
  Q_OBJECT

 private slots:
  void newAndModifyKeepTheKey();
  void loadAllAndTheMissing();
  void saveAllWritesBmp();
  void folderReplacement();
};

// "Új kép" stores the chosen file with its folder and name; "Módosít" stores another picture under
// the same key, and the cached picture of that path is read anew.
void TestPictureLibrary::newAndModifyKeepTheKey() {
  TStation s;
  TPictureLibraryPage *page = s.Page();
  QVERIFY(page);
  QTemporaryDir dir;
  const QString pump = dir.filePath(QStringLiteral("pump.png"));
  QVERIFY(Filled(Qt::red, QSize(8, 6)).save(pump, "PNG"));
  ChooseFile(pump);
  page->ImageNewBtn->click();
  TDataSet &images = s.Images();
  QCOMPARE(images.RecordCount(), 1);
  QCOMPARE(images.FieldByName("FileName").AsString(), QStringLiteral("pump.png"));
  QCOMPARE(images.FieldByName("Directory").AsString(), dir.path() + QLatin1Char('/'));
  QCOMPARE(RowPicture(images).size(), QSize(8, 6));
  QCOMPARE(RowPicture(images).pixelColor(0, 0), QColor(Qt::red));

  TPictureList &cache = s.form->Screens().Lists().PictureList;
  cache.Add(pump, Filled(Qt::red));
  const QString other = dir.filePath(QStringLiteral("masik.bmp"));
  QVERIFY(Filled(Qt::blue, QSize(5, 5)).save(other, "BMP"));
  ChooseFile(other);
  page->ImageModBtn->click();
  images.Refresh();
  QCOMPARE(images.RecordCount(), 1);
  images.First();
  QCOMPARE(images.FieldByName("FileName").AsString(), QStringLiteral("pump.png"));
  QCOMPARE(images.FieldByName("Directory").AsString(), dir.path() + QLatin1Char('/'));
  QCOMPARE(RowPicture(images).pixelColor(0, 0), QColor(Qt::blue));
  QVERIFY(!cache.Find(pump));
  QCOMPARE(LoadControlPicture({cache, &s.p.dm->Connection}, pump).pixelColor(0, 0), QColor(Qt::blue));

  // A file that does not read stores nothing and says why on the error line.
  const QString broken = dir.filePath(QStringLiteral("rossz.png"));
  QFile f(broken);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("nem kép");
  f.close();
  s.p.errors.clear();
  ChooseFile(broken);
  page->ImageNewBtn->click();
  QCOMPARE(images.RecordCount(), 1);
  QVERIFY(!s.p.errors.isEmpty());
}

// "Összes kép betöltése" stores each existing picture of the buttons and picture objects, once per
// path, and names the missing ones that the library lacks.
void TestPictureLibrary::loadAllAndTheMissing() {
  TStation s;
  QTemporaryDir dir;
  const QString a = dir.filePath(QStringLiteral("a.png")), b = dir.filePath(QStringLiteral("b.bmp"));
  QVERIFY(Filled(Qt::green).save(a, "PNG"));
  QVERIFY(Filled(Qt::yellow).save(b, "BMP"));
  const QString gone = dir.filePath(QStringLiteral("nincs.png"));
  s.AddObject(QStringLiteral("3"), a + QStringLiteral(";255\r\n") + gone, QStringLiteral("Gomb"));
  s.AddObject(QStringLiteral("6"), QString(), b + QStringLiteral("\r\n") + a);
  // A label's caption is no picture list.
  s.AddObject(QStringLiteral("1"), QString(), dir.filePath(QStringLiteral("cimke.png")));
  QString message;
  ReadMessage(message);
  s.Page()->LoadAllImageBtn->click();
  QCOMPARE(message, QStringLiteral("A következő képek nem találhatók.\n\n") + gone);
  QCOMPARE(s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM Picture")).toInt(), 2);
  TDataSet &images = s.Images();
  QVERIFY(images.Locate(QStringLiteral("FileName"), QStringLiteral("b.bmp")));
  QCOMPARE(RowPicture(images).pixelColor(0, 0), QColor(Qt::yellow));

  // Once the library holds a path, its missing file is no longer named.
  QVERIFY(QFile::remove(a));
  message.clear();
  ReadMessage(message);
  s.Page()->LoadAllImageBtn->click();
  QCOMPARE(message, QStringLiteral("A következő képek nem találhatók.\n\n") + gone);
  QCOMPARE(s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM Picture")).toInt(), 2);
}

// "Összes kép mentése" writes each row as a BMP beside its name, making its folder.
void TestPictureLibrary::saveAllWritesBmp() {
  TStation s;
  QTemporaryDir dir;
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  Filled(Qt::magenta, QSize(7, 3)).save(&buffer, "BMP");
  const QString folder = dir.filePath(QStringLiteral("uj/képek")) + QLatin1Char('/');
  s.p.dm->Connection.Exec(
      QStringLiteral("INSERT INTO Picture (Picture, FileName, Directory) VALUES (?, ?, ?)"),
      {bmp, QStringLiteral("pump.png"), folder});
  s.Images().Refresh();
  s.Page()->SaveAllImageBtn->click();
  QImage written;
  QVERIFY(written.load(folder + QStringLiteral("pump.bmp"), "BMP"));
  QCOMPARE(written.size(), QSize(7, 3));
  QVERIFY(!QFileInfo::exists(folder + QStringLiteral("pump.png")));
}

// A folder that several objects use, in two cases of letters, is listed once; replacing it rewrites
// every line that begins with it as written, and leaves the line written in the other case.
void TestPictureLibrary::folderReplacement() {
  TStation s;
  const int button =
      s.AddObject(QStringLiteral("3"), QStringLiteral("C:\\k\\a.png;255\r\nC:\\k\\b.png\r\nE:\\x\\c.png"),
                  QStringLiteral("Gomb"));
  const int picture =
      s.AddObject(QStringLiteral("6"), QString(), QStringLiteral("c:\\K\\d.png\r\nC:\\k\\e.png"));
  const int other = s.AddObject(QStringLiteral("6"), QString(), QStringLiteral("  \r\nf.png"));
  TPathFind form(*s.p.dm);
  TDataSet &paths = form.PathT();
  QCOMPARE(paths.RecordCount(), 2);
  paths.First();
  QCOMPARE(paths.FieldByName("Path").AsString(), QStringLiteral("C:\\k\\"));
  QCOMPARE(paths.FieldByName("NewPath").AsString(), QStringLiteral("C:\\k\\"));
  QCOMPARE(paths.FieldByName("fExists").AsBoolean(), false);
  paths.Edit();
  paths.FieldByName("NewPath").SetAsString(QStringLiteral("/srv/képek"));
  paths.Post();
  paths.Next();
  QCOMPARE(paths.FieldByName("Path").AsString(), QStringLiteral("E:\\x\\"));
  paths.Edit();
  paths.FieldByName("NewPath").SetAsString(QStringLiteral("  "));
  paths.Post();
  form.accept();
  QCOMPARE(s.Column(button, QStringLiteral("Files")),
           QStringLiteral("/srv/képek/a.png;255\r\n/srv/képek/b.png\r\nE:\\x\\c.png"));
  QCOMPARE(s.Column(picture, QStringLiteral("Caption")), QStringLiteral("c:\\K\\d.png\r\n/srv/képek/e.png"));
  QCOMPARE(s.Column(other, QStringLiteral("Caption")), QStringLiteral("  \r\nf.png"));
}

QTEST_MAIN(TestPictureLibrary)
#include "tst_picturelibrary.moc"
