// The PLC editor and the PLC tab's buttons, offscreen over a real SQLite project.
#include "CommFixture.h"
#include "DmData.h"
#include "DmPlc.h"
#include "FormParts.h"
#include "MainForm.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "PlcEditForm.h"
#include "PlcPages.h"
#include "PlcWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

// Drives the PLC editor dialog, then the PLC tab that opens it, then the main window holding that
// tab, and compares the widgets with the PlcT dataset and with the rows really stored in SQLite.
// The tests that build the editor directly put the dataset into append or edit state themselves
// and cancel it at the end, so they post nothing; behind the tab and the main window the buttons
// do the posting. Two fakes stand at the edges: one supplies the serial port names, the other logs
// what the tab asks of its host. A click that opens a dialog returns only once the dialog is
// closed, so its WhenModal handler has to be registered before the click.
class TPortNames : public ISerialPortList {
 public:
  // Empty unless a test fills it, so the ports of the machine running the test do not decide the
  // result.
  QStringList names;
  QStringList SerialPortNames() const override { return names; }
};

// Keeps what the tab asks of the station, and the rows of the Plc table at the time of the
// undo snapshot.
class TTabHost : public QObject, public IPlcTabHost {
 public:
  explicit TTabHost(TDm &dm) : dm(dm) {}
  TDm &dm;
  // One entry per call in call order, with the argument appended where it matters. Comparing the
  // whole list therefore checks the order and also that nothing else was asked; tests clear it
  // between steps.
  QStringList calls;
  // Snapshots are appended and clearing calls does not empty it. In tabButtons the first snapshot
  // is the one of "Módosít", so the list then holds exactly the names of that moment.
  QStringList namesAtSnapshot;
  // Runs on through a whole test without being reset: tabButtons expects 1 after the new PLC, 3
  // after a cancelled and an accepted edit, and 4 after the delete.
  int enterDesign = 0;
  // Makes this object the receiver of the tab's messages, so WM_EnterDesign ends up in customEvent
  // below.
  QObject *MessageTarget() override { return this; }
  // Reads the names by SQL and not from the dataset: an edit not yet posted is invisible here, so
  // old names prove that the snapshot came before the post.
  void MakeUndoValues(const QString &operation) override {
    calls << QStringLiteral("MakeUndoValues ") + operation;
    QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT Name FROM Plc ORDER BY ID"));
    while (q.next())
      namesAtSnapshot << q.value(0).toString();
  }
  // Logs the dataset and the name of its current record and reports success, but deletes nothing.
  // The row is therefore still there for the "Megnyit" step that follows in tabButtons.
  bool TorzsDelRecord(TDataSet &ds) override {
    calls << QStringLiteral("TorzsDelRecord ") + ds.Name() + QLatin1Char(' ') +
                 ds.FieldByName("Name").AsString();
    return true;
  }
  void StatusInfoSizeing() override { calls << QStringLiteral("StatusInfoSizeing"); }
  void OpenPlc(int plcId) override { calls << QStringLiteral("OpenPlc %1").arg(plcId); }
  void RequestClockUploads() override { calls << QStringLiteral("RequestClockUploads"); }
  void PlcUndoBtnClick() override { calls << QStringLiteral("PlcUndoBtnClick"); }
  void PlcRedoBtnClick() override { calls << QStringLiteral("PlcRedoBtnClick"); }
  void HH(const QString &keyword) override { calls << QStringLiteral("HH ") + keyword; }
  void HVACImportBtnClick() override { calls << QStringLiteral("HVACImportBtnClick"); }

 protected:
  // AsMessage gives null for events that are not messages, and those are ignored. The message
  // comes through the event loop, which is why tests wait for the count with QTRY_COMPARE.
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EnterDesign)
      ++enterDesign;
  }
};

