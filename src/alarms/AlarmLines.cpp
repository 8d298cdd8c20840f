#include "AlarmLines.h"

namespace tarvindo {

namespace {

// Lines are written over run after run: a text they share already is not assigned again.
void Share(QString &to, const QString &from) {
  if (!to.isSharedWith(from))
    to = from;
}

} // namespace

void ColourLine(TAlarmLine &line, qint64 ageMs, const QString &okFormat) {
  if (line.Ok) {
    line.Background = LineWhite;
    line.Foreground = LineBlack;
    Share(line.TimeFormat, okFormat);
    return;
  }
  constexpr qint64 hourMs = 3600 * 1000;
  // Whole hours, as far in either direction: a clock set back counts like one gone on.
  const qint64 hours = (ageMs < 0 ? -ageMs : ageMs) / hourMs;
  line.Foreground = LineWhite;
  if (hours < 1) {
    line.Background = LineRed;
    Share(line.TimeFormat, LineTimeFormat);
  } else if (hours < 24) {
    line.Background = LinePurple;
    Share(line.TimeFormat, LineTimeFormat);
  } else {
    line.Background = LineMaroon;
    Share(line.TimeFormat, LineDateFormat);
  }
}

} // namespace tarvindo
