// The map pages' settings page ("Térkép"): the Maps grid and its five buttons, and the grid of the
// screen objects with the duplicate finder and remover.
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
  // The screen objects (ControlsT), bound while the page is shown.
  QTableView *ControlsView;
  QPushButton *FindSameControlBtn, *DelSameControlBtn;
  // "Egyezőt keres": the grid shows the second object of the next pair at the same place.
  void FindSameControlBtnClick();
  // "Egyező törlés": the project backed up, then every duplicate but the first deleted.
  void DelSameControlBtnClick();

 protected:
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;

 private:
  // The grid's row follows the table's current row after a button moved it.
  void ShowCurrent();
  // MapsViewTree: the parent map column, shown while the Settings row's Tree is 1 or 2.
  void ShowTreeColumn();
  // The objects' grid on its dataset's current row.
  void ShowCurrentControl();

  TDm &dm;
  IMapPagesHost &host;
  TDataSetModel *controlsModel = nullptr;
  TMapPages buttons;
  TDataSetModel *model;
  TDataSet &maps;
  QPointer<TDataSet> settings;
  std::unique_ptr<TSqlQuery> treeMapsQ;
  int treeMapsQId = 0;
};

} // namespace tarvindo
