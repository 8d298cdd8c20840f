// The information window of a map button: a title, a text that a file of the project may hold,
// and an edit button that saves the text back into that file.
#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace tarvindo {

// Shown without waiting; freed when closed. The text file is rich text in Qt's HTML form; a
// caption that names no existing file is shown as plain text, and a save then writes nowhere.
class TInfoForm : public QDialog {
  Q_OBJECT

 public:
  // 'caption' is a file name (relative to the program folder, "\" taken as "/") or the text.
  TInfoForm(int id, const QString &title, const QString &caption, bool readOnly, QWidget *parent = nullptr);

  QTextEdit *Inf;
  QPushButton *EditBtn;
  int ID;
  // The file the text came from; empty when the caption was the text itself.
  QString FileName;

  // The first press makes the text editable, the second saves it into its file.
  void EditBtnClick();
};

} // namespace tarvindo
