// Map page building: a tab sheet and a page container per map, and the map's rows of Controls
// built into objects in an order that puts every container before its children.
#include "Screens.h"

#include "ChildIndex.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MonitorForm.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "SqlDataSet.h"
#include "StartUp.h"

#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The rows of a page: the map's own, and for a page that is not popup-only those shown on every
// page. The order puts the rows without a parent first, then each parent's children by parent
// page and Z order, which construction relies on when it looks for a child's parent among the
// objects built already. It holds because SQLite sorts empty values first, and the Controls
// table is always in the project's SQLite file.
const QString kPageRowsSql = QStringLiteral(
    "select * from controls where mapid=? or AllPage=? order by Mapid, ParentID, parentpageindex, ZOrder");
const QString kPopupPageRowsSql =
    QStringLiteral("select * from controls where mapid=? order by Mapid, ParentID, parentpageindex, ZOrder");
const QString kChildRowsSql = QStringLiteral(
    "select * from controls where mapid=? and parentid=? order by mapid, parentid, parentpageindex, zorder");

// The grid snapping of the designer's resizer is off while pages are built, and set back from its
// button however the building ends.
class TSnapOff {
 public:
  explicit TSnapOff(IScreensHost &host) : host_(host) { host_.SetSnapToGrid(false); }
  ~TSnapOff() { host_.SetSnapToGrid(host_.SnapToGridBtnDown()); }
  TSnapOff(const TSnapOff &) = delete;
  TSnapOff &operator=(const TSnapOff &) = delete;

 private:
  IScreensHost &host_;
};

// The views of a dataset wait while a page is built (DisableControls), however the building ends.
class TControlsDisabled {
 public:
  explicit TControlsDisabled(TDataSet *d) : d_(d) {
    if (d_)
      d_->DisableControls();
  }
  ~TControlsDisabled() {
    if (d_)
      d_->EnableControls();
  }
  TControlsDisabled(const TControlsDisabled &) = delete;
  TControlsDisabled &operator=(const TControlsDisabled &) = delete;

 private:
  TDataSet *d_;
};

void ScrollToOrigin(TRaScrollBox *box) {
  if (!box)
    return;
  box->horizontalScrollBar()->setValue(0);
  box->verticalScrollBar()->setValue(0);
}

} // namespace

QTabWidget *TScreens::MonitorPages(int monitor) {
  if (monitor == 1)
    return host.MapPages();
  TMonitorForm *form = MonitorForm(monitor);
  return form ? form->MapPages : nullptr;
}

TRaScrollBox *TScreens::PageBox(QWidget *sheet) {
  if (!sheet)
    return nullptr;
  return sheet->findChild<TRaScrollBox *>(sheet->objectName() + QStringLiteral("Box"),
                                          Qt::FindDirectChildrenOnly);
}

QWidget *TScreens::FindMapPage(int Monitor, int ID) {
  QTabWidget *pages = MonitorPages(Monitor);
  if (!pages)
    return nullptr;
  for (int i = pages->count() - 1; i >= 0; --i)
    if (Tag(pages->widget(i)) == ID)
      return pages->widget(i);
  return nullptr;
}

std::unique_ptr<TControlRows> TScreens::PageQuery(const QString &sql, const QVariantList &params) {
  auto rows =
      std::make_unique<TControlRows>(context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr);
  rows->Load(sql, params);
  // A builder that completes its row changes the copies the refresh walks as well.
  rows->AfterPost = [this](TDataSet &row) { ControlRowChanged(row); };
  return rows;
}

void TScreens::InsertRows(TControlRows &rows, int mapId, TRaScrollBox *box, bool guarded) {
  for (rows.First(); !rows.Eof(); rows.Next()) {
    if (!guarded) {
      InsertMapControl(rows, mapId, box, true);
      continue;
    }
    try {
      InsertMapControl(rows, mapId, box, true);
    } catch (...) {
      const QString message = CurrentExceptionText();
      if (rows.State() != TDataSetState::Browse)
        rows.Cancel();
      context.Runtime.Errors.WriteLog(QStringLiteral("Hiba a térkép elem felhelyezéskor. ID:") +
                                      rows.FieldByName("ID").AsString() + QStringLiteral(". ") + message);
    }
  }
}

QWidget *TScreens::NewMapPage(QTabWidget *pages) {
  TDataSet &maps = *context.Runtime.Data->MapsT();
  const QColor color = QColorOf(TColor(maps.FieldByName("Color").AsInteger()));
  auto *sheet = new QWidget;
  const int index = pages->addTab(sheet, maps.FieldByName("MapName").AsString());
  // Its own colour, not the page control's.
  QPalette palette = sheet->palette();
  palette.setColor(QPalette::Window, color);
  sheet->setPalette(palette);
  sheet->setAutoFillBackground(true);
  SetTag(sheet, maps.FieldByName("ID").AsInteger());
  pages->setTabVisible(index, false);

  auto *box = new TRaScrollBox(sheet);
  box->SetAutoScroll(true);
  // The handlers stay with the pages when the screens object is replaced.
  QPointer<TScreens> self(this);
  box->OnVScroll = box->OnVScrollEnd = [self](TRaScrollBox *b) {
    if (self)
      self->RaScrollBox1VScrollEnd(b);
  };
  box->OnHScroll = box->OnHScrollEnd = [self](TRaScrollBox *b) {
    if (self)
      self->RaScrollBox1HScrollEnd(b);
  };
  box->setObjectName(sheet->objectName() + QStringLiteral("Box"));
  auto *layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(box);
  box->setPalette(palette);
  return sheet;
}

