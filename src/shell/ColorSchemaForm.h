// The colour schemas' dialog ("Színséma adatai") and settings tab ("Színek").
#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace tarvindo {

class IRecordEditor;
class TColorSchemaEditor;
class TColorSchemaList;
class TDataSet;
class TDataSetModel;

// Edits the current ColorSchemaT row; the schema list beside it lets the property dialogs choose
// another row, which the dialog leaves current when it closes with "OKÉ". Closing with OK posts an
// edited row, any other close cancels it.
class TColorSchemaForm : public QDialog {
  Q_OBJECT

 public:
  // 'schemas': ColorSchemaT; 'list': the schema objects of the program.
  TColorSchemaForm(TDataSet &schemas, TColorSchemaList &list, QWidget *parent);

  QTableView *Grid;
  TColorSchemaEditor *Editor;
  QPushButton *OkBtn;
  QPushButton *CancelBtn;

  void done(int result) override;

 protected:
  // The test position is 30 at every show.
  void showEvent(QShowEvent *e) override;

 private:
  TDataSet &schemas;
  TColorSchemaList &list;
  TDataSetModel *model;
};

// The settings tab "Színek": the schemas' grid, the editors of the current row posting at once,
// and the buttons "Új szín séma", "Módosít" and "Töröl", each after switching to design mode.
class TColorSchemaPage : public QWidget {
  Q_OBJECT

 public:
  // 'messageTarget' receives WM_EnterDesign (may be null).
  TColorSchemaPage(TDataSet &schemas, TColorSchemaList &list, IRecordEditor &editor, QObject *messageTarget,
                   QWidget *parent = nullptr);

  QTableView *Grid;
  TColorSchemaEditor *Editor;
  QPushButton *NewBtn;
  QPushButton *ModBtn;
  QPushButton *DelBtn;

  // A double click on a row: that row in the dialog.
  void GridDblClick(int row);

 private:
  void ShowCurrent();

  TDataSet &schemas;
  TColorSchemaList &list;
  IRecordEditor &editor;
  QObject *messageTarget;
  TDataSetModel *model;
};

} // namespace tarvindo
