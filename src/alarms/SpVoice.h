// The speech object of the station: texts read aloud by the espeak-ng synthesiser and played on the
// sound output's channel "SpVoice", which the installation feeds into the GSM modem's audio path.
// The synthesiser runs in its synchronous mode (the whole text is made before it sounds); to its
// callers speaking is asynchronous: Speak returns once the sound plays, and EndStream comes when it
// has played out. The synthesiser is one per process, shared by every speech object, and makes one
// text at a time whichever thread asks.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QThread;

namespace tarvindo {

class TAudioOutput;
class TAudioPlay;

// How a text is spoken: the settings' scales of the phone page.
struct TSpeechParams {
  int Volume = 78; // 20 to 100: per cent of the synthesiser's normal volume
  int Pitch = -6;  // -10 to 10 around the synthesiser's middle pitch
  int Rate = -7;   // -10 to 10, 0 the normal rate
};

class TSpVoice : public QObject {
  Q_OBJECT

 public:
  // The sound output's channel of speech.
  static const QString Channel;

  // 'audio' outlives the object.
  explicit TSpVoice(TAudioOutput &audio, QObject *parent = nullptr);
  ~TSpVoice() override;

  // The descriptions of the synthesiser's voices in its order: "eSpeak-" and the language in
  // capitals, and after the Hungarian voice one per variant with "+" and the variant in capitals
  // ("eSpeak-HU+F3"). Throws std::runtime_error when the synthesiser cannot start, with the list
  // left empty.
  QStringList GetVoices();
  // The voices last listed.
  QStringList Voices() const { return listed; }
  // Speaks with the voice of 'description' (one of GetVoices); throws std::runtime_error when
  // there is none such. An empty description leaves no voice.
  void SetVoice(const QString &description);
  // The description of the voice spoken with; "" when none is chosen.
  QString Voice() const { return voice; }

  // Speaks 'text' as plain text (a "<" or "&" is read out, never taken as markup). Throws
  // std::runtime_error when no voice is chosen, the synthesiser fails or the output cannot play;
  // EndStream does not come then. A speech still sounding is cut off first.
  void Speak(const QString &text, const TSpeechParams &params);
  // The samples of 'text' made ready to speak with SpeakSamples: synthesised, and the output
  // checked to have a way to play them. Throws std::runtime_error with the reason when either
  // fails, so that nobody is rung to hear silence.
  QByteArray Prepare(const QString &text, const TSpeechParams &params);
  // Prepare with the synthesis on a thread of its own, beside the event loop: a long text takes
  // a while to make. 'done' gets the samples, or an empty array and the reason, from the event
  // loop; it does not come when the voice is destroyed first.
  void PrepareBeside(const QString &text, const TSpeechParams &params,
                     std::function<void(const QByteArray &pcm, const QString &error)> done);
  // Speaks samples that Prepare made, as Speak does.
  void SpeakSamples(const QByteArray &pcm);
  // Stops the speech at once; EndStream does not come for it.
  void Skip();
  bool Speaking() const;

  // The samples of 'text' in the sound output's format.
  QByteArray Synthesize(const QString &text, const TSpeechParams &params);

  // The synthesiser's words per minute of 'rate' (-10 to 10): 175 at 0, geometric on each side of
  // it up to 450 at 10 and down to 80 at -10, so each step is heard.
  static int RateWpm(int rate);
  // The synthesiser's pitch (0 to 100, 50 the middle) of 'pitch' (-10 to 10).
  static int PitchValue(int pitch);
  // The synthesiser's volume of 'volume' (per cent).
  static int VolumeValue(int volume);

 signals:
  // The speech has played out.
  void EndStream();
  // The voices have been listed anew, or another voice chosen.
  void VoicesChanged();

 private:
  TAudioOutput &audio;
  QString voice;
  // The synthesiser's names of the listed voices, by description.
  std::map<QString, QByteArray> names;
  QStringList listed;
  QByteArray voiceName;
  std::unique_ptr<TAudioPlay> play;
  // The syntheses under way beside the event loop, waited for when the voice goes.
  std::vector<QThread *> syntheses;
};

} // namespace tarvindo
