// The page's "Export" and "Import" on a real project, offscreen: the grid's rows written to a
// workbook that openpyxl reads with the grid's headers and texts and that imports back without any
// column choice, and the import window's sheet choice, overrides, Delete key and open failures.
#include "ExcelImportForm.h"
#include "FilterGrid.h"
#include "IniFile.h"
#include "Messages.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "Undo.h"
#include "VarsExcel.h"
#include "VarsPage.h"
#include "VarsProject.h"

#include <QComboBox>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Host for the variables page, and the widget its dialogs belong to. It counts the requests for
// design mode and takes real snapshots, recording their names; the commands that these tests do
// not use have empty bodies. dm is not owned and must be set before the page asks for it.
struct THost : QObject, IVarsPageHost {
  TDm *dm = nullptr;
  TRunState run;
  int enterDesign = 0;
  QStringList snapshots;
  QWidget window;

  QObject *MessageTarget() override { return this; }
  void MakeUndoValues(const QString &operation) override {
    snapshots << operation;
    // Calls the free function, which the member of the same name would otherwise hide.
    tarvindo::MakeUndoValues(*dm, run, operation);
  }
  void HH(const QString &) override {}
  TDm *Dm() override { return dm; }
  QWidget *DialogParent() override { return &window; }
  void EditFieldExpression(TDataSet &, const QString &) override {}
  void MoveValuesBtnClick() override {}
  void CopyVarTableBtnClick() override {}
  void DelVarTableBtnClick() override {}
  void InfoWhereBtnClick() override {}

 protected:
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EnterDesign)
      ++enterDesign;
  }
};

// Replaces every dialog of the editor by a hook, so a whole export or import runs without a user.
// The tests play the user's part through act and accept.
struct TPageProject : TVarsProject {
  THost host;
  // Declared after host, so it is created after it and destroyed before it, while the host and its
  // window still exist.
  TVarsEditor editor{host};
  QStringList shown;
  std::function<void(TExcelImportForm &)> act;
  int accept = QDialog::Accepted;

  TPageProject() {
    host.dm = p.dm.get();
    OpenUndos(*p.dm, host.run);
    // The window owns the layout, so nothing has to delete it; it is in place before the page is
    // built into the window.
    new QVBoxLayout(&host.window);
    editor.RebuildPage(&host.window);
    editor.ShowMessage = [this](const QString &text) { shown << text; };
    // act is looked up at each call, so a test can set or clear it between two imports. The log is
    // silenced here to keep expected errors out of it.
    editor.PrepareImportForm = [this](TExcelImportForm &f) {
      f.LogError = [](const QString &) {};
      if (act)
        act(f);
    };
    // No dialog is really run; the result is whatever accept holds at that moment.
    editor.Exec = [this](QDialog &) { return accept; };
  }
  QStringList Rows() {
    return p.Texts(
        p.dm->Connection,
        QStringLiteral("SELECT Block || '.' || ValueName || ' ' || PlcID || ' ' || WordNo FROM ValuesSets "
                       "ORDER BY ID"));
  }
};

// openpyxl's reading of the first sheet: one line per row, cells joined by "|".
QString ReadBack(const QString &file) {
  // An independent reader checks the export, so a mistake shared by the program's own writer and
  // reader cannot go unnoticed.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import sys, openpyxl\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                          "for r in ws.iter_rows(values_only=True):\n"
                          "    print('|'.join('' if v is None else str(v) for v in r))\n"),
           file});
  // On failure the error text of Python is returned in place of the rows, so the failing check in
  // the test prints the reason.
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// An export is read by openpyxl and then imported again, while the import tests make their input
// files themselves. Each test builds its own project, so rows and snapshots start afresh.
class TestVarsExcel : public QObject {
  Q_OBJECT

 private slots:
  void exportImportsBack();
  void importWindow();
  void badWorkbook();
  void hvacCommand();
  void xlsImport();

 private:
  // One directory for all the tests, which therefore use different file names; it is removed with
  // the test object.
  QTemporaryDir dir;
};

