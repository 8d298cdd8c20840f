// The screen designer: design mode entered and left, the resizer's state and limits, and the undo
// and redo of the objects table.
#pragma once

#include "Designer.h"
#include "DesignerParts.h"
#include "DesignerUndo.h"
#include "PictureLoad.h"
#include "Resizer.h"

#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QPainter;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace tarvindo {

class TClipboard;
class TCalcValue;
class TDesignPanel;
class TInspectorForm;
class TDataSet;
class TDm;
class TMapControls;
class TScreens;
class TVars;
class IPropertyDialogHost;
struct TCoreContext;

// The window's parts that design mode shows, hides or moves; nullptr for a part the window lacks.
struct TDesignerWindowParts {
  QMenu *TerkepMenu = nullptr;   // the map pages' context menu
  QAction *TervezoMod = nullptr; // "Térkép tervező mód"
  QWidget *ErrorPanel = nullptr; // the top message panel, whose layout takes DesignStartBtn last
  QWidget *ErrorInfo = nullptr;  // its message label
  QWidget *HistoryEdit = nullptr;
  QWidget *URLLabel = nullptr;
  QWidget *UrlLabelLabel = nullptr;
  QWidget *UpdateBtn = nullptr;
  QWidget *StatusSplitter = nullptr;
};

// What the designer asks of the main window.
class IDesignerHost {
 public:
  virtual ~IDesignerHost() = default;
  // The checked state of "Térkép tervező mód" (TervezoMod); a change runs the whole mode switch.
  virtual bool TervezoModChecked() const = 0;
  virtual void SetTervezoModChecked(bool on) = 0;
  // The event-handling watchdog (HandleEventTimer); nullptr without one.
  virtual QTimer *HandleEventTimer() = 0;
  // The page box of the active map page (nullptr without one), that page's Maps ID, and whether
  // the map tab is the active main page.
  virtual TRaScrollBox *ActivePageBox() = 0;
  virtual int ActiveMapID() = 0;
  virtual bool TerkepTabShown() const = 0;
  // The alarm window.
  virtual bool AlarmWindowShowing() = 0;
  virtual void CloseAlarmWindow() = 0;
  virtual void ShowAlarmWindow() = 0;
  // The active map page's objects freed with their registry entries, and built again from the
  // objects table.
  virtual void FreeActivePageObjects() = 0;
  virtual void InsertActiveMapControls() = 0;
  // The window's parts, the design panel placed at the top of the window, and the message panel
  // aligned to the bottom (true) or the top.
  virtual TDesignerWindowParts WindowParts() = 0;
  virtual void PlaceDesignPanel(QToolBar *panel) = 0;
  virtual void ErrorPanelAtBottom(bool bottom) = 0;
  // The help keyword of the map tab.
  virtual void SetTerkepHelpKeyword(const QString &keyword) = 0;
  // The screens' share of the mode switch: the pages, tabs, popups, further monitors, map tables,
  // the page change and the map tree.
  virtual void ScreensTervezoModClick() = 0;
  // Leaving design mode: the trend objects rebuilt, the PLC error flags refreshed, and the popup
  // window of a map opened.
  virtual void MakeTrendControls() = 0;
  virtual void SetPlcErrors() = 0;
  virtual void PopupMap(int mapId) = 0;
  // The zoom of the map pages (1.0 at 100 %), and the last panel of the status bar.
  virtual double Zoom() = 0;
  // The registry of the built objects, whose information texts the designer shows and keeps.
  virtual TMapControls *MapControls() = 0;
  // The expression builder on 'fieldName' of 'dataSet', its OK writing the field; 'onlyOne' asks
  // for a single expression.
  virtual void EditFieldExpression(TDataSet &, const QString &, bool) {}
  // An expression's value for an object, reported under 'title'; 0 when it fails.
  virtual double CalcValueOf(const QString &objectName, const QString &title, const QString &expression) = 0;
  // Where the objects' pictures come from.
  virtual TPictureSources PictureSources() = 0;
  virtual void ShowStatusText(const QString &text) = 0;
  // The project database file, and its numbered copy in "BACKUP" beside it.
  virtual QString ProjectFile() = 0;
  virtual bool BackupFile(const QString &fileName, QString &backupPath) = 0;
  // The screens that build the objects, and what the objects' property forms ask of the station;
  // nullptr without them (no object is placed or edited then).
  virtual TScreens *Screens() { return nullptr; }
  virtual IPropertyDialogHost *PropertyDialogHost() { return nullptr; }
  // The run-time variables; nullptr without them (no duplication then).
  virtual const TVars *Vars() { return nullptr; }
  // The expression engine's name classification; nullptr without it (no variables of objects).
  virtual TCalcValue *CalcValue() { return nullptr; }
};