QString NameInDb(TDm &dm, int id) {
  QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT Name FROM Plc WHERE ID = ?"), {id});
  return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

// The project's one PLC, with 'update' run on its row, put into edit state.
TDataSet &EditOnePlc(TProject &p, const TPlcRow &row, const QString &update) {
  p.AddPlc(row);
  // The update statements passed in have no WHERE clause and hit every row, so the project must
  // hold no other PLC.
  p.dm.Connection.Exec(update);
  TDataSet &plc = p.dm.DataSet(QStringLiteral("PlcT"));
  // The row was inserted and updated past the dataset, which has to reload before Edit can work on
  // the current values.
  plc.Refresh();
  plc.Edit();
  return plc;
}

// Selects by visible text, as a user would. A failing QVERIFY leaves only this helper: the test
// function is marked failed but carries on after the call. A null or non-combo widget fails at the
// first check.
void Choose(QWidget *combo, const QString &text) {
  auto *c = qobject_cast<QComboBox *>(combo);
  QVERIFY(c);
  const int at = c->findText(text);
  QVERIFY2(at >= 0, qPrintable(text));
  c->setCurrentIndex(at);
}

} // namespace

// Each test function builds a project of its own, so they can run singly and in any order. A slot
// ending in _data feeds the slot of the same name, which runs once per row.
class TestPlcEditor : public QObject {
  Q_OBJECT

 private slots:
  void pagePerCommType_data();
  void pagePerCommType();
  void manufacturerPresets_data();
  void manufacturerPresets();
  void finsBytesInHexadecimal();
  void serialPortsAndLocalAddress();
  void tabButtons();
  void gridDuringNewPlc();
  void mainFormAddsAndEditsPlcs();
  void mainFormUndoesPlcChanges();
};

void TestPlcEditor::pagePerCommType_data() {
  // A QVariant, so that the row "none" can carry a null type, distinct from the 0 of the
  // simulator; both must lead to the empty page.
  QTest::addColumn<QVariant>("type");
  QTest::addColumn<QString>("page");
  QTest::addColumn<QStringList>("fields"); // shown on the page
  QTest::addColumn<QStringList>("absent");
  // Shared by the two rows that talk over a serial line, types 1 and 5, which otherwise differ in
  // page and fields.
  const QStringList serial{"Serial", "Baudrate", "Parity", "DataBits", "Stopbits"};
  QTest::newRow("none") << QVariant() << "EmptyPage" << QStringList() << QStringList{"IP", "Serial"};
  QTest::newRow("simulator") << QVariant(0) << "EmptyPage" << QStringList() << QStringList{"IP", "Serial"};
  QTest::newRow("RTU serial") << QVariant(1) << "SerialPage" << serial + QStringList{"Manufacturer", "MDHalf"}
                              << QStringList{"IP", "DNA"};
  QTest::newRow("RTU over TCP") << QVariant(2) << "EthernetPage" << QStringList{"IP", "Port", "Manufacturer"}
                                << QStringList{"Serial", "DNA"};
  QTest::newRow("Modbus TCP") << QVariant(3) << "EthernetPage" << QStringList{"IP", "Port", "Master"}
                              << QStringList{"Serial"};
  QTest::newRow("FINS") << QVariant(4) << "FinsPage"
                        << QStringList{"IP",  "Port", "TimeOut", "ALarmOut", "DNA", "DA1",
                                       "DA2", "SNA",  "SA1",     "SA2",      "GCT"}
                        << QStringList{"Manufacturer", "Address"};
  QTest::newRow("PCOM") << QVariant(5) << "PcomPage" << serial + QStringList{"Address", "ClockAllMinutes"}
                        << QStringList{"Manufacturer", "IP", "Master"};
  QTest::newRow("PCOM TCP") << QVariant(6) << "PcomTcpPage"
                            << QStringList{"IP", "Port", "Address", "ClockWithHolidays"}
                            << QStringList{"Serial", "Manufacturer", "RegOffs"};
}

// The row's type chooses the page; "Kommunikáció" turns it at once.
void TestPlcEditor::pagePerCommType() {
  QFETCH(QVariant, type);
  QFETCH(QString, page);
  QFETCH(QStringList, fields);
  QFETCH(QStringList, absent);
  TProject p;
  TDataSet &plc = p.dm.DataSet(QStringLiteral("PlcT"));
  // The type goes into an appended, unposted row before the editor exists, so the first page shown
  // comes from the row and not from a choice in the combo.
  plc.Append();
  plc.FieldByName("CommTypeI").SetValue(type);
  TPortNames ports;
  TPlcEditForm editor(p.dm, ports);
  editor.show();
  QCOMPARE(editor.windowTitle(), QStringLiteral("Plc adatai"));
  QCOMPARE(editor.Pages->currentWidget()->objectName(), page);
  // Uses the stack index as a TPage value, which holds only while the pages are added in the order
  // of the enumeration.
  const auto shown = TPlcEditForm::TPage(editor.Pages->currentIndex());
  for (const QString &f : fields)
    QVERIFY2(editor.Editor(shown, f), qPrintable(f));
  for (const QString &f : absent)
    QVERIFY2(!editor.Editor(shown, f), qPrintable(f));

  // Type 4 must reach the row at once, with no "OKÉ" pressed. For the data row "FINS" the type is
  // already 4, so there the check is only that nothing changes.
  Choose(editor.CommTypeCombo, QStringLiteral("FINS TCP"));
  QCOMPARE(plc.FieldByName("CommTypeI").AsInteger(), 4);
  QCOMPARE(editor.Pages->currentWidget()->objectName(), QStringLiteral("FinsPage"));
  // Drops the appended row; it was never posted, so the Plc table stays empty.
  plc.Cancel();
}

