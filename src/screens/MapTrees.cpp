// The navigation trees of the main window: the maps and the charts, each as a tree view and as a
// drop-down tree box; a choice in any of them opens the map page or chart tab and selects the same
// entry in the trees of the other page. And designer mode as it shows on the map pages.
#include "Screens.h"

#include "ChildIndex.h"
#include "DataSet.h"
#include "DkTreeBox.h"
#include "Dm.h"
#include "DmData.h"
#include "ExceptionText.h"
#include "FontString.h"
#include "MapTrees.h"
#include "MonitorForm.h"
#include "RunState.h"
#include "SqlDataSet.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <cmath>

namespace tarvindo {

namespace {

const QString kMapsRoot = QStringLiteral("Térképek");
const QString kChartsRoot = QStringLiteral("Grafikonok");

// The nodes of a tree in their order, each before its children.
QList<QTreeWidgetItem *> Nodes(QTreeWidget *tree) {
  QList<QTreeWidgetItem *> nodes;
  std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
    nodes << item;
    for (int i = 0; i < item->childCount(); ++i)
      walk(item->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    walk(tree->topLevelItem(i));
  return nodes;
}

QTreeWidgetItem *TopOf(QTreeWidgetItem *item) {
  while (item->parent())
    item = item->parent();
  return item;
}

// Selects the first node named 'name' in 'tree' and, by the same node index, in the list of
// 'box', whose text becomes the name. 'section' limits the walk: the maps stop at the charts' root,
// the charts start after it; empty: every node.
void SelectByName(QTreeWidget *tree, TdkTreeBox *box, const QString &name, const QString &section) {
  if (!tree)
    return;
  const QList<QTreeWidgetItem *> nodes = Nodes(tree);
  bool inCharts = false;
  for (int i = 0; i < nodes.size(); ++i) {
    if (!nodes[i]->parent() && nodes[i]->text(0) == kChartsRoot) {
      if (section == kMapsRoot)
        return;
      inCharts = true;
      continue;
    }
    if (section == kChartsRoot && !inCharts)
      continue;
    if (nodes[i]->text(0) != name)
      continue;
    tree->setCurrentItem(nodes[i]);
    if (box) {
      const QList<QTreeWidgetItem *> listNodes = Nodes(box->Items());
      if (i < listNodes.size())
        box->Items()->setCurrentItem(listNodes[i]);
      box->SetText(name);
    }
    return;
  }
}

// The font of a setting applied to some widgets; the font.
QFont ApplyFont(const QString &text, std::initializer_list<QWidget *> widgets) {
  QFont font;
  for (QWidget *w : widgets)
    if (w) {
      ApplyFontText(w, text);
      font = w->font();
    }
  return font;
}

// The list height of a box: T × N × 2.2, where T is the height of "qÉ" in the tree view's font and
// N its number of nodes; at least 'least', at most what the screen leaves below the tree view.
int ListHeight(QTreeWidget *tree, int least) {
  const int t = QFontMetrics(tree->font()).boundingRect(QStringLiteral("qÉ")).height();
  int height = int(std::lround(t * Nodes(tree).size() * 2.2));
  height = std::max(height, least);
  const QScreen *screen = tree->screen() ? tree->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const int most = screen->geometry().height() - tree->viewport()->mapToGlobal(QPoint(0, 0)).y();
    if (most > 0)
      height = std::min(height, most);
  }
  return height;
}

// The width of a panel that a splitter or its parent's margins keep at the side.
void SetWidth(QWidget *w, int width) {
  if (auto *split = qobject_cast<QSplitter *>(w->parentWidget())) {
    QList<int> sizes = split->sizes();
    const int at = split->indexOf(w);
    if (at >= 0 && at + 1 < sizes.size()) {
      sizes[at + 1] = std::max(sizes[at + 1] + sizes[at] - width, 1);
      sizes[at] = width;
      split->setSizes(sizes);
      return;
    }
  }
  w->resize(width, w->height());
}

} // namespace

void TScreens::CreateTree() {
  TNavigation *n = host.Navigation();
  IDmData *data = context.Runtime.Data;
  if (!n || !n->MapsTree || !n->dkMapsTree || !n->GrafTree || !n->dkGrafTree || !data)
    return;
  if (!navigationConnected_) {
    navigationConnected_ = true;
    for (QTreeWidget *tree : {n->MapsTree, n->GrafTree})
      connect(tree, &QTreeWidget::itemClicked, this, [this, tree] { GrafTreeClick(tree); });
  }
  QPointer<TScreens> self(this);
  const auto closeUp = [self](TdkTreeBox *box) {
    if (self)
      self->dkMapsTreeCloseUp(box);
  };
  n->dkMapsTree->OnCloseUp = closeUp;
  n->dkGrafTree->OnCloseUp = closeUp;
  QList<QTreeWidget *> trees{n->MapsTree, n->dkMapsTree->Items(), n->GrafTree, n->dkGrafTree->Items()};
  try {
    TDataSet *settings = data->SettingsT();
    if (!settings || !settings->Active() || settings->IsEmpty())
      return;
    const auto integer = [settings](const char *column) { return settings->FieldByName(column).AsInteger(); };
    const auto text = [settings](const char *column) { return settings->FieldByName(column).AsString(); };
    const int tree = integer("Tree");
    const int grafTree = integer("GrafTree");
    n->MapsTreePanel->setVisible(tree == 1);
    n->dkMapsTree->show();
    n->dkMapsTree->move(tree == 2 ? QPoint(integer("TreeLeft"), integer("TreeTop")) : QPoint(-1000, -1000));
    n->dkMapsTree->raise();
    n->GrafTree->setVisible(grafTree == 1);
    n->dkGrafTree->show();
    n->dkGrafTree->move(grafTree == 2 ? QPoint(integer("GrafTreeLeft"), integer("GrafTreeTop"))
                                      : QPoint(-1000, -1000));
    n->dkGrafTree->raise();

    const QFont treeFont = ApplyFont(text("TreeFont"), {n->MapsTree, n->MapsTreePanel, n->dkMapsTree});
    n->dkMapsTree->Items()->setFont(treeFont);
    ApplyFontText(n->MapPages, text("MapPagesFont"));
    const QString grafFont =
        settings->FieldByName("GrafTreeEqualMap").AsBoolean() ? text("TreeFont") : text("GrafTreeFont");
    n->dkGrafTree->Items()->setFont(ApplyFont(grafFont, {n->GrafTree, n->dkGrafTree}));
    ApplyFontText(n->GrafikonPages, text("GrafPagesFont"));
    ApplyFontText(n->AlarmText, text("AlarmFont"));
    for (TdkTreeBox *box : {n->dkMapsTree, n->dkGrafTree})
      box->setFixedHeight(2 * QFontInfo(box->font()).pixelSize());
    if (n->AlarmsMemo)
      n->AlarmsMemo->setVisible(settings->FieldByName("AlarmsBelowTree").AsBoolean());
    if (n->EventsMemo)
      n->EventsMemo->setVisible(settings->FieldByName("EventsBelowTree").AsBoolean());

    for (QTreeWidget *t : trees)
      t->clear();

    // Two levels under each root: the rows without a parent, and their children.
    const auto fill = [&](TConnection &connection, const QString &root, const QString &topSql,
                          const QString &childSql, bool filterPopups) {
      QList<QTreeWidgetItem *> roots;
      for (QTreeWidget *t : trees)
        roots << new QTreeWidgetItem(t, {root});
      QSqlQuery top = connection.Exec(topSql);
      while (top.next()) {
        if (filterPopups && top.value(2).toBool() && !context.Runtime.Run.DesignerMode)
          continue;
        QList<QTreeWidgetItem *> parents;
        for (QTreeWidgetItem *r : roots)
          parents << new QTreeWidgetItem(r, {top.value(1).toString()});
        QSqlQuery children = connection.Exec(childSql, {top.value(0)});
        while (children.next())
          for (QTreeWidgetItem *p : parents)
            new QTreeWidgetItem(p, {children.value(1).toString()});
      }
    };
    if (TConnection *project = data->Connection())
      fill(*project, kMapsRoot,
           QStringLiteral("select ID, MapName, OnlyPopup from maps where tree is null order by mapindex"),
           QStringLiteral("select ID, MapName from maps where tree=? order by mapindex"), true);
    if (TDm *dm = data->Dm(); dm && dm->ConnectData.Connected())
      fill(dm->ConnectData, kChartsRoot,
           QStringLiteral("select ID, Grafikon from Grafikon where tree is null order by gindex"),
           QStringLiteral("select ID, Grafikon from Grafikon where tree=? order by gindex"), false);

    // The widths are where the trees start; the window's least width stays as it was.
    n->dkMapsTree->setFixedWidth(integer("TreeWidth"));
    SetWidth(n->MapsTreePanel, integer("TreeWidth"));
    n->dkGrafTree->setFixedWidth(integer("GrafTreeWidth"));
    SetWidth(n->GrafTree, integer("GrafTreeWidth"));
    n->MapsTreeHeight = ListHeight(n->MapsTree, integer("TreeHeight"));
    n->GrafTreeHeight = ListHeight(n->GrafTree, integer("GrafTreeHeight"));
    n->dkMapsTree->ListHeight = n->MapsTreeHeight;
    n->dkGrafTree->ListHeight = n->GrafTreeHeight;
  } catch (...) {
    WErrorInfo(QStringLiteral("Hiba a grafikon fa létrhozásakor. ") + CurrentExceptionText());
  }
  for (QTreeWidget *t : trees)
    t->expandAll();
}

void TScreens::GrafTreeClick(QTreeWidget *Sender) {
  TNavigation *n = host.Navigation();
  QTreeWidgetItem *node = Sender ? Sender->currentItem() : nullptr;
  if (!n || !node)
    return;
  if (!node->parent()) {
    if (node->text(0) == kMapsRoot)
      host.ShowTerkepTab();
    else if (node->text(0) == kChartsRoot)
      host.ShowGrafikonTab();
    return;
  }
  const QString name = node->text(0);
  if (TopOf(node)->text(0) == kMapsRoot) {
    if (!SetTreeMapPage(*n, name))
      return;
    host.ShowTerkepTab();
    if (Sender == n->GrafTree)
      SelectByName(n->MapsTree, n->dkMapsTree, name, kMapsRoot);
    return;
  }
  const bool shown = host.GrafikonTabShown();
  if (!SetTreeChartPage(*n, name, 0, true))
    return;
  host.ShowGrafikonTab();
  // With the chart tab shown already no page switch loads the chart: it is loaded here.
  if (shown)
    host.GrafikonPagesChange();
  if (Sender == n->MapsTree)
    SelectByName(n->GrafTree, n->dkGrafTree, name, kChartsRoot);
}

void TScreens::dkMapsTreeCloseUp(TdkTreeBox *Sender) {
  TNavigation *n = host.Navigation();
  if (!n || !Sender || context.Runtime.Run.FInFormClose)
    return;
  // Its own synchronising would otherwise come back here.
  struct TDetached {
    TNavigation &n;
    std::function<void(TdkTreeBox *)> maps = n.dkMapsTree->OnCloseUp;
    std::function<void(TdkTreeBox *)> charts = n.dkGrafTree->OnCloseUp;
    explicit TDetached(TNavigation &nav) : n(nav) {
      n.dkMapsTree->OnCloseUp = nullptr;
      n.dkGrafTree->OnCloseUp = nullptr;
    }
    ~TDetached() {
      n.dkMapsTree->OnCloseUp = maps;
      n.dkGrafTree->OnCloseUp = charts;
    }
  } detached(*n);
  QTreeWidgetItem *node = Sender->Items()->currentItem();
  if (!node)
    return;
  if (!node->parent()) {
    if (node->text(0) == kMapsRoot && host.GrafikonTabShown())
      host.ShowTerkepTab();
    else if (node->text(0) == kChartsRoot && host.TerkepTabShown())
      host.ShowGrafikonTab();
    return;
  }
  const QString name = node->text(0);
  if (TopOf(node)->text(0) == kMapsRoot) {
    if (!SetTreeMapPage(*n, name))
      return;
    if (host.GrafikonTabShown())
      host.ShowTerkepTab();
    if (Sender == n->dkGrafTree)
      SelectByName(n->MapsTree, n->dkMapsTree, name, kMapsRoot);
    return;
  }
  // The tab's own change handler loads the chart.
  if (!SetTreeChartPage(*n, name, loCaseInsensitive, false))
    return;
  if (host.TerkepTabShown())
    host.ShowGrafikonTab();
  if (Sender == n->dkMapsTree)
    SelectByName(n->GrafTree, n->dkGrafTree, name, kChartsRoot);
}

bool TScreens::SetTreeMapPage(TNavigation &n, const QString &name) {
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  if (!maps || !maps->Locate(QStringLiteral("MapName"), name, loCaseInsensitive) ||
      maps->FieldByName("OnlyTreeRoot").AsBoolean())
    return false;
  for (int i = 0; i < n.MapPages->count(); ++i)
    if (n.MapPages->tabText(i) == name) {
      n.MapPages->setCurrentIndex(i);
      break;
    }
  return true;
}

bool TScreens::SetTreeChartPage(TNavigation &n, const QString &name, int locateOptions, bool detached) {
  TDataSet *grafikon = context.Runtime.Data ? context.Runtime.Data->GrafikonT() : nullptr;
  if (!grafikon || !grafikon->Active() ||
      !grafikon->Locate(QStringLiteral("Grafikon"), name, locateOptions) ||
      grafikon->FieldByName("OnlyTreeRoot").AsBoolean())
    return false;
  for (int i = 0; i < n.GrafikonPages->count(); ++i)
    if (n.GrafikonPages->tabText(i) == name) {
      const QSignalBlocker blocker(detached ? n.GrafikonPages : nullptr);
      n.GrafikonPages->setCurrentIndex(i);
      break;
    }
  return true;
}

void TScreens::SelectMapInTrees(const QString &mapName) {
  TNavigation *n = host.Navigation();
  if (!n || !n->MapsTree || (n->MapsTree->isHidden() && (!n->dkMapsTree || n->dkMapsTree->isHidden())))
    return;
  if (n->MapsTree->currentItem() && n->MapsTree->currentItem()->text(0) == mapName)
    return;
  SelectByName(n->MapsTree, n->dkMapsTree, mapName, QString());
}

} // namespace tarvindo

