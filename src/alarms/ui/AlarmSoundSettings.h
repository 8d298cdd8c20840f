// The alarm sounds on the events page of the settings, over the settings row (SettingsT): the
// alarm and event sound files (AlarmSound, EventSound) with a file chooser each, how many times
// each plays ("hang ismétlés"), the siren ("Pc speaker nino") and the event beep ("Pc speaker
// beep"), and the test buttons beside "Riasztás hang" and "Esemény hang". A change is posted when
// it is made, a typed one when the edit is left.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QSpinBox;
class QToolButton;

namespace tarvindo {

class TDataSet;
class TDbFilenameEdit;

class TAlarmSoundSettings : public QWidget {
  Q_OBJECT

 public:
  // The file filter of both choosers, in the "Text|*.a;*.b" form.
  static const QString SoundFilter;

  // 'settings' is the settings table, not owned.
  explicit TAlarmSoundSettings(TDataSet &settings, QWidget *parent = nullptr);

  // Shows the current settings row.
  void Refresh();

  // The sound files, bound to their columns: what is typed or chosen goes into the row; a chosen
  // file is posted at once, a typed one when the edit is left.
  TDbFilenameEdit *AlarmSound;
  QToolButton *AlarmSoundBtn; // AlarmSound's chooser button
  QSpinBox *AlarmSoundRepeat;
  QCheckBox *AlarmNino;
  QToolButton *SpeedButton1; // plays the alarm sound for a test
  TDbFilenameEdit *EventSound;
  QToolButton *EventSoundBtn; // EventSound's chooser button
  QSpinBox *EventSoundRepeat;
  QCheckBox *EventBeep;
  QToolButton *SpeedButton2; // plays the event sound for a test

  // Asks the user for a sound file, starting from 'current'; empty when none was chosen. A
  // file dialog unless replaced.
  std::function<QString(const QString &title, const QString &current)> GetSoundFile;

 private:
  // Puts 'value' into the column 'field' of the settings row, putting the row into edit.
  void Set(const QString &field, const QVariant &value);
  // Posts the settings row while it is being edited; a failure is shown and the edit undone.
  void Save();
  bool HasRow() const;

  QPointer<TDataSet> settings;
  bool refreshing = false;
  // A change made here since the last save: leaving the edit posts it.
  bool changed = false;
};

} // namespace tarvindo
