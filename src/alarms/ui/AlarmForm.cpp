#include "AlarmForm.h"

#include "AlarmList.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramDir.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QWindow>

#include <algorithm>

namespace tarvindo {

namespace {

const QString kSection = QStringLiteral("TAlarmForm");
constexpr int kMargin = 8;
// Room for a window manager's border on each side of the window, besides its title bar.
constexpr int kFrameAllowance = 6;

} // namespace

TAlarmForm::TAlarmForm(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("AlarmForm"));
  setWindowTitle(QStringLiteral("Riasztás"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Closing the main window ends the program, whether this window shows or not.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowOpacity(210.0 / 255.0);
  resize(423, 285);

  Memo1 = new TAlarmList(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  QPalette red = Memo1->palette();
  red.setColor(QPalette::Base, Qt::red);
  Memo1->setPalette(red);
  Memo1->setFont(QFont(QStringLiteral("Tahoma"), 10));
  // Not reached by the Tab key; a click still selects text to copy.
  Memo1->setFocusPolicy(Qt::ClickFocus);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  Bezr1 = PopupMenu1->addAction(QStringLiteral("Bezár"));
  Bezr1->setObjectName(QStringLiteral("Bezr1"));
  connect(Bezr1, &QAction::triggered, this, &TAlarmForm::Bezr1Click);
  for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(Memo1)}) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint &at) { PopupMenu1->popup(w->mapToGlobal(at)); });
  }

  CloseBtn = new QPushButton(QStringLiteral("Bezár"), this);
  CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
  CloseBtn->setFocusPolicy(Qt::NoFocus);
  connect(CloseBtn, &QPushButton::clicked, this, &TAlarmForm::CloseBtnClick);

  auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, &TAlarmForm::FormHelp);

  RestorePosition();
}

TAlarmForm::~TAlarmForm() {
  StorePosition();
}

void TAlarmForm::RestorePosition() {
  const TIniFile ini(ProgramIniPath());
  bool okLeft = false, okTop = false;
  const int left = ini.ReadString(kSection, QStringLiteral("Left"), QString()).trimmed().toInt(&okLeft);
  const int top = ini.ReadString(kSection, QStringLiteral("Top"), QString()).trimmed().toInt(&okTop);
  if (!okLeft || !okTop)
    return;
  QRect r(QPoint(left, top), size());
  // A position on a screen that is gone would keep every alarm out of sight: the window comes to
  // the first screen's corner instead.
  const QList<QScreen *> screens = QGuiApplication::screens();
  const bool seen = std::any_of(screens.begin(), screens.end(),
                                [&](const QScreen *s) { return s->availableGeometry().intersects(r); });
  if (!seen && !screens.isEmpty())
    r.moveTopLeft(screens.first()->availableGeometry().topLeft());
  move(r.topLeft());
  positionKnown = true;
}

void TAlarmForm::StorePosition() const {
  if (!positionKnown)
    return;
  TIniFile ini(ProgramIniPath());
  if (!ini.WriteInteger(kSection, QStringLiteral("Left"), pos().x()) ||
      !ini.WriteInteger(kSection, QStringLiteral("Top"), pos().y()))
    WriteLog(QStringLiteral("A riasztás ablak helye nem menthető: ") + ini.ErrorString());
}

void TAlarmForm::ShowNoActivate() {
  if (isVisible())
    return;
  if (!positionKnown)
    PlaceAtHomeCorner();
  show();
}

void TAlarmForm::PlaceAtHomeCorner() {
  QScreen *screen = HomeWindow ? HomeWindow->screen() : nullptr;
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  // The place of the frame, whose size is not known before the window manager has framed the
  // window: room is left for a title bar and borders. A window's move places its frame.
  const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 2 * kFrameAllowance;
  QRect place(0, 0, width() + 2 * kFrameAllowance, height() + titleBar);
  place.moveBottomRight(area.bottomRight() - QPoint(kMargin, kMargin));
  if (CornerWindow && CornerWindow->isVisible() && CornerWindow->frameGeometry().intersects(place))
    place.moveBottom(CornerWindow->frameGeometry().top() - kMargin);
  // Never above the screen's top, whatever the other window leaves.
  move(place.left(), qMax(area.top(), place.top()));
}

void TAlarmForm::PutTopMost() {
  if (windowFlags() & Qt::WindowStaysOnTopHint)
    return;
  // Told to the window system only: setting the widget's flags would hide the window.
  overrideWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  if (QWindow *w = windowHandle())
    w->setFlags(windowFlags());
}

void TAlarmForm::CloseBtnClick() {
  hide();
}

void TAlarmForm::Bezr1Click() {
  hide();
}

void TAlarmForm::FormHelp() {
  if (Help)
    Help(QStringLiteral("riasztásablak"));
}

void TAlarmForm::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  Memo1->setGeometry(rect());
  // The button, made after the list, lies over its bottom right corner and moves with it.
  const QSize b = CloseBtn->sizeHint();
  CloseBtn->setGeometry(width() - b.width() - kMargin, height() - b.height() - kMargin, b.width(),
                        b.height());
}

void TAlarmForm::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  positionKnown = true;
}

} // namespace tarvindo
