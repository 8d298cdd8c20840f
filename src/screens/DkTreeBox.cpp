#include "DkTreeBox.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTreeWidget>

namespace tarvindo {

TdkTreeBox::TdkTreeBox(QWidget *parent) : QComboBox(parent) {
  resize(150, 24);
  addItem(QString());
  list = new QTreeWidget(this);
  list->setWindowFlags(Qt::Popup);
  list->setHeaderHidden(true);
  list->setColumnCount(1);
  list->header()->setStretchLastSection(true);
  // The node under the pointer is the selected one.
  list->setMouseTracking(true);
  list->installEventFilter(this);
  list->viewport()->installEventFilter(this);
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

void TdkTreeBox::focusOutEvent(QFocusEvent *e) {
  QComboBox::focusOutEvent(e);
  // The focus gone elsewhere than into the list takes the selected node (the list opening as a
  // pop-up takes the focus itself).
  if (list->isVisible() && e->reason() != Qt::PopupFocusReason && QApplication::focusWidget() != list)
    CloseUp(true);
}

bool TdkTreeBox::eventFilter(QObject *watched, QEvent *e) {
  if (watched == list && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(e)->key();
    if (key == Qt::Key_Escape) {
      CloseUp(false);
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      CloseUp(true);
      return true;
    }
    // Tabbing away leaves the list: the focus goes on from the box, with the node chosen.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      CloseUp(true);
      if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus) {
        setFocus(Qt::OtherFocusReason);
        focusNextPrevChild(key == Qt::Key_Tab);
      }
      return true;
    }
  }
  if (watched == list->viewport() && e->type() == QEvent::MouseMove) {
    // None between the nodes.
    QTreeWidgetItem *node = list->itemAt(static_cast<QMouseEvent *>(e)->position().toPoint());
    list->setCurrentItem(node);
    if (!node)
      list->clearSelection();
  }
  if (watched == list->viewport() && e->type() == QEvent::MouseButtonPress) {
    // A press on a node's text chooses it; one on its expand button, left of the text, does not.
    const QPoint at = static_cast<QMouseEvent *>(e)->position().toPoint();
    if (QTreeWidgetItem *node = list->itemAt(at)) {
      const QRect text = list->visualItemRect(node);
      if (at.x() > text.left() && at.y() > text.top()) {
        list->setCurrentItem(node);
        CloseUp(true);
        return true;
      }
    }
  }
  // A click outside closes the list as a pop-up: that is a close-up without accepting.
  if (watched == list && e->type() == QEvent::Hide && !closing)
    CloseUp(false);
  return QComboBox::eventFilter(watched, e);
}

} // namespace tarvindo
