// The map tabs of the main window: which map the logged-in user starts on, the guard of every
// change of map page (the page's Maps row, the rights with a login, the first values of the new
// page), and what follows a change (the page colour, the designer's frame, the tree selection).
#include "Screens.h"

#include "Abra.h"
#include "AbrakColors.h"
#include "ChildIndex.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "HintStyle.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "SqlDataSet.h"
#include "UserRights.h"

#include <QScrollBar>
#include <QTabWidget>

namespace tarvindo {

namespace {

// The rows of the page entered: its own and those shown on every page, in the order the refresh
// takes them.
const QString kEnteredPageRowsSql = QStringLiteral(
    "select * from controls where mapid=? or AllPage=? order by mapid, parentid, parentpageindex, zorder");

// Sets a flag for a scope.
class TFlagOn {
 public:
  explicit TFlagOn(bool &flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~TFlagOn() { flag_ = old_; }
  TFlagOn(const TFlagOn &) = delete;
  TFlagOn &operator=(const TFlagOn &) = delete;

 private:
  bool &flag_;
  bool old_;
};

} // namespace

bool TScreens::MapRightsOk() {
  TDataSet &maps = *context.Runtime.Data->MapsT();
  return UserRightsOk(context.Runtime.Data, maps.FieldByName("Rights").AsString(),
                      maps.FieldByName("UserGroup").AsString());
}

std::optional<int> TScreens::FindRightMap() {
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  if (!maps || !maps->Active())
    return std::nullopt;
  for (maps->First(); !maps->Eof(); maps->Next())
    if (MapRightsOk() && !maps->FieldByName("OnlyTreeRoot").AsBoolean())
      return maps->FieldByName("ID").AsInteger();
  return std::nullopt;
}

bool TScreens::cxMapPagesPageChanging(QWidget *NewPage) {
  // A change made while the handler runs (from the login dialog's event loop) is not guarded.
  if (inPageChanging_)
    return true;
  const TFlagOn running(inPageChanging_);
  QTabWidget *pages = host.MapPages();
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  if (!pages || !NewPage || !maps || !maps->Active())
    return true;
  const QString caption = pages->tabText(pages->indexOf(NewPage));
  if (maps->IsEmpty() || maps->FieldByName("MapName").AsString() != caption) {
    if (!maps->Locate(QStringLiteral("MapName"), caption, loCaseInsensitive)) {
      WErrorInfo(QStringLiteral("map name ") + caption + QStringLiteral(" not found!"));
      return false;
    }
  }
  bool allow = !host.PagesEnabled() || MapRightsOk();
  if (!allow) {
    host.ShowLogin();
    allow = maps->Locate(QStringLiteral("MapName"), caption) && MapRightsOk();
    if (!allow) {
      if (!FindRightMap())
        host.ShowNevjegyTab();
      return false;
    }
  }
  if (host.TerkepTabShown() && !context.Runtime.Run.DesignerMode && pages->count() > 0)
    MapPageFirstValues(NewPage);
  return true;
}

void TScreens::MapPageFirstValues(QWidget *sheet) {
  TRaScrollBox *box = PageBox(sheet);
  const TConnection *connection = context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr;
  std::unique_ptr<TControlRows> rows;
  try {
    rows = PageQuery(kEnteredPageRowsSql,
                     {Tag(sheet), StorageValue(TFieldType::Boolean, true,
                                               connection ? connection->Dialect() : TSqlDialect::SQLite)});
  } catch (...) {
    // The refresh of the next cycle brings the page up to date all the same.
    return;
  }
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (context.Runtime.Run.FInFormClose)
      break;
    // Live charts take their points from the history saving, not from here.
    if (rows->FieldByName("DisplayContent").AsInteger() == 2 &&
        rows->FieldByName("ControlType").AsString().startsWith(QLatin1Char('8')))
      continue;
    try {
      SetMapControlValue(*rows, box);
    } catch (...) {
      WErrorInfo(QStringLiteral("Hiba térkép frissítéskor! ") + CurrentExceptionText());
    }
  }
}

void TScreens::cxMapPagesChange() {
  QTabWidget *pages = host.MapPages();
  QWidget *sheet = pages ? pages->currentWidget() : nullptr;
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  if (sheet && maps && maps->Active() && maps->Locate(QStringLiteral("ID"), Tag(sheet))) {
    SetMapPageColor(TColor(maps->FieldByName("Color").AsInteger()));
    if (context.Runtime.Run.DesignerMode) {
      host.ResizerDeactivate();
      if (TRaScrollBox *box = PageBox(sheet)) {
        const int scrollX = box->horizontalScrollBar()->value();
        const int scrollY = box->verticalScrollBar()->value();
        auto design = [&](QWidget *control) {
          control->setVisible(true);
          SetControlTovisible(control);
          if (auto *abra = qobject_cast<TAbra *>(control)) {
            abra->SetErrorFlag(false);
            abra->RestoreOrigin(scrollX, scrollY);
          }
        };
        for (QWidget *control : box->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
          design(control);
          // One level inside: what a windowed object holds as its own objects.
          for (QWidget *inner : control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (Tag(inner) != 0)
              design(inner);
        }
        box->SetAutoScroll(true);
        host.SetMaxDim();
        if (host.TerkepTabShown())
          host.ResizerActivate(box);
      }
    }
    SelectMapInTrees(maps->FieldByName("MapName").AsString());
  }
  InstallHintStyle();
}

void TScreens::MapPagesCurrentChanged(int index) {
  QTabWidget *pages = host.MapPages();
  if (!pages)
    return;
  QWidget *newPage = pages->widget(index);
  // The pages being built move the current page on their own; MapsT walks the maps meanwhile.
  if (buildingPages_ || !newPage) {
    shownMapPage_ = newPage;
    return;
  }
  if (newPage == shownMapPage_)
    return;
  if (!cxMapPagesPageChanging(newPage)) {
    if (shownMapPage_ && pages->indexOf(shownMapPage_) >= 0) {
      const QSignalBlocker quiet(pages);
      pages->setCurrentWidget(shownMapPage_);
    }
    cxMapPagesChange();
    return;
  }
  shownMapPage_ = newPage;
  cxMapPagesChange();
}

} // namespace tarvindo
