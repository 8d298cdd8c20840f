// The real program on a real X server (Xvfb), without a window manager and under openbox: every
// window it shows is painted (not one flat colour), lies inside the screen, a box waiting for an
// answer is not hidden behind another window, and the splash box has no frame. The offscreen
// platform cannot show such faults; the windows are grabbed from the screen, as a user sees them.
// The main window's place is kept from one run to the next; its widgets are read over the
// accessibility bus, as a screen reader reads them.
#include <QtTest>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QImage>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

// Xlib after Qt: it defines None and Bool as macros.
#include "XServer.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {

using tarvindo::test::TXServer;

const QString Exe = QStringLiteral(TARVINDO_EXE);

// A session bus of its own and the accessibility bus it starts: the program's widgets are read
// by their role and name, as a screen reader reads them.
class TAccessibility {
 public:
  ~TAccessibility() {
    if (!a11yName_.isEmpty())
      QDBusConnection::disconnectFromBus(a11yName_);
    if (!sessionName_.isEmpty())
      QDBusConnection::disconnectFromBus(sessionName_);
    if (daemon_.state() != QProcess::NotRunning) {
      daemon_.terminate();
      if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished(5000);
      }
    }
  }

  // Empty on success, otherwise why the buses did not come up.
  QString Start(const QString &display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    QByteArray address;
    QElapsedTimer waited;
    waited.start();
    while (!address.contains('\n') && waited.elapsed() < 20000 && daemon_.state() != QProcess::NotRunning) {
      daemon_.waitForReadyRead(200);
      address += daemon_.readAllStandardOutput();
    }
    if (!address.contains('\n'))
      return QStringLiteral("dbus-daemon did not start: ") +
             QString::fromLocal8Bit(daemon_.readAllStandardError());
    sessionAddress_ = QString::fromLatin1(address.trimmed());
    sessionName_ = QStringLiteral("tarvindo-session");
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress_, sessionName_);
    if (!session.isConnected())
      return QStringLiteral("the session bus does not answer");
    // The accessibility bus is started by this first request.
    const QDBusMessage reply = session.call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
      return QStringLiteral("no accessibility bus: ") + reply.errorMessage();
    a11yName_ = QStringLiteral("tarvindo-a11y");
    if (!QDBusConnection::connectToBus(reply.arguments().first().toString(), a11yName_).isConnected())
      return QStringLiteral("the accessibility bus does not answer");
    return QString();
  }

  // What a program needs in its environment to show itself on the accessibility bus.
  QStringList Environment() const {
    return {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + sessionAddress_,
            QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")};
  }

  // "role:name" of every accessible object of every program, depth first; the tab shown of a tab
  // row gets "*" after its name.
  QStringList Objects() {
    QStringList out;
    Walk(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"), 0,
         out);
    return out;
  }

  // The texts of every text box of every program (role "text"), as a screen reader reads them.
  QStringList Texts() {
    QStringList out;
    CollectTexts(QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
                 0, out);
    return out;
  }

  // Where a program believes its window named 'name' is on the screen; empty when it has none.
  QRect WindowRect(const QString &name) {
    for (const auto &[appService, appPath] : Children(QStringLiteral("org.a11y.atspi.Registry"),
                                                      QStringLiteral("/org/a11y/atspi/accessible/root")))
      for (const auto &[service, path] : Children(appService, appPath)) {
        const QDBusMessage n =
            Call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name")});
        if (n.arguments().value(0).value<QDBusVariant>().variant().toString() != name)
          continue;
        // In screen coordinates.
        const QDBusMessage r = Call(service, path, QStringLiteral("org.a11y.atspi.Component"),
                                    QStringLiteral("GetExtents"), {0u});
        if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty())
          return QRect();
        int x = 0, y = 0, w = 0, h = 0;
        const QDBusArgument arg = r.arguments().first().value<QDBusArgument>();
        arg.beginStructure();
        arg >> x >> y >> w >> h;
        arg.endStructure();
        return QRect(x, y, w, h);
      }
    return QRect();
  }

 private:
  QList<QPair<QString, QString>> Children(const QString &service, const QString &path) {
    QList<QPair<QString, QString>> list;
    const QDBusMessage children =
        Call(service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
    if (children.type() != QDBusMessage::ReplyMessage || children.arguments().isEmpty())
      return list;
    const QDBusArgument arg = children.arguments().first().value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
      QString childService;
      QDBusObjectPath childPath;
      arg.beginStructure();
      arg >> childService >> childPath;
      arg.endStructure();
      list.append({childService, childPath.path()});
    }
    arg.endArray();
    return list;
  }

  void CollectTexts(const QString &service, const QString &path, int depth, QStringList &out) {
    if (depth > 0) {
      const QDBusMessage role =
          Call(service, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
      if (role.type() == QDBusMessage::ReplyMessage &&
          role.arguments().value(0).toString() == QLatin1String("text")) {
        const QDBusMessage text =
            Call(service, path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1});
        if (text.type() == QDBusMessage::ReplyMessage)
          out.append(text.arguments().value(0).toString());
      }
    }
    if (depth > 40)
      return;
    for (const auto &[childService, childPath] : Children(service, path))
      CollectTexts(childService, childPath, depth + 1, out);
  }

  QDBusMessage Call(const QString &service, const QString &path, const QString &interface,
                    const QString &method, const QVariantList &args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, method);
    m.setArguments(args);
    return QDBusConnection(a11yName_).call(m, QDBus::Block, 5000);
  }

  void Walk(const QString &service, const QString &path, int depth, QStringList &out) {
    const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
    if (depth > 0) {
      const QDBusMessage role = Call(service, path, accessible, QStringLiteral("GetRoleName"));
      const QDBusMessage name = Call(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("Get"), {accessible, QStringLiteral("Name")});
      const QDBusMessage state = Call(service, path, accessible, QStringLiteral("GetState"));
      if (role.type() != QDBusMessage::ReplyMessage || name.type() != QDBusMessage::ReplyMessage)
        return;
      const QString roleName = role.arguments().value(0).toString();
      QList<uint> bits;
      if (state.type() == QDBusMessage::ReplyMessage && !state.arguments().isEmpty())
        bits = qdbus_cast<QList<uint>>(state.arguments().first());
      // What is not on the screen (the hidden pages of every tab row) is not read, as a screen
      // reader does not read it; the windows below the application always say whether they show.
      if (depth > 1 && !bits.isEmpty() && (bits.first() & (1u << 30)) == 0)
        return;
      // Qt marks the tab shown of a tab row "focused".
      const bool shown =
          roleName == QLatin1String("page tab") && !bits.isEmpty() && (bits.first() & (1u << 12)) != 0;
      // Tab captions are padded with spaces to widen their tabs; a reader does not say them.
      out.append(roleName + QLatin1Char(':') +
                 name.arguments().value(0).value<QDBusVariant>().variant().toString().trimmed() +
                 (shown ? QStringLiteral("*") : QString()));
    }
    if (depth > 40)
      return;
    // The cells of grids, lists and trees are thousands of objects, three calls each, and none of
    // them is a caption the tests look for: a walk into them outlasts any wait.
    static const QStringList itemHolders = {QStringLiteral("table"), QStringLiteral("tree table"),
                                            QStringLiteral("tree"), QStringLiteral("list"),
                                            QStringLiteral("list box")};
    if (depth > 0 && itemHolders.contains(out.last().section(QLatin1Char(':'), 0, 0)))
      return;
    for (const auto &[childService, childPath] : Children(service, path))
      Walk(childService, childPath, depth + 1, out);
  }

  QProcess daemon_;
  QTemporaryDir home_;
  QTemporaryDir runtime_;
  QString sessionAddress_;
  QString sessionName_;
  QString a11yName_;
};