void TestPlcEditor::manufacturerPresets_data() {
  QTest::addColumn<QString>("manufacturer");
  // The numbers are matched by position with the list of field names in manufacturerPresets, so
  // both orders must change together.
  QTest::addColumn<QList<int>>("preset"); // RegOffs, MerkerOffs, InputBitOffs, InputRegOffs, MaxRegNo
  QTest::newRow("Wago") << "Wago" << QList<int>{12288, 8192, 4096, 0, 125};
  QTest::newRow("Schneider") << "Schneider" << QList<int>{0, 0, 0, 0, 124};
  QTest::newRow("Delta") << "Delta" << QList<int>{4096, 2048, 1024, 0, 100};
  QTest::newRow("Delta AS") << "Delta AS" << QList<int>{0, 0, 0, 0, 100};
}

// Presets while the row is edited; a row only viewed keeps its values and its manufacturer.
void TestPlcEditor::manufacturerPresets() {
  QFETCH(QString, manufacturer);
  QFETCH(QList<int>, preset);
  TProject p;
  p.AddPlc(TPlcRow(QStringLiteral("RTU"), 1));
  // 7 occurs in none of the presets, so a field wrongly overwritten and a field wrongly left alone
  // both show up.
  p.dm.Connection.Exec(QStringLiteral("UPDATE Plc SET RegOffs = 7, MerkerOffs = 7, InputBitOffs = 7, "
                                      "InputRegOffs = 7, MaxRegNo = 7"));
  TDataSet &plc = p.dm.DataSet(QStringLiteral("PlcT"));
  plc.Refresh();
  const QStringList fields{"RegOffs", "MerkerOffs", "InputBitOffs", "InputRegOffs", "MaxRegNo"};
  // Reads the dataset's current row, including changes not yet posted, so a preset is seen before
  // any "OKÉ".
  const auto values = [&] {
    QList<int> v;
    for (const QString &f : fields)
      v << plc.FieldByName(f).AsInteger();
    return v;
  };
  TPortNames ports;
  {
    TPlcEditForm viewer(p.dm, ports);
    viewer.show();
    // The dataset is in browse state here. The choice must bounce: the five values stay 7 and the
    // combo goes back to index -1, as the row has no manufacturer.
    Choose(viewer.Editor(TPlcEditForm::pgSerial, QStringLiteral("Manufacturer")), manufacturer);
    QCOMPARE(values(), (QList<int>{7, 7, 7, 7, 7}));
    QCOMPARE(qobject_cast<QComboBox *>(viewer.Editor(TPlcEditForm::pgSerial, QStringLiteral("Manufacturer")))
                 ->currentIndex(),
             -1);
  }
  // The viewer is destroyed by now, so only one editor is bound to the row when the same choice is
  // repeated in edit state.
  plc.Edit();
  TPlcEditForm editor(p.dm, ports);
  editor.show();
  Choose(editor.Editor(TPlcEditForm::pgSerial, QStringLiteral("Manufacturer")), manufacturer);
  QCOMPARE(values(), preset);
  QCOMPARE(plc.FieldByName("Manufacturer").AsString(), manufacturer);
  // The other editors of the page show the preset at once.
  QCOMPARE(
      qobject_cast<QLineEdit *>(editor.Editor(TPlcEditForm::pgSerial, QStringLiteral("RegOffs")))->text(),
      QString::number(preset[0]));
  plc.Cancel();
}

