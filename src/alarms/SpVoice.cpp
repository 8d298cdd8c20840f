#include "SpVoice.h"

#include "AudioOutput.h"

#include <espeak-ng/espeak_ng.h>

#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tarvindo {

namespace {

constexpr int kNormalWpm = espeakRATE_NORMAL;
constexpr int kSlowestWpm = espeakRATE_MINIMUM;
constexpr int kFastestWpm = espeakRATE_MAXIMUM;

// The samples of the synthesis under way; the synthesiser hands them over chunk by chunk.
std::vector<short> *collected = nullptr;

int CollectSamples(short *samples, int count, espeak_EVENT *) {
  if (collected && samples && count > 0)
    collected->insert(collected->end(), samples, samples + count);
  return 0;
}

std::string StatusText(espeak_ng_STATUS status) {
  char text[512] = {};
  espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
  return text;
}

[[noreturn]] void Fail(const QString &what, espeak_ng_STATUS status) {
  throw std::runtime_error((what + QString::fromLocal8Bit(StatusText(status).c_str())).toStdString());
}

// Starts the synthesiser once per process, in its synchronous mode with the samples collected;
// throws when it did not start, each time it is asked.
void Engine() {
  static const espeak_ng_STATUS started = [] {
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK)
      status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status == ENS_OK)
      espeak_SetSynthCallback(CollectSamples);
    return status;
  }();
  if (started != ENS_OK)
    Fail(QStringLiteral("A beszéd szintetizátor nem indul: "), started);
}

// The file name of a voice's identifier ("!v/f3" is "f3").
QByteArray BaseName(const char *identifier) {
  const QByteArray id(identifier ? identifier : "");
  return id.mid(id.lastIndexOf('/') + 1);
}

// 'pcm' (16-bit mono at 'rate' Hz) at the output's rate, interpolated linearly.
QByteArray Resampled(const std::vector<short> &pcm, int rate) {
  const int outRate = TAudioOutput::PcmFormat().sampleRate();
  if (pcm.empty() || rate <= 0)
    return {};
  const qint64 frames = qint64(pcm.size()) * outRate / rate;
  QByteArray out(frames * 2, Qt::Uninitialized);
  auto *o = reinterpret_cast<uchar *>(out.data());
  for (qint64 i = 0; i < frames; ++i) {
    const double at = double(i) * rate / outRate;
    const auto k = std::size_t(at);
    const double next = k + 1 < pcm.size() ? pcm[k + 1] : pcm[k];
    const double v = pcm[k] + (next - pcm[k]) * (at - double(k));
    qToLittleEndian(qint16(std::lround(v)), o + 2 * i);
  }
  return out;
}

} // namespace

const QString TSpVoice::Channel = QStringLiteral("SpVoice");

TSpVoice::TSpVoice(TAudioOutput &audio, QObject *parent) : QObject(parent), audio(audio) {
  setObjectName(QStringLiteral("SpVoice"));
}

TSpVoice::~TSpVoice() {
  for (QThread *thread : syntheses) {
    thread->disconnect(this);
    thread->wait();
    delete thread;
  }
}

int TSpVoice::RateWpm(int rate) {
  rate = std::clamp(rate, -10, 10);
  const double end = rate < 0 ? kSlowestWpm : kFastestWpm;
  return int(std::lround(kNormalWpm * std::pow(end / kNormalWpm, std::abs(rate) / 10.0)));
}

int TSpVoice::PitchValue(int pitch) {
  return 50 + std::clamp(pitch, -10, 10) * 5;
}

int TSpVoice::VolumeValue(int volume) {
  return std::clamp(volume, 0, 100);
}

QStringList TSpVoice::GetVoices() {
  names.clear();
  listed.clear();
  try {
    Engine();
  } catch (...) {
    emit VoicesChanged();
    throw;
  }
  QStringList out;
  const auto add = [&](const QString &description, const QByteArray &name) {
    if (names.count(description))
      return;
    out << description;
    names[description] = name;
  };
  QList<QByteArray> variants;
  espeak_VOICE variantSpec{};
  variantSpec.languages = "variant";
  for (const espeak_VOICE **v = espeak_ListVoices(&variantSpec); v && *v; ++v)
    variants << BaseName((*v)->identifier);
  for (const espeak_VOICE **v = espeak_ListVoices(nullptr); v && *v; ++v) {
    // The languages start with a priority byte.
    if (!(*v)->languages || !(*v)->languages[0])
      continue;
    const QByteArray language((*v)->languages + 1);
    if (language.isEmpty() || language == "variant")
      continue;
    const QString description = QStringLiteral("eSpeak-") + QString::fromUtf8(language).toUpper();
    add(description, language);
    if (language != "hu")
      continue;
    for (const QByteArray &variant : variants)
      add(description + QLatin1Char('+') + QString::fromUtf8(variant).toUpper(), language + '+' + variant);
  }
  listed = out;
  emit VoicesChanged();
  return out;
}

