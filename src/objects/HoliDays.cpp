#include "HoliDays.h"

#include "ProgramDir.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace tarvindo {

namespace {

const QString kSaturdayFlag = QStringLiteral("SaturdayIsWeekDay=");

const QStringList &BuiltInHoliDays() {
  static const QStringList lines{QStringLiteral("SaturdayIsWeekDay=1"),
                                 QStringLiteral("H01.01"),
                                 QStringLiteral("H03.15"),
                                 QStringLiteral("H03.30"),
                                 QStringLiteral("H04.02"),
                                 QStringLiteral("H05.01"),
                                 QStringLiteral("H05.21"),
                                 QStringLiteral("H08.20"),
                                 QStringLiteral("H10.23"),
                                 QStringLiteral("H11.01"),
                                 QStringLiteral("H12.24"),
                                 QStringLiteral("H12.25"),
                                 QStringLiteral("H12.26"),
                                 QStringLiteral("W03.10"),
                                 QStringLiteral("W04.21"),
                                 QStringLiteral("W10.13"),
                                 QStringLiteral("W11.10"),
                                 QStringLiteral("W12.01"),
                                 QStringLiteral("W12.15")};
  return lines;
}

// "MM.DD" exactly: two digits, a dot, two digits. Month and day are not checked further: an
// impossible date never matches.
bool IsEntry(const QString &rest) {
  return rest.size() == 5 && rest.at(0).isDigit() && rest.at(1).isDigit() && rest.at(2) == QLatin1Char('.') &&
         rest.at(3).isDigit() && rest.at(4).isDigit();
}

QString MonthDay(QDate date) {
  return date.toString(QStringLiteral("MM.dd"));
}

} // namespace

void THoliDays::LoadLines(const QStringList &lines) {
  WorkDays.clear();
  HoliDays.clear();
  if (lines.isEmpty())
    throw std::runtime_error("a fájl üres");
  for (const QString &line : lines) {
    if (line.isEmpty() || !IsEntry(line.mid(1)))
      continue;
    if (line.at(0) == QLatin1Char('H'))
      HoliDays << line.mid(1);
    else if (line.at(0) == QLatin1Char('W'))
      WorkDays << line.mid(1);
  }
  const QString &first = lines.first();
  SaturDayIsWeekDay = !(first.startsWith(kSaturdayFlag) && first.size() > kSaturdayFlag.size() &&
                        first.at(kSaturdayFlag.size()) == QLatin1Char('0'));
}

QString THoliDays::LoadHoliDays() {
  try {
    QFile file(HoliDaysPath());
    if (!file.exists()) {
      LoadLines(BuiltInHoliDays());
      Modified = true;
      return {};
    }
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error(file.errorString().toStdString());
    QString text = QString::fromLocal8Bit(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A break at the end adds no empty line.
    if (!lines.isEmpty() && lines.last().isEmpty())
      lines.removeLast();
    Modified = false;
    LoadLines(lines);
    return {};
  } catch (const std::exception &e) {
    WorkDays.clear();
    HoliDays.clear();
    return QStringLiteral("LoadHoliDaya ") + QString::fromStdString(e.what());
  }
}

QString THoliDays::SaveHoliDays() {
  try {
    HoliDays.sort();
    WorkDays.sort();
    QString text = kSaturdayFlag + (SaturDayIsWeekDay ? QStringLiteral("1") : QStringLiteral("0"));
    text += QStringLiteral("\r\n");
    for (const QString &day : std::as_const(HoliDays))
      text += QLatin1Char('H') + day + QStringLiteral("\r\n");
    for (const QString &day : std::as_const(WorkDays))
      text += QLatin1Char('W') + day + QStringLiteral("\r\n");
    QSaveFile file(HoliDaysPath());
    if (!file.open(QIODevice::WriteOnly))
      throw std::runtime_error(file.errorString().toStdString());
    file.write(text.toLocal8Bit());
    if (!file.commit())
      throw std::runtime_error(file.errorString().toStdString());
    Modified = false;
    HoliDaysReload() = true;
    return {};
  } catch (const std::exception &e) {
    return QStringLiteral("SaveHoliDays ") + QString::fromStdString(e.what());
  }
}

bool THoliDays::HoliDay(QDate date) const {
  const int weekDay = date.dayOfWeek();
  bool rest = weekDay == Qt::Saturday ? SaturDayIsWeekDay : weekDay == Qt::Sunday;
  const QString key = MonthDay(date);
  if (WorkDays.contains(key))
    return false;
  if (HoliDays.contains(key))
    rest = true;
  return rest;
}

bool THoliDays::WorkDay(QDate date) const {
  const int weekDay = date.dayOfWeek();
  bool work = weekDay == Qt::Saturday ? !SaturDayIsWeekDay : weekDay != Qt::Sunday;
  const QString key = MonthDay(date);
  if (WorkDays.contains(key))
    return true;
  if (HoliDays.contains(key))
    work = false;
  return work;
}

QString HoliDaysPath() {
  return ProgramPath(QStringLiteral("HoliDays.txt"));
}

THoliDays &SharedHoliDays() {
  static THoliDays shared = [] {
    THoliDays d;
    d.LoadHoliDays();
    return d;
  }();
  return shared;
}

bool &HoliDaysReload() {
  static bool reload = false;
  return reload;
}

bool TodayIsHoliday(QDate today) {
  THoliDays &shared = SharedHoliDays();
  if (HoliDaysReload()) {
    HoliDaysReload() = false;
    shared.LoadHoliDays();
  }
  return shared.HoliDay(today);
}

} // namespace tarvindo
