#include "ShellServices.h"

#include "DataSet.h"
#include "DmData.h"
#include "RuntimeContext.h"

#include <QFileDialog>
#include <QInputDialog>

namespace tarvindo {

void TShellStandIn::SetPagesChange() {
  TDataSet *settings = context.Data ? context.Data->SettingsT() : nullptr;
  if (settings && (settings->State() == TDataSetState::Edit || settings->State() == TDataSetState::Insert))
    settings->Post();
}

std::optional<QString> TShellStandIn::AskPassword(const QString &userName) {
  bool ok = false;
  const QString password =
      QInputDialog::getText(&window, QStringLiteral("Belépés"), userName + QStringLiteral(" jelszava:"),
                            QLineEdit::Password, QString(), &ok);
  if (!ok)
    return std::nullopt;
  return password;
}

QString TShellStandIn::ChooseDbFile(const QString &initialDir, const QString &fileName) {
  return QFileDialog::getOpenFileName(&window, QStringLiteral("Adatbázis megnyitása"),
                                      fileName.isEmpty() ? initialDir : initialDir + fileName,
                                      QStringLiteral("Projekt adatbázis (*.db);;Minden fájl (*)"));
}

} // namespace tarvindo
