// The sound output of the tests, in place of a device: each channel of the output ("Beep",
// "MediaPlayer", ...) writes a WAV file of its own into a folder, taking the samples at the pace a
// device plays them and writing silence where nothing plays, all from the recorder's start on; so
// a tone stopped after 800 ms leaves 800 ms in the file, and a gap between two tones shows as
// silence. Plays that overlap on one channel are mixed, so a tone left sounding shows too.
// sox measures slices of the files; Sounding finds where a file sounds.
#pragma once

#include "AudioOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace tarvindo::test {

class TWavRecorder {
  class TSink;
  struct TChannel {
    QFile file;
    qint64 frames = 0;
    std::vector<TSink *> sinks;
  };

  class TSink : public IAudioSink {
   public:
    TSink(TWavRecorder &recorder, TChannel &channel) : recorder(recorder), channel(channel) {}
    ~TSink() override { Stop(); }
    bool Start(QIODevice &s, QString &) override {
      recorder.Advance(channel);
      source = &s;
      channel.sinks.push_back(this);
      return true;
    }
    void Stop() override {
      if (!source)
        return;
      recorder.Advance(channel);
      Detach();
    }
    void Detach() {
      source = nullptr;
      std::erase(channel.sinks, this);
    }
    QIODevice *source = nullptr;

   private:
    TWavRecorder &recorder;
    TChannel &channel;
  };

 public:
  static constexpr int Rate = 44100;
  static constexpr int HeaderBytes = 44;

  explicit TWavRecorder(const QString &dir) : dir(dir) {
    QDir().mkpath(dir);
    clock.start();
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &tick, [this] {
      for (auto &[name, channel] : channels)
        Advance(*channel);
    });
    tick.start();
  }
  ~TWavRecorder() { Finish(); }

  // The sinks of an output that records into this recorder.
  TAudioSinkFactory Factory() {
    return [this](const QString &name, QString &) -> std::unique_ptr<IAudioSink> {
      return std::make_unique<TSink>(*this, ChannelOf(name));
    };
  }
  // Seconds since the recorder started: where a moment of the test lies in the files.
  double Seconds() const { return double(clock.nsecsElapsed()) / 1e9; }
  QString Path(const QString &channel) const {
    return dir + QLatin1Char('/') + channel + QStringLiteral(".wav");
  }
  bool HasChannel(const QString &channel) const { return channels.count(channel) != 0; }

  // Writes every channel up to now and completes the files; nothing is recorded after it.
  void Finish() {
    if (finished)
      return;
    for (auto &[name, channel] : channels) {
      Advance(*channel);
      const qint64 data = channel->frames * 2;
      uchar header[HeaderBytes];
      WriteHeader(header, data);
      channel->file.seek(0);
      channel->file.write(reinterpret_cast<const char *>(header), HeaderBytes);
      channel->file.close();
      for (TSink *sink : std::vector<TSink *>(channel->sinks))
        sink->Detach();
    }
    tick.stop();
    finished = true;
  }

 private:
  TChannel &ChannelOf(const QString &name) {
    auto it = channels.find(name);
    if (it != channels.end())
      return *it->second;
    auto channel = std::make_unique<TChannel>();
    channel->file.setFileName(Path(name));
    if (!channel->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      qFatal("cannot write %s", qPrintable(Path(name)));
    uchar header[HeaderBytes];
    WriteHeader(header, 0);
    channel->file.write(reinterpret_cast<const char *>(header), HeaderBytes);
    return *channels.emplace(name, std::move(channel)).first->second;
  }

  // The samples due by now: each play's source read for them and mixed, silence where none plays.
  // A source used up is let go and its sink told, after the samples are written.
  void Advance(TChannel &channel) {
    if (finished)
      return;
    const qint64 due = clock.nsecsElapsed() * Rate / 1000000000 - channel.frames;
    if (due <= 0)
      return;
    std::vector<qint32> mix(std::size_t(due), 0);
    std::vector<TSink *> drained;
    QByteArray chunk;
    for (TSink *sink : channel.sinks) {
      chunk = sink->source->read(due * 2);
      const auto *p = reinterpret_cast<const uchar *>(chunk.constData());
      for (qint64 i = 0; i < chunk.size() / 2; ++i)
        mix[std::size_t(i)] += qFromLittleEndian<qint16>(p + 2 * i);
      if (chunk.size() < due * 2 && sink->source->atEnd())
        drained.push_back(sink);
    }
    QByteArray out(due * 2, Qt::Uninitialized);
    auto *o = reinterpret_cast<uchar *>(out.data());
    for (qint64 i = 0; i < due; ++i)
      qToLittleEndian(qint16(std::clamp(mix[std::size_t(i)], -32768, 32767)), o + 2 * i);
    channel.file.write(out);
    channel.frames += due;
    for (TSink *sink : drained) {
      sink->Detach();
      if (sink->Drained)
        sink->Drained();
    }
  }

  static void WriteHeader(uchar *h, qint64 dataBytes) {
    const auto tag = [&](int at, const char *four) { std::memcpy(h + at, four, 4); };
    tag(0, "RIFF");
    qToLittleEndian(quint32(36 + dataBytes), h + 4);
    tag(8, "WAVE");
    tag(12, "fmt ");
    qToLittleEndian(quint32(16), h + 16);
    qToLittleEndian(quint16(1), h + 20); // PCM
    qToLittleEndian(quint16(1), h + 22); // mono
    qToLittleEndian(quint32(Rate), h + 24);
    qToLittleEndian(quint32(Rate * 2), h + 28);
    qToLittleEndian(quint16(2), h + 32);
    qToLittleEndian(quint16(16), h + 34);
    tag(36, "data");
    qToLittleEndian(quint32(dataBytes), h + 40);
  }

  QString dir;
  QElapsedTimer clock;
  QTimer tick;
  std::map<QString, std::unique_ptr<TChannel>> channels;
  bool finished = false;
};

