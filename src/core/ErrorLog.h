// The error channel of the whole program and its monthly log file.
#pragma once

#include <QString>

namespace tarvindo {

// Reports 'text' through the error channel: shown in the main window's error line,
// logged at most once per 15 minutes for the same text.
void WErrorInfo(const QString &text);

// The data module's way into the same channel.
void DmErrorInfo(const QString &text);

// Appends one line to the current month's log file "LOG/LOGyymm.TXT" of the program folder.
void WriteLog(const QString &text);

} // namespace tarvindo
