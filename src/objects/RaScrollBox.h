// TRaScrollBox: the surface of every map page and popup map. It holds the page's objects and
// scrolls them, shows its parent's background under them, draws a flat frame of its own colour
// and reports each scroll step and the end of scrolling.
//
// Coordinates. The objects live in the box's page widget (Page()), in page coordinates: an object
// placed at (x, y) stays at (x, y) of the page however far the page is scrolled, and Qt moves the
// page under the visible area. Where the page placement rules place an object relative to the
// visible area by subtracting the scroll positions (the construction's offsets, the positions
// handed to TAbra::RestoreOrigin, the designer's conversions), that offset is 0 here. VarXPoz and
// VarYPoz give page coordinates, unzoomed ("pixels of the page"): Left and Top of an object on the
// page take them as they are.
//
// Background. Neither the box nor its page paints a background: where no object paints, the
// parent (the tab sheet or the popup window) shows through with its colour and painting, and a
// scroll repaints it in place under the moved objects.
#pragma once

#include "AbrakColors.h"

#include <QScrollArea>

#include <functional>

class QScrollBar;

namespace tarvindo {

// The frame of the box: none, or one pixel (flat in BorderColor, or the style's sunken frame
// while Ctl3D is set).
enum TBorderStyle { bsNone, bsSingle };

class TRaScrollBox : public QScrollArea {
  Q_OBJECT

 public:
  explicit TRaScrollBox(QWidget *parent = nullptr);
  ~TRaScrollBox() override;

  // The page the objects are children of, in page coordinates.
  QWidget *Page() const { return page_; }

  // The colour of the flat frame; clSilver until set. The same value again repaints nothing.
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor value);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);
  // The three-dimensional look: the style's sunken frame in place of the flat one. Off from the
  // constructor on.
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  // Scroll bars as the objects need them, over the extent of the page's visible objects, and
  // a focused object scrolled into view. Off: no scroll bars, the page back at 0, 0, as large as
  // the visible area. On from the constructor on.
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool value);

  // A scroll step of the user on a scroll bar (an arrow or page click, each repeat of it, each
  // move of the thumb, a key, a step chosen in the scroll bar's menu), called once the page has
  // moved. The wheel and positions the program sets call none of these. The handlers get the box
  // and must not throw.
  std::function<void(TRaScrollBox *sender)> OnVScroll;
  std::function<void(TRaScrollBox *sender)> OnHScroll;
  // The end of the user's scrolling: the release of the mouse button after clicks on a scroll bar
  // and drags of its thumb; after a key or a menu choice, right after its step.
  std::function<void(TRaScrollBox *sender)> OnVScrollEnd;
  std::function<void(TRaScrollBox *sender)> OnHScrollEnd;

 protected:
  // Scrolls 'control', an object on the page that has just taken the focus, into view while
  // AutoScroll is on: as little as shows it whole, or its left and top edges when it is larger.
  virtual void AutoScrollInView(QWidget *control);

  bool event(QEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;
  bool focusNextPrevChild(bool next) override;

 private:
  class TPageScrollBar;

  void ApplyFrame();
  bool DrawsFlatBorder() const;
  // The page as large as the extent of its visible children, at least the visible area.
  void FitPage();
  void ActionTriggered(TPageScrollBar *bar);
  void ValueChanged(TPageScrollBar *bar);
  void ScrollStep(TPageScrollBar *bar);
  void ScrollEnd(TPageScrollBar *bar);
  void FocusChanged(QWidget *now);

  QWidget *page_ = nullptr;
  TPageScrollBar *hBar_ = nullptr;
  TPageScrollBar *vBar_ = nullptr;
  TColor FBorderColor = 0xC0C0C0;
  TBorderStyle borderStyle_ = bsSingle;
  bool ctl3D_ = false;
  bool autoScroll_ = true;
};

} // namespace tarvindo
