// The main window's parts as a test reaches them: by their object names, as they stand in the
// window, never through the window's members.
#pragma once

#include <QLabel>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdio>
#include <cstdlib>

// The part named 'name' of the window (searched through all its children); a missing one ends the
// test program, since every test that asks for it would fail on it anyway.
template <class T> T *Part(const QObject &window, const char *name) {
  T *part = window.findChild<T *>(QString::fromLatin1(name));
  if (!part) {
    std::fprintf(stderr, "The window has no part named %s of that type.\n", name);
    std::abort();
  }
  return part;
}

// The status bar's panels in their order: one per PLC ("StatusInfo0", ...), then the last one.
inline QList<QLabel *> StatusPanels(const QObject &window) {
  QList<QLabel *> panels;
  for (int i = 0;; ++i) {
    auto *panel = window.findChild<QLabel *>(QStringLiteral("StatusInfo%1").arg(i));
    if (!panel)
      break;
    panels.append(panel);
  }
  panels.append(Part<QLabel>(window, "StatusInfoLast"));
  return panels;
}
