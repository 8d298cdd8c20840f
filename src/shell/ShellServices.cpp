#include "ShellServices.h"

#include "UserForm.h"

#include "NetworkState.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmUrlap.h"
#include "RecordEditor.h"
#include "UrlapForm.h"
#include "UrlapReportUi.h"
#include "DmData.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "UserEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QTextBrowser>
#include <QUrl>

#include <cstdio>

namespace tarvindo {

TBasicShellServices::TBasicShellServices(TRuntimeContext &context, QWidget &window)
    : context(context), window(window),
      helpKeys(std::make_unique<THelpKeyFilter>([this](const QString &keyword) { HH(keyword); })),
      urlapEditor(std::make_unique<TRecordEditor>(&window, TDataSetFinder{},
                                                  [this](const QString &keyword) { HH(keyword); })),
      urlapReportLinks(std::make_unique<TUrlapReportLinks>()) {
  if (QCoreApplication *app = QCoreApplication::instance())
    app->installEventFilter(helpKeys.get());
}

TBasicShellServices::~TBasicShellServices() = default;

void TBasicShellServices::DetachReportDataSet(const QString &link) {
  for (TReportDataLink *l : {&urlapReportLinks->form, &urlapReportLinks->table, &urlapReportLinks->filter})
    if (l->userName == link)
      l->Detach();
}

void TBasicShellServices::WMOpenUrlap(int urlapId) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  TUrlapFormHooks hooks;
  hooks.UserId = [this]() -> QVariant {
    TDataSet *user = context.Data ? context.Data->UserNowT() : nullptr;
    if (!user || !user->Active() || user->IsEmpty())
      return QVariant();
    return user->FieldByName("ID").AsVariant();
  };
  hooks.ReportLinks = urlapReportLinks.get();
  // The main form's one report engine: its windows over the datasets the form window binds.
  hooks.FreeRep = [this](const QString &file) { return TUrlapReports(*urlapReportLinks, &window).FreeRep(file); };
  hooks.DesignReport = [this](const QString &file) { TUrlapReports(*urlapReportLinks, &window).DesignReport(file); };
  hooks.Help = [this](const QString &keyword) { HH(keyword); };
  auto *form = new TUrlapForm(*dm, *urlapEditor, std::move(hooks), &window);
  form->UrlapID = urlapId;
  form->show();
}

void TBasicShellServices::LogUserEvent(const QString &text) {
  tarvindo::LogUserEvent(context, text);
}

std::optional<QString> TBasicShellServices::AskPassword(const QString &userName) {
  if (context.Run.ConsoleOnly) {
    // An invisible dialog would hold the start-up for good.
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("Nincs kijelző: %1 jelszava nem kérdezhető meg, senki sem lép be.")
                                .arg(userName)));
    return std::nullopt;
  }
  QInputDialog dialog(&window);
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  dialog.setWindowTitle(QStringLiteral("Belépés"));
  dialog.setLabelText(userName + QStringLiteral(" jelszava:"));
  dialog.setTextEchoMode(QLineEdit::Password);
  if (dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  return dialog.textValue();
}

QString TBasicShellServices::ChooseDbFile(const QString &initialDir, const QString &fileName, bool newFile) {
  const QString filter = QStringLiteral("Projekt adatbázis (*.db);;Minden fájl (*)");
  const QString start = fileName.isEmpty() ? initialDir : initialDir + fileName;
  if (!newFile)
    return QFileDialog::getOpenFileName(&window, QStringLiteral("Adatbázis megnyitása"), start, filter);
  // The new name is written into the ini and the start-up creates the file; a file that is there
  // already is opened, never overwritten, so nothing needs confirming.
  QFileDialog dialog(&window, QStringLiteral("Új adatbázis"), start, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("db"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
             ? dialog.selectedFiles().first()
             : QString();
}

QTextBrowser *TBasicShellServices::HelpWindow() const {
  return helpWindow;
}

void TBasicShellServices::HH(const QString &keyword) {
  const QString path = HelpTopicPath(keyword);
  if (!helpWindow) {
    helpWindow = new QTextBrowser(&window);
    helpWindow->setObjectName(QStringLiteral("HelpWindow"));
    helpWindow->setWindowFlag(Qt::Window);
    helpWindow->setWindowTitle(QStringLiteral("Súgó"));
    helpWindow->setAttribute(Qt::WA_DeleteOnClose);
    helpWindow->resize(640, 480);
  }
  if (QFileInfo::exists(path))
    helpWindow->setSource(QUrl::fromLocalFile(path));
  else
    helpWindow->setPlainText(QStringLiteral("A súgó témája nem található: ") +
                             QDir::toNativeSeparators(path));
  helpWindow->show();
  helpWindow->raise();
  helpWindow->activateWindow();
}

bool TBasicShellServices::IsInternetConnected() {
  return tarvindo::IsInternetConnected();
}

bool TBasicShellServices::UserOkForComp(QWidget *object, int required) {
  return tarvindo::UserOkForComp(context, object, required);
}

} // namespace tarvindo
