// The pictures of the map objects: read once into the cache, from the project's picture library
// before the file, from stored paths written with "\" and in another letter case; a picture that
// cannot be read gives a placeholder and one report. And the polygon points text.
#include "ScreensRig.h"

#include "BlinkImage.h"
#include "CalcItem.h"
#include "PictureLoad.h"
#include "PolygonPoints.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

QImage Filled(QColor color, QSize size = QSize(10, 10)) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

QByteArray BmpBytes(const QImage &image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// The stored form of a path here: every "/" written as "\".
QString Stored(const QString &path) {
  return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

class TestPictures : public QObject {
  Q_OBJECT

 private slots:
  void parsePolygonPoints_data();
  void parsePolygonPoints();
  void polygonPairThatIsNoInteger();

  void cachedPathNotReadAgain();
  void libraryBeforeFileInAnyCase();
  void storedPathInAnotherCase();
  void transparentFileOnWhite();
  void unreadablePicture_data();
  void unreadablePicture();
  void pictureIntoSlot();
  void libraryPictureWhenFileGone();
  void pictureUnderAnotherExtension_data();
  void pictureUnderAnotherExtension();
};

// --- Polygon points --------------------------------------------------------------------------------------

void TestPictures::parsePolygonPoints_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QList<QPoint>>("points");
  const QList<QPoint> defaults{{30, 0}, {0, 100}, {100, 100}, {70, 0}};
  QTest::newRow("two points") << "10,20;30,40;" << QList<QPoint>{{10, 20}, {30, 40}};
  QTest::newRow("comma after the semicolon") << "10;20,30;" << defaults;
  QTest::newRow("empty") << "" << defaults;
  QTest::newRow("an unfinished pair ends it") << "1,2;3,4" << QList<QPoint>{{1, 2}};
  QTest::newRow("negative") << "-5,7;" << QList<QPoint>{{-5, 7}};
}

void TestPictures::parsePolygonPoints() {
  QFETCH(QString, text);
  QFETCH(QList<QPoint>, points);
  QCOMPARE(ParsePolygonPoints(text), points);
}

void TestPictures::polygonPairThatIsNoInteger() {
  QVERIFY_THROWS_EXCEPTION(EConvertError, ParsePolygonPoints(QStringLiteral("1,2;x,4;")));
  QVERIFY_THROWS_EXCEPTION(EConvertError, ParsePolygonPoints(QStringLiteral("1,2.5;")));
  QVERIFY_THROWS_EXCEPTION(EConvertError, ParsePolygonPoints(QStringLiteral(",4;")));
}

// --- Picture loading -------------------------------------------------------------------------------------

void TestPictures::cachedPathNotReadAgain() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("egy.png"));
  QVERIFY(Filled(Qt::red).save(path, "PNG"));
  TPictureList cache;
  const TPictureSources sources{cache, nullptr};
  QCOMPARE(LoadControlPicture(sources, path).pixelColor(0, 0), QColor(Qt::red));
  QCOMPARE(cache.Count(), 1);
  QVERIFY(Filled(Qt::blue).save(path, "PNG"));
  QCOMPARE(LoadControlPicture(sources, path).pixelColor(0, 0), QColor(Qt::red));
  QVERIFY(QFile::remove(path));
  QCOMPARE(LoadControlPicture(sources, path).pixelColor(0, 0), QColor(Qt::red));
  // The picture dialog drops an entry: read anew.
  cache.Remove(path);
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, LoadControlPicture(sources, path));
}

// The library row of the path, found in any letter case, wins over the file; the path's text is
// the cache's key as stored.
void TestPictures::libraryBeforeFileInAnyCase() {
  TStartedProject project;
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Képek")));
  const QString file = dir.filePath(QStringLiteral("Képek/Pumpa.bmp"));
  QVERIFY(Filled(Qt::red).save(file, "BMP"));
  const QString stored = Stored(file);
  project.dm->Connection.Exec(
      QStringLiteral("INSERT INTO Picture (Picture, FileName, Directory) VALUES (?, ?, ?)"),
      {BmpBytes(Filled(Qt::green)), QStringLiteral("PUMPA.BMP"),
       Stored(dir.path()).toUpper() + QStringLiteral("\\KÉPEK\\")});
  TPictureList cache;
  const TPictureSources sources{cache, &project.dm->Connection};
  QCOMPARE(LoadControlPicture(sources, stored).pixelColor(0, 0), QColor(Qt::green));
  QVERIFY(cache.Find(stored));

  // Another picture of the folder that the library does not hold: the file.
  const QString other = dir.filePath(QStringLiteral("Képek/Szelep.bmp"));
  QVERIFY(Filled(Qt::blue).save(other, "BMP"));
  QCOMPARE(LoadControlPicture(sources, Stored(other)).pixelColor(0, 0), QColor(Qt::blue));
}

