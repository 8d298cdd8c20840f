/*
 * Keeps the chart tabs in step with the page rows of GrafikonT, loads the page of the selected
 * tab, and links variables to the chart objects that show them. The current row of GrafikonT is
 * the state most of this shares: a tab change moves it, and the history window and the "first"
 * button read their times from it. Page changes are posted before the drawing is started. Errors
 * of a tab change or of the first-time query go to the host's message line.
 */
#include "Trends.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmGrafikon.h"
#include "ExceptionText.h"
#include "FlagGuard.h"
#include "GrafikonDrawing.h"
#include "HistoryQuery.h"
#include "SqlDataSet.h"
#include "TrendsHost.h"
#include "Vars.h"

#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

#include <cmath>

namespace tarvindo {

TTrends::TTrends(TDm &dm, ITrendsHost &host)
    : dm(dm), host(host), drawing(std::make_unique<TGrafikonDrawingStandIn>()),
      treeGrafQ(std::make_unique<TSqlQuery>(&dm.ConnectData)) {
  // Comes last, once the host, the drawing and the tree query exist.
  BuildViews();
}

TTrends::TTrends(TDm &dm, std::unique_ptr<ITrendsHost> owned)
    : dm(dm), ownedHost(std::move(owned)), host(*ownedHost),
      drawing(std::make_unique<TGrafikonDrawingStandIn>()),
      treeGrafQ(std::make_unique<TSqlQuery>(&dm.ConnectData)) {
  BuildViews();
}

TDataSet &TTrends::TreeGrafQ() {
  return *treeGrafQ;
}

void TTrends::SetDrawing(std::unique_ptr<IGrafikonDrawing> d) {
  // The former drawing is destroyed here, so a reference taken from Drawing() earlier must not be
  // used afterwards.
  drawing = std::move(d);
}

TTrends::~TTrends() {
  // The column widths have to be read while the widgets still exist. A view that is already gone
  // reads as null in its QPointer, and deleting null does nothing.
  SaveGridLayouts();
  for (const QPointer<QWidget> &w : views)
    delete w.data();
}

void GrafikonRendezes(TDataSet &pages, QTabBar &tabs) {
  if (!pages.Active())
    return;
  const QVariant currentId = pages.FieldByName("ID").AsVariant();
  pages.DisableControls();
  // The tab bar's change signal would load a page in the middle of the walk.
  const QSignalBlocker quiet(&tabs);
  // Runs on the normal and on the throwing path, so each DisableControls gets its EnableControls.
  // An empty table has a null ID and nothing to go back to.
  auto restore = [&] {
    if (!currentId.isNull())
      pages.Locate(QStringLiteral("ID"), currentId);
    pages.EnableControls();
  };
  try {
    // Counts tabs, not rows: folder pages are skipped without a step, so the pages A, folder, B
    // give tab 0 for A and tab 1 for B.
    int i = 0;
    for (pages.First(); !pages.Eof(); pages.Next()) {
      if (pages.FieldByName("OnlyTreeRoot").AsBoolean())
        continue;
      // A page without a name would get a tab nobody can see.
      QString name = pages.FieldByName("Grafikon").AsString();
      if (name.isEmpty())
        name = QStringLiteral("ID:") + pages.FieldByName("ID").AsString();
      if (i < tabs.count())
        tabs.setTabText(i, name);
      else
        tabs.addTab(name);
      ++i;
    }
    // Surplus tabs go from the end, so the indexes of the kept ones do not shift.
    while (tabs.count() > i)
      tabs.removeTab(tabs.count() - 1);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TTrends::GrafikonRendezes() {
  if (QTabBar *tabs = host.GrafikonPages())
    tarvindo::GrafikonRendezes(dm.DataSet(QStringLiteral("GrafikonT")), *tabs);
}

void TTrends::GrafikonPagesChange() {
  QTabBar *tabs = host.GrafikonPages();
  TDataSet &pages = dm.DataSet(QStringLiteral("GrafikonT"));
  if (!tabs || !pages.Active())
    return;
  QString name;
  {
    // The guard's block closes before SetTreeChartPage is called, so the tree follows outside it.
    TFlagGuard changing(GrafikonPageChanging);
    bool disabled = false;
    try {
      // Has to come before the current row moves, as the pending edit belongs to the page being
      // left.
      PostPending(pages, true);
      pages.DisableControls();
      disabled = true;
      const bool found = LocateGrafikonTab(pages, tabs->currentIndex());
      // Cleared before the call, so that a throw from EnableControls does not make the handler
      // enable a second time.
      disabled = false;
      pages.EnableControls();
      // Without a matching page 'name' stays empty, and neither the drawing nor the tree is
      // touched.
      if (found) {
        name = pages.FieldByName("Grafikon").AsString();
        if (delGrafikonBtn2)
          delGrafikonBtn2->setVisible(DelGrafikonBtn2Visible());
        if (QWidget *minMax = host.GrafikonMinMaxPanel())
          minMax->setVisible(pages.FieldByName("MinMax").AsBoolean());
        if (pages.FieldByName("Trend").AsBoolean())
          drawing->GrafikonLastBtnClick();
        else
          drawing->StartGrafikonBtnClick();
      }
    } catch (...) {
      if (disabled)
        pages.EnableControls();
      host.WErrorInfo(CurrentExceptionText());
    }
  }
  if (!name.isEmpty())
    host.SetTreeChartPage(name);
}

void TTrends::SetGrafikonStartTimer(QTimer *timer) {
  grafikonStartTimer = timer;
  // Destroying the former link object drops the connection made with it, so setting a timer again
  // does not redraw twice per time-out. A null timer just detaches.
  grafikonStartTimerLink = std::make_unique<QObject>();
  if (!timer)
    return;
  timer->stop();
  timer->setInterval(150);
  timer->setSingleShot(true);
  // Stopped before and after: a change during the redraw must not bring a second one.
  QObject::connect(timer, &QTimer::timeout, grafikonStartTimerLink.get(), [this, timer] {
    timer->stop();
    drawing->GrafikonStartTimerTimer();
    timer->stop();
  });
}

void TTrends::RestartGrafikonStartTimer() {
  // Starting a running timer begins its 150 ms anew, so a burst of changes ends in one redraw
  // after the last of them.
  if (grafikonStartTimer)
    grafikonStartTimer->start();
}

void TTrends::WMChartRefresh() {
  drawing->WMChartRefresh();
}

void TTrends::GrafikonTabLeft() {
  Guarded([this] { drawing->RemoveGrafikons(); });
}

void TTrends::FindGrafikonIDs(bool reset) {
  TVars *vars = host.Vars();
  if (!vars)
    return;
  // Links are appended further down, so a second scan without 'reset' would add the same ones
  // again.
  if (reset)
    for (int i = 0; i < vars->Count(); ++i) {
      vars->Items(i)->GrafikonID.clear();
      vars->Items(i)->GrafikonLineID.clear();
    }
  try {
    QSqlQuery q = dm.Connection.Exec(
        QStringLiteral("select id, mapid, alignment, captionvaluemax, displaycontent, VarsInBlock from controls "
                       "where DisplayContent=3 and ControlType='8'"));
    while (q.next()) {
      // Column 2 is "alignment", which holds the ID of the chart's first variable.
      TVar *v = vars->GetVarByID(q.value(2).toInt());
      if (!v)
        continue;
      bool whole = false;
      const int lines = q.value(3).toString().trimmed().toInt(&whole);
      if (!whole)
        return;
      const int id = q.value(0).toInt();
      const bool inBlock = q.value(5).toBool();
      // The two lists grow together: entry k of one belongs to entry k of the other. The loop also
      // ends when Next has no further variable.
      for (int i = 1; i <= lines && v; ++i) {
        v->GrafikonID.append(id);
        v->GrafikonLineID.append(i);
        v = vars->Next(v, inBlock);
      }
    }
  } catch (...) {
    // The links are a convenience of the live charts: what could be read stays.
  }
}

THistoryWindow TTrends::GrafikonWindow() {
  TDataSet &pages = Pages();
  return {pages.FieldByName("StartTime").AsDateTime(), pages.FieldByName("EndTime").AsDateTime(), Now()};
}

TGrafikonQuery TTrends::GrafikonSQL(int id, double offset, double timeOffset) {
  return tarvindo::GrafikonSQL(dm.ConnectData, id, offset, timeOffset, GrafikonWindow());
}

void TTrends::GrafikonFirstBtnClick() {
  TDataSet &pages = Pages();
  if (!pages.Active() || pages.IsEmpty())
    return;
  std::optional<QDateTime> first;
  try {
    QList<int> ids;
    QSqlQuery lines = dm.ConnectData.Exec(
        QStringLiteral("SELECT ValueID FROM GrafikonLines WHERE GrafikonID = ? ORDER BY ID"),
        {pages.FieldByName("ID").AsVariant()});
    while (lines.next())
      if (!lines.value(0).isNull())
        ids << lines.value(0).toInt();
    first = GrafikonFirstTime(dm.ConnectData, ids);
  } catch (const EDatabaseError &e) {
    host.WErrorInfo(e.Message());
    return;
  }
  if (!first)
    return;
  Guarded([&] {
    // A page already being edited keeps its pending changes, and they are posted together with the
    // new window.
    if (pages.State() != TDataSetState::Edit && pages.State() != TDataSetState::Insert)
      pages.Edit();
    pages.FieldByName("StartTime").SetAsDateTime(*first);
    // "Intervallum" is in days: 0.5 gives 43200000 ms, so a first time of 08:00 ends at 20:10 with
    // the 600 seconds added.
    pages.FieldByName("EndTime").SetAsDateTime(
        first->addMSecs(std::llround(pages.FieldByName("Intervallum").AsFloat() * 86400000.0)).addSecs(600));
    pages.FieldByName("Trend").SetAsBoolean(false);
    // Posted before the drawing starts, so the redraw meets the stored window and not a pending
    // edit.
    pages.Post();
    drawing->StartGrafikonBtnClick();
  });
}

} // namespace tarvindo
