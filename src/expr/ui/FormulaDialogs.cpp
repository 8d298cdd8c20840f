/*
 * Runs modal Qt dialogs that live on the stack for one call, so no state passes between calls
 * except the parent widget. A text prompt hands back what was typed; a message has its flags split
 * by MessageBoxSpec into icon, button ids and default, and the pressed button is turned back into
 * its id.
 */
#include "FormulaDialogs.h"

#include "FormatPicture.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace tarvindo {

QString TWidgetFormulaDialogs::Input(const QString &caption, const QString &prompt,
                                     const QString &defaultText) {
  QInputDialog dlg(parent_);
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setWindowTitle(caption);
  dlg.setLabelText(prompt);
  dlg.setTextValue(defaultText);
  // Cancelling yields a null string, not the default text.
  if (dlg.exec() != QDialog::Accepted)
    return QString();
  return dlg.textValue();
}

namespace {

// Windows button ids to Qt's standard buttons.
QMessageBox::StandardButton ButtonOf(int id) {
  // Id 1 has no case of its own and becomes OK through the default.
  switch (id) {
  case 2:
    return QMessageBox::Cancel;
  case 3:
    return QMessageBox::Abort;
  case 4:
    return QMessageBox::Retry;
  case 5:
    return QMessageBox::Ignore;
  case 6:
    return QMessageBox::Yes;
  case 7:
    return QMessageBox::No;
  default:
    return QMessageBox::Ok;
  }
}

} // namespace

int TWidgetFormulaDialogs::Message(const QString &text, const QString &caption, int flags) {
  const TMessageBoxSpec spec = MessageBoxSpec(flags);
  QMessageBox box(parent_);
  box.setWindowTitle(caption);
  box.setText(text);
  switch (spec.icon) {
  case 1:
    box.setIcon(QMessageBox::Critical);
    break;
  case 2:
    box.setIcon(QMessageBox::Question);
    break;
  case 3:
    box.setIcon(QMessageBox::Warning);
    break;
  case 4:
    box.setIcon(QMessageBox::Information);
    break;
  default:
    box.setIcon(QMessageBox::NoIcon);
    break;
  }
  // Kept in the order of spec.buttons, because defaultIndex counts from 0 into it: ids 6, 7 with
  // index 1 preselect No.
  std::vector<std::pair<QAbstractButton *, int>> buttons;
  for (int id : spec.buttons)
    buttons.emplace_back(box.addButton(ButtonOf(id)), id);
  box.setDefaultButton(qobject_cast<QPushButton *>(buttons[size_t(spec.defaultIndex)].first));
  // Escape answers Cancel when there is one, OK when OK is the only button, else nothing.
  int escapeId = 0;
  for (int id : spec.buttons)
    if (id == 2)
      escapeId = 2;
  if (spec.buttons.size() == 1 && spec.buttons[0] == 1)
    escapeId = 1;
  for (auto &[button, id] : buttons)
    if (id == escapeId)
      box.setEscapeButton(button);
  box.exec();
  for (auto &[button, id] : buttons)
    if (box.clickedButton() == button)
      return id;
  // Reached when no added button was clicked; without an escape id, the first button's id is the
  // answer.
  return escapeId ? escapeId : spec.buttons[0];
}

} // namespace tarvindo
