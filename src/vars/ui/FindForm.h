// The variable search window "Változó keresés": where on the map pages each variable is used. Its
// lists are read once, when it is made: every name that an expression column of a map object uses
// (a project variable, a name the project does not know, or a system variable) and, for each, the
// objects and columns that use it. A double click on a use shows that object on its page.
#pragma once

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QComboBox;
class QStandardItemModel;
class QTableView;
class QTimer;

namespace tarvindo {

class TDataSet;
class TDm;
class TRaScrollBox;
class TVars;

// What the search window asks of the station.
class IFindFormHost {
 public:
  virtual ~IFindFormHost() = default;
  // The names of an expression text: project variables, unknown names and system variables.
  virtual void GetVarListFromExp(const QString &text, QStringList &exist, QStringList &unknown,
                                 QStringList &system) = 0;
  // The tab of the map page 'mapId' on the main window's map pages; nullptr when there is none.
  virtual QWidget *FindMapPage(int mapId) = 0;
  // 'sheet' becomes the map page shown.
  virtual void ShowMapPage(QWidget *sheet) = 0;
  // The page container of a map tab; nullptr when it has none.
  virtual TRaScrollBox *PageBox(QWidget *sheet) = 0;
  // The object of the Controls row 'controls' stands on, inside 'box'; nullptr when not built.
  virtual QWidget *FindControl(TRaScrollBox *box, TDataSet &controls) = 0;
  // The designer's selection.
  virtual void ResizerClear() = 0;
  virtual void ResizerInsertControl(QWidget *control) = 0;
};

class TFindForm : public QWidget {
  Q_OBJECT

 public:
  // A name found in the expressions (VarsT).
  struct TVarName {
    int VarId = 0;
    QString ValueName;
    // Empty for a project variable, "Ismeretlen" for an unknown name, "Rendszer" for a system one.
    QString Status;
  };
  // A use of a name by a map object (ControlsT).
  struct TVarUse {
    int VarID = 0; // the VarId of the name
    int ID = 0;    // the object's Controls row
    int MapID = 0;
    QVariant ParentID;
    int ControlType = 0;
    QString FDispName; // the column, or "Első változó"
    QString Expression;
    int XPoz = 0;
    int YPoz = 0;
  };

  // Reads every map object of 'dm' at once (GetVars); its place and size from the ini file.
  TFindForm(TDm &dm, TVars &vars, IFindFormHost &host, QWidget *parent = nullptr);
  ~TFindForm() override;

  // Both lists from the objects of the map page 'mapId' (null: of every page), each in its order:
  // names by status (project variables first) and name, uses by name and position.
  void GetVars(const QVariant &mapId = QVariant());
  // The uses of the object of the row 'controls' stands on, by the columns its type evaluates.
  void GetVarListFromControls(TDataSet &controls);
  // The uses of the names in the column 'column' of that row.
  void AddToControl(TDataSet &controls, const QString &column);

  QList<TVarName> VarsT;
  QList<TVarUse> ControlsT;

  // "Változó" and "Térkép oldal": the chosen name's VarId and map page's ID in their item data;
  // Delete clears a choice.
  QComboBox *VarCombo;
  QComboBox *MapCombo;
  QTableView *Grid;
  // The uses shown, as indexes into ControlsT, in grid order.
  QList<int> ShownUses() const { return shown; }
  // The double click on the grid's row 'row'.
  void ShowUse(int row);
  // The object found by the last double click, blinking until the timer ends.
  QWidget *FoundControl() const { return foundControl; }
  QTimer *BlinkTimer;
  // The timer's end: the found object stops blinking and is forgotten.
  void BlinkTimerTimer();

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override;
  void hideEvent(QHideEvent *e) override;

 private:
  void FillCombos();
  // The grid after a change of either choice.
  void Filter();
  void StopBlinking();
  // The VarId of 'name' (found exactly, else appended with 'status').
  int NameId(const QString &name, const QString &status);
  void AddUse(TDataSet &controls, int varId, const QString &column, const QString &expression);

  TDm &dm;
  TVars &vars;
  IFindFormHost &host;
  QStandardItemModel *rows;
  QList<int> shown;
  QPointer<QWidget> foundControl;
};

} // namespace tarvindo
