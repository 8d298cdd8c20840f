#include "ErrorLog.h"

#include "FlagGuard.h"
#include "ProgramDir.h"

#include <QFile>
#include <QSysInfo>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

namespace tarvindo {

QString TErrorChannel::LogFileName(const QDateTime &when) {
  return ProgramPath(QStringLiteral("LOG/LOG") + when.toString(QStringLiteral("yyMM")) +
                     QStringLiteral(".TXT"));
}

QString TErrorChannel::LogLine(const QDateTime &when, const QString &text) {
  return QSysInfo::machineHostName() + when.toString(QStringLiteral(" yyyy.MM.dd. HH:mm:ss ")) +
         OneLine(text);
}

QString ReportQuote(const QString &text, int length) {
  if (text.size() <= length)
    return text;
  qsizetype cut = length;
  // A character outside the basic plane is kept whole or left out.
  if (cut > 0 && text.at(cut - 1).isHighSurrogate())
    --cut;
  return text.left(cut) + QStringLiteral("… (%1 karakter)").arg(text.size());
}

QString OneLine(const QString &text) {
  const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
  qsizetype begin = 0, end = text.size();
  while (begin < end && isBreak(text.at(begin)))
    ++begin;
  while (end > begin && isBreak(text.at(end - 1)))
    --end;
  QString out;
  out.reserve(end - begin);
  for (qsizetype i = begin; i < end; ++i) {
    if (!isBreak(text.at(i))) {
      out += text.at(i);
      continue;
    }
    while (i + 1 < end && isBreak(text.at(i + 1)))
      ++i;
    out += QStringLiteral(" | ");
  }
  return out;
}

void TErrorChannel::WErrorInfo(const QString &text) {
  for (const QString &words : std::as_const(covered_))
    if (text.contains(words))
      return;
  Report(text);
}

void TErrorChannel::ReportDamage(const QString &text) {
  lastDamage_ = text;
  Report(text, true);
}

void TErrorChannel::ReportGrave(const QString &text) {
  Report(text, true);
}

void TErrorChannel::CoverDamage(const QString &words) {
  if (!words.isEmpty())
    covered_.append(words);
}

void TErrorChannel::UncoverDamage(const QString &words) {
  covered_.removeOne(words);
}

void TErrorChannel::ForgetRepeats(const QString &head) {
  const QString key = head.left(ErrorStrSize);
  wErrorT_.removeIf([&](const TWErrorRow &row) { return row.ErrorStr.startsWith(key); });
}

void TErrorChannel::Report(const QString &text, bool grave) {
  // A damaged or lost store must not scroll out of sight under the lesser reports that follow it.
  if (grave)
    lineHeld_ = true;
  if (errorLine_ && (grave || !lineHeld_))
    errorLine_(text);

  const QDateTime now = Now();
  // Rows are in time order, so the purge stops at the first one that is young enough.
  while (!wErrorT_.isEmpty() && wErrorT_.first().Ido.addSecs(RepeatSeconds) < now)
    wErrorT_.removeFirst();

  const QString key = text.left(ErrorStrSize);
  for (const TWErrorRow &row : std::as_const(wErrorT_))
    if (row.ErrorStr == key)
      return;
  wErrorT_.append(TWErrorRow{key, now});
  WriteLog(text);
}

void TErrorChannel::WriteLog(const QString &text) {
  const QDateTime now = Now();
  QFile f(LogFileName(now));
  // The file is opened and closed for every line, so other programs can read the log meanwhile.
  const bool existed = f.exists();
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    ShowMessage((existed ? QStringLiteral("A log fájlt nem lehet megnyitni!\r\r")
                         : QStringLiteral("A log fájlt nem lehet létrehozni!\r\r")) +
                f.errorString());
    return;
  }
  f.write((LogLine(now, text) + QStringLiteral("\r\n")).toUtf8());
  f.close();
}

void TErrorChannel::ShowMessage(const QString &message) {
  // A modal box runs its own event loop, in which timers may report again: one box at a time.
  if (boxOpen_) {
    std::fprintf(stderr, "%s\n", qPrintable(QString(message).replace(u'\r', u'\n')));
    return;
  }
  TFlagGuard reset(boxOpen_);
  if (messageBox_)
    messageBox_(message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(QString(message).replace(u'\r', u'\n')));
}

TErrorChannel &ErrorChannel() {
  static TErrorChannel channel;
  return channel;
}

void WErrorInfo(const QString &text) {
  ErrorChannel().WErrorInfo(text);
}

void DmErrorInfo(const QString &text) {
  ErrorChannel().WErrorInfo(text);
}

void WriteLog(const QString &text) {
  ErrorChannel().WriteLog(text);
}

namespace {

void OnTerminate() {
  QString message = QStringLiteral("ismeretlen kivétel");
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
      message = QStringLiteral("Out of memory");
    } catch (const std::exception &ex) {
      message = QString::fromLocal8Bit(ex.what());
    } catch (...) {
    }
  }
  try {
    // The process is going down: no dialog may wait for a click now.
    ErrorChannel().SetMessageBoxHook({});
    WriteLog(QStringLiteral("NEM KEZELT KIVÉTEL!!! ") + message + QStringLiteral("\r\r"));
  } catch (...) {
    // Nothing is left to report to; the process ends either way.
  }
  std::abort();
}

} // namespace

void InstallTerminateHandler() {
  std::set_terminate(OnTerminate);
}

} // namespace tarvindo
