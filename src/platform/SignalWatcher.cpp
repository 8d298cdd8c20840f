#include "SignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvindo {

namespace {

constexpr int WatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] written by the handler, [1] read by the notifier.
int pipeFds[2] = {-1, -1};

void OnSignal(int signo) {
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  // A full pipe already holds a request to close: losing this byte loses nothing.
  [[maybe_unused]] const ssize_t n = ::write(pipeFds[0], &byte, 1);
  errno = saved;
}

} // namespace

TSignalWatcher::TSignalWatcher(QObject *parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0) {
    pipeFds[0] = pipeFds[1] = -1;
    return;
  }
  ::fcntl(pipeFds[0], F_SETFL, ::fcntl(pipeFds[0], F_GETFL) | O_NONBLOCK);
  ::fcntl(pipeFds[1], F_SETFL, ::fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  notifier_ = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TSignalWatcher::HandleReadable);
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Interrupted system calls go on, so a signal never makes a read or write fail half way.
  sa.sa_flags = SA_RESTART;
  for (const int signo : WatchedSignals)
    ::sigaction(signo, &sa, nullptr);
}

TSignalWatcher::~TSignalWatcher() {
  for (const int signo : WatchedSignals)
    ::signal(signo, SIG_DFL);
  delete notifier_;
  for (int &fd : pipeFds) {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }
}

QString TSignalWatcher::SignalName(int signo) {
  switch (signo) {
  case SIGTERM:
    return QStringLiteral("SIGTERM");
  case SIGINT:
    return QStringLiteral("SIGINT");
  case SIGHUP:
    return QStringLiteral("SIGHUP");
  default:
    return QString::number(signo);
  }
}

void TSignalWatcher::HandleReadable() {
  char bytes[16];
  ssize_t n;
  while ((n = ::read(pipeFds[1], bytes, sizeof bytes)) > 0)
    for (ssize_t i = 0; i < n; ++i)
      emit Received(static_cast<unsigned char>(bytes[i]));
}

} // namespace tarvindo
