// The user event log: what users did (logins, logouts, start and end of the program) as UserEvent
// rows of the data store.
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

} // namespace tarvindo
