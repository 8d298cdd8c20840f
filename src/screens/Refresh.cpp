// The refresh after every scan: the rows of the visible map pages, the live-trend charts, the
// popup maps and the further displays, each row handed to SetMapControlValue. One failing row is
// reported and the next one follows; closing the program ends the refresh after the current row.
#include "Screens.h"

#include "Abra.h"
#include "ChildIndex.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FlagGuard.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "SqlDataSet.h"

#include <QTabWidget>

namespace tarvindo {

namespace {

const QString kRefreshError = QStringLiteral("Hiba térkép frissítéskor! ");

// A live-trend chart: updated once per cycle from the live-chart query, never by the page loops.
bool IsLiveChart(const TControlKey &key) {
  return key.DisplayContent == 2 && key.ControlType.startsWith(QLatin1Char('8'));
}

QString IdText(int id) {
  return QStringLiteral(" ID:") + QString::number(id);
}

} // namespace

void TScreens::makeTrendControls() {
  TConnection *connection = context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr;
  if (!connection)
    return;
  context.TrendControlsT = std::make_unique<TSqlQuery>(connection);
  context.TrendControlsT->SetSql(
      QStringLiteral("select * from controls where displaycontent=2 and controltype='8' order by mapid, "
                     "parentid, parentpageindex, zorder"));
  context.TrendControlsT->Open();
}

void TScreens::TerkepFrissites() {
  if (inTerkepFrissites_)
    return;
  TFlagGuard guard(inTerkepFrissites_);
  try {
    if (!RefreshMainPage() || !RefreshTrendCharts())
      return;
    if (context.Runtime.Run.DesignerMode)
      return;
    RefreshPopups();
    for (int monitor = 2; monitor <= 3; ++monitor)
      if (!RefreshMonitor(monitor))
        return;
  } catch (...) {
    WErrorInfo(kRefreshError + QStringLiteral("(5) ") + CurrentExceptionText());
  }
}

bool TScreens::RefreshRows(TMapTable &table, TRaScrollBox *box, bool withId) {
  // The objects' repaints reach Qt together after the last row.
  TUpdateBatch batch(box ? box->Page() : nullptr);
  for (int i = 0; i < table.RowCount(); ++i) {
    if (!IsLiveChart(table.Row(i).Key)) {
      try {
        SetMapControlValue(table, i, box);
      } catch (...) {
        WErrorInfo(kRefreshError + CurrentExceptionText() +
                   (withId ? IdText(table.Row(i).Key.ID) : QString()));
      }
    }
    if (context.Runtime.Run.FInFormClose)
      return false;
  }
  return true;
}

bool TScreens::RefreshMainPage() {
  if (!host.TerkepTabShown() || context.Runtime.Run.DesignerMode)
    return true;
  QTabWidget *pages = MonitorPages(1);
  if (!pages || pages->count() == 0)
    return true;
  if (!pages->currentWidget())
    pages->setCurrentIndex(0);
  QWidget *sheet = pages->currentWidget();
  TRaScrollBox *box = PageBox(sheet);
  if (!box)
    return false;
  TMapTable *table = FindMapTable(Tag(sheet));
  if (!table)
    return true;
  try {
    if (!table->Active())
      table->Open();
    return RefreshRows(*table, box, true);
  } catch (...) {
    WErrorInfo(kRefreshError + QStringLiteral("(4) ") + CurrentExceptionText());
    return true;
  }
}

bool TScreens::RefreshTrendCharts() {
  if (!context.TrendControlsT || !context.TrendControlsT->Active())
    makeTrendControls();
  if (!context.TrendControlsT || !context.TrendControlsT->Active())
    return true;
  TSqlQuery &rows = *context.TrendControlsT;
  QTabWidget *pages = MonitorPages(1);
  for (rows.First(); !rows.Eof(); rows.Next()) {
    try {
      const int mapId = rows.FieldByName("MapID").AsInteger();
      const bool allPage = rows.FieldByName("AllPage").AsBoolean();
      for (int i = 0; pages && i < pages->count(); ++i) {
        QWidget *sheet = pages->widget(i);
        if (Tag(sheet) != mapId)
          continue;
        SetMapControlValue(rows, PageBox(sheet));
        if (!allPage)
          break;
      }
    } catch (...) {
      WErrorInfo(kRefreshError + CurrentExceptionText());
    }
    if (context.Runtime.Run.FInFormClose)
      break;
  }
  return true;
}

void TScreens::RefreshPopups() {
  // A copy: a popup closed by a row's evaluation drops out of the list.
  const TPopupMapList popups = context.PopupMaps;
  for (const QPointer<TPopupMapForm> &popup : popups) {
    try {
      // A trend popup's Tag is a variable's ID; its chart moves with the history saving.
      if (!popup || popup->Grafikon)
        continue;
      TMapTable *table = FindMapTable(popup->Tag);
      if (!table)
        continue;
      if (!table->Active())
        table->Open();
      RefreshRows(*table, popup->Box, false);
    } catch (...) {
      // A popup's failure outside its rows is not reported: the next popup follows.
    }
  }
}

bool TScreens::RefreshMonitor(int monitor) {
  QTabWidget *pages = MonitorPages(monitor);
  if (!pages || pages->count() == 0)
    return true;
  if (!pages->currentWidget())
    pages->setCurrentIndex(0);
  QWidget *sheet = pages->currentWidget();
  TRaScrollBox *box = PageBox(sheet);
  TMapTable *table = sheet ? FindMapTable(Tag(sheet)) : nullptr;
  if (!box || !table)
    return true;
  try {
    if (!table->Active())
      table->Open();
    return RefreshRows(*table, box, true);
  } catch (...) {
    WErrorInfo(kRefreshError + QStringLiteral("(4) ") + CurrentExceptionText());
    return true;
  }
}

} // namespace tarvindo
