#include "ClockFormat.h"

#include "FormatPicture.h"

namespace tarvindo {

TFormatSettings ClockFormatSettings() {
  TFormatSettings s = FormatSettings();
  s.LongMonthNames = {QStringLiteral("január"),  QStringLiteral("február"),   QStringLiteral("március"),
                      QStringLiteral("április"), QStringLiteral("május"),     QStringLiteral("június"),
                      QStringLiteral("július"),  QStringLiteral("augusztus"), QStringLiteral("szeptember"),
                      QStringLiteral("október"), QStringLiteral("november"),  QStringLiteral("december")};
  s.ShortMonthNames.clear();
  for (const QString &name : s.LongMonthNames)
    s.ShortMonthNames << name.left(3);
  // Sunday first.
  s.LongDayNames = {QStringLiteral("vasárnap"), QStringLiteral("hétfő"),     QStringLiteral("kedd"),
                    QStringLiteral("szerda"),   QStringLiteral("csütörtök"), QStringLiteral("péntek"),
                    QStringLiteral("szombat")};
  s.ShortDayNames = {QStringLiteral("V"),  QStringLiteral("H"), QStringLiteral("K"),  QStringLiteral("Sze"),
                     QStringLiteral("Cs"), QStringLiteral("P"), QStringLiteral("Szo")};
  return s;
}

QString ClockText(const QString &format, const QDateTime &now) {
  return FormatDateTimePicture(format, DateTimeToNumber(now), ClockFormatSettings());
}

} // namespace tarvindo