void TScreens::InsertMapControls(int Monitor, bool All) {
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  QTabWidget *pages = MonitorPages(Monitor);
  if (!maps || !maps->Active() || !pages)
    return;
  // The bar of the start-up's progress window shares out what is left of it among the maps.
  int step = 1;
  const std::optional<int> position = LogoBoxPosition();
  if (position && maps->RecordCount() > 0)
    step = (100 - *position) / maps->RecordCount();
  const TSnapOff snapOff(host);
  const TRunState &run = context.Runtime.Run;
  TDataSet *valuesSets = nullptr;
  if (TDm *dm = context.Runtime.Data->Dm(); dm && dm->HasDataSet(QStringLiteral("ValuesSetsT")))
    valuesSets = &dm->DataSet(QStringLiteral("ValuesSetsT"));
  const QVariant allPage =
      StorageValue(TFieldType::Boolean, true,
                   context.Runtime.Data->Connection() ? context.Runtime.Data->Connection()->Dialect()
                                                      : TSqlDialect::SQLite);

  if (All)
    maps->First();
  for (; !maps->Eof(); maps->Next()) {
    const bool onlyPopup = maps->FieldByName("OnlyPopup").AsBoolean();
    const bool getsPage = !maps->FieldByName("OnlyTreeRoot").AsBoolean() &&
                          (!onlyPopup || run.DesignerMode || !maps->FieldByName("Tree").IsNull());
    if (getsPage) {
      const int id = maps->FieldByName("ID").AsInteger();
      if (position)
        LogoBoxSetInf(QStringLiteral("Térkép oldal: ") + maps->FieldByName("MapName").AsString(), step);
      QWidget *sheet = FindMapPage(Monitor, id);
      if (!sheet)
        sheet = NewMapPage(pages);
      TRaScrollBox *box = PageBox(sheet);
      sheet->setEnabled(false);
      {
        struct TEnable {
          QWidget *sheet;
          ~TEnable() { sheet->setEnabled(true); }
        } enable{sheet};
        const TControlsDisabled waiting(valuesSets);
        const std::unique_ptr<TControlRows> rows =
            onlyPopup ? PageQuery(kPopupPageRowsSql, {id}) : PageQuery(kPageRowsSql, {id, allPage});
        InsertRows(*rows, id, box, true);
      }
      ScrollToOrigin(box);
      pages->setTabVisible(pages->indexOf(sheet), !onlyPopup);
    }
    if (!All)
      break;
  }
  if (All)
    maps->First();
}

void TScreens::InsertActiveMapControls() {
  const TSnapOff snapOff(host);
  QTabWidget *pages = host.MapPages();
  QWidget *sheet = pages ? pages->currentWidget() : nullptr;
  TRaScrollBox *box = PageBox(sheet);
  if (!box)
    return;
  ScrollToOrigin(box);
  const int mapId = Tag(sheet);
  // The page change keeps MapsT on the active page's map.
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  const bool onlyPopup =
      maps && maps->Active() && !maps->IsEmpty() && maps->FieldByName("OnlyPopup").AsBoolean();
  const TConnection *connection = context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr;
  const std::unique_ptr<TControlRows> rows =
      onlyPopup ? PageQuery(kPopupPageRowsSql, {mapId})
                : PageQuery(kPageRowsSql,
                            {mapId, StorageValue(TFieldType::Boolean, true,
                                                 connection ? connection->Dialect() : TSqlDialect::SQLite)});
  InsertRows(*rows, mapId, box, false);
}

void TScreens::InsertChildControls() {
  const TSnapOff snapOff(host);
  QTabWidget *pages = host.MapPages();
  QWidget *sheet = pages ? pages->currentWidget() : nullptr;
  TRaScrollBox *box = PageBox(sheet);
  TDm *dm = context.Runtime.Data ? context.Runtime.Data->Dm() : nullptr;
  if (!box || !dm)
    return;
  ScrollToOrigin(box);
  const int mapId = Tag(sheet);
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  const std::unique_ptr<TControlRows> rows =
      PageQuery(kChildRowsSql, {mapId, controls.FieldByName("ID").AsInteger()});
  InsertRows(*rows, mapId, box, false);
}

// The scroll handlers of a page's container, set where the page is built.
void TScreens::RaScrollBox1VScrollEnd(TRaScrollBox *) {
  if (context.Runtime.Run.DesignerMode)
    host.SetMaxDim();
}

void TScreens::RaScrollBox1HScrollEnd(TRaScrollBox *) {
  if (context.Runtime.Run.DesignerMode)
    host.SetMaxDim();
}

} // namespace tarvindo
