#include "AudioOutput.h"

#include "ErrorLog.h"
#include "ExceptionText.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>

namespace tarvindo {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kBytesPerFrame = 2;

QString SinkErrorText(QAudio::Error error) {
  switch (error) {
  case QAudio::OpenError:
    return QStringLiteral("a hangeszköz nem nyitható meg");
  case QAudio::IOError:
    return QStringLiteral("a hangeszköz írása nem sikerült");
  case QAudio::UnderrunError:
    return QStringLiteral("a hangeszköz kifogyott az adatból");
  case QAudio::FatalError:
    return QStringLiteral("a hangeszköz nem használható");
  case QAudio::NoError:
    break;
  }
  return QStringLiteral("a lejátszás nem indult el");
}

// A play on the default device.
class TDeviceSink : public IAudioSink {
 public:
  explicit TDeviceSink(const QAudioDevice &device) : sink(device, TAudioOutput::PcmFormat()) {
    tail.setSingleShot(true);
    QObject::connect(&tail, &QTimer::timeout, &tail, [this] {
      if (Drained)
        Drained();
    });
    QObject::connect(&sink, &QAudioSink::stateChanged, &sink, [this](QAudio::State state) {
      if (state != QAudio::IdleState || !source || !source->atEnd() || ended)
        return;
      // The source is used up, but the device still holds what it took last: the play ends
      // once that has sounded, else the next play would cut it off.
      ended = true;
      const qint64 held = std::max<qint64>(0, sink.bufferSize() - sink.bytesFree());
      tail.start(int(TAudioOutput::MsOfBytes(held)));
    });
  }
  ~TDeviceSink() override { Stop(); }

  bool Start(QIODevice &s, QString &error) override {
    source = &s;
    sink.start(&s);
    if (sink.error() != QAudio::NoError || sink.state() == QAudio::StoppedState) {
      error = SinkErrorText(sink.error());
      ended = true;
      return false;
    }
    return true;
  }
  void Stop() override {
    ended = true;
    tail.stop();
    sink.stop();
  }

 private:
  QAudioSink sink;
  QTimer tail;
  QIODevice *source = nullptr;
  bool ended = false;
};

std::unique_ptr<IAudioSink> DefaultDeviceSink(const QString &, QString &error) {
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) {
    error = QStringLiteral("nincs hangeszköz, a hangok nem szólnak");
    return nullptr;
  }
  if (!device.isFormatSupported(TAudioOutput::PcmFormat())) {
    error = QStringLiteral("a hangeszköz nem játssza a 44100 Hz-es 16 bites hangot (") +
            device.description() + QLatin1Char(')');
    return nullptr;
  }
  return std::make_unique<TDeviceSink>(device);
}

} // namespace

// --- One play ------------------------------------------------------------------------------------------

TAudioPlay::TAudioPlay(QByteArray p, std::unique_ptr<IAudioSink> s)
    : pcm(std::move(p)), source(std::make_unique<QBuffer>(&pcm)), sink(std::move(s)) {
  source->open(QIODevice::ReadOnly);
  sink->Drained = [this] {
    if (!playing)
      return;
    playing = false;
    QTimer::singleShot(0, [this, alive = std::weak_ptr<bool>(alive)] {
      if (alive.expired() || !Finished)
        return;
      // The handler may destroy this play: it runs from a copy and nothing of the play is
      // touched after it.
      const std::function<void()> finished = Finished;
      finished();
    });
  };
}

TAudioPlay::~TAudioPlay() {
  Stop();
  // The sink reads the source until it stops.
  sink.reset();
}

bool TAudioPlay::Start(QString &error) {
  playing = sink->Start(*source, error);
  return playing;
}

void TAudioPlay::Stop() {
  if (!playing)
    return;
  playing = false;
  sink->Stop();
}

qint64 TAudioPlay::PositionMs() const {
  return TAudioOutput::MsOfBytes(source->pos());
}

// --- The output ----------------------------------------------------------------------------------------

TAudioOutput::TAudioOutput(TErrorChannel &errors) : errors(errors), factory(DefaultDeviceSink) {}

TAudioOutput::~TAudioOutput() = default;

QAudioFormat TAudioOutput::PcmFormat() {
  QAudioFormat f;
  f.setSampleRate(kSampleRate);
  f.setChannelCount(1);
  f.setSampleFormat(QAudioFormat::Int16);
  return f;
}

qint64 TAudioOutput::BytesOfMs(qint64 ms) {
  return ms * kSampleRate / 1000 * kBytesPerFrame;
}

qint64 TAudioOutput::MsOfBytes(qint64 bytes) {
  return bytes / kBytesPerFrame * 1000 / kSampleRate;
}

void TAudioOutput::SetSinkFactory(TAudioSinkFactory f) {
  factory = f ? std::move(f) : TAudioSinkFactory(DefaultDeviceSink);
}

std::unique_ptr<TAudioPlay> TAudioOutput::Play(const QString &channel, const QByteArray &pcm) {
  QString error;
  try {
    std::unique_ptr<IAudioSink> sink = factory(channel, error);
    if (sink) {
      auto play = std::make_unique<TAudioPlay>(pcm, std::move(sink));
      if (play->Start(error))
        return play;
    }
  } catch (...) {
    error = CurrentExceptionText();
  }
  ReportOnce(QStringLiteral("Hangkimenet: ") + error);
  return nullptr;
}

bool TAudioOutput::CanPlay(const QString &channel, QString &error) {
  try {
    if (factory(channel, error))
      return true;
  } catch (...) {
    error = CurrentExceptionText();
  }
  if (error.isEmpty())
    error = QStringLiteral("a lejátszás nem indult el");
  return false;
}

void TAudioOutput::ReportOnce(const QString &text) {
  if (reported.contains(text))
    return;
  reported.insert(text);
  errors.WErrorInfo(text);
}

} // namespace tarvindo
