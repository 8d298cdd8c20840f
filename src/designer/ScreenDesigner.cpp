#include "ScreenDesigner.h"

#include "Abra.h"
#include "CoreContext.h"
#include "DesignPanel.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "Schema.h"

#include <QAction>
#include <QButtonGroup>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>

namespace tarvindo {

namespace {

// Calls 'pressed' with the modifiers of a left mouse-down on a watched object.
class TPressFilter : public QObject {
 public:
  using TPressed = std::function<void(QObject *, Qt::KeyboardModifiers)>;
  TPressFilter(QObject *parent, TPressed pressed) : QObject(parent), pressed(std::move(pressed)) {}
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
      pressed(watched, static_cast<QMouseEvent *>(e)->modifiers());
    return false;
  }

 private:
  TPressed pressed;
};

} // namespace

void TResizer::Activate(TRaScrollBox *b) {
  box = b;
  active = b != nullptr;
  if (active)
    ++activations;
}

void TResizer::Deactivate() {
  active = false;
  box = nullptr;
  controls.clear();
}

TDesigner::TDesigner(TCoreContext &context, IDesignerHost &host)
    : context(context), host(host),
      undo(std::make_unique<TDesignerUndo>(TDesignerUndo::THooks{[this] { return this->host.ActiveMapID(); },
                                                                 [this] { ReDrawBtnClick(); }})) {}

TDesigner::~TDesigner() {
  // Its widgets call back into it: they go with it.
  delete designPanel;
  delete designStartBtn;
  // The paste submenu before the items: it owns its own item.
  delete beillesztMenu;
  for (const QPointer<QAction> &a : designItems)
    delete a;
  for (const QPointer<QAction> &a : designSeparators)
    delete a;
  delete masolMenu2;
}

TDm *TDesigner::Dm() const {
  return context.Data ? context.Data->Dm() : nullptr;
}

void TDesigner::EnterDesign() {
  if (host.TervezoModChecked())
    return;
  host.SetTervezoModChecked(true);
}

void TDesigner::WMEnterDesign() {
  EnterDesign();
}

void TDesigner::DesignStartBtnClick() {
  host.SetTervezoModChecked(true);
  // The watchdog restarts the program only outside design mode; it stays off in it.
  if (QTimer *watchdog = host.HandleEventTimer()) {
    watchdog->stop();
    if (!host.TervezoModChecked())
      watchdog->start();
  }
}

void TDesigner::DesignStopBtnClick() {
  host.SetTervezoModChecked(false);
}

void TDesigner::TervezoModClick(bool on) {
  ShowDesignParts(on);
  DesignMode = on;
  if (on)
    Enter();
  else
    Leave();
  const TDesignerWindowParts parts = host.WindowParts();
  if (parts.UpdateBtn)
    parts.UpdateBtn->setVisible(on);
  if (parts.HistoryEdit)
    parts.HistoryEdit->setVisible(on);
}

void TDesigner::ShowDesignParts(bool on) {
  for (const QPointer<QAction> &item : designItems)
    if (item) {
      item->setVisible(on);
      item->setEnabled(on);
    }
  for (const QPointer<QAction> &separator : designSeparators)
    if (separator)
      separator->setVisible(on);
  // Hidden, its shortcut works while it is enabled.
  if (masolMenu2)
    masolMenu2->setEnabled(on);
  const TDesignerWindowParts parts = host.WindowParts();
  if (parts.StatusSplitter)
    parts.StatusSplitter->setVisible(on);
  // In design mode a new message shows the panel again, at the bottom, until the info timer.
  host.ErrorPanelAtBottom(on);
  if (parts.ErrorPanel)
    parts.ErrorPanel->setVisible(!on);
  for (QWidget *w : {parts.URLLabel, parts.UrlLabelLabel})
    if (w)
      w->setVisible(on);
}

