// The choice of a saved set of the current recipe ("Válassza ki a receptet."): its saved sets on
// the left, the values of the one selected on the right, where a value may still be corrected.
#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QTableView;

namespace tarvindo {

class TDm;
class TDataSetModel;

class TSelReceptForm : public QDialog {
  Q_OBJECT

 public:
  // Over the saved sets of the recipe where ReceptT of 'dm' stands.
  explicit TSelReceptForm(TDm &dm, QWidget *parent = nullptr);

  // F1 opens the help of the keyword "receptkiválasztás".
  std::function<void(const QString &keyword)> FormHelp;

  QTableView *SaveReceptView;
  QTableView *ValuesView;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;

 protected:
  void keyPressEvent(QKeyEvent *e) override;
};

} // namespace tarvindo
