// The map pages' settings page ("Térkép"): the Maps grid and its five buttons.
#pragma once

#include "MapPages.h"

#include <QPointer>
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
  // MapsViewTree: the parent map column, shown while the Settings row's Tree is 1 or 2.
  void ShowTreeColumn();

  TMapPages buttons;
  TDataSetModel *model;
  TDataSet &maps;
  QPointer<TDataSet> settings;
};

} // namespace tarvindo
