// The video player of map pages over libvlc. Frames come from libvlc's video callbacks and are
// painted by the widget itself, so playback shows on every platform plugin, offscreen included.
#pragma once

#include <QImage>
#include <QMutex>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace tarvindo {

class TVlcPlayer : public QWidget {
  Q_OBJECT

 public:
  // Throws std::runtime_error with libvlc's message when the library or the player cannot be
  // made.
  explicit TVlcPlayer(QWidget *parent = nullptr);
  ~TVlcPlayer() override;

  // The last control code the per-cycle evaluation acted upon.
  int OldCtrl = 0;

  bool IsPlay() const;
  bool IsPause() const;
  // Plays a file path or an address ("scheme://...") with the default audio output.
  void Play(const QString &media);
  void Pause();
  void Resume();
  void Stop();
  // Writes the picture shown as JPEG; false when there is none yet or it cannot be written.
  bool Snapshot(const QString &fileName);

  // The commands given, in order ("Play", "Pause", "Resume", "Stop", "Snapshot"), for the
  // diagnostics of a page.
  QStringList Commands() const { return commands; }
  // The last frame drawn (null before the first).
  QImage Frame() const;

  // Arguments for the library, taken when the first player is made (a still picture's duration,
  // for instance).
  static void SetLibraryArguments(const QStringList &arguments);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  static unsigned Format(void **opaque, char *chroma, unsigned *width, unsigned *height, unsigned *pitches,
                         unsigned *lines);
  static void *Lock(void *opaque, void **planes);
  static void Unlock(void *opaque, void *picture, void *const *planes);
  static void Display(void *opaque, void *picture);

  libvlc_media_player_t *player = nullptr;
  mutable QMutex frameLock;
  // Written by libvlc's thread into 'buffer', copied to 'frame' under the lock.
  QImage buffer;
  QImage frame;
  QStringList commands;
};

// Makes a player; throws when it cannot.
using TPlayerFactory = std::function<std::unique_ptr<TVlcPlayer>()>;
// Replaces the maker of players (nullptr: the default one); returns the one it replaced.
TPlayerFactory SetPlayerFactory(TPlayerFactory factory);
std::unique_ptr<TVlcPlayer> MakePlayer();

// The player's control code of one cycle: acts only when it differs from OldCtrl. 0 pauses a
// playing player; 1 resumes a paused one or plays 'media'; 2 plays 'media' from its start; 3
// writes the current picture into 'snapshotFolder' (made when missing) as yyyyMMddhhmmss.jpg of
// 'now'. Other codes are only stored. Throws when the picture cannot be written.
void ApplyPlayerCode(TVlcPlayer &player, int code, const QString &media, const QString &snapshotFolder,
                     const QDateTime &now);

} // namespace tarvindo
