// The dialogs of the formula functions INPUT and MSG as Qt widgets.
#pragma once

#include "ArtFormula.h"

class QWidget;

namespace tarvindo {

class TWidgetFormulaDialogs : public TFormulaDialogs {
 public:
  // 'parent' owns the dialogs while they are open (may be null).
  explicit TWidgetFormulaDialogs(QWidget *parent = nullptr) : parent_(parent) {}
  QString Input(const QString &caption, const QString &prompt, const QString &defaultText) override;
  int Message(const QString &text, const QString &caption, int flags) override;

 private:
  QWidget *parent_;
};

} // namespace tarvindo
