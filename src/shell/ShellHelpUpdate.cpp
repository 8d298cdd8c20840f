// The shell services of the manual, the update check and the update wizard.
#include "ShellServices.h"

#include "HelpServices.h"
#include "UpdateWizard.h"
#include "WebUpdate.h"

#include "ErrorLog.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "StartUp.h"

#include <QFileInfo>

#include <stdexcept>

namespace tarvindo {

namespace {

QVersionNumber RunningVersion() {
  return QVersionNumber::fromString(QStringLiteral(TARVINDO_VERSION));
}

} // namespace

void TBasicShellServices::DownloadHelpFile() {
  const QString address = HelpFileAddress();
  if (!address.isEmpty()) {
    THelpFileDownload download(address, HelpFilePath(), [](const QString &text) { WErrorInfo(text); });
    if (download.Run() == THelpFileDownload::TOutcome::SizeQueryFailed)
      throw std::runtime_error(download.ErrorText().toStdString());
  }
  if (QFileInfo::exists(HelpFilePath()))
    ShellExec(QStringLiteral("open"), HelpFilePath(), {}, QString(), SW_SHOWNORMAL);
}

bool TBasicShellServices::NewVersionPublished() {
  TWebUpdate update(TUpdateSettings::FromIni(), RunningVersion(), ProgramPath(QStringLiteral("WUPDATE.LOG")));
  return update.Check() == TWebUpdate::TCheck::NewVersion;
}

bool TBasicShellServices::NewVersionAvailable() {
  QString &newIs = context.Run.NewIs;
  if (newIs.isEmpty() && IsInternetConnected())
    newIs = NewVersionPublished() ? QStringLiteral("1") : QStringLiteral("0");
  return newIs == QLatin1String("1") && IsInternetConnected();
}

void TBasicShellServices::UpdateBtnClick() {
  TUpdateWizard wizard(TUpdateSettings::FromIni(), RunningVersion(), ProgramDir(),
                       ProgramPath(QStringLiteral("WUPDATE.LOG")), &window);
  wizard.exec();
  context.Run.NewIs.clear();
}

} // namespace tarvindo
