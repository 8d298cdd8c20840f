#include "WindowsBeep.h"

#include "AudioOutput.h"

#include <QtEndian>

#include <cmath>
#include <numbers>

namespace tarvindo {

namespace {

// Half of full scale: loud enough to be heard over a plant, without clipping in a mix.
constexpr double kAmplitude = 16383.0;

} // namespace

const QString TWindowsBeep::Channel = QStringLiteral("Beep");

TWindowsBeep::TWindowsBeep(TAudioOutput &output) : output(output) {}

TWindowsBeep::~TWindowsBeep() = default;

int TWindowsBeep::StartBeepTone(int frequency) {
  StopBeepTone();
  if (frequency < MinFrequency || frequency > MaxFrequency)
    return E_FAIL;
  handle = output.Play(Channel, Tone(frequency));
  return handle ? 0 : E_FAIL;
}

bool TWindowsBeep::StopBeepTone() {
  if (!handle)
    return false;
  handle.reset();
  return true;
}

const QByteArray &TWindowsBeep::Tone(int frequency) {
  auto it = tones.find(frequency);
  if (it != tones.end())
    return *it;
  const int rate = TAudioOutput::PcmFormat().sampleRate();
  const qint64 bytes = TAudioOutput::BytesOfMs(ToneMs);
  QByteArray pcm(bytes, Qt::Uninitialized);
  auto *out = reinterpret_cast<uchar *>(pcm.data());
  const double step = 2.0 * std::numbers::pi * frequency / rate;
  for (qint64 i = 0; i < bytes / 2; ++i)
    qToLittleEndian(qint16(std::lround(kAmplitude * std::sin(step * double(i)))), out + 2 * i);
  return *tones.insert(frequency, std::move(pcm));
}

} // namespace tarvindo
