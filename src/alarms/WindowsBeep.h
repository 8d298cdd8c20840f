// The beep device: continuous sine tones of the PC speaker's kind on the sound output, one at a
// time. A tone lasts at most 1000 ms unless stopped earlier; the siren restarts its tone every
// 800 ms, so it sounds without a gap.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

namespace tarvindo {

class TAudioOutput;
class TAudioPlay;

// The result of a start that found no output to sound on.
inline constexpr int E_FAIL = int(0x80004005u);

class TWindowsBeep {
 public:
  // The channel of the output the tones play on.
  static const QString Channel;
  // The longest a tone sounds without a stop.
  static constexpr int ToneMs = 1000;
  // The frequencies the device can sound.
  static constexpr int MinFrequency = 37;
  static constexpr int MaxFrequency = 32767;

  explicit TWindowsBeep(TAudioOutput &output);
  ~TWindowsBeep();

  // Starts a tone of 'frequency' Hz, ending the one that sounds: only one tone is ever held, so
  // none is left sounding that StopBeepTone cannot reach. 0, or E_FAIL when the frequency is out
  // of the device's range or no output plays it.
  int StartBeepTone(int frequency);
  // Ends the tone and lets its handle go; false when no tone was held.
  bool StopBeepTone();
  // A tone is held (it may have run its 1000 ms).
  bool HasTone() const { return handle != nullptr; }

 private:
  const QByteArray &Tone(int frequency);

  TAudioOutput &output;
  std::unique_ptr<TAudioPlay> handle;
  // The samples of the tones sounded, by frequency: the siren asks for the same two again and again.
  QHash<int, QByteArray> tones;
};

} // namespace tarvindo
