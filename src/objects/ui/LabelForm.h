// The text dialog ("Szöveges változó adatai"): the property dialog of the text-like and embedded
// objects: plain and variable-dependent texts, web pages, the alarm text, the pageable map surface
// with its page list, the recipe information box, PDF documents, date and clock, the holiday
// calendar and the video player. A kind list with one page of editors per kind, the alignment
// buttons, the page list with picture thumbnails, and the caption schemas.
#pragma once

#include "MemTable.h"
#include "PropertyDialog.h"

#include <QPixmap>

#include <array>
#include <functional>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QTableView;

namespace tarvindo {

class TExpressionEdit;
class TLookupCombo;
class TSqlQuery;

class TLabelForm : public TPropertyDialog {
  Q_OBJECT

 public:
  // ControlType2 of each item of the kind list, in list order; the page shown is the item's index.
  static const std::array<int, 11> &KindValues();
  // The 32 x 32 picture the page list draws for 'text'; null when the text names no picture that
  // can be read (the list shows the text).
  static QPixmap Thumbnail(const QString &text);

  // FormCreate. 'parent': the main window.
  TLabelForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent = nullptr);
  ~TLabelForm() override;

  QTabWidget *Pages;                               // "Működés", "  Színek  "
  QComboBox *LabelModeCombo;                       // -> ControlType2
  QStackedWidget *LabelModePages;                  // one page per kind, tabs hidden
  std::array<QButtonGroup *, 2> AlignmentGroups{}; // "Igazítás" on the first two pages
  std::array<TExpressionEdit *, 2> VarExps{};      // "Változó": variable text, video
  QLabel *ResultLabel;                             // the variable page's
  QCheckBox *ToColorCheck;                         // "Szín animációba másolja a változót"
  QList<TLookupCombo *> CaptionSchemaCombos;       // "Szöveg séma"
  TLookupCombo *EventGroupCombo;                   // "Esemény csoport"
  QComboBox *FormatCombo;                          // "Formátum"
  QTableView *PageCtrlView;                        // the page list
  QComboBox *ButtonModeCombo;                      // "Ugrás" -> ClickOperation
  QLabel *TargetLabel;
  TLookupCombo *TerkepSelectCombo;
  QCheckBox *FuggolegesCheck;

  // The page list of the pageable surface while the dialog is open: Caption, Bitmap, Index.
  TMemTable PCT;

  // A file dialog: from the folder and file given, with the filter given; the file chosen or an
  // empty text.
  std::function<QString(const QString &folder, const QString &file, const QString &filter)> ChooseFile;

  void LabelModeComboChange();
  // An alignment button of tag 'tag' (1 left, 2 centre, 3 right).
  void SpeedButton1Click(int tag);
  void SpeedButton2Click(); // add a page
  void SpeedButton3Click(); // delete the current page
  void BitBtn1Click();      // the current page's picture
  void OpenPdfBtnClick();   // "Tallóz"
  // A "Szöveg séma" chosen: the schema's caption, and its colour schema when it has one.
  void cxDBLookupComboBox3PropertiesEditValueChanged();
  // The jump list changed: the target's label, list and memo.
  void ButtonModeComboChange();
  // The variable edited ('fromVariable'), or the colour copy switch changed.
  void VarExpPropertiesEditValueChanged(bool fromVariable = true);

 protected:
  void FormShow() override;
  QList<QWidget *> NewVariableList() override;
  void WriteUnboundColumns() override;

 private:
  QWidget *BuildWorkTab();
  void BuildKindPages();
  QWidget *PageList(QWidget *parent);
  // The alignment buttons of the row's TextAlignment pressed.
  void PressAlignment();

  QWidget *urlMemo = nullptr;
  std::unique_ptr<TSqlQuery> savedVars;
};

} // namespace tarvindo
