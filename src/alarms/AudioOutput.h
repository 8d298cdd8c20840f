// The sound output of the station: 16-bit PCM played on the default audio device through Qt
// Multimedia's QAudioSink. The beep tones, the sound files and the speech of calls all play through
// it, each play on a named channel ("Beep", "MediaPlayer", ...). A station without a sound device
// runs on silent: the output says so once through the error channel and every play fails.
#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QBuffer;
class QIODevice;

namespace tarvindo {

class TErrorChannel;

// Where the samples of one play go: the device, or in tests a file. It takes them from its source
// at the pace they are heard.
class IAudioSink {
 public:
  virtual ~IAudioSink() = default;
  // Starts taking the samples of 'source' (in TAudioOutput::PcmFormat); 'source' outlives the
  // sink. False, with the reason in 'error', when the play cannot start.
  virtual bool Start(QIODevice &source, QString &error) = 0;
  // Ends the play at once; Drained is not called after it.
  virtual void Stop() = 0;

  // Called once when the source is used up and its samples have been played.
  std::function<void()> Drained;
};

// Makes the sink of one play on 'channel'; nullptr, with the reason in 'error', when there is no
// output to play on.
using TAudioSinkFactory = std::function<std::unique_ptr<IAudioSink>(const QString &channel, QString &error)>;

// One play: it sounds while the object lives, until its samples are used up or Stop.
class TAudioPlay {
 public:
  TAudioPlay(QByteArray pcm, std::unique_ptr<IAudioSink> sink);
  ~TAudioPlay();
  TAudioPlay(const TAudioPlay &) = delete;
  TAudioPlay &operator=(const TAudioPlay &) = delete;

  bool Start(QString &error);
  void Stop();
  bool Playing() const { return playing; }
  // The samples taken so far, in milliseconds.
  qint64 PositionMs() const;

  // Called after the last sample has been played, from the event loop, never inside Start or
  // Stop: the handler may destroy the play.
  std::function<void()> Finished;

 private:
  QByteArray pcm;
  std::unique_ptr<QBuffer> source;
  std::unique_ptr<IAudioSink> sink;
  // Expires with the play: a queued call of Finished that finds it gone does nothing.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  bool playing = false;
};

class TAudioOutput {
 public:
  explicit TAudioOutput(TErrorChannel &errors);
  ~TAudioOutput();

  // The form of every sample played: 44100 Hz, one channel, signed 16 bits.
  static QAudioFormat PcmFormat();
  static qint64 BytesOfMs(qint64 ms);
  static qint64 MsOfBytes(qint64 bytes);

  // The sinks of the plays; the default device's unless replaced (tests record into files).
  void SetSinkFactory(TAudioSinkFactory factory);

  // Starts playing 'pcm' on 'channel'. nullptr when the play cannot start: the reason is reported
  // through the error channel the first time it comes up, so a station without sound output says
  // so once and runs on silent. Never raises.
  std::unique_ptr<TAudioPlay> Play(const QString &channel, const QByteArray &pcm);
  // Whether a play on 'channel' has an output to go to, asked before it is needed (a call is not
  // dialled when its speech would not sound); false with the reason in 'error'. Reports nothing.
  bool CanPlay(const QString &channel, QString &error);

 private:
  void ReportOnce(const QString &text);

  TErrorChannel &errors;
  TAudioSinkFactory factory;
  QSet<QString> reported;
};

} // namespace tarvindo
