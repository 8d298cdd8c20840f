#include "XScreen.h"

// After Qt's headers: Xlib's macros (None, KeyPress, Status...) would break them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace objtest {

namespace {

int Spawn(pid_t *pid, const std::vector<QByteArray> &args, const posix_spawn_file_actions_t *actions,
          char *const envp[]) {
  std::vector<QByteArray> copies = args;
  std::vector<char *> argv;
  for (QByteArray &a : copies)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  return posix_spawnp(pid, argv[0], actions, nullptr, argv.data(), envp);
}

// openbox has announced itself on the root window of 'dpy'.
bool WindowManagerUp(Display *dpy) {
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long n = 0, left = 0;
  unsigned char *data = nullptr;
  const bool announced = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type,
                                            &format, &n, &left, &data) == Success &&
                         n == 1;
  if (data)
    XFree(data);
  return announced;
}

} // namespace

TXScreen::~TXScreen() {
  for (pid_t pid : {wm_, x_})
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
}

QString TXScreen::Start() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0)
    return QStringLiteral("pipe: ") + QString::fromLocal8Bit(std::strerror(errno));
  // -displayfd: the server takes a free display number and writes it on the pipe.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = Spawn(&x_,
                            {"Xvfb", "-displayfd", QByteArray::number(pipeFds[1]), "-screen", "0",
                             "1024x768x24", "-nolisten", "tcp"},
                            &actions, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    x_ = 0;
    close(pipeFds[0]);
    return QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(std::strerror(spawned));
  }
  QByteArray number;
  pollfd in{pipeFds[0], POLLIN, 0};
  while (!number.contains('\n') && poll(&in, 1, 20000) > 0) {
    char buffer[32];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0)
      break;
    number.append(buffer, int(n));
  }
  close(pipeFds[0]);
  if (!number.contains('\n'))
    return QStringLiteral("Xvfb gave no display number");
  display_ = ":" + number.trimmed();

  if (!home_.isValid())
    return QStringLiteral("no temporary home for openbox");
  std::vector<QByteArray> env;
  for (char **e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "HOME=", 5) != 0)
      env.emplace_back(*e);
  env.push_back("DISPLAY=" + display_);
  env.push_back("HOME=" + home_.path().toLocal8Bit());
  std::vector<char *> envp;
  for (QByteArray &e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  const int wmSpawned = Spawn(&wm_, {"openbox", "--sm-disable"}, &quiet, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (wmSpawned != 0) {
    wm_ = 0;
    return QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(std::strerror(wmSpawned));
  }

  Display *dpy = XOpenDisplay(display_.constData());
  if (!dpy)
    return QStringLiteral("cannot open display ") + QString::fromLatin1(display_);
  bool up = false;
  for (int tries = 0; tries < 400 && !up; ++tries) {
    up = WindowManagerUp(dpy);
    if (!up)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  XCloseDisplay(dpy);
  return up ? QString() : QStringLiteral("openbox did not announce itself");
}

} // namespace objtest