void TestPlcEditor::finsBytesInHexadecimal() {
  TProject p;
  TDataSet &plc =
      EditOnePlc(p, TPlcRow(QStringLiteral("FINS"), 4, QStringLiteral("10.0.0.9"), QStringLiteral("9600")),
                 QStringLiteral("UPDATE Plc SET DNA = 10"));
  TPortNames ports;
  TPlcEditForm editor(p.dm, ports);
  editor.show();
  // The label shows the decimal field value as two hexadecimal digits: 10 becomes 0x0A, and a
  // value of 0 still gets both digits.
  QCOMPARE(editor.HexLabel(QStringLiteral("DNA"))->text(), QStringLiteral("0x0A"));
  QCOMPARE(editor.HexLabel(QStringLiteral("SA1"))->text(), QStringLiteral("0x00"));
  // Times are no header bytes: no byte-wide label beside them.
  QVERIFY(!editor.HexLabel(QStringLiteral("TimeOut")));
  QVERIFY(!editor.HexLabel(QStringLiteral("ALarmOut")));
  auto *sa1 = qobject_cast<QLineEdit *>(editor.Editor(TPlcEditForm::pgFins, QStringLiteral("SA1")));
  sa1->setFocus();
  // The row and the label follow the typing without "OKÉ" or leaving the field: 171 = 10 * 16 +
  // 11, hence 0xAB.
  QTest::keyClicks(sa1, QStringLiteral("171"));
  QCOMPARE(plc.FieldByName("SA1").AsInteger(), 171);
  QCOMPARE(editor.HexLabel(QStringLiteral("SA1"))->text(), QStringLiteral("0xAB"));
  // Beyond the limit the row keeps the last value that fits.
  auto *da1 = qobject_cast<QLineEdit *>(editor.Editor(TPlcEditForm::pgFins, QStringLiteral("DA1")));
  // Typed in two steps so that a valid value is in the row first: 12 fits, the added 7 makes 127,
  // one above the limit of 126, and the row stays at 12.
  QTest::keyClicks(da1, QStringLiteral("12"));
  QTest::keyClicks(da1, QStringLiteral("7"));
  QCOMPARE(plc.FieldByName("DA1").AsInteger(), 12);
  // "OKÉ" says so and keeps the editor open.
  QString message;
  // The text is copied inside the handler because the box is gone when the click returns; accept()
  // closes it and lets the click finish.
  WhenModal<QMessageBox>([&](QMessageBox &box) {
    message = box.text();
    box.accept();
  });
  editor.OkBtn->click();
  QCOMPARE(message, QStringLiteral("Hibás érték: 127 (0 és 126 között)"));
  // The refused "OKÉ" must not close the dialog, so the user can still correct the 127.
  QVERIFY(editor.isVisible());
  plc.Cancel();
}

void TestPlcEditor::serialPortsAndLocalAddress() {
  TProject p;
  TDataSet &plc =
      EditOnePlc(p, TPlcRow(QStringLiteral("RTU"), 1), QStringLiteral("UPDATE Plc SET Serial = 'ttyUSB1'"));
  TPortNames ports;
  {
    TPlcEditForm editor(p.dm, ports);
    editor.show();
    auto *serial = qobject_cast<QComboBox *>(editor.Editor(TPlcEditForm::pgSerial, QStringLiteral("Serial")));
    // No items and yet a text: that text can only come from the edit line of an editable combo,
    // which is how a stored port that is unplugged at the moment survives.
    QCOMPARE(serial->count(), 0);
    QCOMPARE(serial->currentText(), QStringLiteral("ttyUSB1")); // kept though not present
    // Nothing was typed; showing the editor on this serial row is enough for the row to hold the
    // machine's own address.
    QCOMPARE(plc.FieldByName("IP").AsString(), LocalIPv4Address());
  }
  // Filled before the second editor is built, so the names are there when it sets up its combos.
  ports.names = QStringList{"ttyS0", "ttyUSB1"};
  TPlcEditForm editor(p.dm, ports);
  editor.show();
  // The serial page and the PCOM page have separate combos for the same field, and both must be
  // filled although type 1 shows only the first.
  for (auto page : {TPlcEditForm::pgSerial, TPlcEditForm::pgPcom}) {
    auto *serial = qobject_cast<QComboBox *>(editor.Editor(page, QStringLiteral("Serial")));
    // Exactly two items: the stored ttyUSB1 is found in the list as index 1 and not added a second
    // time.
    QCOMPARE(serial->count(), 2);
    QCOMPARE(serial->currentIndex(), 1);
  }
  plc.Cancel();
}

