// The designer's resizer (cyResizer1): a transparent overlay over the visible area of a page box
// that selects the page's objects, moves and sizes them with the mouse and the keyboard, and
// paints the selection handles, the grid and whatever its AfterPaint handler adds.
//
// Positions are the objects' own (their parent's coordinates); the overlay maps its points
// through the page, so the box's scrolling needs no conversion here.
#pragma once

#include "AbrakColors.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>

class QMenu;
class QPainter;

namespace tarvindo {

class TRaScrollBox;

class TResizer {
 public:
  TResizer();
  ~TResizer();

  // Lays the overlay over 'box' (nullptr: none); the selection starts empty.
  void Activate(TRaScrollBox *box);
  // Takes the overlay away and empties the selection.
  void Deactivate();
  // Empties the selection.
  void Clear();
  // A release of the left button posted to the overlay: a drag the overlay still holds ends, with
  // no click or mouse-up of its own.
  void PostRelease();
  // Adds 'control' to the selection when the OnControlListInsert handler accepts it.
  void InsertControl(QWidget *control);
  // Takes 'control' out of the selection (before it is freed).
  void RemoveControl(QWidget *control);
  // The overlay raised above objects built after it.
  void BringToFront();

  bool Active() const { return active; }
  TRaScrollBox *Box() const { return box; }
  int Activations() const { return activations; }
  // The selection, in the order the objects joined it.
  QList<QPointer<QWidget>> Controls() const { return controls; }
  // The overlay widget while active.
  QWidget *View() const;

  // The frame's colour, and the page colour it works on.
  TColor Color = 0;
  TColor WorkColor = 0;
  // The 4 x 4 pixel grid shown, and positions snapped to it.
  bool GridVisible = false;
  bool SnapToGrid = true;
  static constexpr int GridSize = 4;
  // How far right and down an object may be moved on the page box in view (MaxWidth, MaxHeight);
  // 0: no limit.
  int MaxWidth = 0;
  int MaxHeight = 0;
  // A frame selection takes the objects it encloses wholly (false: those it touches).
  bool SelectWhollyInside = true;
  // The context menu.
  QPointer<QMenu> PopupMenu;

  // Events, under the names of their handlers.
  std::function<void(QWidget *control, bool &accept)> OnControlListInsert;
  std::function<void(QPainter &painter)> AfterPaint;
  // After the selection was moved or sized (by mouse or keyboard).
  std::function<void()> AfterMoveSelection;
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> OnKeyUp;
  std::function<void(const QPoint &at)> OnMouseMove;
  std::function<void(const QPoint &at)> OnMouseUp;

  // The object of the page at the overlay's point 'at' (the topmost with a Tag, a tab sheet standing
  // for its tab object); nullptr on the bare page.
  QWidget *ControlAt(const QPoint &at) const;
  // Moves every selected object by (dx, dy), or (resize) sizes it by (dx, dy), within the limits;
  // the keyboard and the alignment tools come here. AfterMoveSelection follows a change.
  void MoveSelection(int dx, int dy);
  void ResizeSelection(int dx, int dy);
  // Sets an object's bounds, through the graphic objects' own setter where it is one.
  static void SetControlBounds(QWidget *control, const QRect &r);

 private:
  class TView;
  friend class TView;
  // All selected objects have one parent (several are sized together only then).
  bool SameParent() const;
  // 'g' kept on the page and within the limits, for an object directly on the page.
  QRect Limited(QWidget *c, QRect g) const;

  bool active = false;
  TRaScrollBox *box = nullptr;
  int activations = 0;
  QList<QPointer<QWidget>> controls;
  QPointer<TView> view;
};

} // namespace tarvindo
