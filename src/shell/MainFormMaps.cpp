// The main window's map tabs: the page control's change and mouse-up reach the screens, which
// guard the change with the user's rights; what the screens ask back of the window for it.
#include "MainForm.h"
#include "MainFormHosts.h"

#include "AlarmForm.h"
#include "AlarmList.h"
#include "DkTreeBox.h"
#include "ExceptionText.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeWidget>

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

  // The zoom menu. The shortcuts work wherever the main window has the focus.
  ZoomMenu = TerkepMenu->addMenu(QStringLiteral("Nagyítás"));
  ZoomMenu->setObjectName(QStringLiteral("Nagyitas"));
  auto *group = new QActionGroup(ZoomMenu);
  static const struct {
    const char *name;
    int percent;
    const char *shortcut;
  } items[] = {{"N2001", 200, "Ctrl+F2"},  {"N1751", 175, "Ctrl+F1"},  {"N1501", 150, "Ctrl+F12"},
               {"N1201", 120, "Ctrl+F11"}, {"N1001", 100, "Ctrl+F10"}, {"N901", 90, "Ctrl+F9"},
               {"N801", 80, "Ctrl+F8"},    {"N751", 75, "Ctrl+F7"},    {"N671", 67, "Ctrl+F6"},
               {"N502", 50, "Ctrl+F5"}};
  for (const auto &item : items) {
    QAction *action = ZoomMenu->addAction(QStringLiteral("%1%").arg(item.percent));
    action->setObjectName(QString::fromLatin1(item.name));
    action->setProperty("Tag", item.percent);
    action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
    action->setCheckable(true);
    action->setChecked(item.percent == 100);
    group->addAction(action);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { N2001Click(action); });
  }
}

void TMainForm::N2001Click(QAction *sender) {
  // The radio group moved the check mark with the click; the zoom setter puts it where the zoom
  // goes.
  for (QAction *action : ZoomMenu->actions())
    if (action->property("Tag").toInt() == qRound(screens->Zoom() * 100.0))
      action->setChecked(true);
  try {
    screens->SetZoom(sender->property("Tag").toInt());
  } catch (...) {
    WErrorInfo(QStringLiteral("Térképen hiba: ") + CurrentExceptionText());
  }
}

bool TMainForm::TFormScreensHost::PagesEnabled() const {
  return form.Pages->isEnabled();
}

void TMainForm::TFormScreensHost::ShowNevjegyTab() {
  form.Pages->setCurrentWidget(form.NevjegyTab);
}

void TMainForm::TFormScreensHost::CheckZoomItem(int percent) {
  for (QAction *action : form.ZoomMenu->actions())
    if (action->property("Tag").toInt() == percent)
      action->setChecked(true);
}

} // namespace tarvindo

namespace tarvindo {

namespace {

// The chart tree stands at the left of the chart tab, beside its layout, which keeps the tree's
// width free while the tree shows.
class TLeftTree : public QObject {
 public:
  TLeftTree(QWidget *tab, QWidget *tree) : QObject(tab), tab_(tab), tree_(tree) {
    tab->installEventFilter(this);
    tree->installEventFilter(this);
  }
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::Hide ||
        e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent)
      Place();
    return false;
  }
  void Place() {
    const bool shown = !tree_->isHidden();
    tree_->setGeometry(0, 0, tree_->width(), tab_->height());
    if (QLayout *layout = tab_->layout()) {
      QMargins m = layout->contentsMargins();
      m.setLeft(shown ? tree_->width() : 0);
      layout->setContentsMargins(m);
    }
  }

 private:
  QWidget *tab_;
  QWidget *tree_;
};

QTreeWidget *NewTree(QWidget *parent, const char *name) {
  auto *tree = new QTreeWidget(parent);
  tree->setObjectName(QString::fromLatin1(name));
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setIndentation(16);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The node under the mouse lights up.
  tree->setMouseTracking(true);
  tree->setAttribute(Qt::WA_Hover);
  return tree;
}

} // namespace

void TMainForm::BuildMapTrees() {
  MapsTree = NewTree(MapsTreePanel, "MapsTree");
  if (auto *panel = qobject_cast<QBoxLayout *>(MapsTreePanel->layout()))
    panel->insertWidget(0, MapsTree, 1);
  dkMapsTree = new TdkTreeBox(TerkepTab);
  dkMapsTree->setObjectName(QStringLiteral("dkMapsTree"));
  dkMapsTree->move(-1000, -1000);
  dkMapsTree->resize(178, 24);
  dkMapsTree->ListHeight = 300;
  GrafTree = NewTree(GrafikonTab, "GrafTree");
  GrafTree->resize(200, GrafTree->height());
  new TLeftTree(GrafikonTab, GrafTree);
  dkGrafTree = new TdkTreeBox(GrafikonTab);
  dkGrafTree->setObjectName(QStringLiteral("dkGrafTree"));
  dkGrafTree->move(-1000, -1000);
  dkGrafTree->resize(178, 24);
  dkGrafTree->ListHeight = 300;
  Navigation.MapsTreePanel = MapsTreePanel;
  Navigation.MapsTree = MapsTree;
  Navigation.AlarmsMemo = AlarmsMemo;
  Navigation.EventsMemo = EventsMemo;
  Navigation.dkMapsTree = dkMapsTree;
  Navigation.GrafTree = GrafTree;
  Navigation.dkGrafTree = dkGrafTree;
  Navigation.MapPages = MapPages;
  Navigation.GrafikonPages = GrafikonPages;

  // The map tab shown: designer mode once more when on, then the page's own change.
  connect(Pages, &QTabWidget::currentChanged, this, [this] {
    if (Pages->currentWidget() != TerkepTab)
      return;
    if (run.DesignerMode)
      designer->TervezoModClick(true);
    screens->cxMapPagesChange();
  });
  // After the form's own handler, which has switched the run state's mode.
  connect(TervezoMod, &QAction::toggled, this, [this](bool on) { designer->TervezoModClick(on); });
}

TNavigation *TMainForm::TFormScreensHost::Navigation() {
  form.Navigation.AlarmText = form.alarmForm ? form.alarmForm->Memo1 : nullptr;
  return &form.Navigation;
}

bool TMainForm::TFormScreensHost::GrafikonTabShown() const {
  return form.Pages && form.Pages->currentWidget() == form.GrafikonTab;
}

void TMainForm::TFormScreensHost::ShowTerkepTab() {
  form.Pages->setCurrentWidget(form.TerkepTab);
}

void TMainForm::TFormScreensHost::ShowGrafikonTab() {
  form.Pages->setCurrentWidget(form.GrafikonTab);
}

void TMainForm::TFormScreensHost::GrafikonPagesChange() {
  form.trends->GrafikonPagesChange();
}

} // namespace tarvindo
