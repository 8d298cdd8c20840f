#include "AlarmViews.h"

#include "AlarmForm.h"
#include "AlarmList.h"

namespace tarvindo {

TAlarmViews::TAlarmViews(TAlarmForm *alarmForm, TAlarmList *alarmsMemo, TAlarmList *eventsMemo,
                         QTimer *eventRefreshTimer)
    : alarmForm(alarmForm), alarmsMemo(alarmsMemo), eventsMemo(eventsMemo),
      eventRefreshTimer(eventRefreshTimer) {}

TLineFont TAlarmViews::AlarmFont() {
  if (!alarmForm)
    return TLineFont{QStringLiteral("Tahoma"), 10};
  const QFont f = alarmForm->Memo1->font();
  const int size = f.pointSize() > 0 ? f.pointSize() : qRound(f.pointSizeF());
  return TLineFont{f.family(), size > 0 ? size : 10, f.bold(), f.italic(), f.underline()};
}

void TAlarmViews::ShowAlarmLines(const TAlarmLines &lines, bool repaint) {
  if (alarmsMemo)
    alarmsMemo->ShowLines(lines, repaint);
  if (alarmForm)
    alarmForm->Memo1->ShowLines(lines, repaint);
}

void TAlarmViews::ShowEventLines(const TAlarmLines &lines) {
  if (eventsMemo)
    eventsMemo->ShowLines(lines);
}

void TAlarmViews::ShowAlarmWindow(bool stayOnTop) {
  if (!alarmForm)
    return;
  alarmForm->ShowNoActivate();
  if (stayOnTop)
    alarmForm->PutTopMost();
}

void TAlarmViews::HideAlarmWindow() {
  if (alarmForm && alarmForm->isVisible())
    alarmForm->hide();
}

void TAlarmViews::RestartEventRefreshTimer() {
  if (!eventRefreshTimer)
    return;
  eventRefreshTimer->stop();
  eventRefreshTimer->start();
}

} // namespace tarvindo