// One window of the program as the screen shows it.
struct TWin {
  Window client = 0;
  Window frame = 0; // the root's child holding it: the window manager's frame, or itself
  int stack = 0;    // place among the root's children, bottom first
  QString name;
  QString type;       // "DIALOG", "SPLASH", "NORMAL"
  bool popup = false; // placed by the program itself, past the window manager (a pop-up menu)
  QRect clientRect;   // on the screen
  QRect frameRect;
};

Atom AtomOf(Display *d, const char *name) {
  return XInternAtom(d, name, False);
}

QByteArray Property(Display *d, Window w, Atom property, Atom type, int maxLongs = 64) {
  Atom actual;
  int format;
  unsigned long n = 0, left = 0;
  unsigned char *data = nullptr;
  QByteArray out;
  if (XGetWindowProperty(d, w, property, 0, maxLongs, False, type, &actual, &format, &n, &left, &data) ==
          Success &&
      data) {
    const int unit = format == 32 ? int(sizeof(long)) : format / 8;
    out = QByteArray(reinterpret_cast<const char *>(data), int(n) * unit);
  }
  if (data)
    XFree(data);
  return out;
}

bool IsProgramWindow(Display *d, Window w) {
  XClassHint hint{nullptr, nullptr};
  if (!XGetClassHint(d, w, &hint))
    return false;
  const bool ours =
      hint.res_name && QString::fromLatin1(hint.res_name).compare("tarvindo", Qt::CaseInsensitive) == 0;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return ours;
}

Window FindClient(Display *d, Window w) {
  if (IsProgramWindow(d, w))
    return w;
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n && !found; ++i)
      found = FindClient(d, children[i]);
    if (children)
      XFree(children);
  }
  return found;
}

QRect ScreenRect(Display *d, Window w) {
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  return QRect(x, y, a.width, a.height);
}

// The program's windows the screen shows now, bottom first.
QList<TWin> VisibleWindows(Display *d) {
  XSync(d, False);
  QList<TWin> out;
  Window root, parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
    return out;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput)
      continue;
    const Window client = FindClient(d, children[i]);
    if (!client)
      continue;
    XWindowAttributes ca;
    if (!XGetWindowAttributes(d, client, &ca) || ca.map_state != IsViewable || ca.width < 10 ||
        ca.height < 10)
      continue;
    TWin w;
    w.client = client;
    w.frame = children[i];
    w.stack = int(i);
    w.clientRect = ScreenRect(d, client);
    w.frameRect = ScreenRect(d, children[i]);
    w.popup = ca.override_redirect;
    w.name = QString::fromUtf8(Property(d, client, AtomOf(d, "_NET_WM_NAME"), AtomOf(d, "UTF8_STRING")));
    const QByteArray types = Property(d, client, AtomOf(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM);
    if (types.size() >= int(sizeof(long))) {
      char *typeName = XGetAtomName(d, Atom(reinterpret_cast<const long *>(types.constData())[0]));
      w.type = QString::fromLatin1(typeName).remove(QStringLiteral("_NET_WM_WINDOW_TYPE_"));
      XFree(typeName);
    }
    out.append(w);
  }
  if (children)
    XFree(children);
  return out;
}

