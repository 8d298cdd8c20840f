// The designer's resizer (cyResizer1): the frame that selects, moves and sizes objects on a page
// box. Until the selection overlay is built it keeps only the state the designer gives it.
#pragma once

#include "AbrakColors.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tarvindo {

class TRaScrollBox;

class TResizer {
 public:
  void Activate(TRaScrollBox *box);
  void Deactivate();
  void Clear() { controls.clear(); }
  void InsertControl(QWidget *control) { controls.append(control); }

  bool Active() const { return active; }
  TRaScrollBox *Box() const { return box; }
  int Activations() const { return activations; }
  QList<QPointer<QWidget>> Controls() const { return controls; }

  // The frame's colour, and the page colour it works on.
  TColor Color = 0;
  TColor WorkColor = 0;
  // The 4 x 4 pixel grid shown, and positions snapped to it.
  bool GridVisible = false;
  bool SnapToGrid = true;
  // How far right and down an object may be moved on the page box in view (MaxWidth, MaxHeight).
  int MaxWidth = 0;
  int MaxHeight = 0;

 private:
  bool active = false;
  TRaScrollBox *box = nullptr;
  int activations = 0;
  QList<QPointer<QWidget>> controls;
};

} // namespace tarvindo
