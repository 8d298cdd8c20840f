// The information window of a map button: a title, a text that a file of the program folder may
// hold, and an edit button through which an operator with the right changes it.
#pragma once

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace tarvindo {

class TDataSet;

// Shown without waiting, on top of the other windows; freed when closed. The text file is rich
// text in Qt's HTML form; a caption that names no existing file is shown as plain text.
class TInfoForm : public QDialog {
  Q_OBJECT

 public:
  // 'id': the screen object's ID; 'title': the window caption ("Információs ablak" when empty);
  // 'caption': a file name (relative to the program folder, "\" taken as "/") or the text itself;
  // 'controls': the objects' table (ControlsT) a changed text is saved through; may be null.
  TInfoForm(int id, const QString &title, const QString &caption, bool readOnly, TDataSet *controls,
            QWidget *parent = nullptr);

  QTextEdit *Inf;
  QPushButton *EditBtn;   // "Szerkeszt", down while the text is editable
  QPushButton *cyBitBtn1; // "OKÉ"
  int ID;
  // The text was changed since the window opened.
  bool Modify = false;

  void EditBtnClick(bool down);
  // OK with a changed text saves it: into the file the object's Caption names when it exists, or
  // else as the Caption itself. A failed save is reported; the window closes either way.
  void done(int result) override;

 protected:
  // Losing the activation closes the window without saving.
  bool event(QEvent *e) override;

 private:
  void Save();

  TDataSet *controls;
  bool closing = false;
};

// The file a caption names, with "\" taken as "/" and a relative name in the program folder;
// empty when the caption names no existing file.
QString InfoFileOf(const QString &caption);

} // namespace tarvindo