void TDesigner::Enter() {
  tervezoModStatus = true;
  host.SetTerkepHelpKeyword(QStringLiteral("terkep_tervezo"));
  host.CloseAlarmWindow();
  const TDesignerWindowParts parts = host.WindowParts();
  if (designPanel)
    designPanel->setVisible(true);
  if (parts.ErrorInfo)
    parts.ErrorInfo->setVisible(false);
  SetMaxDim();
  TRaScrollBox *box = host.ActivePageBox();
  if (box && host.TerkepTabShown())
    resizer.Activate(box);
  const TColor page = box ? TColor(box->palette().color(QPalette::Window).rgb()) : 0;
  // The palette gives 0xAARRGGBB; the program's colours hold red in the lowest byte.
  TColor work = ((page >> 16) & 0xFF) | (page & 0xFF00) | ((page & 0xFF) << 16);
  resizer.WorkColor = work;
  Lighting(work, 1, 10);
  resizer.Color = work;
  resizer.GridVisible = gridVisibleBtn;
  resizer.SnapToGrid = snapToGridBtn;
  if (box)
    box->SetAutoScroll(true);
  if (TDm *dm = Dm()) {
    TSqlTable &clip = dm->Table(QStringLiteral("ClipBoardT"));
    try {
      if (!clip.Active()) {
        if (!dm->ClipConnection.Connected())
          dm->ClipConnection.Open();
        OpenTable(clip);
      }
    } catch (const EDatabaseError &e) {
      DmErrorInfo(QStringLiteral("Nem sikerült megnyitni a táblát.\r\rClipBoardT\r\r") + e.Message());
    }
  }
  inspector->Create();
  inspector->Detach();
  inspector->SetShown(inspectorOnBtn);
  // The pages of popup-only maps, every tab shown, the popups closed and the page change, which
  // puts the resizer on the active page.
  host.ScreensTervezoModClick();
}

void TDesigner::Leave() {
  const bool wasOn = tervezoModStatus;
  tervezoModStatus = false;
  host.SetTerkepHelpKeyword(QStringLiteral("terkep"));
  // The map tables, the tabs' visibility and the first visible tab, one refresh and the further
  // monitors.
  host.ScreensTervezoModClick();
  try {
    host.MakeTrendControls();
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a trend objektumok létrehozásakor. ") + e.Message());
  }
  host.SetPlcErrors();
  if (context.Run.JelzoW & 1 && !host.AlarmWindowShowing())
    host.ShowAlarmWindow();
  inspector->Detach();
  inspector->SetShown(false);
  if (TDm *dm = Dm())
    dm->Table(QStringLiteral("ClipBoardT")).Close();
  resizer.Deactivate();
  const TDesignerWindowParts parts = host.WindowParts();
  if (designPanel)
    designPanel->setVisible(false);
  if (parts.ErrorInfo)
    parts.ErrorInfo->setVisible(true);
  OpenAlwaysOpenPopups();
  variableSearch->Close();
  // Without a project there is nothing to copy.
  if (!wasOn || !Dm())
    return;
  // A copy of the project as the designer left it.
  const QString project = host.ProjectFile();
  if (project.isEmpty())
    return;
  QString backupPath;
  if (host.BackupFile(project, backupPath))
    ErrorChannel().WErrorInfo(QStringLiteral("Adatbázis mentés: ") + backupPath);
  else
    ErrorChannel().WErrorInfo(QStringLiteral("Adatbázis mentés sikertelen: ") +
                              (backupPath.isEmpty() ? project : backupPath));
}

void TDesigner::OpenAlwaysOpenPopups() {
  TDm *dm = Dm();
  if (!dm)
    return;
  TDataSet &maps = dm->DataSet(QStringLiteral("MapsT"));
  if (!maps.Active())
    return;
  // The grid and the tabs keep their row.
  const int current = maps.IsEmpty() ? 0 : maps.FieldByName("ID").AsInteger();
  QList<int> popups;
  for (maps.First(); !maps.Eof(); maps.Next())
    if (maps.FieldByName("OnlyPopup").AsBoolean() && maps.FieldByName("NoClosePopup").AsBoolean())
      popups.append(maps.FieldByName("ID").AsInteger());
  if (current)
    maps.Locate(QStringLiteral("ID"), current);
  for (int id : popups)
    host.PopupMap(id);
}