class TDesigner : public IDesigner {
 public:
  TDesigner(TCoreContext &context, IDesignerHost &host);
  ~TDesigner() override;

  void SelectOptionClick() override;
  void WMEnterDesign() override;
  void EnterDesign() override;
  void DesignStartBtnClick() override;
  void DesignStopBtnClick() override;
  void TervezoModClick(bool on) override;
  bool TervezoModStatus() const override { return tervezoModStatus; }
  void InstallWidgets() override;
  void ApplyRights(bool admin100) override;

  void ResizerActivate(TRaScrollBox *box) override;
  void ResizerDeactivate() override;
  void ResizerBringToFront() override { resizer.BringToFront(); }
  void ResizerClear() override;
  void ResizerInsertControl(QWidget *control) override;
  void SetSnapToGrid(bool on) override;
  bool SnapToGridBtnDown() const override { return snapToGridBtn; }
  void SetMaxDim() override;

  void MakeUndo(const QString &operation) override;
  // Failures of the restore are reported on the message line.
  void UndoBtnClick() override;
  void RedoBtnClick() override;

  // The grid and snap buttons (up, respectively down, at start).
  void GridVisibleBtnClick(bool down);
  void SnapToGridBtnClick(bool down);
  // Rebuilds the active page's objects from the objects table, the resizer off meanwhile.
  void ReDrawBtnClick();
  // The inspector shown or hidden by InspectorOnBtn.
  void InspectorOnBtnClick(bool down);
  // The property inspector; nullptr until design mode is first entered.
  TInspectorForm *InspectorForm() const;
  // An inspector edit of 'field' in the current row of 'data' (the objects table for one object,
  // the common row of MemControlsT for several): the row posted, the value given to every selected
  // object's row, and the objects rebuilt in place, still selected. No undo snapshot is taken.
  void InspectorEditValueChanged(TDataSet &data, const QString &field);
  // The alignment, size and spacing tools: with a selection, each takes one undo snapshot, moves
  // or sizes the selected objects and saves their positions; the first selected is the reference.
  void SBAlignLeftClick();
  void SBAlignRightClick();
  void SBAlignTopClick();
  void SBAlignBottomClick();
  // Vertical centres to the topmost object's.
  void SBAlignHorzCentersClick();
  void SBAlignVertCentersClick();
  void SBAlignToGridClick();
  // Centring in the parent, only when every selected object has the same one.
  void SBCenterHorizontallyClick();
  void SBCenterVerticallyClick();
  void SBMakeSameWidthClick();
  void SBMakeSameHeightClick();
  void SBMakeSameSizeClick();
  // The spacing tools move nothing with fewer than two objects selected.
  void SBSpaceEqualHorClick();
  void SBSpaceEqualVertClick();
  void SBIncHorzSpaceClick();
  void SBDecHorzSpaceClick();
  void SBRemovHorzSpaceClick();
  void SBIncVertSpaceClick();
  void SBDecVertSpaceClick();
  void SBRemovVertSpaceClick();

  const TResizer &Resizer() const { return resizer; }
  TResizer &Resizer() { return resizer; }

  // The handlers of the resizer's events.
  void cyResizer1ControlListInsert(QWidget *control, bool &accept);
  void cyResizer1AfterMoveSelection();
  void cyResizer1Click();
  void cyResizer1MouseUp(const QPoint &at);
  void cyResizer1MouseMove(const QPoint &at);
  void cyResizer1KeyDown(int key);
  void cyResizer1KeyUp(int key);
  // The information texts of the page's objects under them, while an information button is down.
  void cyResizer1AfterPaint(QPainter &painter);
  // A double click on the selection: the first object's property form, and on OK its row posted
  // and the object built again.
  void cyResizer1DblClick();
  // The built objects of the active page stacked in the order of their rows' Z order.
  void ReZorder();
  // The selection brought in front of, respectively sent behind, every other object of the page,
  // keeping the order among the selected ones.
  void toolBringToFrontBtnClick();
  void toolSendToBackBtnClick();
  // "Duplikál": the one selected object copied into a grid of copies through the form
  // "Duplikálás", without an undo snapshot.
  void DuplikacioMenuClick();
  // Writes the position and size of every selected object into its row, in page units.
  void SavePositions();
  // VarFormBtn: the variables that the selected objects' expressions use, in the variable chooser
  // opened beside the designer; a message when they use none, or system words only.
  void VarFormBtnClick();
  // InfoViewBtn, InfoViewBtn2: the overlay repainted, its information texts following the buttons.
  void InfoViewBtnClick();
  // The lowest and highest Z order of a page's objects; 0 for a page without objects.
  int MinMapZOrder(int mapID);
  int MaxMapZOrder(int mapID);

