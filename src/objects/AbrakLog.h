// The object log: the graphic objects' own monthly file of caught exceptions, and the one
// exception guard every operation of every object kind runs in.
#pragma once

#include "ExceptionText.h"

#include <QDateTime>
#include <QString>

#include <exception>
#include <utility>

namespace tarvindo {

// The object log's file for the month of 'when': "Log" + yymm + ".txt" in the program folder.
QString AbrakLogFileName(const QDateTime &when);

// Appends "abrak ERROR ", the time "yyyy.mm.dd hh:nn:ss:zzz" and 'text' as one line to the
// current month's object log; the time comes from the error channel's clock. It never throws:
// the caller may be a paint. When the file cannot be written, the failure is posted to the
// error channel (WErrorInfo), to be reported after the failing operation has returned.
void WriteAbrakLog(const QString &text) noexcept;

// Runs 'body'. An exception it throws (std::exception and the program's own, which derive from
// it) is written to the object log as prefix() followed by its message, and the call returns
// false; what 'body' changed before the throw stays. Other exceptions pass on.
template <class Prefix, class Body> bool AbraGuard(Prefix &&prefix, Body &&body) {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const std::exception &e) {
    WriteAbrakLog(prefix() + MessageOf(e));
    return false;
  }
}

} // namespace tarvindo