void TestVarsExcel::exportImportsBack() {
  TPageProject v;
  TDataSet &plcs = v.T("PlcT");
  plcs.Append();
  plcs.FieldByName("Name").SetAsString(QStringLiteral("Második"));
  plcs.Post();
  const int plc2 = plcs.FieldByName("ID").AsInteger();
  plcs.First();
  // On the second PLC, to show that the PLC is written to the workbook by name and found again
  // from it on import.
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("Temp5"), 10, {{"PlcID", plc2}});
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("Szint"), 11);
  const QStringList before = v.Rows();
  QTableView *view = v.editor.Page()->ValuesSetView;
  // A hidden column stays out of the workbook.
  view->setColumnHidden(27, true);
  // Pins down which column was hidden; if the columns are ever reordered, the test stops here and
  // not at the header check below.
  QCOMPARE(view->model()->headerData(27, Qt::Horizontal).toString(), QStringLiteral("WrAddr"));

  // Given without an extension, which the export has to add: the file opened is "vars.xlsx".
  const QString file = dir.filePath(QStringLiteral("vars"));
  QStringList opened;
  v.editor.AskExportFileName = [&](const QString &) { return file; };
  v.editor.OpenFile = [&](const QString &f) { opened << f; };
  v.editor.ToolButton7Click();
  QCOMPARE(v.shown, QStringList());
  QCOMPARE(opened, QStringList{file + ".xlsx"});
  const QStringList lines = ReadBack(file + ".xlsx").split(u'\n', Qt::SkipEmptyParts);
  // One header line and one line for each variable.
  QVERIFY2(lines.size() == before.size() + 1, qPrintable(lines.join(u'\n')));
  const QStringList header = lines[0].split(u'|');
  QVERIFY2(header.contains("Változónév") && header.contains("Hosszú név") && !header.contains("WrAddr"),
           qPrintable(lines[0]));
  // The cells hold the texts seen in the grid, such as the PLC name, type and address kind, and
  // not the numbers stored in the database.
  QVERIFY2(lines.filter("Második|Tank|Temp5|Word   16bit|%MW|10|").size() == 1,
           qPrintable(lines.join(u'\n')));
  QVERIFY2(lines.filter("16bit|%MW|").size() == before.size(), qPrintable(lines.join(u'\n')));

  // The file exists now: No leaves it as it is.
  QStringList asked;
  v.editor.AskYesNo = [&](const QString &q) {
    asked << q;
    return false;
  };
  // With its extension the name now matches the existing file, so the question must come up.
  v.editor.AskExportFileName = [&](const QString &) { return file + ".xlsx"; };
  v.editor.ToolButton7Click();
  QCOMPARE(asked, QStringList{"A fájl már létezik. Felülírható?\r" + file + ".xlsx"});
  // Still the one opening from the first export: after No nothing is written or opened.
  QCOMPARE(opened.size(), 1);

  // Back in without any column choice: every name still taken moves on.
  v.editor.AskImportFileName = [&](const QString &) { return file + ".xlsx"; };
  v.editor.ToolButton14Click();
  // One snapshot covers the whole import, however many rows it adds.
  QCOMPARE(v.host.snapshots, QStringList{"Új változó"});
  QTRY_COMPARE(v.host.enterDesign, 1);
  const QStringList after = v.Rows();
  // The variables that were there before keep their rows; the import adds and does not overwrite.
  QCOMPARE(after.mid(0, before.size()), before);
  // Temp5 is taken, so its number is raised to 6, while Szint has no number and becomes Szint2.
  // The addresses stay 10 and 11 although they are in use.
  QVERIFY2(after.contains(QStringLiteral("Tank.Temp6 %1 10").arg(plc2)), qPrintable(after.join(u'\n')));
  QVERIFY2(after.contains(QStringLiteral("Tank.Szint2 1 11")), qPrintable(after.join(u'\n')));
  QCOMPARE(after.size(), before.size() * 2);
}

