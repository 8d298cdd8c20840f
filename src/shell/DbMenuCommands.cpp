#include "DbMenuCommands.h"

#include "Dm.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "MessageBoxes.h"
#include "ProjectImport.h"
#include "Schema.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace tarvindo {

namespace {

const QString kFilter = QStringLiteral("Adatbázis (*.db);;Minden fájl (*.*)");

bool Chosen(TDataSet &choices, const char *field) {
  const TField &f = choices.FieldByName(field);
  return !f.IsNull() && f.AsBoolean();
}

} // namespace

TDbMenuUi DefaultDbMenuUi(QWidget *parent, std::function<bool(TDataSet &)> torzsNewRecord) {
  TDbMenuUi ui;
  ui.SaveDb = [parent](const QString &dir, const QString &name) {
    QFileDialog d(parent, QStringLiteral("Mentés más néven"), dir, kFilter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(QStringLiteral("db"));
    // The questions about an existing file are the command's own.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    d.selectFile(name);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                         : QString();
  };
  ui.OpenDb = [parent](const QString &dir) {
    QFileDialog d(parent, QStringLiteral("Táblázat import"), dir, kFilter);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setDefaultSuffix(QStringLiteral("db"));
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                         : QString();
  };
  ui.AskYesNo = [parent](const QString &caption, const QString &text) {
    return AskYesNo(parent, caption, text);
  };
  ui.TorzsNewRecord = std::move(torzsNewRecord);
  ui.ShowMessage = [](const QString &text) { ShowMessageBox(text); };
  return ui;
}

TTableDef ImportDataTDef() {
  TTableDef def;
  def.name = QStringLiteral("ImportDataT");
  const std::pair<const char *, const char *> fields[] = {
      {"ColorSchema", "Színsémák importálása?"}, {"TextSchema", "Szövegsémák importálása?"},
      {"Urlap", "Űrlapok importálása?"},         {"Telefon", "Telefonszámok importálása?"},
      {"Users", "Felhasználók importálása?"},    {"Grafikonok", ""}};
  for (const auto &[name, label] : fields) {
    TFieldDef f = TFieldDef::Make(QString::fromUtf8(name), TFieldType::Boolean);
    f.label = QString::fromUtf8(label);
    def.fields.append(f);
  }
  return def;
}

bool SaveAsDb(const TDbMenuUi &ui, int rights) {
  if (rights != 100)
    return false;
  const TDmVars &v = DmVars();
  const QString chosen = ui.SaveDb(v.DataDir, v.ProjectDbName);
  if (chosen.isEmpty() || QFileInfo(chosen).completeBaseName().isEmpty())
    return false;
  if (QFileInfo(chosen).completeBaseName().right(4).toUpper() == QLatin1String("DATA") &&
      !ui.AskYesNo(
          QString(),
          QStringLiteral("Ez úgy néz ki mintha egy adat fájl volna. Biztos hogy így akarod menteni?")))
    return false;
  if (QFileInfo::exists(chosen) &&
      !ui.AskYesNo(QStringLiteral("Figyelem!"),
                   QStringLiteral("Ilyen nevű fájl már létezik! ") + chosen + QStringLiteral("\rFelülírod?")))
    return false;
  QString failure;
  switch (SaveProjectAs(chosen, failure)) {
  case TSaveAsResult::SameFile:
    return false;
  case TSaveAsResult::Failed:
    ui.ShowMessage(QStringLiteral("Az adatbázis mentése nem sikerült: ") + chosen + QStringLiteral("\r") +
                   failure);
    return false;
  case TSaveAsResult::Saved:
    break;
  }
  return true;
}

void ImportFromProject(TDm &dm, const TDbMenuUi &ui, int rights, TMemTable &importDataT) {
  // The import brings users and their rights: as much as saving the project under another name.
  if (rights != 100)
    return;
  const QString file = ui.OpenDb(DmVars().DataDir);
  if (file.isEmpty())
    return;
  if (!importDataT.Active())
    importDataT.Open();
  importDataT.EmptyTable();
  if (!ui.TorzsNewRecord(importDataT))
    return;
  TConnection project(QStringLiteral("ImportConnection"));
  project.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
  try {
    project.Open();
  } catch (const EDatabaseError &e) {
    DmErrorInfo(QStringLiteral("Az importálandó adatbázis nem nyitható meg: ") + e.Message());
    return;
  }
  if (Chosen(importDataT, "ColorSchema"))
    ImportTables(dm.DataSet(QStringLiteral("ColorSchemaT")), project);
  if (Chosen(importDataT, "TextSchema"))
    ImportTables(dm.DataSet(QStringLiteral("CaptionSchemaT")), project);
  if (Chosen(importDataT, "Urlap"))
    ImportForms(dm, project);
  if (Chosen(importDataT, "Telefon"))
    ImportTables(dm.DataSet(QStringLiteral("TelefonT")), project);
  if (Chosen(importDataT, "Users"))
    ImportTables(dm.DataSet(QStringLiteral("UserT")), project);
  project.Close();
  if (Chosen(importDataT, "Grafikonok")) {
    const QString dataFile = ImportDataFileOf(file);
    if (!QFileInfo::exists(dataFile)) {
      DmErrorInfo(QStringLiteral("Grafikon import hiba. Nincs meg az adatfájl: ") + dataFile);
      return;
    }
    TConnection data(QStringLiteral("ImportDataConnection"));
    data.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + dataFile);
    try {
      data.Open();
    } catch (const EDatabaseError &e) {
      DmErrorInfo(QStringLiteral("Grafikon import hiba. ") + e.Message());
      return;
    }
    ImportCharts(dm, data);
    data.Close();
  }
}

} // namespace tarvindo
