// The picture object's dialog ("Kép tulajdonságok"): the list of pictures with a transparent colour
// each, kept in Caption as text, a preview of the current picture from which the transparent colour
// can be picked, the expressions of visibility, blinking, rotation, speed, mirroring and picture
// change, the floating, the jump of a click and the position and size.
#pragma once

#include "MemTable.h"
#include "PropertyDialog.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableView;

namespace tarvindo {

class TExpressionEdit;
class TLookupCombo;
class TPictureList;
class TSqlQuery;

// The preview: the picture scaled in proportion to fit, centred; a press tells the point.
class TPicturePreview : public QWidget {
  Q_OBJECT

 public:
  explicit TPicturePreview(QWidget *parent = nullptr);

  // The picture shown (a null picture: none).
  void SetPicture(const QImage &picture);
  const QImage &Picture() const { return picture; }
  // Where the picture is drawn in the widget.
  QRect DrawnRect() const;
  // The pixel of the picture under the widget's point 'at'; nothing outside the drawn picture.
  std::optional<QPoint> SourcePixelAt(const QPoint &at) const;

 signals:
  void Pressed(const QPoint &at);

 protected:
  void paintEvent(QPaintEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;

 private:
  QImage picture;
};

class TImageForm : public TPropertyDialog {
  Q_OBJECT

 public:
  // FormCreate. 'pictures': the screens' picture cache (PictureList).
  TImageForm(TDm &dm, IPropertyDialogHost &host, TPictureList &pictures, QWidget *parent = nullptr);
  ~TImageForm() override;

  // The pictures while the dialog is open: Image (the file's full path) and TransparentColor.
  TMemTable ImageT;
  QTableView *ImageGrid;
  TPicturePreview *Image1;
  QPushButton *BitBtn1;       // "Hozzáad"
  QPushButton *BitBtn2;       // "Töröl"
  QPushButton *BitBtn3;       // "Átlátszó szín klikk"
  QPushButton *BitBtn4;       // "Törlés"
  QComboBox *ButtonModeCombo; // "Ugrás" -> ClickOperation
  QLabel *TargetLabel;
  TLookupCombo *TerkepSelectCombo;
  QPlainTextEdit *Url;
  QLabel *ReverseLabel; // "Tükrözés"
  // True until the first activation has been handled.
  bool Elso = true;

  // The editor of 'field'; nullptr when there is none.
  QWidget *Editor(const QString &field) const { return editors.value(field, nullptr); }
  // The pictures as listed: path, ";", the colour when there is one, one line each.
  QStringList ListedPictures();

  void ButtonModeComboChange();
  // "Hozzáad": a picture file chosen is listed, read afresh from then on.
  void BitBtn1Click();
  // "Töröl": the current picture leaves the list.
  void BitBtn2Click();
  // "Átlátszó szín klikk": the next press on the preview picks the transparent colour.
  void BitBtn3Click();
  // "Törlés": the current picture has no transparent colour.
  void BitBtn4Click();
  // A press on the preview at 'at'.
  void Image1MouseDown(const QPoint &at);
  // The current row changed: its picture in the preview.
  void ImageTAfterScroll();
  // The first activation: a new picture object starts with the file dialog.
  void FormActivate();

 protected:
  void FormShow() override;
  QList<QWidget *> NewVariableList() override;
  void WriteUnboundColumns() override;
  bool event(QEvent *e) override;

 private:
  QWidget *BuildPictureSide();
  QWidget *BuildSettingsSide();
  // The picture file chosen in the platform's open dialog; empty when cancelled.
  QString OpenPictureFile();
  // The library's rows of the folder and file of 'path' deleted, and its cached picture forgotten.
  void ForgetPicture(const QString &path);
  void SelectCurrentRow();

  TPictureList &pictures;
  // The preview shows the current row's picture (not the placeholder of one unreadable).
  bool previewIsPicture = false;
  QHash<QString, QWidget *> editors;
  std::unique_ptr<TSqlQuery> savedVars;
};

} // namespace tarvindo
