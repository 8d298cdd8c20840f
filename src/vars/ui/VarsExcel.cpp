// The page's "Export" and "Import": the variable grid to a workbook and a workbook sheet back into
// the variable table.
#include "VarsExcel.h"

#include "Dm.h"
#include "ErrorLog.h"
#include "ExcelImportForm.h"
#include "FilterGrid.h"
#include "GridXlsx.h"
#include "HvacImport.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "ProgramDir.h"
#include "StartUp.h"
#include "VarsPage.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTextStream>

namespace tarvindo {

namespace {

// Shared by export and import, which keep their last file under separate keys, FileName and
// ImportFileName.
const QString kSection = QStringLiteral("VarExport");

} // namespace

// Asks for a file, confirms overwriting, writes the filtered grid and opens the result. It reads
// the data through the view, so it needs a page.
void TVarsEditor::ToolButton7Click() {
  if (!page)
    return;
  TIniFile ini(ProgramIniPath());
  const QString proposed = ini.ReadString(kSection, QStringLiteral("FileName"), QString());
  // Qt's own overwrite question is switched off because the name may still get its extension
  // below; the question further down is asked about the final name.
  QString file = AskExportFileName ? AskExportFileName(proposed)
                                   : QFileDialog::getSaveFileName(host.DialogParent(), QString(), proposed,
                                                                  QStringLiteral("Excel fájlok (*.xlsx)"),
                                                                  nullptr, QFileDialog::DontConfirmOverwrite);
  if (file.isEmpty())
    return;
  // "vars" becomes "vars.xlsx", while a name that already has a suffix is kept as it is.
  if (QFileInfo(file).suffix().isEmpty())
    file += QStringLiteral(".xlsx");
  // Failing to remember the name is just logged; the export goes on.
  if (!ini.WriteString(kSection, QStringLiteral("FileName"), file))
    WriteLog(QStringLiteral("A fájl neve nem menthető: ") + ini.ErrorString());
  const QString question = QStringLiteral("A fájl már létezik. Felülírható?\r") + file;
  if (QFileInfo::exists(file) &&
      !(AskYesNo
            ? AskYesNo(question)
            : tarvindo::AskYesNo(host.DialogParent(), QGuiApplication::applicationDisplayName(), question)))
    return;
  // Every row the filter lets through, in the columns the grid shows and their order.
  QTableView *view = page->ValuesSetView;
  QList<int> columns;
  const QHeaderView *h = view->horizontalHeader();
  // Visual positions give the order on screen, logical ones the model's column. If the user drags
  // model column 3 to the front, visual 0 yields 3 and it is written first. Hidden columns such as
  // VSize drop out.
  for (int visual = 0; visual < h->count(); ++visual) {
    const int logical = h->logicalIndex(visual);
    if (!view->isColumnHidden(logical))
      columns << logical;
  }
  // The PLC column shows the PLC's address beside its name; the workbook holds the name alone, which
  // the import looks up again.
  TDm *dm = host.Dm();
  const bool plcName = dm && dm->HasDataSet(QStringLiteral("PlcT"));
  if (plcName)
    page->Model->SetDisplayLookup(QStringLiteral("PlcID"), &dm->DataSet(QStringLiteral("PlcT")),
                                  QStringLiteral("ID"), QStringLiteral("Name"));
  const QString error = WriteGridXlsx(file, *view->model(), columns);
  // Put back before the error is looked at, so that the grid shows the full PLC text again after a
  // failed export too. The field list must match the one in NewValuesGrid.
  if (plcName)
    page->Model->SetDisplayLookup(QStringLiteral("PlcID"), &dm->DataSet(QStringLiteral("PlcT")),
                                  QStringLiteral("ID"), QStringLiteral("Name;IP;Port;Serial;Address"));
  if (!error.isEmpty()) {
    ShowMessage(error);
    return;
  }
  if (OpenFile)
    OpenFile(file);
  else
    ShellExec(QStringLiteral("OPEN"), file, {}, QString(), SW_SHOWNORMAL);
}

// Chooses a workbook, lets the user map its columns in a dialog and imports the rows once the
// dialog is accepted.
void TVarsEditor::ToolButton14Click() {
  TDm *dm = host.Dm();
  if (!dm || !dm->HasDataSet(QStringLiteral("ValuesSetsT")))
    return;
  TIniFile ini(ProgramIniPath());
  const QString proposed = ini.ReadString(kSection, QStringLiteral("ImportFileName"), QString());
  const QString file =
      AskImportFileName
          ? AskImportFileName(proposed)
          : QFileDialog::getOpenFileName(host.DialogParent(), QString(), proposed,
                                         QStringLiteral("Excel fájlok (*.xlsx *.xls);;Minden fájl (*)"));
  if (file.isEmpty())
    return;
  if (!ini.WriteString(kSection, QStringLiteral("ImportFileName"), file))
    WriteLog(QStringLiteral("A fájl neve nem menthető: ") + ini.ErrorString());
  if (!QFileInfo::exists(file))
    return;
  TExcelImportForm form(*dm, host.DialogParent());
  form.ShowMessage = ShowMessage;
  form.Help = [this](const QString &keyword) { host.HH(keyword); };
  form.SetExcelFile(file);
  // Runs with the file already set and before the dialog is shown.
  if (PrepareImportForm)
    PrepareImportForm(form);
  if (Exec(form) != QDialog::Accepted)
    return;
  // Design mode and the undo snapshot wait until the dialog is accepted, so a cancelled import
  // causes neither.
  if (!Begin(QStringLiteral("Új változó")))
    return;
  ImportExcelRows(*dm, form.Header(), form.Rows(), form.Mapping(), form.Fallbacks());
}

// Design mode is requested first, so it is asked for even when the file choice is then cancelled.
// The hooks may be left empty: a missing file chooser is replaced by Qt's dialog, other missing
// ones are skipped.
void HVACImportBtnClick(TDm &dm, const THvacImportHooks &hooks) {
  if (hooks.MessageTarget)
    postMessage(hooks.MessageTarget, WM_EnterDesign);
  TIniFile ini(ProgramIniPath());
  const QString proposed =
      ini.ReadString(QStringLiteral("HVACIMPORT"), QStringLiteral("FILENAME"), QString());
  const QString file =
      hooks.AskFileName ? hooks.AskFileName(proposed)
                        : QFileDialog::getOpenFileName(hooks.DialogParent, QString(), proposed,
                                                       QStringLiteral("HVAC Modbus fájlok (*_Modbus.txt)"));
  if (file.isEmpty())
    return;
  if (!ini.WriteString(QStringLiteral("HVACIMPORT"), QStringLiteral("FILENAME"), file))
    WriteLog(QStringLiteral("A fájl neve nem menthető: ") + ini.ErrorString());
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    if (hooks.WErrorInfo)
      hooks.WErrorInfo(QStringLiteral("A fájl nem nyitható meg: ") + file + QStringLiteral(" (") +
                       f.errorString() + u')');
    return;
  }
  // A point list is a few hundred lines; anything far beyond that is not one.
  constexpr qint64 maxBytes = 16 * 1024 * 1024;
  // Checked before reading, because all lines are gathered in memory. The limit is 16 * 1024 *
  // 1024 = 16777216 bytes; a file of exactly that size still passes.
  if (f.size() > maxBytes) {
    if (hooks.WErrorInfo)
      hooks.WErrorInfo(QStringLiteral("A fájl túl nagy egy HVAC pontlistához: ") + file);
    return;
  }
  QTextStream in(&f);
  QStringList lines;
  while (!in.atEnd())
    lines << in.readLine();
  // Calling an empty std::function throws, so the importer gets a wrapper that can be called
  // whether or not the hook is set.
  const auto errorInfo = [&hooks](const QString &text) {
    if (hooks.WErrorInfo)
      hooks.WErrorInfo(text);
  };
  // A negative result ends here and leaves the status bar alone; zero or more counts as done.
  if (ImportHvacPoints(dm, lines, errorInfo) < 0)
    return;
  if (hooks.StatusInfoSizeing)
    hooks.StatusInfoSizeing();
}

} // namespace tarvindo