namespace tarvindo {

void TScreens::TervezoModClick() {
  QTabWidget *pages = host.MapPages();
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  if (!pages || !maps || !maps->Active())
    return;
  if (context.Runtime.Run.DesignerMode) {
    // The pages missing outside designer mode (those of popup-only maps) are built.
    {
      const bool wasBuilding = buildingPages_;
      buildingPages_ = true;
      for (maps->First(); !maps->Eof(); maps->Next())
        if (!FindMapPage(1, maps->FieldByName("ID").AsInteger()) &&
            !maps->FieldByName("OnlyTreeRoot").AsBoolean()) {
          const int id = maps->FieldByName("ID").AsInteger();
          InsertMapControls(1, false);
          maps->Locate(QStringLiteral("ID"), id);
        }
      buildingPages_ = wasBuilding;
    }
    for (int i = 0; i < pages->count(); ++i)
      pages->setTabVisible(i, true);
    for (const std::unique_ptr<TMonitorForm> &form : monitorForms_)
      if (form)
        form->hide();
    // The popup maps close; their clocks go first.
    for (const QPointer<TPopupMapForm> &popup : context.PopupMaps) {
      if (!popup)
        continue;
      for (const QWidget *w : popup->findChildren<QWidget *>())
        if (const int id = Tag(w))
          context.ClockControls.DeleteID(id);
      popup->close();
    }
    cxMapPagesChange();
  } else {
    for (int i = 0; i < pages->count(); ++i) {
      bool shown = true;
      if (maps->Locate(QStringLiteral("ID"), Tag(pages->widget(i))))
        shown = !maps->FieldByName("OnlyPopup").AsBoolean() || maps->FieldByName("Tree").AsInteger() > 0;
      pages->setTabVisible(i, shown);
    }
    if (pages->currentIndex() >= 0 && !pages->isTabVisible(pages->currentIndex()))
      for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i)) {
          pages->setCurrentIndex(i);
          break;
        }
    context.MapTables.clear();
    for (maps->First(); !maps->Eof(); maps->Next())
      context.MapTables.push_back(CreateMapTable(maps->FieldByName("ID").AsInteger()));
    TerkepFrissites();
    for (const std::unique_ptr<TMonitorForm> &form : monitorForms_)
      if (form)
        form->show();
  }
  CreateTree();
}

void TScreens::SelectChartInTrees(const QString &name) {
  TNavigation *n = host.Navigation();
  if (!n || !n->GrafTree || (n->GrafTree->isHidden() && (!n->dkGrafTree || n->dkGrafTree->isHidden())))
    return;
  QTreeWidgetItem *current = n->GrafTree->currentItem();
  if (current && current->text(0) == name && TopOf(current)->text(0) == kChartsRoot)
    return;
  // Only among the charts: a map of the same name comes first in the tree.
  SelectByName(n->GrafTree, n->dkGrafTree, name, kChartsRoot);
}

} // namespace tarvindo