void TDesigner::InstallWidgets() {
  if (designPanel)
    return;
  designPanel = new TDesignPanel;
  TDesignPanel &panel = *designPanel;
  panel.setVisible(false);
  QObject::connect(panel.UndoBtn, &QToolButton::clicked, [this] { UndoBtnClick(); });
  QObject::connect(panel.RedoBtn, &QToolButton::clicked, [this] { RedoBtnClick(); });
  // The tools act on the mouse-down itself, whose Shift places more than one object.
  auto *toolPress = new TPressFilter(
      &panel, [this, select = panel.toolSelectBtn](QObject *tool, Qt::KeyboardModifiers modifiers) {
        if (tool == select) {
          MoreControl = false;
          return;
        }
        MoreControl = modifiers.testFlag(Qt::ShiftModifier);
        ControlType = tool->property("tag").toInt();
      });
  panel.toolSelectBtn->installEventFilter(toolPress);
  for (QToolButton *tool : panel.PlacementTools)
    tool->installEventFilter(toolPress);
  QObject::connect(panel.toolCutBtn, &QToolButton::clicked, [this] { clipboardUsers->Cut(); });
  QObject::connect(panel.toolCopyBtn, &QToolButton::clicked, [this] { clipboardUsers->Copy(); });
  QObject::connect(panel.toolPasteBtn, &QToolButton::clicked, [this] { clipboardUsers->Paste(-1); });
  QObject::connect(panel.toolDeleteBtn, &QToolButton::clicked, [this] { clipboardUsers->Delete(); });
  QObject::connect(panel.GridVisibleBtn, &QToolButton::toggled,
                   [this](bool down) { GridVisibleBtnClick(down); });
  QObject::connect(panel.SnapToGridBtn, &QToolButton::toggled,
                   [this](bool down) { SnapToGridBtnClick(down); });
  QObject::connect(panel.ReDrawBtn, &QToolButton::clicked, [this] { ReDrawBtnClick(); });
  QObject::connect(panel.InspectorOnBtn, &QToolButton::toggled,
                   [this](bool down) { InspectorOnBtnClick(down); });
  QObject::connect(panel.SelectOption, &QToolButton::clicked, [this] { SelectOptionClick(); });
  QObject::connect(panel.InfoWhereBtn, &QToolButton::clicked, [this] { variableSearch->Show(); });
  QObject::connect(panel.DesignStopBtn, &QToolButton::clicked, [this] { DesignStopBtnClick(); });
  QList<QToolButton *> tools{panel.toolSendToBackBtn, panel.toolBringToFrontBtn, panel.InfoViewBtn,
                             panel.InfoViewBtn2, panel.VarFormBtn};
  tools += panel.AlignButtons;
  for (QToolButton *tool : tools)
    QObject::connect(tool, &QToolButton::clicked, [this, tool] { designTools->Click(tool->objectName()); });
  host.PlaceDesignPanel(designPanel);

  const TDesignerWindowParts parts = host.WindowParts();
  if (parts.ErrorPanel && parts.ErrorPanel->layout()) {
    designStartBtn = new QToolButton(parts.ErrorPanel);
    designStartBtn->setObjectName(QStringLiteral("DesignStartBtn"));
    designStartBtn->setText(QStringLiteral("✎"));
    designStartBtn->setToolTip(QStringLiteral("Belépés a tervező módba"));
    designStartBtn->setAutoRaise(true);
    designStartBtn->setVisible(false);
    parts.ErrorPanel->layout()->addWidget(designStartBtn);
    QObject::connect(designStartBtn, &QToolButton::clicked, [this] { DesignStartBtnClick(); });
  }

  QMenu *menu = parts.TerkepMenu;
  if (!menu)
    return;
  if (parts.TervezoMod)
    menu->addAction(parts.TervezoMod);
  // The shortcuts work wherever the window has the focus, not only while the menu is open.
  QWidget *window = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
  auto separator = [&](const char *name) {
    QAction *s = menu->addSeparator();
    s->setObjectName(QLatin1String(name));
    designSeparators.append(s);
  };
  auto item = [&](const char *name, const QString &caption, const char *shortcut, auto click) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (shortcut)
      a->setShortcut(QKeySequence(QLatin1String(shortcut)));
    a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(a, &QAction::triggered, click);
    if (window)
      window->addAction(a);
    designItems.append(a);
    return a;
  };
  separator("N2");
  item("KivagMenu", QStringLiteral("Kivág"), "Ctrl+X", [this] { clipboardUsers->Cut(); });
  item("MasolMenu", QStringLiteral("Másol"), "Ctrl+C", [this] { clipboardUsers->Copy(); });
  beillesztMenu = new QMenu(QStringLiteral("Beilleszt"), menu);
  beillesztMenu->setObjectName(QStringLiteral("BeillesztMenuItems"));
  QAction *paste = menu->addMenu(beillesztMenu);
  paste->setObjectName(QStringLiteral("BeillesztMenu"));
  designItems.append(paste);
  item("TorolMenu", QStringLiteral("Töröl"), "Ctrl+Del", [this] { clipboardUsers->Delete(); });
  item("DuplikacioMenu", QStringLiteral("Duplikál"), "Ctrl+D", [this] { clipboardUsers->Duplicate(); });
  separator("N3");
  item("BlockSaveMenu", QStringLiteral("Térkép blokk mentése"), "Ctrl+S",
       [this] { clipboardUsers->BlockSave(); });
  item("BlockLoadMenu", QStringLiteral("Térkép blokk betöltése"), "Ctrl+L",
       [this] { clipboardUsers->BlockLoad(); });
  separator("N4");
  item("UndoMenu", QStringLiteral("Visszavon"), "Ctrl+Z", [this] { UndoBtnClick(); });
  item("RedoMenu", QStringLiteral("Újra csinál"), "Shift+Ctrl+Z", [this] { RedoBtnClick(); });
  // Never shown: only its shortcut, while it is enabled.
  masolMenu2 = new QAction(QStringLiteral("Másol 2"), menu);
  masolMenu2->setObjectName(QStringLiteral("MasolMenu2"));
  masolMenu2->setShortcut(QKeySequence(QStringLiteral("Ctrl+Ins")));
  masolMenu2->setShortcutContext(Qt::WindowShortcut);
  if (window)
    window->addAction(masolMenu2);
  QObject::connect(masolMenu2, &QAction::triggered, [this] { clipboardUsers->Copy(); });
  ShowDesignParts(host.TervezoModChecked());
}

