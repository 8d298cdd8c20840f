// The user event log: what users did (logins, logouts, start and end of the program, values they
// set) as UserEvent rows of the data store.
#pragma once

#include <QDateTime>
#include <QString>

namespace tarvindo {

struct TCoreContext;

// LogUserEvent: a UserEvent row with the time 'now', the logged-in user's ID (0 when nobody is
// logged in) and 'text'. A failure is reported through the error channel and never raises; while
// the data store is not connected nothing is written or reported.
void LogUserEvent(TCoreContext &context, const QString &text,
                  const QDateTime &now = QDateTime::currentDateTime());

// LogUserValueChange: a UserEvent row as LogUserEvent writes it, its text 'text' + ", " + 'name' +
// "(" + 'oldValue' + ")=" + 'newValue' + " " + 'suffix', the values as the formula language writes
// numbers. A failure is reported with the action 'text' and never raises.
void LogUserValueChange(TCoreContext &context, const QString &text, double newValue, double oldValue,
                        const QString &name, const QString &suffix,
                        const QDateTime &now = QDateTime::currentDateTime());

} // namespace tarvindo
