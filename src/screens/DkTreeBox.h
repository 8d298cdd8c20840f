// A combo box whose list is a tree: the navigation trees' drop-down form.
#pragma once

#include <QComboBox>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace tarvindo {

class TdkTreeBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TdkTreeBox(QWidget *parent = nullptr);
  ~TdkTreeBox() override;

  // The nodes of the list.
  QTreeWidget *Items() const { return list; }
  // The shown text.
  QString Text() const { return currentText(); }
  void SetText(const QString &text);
  // The height of the list when it drops down.
  int ListHeight = 0;

  // Runs OnDropDown, sizes the list to the box's width and four indents and shows it below the box,
  // or above it where there is no room below.
  void DropDown();
  // Takes the selected node's text when 'accept', hides the list, runs OnCloseUp and repaints.
  // In the list Enter and Space close accepting, Esc without; the pointer selects the node under
  // it, and a press on a node's text (not on its expand button) chooses it. Tabbing away or
  // another focus change takes the selected node.
  void CloseUp(bool accept);
  std::function<void(TdkTreeBox *)> OnDropDown;
  std::function<void(TdkTreeBox *)> OnCloseUp;

  void showPopup() override { DropDown(); }
  void hidePopup() override;

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;

 private:
  QTreeWidget *list;
  bool closing = false;
};

} // namespace tarvindo
