// "Felbontások": the screen sizes the maps are designed for, and the two settings that the map
// settings page takes from dialogs: the design size and the alarm window's font.
#pragma once

#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

class QPushButton;
class QTableView;

namespace tarvindo {

class IRecordEditor;
class TDataSet;
class TDataSetModel;

class TFelbontasForm : public QDialog {
  Q_OBJECT

 public:
  // 'felbontas': FelbontasT; its rows are created, changed and deleted through 'editor'.
  TFelbontasForm(TDataSet &felbontas, IRecordEditor &editor, QWidget *parent = nullptr);

  QTableView *Grid;
  QPushButton *NewBtn; // "Új"
  QPushButton *ModBtn; // "Módosít"
  QPushButton *DelBtn; // "Töröl"
  QPushButton *OkBtn;

 private:
  void ShowCurrent();

  TDataSet &felbontas;
  TDataSetModel *model;
};

// "Képernyő méret": the list shown; on OK the Settings row (put into edit when it is not) takes
// the current row's ID as its Felbontas. True on OK.
bool FelbontasBtnClick(TDataSet &felbontas, TDataSet &settings, IRecordEditor &editor, QWidget *parent);

// Asks for a font starting from the given one; nothing when the user declines.
using TFontChooser = std::function<std::optional<QFont>(const QFont &current)>;

// "Font" of the alarm window: on a chosen font 'alarmText' takes it and the Settings row (put into
// edit when it is not) its text as AlarmFont, keeping the colour the text had. The row is posted
// by the next page switch. True when a font was chosen.
bool AlarmFontBtnClick(QWidget *alarmText, TDataSet &settings, const TFontChooser &chooseFont);

} // namespace tarvindo
