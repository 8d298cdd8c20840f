// "Egyező címek": the variables that read one address, editable in place. A row posted here is
// written into the same variable of ValuesSetsT, so that the variable table's rules judge it; a
// refusal keeps the row unposted. One window at a time, on top, freed when closed.
#pragma once

#include "MemTable.h"
#include "NewValues.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableView;

namespace tarvindo {

class TDataSetModel;
class TDm;

class TSameForm : public QDialog {
  Q_OBJECT

 public:
  TSameForm(TDm &dm, QWidget *parent = nullptr);
  // Its place and column widths are kept for the next one.
  ~TSameForm() override;

  // The variables of the project at the address of 'found' (its bit too for a bit type).
  void LoadAddress(const TVarAddress &found);

  TMemTable SameT;
  QTableView *Grid;
  QPushButton *ModifyBtn, *DeleteBtn, *SearchOnBtn, *CloseBtn;

  std::function<void()> Modify, Delete, SearchOn;
  std::function<void(const QString &keyword)> Help;
  std::function<void(const QString &text)> ShowMessage;

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void Reload();

  TDm &dm;
  TDataSetModel *model;
  TVarAddress address;
};

} // namespace tarvindo
