// The clock and alarm-word uploads of a port: decided per PLC at the start of each online scan,
// queued at the head of the operation rows, and sent like any write.
#include "PortClock.h"

#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortFrm.h"
#include "PortTables.h"

namespace tarvindo {

namespace {

const QString kWriteClock = QStringLiteral("writeclock");
const QString kWriteBell = QStringLiteral("writebell");

quint16 TwoBcdDigits(int value) {
  return quint16(((value / 10) % 10) << 4 | (value % 10));
}

} // namespace

quint16 BcdYear(int year) {
  return quint16((year / 1000) % 10 << 12 | (year % 1000) / 100 << 8 | (year % 100) / 10 << 4 | year % 10);
}

quint16 BcdMonthDay(int month, int day) {
  return quint16(TwoBcdDigits(month) << 8 | TwoBcdDigits(day));
}

quint16 BcdHourMinute(int hour, int minute) {
  return BcdMonthDay(hour, minute);
}

quint16 BcdSecondHundredths(int second, int millisecond) {
  return quint16(TwoBcdDigits(second) << 8 | (millisecond / 100) % 10 << 4 | (millisecond % 100) / 10);
}

QList<quint16> ClockWords(const QDateTime &now, bool bcd, bool withHolidays, bool holiday) {
  const QDate d = now.date();
  const QTime t = now.time();
  QList<quint16> words;
  if (bcd) {
    words << BcdYear(d.year()) << BcdMonthDay(d.month(), d.day()) << BcdHourMinute(t.hour(), t.minute())
          << BcdSecondHundredths(t.second(), t.msec());
  } else {
    // Hundredths to the nearest, a half to the even neighbour.
    int hundredths = t.msec() / 10;
    const int rest = t.msec() % 10;
    if (rest > 5 || (rest == 5 && hundredths % 2 == 1))
      ++hundredths;
    words << quint16(d.year()) << quint16(d.month() * 100 + d.day()) << quint16(t.hour() * 100 + t.minute())
          << quint16(t.second() * 100 + hundredths);
  }
  if (withHolidays)
    words << quint16(d.dayOfWeek() * 256 + (holiday ? 1 : 0));
  return words;
}

bool TPortForm::HasRow(const QString &operation, int plcId) {
  for (PlcT.First(); !PlcT.Eof(); PlcT.Next())
    if (PlcT.FieldByName("Operation").AsString() == operation &&
        (plcId < 0 || PlcT.FieldByName("PLCID").AsInteger() == plcId))
      return true;
  return false;
}

void TPortForm::InsertHeadRow(const QString &operation, int plcId, const QVariant &fCode, int baseAddr) {
  PlcT.Append();
  PlcT.FieldByName("Operation").SetAsString(operation);
  PlcT.FieldByName("PLCID").SetAsInteger(plcId);
  if (!fCode.isNull())
    PlcT.FieldByName("FCode").SetAsInteger(fCode.toInt());
  PlcT.FieldByName("BaseAddr").SetAsInteger(baseAddr);
  PlcT.FieldByName("RowOrder").SetAsInteger(nextHeadOrder--);
  PlcT.Post();
}

// Due at 08:00 once (the scan after an upload in that minute finds it done and clears the mark,
// so the next one uploads again), every minute when the PLC asks for it, and when the button is
// down. A PLC keeps its own row: another PLC's waiting clock row on a shared line does not stand
// for this one's.
void TPortForm::ClockStep(TPlcForm &plc, int plcId, int clockRegister) {
  const QTime now = Now().time();
  const bool due = (now.hour() == 8 && now.minute() == 0 && !plc.ClockUploaded) ||
                   (plc.NeedClockUploadPerMinutes() && now.minute() != plc.LastClockUploadMinute) ||
                   plc.NeedClockUpload;
  if (!due) {
    plc.ClockUploaded = false;
    return;
  }
  plc.ClockUploaded = true;
  plc.LastClockUploadMinute = now.minute();
  if (plc.NeedClockUpload) {
    plc.NeedClockUpload = false;
    emit plc.Changed();
  }
  if (!HasRow(kWriteClock, plcId))
    InsertHeadRow(kWriteClock, plcId, 3, clockRegister);
}

void TPortForm::BellStep(TPlcForm &plc, int plcId, int bellRegister) {
  const quint16 jelzoW = context.Host.JelzoW();
  const QString label = QStringLiteral(" Hiba jelző szó: ") +
                        QStringLiteral("%1").arg(jelzoW, 4, 16, QLatin1Char('0')).toUpper();
  if (plc.HibaJelzoLabel != label) {
    plc.HibaJelzoLabel = label;
    emit plc.Changed();
  }
  // Per PLC, as the clock: another PLC's row that waits on a shared line must not hold this one's.
  if (plc.OldJelzoW != jelzoW && !HasRow(kWriteBell, plcId))
    InsertHeadRow(kWriteBell, plcId, QVariant(), bellRegister);
}

void TPortForm::UploadSteps() {
  for (DmPlcT.First(); !DmPlcT.Eof(); DmPlcT.Next()) {
    const int plcId = DmPlcT.FieldByName("ID").AsInteger();
    TPlcForm *plc = lists.GetPLCForm(plcId);
    if (!plc)
      continue;
    TField &clockRegister = DmPlcT.FieldByName("ClockRegister");
    TField &bellRegister = DmPlcT.FieldByName("BellRegister");
    if (!clockRegister.IsNull())
      ClockStep(*plc, plcId, clockRegister.AsInteger());
    if (!bellRegister.IsNull())
      BellStep(*plc, plcId, bellRegister.AsInteger());
  }
  DmPlcT.First();
  PlcT.First();
}

void TPortForm::SendClockRow(const TRequest &r) {
  if (!LocatePlc(r.PlcId))
    return;
  const QList<quint16> words =
      ClockWords(Now(), DmPlcT.FieldByName("ClockBCD").AsBoolean(),
                 DmPlcT.FieldByName("ClockWithHolidays").AsBoolean(), context.Host.TodayIsHoliday());
  if (const QString why = AddressRefusal(r.FCode, r.BaseAddr, words.size(), false); !why.isEmpty()) {
    RefuseRequest(why);
    return;
  }
  WritePlcRegisters(r.PlcId, r.FCode, r.BaseAddr, words);
}

// The row has no address space of its own: the alarm word is a holding register.
void TPortForm::SendBellRow(TRequest &r) {
  if (const QString why = AddressRefusal(r.FCode, r.BaseAddr, 1, false); !why.isEmpty()) {
    RefuseRequest(why);
    return;
  }
  r.Word = context.Host.JelzoW();
  WritePlcRegister(r.PlcId, r.FCode, r.BaseAddr, r.Word);
}

} // namespace tarvindo