void TSpVoice::SetVoice(const QString &description) {
  if (description.isEmpty()) {
    voice.clear();
    voiceName.clear();
    emit VoicesChanged();
    return;
  }
  if (names.empty())
    GetVoices();
  const auto it = names.find(description);
  if (it == names.end())
    throw std::runtime_error(("Nincs ilyen beszéd hang: " + description).toStdString());
  voice = description;
  voiceName = it->second;
  emit VoicesChanged();
}

namespace {

QByteArray SynthesizeWith(const QByteArray &voiceName, const QString &voice, const QString &text,
                          const TSpeechParams &params) {
  if (voiceName.isEmpty())
    throw std::runtime_error("Nincs kiválasztott beszéd hang.");
  // The synthesiser's state and its sample callback are the process's.
  static std::mutex one;
  const std::lock_guard<std::mutex> lock(one);
  Engine();
  espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voiceName.constData());
  if (status != ENS_OK)
    Fail(QStringLiteral("A beszéd hang nem állítható be (") + voice + QStringLiteral("): "), status);
  espeak_ng_SetParameter(espeakRATE, TSpVoice::RateWpm(params.Rate), 0);
  espeak_ng_SetParameter(espeakVOLUME, TSpVoice::VolumeValue(params.Volume), 0);
  espeak_ng_SetParameter(espeakPITCH, TSpVoice::PitchValue(params.Pitch), 0);
  std::vector<short> samples;
  collected = &samples;
  const QByteArray utf8 = text.toUtf8();
  // Plain text: no markup flag, so every character is read as written.
  status = espeak_ng_Synthesize(utf8.constData(), std::size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                espeakCHARS_UTF8, nullptr, nullptr);
  collected = nullptr;
  if (status != ENS_OK)
    Fail(QStringLiteral("A beszéd szintetizátor hibája: "), status);
  return Resampled(samples, espeak_ng_GetSampleRate());
}

} // namespace

QByteArray TSpVoice::Synthesize(const QString &text, const TSpeechParams &params) {
  return SynthesizeWith(voiceName, voice, text, params);
}

QByteArray TSpVoice::Prepare(const QString &text, const TSpeechParams &params) {
  QString error;
  if (!audio.CanPlay(Channel, error))
    throw std::runtime_error(("a hangkimenet nem szól: " + error).toStdString());
  QByteArray pcm = Synthesize(text, params);
  if (pcm.isEmpty())
    throw std::runtime_error("a beszéd szintetizátor nem adott hangot.");
  return pcm;
}

void TSpVoice::PrepareBeside(const QString &text, const TSpeechParams &params,
                             std::function<void(const QByteArray &, const QString &)> done) {
  QString error;
  if (!audio.CanPlay(Channel, error)) {
    QTimer::singleShot(0, this, [done = std::move(done), error] {
      done({}, QStringLiteral("a hangkimenet nem szól: ") + error);
    });
    return;
  }
  struct TResult {
    QByteArray pcm;
    QString error;
  };
  auto result = std::make_shared<TResult>();
  QThread *thread = QThread::create([result, name = voiceName, description = voice, text, params] {
    try {
      result->pcm = SynthesizeWith(name, description, text, params);
      if (result->pcm.isEmpty())
        result->error = QStringLiteral("a beszéd szintetizátor nem adott hangot.");
    } catch (const std::exception &e) {
      result->error = QString::fromUtf8(e.what());
    } catch (...) {
      result->error = QStringLiteral("a beszéd szintetizátor ismeretlen hibája");
    }
  });
  syntheses.push_back(thread);
  connect(thread, &QThread::finished, this, [this, thread, result, done = std::move(done)] {
    syntheses.erase(std::remove(syntheses.begin(), syntheses.end(), thread), syntheses.end());
    thread->deleteLater();
    done(result->error.isEmpty() ? result->pcm : QByteArray(), result->error);
  });
  thread->start();
}

void TSpVoice::Speak(const QString &text, const TSpeechParams &params) {
  Skip();
  SpeakSamples(Synthesize(text, params));
}

void TSpVoice::SpeakSamples(const QByteArray &pcm) {
  Skip();
  play = audio.Play(Channel, pcm);
  if (!play)
    throw std::runtime_error("A beszéd nem játszható le: a hangkimenet nem szól.");
  play->Finished = [this] {
    play.reset();
    emit EndStream();
  };
}

void TSpVoice::Skip() {
  play.reset();
}

bool TSpVoice::Speaking() const {
  return play && play->Playing();
}

} // namespace tarvindo
