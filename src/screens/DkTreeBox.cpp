#include "DkTreeBox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTreeWidget>

namespace tarvindo {

TdkTreeBox::TdkTreeBox(QWidget *parent) : QComboBox(parent) {
  addItem(QString());
  list = new QTreeWidget(this);
  list->setWindowFlags(Qt::Popup);
  list->setHeaderHidden(true);
  list->setColumnCount(1);
  list->header()->setStretchLastSection(true);
  list->installEventFilter(this);
  // A click on a node chooses it.
  connect(list, &QTreeWidget::itemClicked, this, [this] { CloseUp(true); });
  connect(list, &QTreeWidget::itemActivated, this, [this] { CloseUp(true); });
}

TdkTreeBox::~TdkTreeBox() = default;

void TdkTreeBox::SetText(const QString &text) {
  setItemText(0, text);
  setCurrentIndex(0);
}

void TdkTreeBox::DropDown() {
  if (OnDropDown)
    OnDropDown(this);
  const int width = this->width() + 4 * list->indentation();
  const int height = ListHeight > 0 ? ListHeight : list->sizeHint().height();
  QPoint at = mapToGlobal(QPoint(0, this->height()));
  const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen && at.y() + height > screen->availableGeometry().bottom())
    at = mapToGlobal(QPoint(0, -height));
  list->setGeometry(QRect(at, QSize(width, height)));
  list->show();
  list->setFocus();
}

void TdkTreeBox::CloseUp(bool accept) {
  if (accept)
    if (QTreeWidgetItem *node = list->currentItem())
      SetText(node->text(0));
  closing = true;
  list->hide();
  closing = false;
  if (OnCloseUp)
    OnCloseUp(this);
  update();
}

void TdkTreeBox::hidePopup() {
  if (list->isVisible())
    CloseUp(false);
}

bool TdkTreeBox::eventFilter(QObject *watched, QEvent *e) {
  if (watched == list && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape) {
    CloseUp(false);
    return true;
  }
  // A click outside closes the list as a pop-up: that is a close-up without accepting.
  if (watched == list && e->type() == QEvent::Hide && !closing)
    CloseUp(false);
  return QComboBox::eventFilter(watched, e);
}

} // namespace tarvindo
