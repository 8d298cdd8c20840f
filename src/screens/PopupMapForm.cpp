/*
 * Carries a popup window from its construction to its close. The constructor that takes the
 * screens reads the current MapsT row through FormCreate, so the cursor must already stand on the
 * wanted map; for a trend popup, AddGrafikon then overrides that state and builds the chart from a
 * single row held in memory. Qt's show, resize, activate and close events are passed on to the
 * Form methods and FitContent. FormClose undoes what the opening registered, and for a trend popup
 * also writes its place to PopupPosT.
 */
#include "PopupMapForm.h"

#include "BlinkText.h"
#include "ControlRows.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "History.h"
#include "MemTable.h"
#include "RaScrollBox.h"
#include "Schema.h"
#include "Screens.h"
#include "UserRights.h"
#include "Vars.h"
#include "Wait.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

constexpr QSize kSavePosBtnSize(23, 22);

// The link of a trend popup on its variable's chart-link lists: the variable's own ID twice.
// Removes the last such element of both lists; nothing when there is none (the lists were built
// again since the opening), so that a map chart's link never goes in its place.
void RemovePopupLink(TVar &v, int varId) {
  for (qsizetype i = v.GrafikonID.size() - 1; i >= 0; --i) {
    // value(i) yields 0 beyond the end of the list, so a GrafikonLineID shorter than GrafikonID is
    // no out-of-range access here. The removal below checks the size for the same reason.
    if (v.GrafikonID[i] != varId || v.GrafikonLineID.value(i) != varId)
      continue;
    v.GrafikonID.removeAt(i);
    if (i < v.GrafikonLineID.size())
      v.GrafikonLineID.removeAt(i);
    return;
  }
}

} // namespace

