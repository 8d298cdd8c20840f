// A coloured list of the alarm handling: the alarm list and the event list of the main window's
// left panel (AlarmsMemo, EventsMemo) and the alarm window's list (Memo1). One paragraph per line,
// the time and the text in the line's colours, an alarm line in the alarm window's font. It is
// read-only and changes only when lines are handed to it.
#pragma once

#include "AlarmLines.h"

#include <QTextEdit>

namespace tarvindo {

class TAlarmList : public QTextEdit {
  Q_OBJECT

 public:
  explicit TAlarmList(QWidget *parent = nullptr);

  // Shows 'lines' in place of the lines shown; painted at once when 'repaint'.
  void ShowLines(const TAlarmLines &lines, bool repaint = false);
};

} // namespace tarvindo
