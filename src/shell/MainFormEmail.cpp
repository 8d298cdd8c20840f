// The main form's side of the e-mail queue: the pages a mail's screenshots show, the screenshot
// itself and the composition of the queue.
#include "MainForm.h"
#include "MainFormHosts.h"

#include "EmailPage.h"
#include "HelpServices.h"
#include "UrlapReport.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>

namespace tarvindo {

void TMainForm::ComposeMailQueue() {
  // The alarms may be replaced after this: the texts are expanded by the ones in force.
  mailQueue =
      std::make_unique<TEmailQueue>(context, hosts->emailPages, formExport, *dataMonitors,
                                    [this](const QString &text) { return alarms->ExpandAlarmText(text); });
}

void TMainForm::KeywordEmailPage() {
  if (TEmailPage *page = alarmPages->EmailPage())
    SetHelpKeyword(page, QStringLiteral("email"));
}

void TMainForm::ScreenShotActiveWindow(const QString &fileName) {
  const QImage shot = grab().toImage();
  if (shot.isNull() || !shot.save(fileName, "JPG"))
    throw EDatabaseError(QStringLiteral("A kép nem menthető: ") + fileName);
}

QString TMainForm::TFormEmailPages::ShowMapPage(int mapId) {
  form.Pages->setCurrentWidget(form.TerkepTab);
  // No page of that ID: the map page shown stays.
  if (QWidget *page = form.screens->FindMapPage(1, mapId))
    form.MapPages->setCurrentWidget(page);
  return form.MapPages->currentIndex() < 0 ? QString()
                                           : form.MapPages->tabText(form.MapPages->currentIndex());
}

void TMainForm::TFormEmailPages::ShowTrendTab() {
  form.Pages->setCurrentWidget(form.GrafikonTab);
  if (form.Pages->currentWidget() != form.GrafikonTab)
    throw EDatabaseError(QStringLiteral("A grafikon lap nem választható ki."));
}

void TMainForm::TFormEmailPages::EnableTrendTab() {
  form.Pages->setTabEnabled(form.Pages->indexOf(form.GrafikonTab), true);
}

void TMainForm::TFormEmailPages::SelectTrend(const QString &name, bool trendel) {
  // The trends' "Trendel" box comes with the trend pages; until then the tab alone is chosen.
  Q_UNUSED(trendel);
  for (int i = 0; i < form.GrafikonPages->count(); ++i)
    if (form.GrafikonPages->tabText(i) == name)
      form.GrafikonPages->setCurrentIndex(i);
}

QString TMainForm::TFormEmailPages::TrendTabCaption() {
  const int i = form.GrafikonPages->currentIndex();
  return i < 0 ? QString() : form.GrafikonPages->tabText(i);
}

void TMainForm::TFormEmailPages::ProcessMessages() {
  QCoreApplication::processEvents();
}

void TMainForm::TFormEmailPages::ScreenShotActiveWindow(const QString &fileName) {
  form.ScreenShotActiveWindow(fileName);
}

QString TMainForm::TFormEmailPages::DbNameLabel() {
  return form.DbNameLabel->text();
}

void TMainForm::TUrlapFormExport::ExportUrlap(int urlapId, int docFormat, const QString &fileName) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    throw EDatabaseError(QStringLiteral("Nincs megnyitott adatbázis."));
  ExportUrlapReport(*dm, urlapId, docFormat, fileName);
}

} // namespace tarvindo
