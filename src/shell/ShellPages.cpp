// The shell's rules of the main window's pages: the parts each user may see, the page changes and
// the settings of the tab rows and the status bar.
#include "MainPages.h"
#include "ShellServices.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "UserPages.h"
#include "UserRights.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

namespace tarvindo {

namespace {

bool Editing(const TDataSet *dataSet) {
  return dataSet && dataSet->Active() &&
         (dataSet->State() == TDataSetState::Edit || dataSet->State() == TDataSetState::Insert);
}

void PostIfEditing(TDataSet *dataSet) {
  if (Editing(dataSet))
    dataSet->Post();
}

TDataSet *Table(IDmData *data, const QString &name) {
  TDm *dm = data ? data->Dm() : nullptr;
  return dm && dm->HasDataSet(name) ? &dm->DataSet(name) : nullptr;
}

} // namespace

void TBasicShellServices::BeallitasokEngedelyezese() {
  const TRightsInput input = RightsInputOf(context.Data);
  const TRightsOutcome rights = RightsRules(input);
  context.Run.Admin100 = rights.Admin100;
  context.Run.Admin90 = rights.Admin90;
  for (const auto &[name, shown] : rights.Shown)
    ShowPart(window, name, shown);
  // Only the top level may leave the station off-line or simulating.
  if (!rights.Admin100)
    if (auto *onLine = window.findChild<QAbstractButton *>(QStringLiteral("OnLineBtn"));
        onLine && !onLine->isChecked())
      onLine->click();
  if (auto *label = window.findChild<QLabel *>(QStringLiteral("DbNameLabel"))) {
    const TDmVars &vars = DmVars();
    label->setText(QFileInfo(vars.ProjectDbName).completeBaseName());
    label->setToolTip(QStringLiteral("Adatbázis: ") +
                      QDir::toNativeSeparators(vars.DataDir + vars.ProjectDbName));
    label->setCursor(rights.Admin100 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  if (TDataSet *grafikon = context.Data ? context.Data->GrafikonT() : nullptr; grafikon && grafikon->Active())
    ShowPart(window, QStringLiteral("DelGrafikonBtn2"),
             !grafikon->IsEmpty() && input.Level >= grafikon->FieldByName("Rights").AsInteger());
  ApplyUserListFilter();
  if (pageHooks.Pages && pageHooks.TerkepTab && pageHooks.Pages->currentWidget() == pageHooks.TerkepTab &&
      pageHooks.KeepMapPageByRights)
    pageHooks.KeepMapPageByRights();
}

void TBasicShellServices::ApplyPageSettings() {
  TDataSet *settings = context.Data ? context.Data->SettingsT() : nullptr;
  PostIfEditing(settings);
  PostIfEditing(Table(context.Data, QStringLiteral("SetByPCT")));
  if (!settings || !settings->Active() || settings->IsEmpty())
    return;
  if (pageHooks.StatusBar)
    pageHooks.StatusBar->setVisible(settings->FieldByName("PlcStatusPanel").AsBoolean());
  if (pageHooks.StatusInfoSizeing)
    pageHooks.StatusInfoSizeing();
  ApplyTabRow(*settings, "MapPagesErth", pageHooks.MapPages, nullptr);
  ApplyTabRow(*settings, "GrafPagesErth", nullptr, pageHooks.GrafikonPages);
}

bool TBasicShellServices::PagesPageChanging(QObject *sender, QWidget *newPage) {
  QTabWidget *pages = pageHooks.Pages;
  const bool leavingSettings = shownPage && shownPage == pageHooks.SettingsTab && newPage != shownPage;
  if (!sender || (leavingSettings && context.Data)) {
    // An open editor hands its value to its field when the focus leaves it.
    if (QWidget *focused = QApplication::focusWidget()) {
      focused->clearFocus();
      focused->setFocus();
    }
    ApplyPageSettings();
  }
  if (!sender || !pages || !newPage)
    return true;
  if (newPage == pageHooks.HelpTab) {
    // The manual opens in the desktop's reader; its page itself is never shown.
    try {
      DownloadHelpFile();
    } catch (...) {
      WErrorInfo(CurrentExceptionText());
    }
    return false;
  }
  // A page the rights hide is not to be reached by a menu item or a shortcut either.
  if (const int index = pages->indexOf(newPage); index >= 0 && !pages->isTabVisible(index))
    return false;
  if (newPage == pageHooks.TerkepTab && pageHooks.EnterMapPage)
    return pageHooks.EnterMapPage();
  return true;
}

void TBasicShellServices::SetPagesChange() {
  for (const char *name : {"SettingsT", "SetByPCT", "ValuesSetsT", "TelefonT", "PlcT", "CaptionSchemaT",
                           "ColorSchemaT", "EventExpT", "GrafikonT", "MapsT", "SaveReceptVarT"})
    PostIfEditing(Table(context.Data, QString::fromLatin1(name)));
  ApplyUserListFilter();
}

void TBasicShellServices::ApplyUserListFilter() {
  TDataSet *users = Table(context.Data, QStringLiteral("UserT"));
  if (!users)
    return;
  QTabWidget *pages = pageHooks.Pages;
  QTabWidget *setPages = pageHooks.SetPages;
  const bool usersPage = pages && setPages && pages->currentWidget() == pageHooks.SettingsTab &&
                         setPages->currentWidget() &&
                         setPages->currentWidget()->objectName() == QStringLiteral("UsersSetPage");
  SetUserListFilter(*users, context.Data, usersPage);
}

void TBasicShellServices::PagesChange() {
  QTabWidget *pages = pageHooks.Pages;
  QWidget *page = pages ? pages->currentWidget() : nullptr;
  if (pages && page != shownPage) {
    if (!PagesPageChanging(pages, page)) {
      // The change may have moved the pages itself (to the about page); else the old page stays.
      if (pages->currentWidget() == page && shownPage && pages->indexOf(shownPage) >= 0) {
        const QSignalBlocker quiet(pages);
        pages->setCurrentWidget(shownPage);
      }
      return;
    }
    shownPage = page;
  }
  try {
    if (pageHooks.MainPageShown)
      pageHooks.MainPageShown(page);
    TDataSet *settings = context.Data ? context.Data->SettingsT() : nullptr;
    if (page != pageHooks.SettingsTab && pageHooks.StatusBar && settings && settings->Active() &&
        !settings->IsEmpty())
      pageHooks.StatusBar->setVisible(settings->FieldByName("PlcStatusPanel").AsBoolean());
    if (page == pageHooks.SettingsTab) {
      if (pageHooks.OrderSetPages)
        pageHooks.OrderSetPages();
      SetPagesChange();
    } else {
      // The login sees every user who is not barred again.
      ApplyUserListFilter();
    }
    for (const char *name :
         {"TelEventLinkT", "SettingsT", "SetByPCT", "ValuesSetsT", "TelefonT", "TelefonGroupT", "EventGroupT",
          "PlcT", "ColorSchemaT", "CaptionSchemaT", "ControlsT", "MapsT"})
      PostIfEditing(Table(context.Data, QString::fromLatin1(name)));
  } catch (...) {
    DmErrorInfo(QStringLiteral("Hiba onPagesChange: ") + CurrentExceptionText());
  }
}

} // namespace tarvindo
