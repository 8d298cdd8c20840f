/*
 * Sets up the map screens and serves what their other parts share: error reports, clock texts,
 * picture sources, map tables and the list of trend charts. The constructor ties the context to
 * the lists it owns before the builders are registered, and the destructor removes the popups
 * while that context still exists.
 */
#include "Screens.h"

#include "Builders.h"
#include "ChildIndex.h"
#include "ClockFormat.h"
#include "Displays.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MonitorForm.h"
#include "RaScrollBox.h"
#include "RunState.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>

namespace tarvindo {

// --- Until the screens are built ------------------------------------------------------------------

std::unique_ptr<TMapTable> TScreensStandIn::CreateMapTable(int mapId) {
  // Without a connection the table is only created, not opened.
  return std::make_unique<TMapTable>(nullptr, mapId);
}

int TScreensStandIn::MonitorCount() const {
  return int(QGuiApplication::screens().size());
}

// --- TScreens -----------------------------------------------------------------------------------------

TScreens::TScreens(TRuntimeContext &runtime, std::unique_ptr<TScreenLists> lists, IScreensHost &host)
    : lists(std::move(lists)), context(ScreensContextOver(runtime, *this->lists)), host(host) {
  // The context was built over this->lists, as the parameter of the same name had already been
  // moved from.
  clockText_ = ClockText;
  displays_ = std::make_shared<TSystemDisplays>();
  RegisterBuilders(*this);
}

// The popup windows go with the screens whose objects they show.
TScreens::~TScreens() {
  // Works on a copy and empties the shared list first. Deleting sends no close event, so FormClose
  // does not run: NoClose cannot refuse and no place is stored.
  const TPopupMapList popups = context.PopupMaps;
  context.PopupMaps.clear();
  for (const QPointer<TPopupMapForm> &p : popups)
    delete p.data();
}

void TScreens::WErrorInfo(const QString &text) {
  context.Runtime.Errors.WErrorInfo(text);
}

QString TScreens::ClockCaption(const QString &format) const {
  return clockText_(format, clock_ ? clock_() : QDateTime::currentDateTime());
}

TPictureSources TScreens::PictureSources() {
  return {context.PictureList, context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr};
}

void TScreens::RefresClocks() {
  // The time is read once, so all clocks show the same moment.
  context.ClockControls.RefresClocks(clock_ ? clock_() : QDateTime::currentDateTime(), clockText_,
                                     [this](const QString &text) { WErrorInfo(text); });
}

std::unique_ptr<TMapTable> TScreens::CreateMapTable(int mapId) {
  auto table =
      std::make_unique<TMapTable>(context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr, mapId);
  try {
    table->Open();
  } catch (...) {
    WErrorInfo(QStringLiteral("A térkép tábla objektumot nem sikerült megnyitni.\r\n") +
               CurrentExceptionText() + QStringLiteral("\r\n") + table->QueryText());
  }
  // Returned even when opening failed; the page refresh finds it inactive and tries Open again.
  return table;
}

TMapTable *TScreens::FindMapTable(int mapId) const {
  // The qualified name picks the free function; unqualified, the member would hide it.
  return tarvindo::FindMapTable(context.MapTables, mapId);
}

void TScreens::ControlRowChanged(TDataSet &row) {
  for (const std::unique_ptr<TMapTable> &t : context.MapTables)
    if (t && t->Active())
      t->RowChanged(row);
}

QList<IHistoryCharts::TMapChart> TScreens::TrendMapControls() {
  QList<IHistoryCharts::TMapChart> charts;
  // Charts of trend popups are not registered here; PopupTrends lists those.
  for (const std::unique_ptr<TMapControl> &c : context.MapControls.Items())
    if (c->TrendGrafikon())
      charts.append({c->ControlID, c->Name});
  return charts;
}

} // namespace tarvindo
