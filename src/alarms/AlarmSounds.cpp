#include "AlarmSounds.h"

#include "AudioOutput.h"
#include "DmData.h"
#include "RunState.h"
#include "RuntimeContext.h"

#include <QFileInfo>

namespace tarvindo {

namespace {

constexpr quint16 kSoundBit = 8;
constexpr int kSirenHigh = 2000;
constexpr int kSirenLow = 1000;
constexpr int kEventBeep = 1000;

// Switches 'timer' on; one that runs already is left alone, so it keeps its phase.
void Enable(QTimer &timer) {
  if (!timer.isActive())
    timer.start();
}

} // namespace

TAlarmSounds::TAlarmSounds(TRuntimeContext &context, TAudioOutput &output)
    : Beep(output), MediaPlayer(QStringLiteral("MediaPlayer"), output, context.Errors),
      MediaPlayer1(QStringLiteral("MediaPlayer1"), output, context.Errors),
      MediaPlayer2(QStringLiteral("MediaPlayer2"), output, context.Errors), context(context) {
  BeepTimer.setInterval(BeepTimerMs);
  EventBeepTimer.setInterval(EventBeepTimerMs);
  QObject::connect(&BeepTimer, &QTimer::timeout, &BeepTimer, [this] { BeepTimerTimer(); });
  QObject::connect(&EventBeepTimer, &QTimer::timeout, &EventBeepTimer, [this] { EventBeepTimerTimer(); });
  MediaPlayer.OnNotify = [this] { MediaPlayerNotify(); };
}

TAlarmSounds::~TAlarmSounds() {
  BeepTimer.stop();
  EventBeepTimer.stop();
}

QString TAlarmSounds::ExistingFile(const char *field) const {
  const QString file = SettingOf(context.Data, field).toString();
  return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

void TAlarmSounds::StartEventSound() {
  const QString file = ExistingFile("EventSound");
  if (!file.isEmpty()) {
    MediaPlayer1.Stop();
    MediaPlayer1.FileName = file;
    MediaPlayer1.Open();
    MediaPlayer1.Notify = false;
    MediaPlayer1.Play();
  }
  if (SettingOf(context.Data, "EventBeep", false).toBool()) {
    Beep.StartBeepTone(kEventBeep);
    Enable(EventBeepTimer);
  }
}

void TAlarmSounds::StartAlarmSound() {
  const QString file = ExistingFile("AlarmSound");
  if (!file.isEmpty()) {
    RepeatCount = SettingOf(context.Data, "AlarmSoundRepeat", 0).toInt();
    PlayedCount = 0;
    MediaPlayer.Enabled = true;
    MediaPlayer.Close();
    MediaPlayer.FileName = file;
    MediaPlayer.Open();
    // A play that cannot start leaves the alarm silent; the output has said why.
    MediaPlayer.Play();
    MediaPlayer.Notify = true;
    context.Run.JelzoW |= kSoundBit;
  }
  if (SettingOf(context.Data, "AlarmNino", false).toBool()) {
    Beep.StartBeepTone(kSirenHigh);
    Beep1000 = false;
    Enable(BeepTimer);
    context.Run.JelzoW |= kSoundBit;
  }
}

void TAlarmSounds::StopAlarmSound() {
  if (MediaPlayer.Mode() != TMediaPlayer::TMode::Stopped)
    MediaPlayer.Stop();
}

void TAlarmSounds::SilenceAlarm() {
  BeepTimer.stop();
  Beep.StopBeepTone();
  if (MediaPlayer.Mode() == TMediaPlayer::TMode::Playing)
    MediaPlayer.Stop();
  MediaPlayer.Close();
  MediaPlayer.Notify = false;
  MediaPlayer.Enabled = false;
}

void TAlarmSounds::BeepTimerTimer() {
  Beep1000 = !Beep1000;
  Beep.StopBeepTone();
  Beep.StartBeepTone(Beep1000 ? kSirenLow : kSirenHigh);
}

void TAlarmSounds::EventBeepTimerTimer() {
  EventBeepTimer.stop();
  if (!BeepTimer.isActive())
    Beep.StopBeepTone();
}

void TAlarmSounds::MediaPlayerNotify() {
  if (MediaPlayer.NotifyValue() != TMediaPlayer::TNotifyValue::Successful)
    return;
  if (MediaPlayer.Position() == MediaPlayer.Length())
    ++PlayedCount;
  if (PlayedCount >= RepeatCount && RepeatCount != 0)
    return;
  if (MediaPlayer.Enabled) {
    MediaPlayer.Play();
    MediaPlayer.Notify = true;
  } else {
    MediaPlayer.Notify = false;
  }
}

void TAlarmSounds::TestSound(TMediaPlayer &player, const char *field) {
  const QString file = ExistingFile(field);
  if (file.isEmpty())
    return;
  player.Close();
  player.FileName = file;
  player.Open();
  player.Play();
}

void TAlarmSounds::SpeedButton1Click() {
  TestSound(MediaPlayer1, "AlarmSound");
}

void TAlarmSounds::SpeedButton2Click() {
  TestSound(MediaPlayer2, "EventSound");
}

} // namespace tarvindo
