// The "Verem" page of the settings: the record stacks and the levels of the current stack, with
// their new, edit and delete buttons (through the record editor) and the viewer of a stack's rows.
#pragma once

#include <QWidget>

#include <functional>

class QPushButton;
class QTableView;

namespace tarvindo {

class IRecordEditor;
class TDataSetModel;
class TDm;
class TStackForm;

class TStackPage : public QWidget {
  Q_OBJECT

 public:
  TStackPage(TDm &dm, IRecordEditor &editor, QWidget *parent = nullptr);

  // The stack list: "Új verem tároló", "Javít", "Teszt fájl", "Töröl".
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  void BitBtn7Click();
  // The level list of the current stack: "Verem szint hozzáadás", "Javít", "Töröl".
  void BitBtn10Click();
  void BitBtn16Click();
  void BitBtn11Click();

  // The viewer's question (Yes: true) and message; message boxes unless replaced.
  std::function<bool(const QString &)> AskYesNo;
  std::function<void(const QString &)> ShowMessage;
  // Shows the viewer modally; exec() unless replaced.
  std::function<void(TStackForm &)> ShowStackForm;

  QTableView *StackView;
  QTableView *StackFieldsView;

 private:
  TDm &dm;
  IRecordEditor &editor;
  TDataSetModel *stacks;
  TDataSetModel *levels;
};

} // namespace tarvindo
