// The zoom of the map pages and the windows of the further displays: a new zoom throws every map
// object away and builds the pages again at the new scale, and the same rebuilding makes the
// windows of displays 2 and 3.
#include "Screens.h"

#include "BlinkText.h"
#include "ChildIndex.h"
#include "DataSet.h"
#include "Displays.h"
#include "DmData.h"
#include "MonitorForm.h"
#include "RaScrollBox.h"
#include "RunState.h"

#include <QSet>
#include <QTabWidget>

#include <cmath>

namespace tarvindo {

namespace {

// The percentages of the zoom menu's items.
constexpr int kZoomItems[] = {50, 67, 75, 80, 90, 100, 120, 150, 175, 200};

} // namespace

void TScreens::SetZoom(double percent) {
  // 0.67 × 100 is not exactly 67 in binary.
  if (std::abs(percent - FZoom * 100.0) < 1e-9)
    return;
  FZoom = percent / 100.0;
  // The pages being built move the current page on their own: no page change is guarded meanwhile.
  const bool wasBuilding = buildingPages_;
  buildingPages_ = true;
  struct TRestore {
    bool &flag;
    bool old;
    ~TRestore() { flag = old; }
  } restore{buildingPages_, wasBuilding};
  if (context.Runtime.Run.DesignerMode) {
    TervezoModClick();
    host.ResizerDeactivate();
  }
  if (QTabWidget *pages = MonitorPages(1))
    FreePageObjects(pages);
  for (std::unique_ptr<TMonitorForm> &form : monitorForms_) {
    if (form)
      FreePageObjects(form->MapPages);
    form.reset();
  }
  InsertMapControls(1, true);
  TDataSet *settings = context.Runtime.Data ? context.Runtime.Data->SettingsT() : nullptr;
  const int wanted = settings && settings->Active() && !settings->IsEmpty()
                         ? settings->FieldByName("Monitors").AsInteger()
                         : 1;
  for (int n = 2; n <= 3; ++n) {
    if (MonitorCount() < n || wanted < n)
      continue;
    auto &form = monitorForms_[std::size_t(n - 2)];
    form = std::make_unique<TMonitorForm>(*displays_);
    form->SetMonitorID(n);
    InsertMapControls(n, true);
    // The start-up shows the windows after its own zoom, and designer mode keeps them hidden.
    if (host.PagesEnabled() && !context.Runtime.Run.DesignerMode)
      form->show();
  }
  const int rounded = int(std::lround(percent));
  for (int item : kZoomItems)
    if (item == rounded)
      host.CheckZoomItem(item);
}

void TScreens::FreePageObjects(QTabWidget *pages) {
  for (int i = pages->count() - 1; i >= 0; --i) {
    TRaScrollBox *box = PageBox(pages->widget(i));
    if (!box)
      continue;
    const QList<QWidget *> objects = box->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (auto it = objects.crbegin(); it != objects.crend(); ++it)
      FreeObject(*it);
  }
}

void TScreens::FreeActivePageObjects() {
  QTabWidget *pages = host.MapPages();
  TRaScrollBox *box = PageBox(pages ? pages->currentWidget() : nullptr);
  if (!box)
    return;
  const QList<QWidget *> objects = box->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
  for (auto it = objects.crbegin(); it != objects.crend(); ++it)
    FreeObject(*it);
}

void TScreens::FreeObject(QWidget *object) {
  const int id = Tag(object);
  context.MapControls.DeleteID(id);
  context.ClockControls.DeleteID(id);
  // The objects on its tabs or inside it go with it: their entries would point at freed containers.
  QSet<const QObject *> inside;
  for (const QWidget *w : object->findChildren<QWidget *>())
    inside.insert(w);
  if (!inside.isEmpty()) {
    inside.insert(object);
    context.MapControls.DeleteIf([&](const TMapControl &c) { return inside.contains(c.Parent.data()); });
    context.ClockControls.DeleteIf([&](const TClockControl &c) { return inside.contains(c.Clock.data()); });
  }
  delete object;
}

int TScreens::MonitorCount() const {
  return displays_->Count();
}

void TScreens::ShowMonitorForm(int monitor) {
  if (TMonitorForm *form = MonitorForm(monitor))
    form->show();
}

TMonitorForm *TScreens::MonitorForm(int monitor) const {
  return monitor == 2 || monitor == 3 ? monitorForms_[std::size_t(monitor - 2)].get() : nullptr;
}

} // namespace tarvindo
