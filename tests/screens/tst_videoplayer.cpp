// The video player of map pages against the real libvlc: a still picture that the library plays for
// a while stands for the medium, and the per-cycle evaluation drives it by its control code.
#include "ScreensRig.h"

#include "BlinkText.h"
#include "EmbeddedBuilders.h"
#include "ProgramDir.h"
#include "VlcPlayer.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// A page with one player of a blue picture, its control code the value of variable B.A.
struct TPlayerPage {
  QTemporaryDir media;
  TScreensRig rig;
  int map = 0;
  int code = 0;
  int id = 0;

  TPlayerPage() {
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString file = media.filePath(QStringLiteral("kép.png"));
    if (!picture.save(file))
      qFatal("the medium was not written");
    rig.OwnBuilders();
    map = rig.AddMap(QStringLiteral("Egy"));
    code = rig.AddVar(QStringLiteral("B"), QStringLiteral("A"), 100);
    id = rig.AddControl(map, {{"ControlType", "1"},
                              {"ControlType2", 10},
                              {"Caption", file},
                              {"CaptionValue", "B.A"},
                              {"Width", QVariant()},
                              {"Height", QVariant()}});
    rig.screens.InsertMapControls(1, true);
    rig.mapTables.push_back(rig.screens.CreateMapTable(map));
    rig.mapPages.setCurrentIndex(0);
  }
  TVlcPlayer *Player() { return rig.Object<TVlcPlayer>(map, id); }
  // One cycle with the code at 'value'.
  void Cycle(int value) {
    rig.vars.SetValue(code, value);
    rig.screens.TerkepFrissites();
  }
};

} // namespace

class TestVideoPlayer : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TVlcPlayer::SetLibraryArguments({QStringLiteral("--image-duration=30")}); }

  void builtAndDrawn();
  void playPauseResume();
  void restart();
  void snapshot();
  void playerFails();
};

// A row without a size gets 320 × 240; the picture's frames are painted by the widget itself.
void TestVideoPlayer::builtAndDrawn() {
  TPlayerPage page;
  TVlcPlayer *player = page.Player();
  QVERIFY(player);
  QCOMPARE(player->OldCtrl, 0);
  QCOMPARE(player->size(), QSize(320, 240));
  QCOMPARE(page.rig.Column(page.id, QStringLiteral("Width")).toInt(), 320);
  QCOMPARE(page.rig.Column(page.id, QStringLiteral("Height")).toInt(), 240);
  QVERIFY(page.rig.mapControls.FindID(page.id));
  QCOMPARE(page.rig.reports, QStringList());
  page.Cycle(1);
  QTRY_VERIFY_WITH_TIMEOUT(!player->Frame().isNull(), 10000);
  QCOMPARE(player->grab().toImage().pixelColor(160, 120), QColor(Qt::blue));
}

// The code acts when it changes: 1 starts, 1 again does nothing, 0 pauses, 1 resumes.
void TestVideoPlayer::playPauseResume() {
  TPlayerPage page;
  TVlcPlayer *player = page.Player();
  QVERIFY(player);
  page.Cycle(1);
  QTRY_VERIFY_WITH_TIMEOUT(player->IsPlay(), 10000);
  page.Cycle(1);
  page.Cycle(0);
  QTRY_VERIFY_WITH_TIMEOUT(player->IsPause(), 10000);
  page.Cycle(0);
  page.Cycle(1);
  QTRY_VERIFY_WITH_TIMEOUT(player->IsPlay() && !player->IsPause(), 10000);
  QCOMPARE(player->Commands(), (QStringList{"Play", "Pause", "Resume"}));
  QCOMPARE(player->OldCtrl, 1);
  QCOMPARE(page.rig.reports, QStringList());
}

// 2 stops the medium and plays it again from its start.
void TestVideoPlayer::restart() {
  TPlayerPage page;
  TVlcPlayer *player = page.Player();
  page.Cycle(1);
  QTRY_VERIFY_WITH_TIMEOUT(player->IsPlay(), 10000);
  page.Cycle(2);
  QTRY_VERIFY_WITH_TIMEOUT(player->IsPlay(), 10000);
  page.Cycle(2);
  QCOMPARE(player->Commands(), (QStringList{"Play", "Stop", "Play"}));
}

// 3 writes the picture shown as a JPEG named by the time into SnapShots of the program folder,
// which is made for it.
void TestVideoPlayer::snapshot() {
  TPlayerPage page;
  TVlcPlayer *player = page.Player();
  page.Cycle(1);
  QTRY_VERIFY_WITH_TIMEOUT(!player->Frame().isNull(), 10000);
  const QDir folder(ProgramPath(QStringLiteral("SnapShots")));
  QVERIFY(!folder.exists());
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  page.Cycle(3);
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);
  const QStringList files = folder.entryList(QDir::Files);
  QCOMPARE(files.size(), 1);
  QVERIFY2(QRegularExpression(QStringLiteral("^\\d{14}\\.jpg$")).match(files.at(0)).hasMatch(),
           qPrintable(files.at(0)));
  const QDateTime named = QDateTime::fromString(files.at(0).left(14), QStringLiteral("yyyyMMddhhmmss"));
  QVERIFY(named >= before.addMSecs(-before.time().msec()) && named <= after);
  QImageReader reader(folder.filePath(files.at(0)));
  QCOMPARE(reader.format(), QByteArray("jpeg"));
  const QImage shot = reader.read();
  QVERIFY(!shot.isNull());
  const QColor centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
  QVERIFY2(centre.blue() > 200 && centre.red() < 60 && centre.green() < 60, qPrintable(centre.name()));
  QCOMPARE(page.rig.reports, QStringList());
}

// A player that cannot be made: reported once, the substitute text registered in its place.
void TestVideoPlayer::playerFails() {
  const TPlayerFactory saved =
      SetPlayerFactory([]() -> std::unique_ptr<TVlcPlayer> { throw std::runtime_error("nincs videolan"); });
  TPlayerPage page;
  SetPlayerFactory(saved);
  QCOMPARE(page.rig.reports,
           QStringList{QStringLiteral("Hiba a videolan megjelenítő inicializálásakor. nincs videolan")});
  auto *text = page.rig.Object<TBlinkText>(page.map, page.id);
  QVERIFY(text);
  QCOMPARE(text->Caption(), page.media.filePath(QStringLiteral("kép.png")));
  QCOMPARE(text->Font().Name, QStringLiteral("Arial"));
  QCOMPARE(page.rig.mapControls.FindID(page.id)->Name, text->objectName());
  // Its code does nothing to a text.
  page.Cycle(1);
  QCOMPARE(page.rig.reports.size(), 1);
}

QTEST_MAIN(TestVideoPlayer)
#include "tst_videoplayer.moc"