bool IsSplash(const TWin &w);
bool IsBox(const TWin &w);

// What the screen shows of 'area' (the part of it on the screen).
QImage Grab(Display *d, const QRect &area) {
  const QRect r = area & QRect(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
  if (r.isEmpty())
    return QImage();
  XImage *x = XGetImage(d, DefaultRootWindow(d), r.x(), r.y(), unsigned(r.width()), unsigned(r.height()),
                        AllPlanes, ZPixmap);
  QImage img(r.size(), QImage::Format_RGB32);
  if (!x)
    return QImage();
  for (int yy = 0; yy < r.height(); ++yy)
    for (int xx = 0; xx < r.width(); ++xx)
      img.setPixel(xx, yy, QRgb(XGetPixel(x, xx, yy)) | 0xFF000000u);
  XDestroyImage(x);
  return img;
}

// Something is drawn there: more than a few colours, and no single colour covering nearly all.
bool Painted(const QImage &img) {
  if (img.isNull() || img.width() * img.height() == 0)
    return false;
  QHash<QRgb, int> counts;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      ++counts[img.pixel(x, y)];
  int top = 0;
  for (const int c : std::as_const(counts))
    top = qMax(top, c);
  return counts.size() >= 8 && top <= img.width() * img.height() * 97 / 100;
}

// Every window shows its content; a box shows its text (upper part) and its button (lower part).
bool AllPainted(Display *d, const QList<TWin> &windows, QString &why) {
  for (const TWin &w : windows) {
    const QImage img = Grab(d, w.clientRect);
    bool ok = Painted(img);
    if (ok && IsBox(w)) {
      const int h = img.height();
      ok = Painted(img.copy(0, 0, img.width(), h * 2 / 3)) &&
           Painted(img.copy(0, h * 2 / 3, img.width(), h - h * 2 / 3));
    }
    if (!ok) {
      const QString file = QDir::temp().filePath(QStringLiteral("tarvindo-unpainted-%1.png").arg(w.client));
      img.save(file);
      why = QStringLiteral("\"%1\" (%2) is not painted: %3").arg(w.name, w.type, file);
      return false;
    }
  }
  return true;
}

// Waits up to 'ms' for 'ready' of the windows shown, then for every one of them to be painted.
QList<TWin> WaitFor(Display *d, const std::function<bool(const QList<TWin> &)> &ready, int ms, QString &why) {
  QElapsedTimer waited;
  waited.start();
  QList<TWin> windows;
  while (waited.elapsed() < ms) {
    windows = VisibleWindows(d);
    if (ready(windows) && AllPainted(d, windows, why))
      return windows;
    QTest::qWait(100);
  }
  if (why.isEmpty())
    why = QStringLiteral("the windows expected did not come");
  QStringList names;
  for (const TWin &w : std::as_const(windows))
    names << w.name + QLatin1Char('/') + w.type;
  why += QStringLiteral(" (shown: %1)").arg(names.join(QStringLiteral(", ")));
  return {};
}

const TWin *Find(const QList<TWin> &ws, const std::function<bool(const TWin &)> &pred) {
  for (const TWin &w : ws)
    if (pred(w))
      return &w;
  return nullptr;
}

// Every window inside the screen, frames included; a box above every window it overlaps; the
// splash box without a frame.
void CheckPlacement(const QList<TWin> &windows, const QRect &screen) {
  for (const TWin &w : windows) {
    QVERIFY2(screen.contains(w.frameRect),
             qPrintable(QStringLiteral("\"%1\" at %2,%3 %4x%5 leaves the screen")
                            .arg(w.name)
                            .arg(w.frameRect.x())
                            .arg(w.frameRect.y())
                            .arg(w.frameRect.width())
                            .arg(w.frameRect.height())));
    // A splash, with no frame drawn around it.
    if (IsSplash(w)) {
      QCOMPARE(w.type, QStringLiteral("SPLASH"));
      QCOMPARE(w.frameRect, w.clientRect);
    }
    if (!IsBox(w))
      continue;
    for (const TWin &other : windows)
      if (other.stack > w.stack)
        QVERIFY2(!other.frameRect.intersects(w.frameRect),
                 qPrintable(QStringLiteral("\"%1\" covers the box \"%2\"").arg(other.name, w.name)));
  }
}

// Asks the window to close, as its close button would.
void CloseWindow(Display *d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = AtomOf(d, "WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(AtomOf(d, "WM_DELETE_WINDOW"));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

Window ActiveWindow(Display *d) {
  const QByteArray a = Property(d, DefaultRootWindow(d), AtomOf(d, "_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
  return a.size() >= int(sizeof(long)) ? Window(reinterpret_cast<const long *>(a.constData())[0]) : 0;
}

// A press and release of mouse 'button' at x, y inside window 'w', sent to the window's program.
void SendClick(Display *d, Window w, unsigned int button, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rootX, &rootY, &child);
  XEvent e{};
  e.xbutton.type = ButtonPress;
  e.xbutton.window = w;
  e.xbutton.root = DefaultRootWindow(d);
  e.xbutton.display = d;
  e.xbutton.same_screen = True;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.x_root = rootX;
  e.xbutton.y_root = rootY;
  e.xbutton.button = button;
  XSendEvent(d, w, False, NoEventMask, &e);
  e.xbutton.type = ButtonRelease;
  e.xbutton.state = Button1Mask << (button - 1);
  XSendEvent(d, w, False, NoEventMask, &e);
  XFlush(d);
}

// A press and release of 'key' sent to window 'w'.
void SendKey(Display *d, Window w, KeySym key) {
  XEvent e{};
  e.xkey.type = KeyPress;
  e.xkey.window = w;
  e.xkey.root = DefaultRootWindow(d);
  e.xkey.display = d;
  e.xkey.same_screen = True;
  e.xkey.keycode = XKeysymToKeycode(d, key);
  XSendEvent(d, w, True, KeyPressMask, &e);
  e.xkey.type = KeyRelease;
  XSendEvent(d, w, True, KeyReleaseMask, &e);
  XFlush(d);
}

// A program folder with a copy of the program and an ini of its own title.
class TStation {
 public:
  TStation() {
    QVERIFY(QFile::copy(Exe, Path(QStringLiteral("tarvindo"))));
    WriteIni({});
  }
  QString Path(const QString &name) const { return dir_.filePath(name); }
  // "NAME=value" entries added to the environment of every copy started.
  QStringList Environment;
  // Appends lines to the ini, each ended as the ini's lines are.
  void AppendIni(const QStringList &lines) {
    QFile f(Path(QStringLiteral("tarvindo.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
  }
  // The value of 'key' in 'section' of the ini; empty when it has none.
  QString IniValue(const QString &section, const QString &key) const {
    QFile f(Path(QStringLiteral("tarvindo.ini")));
    if (!f.open(QIODevice::ReadOnly))
      return QString();
    bool inSection = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"))) {
      if (line.startsWith(QLatin1Char('[')))
        inSection = line.compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
      else if (inSection && line.section(QLatin1Char('='), 0, 0).compare(key, Qt::CaseInsensitive) == 0)
        return line.section(QLatin1Char('='), 1);
    }
    return QString();
  }
  void WriteIni(const QStringList &databaseKeys) {
    QFile f(Path(QStringLiteral("tarvindo.ini")));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = QStringLiteral("[APPLICATION]\r\nTITLE=ablakok-%1\r\n[Database]\r\n")
                       .arg(QCoreApplication::applicationPid());
    for (const QString &k : databaseKeys)
      text += k + QStringLiteral("\r\n");
    f.write(text.toUtf8());
  }
  // Runs the program once without a display until it ends by itself: a new project in place,
  // with nobody asked. Empty on success, otherwise its console.
  QString Prepare() {
    QDir(dir_.path()).mkpath(QStringLiteral("LOG"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("TARVINDO_TEST_QUIT_AFTER_MS"), QStringLiteral("1500"));
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
      env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(Path(QStringLiteral("tarvindo")), {QStringLiteral("SIMULATOR")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
      p.kill();
      p.waitForFinished(5000);
      return QStringLiteral("the preparing run failed: ") + QString::fromUtf8(p.readAllStandardError());
    }
    return QString();
  }
  QString Log() const {
    QString all;
    const QDir logDir(Path(QStringLiteral("LOG")));
    for (const QString &name : logDir.entryList({QStringLiteral("LOG*.TXT")}, QDir::Files, QDir::Name)) {
      QFile f(logDir.filePath(name));
      if (f.open(QIODevice::ReadOnly))
        all += QString::fromUtf8(f.readAll());
    }
    return all;
  }
  QProcess *Start(const QString &display, const QStringList &args = {QStringLiteral("SIMULATOR")}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    for (const char *name : {"WAYLAND_DISPLAY", "TARVINDO_TEST_QUIT_AFTER_MS", "TARVINDO_INITIAL_ADMIN_USER",
                             "TARVINDO_INITIAL_ADMIN_PASSWORD"})
      env.remove(QString::fromLatin1(name));
    for (const QString &e : Environment)
      env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    p->setProcessEnvironment(env);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(Path(QStringLiteral("tarvindo")), args);
    processes_.push_back(std::move(p));
    return processes_.back().get();
  }
  ~TStation() {
    for (auto &p : processes_)
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
  }

 private:
  QTemporaryDir dir_;
  QTemporaryDir runtime_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

// Ends the station as Ctrl+C would; it closes in order and with exit code 0.
void Stop(QProcess *p) {
  QCOMPARE(::kill(pid_t(p->processId()), SIGINT), 0);
  QVERIFY(p->waitForFinished(60000));
  QCOMPARE(p->exitStatus(), QProcess::NormalExit);
  QCOMPARE(p->exitCode(), 0);
}

// The main window's caption: the program's name and the ini's title after it.
QString MainCaption() {
  return QStringLiteral("ablakok-%1 — Tarvindo").arg(QCoreApplication::applicationPid());
}

bool IsMain(const TWin &w) {
  return w.type == QLatin1String("NORMAL") && w.name == MainCaption() && !w.popup;
}

bool IsSplash(const TWin &w) {
  return w.name.startsWith(QStringLiteral("Névjegy"));
}

bool IsBox(const TWin &w) {
  return w.type == QLatin1String("DIALOG") && !IsSplash(w);
}

bool IsExceptionLog(const TWin &w) {
  return w.name.startsWith(QLatin1String("ExceptionLog"));
}

int Count(const QList<TWin> &ws, bool (*pred)(const TWin &)) {
  return int(std::count_if(ws.begin(), ws.end(), pred));
}

} // namespace

class TestWindows : public QObject {
  Q_OBJECT

 private slots:
  void windowsAsAUserSeesThem_data();
  void windowsAsAUserSeesThem();
  void signalWhileTheSavingChooserIsOpen_data();
  void signalWhileTheSavingChooserIsOpen();
  void mainWindowPlaceAndRunModeCaptions();
  void alarmWindowAndLists();
};

void TestWindows::windowsAsAUserSeesThem_data() {
  QTest::addColumn<bool>("windowManager");
  QTest::newRow("no window manager") << false;
  QTest::newRow("openbox") << true;
}

void TestWindows::windowsAsAUserSeesThem() {
  QFETCH(bool, windowManager);
  // Windows come and go while they are looked at: a window gone meanwhile is no error.
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  for (const char *tool : {"Xvfb", "openbox"}) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      continue;
    if (qEnvironmentVariableIsSet("CI"))
      QFAIL(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    QSKIP("Xvfb or openbox is not installed");
  }
  TXServer x;
  const QString failure = x.Start(windowManager);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  Display *d = x.Dpy();
  TStation station;
  QString why;

  // First start of a new installation: the log folder's box, then the new project's box, each
  // over the splash box and the exception log.
  QProcess *first = station.Start(x.Name());
  for (int box = 0; box < 2; ++box) {
    const QList<TWin> shown = WaitFor(
        d, [](const QList<TWin> &ws) { return Count(ws, IsBox) == 1; }, 30000, why);
    QVERIFY2(!shown.isEmpty(), qPrintable(why));
    CheckPlacement(shown, x.Screen());
    // Waits for this box to go: the next box may follow it within a moment, too soon for a
    // look at the screen to find none.
    const Window closed = Find(shown, IsBox)->client;
    CloseWindow(d, closed);
    QTRY_VERIFY_WITH_TIMEOUT(!Find(VisibleWindows(d), [closed](const TWin &w) { return w.client == closed; }),
                             30000);
  }
  // Up and running: the main window and the exception log, the splash box gone.
  QList<TWin> up = WaitFor(
      d,
      [](const QList<TWin> &ws) {
        return Find(ws, IsMain) && Count(ws, IsSplash) == 0 && Count(ws, IsBox) == 0 &&
               Find(ws, IsExceptionLog);
      },
      30000, why);
  QVERIFY2(!up.isEmpty(), qPrintable(why));
  CheckPlacement(up, x.Screen());
  Stop(first);

  // A later start whose data store server never answers: the start-up waits for it, and the
  // splash box and the exception log are painted meanwhile.
  QTcpServer silent;
  QVERIFY(silent.listen(QHostAddress::LocalHost));
  station.WriteIni({QStringLiteral("MsSql adat szerver=1"),
                    QStringLiteral("SqlServerName=127.0.0.1:%1").arg(silent.serverPort())});
  QProcess *later = station.Start(x.Name());
  const QList<TWin> starting = WaitFor(
      d, [](const QList<TWin> &ws) { return Count(ws, IsSplash) == 1 && Find(ws, IsExceptionLog); }, 30000,
      why);
  QVERIFY2(!starting.isEmpty(), qPrintable(why));
  CheckPlacement(starting, x.Screen());
  up = WaitFor(
      d, [](const QList<TWin> &ws) { return Find(ws, IsMain) && Count(ws, IsSplash) == 0; }, 60000, why);
  QVERIFY2(!up.isEmpty(), qPrintable(why));
  CheckPlacement(up, x.Screen());

  if (windowManager) {
    // A second start with the same title brings the minimised window back and to the front.
    const Window main = Find(up, IsMain)->client;
    XIconifyWindow(d, main, DefaultScreen(d));
    XFlush(d);
    QTRY_VERIFY_WITH_TIMEOUT(!Find(VisibleWindows(d), IsMain), 30000);
    QProcess *second = station.Start(x.Name());
    QVERIFY(second->waitForFinished(60000));
    QCOMPARE(second->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Find(VisibleWindows(d), IsMain), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(ActiveWindow(d), main, 30000);
    up = WaitFor(
        d, [](const QList<TWin> &ws) { return Find(ws, IsMain) != nullptr; }, 30000, why);
    QVERIFY2(!up.isEmpty(), qPrintable(why));
    CheckPlacement(up, x.Screen());
  }
  Stop(later);

  // Ctrl+C while the first start waits in its first box: that box and every later question of
  // the start-up are answered at once, and the station closes in order.
  TStation fresh;
  QProcess *interrupted = fresh.Start(x.Name());
  const QList<TWin> asking = WaitFor(
      d, [](const QList<TWin> &ws) { return Count(ws, IsBox) == 1; }, 30000, why);
  QVERIFY2(!asking.isEmpty(), qPrintable(why));
  Stop(interrupted);
}

void TestWindows::signalWhileTheSavingChooserIsOpen_data() {
  QTest::addColumn<QString>("answer");
  // The chooser only waits; or its "OKÉ" was clicked with two computers still marked, and its box
  // "Több PC van kijelölve." waits over it.
  QTest::newRow("chooser") << QString();
  QTest::newRow("chooser and its box") << QStringLiteral("OK");
}

// A second computer marked to save: the station with a display asks which one saves. A SIGTERM
// while the chooser (and its box) waits closes them, then the station in order, with exit code 0;
// nothing was chosen meanwhile.
void TestWindows::signalWhileTheSavingChooserIsOpen() {
  QFETCH(QString, answer);
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  for (const char *tool : {"Xvfb", "openbox"}) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      continue;
    if (qEnvironmentVariableIsSet("CI"))
      QFAIL(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    QSKIP("Xvfb or openbox is not installed");
  }
  TXServer x;
  const QString failure = x.Start(true);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  Display *d = x.Dpy();
  TStation station;
  const QString prepared = station.Prepare();
  QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
  const QString project = station.Path(QStringLiteral("ADAT/Tarvindo.db"));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("marks"));
    db.setDatabaseName(project);
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("INSERT INTO SetByPC (PcName, SaveData) VALUES ('MASIK', 1)")));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("marks"));

  QProcess *p = station.Start(x.Name());
  QString why;
  const auto isChooser = [](const TWin &w) {
    return w.name.startsWith(QStringLiteral("Adatmentés kiválasztása"));
  };
  const QList<TWin> asking = WaitFor(
      d, [&](const QList<TWin> &ws) { return Find(ws, isChooser) != nullptr; }, 60000, why);
  QVERIFY2(!asking.isEmpty(), qPrintable(why));
  if (!answer.isEmpty()) {
    // "OKÉ" by its key: Enter on the window's default button.
    const Window chooser = Find(asking, isChooser)->client;
    XSetInputFocus(d, chooser, RevertToParent, CurrentTime);
    XEvent e{};
    e.xkey.type = KeyPress;
    e.xkey.window = chooser;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.display = d;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(d, XK_Return);
    XSendEvent(d, chooser, True, KeyPressMask, &e);
    e.xkey.type = KeyRelease;
    XSendEvent(d, chooser, True, KeyReleaseMask, &e);
    XFlush(d);
    const QList<TWin> box = WaitFor(
        d, [&](const QList<TWin> &ws) { return Count(ws, IsBox) == 2; }, 20000, why);
    QVERIFY2(!box.isEmpty(), qPrintable(why));
  }
  QCOMPARE(::kill(pid_t(p->processId()), SIGTERM), 0);
  QVERIFY2(p->waitForFinished(60000), qPrintable(station.Log()));
  QCOMPARE(p->exitStatus(), QProcess::NormalExit);
  QCOMPARE(p->exitCode(), 0);
  const QString log = station.Log();
  const qsizetype stop = log.indexOf(QStringLiteral("Program leállítás jelre: SIGTERM"));
  QVERIFY2(stop >= 0, qPrintable(log));
  QVERIFY(log.indexOf(QStringLiteral("Close program : "), stop) > stop);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(project);
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM SetByPC WHERE SaveData <> 0")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
  }
  QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

// Under openbox: the main window opens where the ini keeps it, comes back where it was moved to
// at the last run, and comes onto the screen from a place off it. Read as a screen reader reads
// them: the run-mode buttons' captions, and the window's pop-up menu, whose third item shows the
// chart page.
void TestWindows::mainWindowPlaceAndRunModeCaptions() {
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  for (const char *tool : {"Xvfb", "openbox", "dbus-daemon"}) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      continue;
    if (qEnvironmentVariableIsSet("CI"))
      QFAIL(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    QSKIP("Xvfb, openbox or dbus-daemon is not installed");
  }
  TXServer x;
  QString failure = x.Start(true);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  TAccessibility a11y;
  failure = a11y.Start(x.Name());
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  Display *d = x.Dpy();
  TStation station;
  const QString prepared = station.Prepare();
  QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
  station.Environment = a11y.Environment();
  const auto placeAt = [&](int left, int top, int width, int height) {
    station.WriteIni({});
    station.AppendIni({QStringLiteral("[TMainForm]"), QStringLiteral("Left=%1").arg(left),
                       QStringLiteral("Top=%1").arg(top), QStringLiteral("Width=%1").arg(width),
                       QStringLiteral("Height=%1").arg(height), QStringLiteral("Maximized=0"),
                       QStringLiteral("FormVersion=1")});
  };
  QString why;
  const auto up = [&] {
    return WaitFor(
        d,
        [](const QList<TWin> &ws) {
          return Find(ws, IsMain) && Count(ws, IsSplash) == 0 && Count(ws, IsBox) == 0 &&
                 Find(ws, IsExceptionLog);
        },
        60000, why);
  };

  // A kept size the window can take: its least width follows the widest settings page (about 740 px).
  placeAt(100, 80, 900, 600);
  QProcess *first = station.Start(x.Name());
  QList<TWin> shown = up();
  QVERIFY2(!shown.isEmpty(), qPrintable(why));
  CheckPlacement(shown, x.Screen());
  TWin main = *Find(shown, IsMain);
  QCOMPARE(main.clientRect, QRect(100, 80, 900, 600));

  // The run-mode buttons.
  QStringList objects;
  QTRY_VERIFY_WITH_TIMEOUT((objects = a11y.Objects()).contains(QStringLiteral("check box:On Line")), 20000);
  QVERIFY2(objects.contains(QStringLiteral("check box:Off Line")), qPrintable(objects.join(u'\n')));
  QVERIFY2(objects.contains(QStringLiteral("check box:Szimulátor")), qPrintable(objects.join(u'\n')));
  // The station opens on its map page; the row also holds the others.
  QVERIFY2(objects.contains(QStringLiteral("page tab:Térkép*")), qPrintable(objects.join(u'\n')));
  QVERIFY2(objects.contains(QStringLiteral("page tab:Névjegy")), qPrintable(objects.join(u'\n')));
  // The pop-up menu on the status bar: its third item shows the chart page.
  SendClick(d, main.client, 3, main.clientRect.width() / 2, main.clientRect.height() - 6);
  const auto isPopup = [](const TWin &w) { return w.popup; };
  const QList<TWin> menu = WaitFor(
      d, [&](const QList<TWin> &ws) { return Find(ws, isPopup) != nullptr; }, 30000, why);
  QVERIFY2(!menu.isEmpty(), qPrintable(why));
  const Window popup = Find(menu, isPopup)->client;
  for (int i = 0; i < 3; ++i)
    SendKey(d, popup, XK_Down);
  SendKey(d, popup, XK_Return);
  QTRY_VERIFY_WITH_TIMEOUT(a11y.Objects().contains(QStringLiteral("page tab:Grafikon*")), 20000);

  // Moved and sized by the user (the window keeps its least size): the next run opens there.
  XMoveResizeWindow(d, main.client, 160, 130, 940, 620);
  XFlush(d);
  const auto mainRect = [d] {
    const QList<TWin> ws = VisibleWindows(d);
    const TWin *w = Find(ws, IsMain);
    return w ? w->clientRect : QRect();
  };
  QTRY_COMPARE_WITH_TIMEOUT(mainRect().topLeft(), QPoint(160, 130), 30000);
  const QRect moved = mainRect();
  QVERIFY(moved.size() != QSize(900, 600));
  // The program knows where its window went before it is stopped.
  QTRY_COMPARE_WITH_TIMEOUT(a11y.WindowRect(MainCaption()), moved, 30000);
  Stop(first);
  QStringList kept;
  for (const char *key : {"Left", "Top", "Width", "Height", "Maximized"})
    kept << station.IniValue(QStringLiteral("TMainForm"), QString::fromLatin1(key));
  QCOMPARE(kept,
           (QStringList{"160", "130", QString::number(moved.width()), QString::number(moved.height()), "0"}));
  QProcess *second = station.Start(x.Name());
  shown = up();
  QVERIFY2(!shown.isEmpty(), qPrintable(why));
  CheckPlacement(shown, x.Screen());
  QCOMPARE(Find(shown, IsMain)->clientRect, moved);
  Stop(second);

  // Kept on a screen that is gone: the window comes onto the first one, at its corner.
  placeAt(x.Screen().width() + 500, -900, 900, 600);
  QProcess *third = station.Start(x.Name());
  shown = up();
  QVERIFY2(!shown.isEmpty(), qPrintable(why));
  CheckPlacement(shown, x.Screen());
  main = *Find(shown, IsMain);
  QCOMPARE(main.frameRect.topLeft(), x.Screen().topLeft());
  QCOMPARE(main.clientRect.size(), QSize(900, 600));
  Stop(third);
}

// Under openbox, a project whose conditions hold from the start: the first alarm shows the window
// "Riasztás" above the main window without taking the focus from it, in the top-most band, 210/255
// opaque and without a close action; the alarm line is in its list and in the main window's left
// panel, with the event line, read as a screen reader reads them. Its "Bezár" hides it.
void TestWindows::alarmWindowAndLists() {
  XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
  for (const char *tool : {"Xvfb", "openbox", "dbus-daemon"}) {
    if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
      continue;
    if (qEnvironmentVariableIsSet("CI"))
      QFAIL(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    QSKIP("Xvfb, openbox or dbus-daemon is not installed");
  }
  TXServer x;
  QString failure = x.Start(true);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  TAccessibility a11y;
  failure = a11y.Start(x.Name());
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  Display *d = x.Dpy();
  TStation station;
  const QString prepared = station.Prepare();
  QVERIFY2(prepared.isEmpty(), qPrintable(prepared));
  station.Environment = a11y.Environment();
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("conditions"));
    db.setDatabaseName(station.Path(QStringLiteral("ADAT/Tarvindo.db")));
    QVERIFY(db.open());
    QSqlQuery q(db);
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO EventExp (ExpOn, StrOn, AlarmOn, EventOff) VALUES "
                                   "('1', 'Próba riasztás', 1, 1), ('1', 'Próba esemény', 0, 1)")),
             qPrintable(q.lastError().text()));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("conditions"));

  QProcess *p = station.Start(x.Name());
  const auto isAlarmWindow = [](const TWin &w) { return w.name.startsWith(QStringLiteral("Riasztás")); };
  QString why;
  const QList<TWin> shown = WaitFor(
      d,
      [&](const QList<TWin> &ws) {
        return Find(ws, IsMain) && Find(ws, isAlarmWindow) && Find(ws, IsExceptionLog) &&
               Count(ws, IsSplash) == 0 && Count(ws, IsBox) == 0;
      },
      60000, why);
  QVERIFY2(!shown.isEmpty(), qPrintable(why + QLatin1Char('\n') + station.Log()));
  CheckPlacement(shown, x.Screen());
  const TWin alarm = *Find(shown, isAlarmWindow);
  const TWin main = *Find(shown, IsMain);
  QVERIFY(alarm.stack > main.stack);
  QVERIFY(ActiveWindow(d) != alarm.client);
  QCOMPARE(alarm.clientRect.size(), QSize(423, 285));
  // With no place of its own yet it opens at the lower right corner of the screen, clear of the
  // menus and the page tree, right above the exception log's window there.
  const QRect screen = x.Screen();
  const TWin log = *Find(shown, IsExceptionLog);
  QVERIFY2(alarm.frameRect.left() > screen.center().x() && alarm.frameRect.top() > screen.height() / 3 &&
               screen.right() - alarm.frameRect.right() < 60 && !alarm.frameRect.intersects(log.frameRect),
           qPrintable(QStringLiteral("%1,%2 %3x%4")
                          .arg(alarm.frameRect.x())
                          .arg(alarm.frameRect.y())
                          .arg(alarm.frameRect.width())
                          .arg(alarm.frameRect.height())));
  const QByteArray state = Property(d, alarm.client, AtomOf(d, "_NET_WM_STATE"), XA_ATOM);
  const auto atoms = [](const QByteArray &list) {
    QList<Atom> out;
    for (int i = 0; i + int(sizeof(long)) <= list.size(); i += int(sizeof(long)))
      out << Atom(reinterpret_cast<const long *>(list.constData() + i)[0]);
    return out;
  };
  QVERIFY(atoms(state).contains(AtomOf(d, "_NET_WM_STATE_ABOVE")));
  const QByteArray opacity = Property(d, alarm.client, AtomOf(d, "_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 1);
  QCOMPARE(opacity.size(), int(sizeof(long)));
  QCOMPARE(
      qRound(double(quint32(reinterpret_cast<const long *>(opacity.constData())[0])) / 0xFFFFFFFFu * 255),
      210);
  // No close among the functions it allows (openbox draws its close button all the same, by its
  // own choice; closing there only hides the window).
  const QByteArray motif =
      Property(d, alarm.client, AtomOf(d, "_MOTIF_WM_HINTS"), AtomOf(d, "_MOTIF_WM_HINTS"), 5);
  QVERIFY(motif.size() >= 2 * int(sizeof(long)));
  const long *mwm = reinterpret_cast<const long *>(motif.constData());
  const long functionsGiven = 1, functionAll = 1, functionClose = 0x20;
  QVERIFY(mwm[0] & functionsGiven);
  QVERIFY(!(mwm[1] & (functionAll | functionClose)));

  // Both alarm lists and the event list.
  QStringList texts;
  QTRY_VERIFY_WITH_TIMEOUT(
      (texts = a11y.Texts())
              .filter(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d Próba riasztás$")))
              .size() == 2,
      20000);
  QVERIFY2(!texts.filter(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d Próba esemény$"))).isEmpty(),
           qPrintable(texts.join(u'\n')));

  // "Bezár", at the window's bottom right corner.
  SendClick(d, alarm.client, 1, alarm.clientRect.width() - 30, alarm.clientRect.height() - 20);
  QTRY_VERIFY_WITH_TIMEOUT(!Find(VisibleWindows(d), isAlarmWindow), 30000);
  Stop(p);

  // Closing the main window ends the program, though the alarm window still shows.
  QProcess *again = station.Start(x.Name());
  const QList<TWin> up = WaitFor(
      d, [&](const QList<TWin> &ws) { return Find(ws, IsMain) && Find(ws, isAlarmWindow); }, 60000, why);
  QVERIFY2(!up.isEmpty(), qPrintable(why));
  CloseWindow(d, Find(up, IsMain)->client);
  QVERIFY2(again->waitForFinished(30000), "the program went on with only its alarm window");
  QCOMPARE(again->exitStatus(), QProcess::NormalExit);
  QCOMPARE(again->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestWindows)

#include "tst_windows.moc"
