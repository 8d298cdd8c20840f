// The OK and "Mégse" buttons at the foot of a dialog, made one way for every dialog.
#pragma once

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace tarvindo {

// What Enter does in the dialog: the dialog's usual choice (a button with focus takes it), always
// OK, or never a button (the editors of the dialog keep Enter for themselves).
enum class TEnterKey { Usual, Ok, NoButton };

struct TOkCancelButtons {
  QPushButton *Ok;
  QPushButton *Cancel;
};

// The two buttons as children of 'dialog', named "OkBtn" and "CancelBtn", a click accepting or
// rejecting it. 'okCaption' is the dialog's own word for OK.
TOkCancelButtons NewOkCancelButtons(QDialog *dialog, const QString &okCaption,
                                    TEnterKey enter = TEnterKey::Usual);

// The two buttons alone, named as above, as children of 'window' (a window that is no dialog
// decides itself what they do).
TOkCancelButtons NewOkCancelPair(QWidget *window, const QString &okCaption,
                                 TEnterKey enter = TEnterKey::Usual);

// "Mégse" alone, named "CancelBtn", for a window that offers nothing to accept.
QPushButton *NewCancelButton(QWidget *window);

// The two buttons at the right of a new row.
QHBoxLayout *OkCancelRow(const TOkCancelButtons &buttons);

} // namespace tarvindo