// What sox says of a slice of a sound file.
struct TSoxStat {
  double Length = 0;
  double Rms = 0;
  double Frequency = 0;
};

// `sox file -n trim start length stat`.
inline TSoxStat SoxStat(const QString &file, double start, double length) {
  QProcess sox;
  sox.start(QStringLiteral("sox"),
            {file, QStringLiteral("-n"), QStringLiteral("trim"), QString::number(start, 'f', 3),
             QString::number(length, 'f', 3), QStringLiteral("stat")});
  if (!sox.waitForFinished(30000) || sox.exitCode() != 0)
    qWarning("sox failed on %s: %s", qPrintable(file), sox.readAllStandardError().constData());
  const QString out = QString::fromLocal8Bit(sox.readAllStandardError());
  const auto value = [&](const char *label) {
    const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s*(\\S+)"));
    const QRegularExpressionMatch m = re.match(out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
  };
  return {value("Length \\(seconds\\)"), value("RMS\\s+amplitude"), value("Rough\\s+frequency")};
}

// Makes a sound file with sox: 'seconds' of a sine of 'hz' Hz, its kind by the file's extension.
inline bool MakeTone(const QString &file, double seconds, int hz) {
  return QProcess::execute(QStringLiteral("sox"),
                           {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), file,
                            QStringLiteral("synth"), QString::number(seconds), QStringLiteral("sine"),
                            QString::number(hz)}) == 0;
}

// Where a recorded file sounds: spans [from, to) in seconds, of 5 ms windows louder than a quiet
// floor; gaps shorter than 'bridge' seconds (a sound that starts again at once) are joined.
inline QList<QPair<double, double>> Sounding(const QString &file, double bridge = 0.03) {
  QFile f(file);
  QList<QPair<double, double>> spans;
  if (!f.open(QIODevice::ReadOnly))
    return spans;
  const QByteArray all = f.readAll().mid(TWavRecorder::HeaderBytes);
  const auto *p = reinterpret_cast<const uchar *>(all.constData());
  const qint64 frames = all.size() / 2;
  constexpr qint64 window = TWavRecorder::Rate / 200;
  for (qint64 at = 0; at + window <= frames; at += window) {
    double sum = 0;
    for (qint64 i = at; i < at + window; ++i) {
      const double v = qFromLittleEndian<qint16>(p + 2 * i) / 32768.0;
      sum += v * v;
    }
    if (std::sqrt(sum / window) < 0.05)
      continue;
    const double from = double(at) / TWavRecorder::Rate;
    const double to = double(at + window) / TWavRecorder::Rate;
    if (!spans.isEmpty() && from - spans.last().second <= bridge)
      spans.last().second = to;
    else
      spans.append({from, to});
  }
  return spans;
}

} // namespace tarvindo::test