void TestVarsExcel::importWindow() {
  TPageProject v;
  const QString file = dir.filePath(QStringLiteral("two.xlsx"));
  // The first sheet has the header "Cím", which is not matched to the address column, so the test
  // has to choose it by hand. The second sheet shares one header with the first and adds another.
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import sys, openpyxl\n"
                          "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Első'\n"
                          "ws.append(['PlcID', 'Block', 'Változónév', 'Cím', 'FCode'])\n"
                          "ws.append(['DEMO', 'B', 'A', 100, '%MW'])\n"
                          "ws.append(['DEMO', 'B', 'C', 101, '%MW'])\n"
                          "ws2 = wb.create_sheet('Második'); ws2.append(['Hely', 'Block'])\n"
                          "wb.save(sys.argv[1])\n"),
           file});
  QVERIFY(p.waitForFinished(60000));
  QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
  const int count = v.T("ValuesSetsT").RecordCount();
  // A failed check inside this function returns from the function only; the failure is recorded
  // but the import goes on.
  v.act = [&](TExcelImportForm &f) {
    QCOMPARE(f.windowTitle(), QStringLiteral("Változók importálása"));
    QVERIFY(!f.ImportStatus->isEnabled());
    QCOMPARE(f.ImportStatus->currentText(),
             QStringLiteral("Importálás akkor is, ha ütközik a cím. Egy cím többször is létrejöhet."));
    QCOMPARE(f.WorkBook->currentText(), QStringLiteral("Első"));
    // The combos are indexed by target column: 1 is the block, 4 the address space and 5 the
    // address.
    QComboBox *wordNo = f.ColumnCombos[5];
    QComboBox *block = f.ColumnCombos[1];
    QCOMPARE(block->currentText(), QStringLiteral("Block"));
    QCOMPARE(wordNo->currentIndex(), -1);
    // The second sheet's columns are added to the lists; the first sheet's stay.
    f.WorkBook->setCurrentIndex(1);
    // textActivated is sent by Qt for a choice made by the user and not for setCurrentIndex, so it
    // has to be emitted here for the form to read the sheet.
    Q_EMIT f.WorkBook->textActivated(QStringLiteral("Második"));
    QStringList items;
    for (int i = 0; i < wordNo->count(); ++i)
      items << wordNo->itemText(i);
    // "Block" is in both sheets but listed once; "Hely" is appended after the five headers of the
    // first sheet.
    QCOMPARE(items, (QStringList{"PlcID", "Block", "Változónév", "Cím", "FCode", "Hely"}));
    f.WorkBook->setCurrentIndex(0);
    // Back to the first sheet, whose rows are the ones to be imported.
    Q_EMIT f.WorkBook->textActivated(QStringLiteral("Első"));
    wordNo->setCurrentIndex(wordNo->findText("Cím"));
    // The block override wins; Delete clears the space column.
    f.OBlock->addItem("Kazán", "Kazán");
    // Both rows have block "B" in the sheet and must still arrive as Kazán.A and Kazán.C.
    f.OBlock->setCurrentIndex(f.OBlock->findText("Kazán"));
    QComboBox *fcode = f.ColumnCombos[4];
    QCOMPARE(fcode->currentText(), QStringLiteral("FCode"));
    QTest::keyClick(fcode, Qt::Key_Delete);
    QCOMPARE(fcode->currentIndex(), -1);
    // The two data rows without the header.
    QCOMPARE(f.Rows().size(), 2);
  };
  v.editor.AskImportFileName = [&](const QString &) { return file; };
  v.editor.ToolButton14Click();
  QCOMPARE(v.shown, QStringList());
  // Two rows are added even though the address space column was cleared.
  QCOMPARE(v.T("ValuesSetsT").RecordCount(), count + 2);
  const QStringList rows = v.Rows();
  QVERIFY2(rows.contains("Kazán.A 1 100") && rows.contains("Kazán.C 1 101"), qPrintable(rows.join(u'\n')));

  // Cancelled: nothing is added and no snapshot taken.
  v.act = nullptr;
  // Exec now reports a cancelled dialog, and with act cleared nothing touches the form.
  v.accept = QDialog::Rejected;
  v.editor.ToolButton14Click();
  QCOMPARE(v.T("ValuesSetsT").RecordCount(), count + 2);
  // The single snapshot is the one from the first, accepted import.
  QCOMPARE(v.host.snapshots.size(), 1);
}

void TestVarsExcel::badWorkbook() {
  TPageProject v;
  const QString file = dir.filePath(QStringLiteral("nem.xlsx"));
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  // Plain text under an .xlsx name: the file exists and can be read, but it is no workbook.
  f.write("PlcID;Block\n");
  f.close();
  QStringList logged;
  // Built without the editor, so the hooks of TPageProject do not apply and the form gets its own
  // for messages and log.
  TExcelImportForm form(*v.p.dm);
  form.ShowMessage = [&](const QString &t) { v.shown << t; };
  form.LogError = [&](const QString &t) { logged << t; };
  form.SetExcelFile(file);
  QCOMPARE(v.shown.size(), 1);
  // The beginning alone is compared, because the cause after it is not fixed by the test.
  QVERIFY(v.shown[0].startsWith("Az excel táblázatot nem sikerült megnyitni.\r" + file + "\r\r"));
  QCOMPARE(logged, v.shown);
  // After the failure the form stays usable but empty, with no sheets and no rows.
  QCOMPARE(form.WorkBook->count(), 0);
  QCOMPARE(form.Rows().size(), 0);
}

