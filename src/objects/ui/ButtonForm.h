// The button dialog ("Gomb adatok"): the property dialog of the operator's input objects, push
// buttons of every action, check boxes and radio groups. An action list with one page of editors
// per action, the pictures of the button in Files, the caption schemas, the copies that follow the
// variable and the notes on OK about the variable a control button writes.
#pragma once

#include "PropertyDialog.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace tarvindo {

class TExpressionEdit;
class TLookupCombo;

class TButtonForm : public TPropertyDialog {
  Q_OBJECT

 public:
  // The pages of BtnPages.
  enum TPage {
    pgSteps,
    pgSelector,
    pgMap,
    pgTrend,
    pgUrl,
    pgInfo,
    pgCheck,
    pgRadio,
    pgRecipe,
    pgForm,
    pgAlarm,
    pgPopup
  };
  // The "Változó" editors, and the result labels, by page.
  enum TVarPage { vpSteps, vpSelector, vpCheck, vpRadio, vpPopup };
  // ClickOperation of each item of the action list, in list order; and the page of each item.
  static const std::array<int, 15> &ClickOperations();
  static TPage PageOfItem(int item);

  // FormCreate. 'parent': the main window.
  TButtonForm(TDm &dm, IPropertyDialogHost &host, QWidget *parent = nullptr);
  ~TButtonForm() override;

  QTabWidget *Pages;          // "Működés", "Színek"
  QComboBox *ButtonModeCombo; // -> ClickOperation
  QStackedWidget *BtnPages;   // one page per action, tabs hidden
  std::array<TExpressionEdit *, 5> VarExps{};
  std::array<QLabel *, 5> ResultLabels{};
  // The previews of the normal picture ("..."): the selector's first, then the picture tabs'.
  QList<QToolButton *> NormalPreviews;
  QToolButton *PressedPreview; // the selector's pressed picture
  QToolButton *SelectorPreview;
  QToolButton *InfoPreview;
  QList<TLookupCombo *> CaptionSchemaCombos; // every "Szöveg séma"
  TLookupCombo *ReceptCombo;                 // "Recept definíció"
  TLookupCombo *SaveReceptCombo;             // "Mentett recept "
  QCheckBox *ToColorCheck;                   // the steps page's "Szín animációba másolja a változót"
  QCheckBox *FuggolegesCheck;                // "Függőleges" -> Rotation "90", "0" or "-1"

  // The picture dialog: from the folder and file given, the file chosen or an empty text.
  std::function<QString(const QString &folder, const QString &file)> ChoosePicture;
  // Where the picture dialog starts: the folder and the file selected in it.
  void PictureDialogStart(QString &folder, QString &file) const;

  void ButtonModeComboChange();
  void BitBtn1Click(); // "Kép hozzáad"
  void BitBtn3Click(); // "Kép csere"
  void BitBtn4Click(); // "Benyomott kép csere"
  // A "Szöveg séma" chosen: the schema's caption, and its colour schema when it has one.
  void cxDBLookupComboBox2PropertiesEditValueChanged();
  // "Recept definíció" chosen: the recipe table on that recipe, for the saved sets it lists.
  void cxDBLookupComboBox1PropertiesEditValueChanged();
  // The steps page's variable ('fromVariable'), or its copy switch, changed: the copies that
  // follow the variable (the popup chart's only from the variable).
  void VarExpPropertiesEditValueChanged(bool fromVariable = true);
  // The live check of 'edit', shown on every page's result label.
  void VarExp4PropertiesChange(QWidget *edit);

  void done(int result) override;

 protected:
  void FormShow() override;
  QList<QWidget *> NewVariableList() override;

 private:
  QWidget *BuildWorkTab();
  void BuildPage(TPage page);
  QWidget *PictureTab(QWidget *parent);
  QToolButton *Preview(QWidget *parent, bool pressed);
  // Loads 'file' into 'preview'; false when it cannot be read (the preview keeps what it had).
  static bool LoadPreview(QToolButton *preview, const QString &file);
  QString PickPicture();
};

} // namespace tarvindo