TDesignPanel *TDesigner::DesignPanel() const {
  return designPanel;
}
QToolButton *TDesigner::DesignStartBtn() const {
  return designStartBtn;
}
QMenu *TDesigner::BeillesztMenu() const {
  return beillesztMenu;
}

QAction *TDesigner::MenuItem(const QString &name) const {
  for (const QList<QPointer<QAction>> *list : {&designItems, &designSeparators})
    for (const QPointer<QAction> &a : *list)
      if (a && a->objectName() == name)
        return a;
  return masolMenu2 && masolMenu2->objectName() == name ? masolMenu2.data() : nullptr;
}

void TDesigner::ApplyRights(bool admin100) {
  if (QAction *mode = host.WindowParts().TervezoMod)
    mode->setVisible(admin100);
  if (designStartBtn)
    designStartBtn->setVisible(admin100);
}

void TDesigner::ReDrawBtnClick() {
  resizer.Deactivate();
  host.FreeActivePageObjects();
  host.InsertActiveMapControls();
  if (TRaScrollBox *box = host.ActivePageBox(); box && host.TervezoModChecked() && host.TerkepTabShown())
    resizer.Activate(box);
}

void TDesigner::InspectorOnBtnClick(bool down) {
  inspectorOnBtn = down;
  if (host.TervezoModChecked())
    inspector->SetShown(down);
}

void TDesigner::ResizerActivate(TRaScrollBox *box) {
  resizer.Activate(box);
}
void TDesigner::ResizerDeactivate() {
  resizer.Deactivate();
}
void TDesigner::ResizerClear() {
  resizer.Clear();
}
void TDesigner::ResizerInsertControl(QWidget *control) {
  resizer.InsertControl(control);
}
void TDesigner::SetSnapToGrid(bool on) {
  resizer.SnapToGrid = on;
}

void TDesigner::GridVisibleBtnClick(bool down) {
  gridVisibleBtn = down;
  resizer.GridVisible = down;
}
void TDesigner::SnapToGridBtnClick(bool down) {
  snapToGridBtn = down;
  resizer.SnapToGrid = down;
}

void TDesigner::SetMaxDim() {
  TRaScrollBox *box = host.ActivePageBox();
  TDm *dm = Dm();
  if (!box || !dm)
    return;
  int w = 0, h = 0;
  try {
    QSqlQuery map = dm->Connection.Exec(QStringLiteral("SELECT Width, Height FROM Maps WHERE ID = ?"),
                                        {host.ActiveMapID()});
    if (map.next()) {
      w = map.value(0).toInt();
      h = map.value(1).toInt();
    }
    if (w <= 0 || h <= 0) {
      QSqlQuery res = dm->Connection.Exec(QStringLiteral(
          "SELECT f.Width, f.Height FROM Felbontas f JOIN Settings s ON f.ID = s.Felbontas LIMIT 1"));
      const bool found = res.next();
      if (w <= 0)
        w = found ? res.value(0).toInt() : 0;
      if (h <= 0)
        h = found ? res.value(1).toInt() : 0;
    }
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a tervező határainak beállításakor. ") + e.Message());
    return;
  }
  resizer.MaxWidth = w - box->horizontalScrollBar()->value();
  resizer.MaxHeight = h - box->verticalScrollBar()->value();
}

void TDesigner::MakeUndo(const QString &operation) {
  if (TDm *dm = Dm())
    undo->MakeUndo(*dm, context.Run, operation);
}

void TDesigner::UndoBtnClick() {
  if (TDm *dm = Dm())
    Guarded([&] { undo->UndoBtnClick(*dm, context.Run); });
}

void TDesigner::RedoBtnClick() {
  if (TDm *dm = Dm())
    Guarded([&] { undo->RedoBtnClick(*dm, context.Run); });
}

void TDesigner::Guarded(const std::function<void()> &step) {
  try {
    step();
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a visszavonás közben. ") + e.Message());
  }
}

} // namespace tarvindo
