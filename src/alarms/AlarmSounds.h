// The alarm and event sounds: a sound file played through a hidden player and continuous tones on
// the beep device, at once. A new alarm plays the alarm sound file its set number of times (or
// until acknowledged) and sounds a siren that alternates 2000 and 1000 Hz every 800 ms; a new
// event plays the event sound file once and a 1000 Hz beep of 200 ms. Acknowledgement silences
// the alarm's sounds; the settings page tests the two files.
#pragma once

#include "AlarmHosts.h"
#include "MediaPlayer.h"
#include "WindowsBeep.h"

#include <QTimer>

namespace tarvindo {

class TAudioOutput;
struct TRuntimeContext;

class TAlarmSounds : public IAlarmSounds {
 public:
  static constexpr int BeepTimerMs = 800;
  static constexpr int EventBeepTimerMs = 200;

  // The settings are those of the context's settings row; the sounds play through 'output'.
  TAlarmSounds(TRuntimeContext &context, TAudioOutput &output);
  ~TAlarmSounds() override;

  // A new event: the event sound (once, whatever EventSoundRepeat holds) and the event beep.
  void StartEventSound() override;
  // A new alarm: the alarm sound from its beginning with a fresh count of plays, and the siren;
  // either sets bit 8 of the alarm word.
  void StartAlarmSound() override;
  // No alarm line is left: the alarm sound stops; the siren sounds on until acknowledgement.
  void StopAlarmSound() override;
  // Acknowledgement: the siren and its tone stop, the alarm sound stops and its player is closed
  // and disabled. The event sound and the event beep's timer are left alone.
  void SilenceAlarm() override;

  // The siren's step: the other pitch.
  void BeepTimerTimer();
  // The end of an event beep, unless the siren sounds.
  void EventBeepTimerTimer();
  // The alarm sound's end: played again until its repeat count is reached.
  void MediaPlayerNotify();
  // The sound tests of the settings page: the alarm sound on MediaPlayer1, the event sound on
  // MediaPlayer2, once each; nothing when the file does not exist.
  void SpeedButton1Click();
  void SpeedButton2Click();

  // The beep device's tone stops (the main form's close).
  bool StopBeepTone() { return Beep.StopBeepTone(); }

  TWindowsBeep Beep;
  TMediaPlayer MediaPlayer;  // the alarm sound
  TMediaPlayer MediaPlayer1; // the event sound and the test of the alarm sound
  TMediaPlayer MediaPlayer2; // the test of the event sound
  QTimer BeepTimer;
  QTimer EventBeepTimer;
  // The siren sounds 1000 Hz now.
  bool Beep1000 = false;
  // How many times the alarm sound is to play (0: until acknowledgement) and has played.
  int RepeatCount = 1;
  int PlayedCount = 0;

 private:
  // The file the setting 'field' names, when it exists; empty otherwise.
  QString ExistingFile(const char *field) const;
  // Plays 'file' once on 'player' for a test.
  void TestSound(TMediaPlayer &player, const char *field);

  TRuntimeContext &context;
};

} // namespace tarvindo
