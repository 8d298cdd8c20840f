// The design panel (DesignPanel): the tool bar at the top of the main window in design mode. Each
// button carries its name as its object name and its hint as its tool tip.
#pragma once

#include <QList>
#include <QToolBar>

class QButtonGroup;
class QToolButton;

namespace tarvindo {

class TDesignPanel : public QToolBar {
  Q_OBJECT

 public:
  explicit TDesignPanel(QWidget *parent = nullptr);

  QToolButton *UndoBtn, *RedoBtn;
  // Group 1: the selection tool (down at start) and the eight placement tools, whose Tag (the
  // "tag" property) is the object kind they place.
  QToolButton *toolSelectBtn;
  QList<QToolButton *> PlacementTools;
  QButtonGroup *ToolGroup;
  QToolButton *toolCutBtn, *toolCopyBtn, *toolPasteBtn, *toolDeleteBtn;
  QToolButton *toolSendToBackBtn, *toolBringToFrontBtn;
  QToolButton *GridVisibleBtn; // up at start
  QToolButton *SnapToGridBtn;  // down at start
  QToolButton *ReDrawBtn;
  QToolButton *InspectorOnBtn;
  QToolButton *SelectOption;
  // SelectOption's glyphs: up (only objects wholly inside the frame), down (every object touched).
  static inline const QString SelectOptionGlyphs[2] = {QStringLiteral("⬚"), QStringLiteral("⧉")};
  QToolButton *InfoViewBtn, *InfoViewBtn2;
  QToolButton *VarFormBtn;
  QToolButton *InfoWhereBtn;
  // The alignment, size and spacing buttons (SBAlignLeft ... SBRemovVertSpace), in panel order.
  QList<QToolButton *> AlignButtons;
  QToolButton *DesignStopBtn;

  // The button of that object name; nullptr without one.
  QToolButton *Button(const QString &name) const;
};

} // namespace tarvindo