// A name stored as "Pumpa.BMP" in the folder "KÉPEK" opens "képek/pumpa.bmp".
void TestPictures::storedPathInAnotherCase() {
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("képek")));
  QVERIFY(Filled(Qt::red).save(dir.filePath(QStringLiteral("képek/pumpa.bmp")), "BMP"));
  const QString stored = Stored(dir.path()) + QStringLiteral("\\KÉPEK\\Pumpa.BMP");
  QCOMPARE(LocalFilePath(stored), dir.filePath(QStringLiteral("képek/pumpa.bmp")));
  TPictureList cache;
  QCOMPARE(LoadControlPicture({cache, nullptr}, stored).pixelColor(0, 0), QColor(Qt::red));
  QVERIFY(cache.Find(stored));
  // A name that no file has in any case stays as written, with "/".
  const QString missing = Stored(dir.path()) + QStringLiteral("\\képek\\Szelep.bmp");
  QCOMPARE(LocalFilePath(missing), dir.filePath(QStringLiteral("képek/Szelep.bmp")));
}

// What a file leaves transparent is white in the picture read.
void TestPictures::transparentFileOnWhite() {
  QTemporaryDir dir;
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  image.setPixelColor(0, 0, Qt::red);
  const QString path = dir.filePath(QStringLiteral("lyukas.png"));
  QVERIFY(image.save(path, "PNG"));
  TPictureList cache;
  const QImage read = LoadControlPicture({cache, nullptr}, path);
  QCOMPARE(read.pixelColor(0, 0), QColor(Qt::red));
  QCOMPARE(read.pixelColor(3, 3), QColor(Qt::white));
  QVERIFY(!read.hasAlphaChannel());
}

void TestPictures::unreadablePicture_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::addColumn<bool>("ownSize");
  QTest::newRow("sized by its text") << 0 << 0 << false;
  QTest::newRow("the given size") << 50 << 20 << true;
}

// A picture that cannot be read: one report, and the slot shows the placeholder with no
// transparent colour. The placeholder is cached: the next use reads no file, even a good one.
void TestPictures::unreadablePicture() {
  QFETCH(int, width);
  QFETCH(int, height);
  QFETCH(bool, ownSize);
  QTemporaryDir dir;
  const QString broken = dir.filePath(QStringLiteral("rossz.png"));
  QFile f(broken);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("nem kép");
  f.close();
  TPictureList cache;
  QStringList reports;
  TBlinkImage image;
  LoadPictureFile({cache, nullptr}, image, Stored(broken), width, height, 1, 0x00FF00,
                  [&](const QString &text) { reports << text; });
  QCOMPARE(reports.size(), 1);
  QVERIFY(reports.first().startsWith(QStringLiteral("Hiba a kép beolvasásakor. ") + Stored(broken) +
                                     QStringLiteral("  ")));
  QVERIFY(reports.first().size() >
          QStringLiteral("Hiba a kép beolvasásakor. ").size() + Stored(broken).size() + 2);
  const QImage slot = image.SlotImage(1);
  QCOMPARE(image.SlotTransparentColor(1), clNone);
  if (ownSize) {
    QCOMPARE(slot.size(), QSize(width, height));
  } else {
    QCOMPARE(slot.height(), 100);
    QCOMPARE(slot.width(), PicturePlaceholder(Stored(broken), QString(), 0, 0).width());
  }
  QCOMPARE(slot.pixelColor(slot.width() - 1, slot.height() - 1), QColor(Qt::white));
  QCOMPARE(cache.Count(), 1);
  QVERIFY(cache.Find(Stored(broken)));

  QVERIFY(QFile::remove(broken));
  QVERIFY(Filled(Qt::red).save(broken, "PNG"));
  TBlinkImage again;
  LoadPictureFile({cache, nullptr}, again, Stored(broken), width, height, 0, clNone,
                  [&](const QString &text) { reports << text; });
  QCOMPARE(reports.size(), 1);
  QCOMPARE(again.SlotImage(0).size(), slot.size());
  QCOMPARE(again.SlotImage(0).pixelColor(0, slot.height() - 1), QColor(Qt::white));

  // The other loader reads the file itself when the cache does not hold it.
  TPictureList fresh;
  QCOMPARE(LoadControlPicture({fresh, nullptr}, broken).pixelColor(0, 0), QColor(Qt::red));
}