  // The sizes of the selected objects as each joined the selection (TSizeControl).
  struct TSizeControl {
    int ID, Width, Height;
  };
  QList<TSizeControl> SizeControls;
  // The selection was moved or sized since the last save.
  bool ResizedOrMoved = false;
  // The object under the pointer, and the one before it.
  QPointer<QWidget> MouseOnControl, OMouseOnControl;
  // The last pointer position over the resizer.
  QPoint LastPointer;
  TDesignPanel *DesignPanel() const;
  QToolButton *DesignStartBtn() const;
  // The design items of TerkepMenu by name (KivagMenu ... RedoMenu, MasolMenu2, the separators
  // N2, N3 and N4, and the paste items Mintazelbb1 ... Nincselhzva1); nullptr before
  // InstallWidgets.
  QAction *MenuItem(const QString &name) const;
  QMenu *BeillesztMenu() const;

  // The current placement tool: the kind of object a click places (0: none, the selection tool),
  // and whether more than one is placed (Shift held on the tool).
  int ControlType = 0;
  bool MoreControl = false;

  // The clipboard's commands and map block files as built here.
  TClipboard &Clipboard() { return *clipboard; }

  // The parts that land with their own windows and commands.
  void Attach(IClipboardUsers *part) { clipboardUsers = part ? part : &clipboardStandIn; }
  void Attach(IVariableSearch *part) { variableSearch = part ? part : &variableSearchStandIn; }
  void Attach(IChartForm *part) { chartForm = part ? part : &chartFormStandIn; }

 private:
  TDm *Dm() const;
  void Enter();
  void Leave();
  void Guarded(const std::function<void()> &step);
  // Step 1, 2 and 5 of the switch, in both directions: menus, panels and labels.
  void ShowDesignParts(bool on);
  // The popups of the maps shown only in popup windows that may not be closed.
  void OpenAlwaysOpenPopups();
  // The inspector made once, over the main window.
  void InspectorCreate();
  // The inspector follows the selection; the objects row of a single selection is located.
  void SelectionRefresh();
  // MemControlsT over a multiple selection: the objects table's columns, the common row and a copy
  // of each object's row.
  void FillMemControls(TDataSet &controls, const QList<QWidget *> &selection);
  // The first line of an object's information text, when it holds the place ("X..."): 'place'.
  void ReplaceInfoPlace(QWidget *control, const QString &place);
  // A release over the tabs of a tab object on the page reaches them: the overlay steps aside for
  // the press and release.
  void ForwardTabClick(const QPoint &at);
  // A tiled picture object loads its picture again for its new size; failures are ignored.
  void ReloadTiledPicture(QWidget *control, TDataSet &row);
  // The "Move object" snapshot, then the positions saved.
  void SaveMove();
  // A click with a placement tool: a new object of the tool's kind through its property form.
  void PlaceNewControl();
  // The property form of the object kind whose name starts with 'prefix', over the current row of
  // ControlsT; QDialog::Accepted, or a cancel (also for a prefix without a form).
  int ShowPropertyForm(const QString &prefix, QWidget *parent);
  // One alignment tool over the selection: nothing without one; else the undo snapshot under
  // 'operation', the change, and the positions saved.
  void AlignTool(const QString &operation, const std::function<void(const QList<QWidget *> &)> &change);
  void ConnectAlignTools(TDesignPanel &panel);
  // A left-button release to the resizer, so that no drag outlives a modal form.
  void PostResizerRelease();
  // ControlsT's display updates held back while Ctrl or Shift is down.
  int heldUpdates = 0;

  TCoreContext &context;
  IDesignerHost &host;
  std::unique_ptr<TDesignerUndo> undo;
  TResizer resizer;
  bool tervezoModStatus = false;
  bool gridVisibleBtn = false;
  bool snapToGridBtn = true;
  bool inspectorOnBtn = false;

  QPointer<TDesignPanel> designPanel;
  QPointer<TInspectorForm> inspectorForm;
  QPointer<QToolButton> designStartBtn;
  QPointer<QMenu> beillesztMenu;
  QList<QPointer<QAction>> designItems, designSeparators;
  QPointer<QAction> masolMenu2;
  QList<QPointer<QAction>> pasteItems;

  std::unique_ptr<TClipboard> clipboard;
  TClipboardUsersStandIn clipboardStandIn;
  TVariableSearchStandIn variableSearchStandIn;
  TChartFormStandIn chartFormStandIn;
  IChartForm *chartForm = &chartFormStandIn;
  IClipboardUsers *clipboardUsers = &clipboardStandIn;
  IVariableSearch *variableSearch = &variableSearchStandIn;
};

} // namespace tarvindo
