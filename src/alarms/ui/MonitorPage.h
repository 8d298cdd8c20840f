// The page "Adat monitor" of the settings: the data monitors, each a named set of saved variables
// whose recent history goes into one file, and the variables of the selected monitor. Monitors are
// created, changed and deleted through the record editor, variables added through the chooser of
// saved variables; "Teszt fájl" makes the selected monitor's file and opens it.
#pragma once

#include <QScrollArea>
#include <QStyledItemDelegate>

#include <functional>

class QTableView;

namespace tarvindo {

class IRecordEditor;
class ISavedVarChooser;
class TDm;

// The editor of a folder column: the folder's text with a button that opens the folder chooser.
class TFolderDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The folder chooser: the folder chosen, starting from 'start'; empty when none was chosen. The
  // system's folder dialog unless replaced.
  std::function<QString(QWidget *parent, const QString &start)> ChooseFolder;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

class TMonitorPage : public QScrollArea {
  Q_OBJECT

 public:
  // None of 'dm', 'editor', 'chooser' is owned. 'messageTarget' receives WM_EnterDesign before
  // every change of monitors and their variables; 'saveMonitorCSV' makes the current monitor's
  // file and returns its name.
  TMonitorPage(TDm &dm, IRecordEditor &editor, ISavedVarChooser &chooser, QObject *messageTarget,
               std::function<QString()> saveMonitorCSV, QWidget *parent = nullptr);

  // "Új Monitor csoport", "Javít", "Töröl": a monitor through the record editor.
  void NewMonitorBtnClick();
  void EditMonitorBtnClick();
  void DelMonitorBtnClick();
  // "Változó hozzáadás": a line per variable chosen; "Töröl" beside the lines: the selected lines,
  // from the last to the first, without a question.
  void UjMonitorLineBtnClick();
  void DelMonitorLineBtnClick();
  // "Teszt fájl": the current monitor's file, opened.
  void TestMonitorBtnClick();

  // Opens a file as the desktop opens it; ShellExec with the verb "open" unless replaced.
  std::function<bool(const QString &file)> OpenFile;

  QTableView *MonitorView;
  QTableView *MonitorLineView;
  TFolderDelegate *MappaDelegate;

 private:
  void EnterDesign();

  TDm &dm;
  IRecordEditor &editor;
  ISavedVarChooser &chooser;
  QObject *messageTarget;
  std::function<QString()> saveMonitorCSV;
};

} // namespace tarvindo