// "Új PLC", "Módosít", "Töröl" and "Megnyit", with the editor driven as a user would.
void TestPlcEditor::tabButtons() {
  TProject p;
  AttachPlcHandlers(p.dm, {});
  const int first =
      p.AddPlc(TPlcRow(QStringLiteral("Első"), 3, QStringLiteral("10.0.0.1"), QStringLiteral("502")));
  TDataSet &plc = p.dm.DataSet(QStringLiteral("PlcT"));
  plc.Refresh();
  TTabHost host(p.dm);
  TPortNames ports;
  TPlcTab tab(p.dm, host, ports);

  // "Új PLC": the defaults of a new row, a type and a name typed without leaving the editor.
  WhenModal<TPlcEditForm>([](TPlcEditForm &e) {
    Choose(e.CommTypeCombo, QStringLiteral("Modbus TCP"));
    e.NameEdit->setFocus();
    QTest::keyClicks(e.NameEdit, QStringLiteral("Uj"));
    e.OkBtn->click();
  });
  tab.UjPlcBtn->click();
  QCOMPARE(p.LastId(QStringLiteral("Plc")), first + 1);
  QCOMPARE(NameInDb(p.dm, first + 1), QStringLiteral("Uj"));
  // The dataset stays on the new row after the editor closes, so later steps must locate the row
  // they want.
  QCOMPARE(plc.FieldByName("ID").AsInteger(), first + 1);
  // Only the type and the name were entered, so this port is a default.
  QCOMPARE(plc.FieldByName("Port").AsString(), QStringLiteral("502"));
  // No MakeUndoValues entry: adding a PLC takes no undo snapshot, unlike changing or deleting one.
  QCOMPARE(host.calls, QStringList{"StatusInfoSizeing"});
  QTRY_COMPARE(host.enterDesign, 1);

  // "Mégse" leaves the row as it was.
  host.calls.clear();
  // Back from the new row to the first one, because "Módosít" edits the current record.
  QVERIFY(plc.Locate(QStringLiteral("ID"), first));
  WhenModal<TPlcEditForm>([](TPlcEditForm &e) {
    QTest::keyClicks(e.NameEdit, QStringLiteral("x"));
    e.CancelBtn->click();
  });
  tab.ModPlcBtn->click();
  // The cancelled edit must be closed, not left pending; the next two checks look at the stored
  // and at the dataset's value separately.
  QCOMPARE(plc.State(), TDataSetState::Browse);
  QCOMPARE(NameInDb(p.dm, first), QStringLiteral("Első"));
  QCOMPARE(plc.FieldByName("Name").AsString(), QStringLiteral("Első"));
  // A cancelled edit takes no snapshot either, but the status line is still resized.
  QCOMPARE(host.calls, QStringList{"StatusInfoSizeing"});

  // "Módosít" with "OKÉ": the snapshot before the row is posted.
  host.calls.clear();
  WhenModal<TPlcEditForm>([](TPlcEditForm &e) {
    e.NameEdit->selectAll();
    QTest::keyClicks(e.NameEdit, QStringLiteral("Fo"));
    e.OkBtn->click();
  });
  tab.ModPlcBtn->click();
  QCOMPARE(NameInDb(p.dm, first), QStringLiteral("Fo"));
  QCOMPARE(host.calls, (QStringList{"MakeUndoValues Plc módosítás", "StatusInfoSizeing"}));
  // The database already says "Fo" when this is read, yet the snapshot holds "Első": it was taken
  // before the post.
  QCOMPARE(host.namesAtSnapshot, (QStringList{"Első", "Uj"}));
  QTRY_COMPARE(host.enterDesign, 3);

  // "Töröl" goes through the generic delete after its snapshot; "Megnyit" opens the PLC window.
  host.calls.clear();
  tab.DelPlcBtn->click();
  tab.OpenPlcBtn->click();
  // The snapshot has to come before the delete request. OpenPlc gets the id of the first PLC,
  // which is still the current record since the host removed nothing.
  QCOMPARE(host.calls, (QStringList{"MakeUndoValues Plc törlés", "TorzsDelRecord PlcT Fo",
                                    QStringLiteral("OpenPlc %1").arg(first)}));
  QTRY_COMPARE(host.enterDesign, 4);

  // "Visszavon" and "Újracsinál" are the station's.
  host.calls.clear();
  QCOMPARE(tab.PlcUndoBtn->text(), QStringLiteral("Visszavon"));
  QCOMPARE(tab.PlcRedoBtn->text(), QStringLiteral("Újracsinál"));
  tab.PlcUndoBtn->click();
  tab.PlcRedoBtn->click();
  // So is "Importál", the HVAC point list import.
  QCOMPARE(tab.ImportBtn->text(), QStringLiteral("Importál"));
  tab.ImportBtn->click();
  QCOMPARE(host.calls, (QStringList{"PlcUndoBtnClick", "PlcRedoBtnClick", "HVACImportBtnClick"}));
}

