// The page "Események" of the settings: the event groups, and the event conditions of the project
// in a grid with a filter row, changed in place or through the dialog "Esemény feltétel adatai".
// Groups are created, changed and deleted through the record editor.
#pragma once

#include <QScrollArea>

#include <functional>

class QLabel;
class QTableView;

namespace tarvindo {

class IAlarmExpressions;
class IRecordEditor;
class TDm;
class TFilterGrid;

class TEventSettings : public QScrollArea {
  Q_OBJECT

 public:
  // None of the three is owned; 'expressions' opens the expression builder of the dialog.
  TEventSettings(TDm &dm, IRecordEditor &editor, IAlarmExpressions &expressions, QWidget *parent = nullptr);

  // The conditions: "Új esemény feltétel", "Módosít", "Másol" through the dialog; "Töröl".
  void NewEventExpBtnClick();
  void ModEventExpBtnClick();
  void CopyEventExpBtnClick();
  void DelEventExpBtnClick();
  // The groups: "Új csoport", "Módosít", "Töröl" (asked once more when the event lists hold events of
  // the group; its conditions and links stay).
  void NewEventBtnClick();
  void ModEventBtnClick();
  void DelEventBtnClick();

  // The help of the dialog's keyword.
  std::function<void(const QString &keyword)> FormHelp;
  // The question before a group with events is deleted (Yes: true); a message box unless replaced.
  std::function<bool(const QString &text)> AskYesNo;

  QTableView *EventGroupView;
  TFilterGrid *EventSetGrid;
  QTableView *EventSetView; // the grid of EventSetGrid
  QLabel *FilterNote;

 private:
  // The dialog for a new condition ('ujAdat'), a copy of the current one ('copyAdat') or the
  // current one.
  void ShowEventExpForm(bool ujAdat, bool copyAdat);

  TDm &dm;
  IRecordEditor &editor;
  IAlarmExpressions &expressions;
};

} // namespace tarvindo
