// The windows of the communication objects: the port window ("PortForm") with its PLC rows,
// operation rows, connection messages and socket state, and the PLC window ("PLC adatok") with the
// settings row, operation rows, error word, elapsed time and statistics. The grids are attached to
// their tables only while the window is shown. A window closes when its object is freed.
#pragma once

#include "DataSetModel.h"
#include "PlcFrm.h"
#include "PortFrm.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace tarvindo {

// A dataset grid model that shows the columns which do not apply to a PLC's kind as the
// communication type of their row says: drawn empty (PLC window) or silver on white (PLC tab).
class TPlcRowsModel : public TDataSetModel {
  Q_OBJECT

 public:
  enum class TInapplicable { Empty, Silver };
  // 'commType' gives the communication type of a row; empty: the row's CommTypeI column.
  TPlcRowsModel(TDataSet *dataSet, TInapplicable style, QObject *parent = nullptr);
  void SetCommTypeOf(std::function<QVariant(int row)> commType) { commTypeOf = std::move(commType); }
  // A lookup of the communication type's name for the CommTypeI column (the PLC tab).
  void SetCommTypeNames(TDataSet *commTypes) {
    SetDisplayLookup(QStringLiteral("CommTypeI"), commTypes, QStringLiteral("CommTypeI"),
                     QStringLiteral("CommTypeStr"));
  }

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  // Whether the cell applies to its row's kind; a row without a type applies everywhere.
  bool CellApplies(const QModelIndex &index) const;

 private:
  QVariant CommTypeOfRow(int row) const;
  TInapplicable style;
  std::function<QVariant(int row)> commTypeOf;
};

// Which columns of the settings rows a window shows for a communication type: IP and Port for the
// TCP kinds, the serial columns for the others but the simulator.
bool SettingsColumnShown(const QString &fieldName, int commType);

class TPortFormWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TPortFormWindow(TPortForm &port, QWidget *parent = nullptr);

  QTableView *DmPlcGrid;
  QTableView *PlcGrid;
  QPlainTextEdit *Memo1;
  QLabel *Panel1;
  QCheckBox *cxDBCheckBox16;
  // The main window's help routine.
  std::function<void(const QString &keyword)> Help;

  TPortForm *Port() const { return port; }

 protected:
  void showEvent(QShowEvent *e) override; // FormShow
  void hideEvent(QHideEvent *e) override; // FormHide
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void Attach(bool on);
  QPointer<TPortForm> port;
};

class TPlcFormWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TPlcFormWindow(TPlcForm &plc, QWidget *parent = nullptr);

  QTableView *DmPlcGrid;
  QTableView *PlcGrid;
  QToolButton *NeedClockUpload;
  QLabel *HibaJelzoLabel;
  QLabel *TimeOutText;
  QPushButton *PingBtn;
  QLabel *Stat_Label;
  QPushButton *PortShowBtn;
  QPlainTextEdit *Memo1;

  // "port ablak": shows the window of every port.
  std::function<void()> ShowPortWindows;
  // The logged-in user's rights; a double click on the settings opens the PLC editor for 100.
  std::function<int()> UserRights;
  std::function<void(int plcId)> EditPlc;
  std::function<void(const QString &keyword)> Help;

  TPlcForm *Plc() const { return plc; }
  // Takes the texts, colours and visibility of the PLC object.
  void Refresh();

 protected:
  void showEvent(QShowEvent *e) override;
  void hideEvent(QHideEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void Attach(bool on);
  void SettingsDoubleClicked();
  QPointer<TPlcForm> plc;
};

// One window per object, made when first asked for and raised again later.
class TCommWindows : public QObject {
  Q_OBJECT

 public:
  explicit TCommWindows(QObject *parent = nullptr);
  ~TCommWindows() override;

  TPortFormWindow *ShowPortWindow(TPortForm &port);
  TPlcFormWindow *ShowPlcWindow(TPlcForm &plc);
  TPortFormWindow *PortWindowOf(const TPortForm *port) const;
  TPlcFormWindow *PlcWindowOf(const TPlcForm *plc) const;

  // Set on every window made.
  std::function<void()> ShowPortWindows;
  std::function<int()> UserRights;
  std::function<void(int plcId)> EditPlc;
  std::function<void(const QString &keyword)> Help;

 private:
  QList<QPointer<TPortFormWindow>> portWindows;
  QList<QPointer<TPlcFormWindow>> plcWindows;
};

} // namespace tarvindo