// The grid behind the editor of "Új PLC", shown: the stored PLCs as they are and one row more for
// the new one; "Mégse" takes that row away, "OKÉ" keeps it with the stored row's values.
void TestPlcEditor::gridDuringNewPlc() {
  TProject p;
  AttachPlcHandlers(p.dm, {});
  p.AddPlc(TPlcRow(QStringLiteral("Első"), 3, QStringLiteral("10.0.0.1"), QStringLiteral("502")));
  p.AddPlc(TPlcRow(QStringLiteral("Második"), 3, QStringLiteral("10.0.0.2"), QStringLiteral("502")));
  TDataSet &plc = p.dm.DataSet(QStringLiteral("PlcT"));
  plc.Refresh();
  // With the last stored row current, new values drawn over it instead of in a row of their own
  // would make "Második" disappear from the list.
  plc.Last();
  TTabHost host(p.dm);
  TPortNames ports;
  TPlcTab tab(p.dm, host, ports);
  tab.show();
  QVERIFY(QTest::qWaitForWindowExposed(&tab));
  QTableView *grid = tab.PlcView;
  const int nameColumn = int(TPlcView::Columns().indexOf(QStringLiteral("Name")));
  const int ipColumn = int(TPlcView::Columns().indexOf(QStringLiteral("IP")));
  // The rows the view knows of: names, and the IP of the last.
  const auto shown = [&] {
    QStringList rows;
    // Counts the header's sections and not the model's rows: the view learns of added and removed
    // rows through the model's signals, so a missing signal shows up here as a wrong count.
    const int n = grid->verticalHeader()->count();
    for (int r = 0; r < n; ++r)
      rows << grid->model()->index(r, nameColumn).data().toString();
    rows << grid->model()->index(n - 1, ipColumn).data().toString();
    return rows;
  };

  QStringList during;
  QString newName, newIp;
  WhenModal<TPlcEditForm>([&](TPlcEditForm &e) {
    // While the dialog is open the dataset stands on the appended row. Its default name and
    // address are noted here, so the comparison does not depend on what the defaults are.
    newName = plc.FieldByName("Name").AsString();
    newIp = plc.FieldByName("IP").AsString();
    during = shown();
    e.CancelBtn->click();
  });
  tab.UjPlcBtn->click();
  QCOMPARE(during, (QStringList{"Első", "Második", newName, newIp}));
  // Back to two names plus the address of the last stored row; a leftover row would add an entry.
  QCOMPARE(shown(), (QStringList{"Első", "Második", "10.0.0.2"}));

  WhenModal<TPlcEditForm>([&](TPlcEditForm &e) {
    during = shown();
    Choose(e.CommTypeCombo, QStringLiteral("Modbus TCP"));
    e.NameEdit->setFocus();
    QTest::keyClicks(e.NameEdit, QStringLiteral("Harmadik"));
    e.OkBtn->click();
  });
  tab.UjPlcBtn->click();
  QCOMPARE(during.mid(0, 2), (QStringList{"Első", "Második"}));
  // Three names and the one address at the end make 4.
  QCOMPARE(during.size(), 4);
  // The dataset is on the row just posted, so the last entry compares the grid's address with the
  // stored row's.
  QCOMPARE(shown(), (QStringList{"Első", "Második", "Harmadik", plc.FieldByName("IP").AsString()}));
}

