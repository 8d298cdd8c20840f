// The speech settings on the phone page, over the settings row (SettingsT): the voice list "Hang
// engine" (SpeechEngine), the track bars "Hangerő" (SpeechVolume, 20 to 100 in steps of 5),
// "Hangmagasság" (SpeechPitch) and "Sebesség" (SpeechSpeed, both -10 to 10), and "Beszéd teszt".
// A track bar's value is posted when it is set; a voice picked in the list is posted, then the
// voice is chosen anew and the test text spoken.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;
class QSlider;

namespace tarvindo {

class TDataSet;
class TSpVoice;

class TSpeechSettings : public QWidget {
  Q_OBJECT

 public:
  // 'settings' is the settings table, 'voice' the speech object whose voices the list shows (none:
  // an empty list); neither is owned.
  TSpeechSettings(TDataSet &settings, TSpVoice *voice, QWidget *parent = nullptr);

  void SetVoice(TSpVoice *voice);
  // Shows the current settings row and the voices.
  void Refresh();
  // A voice picked in the list: SpeechEngine posted, then CreateSpeechEngine and SpeechTest.
  void ComboBox1Click();

  QComboBox *ComboBox1;
  QSlider *Hangero;
  QSlider *Hangmagassag;
  QSlider *Sebesseg;
  QPushButton *SpeechTestBtn;

  // The alarm subsystem's operations: the voices listed and the configured one chosen; the test text
  // spoken.
  std::function<void()> CreateSpeechEngine;
  std::function<void()> SpeechTest;

 private:
  // Puts 'value' into the column 'field' of the settings row and posts it; a failure is shown and
  // the edit undone. False when it did not go.
  bool Store(const char *field, const QVariant &value);
  void FillVoices();
  bool HasRow() const;

  QPointer<TDataSet> settings;
  QPointer<TSpVoice> voice;
  bool refreshing = false;
};

} // namespace tarvindo
