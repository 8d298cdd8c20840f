// The main window's map tabs: the page control's change and mouse-up reach the screens, which
// guard the change with the user's rights; what the screens ask back of the window for it.
#include "MainForm.h"

#include "UserForm.h"

#include <QMouseEvent>
#include <QTabWidget>

namespace tarvindo {

namespace {

// The releases of the mouse button on the map page control, its pages included.
class TMapPagesMouseUp : public QObject {
 public:
  TMapPagesMouseUp(QTabWidget *pages, std::function<void(const QPoint &)> handler)
      : QObject(pages), pages_(pages), handler_(std::move(handler)) {}

  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::MouseButtonRelease)
      handler_(pages_->mapFromGlobal(static_cast<QMouseEvent *>(e)->globalPosition().toPoint()));
    return false;
  }

 private:
  QTabWidget *pages_;
  std::function<void(const QPoint &)> handler_;
};

} // namespace

void TMainForm::ConnectMapTabs() {
  connect(MapPages, &QTabWidget::currentChanged, this,
          [this](int index) { screens->MapPagesCurrentChanged(index); });
  MapPages->installEventFilter(
      new TMapPagesMouseUp(MapPages, [this](const QPoint &point) { screens->cxMapPagesMouseUp(point); }));
}

bool TMainForm::TFormScreensHost::PagesEnabled() const {
  return form.Pages->isEnabled();
}

void TMainForm::TFormScreensHost::ShowNevjegyTab() {
  form.Pages->setCurrentWidget(form.NevjegyTab);
}

void TMainForm::TFormScreensHost::Login() {
  if (form.run.ConsoleOnly)
    return;
  form.loginDialogOpen = true;
  TUserForm dialog(form.context, &form);
  dialog.exec();
  form.loginDialogOpen = false;
}

} // namespace tarvindo