// Through the main form: a new PLC joins the lists, and the PLC window's settings open the editor.
void TestPlcEditor::mainFormAddsAndEditsPlcs() {
  TProject p;
  const int sim = p.AddPlc(TPlcRow(QStringLiteral("SIM1")));
  p.dm.DataSet(QStringLiteral("PlcT")).Refresh();
  TMainForm form;
  int enterDesign = 0;
  // Counts the design messages that reach the main form's designer. The form takes ownership of
  // this object, so the count is kept in a local variable the test can read.
  class TDesigner : public TDesignerStandIn {
   public:
    explicit TDesigner(int &calls) : calls(calls) {}
    void WMEnterDesign() override { ++calls; }
    int &calls;
  };
  form.Attach(std::unique_ptr<IDesigner>(std::make_unique<TDesigner>(enterDesign)));
  TStartUpHooks hooks;
  form.ConnectDataModule(p.dm, hooks);
  TDmData data(p.dm);
  form.SetData(&data);
  form.CreatePLCList();
  QVERIFY(form.CommPages().PlcTabPage());
  // Off line: a scan start rebuilds the lists after a saved row and scans no port.
  form.Run().RunMode = rmOffLine;

  WhenModal<TPlcEditForm>([](TPlcEditForm &e) {
    Choose(e.CommTypeCombo, QStringLiteral("Belső változók"));
    QTest::keyClicks(e.NameEdit, QStringLiteral("SIM2"));
    e.OkBtn->click();
  });
  form.CommPages().PlcTabPage()->UjPlcBtn->click();
  // The lists follow at the top of the next scan start.
  QCOMPARE(int(form.PlcPorts().PlcList().size()), 1);
  form.ScanCycle()->WMStartScan();
  QCOMPARE(int(form.PlcPorts().PlcList().size()), 2);
  // Two PLCs give three panels: the PLC names come first, in list order, and one further panel
  // closes the line.
  QCOMPARE(StatusPanels(form).size(), 3);
  QCOMPARE(StatusPanels(form)[1]->text(), QStringLiteral("SIM2"));
  QTRY_COMPARE(enterDesign, 1);

  WhenModal<TPlcEditForm>([](TPlcEditForm &e) {
    // The tab last worked on SIM2, so finding SIM1 here shows that EditPlc goes to the PLC with
    // the given id and not to whichever row is current.
    QCOMPARE(e.NameEdit->text(), QStringLiteral("SIM1"));
    e.NameEdit->selectAll();
    QTest::keyClicks(e.NameEdit, QStringLiteral("Tartaly"));
    e.OkBtn->click();
  });
  form.CommWindows().EditPlc(sim);
  QCOMPARE(NameInDb(p.dm, sim), QStringLiteral("Tartaly"));
  // The renamed PLC is looked for in its panel after another scan start, since that is where the
  // lists are rebuilt.
  form.ScanCycle()->WMStartScan();
  QCOMPARE(StatusPanels(form)[0]->text(), QStringLiteral("Tartaly"));

  // "Töröl" asks through the record editor; Yes deletes the row.
  TDataSet &plcs = p.dm.DataSet(QStringLiteral("PlcT"));
  QVERIFY(plcs.Locate(QStringLiteral("ID"), sim));
  QString asked;
  // Here the real delete runs, not the logging host of tabButtons, so its question must be
  // answered or the click would not return.
  WhenModal<QMessageBox>([&](QMessageBox &box) {
    asked = box.text();
    box.button(QMessageBox::Yes)->click();
  });
  form.CommPages().PlcTabPage()->DelPlcBtn->click();
  QVERIFY2(asked.startsWith(QStringLiteral("Biztos benne?")), qPrintable(asked));
  QVERIFY(!plcs.Locate(QStringLiteral("ID"), sim));
}

