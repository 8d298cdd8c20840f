// The page "Telefon" of the settings: the phone groups and how each is notified, the numbers of the
// groups in priority order with their attempts and pauses, and the event groups whose alarms the
// selected phone group receives. New, changed and deleted rows go through the record editor.
#pragma once

#include <QScrollArea>

#include <functional>

class QPlainTextEdit;
class QTableView;

namespace tarvindo {

class IRecordEditor;
class TDm;

class TTelefonTab : public QScrollArea {
  Q_OBJECT

 public:
  // Neither 'dm' nor 'editor' is owned.
  TTelefonTab(TDm &dm, IRecordEditor &editor, QWidget *parent = nullptr);

  // The numbers: "Új szám", "Javít", "Töröl" (the priorities renumbered after), "Feljebb", "Lejjebb".
  void UjSzamBtnClick();
  void ModSzamBtnClick();
  void DelSzamBtnClick();
  void UpSzamBtnClick();
  void DownSzamBtnClick();
  // The groups: "Új csoport", "Javít", "Töröl" (with its numbers).
  void UjTelefonGroupBtnClick();
  void EditTelefonGroupBtnClick();
  void DelTelefonBtnClick();

  QTableView *TelefonGroupView;
  QTableView *TelefonView;
  // The links of the group selected in TelefonGroupView.
  QTableView *CallEventGroupView;
  QPlainTextEdit *TelefonNote;

 private:
  TDm &dm;
  IRecordEditor &editor;
};

} // namespace tarvindo
