// Message boxes and questions the user answers: the stand-ins of the system's message box.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tarvindo {

// Shows 'text' (lines separated by "\r") in a modal warning box with the program's name as its
// caption.
void ShowMessageBox(const QString &text);

// A modal warning over 'parent' with the buttons Yes and No, No by default; lines of 'text' may
// be separated by "\r". True for Yes.
bool AskYesNo(QWidget *parent, const QString &caption, const QString &text);

// Runs the action of a page's button: an EAbort (a handler that stopped it on purpose) ends it
// silently, any other failure is shown with 'show' (by default in a message box), so that a click
// never ends the program.
void Guarded(const std::function<void()> &action,
             const std::function<void(const QString &)> &show = ShowMessageBox);

} // namespace tarvindo