// The PLC tab of the station over a project and its undo database: a change and a deletion of a
// PLC are undone and redone, each PLC keeping its id, and the PLC list follows at the next scan.
void TestPlcEditor::mainFormUndoesPlcChanges() {
  TProject p;
  // Puts the undo history into a file in the project's own directory, before the data module is
  // connected to the form.
  p.dm.UndoConnection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") +
                                          p.dir.filePath(QStringLiteral("Tarvindo_History.db")));
  const int kazan = p.AddPlc(TPlcRow(QStringLiteral("Kazan")));
  const int pump = p.AddPlc(TPlcRow(QStringLiteral("Szivattyu")));
  // A variable belonging to the PLC that gets renamed; the end of the test checks that undoing the
  // Plc rows has not touched it or its link.
  const int var = p.AddVar(kazan, 3, 10, 3);
  TDataSet &plcs = p.dm.DataSet(QStringLiteral("PlcT"));
  plcs.Refresh();
  TMainForm form;
  TStartUpHooks hooks;
  form.ConnectDataModule(p.dm, hooks);
  TDmData data(p.dm);
  form.SetData(&data);
  form.CreatePLCList();
  form.Run().RunMode = rmOffLine;
  TPlcTab &tab = *form.CommPages().PlcTabPage();
  // Joins id and name, as in "1:Kazan", so a PLC brought back under another id fails the
  // comparison even if its name is right.
  const auto names = [&] {
    QStringList out;
    QSqlQuery q = p.dm.Connection.Exec(QStringLiteral("SELECT ID || ':' || Name FROM Plc ORDER BY ID"));
    while (q.next())
      out << q.value(0).toString();
    return out;
  };
  // Runs a scan start first, because the panels follow the table only then. The loop stops one
  // short to leave out the closing panel: of three panels it takes 0 and 1.
  const auto shown = [&] {
    form.ScanCycle()->WMStartScan();
    QStringList out;
    for (int i = 0; i + 1 < StatusPanels(form).size(); ++i)
      out << StatusPanels(form)[i]->text();
    return out;
  };
  const QStringList before = names();

  QVERIFY(plcs.Locate(QStringLiteral("ID"), kazan));
  WhenModal<TPlcEditForm>([](TPlcEditForm &e) {
    e.NameEdit->selectAll();
    QTest::keyClicks(e.NameEdit, QStringLiteral("Kazan2"));
    e.OkBtn->click();
  });
  tab.ModPlcBtn->click();
  const QStringList changed = names();
  QCOMPARE(changed,
           (QStringList{QStringLiteral("%1:Kazan2").arg(kazan), QStringLiteral("%1:Szivattyu").arg(pump)}));

  tab.PlcUndoBtn->click();
  QCOMPARE(names(), before);
  // The undo rewrites rows beneath the open dataset; it must still be active, and finding the old
  // name in it shows that it was reloaded too.
  QVERIFY(plcs.Active());
  QVERIFY(plcs.Locate(QStringLiteral("Name"), QStringLiteral("Kazan")));
  QCOMPARE(shown(), (QStringList{"Kazan", "Szivattyu"}));
  tab.PlcRedoBtn->click();
  QCOMPARE(names(), changed);
  QCOMPARE(shown(), (QStringList{"Kazan2", "Szivattyu"}));

  QVERIFY(plcs.Locate(QStringLiteral("ID"), pump));
  WhenModal<QMessageBox>([](QMessageBox &box) { box.button(QMessageBox::Yes)->click(); });
  tab.DelPlcBtn->click();
  QCOMPARE(names(), QStringList{QStringLiteral("%1:Kazan2").arg(kazan)});
  QCOMPARE(shown(), QStringList{"Kazan2"});
  tab.PlcUndoBtn->click();
  // Undoing the deletion brings the pump back but must keep the earlier rename: the expected state
  // is the one after the edit, not the one at the start.
  QCOMPARE(names(), changed);
  QCOMPARE(shown(), (QStringList{"Kazan2", "Szivattyu"}));
  // The variables came through the undos as they were.
  QSqlQuery v = p.dm.Connection.Exec(QStringLiteral("SELECT ID, PlcID FROM ValuesSets"));
  QVERIFY(v.next());
  QCOMPARE(v.value(0).toInt(), var);
  QCOMPARE(v.value(1).toInt(), kazan);
  // Exactly one variable: none lost and none duplicated by the undos.
  QVERIFY(!v.next());

  QSqlQuery levels =
      p.dm.UndoConnection.Exec(QStringLiteral("SELECT Operation FROM UndoValuesLevel ORDER BY ID"));
  QStringList operations;
  while (levels.next())
    operations << levels.value(0).toString();
  // Two changes, two undos and one redo leave four levels: each change and each undo stored one,
  // the redo none.
  QCOMPARE(operations, (QStringList{"Plc módosítás", "Visszavonás", "Plc törlés", "Visszavonás"}));
  // The last undo steps back from the newest of the four levels, so the position is 3.
  QCOMPARE(form.Run().UndoValuesLevel, 3);
}

QTEST_MAIN(TestPlcEditor)
#include "tst_plceditor.moc"
