#include "PopupMapForm.h"

#include "RaScrollBox.h"

#include <QVBoxLayout>

namespace tarvindo {

TPopupMapForm::TPopupMapForm(QWidget *parent) : QWidget(parent) {
  Box = new TRaScrollBox(this);
  Box->setObjectName(QStringLiteral("Box"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Box);
}

TPopupMapForm::~TPopupMapForm() = default;

} // namespace tarvindo
