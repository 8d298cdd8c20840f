// Building one object from its Controls row, as the kind builders take part in it: the state of
// one construction, the builders' signature and the steps every builder shares.
#pragma once

#include "AbrakColors.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

namespace tarvindo {

class TDataSet;
class TRaScrollBox;
class TScreens;
class TVar;

// What one call of TScreens::InsertMapControl keeps while it builds.
struct TConstruction {
  TConstruction(TScreens &screens, TDataSet &controlsT, TRaScrollBox *box)
      : Screens(screens), ControlsT(controlsT), Box(box) {}

  TScreens &Screens;
  // Positioned on the row being built; a builder may write the row back (Edit, Post).
  TDataSet &ControlsT;
  TRaScrollBox *Box;
  // The container that holds the new object: the page's surface, a tab of a page control, or a
  // container object on the page.
  QWidget *Parent = nullptr;
  // Added to the zoomed positions. The page keeps its objects in page coordinates (TRaScrollBox),
  // so these stay 0 however far it is scrolled.
  int OffsetX = 0;
  int OffsetY = 0;
  // The designer's info text of the object, and the object's variable.
  QString Info;
  TVar *Var = nullptr;
};

// A kind's builder: creates the object of the row with c.Parent as its parent, sets it from the
// row and returns it; nullptr when the row builds nothing. Throws when the row cannot be built.
using TControlBuilder = std::function<QWidget *(TConstruction &c)>;

// The first steps every builder shares: the object's name (ControlName of the row) and its Tag
// (the row's ID). The object is a child of c.Parent already.
void NameControl(TConstruction &c, QWidget *control);

// Creates an object of kind T in c.Parent, named and tagged.
template <class T> T *CreateControl(TConstruction &c) {
  auto *control = new T(c.Parent);
  NameControl(c, control);
  return control;
}

// Position, size and origin: Left and Top are Round(Xpoz × zoom) and Round(YPoz × zoom) plus the
// offsets; with a Width the size is Round(Width × zoom) by Round(Height × zoom), without one
// (with 'nonPositiveIsEmpty' also with one of 0 or less) the row takes the object's own size
// divided by the zoom and is posted. An object of the TAbra family then records its bounds as its
// origin.
void PlaceControl(TConstruction &c, QWidget *control, bool nonPositiveIsEmpty = false);

// As PlaceControl with the size step's own failures ignored (a size no int holds, a row that
// cannot be posted): the object then keeps its position and the size it had, and its origin.
void PlaceControlIgnoringSize(TConstruction &c, QWidget *control, bool nonPositiveIsEmpty);

// A handler of the screens that an object's event runs, with the object as its sender.
using TScreensHandler = void (TScreens::*)(QWidget *sender);

// Runs 'handler' of 'screens' with 'control' once the event being handled is done, when both still
// exist then: a click may free the object that was clicked.
void PostHandler(TScreens &screens, QWidget *control, TScreensHandler handler);
// A click on 'control' (the left button pressed and released on it) runs 'handler' as PostHandler
// does.
void SetClick(TConstruction &c, QWidget *control, TScreensHandler handler);
// A double click of the left button on 'control' runs 'handler' as PostHandler does.
void SetDblClick(TConstruction &c, QWidget *control, TScreensHandler handler);

// A click on 'control' runs TScreens::JumpClick; with ClickOperation above 0 it shows the hand
// cursor.
void SetJumpClick(TConstruction &c, QWidget *control);
// The hand cursor alone, with ClickOperation above 0.
void SetHandCursor(TConstruction &c, QWidget *control);

// The info text "X:" + Xpoz + " Y:" + YPoz + CR LF + CaptionValue (the texts as stored), and the
// object's variable: the first existing one that CaptionValue names, whose info text is appended.
void SetInfoAndVar(TConstruction &c);

// The lines of a memo column: CR LF, CR and LF each end a line; a break at the end adds no empty
// line, and an empty text has none.
QStringList MemoLines(const QString &text);

// One line of a picture object's list: "file;colour" names the file before the first ";" and the
// transparent colour after it (clNone when nothing or no integer follows); a line without ";" is
// the file alone, with 'colorValue' as its colour when that is not empty.
std::pair<QString, TColor> PictureOfLine(const QString &line, const QString &colorValue);

// Leaves no row in edit state behind a failed step.
void CancelEdit(TDataSet &d);

} // namespace tarvindo