void TestPictures::pictureIntoSlot() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("egy.bmp"));
  QVERIFY(Filled(Qt::blue, QSize(12, 8)).save(path, "BMP"));
  TPictureList cache;
  QStringList reports;
  TBlinkImage image;
  LoadPictureFile({cache, nullptr}, image, path, 0, 0, 2, 0xFFFFFF,
                  [&](const QString &text) { reports << text; });
  QCOMPARE(reports, QStringList());
  QCOMPARE(image.SlotImage(2).size(), QSize(12, 8));
  QCOMPARE(image.SlotImage(2).pixelColor(0, 0), QColor(Qt::blue));
  QCOMPARE(image.SlotTransparentColor(2), TColor(0xFFFFFF));
  QVERIFY(cache.Find(path));
}

// The library's picture is the object's even when the file it came from is gone.
void TestPictures::libraryPictureWhenFileGone() {
  TStartedProject project;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("pumpa.png"));
  project.dm->Connection.Exec(
      QStringLiteral("INSERT INTO Picture (Picture, FileName, Directory) VALUES (?, ?, ?)"),
      {BmpBytes(Filled(Qt::green, QSize(6, 4))), QStringLiteral("pumpa.png"), Stored(dir.path()) + "\\"});
  TPictureList cache;
  QStringList reports;
  TBlinkImage image;
  LoadPictureFile({cache, &project.dm->Connection}, image, Stored(file), 0, 0, 0, clNone,
                  [&](const QString &text) { reports << text; });
  QCOMPARE(reports, QStringList());
  QCOMPARE(image.SlotImage(0).size(), QSize(6, 4));
  QCOMPARE(image.SlotImage(0).pixelColor(0, 0), QColor(Qt::green));
  QVERIFY(cache.Find(Stored(file)));
  QVERIFY(!QFileInfo::exists(file));
}

void TestPictures::pictureUnderAnotherExtension_data() {
  QTest::addColumn<QString>("written"); // the file on the disk, and its format
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("asked");     // the path the object names
  QTest::addColumn<QStringList>("after"); // the files of the folder afterwards
  QTest::newRow("a JPEG named .bmp reads through a .jpg copy after a .png copy failed")
      << "pump.bmp"
      << "JPEG"
      << "pump.bmp" << QStringList{"pump.bmp", "pump.jpg", "pump.png"};
  QTest::newRow("a missing pump.png reads pump.bmp") << "pump.bmp"
                                                     << "BMP"
                                                     << "pump.png" << QStringList{"pump.bmp"};
  QTest::newRow("a missing name in another case") << "Pump.JPG"
                                                  << "JPEG"
                                                  << "PUMP.gif" << QStringList{"Pump.JPG"};
  QTest::newRow("a PNG named .jpeg reads through its .png copy")
      << "pump.jpeg"
      << "PNG"
      << "pump.jpeg" << QStringList{"pump.jpeg", "pump.png"};
}

// A file that its extension's reader refuses, or a missing one, is read under the other picture
// extensions; the copies made on the way stay beside it.
void TestPictures::pictureUnderAnotherExtension() {
  QFETCH(QString, written);
  QFETCH(QString, format);
  QFETCH(QString, asked);
  QFETCH(QStringList, after);
  QTemporaryDir dir;
  QVERIFY(Filled(Qt::blue, QSize(16, 8)).save(dir.filePath(written), format.toLatin1()));
  TPictureList cache;
  QStringList reports;
  TBlinkImage image;
  const QString stored = Stored(dir.filePath(asked));
  LoadPictureFile({cache, nullptr}, image, stored, 0, 0, 0, clNone,
                  [&](const QString &text) { reports << text; });
  QCOMPARE(reports, QStringList());
  QCOMPARE(image.SlotImage(0).size(), QSize(16, 8));
  const QColor read = image.SlotImage(0).pixelColor(8, 4);
  QVERIFY2(read.blue() > 200 && read.red() < 50, qPrintable(read.name()));
  QVERIFY(cache.Find(stored));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), after);
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
