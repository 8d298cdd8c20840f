#include "MediaPlayer.h"

#include "AudioOutput.h"
#include "ErrorLog.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QFileInfo>
#include <QUrl>

namespace tarvindo {

TMediaPlayer::TMediaPlayer(QString name, TAudioOutput &output, TErrorChannel &errors)
    : name(std::move(name)), output(output), errors(errors) {}

TMediaPlayer::~TMediaPlayer() {
  play.reset();
  decoder.reset();
}

void TMediaPlayer::Open() {
  Close();
  // GStreamer's decoder opens no relative path.
  path = QFileInfo(FileName).absoluteFilePath();
  decoder = std::make_unique<QAudioDecoder>();
  decoder->setAudioFormat(TAudioOutput::PcmFormat());
  QObject::connect(decoder.get(), &QAudioDecoder::bufferReady, decoder.get(), [this] { BufferReady(); });
  QObject::connect(decoder.get(), &QAudioDecoder::finished, decoder.get(), [this] { Decoded(); });
  QObject::connect(decoder.get(), qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), decoder.get(),
                   [this](QAudioDecoder::Error) { DecodeFailed(QString()); });
  mode = TMode::Stopped;
  decoder->setSource(QUrl::fromLocalFile(path));
  decoder->start();
}

void TMediaPlayer::Close() {
  Stop();
  ForgetDecoder(false);
  pcm.clear();
  decoded = false;
  length = position = 0;
  mode = TMode::NotReady;
}

bool TMediaPlayer::Play() {
  if (mode == TMode::NotReady)
    return false;
  Stop();
  position = 0;
  if (!decoded) {
    playPending = true;
    mode = TMode::Playing;
    return true;
  }
  return StartPlay();
}

void TMediaPlayer::Stop() {
  if (mode != TMode::Playing)
    return;
  if (play)
    position = play->PositionMs();
  play.reset();
  playPending = false;
  mode = TMode::Stopped;
  if (Notify) {
    Notify = false;
    notifyValue = TNotifyValue::Aborted;
  }
}

qint64 TMediaPlayer::Position() const {
  return play ? play->PositionMs() : position;
}

bool TMediaPlayer::StartPlay() {
  play = output.Play(name, pcm);
  if (!play) {
    mode = TMode::Stopped;
    return false;
  }
  play->Finished = [this] { PlayEnded(); };
  mode = TMode::Playing;
  return true;
}

void TMediaPlayer::PlayEnded() {
  play.reset();
  position = length;
  mode = TMode::Stopped;
  if (!Notify)
    return;
  Notify = false;
  notifyValue = TNotifyValue::Successful;
  if (OnNotify)
    OnNotify();
}

void TMediaPlayer::BufferReady() {
  const QAudioBuffer buffer = decoder->read();
  if (!buffer.isValid())
    return;
  if (buffer.format() != TAudioOutput::PcmFormat()) {
    // A decoder that ignores the asked format: nothing would play as it sounds.
    decoder->stop();
    DecodeFailed(QStringLiteral("a dekódoló más formában adta"));
    return;
  }
  pcm.append(buffer.constData<char>(), buffer.byteCount());
}

void TMediaPlayer::Decoded() {
  if (pcm.isEmpty()) {
    // Nothing to hear: a play would end at once, and a repeat until acknowledgement would spin.
    DecodeFailed(QStringLiteral("nincs benne hang"));
    return;
  }
  ForgetDecoder(true);
  decoded = true;
  length = TAudioOutput::MsOfBytes(pcm.size());
  if (playPending) {
    playPending = false;
    StartPlay();
  }
}

void TMediaPlayer::DecodeFailed(const QString &why) {
  const QString reason = !why.isEmpty() ? why : decoder ? decoder->errorString() : QString();
  errors.WErrorInfo(QStringLiteral("A hangfájl nem játszható le: ") + path +
                    (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')')));
  ForgetDecoder(true);
  pcm.clear();
  playPending = false;
  if (Notify) {
    Notify = false;
    notifyValue = TNotifyValue::Failure;
  }
  mode = TMode::NotReady;
}

void TMediaPlayer::ForgetDecoder(bool inItsSignal) {
  if (!decoder)
    return;
  decoder->disconnect();
  if (inItsSignal)
    decoder.release()->deleteLater();
  else
    decoder.reset();
}

} // namespace tarvindo
