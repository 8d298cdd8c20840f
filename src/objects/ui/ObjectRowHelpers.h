// What the button and text dialogs share: the lines of a picture list, the variables the "Változó"
// editors suggest, the caption schemas and the copies that follow the variable.
#pragma once

#include <QStringList>

#include <functional>

class QCheckBox;
class QFontComboBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace tarvindo {

class TDataSet;
class TExpressionEdit;
class TJumpLine;
class TLookupCombo;
class TNumberEdit;
class TPropertyDialog;
class TDm;
class TVars;

// The lines of a list kept in a memo column (CR LF, LF or CR between them); a final line break
// ends the last line and opens no empty one.
QStringList PictureLines(const QString &text);

// Where the picture dialog starts for the picture list 'files': with an empty list in "KÉPEK" of
// the program folder with no file, else on the list's last entry, in its folder.
void PictureDialogStart(const QString &files, QString &folder, QString &file);

// The texts 'edit' offers while typed in.
void SetSuggestions(QLineEdit *edit, const QStringList &texts);
// The editor's suggestions, in order.
QStringList Suggestions(const QLineEdit *edit);
// Every variable of 'vars' as block, "." and name, in the list's name order.
QStringList VariableSuggestions(const TVars &vars);

// With CaptionSchemaID set: Caption takes the schema's text (empty when the schema is gone), and
// ColorSchema the schema's ColorSchemaID when it has one.
void ApplyCaptionSchema(TDm &dm, TDataSet &controls);

// ColorValue takes CaptionValue while CaptionToColor is set; with 'popup', PopupGrafikonID takes
// the id of the first variable CaptionValue names while CaptionToPopup is set (unchanged when it
// names none).
void CopyVariable(TDataSet &controls, const TVars &vars, bool popup);

// "Függőleges": Rotation "90" checked, "0" unchecked and "-1" (or anything else) undetermined,
// with its caption on the left.
void BindRotation(TPropertyDialog &d, QCheckBox *box);

// The "Súgó" memo on Hint, at most 'height' pixels high; a double click opens the hint editor.
QPlainTextEdit *HintMemo(TPropertyDialog &d, QWidget *parent, int height);

// The hint memo, and the jump line under it ("Csak olvasható" is 'readOnly'), as a grid's rows.
QGridLayout *HintAndJumpRows(TPropertyDialog &d, TDm &dm, const TVars &vars, QCheckBox *readOnly,
                             QWidget *parent, TJumpLine *&jump);

// The "Betűtípus" box: FontName, "Félkövér", "Dőlt" and FontSize (1 to 1000). A dialog adds its
// own rows (such as "Függőleges") to 'form'.
struct TFontBox {
  QGroupBox *box;
  QFormLayout *form;
  QFontComboBox *name;
  QCheckBox *bold, *italic;
  TNumberEdit *size;
};
TFontBox BuildFontBox(TPropertyDialog &d, QWidget *parent);

// The "Szín animáció" box: "Színséma" and the ColorSchema lookup, ColorValueMin, ColorValueMax
// and the ColorValue expression made by 'expression'. 'changed' follows the schema and bounds.
struct TColourAnimationBox {
  QGroupBox *box;
  QPushButton *schemaButton;
  TLookupCombo *schema;
  TNumberEdit *min, *max;
  TExpressionEdit *expression;
};
TColourAnimationBox BuildColourAnimationBox(
    TPropertyDialog &d, TDm &dm, QWidget *parent,
    const std::function<TExpressionEdit *(QWidget *parent, const QString &field)> &expression,
    const std::function<void()> &changed = {});

// The "Színek" tab: the colour animation, the base colours, visibility ("Keret nélkül" with
// 'noFrame'), font with "Függőleges" (made into 'fuggoleges'), position and size. Every expression
// editor's change also goes to 'onExpression'.
QWidget *BuildColoursTab(TPropertyDialog &d, TDm &dm, bool noFrame,
                         const std::function<void(TExpressionEdit *)> &onExpression, QCheckBox *&fuggoleges);

} // namespace tarvindo
