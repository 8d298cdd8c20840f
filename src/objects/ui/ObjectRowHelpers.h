// What the button and text dialogs share: the lines of a picture list, the variables the "Változó"
// editors suggest, the caption schemas and the copies that follow the variable.
#pragma once

#include <QStringList>

#include <functional>

class QCheckBox;
class QWidget;

class QLineEdit;

namespace tarvindo {

class TDataSet;
class TExpressionEdit;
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

// The "Színek" tab: the colour animation, the base colours, visibility ("Keret nélkül" with
// 'noFrame'), font with "Függőleges" (made into 'fuggoleges'), position and size. Every expression
// editor's change also goes to 'onExpression'.
QWidget *BuildColoursTab(TPropertyDialog &d, TDm &dm, bool noFrame,
                         const std::function<void(TExpressionEdit *)> &onExpression, QCheckBox *&fuggoleges);

} // namespace tarvindo
