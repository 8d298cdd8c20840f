// What the alarm handling shows, on the widgets: the alarm lines in the main window's AlarmsMemo
// and the alarm window's Memo1, the event lines in EventsMemo, the alarm window shown and hidden,
// and the event grids' refresh timer started anew. The composition root hands it to the engine;
// each widget may be missing (or gone), and is then left out.
#pragma once

#include "AlarmHosts.h"

#include <QPointer>
#include <QTimer>

namespace tarvindo {

class TAlarmForm;
class TAlarmList;

class TAlarmViews : public IAlarmViews {
 public:
  TAlarmViews(TAlarmForm *alarmForm, TAlarmList *alarmsMemo, TAlarmList *eventsMemo,
              QTimer *eventRefreshTimer);

  // The font of the alarm window's list; Tahoma without the window.
  TLineFont AlarmFont() override;
  void ShowAlarmLines(const TAlarmLines &lines, bool repaint) override;
  void ShowEventLines(const TAlarmLines &lines) override;
  void ShowAlarmWindow(bool stayOnTop) override;
  void HideAlarmWindow() override;
  void RestartEventRefreshTimer() override;

 private:
  QPointer<TAlarmForm> alarmForm;
  QPointer<TAlarmList> alarmsMemo;
  QPointer<TAlarmList> eventsMemo;
  QPointer<QTimer> eventRefreshTimer;
};

} // namespace tarvindo
