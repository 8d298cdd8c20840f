// The coloured lines of the alarm list and the event list as the alarm handling builds them each
// run and the views show them: a time with its format, a text, two colours, the OK flag, and for
// alarm lines the font of the alarm window's list.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tarvindo {

// A colour as 0xRRGGBB.
using TLineColor = quint32;

constexpr TLineColor LineWhite = 0xFFFFFF;
constexpr TLineColor LineBlack = 0x000000;
constexpr TLineColor LineRed = 0xFF0000;
constexpr TLineColor LinePurple = 0x800080;
constexpr TLineColor LineMaroon = 0x800000;

// The time formats of the lines, in Qt's notation.
inline const QString LineTimeFormat = QStringLiteral("HH:mm");
inline const QString LineDateFormat = QStringLiteral("yyyy.MM.dd.");

// A font by name, point size and style, as the alarm window's list has it.
struct TLineFont {
  QString Name;
  int Size = 0;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;

  bool operator==(const TLineFont &) const = default;
};

struct TAlarmLine {
  QDateTime Time;
  QString TimeFormat; // Qt's notation
  QString Text;
  TLineColor Background = LineWhite;
  TLineColor Foreground = LineBlack;
  // A line of something that has ended: white, for a while after its end.
  bool Ok = false;
  // The alarm window's font; alarm lines only.
  std::optional<TLineFont> Font;

  // What the list shows: the formatted time, a blank and the text.
  QString Line() const { return Time.toString(TimeFormat) + QLatin1Char(' ') + Text; }
  bool operator==(const TAlarmLine &) const = default;
};

using TAlarmLines = std::vector<TAlarmLine>;

// The colours and time format of a line by its age: an OK line is black on white; any other is
// white on red below one whole hour, on purple below 24 hours and on maroon from then on, the last
// with the date for its time. 'ageMs' is the time from the line's time to now, either way.
// 'okFormat' is the time format of an OK line.
void ColourLine(TAlarmLine &line, qint64 ageMs, const QString &okFormat);

} // namespace tarvindo
