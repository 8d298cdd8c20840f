// The map pages' settings page ("Térkép"): the Maps grid and its five buttons.
#pragma once

#include "MapPages.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QPushButton;
class QTableView;

namespace tarvindo {

class TDataSetModel;
class TSqlQuery;

class TMapPagesPage : public QWidget {
  Q_OBJECT

 public:
  TMapPagesPage(TDm &dm, IMapPagesHost &host, QWidget *parent = nullptr);
  ~TMapPagesPage() override;

  QTableView *MapsView;
  // The maps that may be the parent of the current map in the map tree: the top-level maps other
  // than itself (id, mapname).
  TDataSet &TreeMapsQ();
  // The grid's row changed: TreeMapsQ opened anew for the current map, unless it is open for it.
  void MapsViewFocusedRecordChanged();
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
  std::unique_ptr<TSqlQuery> treeMapsQ;
  int treeMapsQId = 0;
};

} // namespace tarvindo
