// A hidden player of one sound file, as the alarm sounds use it: a file name, open and close, play
// and stop, its mode, and a notification at the end of a play when one is asked for. The file is
// decoded with QAudioDecoder when opened and played through the sound output on a channel named
// after the player.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QAudioDecoder;

namespace tarvindo {

class TAudioOutput;
class TAudioPlay;
class TErrorChannel;

class TMediaPlayer {
 public:
  enum class TMode { NotReady, Stopped, Playing };
  enum class TNotifyValue { Successful, Aborted, Failure };

  // 'name' is the channel of the output it plays on.
  TMediaPlayer(QString name, TAudioOutput &output, TErrorChannel &errors);
  ~TMediaPlayer();
  TMediaPlayer(const TMediaPlayer &) = delete;
  TMediaPlayer &operator=(const TMediaPlayer &) = delete;

  const QString &Name() const { return name; }

  // Opens FileName, taken from the current folder when relative: the decoding starts and a Play
  // meanwhile waits for it. A file that does not decode is reported through the error channel and
  // leaves the player not ready.
  void Open();
  // Stops and forgets the file.
  void Close();
  // Plays the file from its beginning; false when it is not open or no output plays it (the
  // output has reported why).
  bool Play();
  // Ends a play at once. A play stopped this way never notifies.
  void Stop();

  TMode Mode() const { return mode; }
  // Where the last play stands and how long the file is, in milliseconds; equal after a play that
  // ran to its end.
  qint64 Position() const;
  qint64 Length() const { return length; }
  // The outcome of the play that Notify was last asked for.
  TNotifyValue NotifyValue() const { return notifyValue; }

  QString FileName;
  bool Enabled = true;
  // A play that runs to its end calls OnNotify; the request is spent by it, or by a stop.
  bool Notify = false;
  std::function<void()> OnNotify;

 private:
  void BufferReady();
  void Decoded();
  // Reports the file as not playable, for 'why' or the decoder's error.
  void DecodeFailed(const QString &why);
  bool StartPlay();
  void PlayEnded();
  // Drops the decoder; one whose own signal is running is deleted once back in the event loop.
  void ForgetDecoder(bool inItsSignal);

  QString name;
  TAudioOutput &output;
  TErrorChannel &errors;
  std::unique_ptr<QAudioDecoder> decoder;
  QString path;
  QByteArray pcm;
  bool decoded = false;
  bool playPending = false;
  std::unique_ptr<TAudioPlay> play;
  TMode mode = TMode::NotReady;
  qint64 length = 0;
  qint64 position = 0;
  TNotifyValue notifyValue = TNotifyValue::Successful;
};

} // namespace tarvindo
