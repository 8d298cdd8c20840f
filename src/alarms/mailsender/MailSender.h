// The mail sender: a program beside the station, started by it once a minute while unsent e-mails
// wait. Each start opens the project and the data store that the station's "tarvindo.ini" in the
// program folder names, and sends every unsent SentEmail row, oldest first, with the SMTP settings
// of the settings row; each row is marked processed once the server has accepted it. A row that
// fails stays unsent and is logged, and the next one is tried. One sender runs at a time.
#pragma once

namespace tarvindo {

// The lock file that keeps a second sender from starting, in the program folder.
constexpr const char *kMailSenderLockName = "tarvindo-mailsender.lock";

// One start, after the program folder is set; the process's exit code: 0 when it ran (whether or
// not a mail went out), 1 when the databases or the settings could not be read.
int RunMailSender();

} // namespace tarvindo
