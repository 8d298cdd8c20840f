// The error line of the main window: the last report on one line, cut to the line's width.
#pragma once

#include <QLabel>

namespace tarvindo {

// A label whose text, however long and whatever line breaks it holds, shows as one line ended by
// "…" where it does not fit: its size never follows the text, so a long report cannot widen the
// window. text() is the whole text; the tool tip holds it too, up to ToolTipLength characters.
// Clicks pass on to the panel that holds the line.
class TErrorLine : public QLabel {
  Q_OBJECT

 public:
  static constexpr int ToolTipLength = 1000;

  explicit TErrorLine(QWidget *parent = nullptr);

  // Shows 'text' (QLabel::setText is not virtual: the line is set through this).
  void SetReport(const QString &text);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *e) override;
};

} // namespace tarvindo
