// Message boxes and questions the user answers: the stand-ins of the system's message box.
#pragma once

#include <QString>

class QWidget;

namespace tarvindo {

// Shows 'text' (lines separated by "\r") in a modal warning box with the program's name as its
// caption.
void ShowMessageBox(const QString &text);

// A modal warning over 'parent' with the buttons Yes and No, No by default; lines of 'text' may
// be separated by "\r". True for Yes.
bool AskYesNo(QWidget *parent, const QString &caption, const QString &text);

} // namespace tarvindo