// "Importál": design mode first, the file remembered, the bad point lines reported, the status bar
// laid out again.
void TestVarsExcel::hvacCommand() {
  TPageProject v;
  const QString file = dir.filePath(QStringLiteral("AHU1_Modbus.txt"));
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("Port COM3\nDevice IO(12)\nAddress,Name,Unit\n100, Room_temp, degC x10\n101, Setpoint, degC\n"
          "102, Fan\n103, Damper, % x0\n");
  f.close();
  QStringList errors;
  int sizeings = 0;
  THvacImportHooks hooks;
  hooks.MessageTarget = &v.host;
  hooks.AskFileName = [&](const QString &) { return file; };
  hooks.WErrorInfo = [&](const QString &t) { errors << t; };
  hooks.StatusInfoSizeing = [&] { ++sizeings; };
  HVACImportBtnClick(*v.p.dm, hooks);
  QTRY_COMPARE(v.host.enterDesign, 1);
  // A bad line is reported with its own text and does not stop the import: the points at 100 and
  // 101 are still added.
  QCOMPARE(errors, QStringList{"103, Damper, % x0 nem a szükséges formátum."});
  QCOMPARE(sizeings, 1);
  // The chosen path is kept in the program's ini file.
  QCOMPARE(TIniFile(ProgramIniPath()).ReadString("HVACIMPORT", "FILENAME", QString()), file);
  const QStringList rows = v.Rows();
  // The PLC ID is left open as \d+, while the names and the addresses 100 and 101 must match in
  // full.
  QVERIFY2(rows.filter(QRegularExpression("^HVAC_COM3_12\\.(Room_temp|Setpoint) \\d+ 10[01]$")).size() == 2,
           qPrintable(rows.join(u'\n')));

  // Cancelled: nothing more, no re-layout.
  hooks.AskFileName = [](const QString &) { return QString(); };
  HVACImportBtnClick(*v.p.dm, hooks);
  // An empty file name means cancelled, so the count stays at 1 from the first run.
  QCOMPARE(sizeings, 1);
}

// An older .xls list (written by xlwt) imports as an .xlsx one: the number 100 of the address
// column is the address 100.
void TestVarsExcel::xlsImport() {
  TPageProject v;
  const QString file = dir.filePath(QStringLiteral("old.xls"));
  QProcess p;
  // The headers are names the import recognises without help, so the columns need no choosing and
  // act stays unset.
  p.start(
      QStringLiteral("/usr/bin/python3"),
      {QStringLiteral("-c"),
       QStringLiteral(
           "import sys, xlwt\n"
           "wb = xlwt.Workbook(); ws = wb.add_sheet('Lap1')\n"
           "for c, t in enumerate(['PlcID', 'Block', 'Változónév', 'TypeI', 'FCode', 'WordNo']):\n"
           "    ws.write(0, c, t)\n"
           "for r, (n, a) in enumerate([('Régi1', 100), ('Régi2', 101.0)]):\n"
           "    for c, t in enumerate(['DEMO', 'Xls', n, 'Word   16bit', '%MW', a]): ws.write(r + 1, c, t)\n"
           "wb.save(sys.argv[1])\n"),
       file});
  QVERIFY(p.waitForFinished(60000));
  QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
  v.editor.AskImportFileName = [&](const QString &) { return file; };
  v.editor.ToolButton14Click();
  QCOMPARE(v.shown, QStringList());
  const QStringList rows = v.Rows();
  // 101.0 must arrive as the address 101, without a decimal part.
  QVERIFY2(rows.contains("Xls.Régi1 1 100") && rows.contains("Xls.Régi2 1 101"),
           qPrintable(rows.join(u'\n')));
}

QTEST_MAIN(TestVarsExcel)
#include "tst_varsexcel.moc"
