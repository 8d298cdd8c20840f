// Posted private messages: the program's window messages carried as Qt events.
#pragma once

#include <QEvent>
#include <QObject>

namespace tarvindo {

constexpr int WM_USER = 0x400;
constexpr int WM_StartScan = WM_USER + 1;
constexpr int WM_IncomingCall = WM_USER + 5;
constexpr int WM_SmsRequest = WM_USER + 6;
constexpr int WM_HideMain = WM_USER + 7;
constexpr int WM_ChartTabsChanged = WM_USER + 8;
constexpr int WM_ChartRefresh = WM_USER + 9;
constexpr int WM_ScanDone = WM_USER + 11;
constexpr int WM_NextBlock = WM_USER + 15;
// Posted by every editor of the project before it changes it (undo and redo of variables too).
constexpr int WM_EnterDesign = WM_USER + 16;
// Posted by the alarm handling at every start of an event that is not an alarm, with the
// condition's ID as wParam; the main form lets it pass.
constexpr int WM_EventStarted = WM_USER + 17;
// Posted by a form button of a map page: opens the form whose ID is lParam.
constexpr int WM_OpenUrlap = WM_USER + 13;

// A posted message: number and its two parameters. Receivers dispatch it in customEvent().
class TMessageEvent : public QEvent {
 public:
  TMessageEvent(int msg, qintptr wParam, qintptr lParam);
  static QEvent::Type EventType();

  int Msg;
  qintptr WParam;
  qintptr LParam;
};

// Post 'msg' to 'target' through its thread's event loop; returns at once.
// False when there is no target (the old "invalid window handle" answer).
bool postMessage(QObject *target, int msg, qintptr wParam = 0, qintptr lParam = 0);

// The message carried by 'e', or nullptr when 'e' is no posted message.
const TMessageEvent *AsMessage(const QEvent *e);

// The value a receiver compares with its own identity, like a window handle in lParam.
qintptr HandleOf(const QObject *o);

} // namespace tarvindo
