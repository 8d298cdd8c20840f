// The map pages' settings page ("Térkép"): the Maps grid and its five buttons.
#pragma once

#include "MapPages.h"

#include <QWidget>

class QPushButton;
class QTableView;

namespace tarvindo {

class TDataSetModel;

class TMapPagesPage : public QWidget {
  Q_OBJECT

 public:
  TMapPagesPage(TDm &dm, IMapPagesHost &host, QWidget *parent = nullptr);

  QTableView *MapsView;
  QPushButton *NewPageBtn, *ModPageBtn, *DelPageBtn, *UpPageBtn, *DownPageBtn;

 private:
  // The grid's row follows the table's current row after a button moved it.
  void ShowCurrent();

  TMapPages buttons;
  TDataSetModel *model;
  TDataSet &maps;
};

} // namespace tarvindo
