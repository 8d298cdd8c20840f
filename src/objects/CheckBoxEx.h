// TCheckboxEx: a check box that draws itself. A box filled with its own check colour when checked,
// a cross drawn with lines or as a character of a chosen font, the caption beside the box, an
// optional box as high as the control, and the style's hover and pressed looks. The map page's
// blinking check box (TBlinkCheckBox) is built on it.
#pragma once

#include "AbrakFont.h"

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tarvindo {

// How the check mark is drawn: a character of CheckFont, or a drawn cross.
enum TCrossType { ctChar, ctGDI };

// The face the check mark prefers when the screen has it.
inline const QString ArialUnicodeMS = QStringLiteral("Arial Unicode MS");

// 'family' is among 'families', compared exactly (the case included): a family the font
// configuration would only substitute does not count.
bool HasExactFamily(const QStringList &families, const QString &family);

class TCheckboxEx : public QWidget {
  Q_OBJECT

 public:
  explicit TCheckboxEx(QWidget *parent = nullptr);
  ~TCheckboxEx() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString &value);
  // Setting it fires nothing; a click (Click) does.
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  // The gap between the box and the caption, in pixels.
  int Padding() const { return FPadding; }
  void SetPadding(int value);
  // The mark of ctChar, drawn in CheckFont.
  char16_t CheckChar() const { return FCheckChar; }
  void SetCheckChar(char16_t value);
  TCrossType CrossType() const { return FCrossType; }
  void SetCrossType(TCrossType value);
  TColor CheckColor() const { return FCheckColor; }
  void SetCheckColor(TColor value);
  // The box as high as the control, at its top left.
  bool FullSizeCheck() const { return FFullSizeCheck; }
  void SetFullSizeCheck(bool value);
  // A copy of Font made at creation, in "Arial Unicode MS" when the screen has that face.
  const TFont &CheckFont() const { return FCheckFont; }
  void SetCheckFont(const TFont &value);
  // The caption's font and colour.
  const TFont &Font() const { return FFont; }
  void SetFont(const TFont &value);
  // The colour the whole control is filled with.
  TColor Color() const { return FColor; }
  void SetColor(TColor value);

  // Called by Click with the control, before the toggle: the handler reads the old Checked.
  std::function<void(TCheckboxEx *sender)> OnClick;
  // The second press of a double click, which toggles nothing.
  std::function<void(TCheckboxEx *sender)> OnDblClick;

  // A click: OnClick, then, when the control is enabled, Checked inverted and the focus taken.
  virtual void Click();

  // The look of the box: 1 normal, 2 hot (the mouse over), 3 pressed (the left button held down on
  // the control, or the space key down while it has the focus).
  int HoverState() const { return FHoverState; }
  // The box and the caption area, in client coordinates.
  QRect CheckRect() const;
  QRect TextRect() const;

  // The control's renderer, in its own coordinates.
  void Render(QPainter &p);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;

 private:
  void UpdateHoverState();
  void UpdateLayout() const;
  // The layout for the current size: a control not yet shown hears of its resizes only when it is.
  void EnsureLayout() const;
  void DrawBox(QPainter &p);
  void DrawMark(QPainter &p);

  QString FCaption;
  bool FChecked = false;
  int FPadding = 3;
  // The layout, for 'layoutSize_'.
  mutable int FCheckWidth = 0;
  mutable int FCheckHeight = 0;
  mutable QRect FCheckRect;
  mutable QRect FTextRect;
  mutable QSize layoutSize_;
  int FHoverState = 1;
  TFont FCheckFont;
  char16_t FCheckChar = u'\u2718';
  bool FMouseHover = false;
  TCrossType FCrossType = ctGDI;
  TColor FCheckColor = 0x00FF00;
  bool FFullSizeCheck = false;
  TFont FFont;
  TColor FColor = clBtnFace;

  // The left button went down on the control and is not yet released (the control holds the
  // mouse meanwhile); 'clicked_' unless that press was the second of a double click.
  bool leftDown_ = false;
  bool clicked_ = false;
  // The space key is down (its release arrives here while the control keeps the focus).
  bool spaceDown_ = false;
};

} // namespace tarvindo
