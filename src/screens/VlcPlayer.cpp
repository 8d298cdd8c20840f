/*
 * Plays video through libvlc inside a Qt widget and maps numeric control codes to player commands.
 * On libvlc's threads a decoded picture is written into buffer and, when its time to be shown
 * comes, copied to frame; the GUI thread then paints frame stretched over the widget. frameLock
 * guards both images. ApplyPlayerCode acts only when the code differs from the last one, and
 * players come from a replaceable factory.
 */
#include "VlcPlayer.h"

#include <QDateTime>
#include <QDir>
#include <QMetaObject>
#include <QPainter>

#include <vlc/vlc.h>

#include <cstring>
#include <stdexcept>

namespace tarvindo {

namespace {

QStringList &LibraryArguments() {
  static QStringList arguments;
  return arguments;
}

std::runtime_error LibVlcError(const char *what) {
  const char *message = libvlc_errmsg();
  return std::runtime_error(std::string(what) + (message ? std::string(": ") + message : std::string()));
}

// One library instance for every player of the run.
libvlc_instance_t *Instance() {
  // Built on the first call and kept; if libvlc_new gives null, that null is kept too and every
  // later call throws.
  static libvlc_instance_t *instance = [] {
    QList<QByteArray> texts{"--quiet", "--no-xlib"};
    for (const QString &a : LibraryArguments())
      texts << a.toUtf8();
    // argv only points into the byte arrays of texts, so texts must stay alive and unchanged until
    // libvlc_new returns.
    std::vector<const char *> argv;
    for (const QByteArray &t : texts)
      argv.push_back(t.constData());
    return libvlc_new(int(argv.size()), argv.data());
  }();
  if (!instance)
    throw LibVlcError("a videolan könyvtár nem indult el");
  return instance;
}

TPlayerFactory &Factory() {
  static TPlayerFactory factory = [] { return std::make_unique<TVlcPlayer>(); };
  return factory;
}

} // namespace

TVlcPlayer::TVlcPlayer(QWidget *parent) : QWidget(parent) {
  player = libvlc_media_player_new(Instance());
  if (!player)
    throw LibVlcError("a lejátszó nem hozható létre");
  libvlc_video_set_callbacks(player, &TVlcPlayer::Lock, &TVlcPlayer::Unlock, &TVlcPlayer::Display, this);
  libvlc_video_set_format_callbacks(player, &TVlcPlayer::Format, nullptr);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TVlcPlayer::~TVlcPlayer() {
  // Stopping waits for libvlc's threads: no callback runs after it.
  libvlc_media_player_stop(player);
  libvlc_media_player_release(player);
}

unsigned TVlcPlayer::Format(void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                            unsigned *lines) {
  auto *self = static_cast<TVlcPlayer *>(*opaque);
  // RV32 takes four bytes a pixel, matching Format_RGB32, so libvlc can write straight into the
  // image: a row 640 pixels wide takes 2560 bytes.
  std::memcpy(chroma, "RV32", 4);
  QMutexLocker lock(&self->frameLock);
  self->buffer = QImage(int(*width), int(*height), QImage::Format_RGB32);
  // Returning 0 tells libvlc that no picture buffer could be set up.
  if (self->buffer.isNull())
    return 0;
  *pitches = unsigned(self->buffer.bytesPerLine());
  *lines = *height;
  return 1;
}

void *TVlcPlayer::Lock(void *opaque, void **planes) {
  auto *self = static_cast<TVlcPlayer *>(opaque);
  // The mutex stays locked after this returns, while libvlc fills the picture; Unlock releases it,
  // so the two calls must stay paired.
  self->frameLock.lock();
  planes[0] = self->buffer.bits();
  return nullptr;
}

void TVlcPlayer::Unlock(void *opaque, void *, void *const *) {
  static_cast<TVlcPlayer *>(opaque)->frameLock.unlock();
}

// Not every decoded picture is displayed: the copy is taken here, under the lock again.
void TVlcPlayer::Display(void *opaque, void *) {
  auto *self = static_cast<TVlcPlayer *>(opaque);
  {
    QMutexLocker lock(&self->frameLock);
    // A deep copy: decoding the next picture into buffer leaves frame as it was.
    self->frame = self->buffer.copy();
  }
  // This runs on a libvlc thread, while widgets may only be touched from the GUI thread, so the
  // repaint request is queued there.
  QMetaObject::invokeMethod(self, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

QImage TVlcPlayer::Frame() const {
  // The lock covers only the taking of a shared handle; when Display later replaces frame, the
  // caller's image keeps its old pixels.
  QMutexLocker lock(&frameLock);
  return frame;
}

void TVlcPlayer::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const QImage shown = Frame();
  if (!shown.isNull())
    painter.drawImage(rect(), shown);
}

bool TVlcPlayer::IsPlay() const {
  return libvlc_media_player_is_playing(player) != 0;
}

bool TVlcPlayer::IsPause() const {
  return libvlc_media_player_get_state(player) == libvlc_Paused;
}

void TVlcPlayer::Play(const QString &media) {
  // Noted before libvlc is called, so a Play that throws is in the list as well.
  commands << QStringLiteral("Play");
  const QByteArray text = media.toUtf8();
  // Text containing "://" is opened as a location, anything else as a file path.
  libvlc_media_t *m = media.contains(QLatin1String("://")) ? libvlc_media_new_location(Instance(), text)
                                                           : libvlc_media_new_path(Instance(), text);
  if (!m)
    throw LibVlcError("a média nem nyitható meg");
  libvlc_media_player_set_media(player, m);
  // The player holds its own reference to the media, so ours is dropped here.
  libvlc_media_release(m);
  libvlc_media_player_play(player);
}

void TVlcPlayer::Pause() {
  commands << QStringLiteral("Pause");
  libvlc_media_player_set_pause(player, 1);
}

void TVlcPlayer::Resume() {
  commands << QStringLiteral("Resume");
  libvlc_media_player_set_pause(player, 0);
}

// frame is not cleared, so the last picture stays painted and can still be saved by Snapshot after
// a stop.
void TVlcPlayer::Stop() {
  commands << QStringLiteral("Stop");
  libvlc_media_player_stop(player);
}

bool TVlcPlayer::Snapshot(const QString &fileName) {
  commands << QStringLiteral("Snapshot");
  // libvlc's own snapshot is always a PNG file, whatever its name: the JPEG is written from the
  // last frame, which is the picture shown.
  const QImage shown = Frame();
  // False until a first picture has been displayed, and when the file cannot be written.
  return !shown.isNull() && shown.save(fileName, "JPG");
}

// Takes effect only before the first player is made, since the library instance reads the
// arguments once.
void TVlcPlayer::SetLibraryArguments(const QStringList &arguments) {
  LibraryArguments() = arguments;
}

TPlayerFactory SetPlayerFactory(TPlayerFactory factory) {
  TPlayerFactory old = std::move(Factory());
  // An empty factory restores the default one, so MakePlayer always has something to call.
  Factory() = factory ? std::move(factory) : [] { return std::make_unique<TVlcPlayer>(); };
  return old;
}

std::unique_ptr<TVlcPlayer> MakePlayer() {
  return Factory()();
}

void ApplyPlayerCode(TVlcPlayer &player, int code, const QString &media, const QString &snapshotFolder,
                     const QDateTime &now) {
  if (code == player.OldCtrl)
    return;
  // Stored before the command runs: if it throws, the same code is not tried again until another
  // code has come between.
  player.OldCtrl = code;
  switch (code) {
  case 0:
    if (player.IsPlay() && !player.IsPause())
      player.Pause();
    break;
  case 1:
    // Paused playback goes on where it stood; media is opened only when nothing is playing, so a
    // new media name alone does not switch a running player.
    if (player.IsPause())
      player.Resume();
    else if (!player.IsPlay())
      player.Play(media);
    break;
  case 2:
    player.Stop();
    player.Play(media);
    break;
  case 3:
    // Two pictures within one second share a name: the second replaces the first.
    {
      const QString file =
          QDir(snapshotFolder)
              .filePath(now.toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".jpg"));
      if (!QDir().mkpath(snapshotFolder) || !player.Snapshot(file))
        throw std::runtime_error(QStringLiteral("A pillanatkép nem írható: %1").arg(file).toStdString());
      break;
    }
  default:
    break;
  }
}

} // namespace tarvindo
