#include "MainForm.h"

#include "Application.h"
#include "ErrorLog.h"
#include "LogoBox.h"
#include "MemMon.h"
#include "ProgramDir.h"
#include "StartUp.h"
#include "Wait.h"
#include "WindowTools.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvindo {

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(WindowName());
  resize(1024, 700);
  // The log writer never creates its folder; the first start of a new installation does it here.
  QDir().mkpath(ProgramPath(QStringLiteral("LOG")));

  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  ErrorPanel = new QFrame(central);
  ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
  ErrorPanel->setFrameShape(QFrame::StyledPanel);
  auto *panelLayout = new QHBoxLayout(ErrorPanel);
  ErrorInfo = new QLabel(ErrorPanel);
  ErrorInfo->setObjectName(QStringLiteral("ErrorInfo"));
  QFont bold = ErrorInfo->font();
  bold.setBold(true);
  ErrorInfo->setFont(bold);
  QPalette red = ErrorInfo->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  ErrorInfo->setPalette(red);
  panelLayout->addWidget(ErrorInfo, 1);
  layout->addWidget(ErrorPanel);
  layout->addStretch(1);
  setCentralWidget(central);

  MemLabel = new QLabel(this);
  MemLabel->setObjectName(QStringLiteral("MemLabel"));
  statusBar()->addPermanentWidget(MemLabel);

  InfoTimer = new QTimer(this);
  InfoTimer->setInterval(7000);
  connect(InfoTimer, &QTimer::timeout, this, &TMainForm::InfoTimerTimer);

  ErrorChannel().SetErrorLineHook([this](const QString &text) { ShowErrorLine(text); });
  if (TApplication *app = TApplication::Instance())
    app->SetExceptionHook([this](QObject *sender, const QString &message, const QString &stackTrace) {
      ApplicationEvents1Exception(sender, message, stackTrace);
    });
  SetRaiseHandler([this] {
    if (!ForceForegroundWindow(this))
      RaiseWindowNoActivate(this);
  });

  frmMemMon = new TfrmMemMon(this);
  frmMemMon->PlaceBy(this);
  frmMemMon->show();

  auto *logo = new TLogoBox(this);
  logo->setAttribute(Qt::WA_DeleteOnClose);
  logo->show();
}

TMainForm::~TMainForm() {
  SetRaiseHandler({});
  ErrorChannel().SetErrorLineHook({});
  if (TApplication *app = TApplication::Instance())
    app->SetExceptionHook({});
  if (RestartRequested())
    ShellExec(QStringLiteral("open"), ProgramExePath(), {QStringLiteral("restart")}, ProgramDir(), SW_SHOW);
}

void TMainForm::WErrorInfo(const QString &text) {
  tarvindo::WErrorInfo(text);
}

void TMainForm::ShowErrorLine(const QString &text) {
  InfoTimer->stop();
  ErrorInfo->setText(text);
  ErrorInfo->repaint();
  InfoTimer->start();
  ErrorPanel->setVisible(true);
}

void TMainForm::InfoTimerTimer() {
  InfoTimer->stop();
  ErrorInfo->clear();
  if (DesignerMode)
    ErrorPanel->setVisible(false);
}

void TMainForm::ApplicationEvents1Exception(QObject *sender, const QString &message,
                                            const QString &stackTrace) {
  try {
    if (frmMemMon)
      frmMemMon->ApplicationEvents1Exception(sender, message);
  } catch (...) {
  }
  try {
    WErrorInfo(QStringLiteral("NEM KEZELT KIVÉTEL!!! ") + message + QStringLiteral("\r\r") + stackTrace);
  } catch (...) {
  }
  try {
    static const QStringList outOfMemory = {
        QStringLiteral("Rendszererőforrás-túllépés"), QStringLiteral("of memory"),
        QStringLiteral("Elfogyott a memória"), QStringLiteral("Insufficient memory"),
        QStringLiteral("Nincs elegendő memória-erőforrás")};
    for (const QString &t : outOfMemory) {
      if (message.contains(t)) {
        WErrorInfo(QStringLiteral("Program újra indítás...\r") + message + QStringLiteral("\r") +
                   MemLabel->text());
        RebootComputer();
        break;
      }
    }
  } catch (...) {
  }
}

void TMainForm::Restart() {
  QGuiApplication::setApplicationDisplayName(QStringLiteral("DoVed"));
  // Give the closed ports a moment before the new instance opens them again.
  SleepWithoutEvents(500);
  ShellExec(QStringLiteral("open"), ProgramExePath(), {QStringLiteral("restart")}, ProgramDir(),
            SW_SHOWNORMAL);
  // The new instance waits for the single-instance lock, which DoneSingleInstance releases.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TMainForm::CloseLogoBox() {
  if (LogoBox)
    LogoBox->close();
}

} // namespace tarvindo