// Leaves screens_ null, which is why the methods that need the screens test it first.
TPopupMapForm::TPopupMapForm(QWidget *parent) : QWidget(parent) {
  Box = new TRaScrollBox(this);
  Box->setObjectName(QStringLiteral("Box"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Box);
  // The button is a child of Box but in no layout, so PlaceSavePosBtn has to move it after each
  // change of size.
  SavePosBtn = new QToolButton(Box);
  SavePosBtn->setObjectName(QStringLiteral("SavePosBtn"));
  SavePosBtn->resize(kSavePosBtnSize);
  SavePosBtn->setToolTip(QStringLiteral("Elmenti a pozíciót és az ablakméretet, ha idekattintasz."));
  SavePosBtn->hide();
  connect(SavePosBtn, &QToolButton::clicked, this, &TPopupMapForm::SavePosBtnClick);
  SleepHook = SleepWithoutEvents;
}

TPopupMapForm::TPopupMapForm(TScreens &screens) : TPopupMapForm(nullptr) {
  // Must come before FormCreate, which reaches the data through screens_.
  screens_ = &screens;
  // Replaces the whole set of window flags, so it has to run before FormCreate adds the borderless
  // one.
  setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
  // An accepted close also deletes the window, which turns the QPointers to it null; a refused
  // close leaves it alive.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(758, 420);
  auto *help = new QShortcut(QKeySequence::HelpContents, this);
  help->setContext(Qt::WindowShortcut);
  connect(help, &QShortcut::activated, this, &TPopupMapForm::FormHelp);
  FormCreate();
}

// Defined here because the header only declares TMemTable, and the unique_ptr needs the complete
// type to delete it.
TPopupMapForm::~TPopupMapForm() = default;

// Each limit belongs to the smaller size: 1280 gives 11 and 1281 gives 13. A width of 0, which
// ScreenWidth returns without a primary screen, gives 7.
int TPopupMapForm::TrendFontSize(int width) {
  if (width <= 800)
    return 7;
  if (width <= 1024)
    return 9;
  if (width <= 1280)
    return 11;
  // Tested ahead of the final return, so 13 is left for widths from 1281 to 1600; 1920 gives 15.
  if (width > 1600)
    return 15;
  return 13;
}

void TPopupMapForm::FormCreate() {
  IDmData *data = screens_ ? screens_->Context().Runtime.Data : nullptr;
  TDataSet *maps = data ? data->MapsT() : nullptr;
  // A missing, closed or empty MapsT counts as a map that can be closed.
  const bool noClosePopup =
      maps && maps->Active() && !maps->IsEmpty() && maps->FieldByName("NoClosePopup").AsBoolean();
  SavePosBtn->setVisible(LoggedInUser(data).Rights == 100 && !noClosePopup);
  Grafikon = false;
  NoClose = noClosePopup;
  setWindowFlag(Qt::FramelessWindowHint, noClosePopup);
  PlaceSavePosBtn();
}

void TPopupMapForm::FormShow() {
  // Qt stacks later children above earlier ones, so the button is lifted over whatever was added
  // to Box after it.
  SavePosBtn->raise();
}

void TPopupMapForm::FormActivate() {
  if (SavePosBtn->isVisible())
    SavePosBtn->raise();
}

void TPopupMapForm::FormHelp() {
  if (screens_)
    screens_->Host().HH(QStringLiteral("felugrótérképablakok"));
}

// Opens the table on first use and hands out the shared one, so a Locate by the caller moves the
// cursor for its other users too.
TDataSet *TPopupMapForm::PopupPosTable() {
  IDmData *data = screens_ ? screens_->Context().Runtime.Data : nullptr;
  TDm *dm = data ? data->Dm() : nullptr;
  if (!dm || !dm->HasDataSet(QStringLiteral("PopupPosT")))
    return nullptr;
  TSqlTable &table = dm->Table(QStringLiteral("PopupPosT"));
  if (!table.Active())
    OpenTable(table);
  return table.Active() ? &table : nullptr;
}

// The screens build controls from Controls rows, and a variable has none for its popup, so one is
// made up in memory and given to them. With an unknown variable the chart gets no caption and no
// link.
void TPopupMapForm::AddGrafikon(int VarID, double Interval) {
  Grafikon = true;
  MapOrVarID = VarID;
  if (!screens_)
    return;
  TScreensContext &context = screens_->Context();
  V = context.Runtime.Vars.GetVarByID(VarID);

  // "ID" and every other column of Controls, as the builders read a row.
  TTableDef def;
  def.name = QStringLiteral("ControlsT");
  def.fields.append(TFieldDef::Make(QStringLiteral("ID"), TFieldType::Integer));
  const TTableDef &controls = ControlsTableDef();
  // Starts at 1 because ID, added by hand above, takes the place of the first column.
  for (qsizetype i = 1; i < controls.fields.size(); ++i)
    if (controls.fields[i].IsData())
      def.fields.append(
          TFieldDef::Make(controls.fields[i].name, controls.fields[i].type, controls.fields[i].size));
  ControlsT = std::make_unique<TMemTable>(def);
  TDataSet &row = *ControlsT;
  row.Open();
  row.Append();
  row.FieldByName("ID").SetAsInteger(VarID);
  row.FieldByName("CaptionValueMax").SetAsString(QStringLiteral("1"));
  row.FieldByName("CaptionValueMin").SetAsString(QString());
  if (V)
    row.FieldByName("Caption").SetAsString(V->LongName());
  row.FieldByName("Intervall").SetAsFloat(Interval);
  row.FieldByName("XDateTime").SetAsBoolean(true);
  row.FieldByName("ColorValueMax").SetAsFloat(0);
  row.FieldByName("ColorValueMin").SetAsFloat(0);
  row.FieldByName("DisplayContent").SetAsInteger(3);
  row.FieldByName("ControlType").SetAsString(QStringLiteral("8"));
  row.FieldByName("FontName").SetAsString(QStringLiteral("Arial"));
  row.FieldByName("FontSize").SetAsInteger(TrendFontSize(screens_->Host().ScreenWidth()));
  row.FieldByName("Bold").SetAsBoolean(false);
  row.FieldByName("Italic").SetAsBoolean(false);
  row.FieldByName("Transparent").SetAsBoolean(false);
  row.FieldByName("ReadOnly").SetAsBoolean(true);
  row.FieldByName("XPoz").SetAsInteger(5);
  row.FieldByName("YPoz").SetAsInteger(5);
  row.FieldByName("MapID").SetAsInteger(VarID);
  row.FieldByName("ZOrder").SetAsInteger(1);
  row.FieldByName("Alignment").SetAsInteger(VarID);
  row.Post();

  // The row must be posted by now. Registration is off during this call, so the chart gets no
  // entry among the map controls.
  Chart = screens_->InsertUnregisteredControl(row, VarID, Box);
  // FormCreate took its settings from whichever map row was current, which says nothing about a
  // variable, so they are undone here. Changing the flags hides a window in Qt, so the caller
  // shows it afterwards.
  setWindowFlag(Qt::FramelessWindowHint, false);
  NoClose = false;
  SavePosBtn->hide();
  // Through the link the history saving's live points reach this window's chart.
  if (V) {
    // Both lists grow together so that the link has the same index in each, which is how
    // RemovePopupLink finds it.
    V->GrafikonID.append(VarID);
    V->GrafikonLineID.append(VarID);
  }
  FitContent();
}

void TPopupMapForm::FormClose(bool &allow) {
  if (NoClose) {
    allow = false;
    return;
  }
  allow = true;
  if (!screens_)
    return;
  TScreensContext &context = screens_->Context();
  // Done before any saving, as are the registry and link removals below, so a failed or skipped
  // save cannot leave the closed window registered.
  context.PopupMaps.removeAll(QPointer<TPopupMapForm>(this));
  // Only the entries of this window's own objects: a hidden page of the same map, or another
  // window of it, keeps its own. A trend popup's chart has none.
  try {
    // The IDs are gathered first, since deleting while looping would change the container being
    // walked. An exception here is swallowed so that the rest of the close still runs.
    QList<int> ids;
    for (const std::unique_ptr<TMapControl> &c : context.MapControls.Items())
      if (c->MapID == Tag && c->Parent && isAncestorOf(c->Parent))
        ids.append(c->ControlID);
    for (int id : ids)
      context.MapControls.DeleteID(id);
    ids.clear();
    for (const std::unique_ptr<TClockControl> &c : context.ClockControls.Items())
      if (c->MapID == Tag && c->Clock && isAncestorOf(c->Clock))
        ids.append(c->ControlID);
    for (int id : ids)
      context.ClockControls.DeleteID(id);
  } catch (...) {
  }
  if (!Grafikon)
    return;

  if (TVar *v = context.Runtime.Vars.GetVarByID(MapOrVarID))
    RemovePopupLink(*v, MapOrVarID);
  // The cast gives null when the chart is already gone or is no trend chart; one day is then
  // stored as the interval.
  auto *chart = dynamic_cast<ITrendChart *>(Chart.data());
  const double interval = chart ? chart->IntervalDays().value_or(1.0) : 1.0;
  try {
    TDataSet *pos = PopupPosTable();
    if (!pos)
      return;
    // The flag is part of the key, because a map and a variable may share the same number. A found
    // row is edited, so reopening the same trend does not pile up rows.
    const bool found = pos->Locate(QStringLiteral("Grafikon;MapOrVarId"), {true, MapOrVarID});
    // The place as move() takes it back and the inner size as resize() does, so that a window
    // left alone compares equal.
    if (found && pos->FieldByName("X").AsInteger() == x() && pos->FieldByName("Y").AsInteger() == y() &&
        pos->FieldByName("Width").AsInteger() == width() &&
        pos->FieldByName("Height").AsInteger() == height() &&
        pos->FieldByName("Intervall").AsFloat() == interval)
      return;
    if (found)
      pos->Edit();
    else
      pos->Append();
    pos->FieldByName("X").SetAsInteger(x());
    pos->FieldByName("Y").SetAsInteger(y());
    pos->FieldByName("Width").SetAsInteger(width());
    pos->FieldByName("Height").SetAsInteger(height());
    pos->FieldByName("Intervall").SetAsFloat(interval);
    pos->FieldByName("MapOrVarId").SetAsInteger(MapOrVarID);
    pos->FieldByName("Grafikon").SetAsBoolean(true);
    pos->Post();
  } catch (...) {
    // Takes back a half-written row, so the shared table is not left in edit state for its next
    // user.
    if (TDataSet *pos = PopupPosTable(); pos && pos->State() != TDataSetState::Browse)
      pos->Cancel();
    context.Runtime.Errors.WErrorInfo(QStringLiteral("Hiba a felugró grafikon helyének mentésekor. ") +
                                      CurrentExceptionText());
  }
}

void TPopupMapForm::SavePosBtnClick() {
  if (!screens_)
    return;
  TScreensContext &context = screens_->Context();
  // The rights of whoever is logged in now: the button may have been shown to somebody else.
  if (LoggedInUser(context.Runtime.Data).Rights < 100)
    return;
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  try {
    // Looks the map up by Tag again, since the cursor may have moved to another row since the
    // opening.
    if (!maps || !maps->Active() || !maps->Locate(QStringLiteral("ID"), Tag))
      return;
    maps->Edit();
    maps->FieldByName("X").SetAsInteger(x());
    maps->FieldByName("Y").SetAsInteger(y());
    maps->FieldByName("Width").SetAsInteger(width());
    maps->FieldByName("Height").SetAsInteger(height());
    maps->Post();
  } catch (...) {
    if (maps && maps->State() != TDataSetState::Browse)
      maps->Cancel();
    context.Runtime.Errors.WErrorInfo(QStringLiteral("Hiba a felugró térkép helyének mentésekor. ") +
                                      CurrentExceptionText());
    // Leaves before the button grows, so the growth is seen only after a successful Post.
    return;
  }
  // Four times 23 × 22 is 92 × 88. The button is placed again after each resize because its left
  // edge depends on its width: in a Box 758 wide it goes from 735 to 666 and back.
  SavePosBtn->resize(kSavePosBtnSize * 4);
  PlaceSavePosBtn();
  // Paints at once; update() would wait for the event loop, which does not run during the 250 ms
  // wait.
  SavePosBtn->repaint();
  SleepHook(250);
  SavePosBtn->resize(kSavePosBtnSize);
  PlaceSavePosBtn();
}

void TPopupMapForm::PlaceSavePosBtn() {
  SavePosBtn->move(Box->width() - SavePosBtn->width(), 0);
}

void TPopupMapForm::closeEvent(QCloseEvent *event) {
  bool allow = true;
  FormClose(allow);
  if (allow)
    event->accept();
  else
    event->ignore();
}

void TPopupMapForm::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The chart is fitted first and the button raised after it, so the button stays on top if it is
  // visible.
  FitContent();
  FormShow();
}

void TPopupMapForm::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  FitContent();
}

void TPopupMapForm::FitContent() {
  PlaceSavePosBtn();
  // The chart of a trend popup fills the window.
  if (Chart)
    Chart->setGeometry(QRect(QPoint(0, 0), Box->contentsRect().size()));
}

// Skips closed windows and map popups. The chart of an entry is null when its widget is gone or is
// no trend chart, so the receiver has to expect that.
QList<IHistoryCharts::TPopupTrend> PopupTrends(const TPopupMapList &popups) {
  QList<IHistoryCharts::TPopupTrend> trends;
  for (const QPointer<TPopupMapForm> &p : popups)
    if (p && p->Grafikon)
      trends.append({p->MapOrVarID, dynamic_cast<ITrendChart *>(p->Chart.data())});
  return trends;
}

bool TPopupMapForm::event(QEvent *event) {
  if (event->type() == QEvent::WindowActivate)
    FormActivate();
  else if (event->type() == QEvent::WindowDeactivate)
    FormDeactivate();
  // Reached for every event, activation included, because the base class dispatches the show,
  // resize and close handlers from here.
  return QWidget::event(event);
}

} // namespace tarvindo
