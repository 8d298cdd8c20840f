// Pages of the main window about the PLCs: the PLC tab's grid and the simulator page, where the
// user sets the raw values of simulated variables by hand.
#pragma once

#include "DataSetModel.h"

#include <QTableView>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;

namespace tarvindo {

class TDm;
class TColumnFilterProxy;
class TPlcRowsModel;

// The PLC tab's grid over PlcT: read-only, the communication type by its name, the cells that do
// not apply to a row's kind in silver on white. A double click opens the row's PLC window.
class TPlcView : public QTableView {
  Q_OBJECT

 public:
  explicit TPlcView(TDm &dm, QWidget *parent = nullptr);
  static const QStringList &Columns();
  TPlcRowsModel *Model() const { return rows; }
  // "Megnyit": the PLC window of the current row's PLC.
  std::function<void(int plcId)> OpenPlc;

 private:
  TDm &dm;
  TPlcRowsModel *rows;
};

// What the PLC tab's buttons ask of the station.
class IPlcTabHost {
 public:
  virtual ~IPlcTabHost() = default;
  // The target of WM_EnterDesign, posted before the project is changed.
  virtual QObject *MessageTarget() = 0;
  // Takes an undo snapshot of the variables and PLCs named 'operation'.
  virtual void MakeUndoValues(const QString &operation) = 0;
  // Asks, then deletes the current row of 'dataSet'; true when the user answered Yes.
  virtual bool TorzsDelRecord(TDataSet &dataSet) = 0;
  // Lays out the status bar for the PLCs again.
  virtual void StatusInfoSizeing() = 0;
  // Shows the window of the PLC object of 'plcId', when it exists.
  virtual void OpenPlc(int plcId) = 0;
  // Asks every PLC with a clock block for a clock upload.
  virtual void RequestClockUploads() = 0;
  // "Visszavon" and "Újracsinál": the variable and PLC tables one undo level back or forth.
  virtual void PlcUndoBtnClick() = 0;
  virtual void PlcRedoBtnClick() = 0;
  virtual void HH(const QString &keyword) = 0;
  // "Importál": an HVAC point list becomes a PLC with its variables.
  virtual void HVACImportBtnClick() {}
};

class ISerialPortList;

// The PLC tab: the grid and the buttons "Új PLC", "Módosít", "Töröl", "Visszavon", "Újracsinál"
// and "Megnyit"; new and changed rows go through the PLC editor.
class TPlcTab : public QWidget {
  Q_OBJECT

 public:
  TPlcTab(TDm &dm, IPlcTabHost &host, const ISerialPortList &ports, QWidget *parent = nullptr);

  TPlcView *PlcView;
  QPushButton *UjPlcBtn;
  QPushButton *ModPlcBtn;
  QPushButton *DelPlcBtn;
  QPushButton *PlcUndoBtn;
  QPushButton *PlcRedoBtn;
  QPushButton *OpenPlcBtn;
  QPushButton *OraFeltoltesBtn;
  QPushButton *ImportBtn;

  void UjPlcBtnClick();
  void ModPlcBtnClick();
  void DelPlcBtnClick();
  void OpenPlcBtnClick();
  void OraFeltoltesBtnClick();

 private:
  // The PLC editor on the current row; true when it closed with OK.
  bool ShowEditor();

  TDm &dm;
  TDataSet &plc;
  IPlcTabHost &host;
  const ISerialPortList &ports;
};

// SimulatorT in a card view ("Kártya nézet") and a grid ("Rács nézet") with a filter row; only
// AValue can be edited, and each edit is posted at once.
class TSimulatorPage : public QWidget {
  Q_OBJECT

 public:
  explicit TSimulatorPage(TDm &dm, QWidget *parent = nullptr);
  static const QStringList &GridColumns();

  QTabWidget *Views;
  QListView *CardView;
  QTableView *GridView;
  QList<QLineEdit *> FilterRow;
  TColumnFilterProxy *GridFilter;
};

} // namespace tarvindo
