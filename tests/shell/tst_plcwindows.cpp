// The windows and pages of the PLCs, offscreen over a real SQLite project: the port window, the
// PLC window, the PLC tab's grid and the simulator page.
#include "CommFixture.h"
#include "DmData.h"
#include "DmPlc.h"
#include "FormParts.h"
#include "MainForm.h"
#include "PlcLists.h"
#include "PlcPages.h"
#include "PlcWindows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

// The names of the grid's shown columns.
QStringList ShownColumns(QTableView *grid) {
  QStringList out;
  // The cast gives null for a grid without a model as well as for a model of another kind, so a
  // grid whose model was taken away yields an empty list.
  auto *model = qobject_cast<TDataSetModel *>(grid->model());
  if (!model)
    return out;
  // The model keeps its hidden columns, so the grid is asked for each one. FieldOfColumn
  // translates the model column to the table field, as the two numberings need not be the same.
  for (int c = 0; c < model->columnCount(); ++c)
    if (!grid->isColumnHidden(c))
      out.append(model->DataSet()->TableDef().fields[model->FieldOfColumn(c)].name);
  return out;
}

// Finds a column by its header text as displayed, accents included, and not by its field name. The
// first match wins; -1 means that no column has this header.
int ColumnOf(QAbstractItemModel *model, const QString &header) {
  for (int c = 0; c < model->columnCount(); ++c)
    if (model->headerData(c, Qt::Horizontal).toString() == header)
      return c;
  return -1;
}

} // namespace

// Every test builds its own TProject, so no rows or windows carry over from one slot to the next.
// QtTest pairs portWindowColumns_data with portWindowColumns by name and runs the latter once per
// row.
class TestPlcWindows : public QObject {
  Q_OBJECT

 private slots:
  void portWindowColumns_data();
  void portWindowColumns();
  void plcWindowFollowsThePlc();
  void memoWindowsAppendTheNewLine();
  void plcViewCells();
  void simulatorPage();
  void mainFormRunsThePlcsOfTheProject();
};

void TestPlcWindows::portWindowColumns_data() {
  // The column names here must match the QFETCH names in portWindowColumns. The type number is the
  // only input; the two flags say which group of columns is expected for it.
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("ipPort");
  QTest::addColumn<bool>("serial");
  // Neither group is expected for type 0. Types 2 and 3 expect the address columns, 1 and 5 the
  // serial ones, so no row has both.
  QTest::newRow("simulator") << 0 << false << false;
  QTest::newRow("RTU serial") << 1 << false << true;
  QTest::newRow("RTU over TCP") << 2 << true << false;
  QTest::newRow("Modbus TCP") << 3 << true << false;
  QTest::newRow("PCOM serial") << 5 << false << true;
}

void TestPlcWindows::portWindowColumns() {
  QFETCH(int, type);
  QFETCH(bool, ipPort);
  QFETCH(bool, serial);
  TProject p;
  // Every type gets the same address and port number, so a difference in the shown columns can
  // only come from the type and not from which fields are filled in.
  p.AddPlc(TPlcRow(QStringLiteral("P"), type, QStringLiteral("10.0.0.1"), QStringLiteral("502")));
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  TCommWindows windows;
  TPortForm *port = lists.PortList().front();
  // The QPointer becomes null when the window is destroyed, which is how the end of the test sees
  // that it has gone.
  QPointer<TPortFormWindow> w = windows.ShowPortWindow(*port);
  QCOMPARE(w->windowTitle(), QStringLiteral("PortForm"));
  QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
  const QStringList shown = ShownColumns(w->DmPlcGrid);
  QCOMPARE(shown.contains(QStringLiteral("IP")), ipPort);
  QCOMPARE(shown.contains(QStringLiteral("Port")), ipPort);
  // The five serial settings appear or disappear together, so one flag serves for all of them.
  for (const char *column : {"Serial", "Baudrate", "Stopbits", "DataBits", "Parity"})
    QCOMPARE(shown.contains(QString::fromLatin1(column)), serial);
  QCOMPARE(w->PlcGrid->model()->rowCount(), 1);
  // Asking again for the same port has to give back the window already open, not a second one.
  QCOMPARE(windows.ShowPortWindow(*port), w.data());

  port->AddMemoLine(QStringLiteral("első sor"));
  QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("első sor"));
  // The socket state is handed to the port's handler directly, so the panel text is checked
  // without any network connection.
  port->TCP_PLCChangeState(QAbstractSocket::ConnectingState);
  QCOMPARE(w->Panel1->text(), QStringLiteral("Connecting..."));

  // Hidden, the grids cost nothing; a rebuild of the lists closes the window.
  w->hide();
  // Hiding takes the models off both grids, so code that reaches for a grid's model has to expect
  // null while the window is hidden.
  QVERIFY(!w->DmPlcGrid->model());
  QVERIFY(!w->PlcGrid->model());
  lists.CreatePLCList();
  // QTRY_VERIFY keeps the event loop running while it waits, so a deletion that is put off until
  // the loop runs is seen too. The port pointer is not used again after the rebuild.
  QTRY_VERIFY(w.isNull());
}

void TestPlcWindows::plcWindowFollowsThePlc() {
  TProject p;
  const int id = p.AddPlc(TPlcRow(QStringLiteral("P"), 3, QStringLiteral("10.0.0.1"), QStringLiteral("502")));
  // The register is written before CreatePLCList builds the PLC's form. The window is then
  // expected to show HibaJelzoLabel and to keep NeedClockUpload hidden.
  p.dm.Connection.Exec(QStringLiteral("UPDATE Plc SET BellRegister = 40 WHERE ID = ?"), {id});
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  TPlcForm *plc = lists.GetPLCForm(id);
  // With the real timer stopped, the ticks come only from the loop below and their number does not
  // depend on how fast the test runs.
  plc->AlarmTimer.stop();
  TCommWindows windows;
  int portWindowsShown = 0;
  int rights = 90;
  QList<int> edited;
  // The callbacks hold the local variables by reference, so raising rights further down takes
  // effect without setting UserRights again.
  windows.ShowPortWindows = [&] { ++portWindowsShown; };
  windows.UserRights = [&] { return rights; };
  windows.EditPlc = [&](int plcId) { edited.append(plcId); };
  QPointer<TPlcFormWindow> w = windows.ShowPlcWindow(*plc);
  QCOMPARE(w->windowTitle(), QStringLiteral("PLC adatok"));
  // isHidden tells whether the widget itself was hidden, whatever the state of its parents, which
  // suits a test that runs offscreen.
  QVERIFY(w->NeedClockUpload->isHidden());
  QVERIFY(!w->HibaJelzoLabel->isHidden());
  QVERIFY(!w->PingBtn->isHidden());
  QVERIFY(ShownColumns(w->DmPlcGrid).contains(QStringLiteral("IP")));
  QVERIFY(!ShownColumns(w->DmPlcGrid).contains(QStringLiteral("Serial")));

  // The tick handler is called 230 times by hand instead of waiting. The text must then read
  // exactly 20.0, on a red ground.
  for (int i = 0; i < 230; ++i)
    plc->AlarmTimerTimer();
  QCOMPARE(w->TimeOutText->text(), QStringLiteral(" Eltelt idő (mp.): 20.0"));
  QCOMPARE(w->TimeOutText->palette().color(QPalette::Window), QColor(Qt::red));
  plc->SetTimeOuts(0);
  // Only the absence of red is checked, because the ordinary background depends on the palette in
  // use.
  QVERIFY(w->TimeOutText->palette().color(QPalette::Window) != QColor(Qt::red));
  QCOMPARE(w->Stat_Label->text(), QStringLiteral(" Statisztika: -"));

  w->PortShowBtn->click();
  QCOMPARE(portWindowsShown, 1);
  const QModelIndex settings = w->DmPlcGrid->model()->index(0, 0);
  // The signal is emitted directly, so no mouse position in the grid is needed. With rights of 90
  // the double click must do nothing; the same click with 100 asks for the PLC to be edited. Where
  // the limit lies between the two is not fixed here.
  emit w->DmPlcGrid->doubleClicked(settings);
  QVERIFY(edited.isEmpty());
  rights = 100;
  emit w->DmPlcGrid->doubleClicked(settings);
  QCOMPARE(edited, QList<int>{id});

  // Clearing the lists must close the PLC window as well. The plc pointer came from those lists
  // and is not used after this.
  lists.ClearPortPlcList();
  QTRY_VERIFY(w.isNull());
}

// An open port or PLC window takes each new line at the end of what it shows, without setting the
// whole text again (the user's selection stays), and shows the last 1,000 lines as the memos keep.
void TestPlcWindows::memoWindowsAppendTheNewLine() {
  TProject p;
  const int id = p.AddPlc(TPlcRow(QStringLiteral("P"), 3, QStringLiteral("10.0.0.1"), QStringLiteral("502")));
  TPlcLists lists(p.context);
  lists.CreatePLCList();
  TPlcForm *plc = lists.GetPLCForm(id);
  plc->AlarmTimer.stop();
  TPortForm *port = lists.PortList().front();
  // These lines are added before any window exists, so each window has to start with what the memo
  // already holds and not only with what arrives later.
  plc->AddMemoLine(QStringLiteral("régi"));
  port->AddMemoLine(QStringLiteral("régi"));
  TCommWindows windows;
  QPointer<TPlcFormWindow> plcWindow = windows.ShowPlcWindow(*plc);
  QPointer<TPortFormWindow> portWindow = windows.ShowPortWindow(*port);
  // Both windows go through the same steps; only the function that adds a line differs. A QCOMPARE
  // that fails in here returns from the lambda alone, so the caller has to look at the test's
  // state before it goes on.
  const auto check = [](QPlainTextEdit *memo, const std::function<void(const QString &)> &add) {
    QCOMPARE(memo->toPlainText(), QStringLiteral("régi"));
    QTextCursor selection(memo->document());
    // Selects characters 0 to 2, the "ré" of "régi". Setting the whole text again would reset the
    // cursor, so the selection survives only if the new line is really appended.
    selection.setPosition(0);
    selection.setPosition(2, QTextCursor::KeepAnchor);
    memo->setTextCursor(selection);
    add(QStringLiteral("új"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("régi\núj"));
    QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("ré"));
    // Two lines are there already, so 1,000 more make 1,002. The limit of 1,000 drops the two
    // oldest, "régi" and "új", which leaves "1" as the first line and "1000" as the last.
    for (int i = 1; i <= 1000; ++i)
      add(QString::number(i));
    QCOMPARE(memo->blockCount(), 1000);
    QCOMPARE(memo->document()->firstBlock().text(), QStringLiteral("1"));
    QCOMPARE(memo->document()->lastBlock().text(), QStringLiteral("1000"));
  };
  check(plcWindow->Memo1, [plc](const QString &line) { plc->AddMemoLine(line); });
  // Stops here if the PLC window's check failed, as the return inside the lambda did not leave
  // this method.
  if (QTest::currentTestFailed())
    return;
  check(portWindow->Memo1, [port](const QString &line) { port->AddMemoLine(line); });
  lists.ClearPortPlcList();
  QTRY_VERIFY(plcWindow.isNull() && portWindow.isNull());
}

void TestPlcWindows::plcViewCells() {
  TProject p;
  // The rows appear in the order of insertion: row 0 is type 3, row 1 type 4, row 2 type 1, and
  // row 3 is inserted without naming a type.
  const int tcp = p.AddPlc(TPlcRow(QStringLiteral("TCP"), 3));
  p.AddPlc(TPlcRow(QStringLiteral("FINS"), 4));
  p.AddPlc(TPlcRow(QStringLiteral("RTU"), 1));
  p.dm.Connection.Exec(QStringLiteral("INSERT INTO Plc (Name) VALUES ('none')"));
  TDataSet &plcT = p.dm.DataSet(QStringLiteral("PlcT"));
  // The INSERT above goes past the dataset, which learns of the new row only by a refresh.
  plcT.Refresh();
  TPlcView view(p.dm);
  QList<int> opened;
  view.OpenPlc = [&](int id) { opened.append(id); };
  QAbstractItemModel *model = view.model();
  QCOMPARE(model->rowCount(), 4);
  // Tells whether a cell is greyed out as not applying to its PLC. A cell without a foreground
  // colour of its own gives an invalid QVariant, which differs from light grey and so counts as
  // not greyed.
  const auto silver = [&](int row, const char *header) {
    const QModelIndex i = model->index(row, ColumnOf(model, QString::fromUtf8(header)));
    return model->data(i, Qt::ForegroundRole) == QVariant(QColor(Qt::lightGray));
  };
  // GCT is grey for type 3 but not for type 4. The address is grey on the serial row and the
  // serial port on the TCP row. Where no type is given, neither GCT nor the address is greyed.
  QVERIFY(silver(0, "GCT"));
  QVERIFY(!silver(0, "IP cím"));
  QVERIFY(silver(0, "Soros port"));
  QVERIFY(!silver(1, "GCT"));
  QVERIFY(silver(2, "IP cím"));
  QVERIFY(!silver(2, "Baudrate"));
  QVERIFY(!silver(3, "GCT"));
  QVERIFY(!silver(3, "IP cím"));
  // The cell holds the number 3 but displays the name of the type.
  QCOMPARE(model->index(0, ColumnOf(model, QStringLiteral("CommTypeI"))).data().toString(),
           QStringLiteral("Modbus TCP"));
  QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
  // The view is read-only, and a double click on a row hands the PLC's ID to OpenPlc.
  emit view.doubleClicked(model->index(0, 0));
  QCOMPARE(opened, QList<int>{tcp});
}

void TestPlcWindows::simulatorPage() {
  TProject p;
  AttachSimulatorHandlers(p.dm);
  // Closed and opened again so that the opening runs with the handlers already attached.
  p.dm.DataSet(QStringLiteral("SimulatorT")).Close();
  p.dm.DataSet(QStringLiteral("SimulatorT")).Open();
  const int plc = p.AddPlc(TPlcRow(QStringLiteral("SIM1")));
  p.dm.DataSet(QStringLiteral("PlcT")).Refresh();
  TDataSet &sim = p.dm.DataSet(QStringLiteral("SimulatorT"));
  for (const char *name : {"Szivattyu", "Szelep", "Homero", "Nev"}) {
    sim.Append();
    // The checks below count on the IDs 1 to 4 in row order, so that grid row 1 is ID 2 and card 0
    // is ID 1.
    sim.FieldByName("ID").SetAsInteger(sim.RecordCount() + 1);
    sim.FieldByName("PlcID").SetAsInteger(plc);
    sim.FieldByName("Block").SetAsString(QStringLiteral("B"));
    sim.FieldByName("ValueName").SetAsString(QString::fromLatin1(name));
    sim.FieldByName("AValue").SetAsFloat(0);
    if (QByteArray(name) == "Nev") { // a String: its text, padded with zero bytes
      sim.FieldByName("TypeI").SetAsInteger(10);
      // The closing zero character must not reach the display: the grid and the card are both
      // expected to show plain "Tartaly1".
      sim.FieldByName("ValueText").SetAsString(QStringLiteral("Tartaly1") + QChar(0));
    }
    sim.Post();
  }
  TSimulatorPage page(p.dm);
  QCOMPARE(page.Views->tabText(0), QStringLiteral("Kártya nézet"));
  QCOMPARE(page.Views->tabText(1), QStringLiteral("Rács nézet"));
  QAbstractItemModel *grid = page.GridView->model();
  QCOMPARE(grid->rowCount(), 4);
  const int aValue = ColumnOf(grid, QStringLiteral("Érték"));
  // Goes through every column of an ordinary row: the value is the one cell that may be edited.
  for (int c = 0; c < grid->columnCount(); ++c)
    QCOMPARE(bool(grid->flags(grid->index(0, c)) & Qt::ItemIsEditable), c == aValue);
  // A String shows its text, which is not edited here.
  QCOMPARE(grid->index(3, aValue).data().toString(), QStringLiteral("Tartaly1"));
  QVERIFY(!(grid->flags(grid->index(3, aValue)) & Qt::ItemIsEditable));
  QCOMPARE(grid->index(0, ColumnOf(grid, QStringLiteral("Plc"))).data().toString(), QStringLiteral("SIM1"));

  // The edit is looked up in SimulatorCopyT by ID, since it has to arrive there and not merely
  // change what the grid displays. The card edit further down is checked in the same way.
  QVERIFY(grid->setData(grid->index(1, aValue), 12.5));
  TDataSet &copy = p.dm.DataSet(QStringLiteral("SimulatorCopyT"));
  QCOMPARE(copy.Lookup(QStringLiteral("ID"), {2}, QStringLiteral("AValue")).toDouble(), 12.5);

  QAbstractItemModel *cards = page.CardView->model();
  QCOMPARE(cards->rowCount(), 4);
  QVERIFY(cards->index(0, 0).data().toString().contains(QStringLiteral("Szivattyu")));
  // A card is a single cell whose text has three lines: block, name and value.
  QCOMPARE(cards->index(3, 0).data().toString(), QStringLiteral("B\nNev\nTartaly1"));
  QVERIFY(!(cards->flags(cards->index(3, 0)) & Qt::ItemIsEditable));
  QVERIFY(cards->setData(cards->index(0, 0), 3.0));
  QCOMPARE(copy.Lookup(QStringLiteral("ID"), {1}, QStringLiteral("AValue")).toDouble(), 3.0);

  // The filter row has an edit for each grid column under the same number, so the column found by
  // its header also finds its filter.
  QLineEdit *nameFilter = page.FilterRow[ColumnOf(grid, QStringLiteral("Érték neve"))];
  QCOMPARE(nameFilter->placeholderText(), QStringLiteral("Kattints ide a szűréshez"));
  // The lower-case "sz" must find "Szivattyu" and "Szelep", so the filter ignores case. "Homero"
  // and "Nev" do not contain it, which leaves two rows of four.
  nameFilter->setText(QStringLiteral("sz"));
  QCOMPARE(grid->rowCount(), 2);
  nameFilter->clear();
  QCOMPARE(grid->rowCount(), 4);
}

// The main form over a project: its lists, status panels, pages and what the variables and
// expressions see of the PLCs, kept in step as PLC and variable rows are posted.
void TestPlcWindows::mainFormRunsThePlcsOfTheProject() {
  TProject p;
  const int sim = p.AddPlc(TPlcRow(QStringLiteral("SIM1")));
  TDataSet &plcT = p.dm.DataSet(QStringLiteral("PlcT"));
  plcT.Refresh();
  TMainForm form;
  TStartUpHooks hooks;
  form.ConnectDataModule(p.dm, hooks);
  // Declared after the form and therefore destroyed before it. SetData(nullptr) at the end
  // detaches it from the form while both still exist.
  TDmData data(p.dm);
  form.SetData(&data);
  form.CreatePLCList();
  // There is one panel more than there are PLCs: two for one PLC, three for two, and one when the
  // lists are gone.
  QCOMPARE(StatusPanels(form).size(), 2);
  QCOMPARE(StatusPanels(form)[0]->text(), QStringLiteral("SIM1"));
  QCOMPARE(int(form.PortList().size()), 1);
  QVERIFY(form.CommPages().PlcView());
  QCOMPARE(form.CommPages().PlcView()->model()->rowCount(), 1);
  emit form.CommPages().PlcView()->doubleClicked(form.CommPages().PlcView()->model()->index(0, 0));
  QVERIFY(form.CommWindows().PlcWindowOf(form.PlcPorts().GetPLCForm(sim)));
  form.Szimultor2Click();
  QCOMPARE(Part<QTabWidget>(form, "Pages")->currentWidget(), Part<QWidget>(form, "SimulatorTab"));
  QVERIFY(form.CommPages().SimulatorPage());

  // A PLC saved in the table takes effect at the top of the next scan start.
  plcT.Append();
  plcT.FieldByName("Name").SetAsString(QStringLiteral("TCP2"));
  plcT.FieldByName("CommTypeI").SetAsInteger(3);
  plcT.FieldByName("IP").SetAsString(QStringLiteral("127.0.0.1"));
  plcT.Post();
  // Read after Post, when the new row has its key.
  const int tcp = plcT.FieldByName("ID").AsInteger();
  // Post only marks the list as out of date, and the old list with one PLC stays in use. The
  // rebuild waits for WMStartScan, which is called by hand here, so that the PLCs are not replaced
  // in the middle of a scan.
  QVERIFY(form.Run().PlcListBad);
  QCOMPARE(int(form.PlcPorts().PlcList().size()), 1);
  form.ScanCycle()->WMStartScan();
  QCOMPARE(int(form.PlcPorts().PlcList().size()), 2);
  QCOMPARE(StatusPanels(form).size(), 3);
  QCOMPARE(StatusPanels(form)[1]->text(), QStringLiteral("TCP2"));

  // What the variables and the expressions see of the PLCs.
  IVarsHost *host = form.Vars.Host();
  QVERIFY(host);
  QCOMPARE(host->PlcObjects().size(), std::size_t(2));
  QCOMPARE(host->PlcObjects()[1].Name, QStringLiteral("TCP2"));
  QCOMPARE(host->PlcRow(tcp).CommTypeI, 3);
  // An unknown ID is answered with a row whose Found is false, so callers have to look at Found
  // before they use the other members.
  QVERIFY(!host->PlcRow(9999).Found);
  // The error is set on the PLC's form first and SetPlcErrors then passes it on to the
  // expressions, so the order of these two lines matters.
  form.PlcPorts().GetPLCForm(tcp)->PlcError = true;
  form.CalcValue().SetPlcErrors();
  QString unknown;
  QCOMPARE(form.CalcValueOf(QString(), QString(), QStringLiteral("sv_PlcError.TCP2"), unknown), 1.0);
  QCOMPARE(form.CalcValueOf(QString(), QString(), QStringLiteral("sv_PlcError.SIM1"), unknown), 0.0);
  // An empty list of unknown names shows that both expressions were resolved, so the 0.0 for SIM1
  // is its real state and not a name that was not found.
  QVERIFY2(unknown.isEmpty(), qPrintable(unknown));

  // A variable saved while running is a variable at once; the read blocks follow at the next scan.
  form.Run().PlcListBad = false;
  TDataSet &vs = p.dm.DataSet(QStringLiteral("ValuesSetsT"));
  vs.Append();
  vs.FieldByName("PlcID").SetAsInteger(sim);
  vs.FieldByName("Block").SetAsString(QStringLiteral("B"));
  vs.FieldByName("ValueName").SetAsString(QStringLiteral("Uj"));
  vs.FieldByName("TypeI").SetAsInteger(2);
  vs.FieldByName("FCode").SetAsInteger(3);
  // Word 4 returns as "%MW4" in the hint checked after the renaming.
  vs.FieldByName("WordNo").SetAsInteger(4);
  vs.FieldByName("SaveFlag").SetAsInteger(-1);
  vs.Post();
  QVERIFY(form.Vars.GetVarByName(QStringLiteral("B.Uj")));
  QVERIFY(form.Run().PlcListBad);

  // Renamed, it reaches the hints of the built objects: one built for it, one whose caption
  // expression names it.
  OpenTable(p.dm.Table(QStringLiteral("ControlsT")));
  const int varId = vs.FieldByName("ID").AsInteger();
  p.dm.Connection.Exec(
      QStringLiteral("INSERT INTO Controls (MapID, ControlType, CaptionValue) VALUES (1, '4', 'B.Uj')"));
  QSqlQuery last = p.dm.Connection.Exec(QStringLiteral("SELECT max(ID) FROM Controls"));
  QVERIFY(last.next());
  const int shown = last.value(0).toInt();
  // Object 900 is tied to the variable by varId. The second object has -1 there and can be reached
  // only through the CaptionValue of its row in Controls, whose ID it shares.
  form.Screens().Lists().MapControls.AddID(std::make_unique<TMapControl>(
      QStringLiteral("Value_1_900"), 900, 1, nullptr, varId, QStringLiteral("X:1 Y:2\r\nrégi")));
  form.Screens().Lists().MapControls.AddID(
      std::make_unique<TMapControl>(QStringLiteral("Value_1_x"), shown, 1, nullptr, -1, QString()));
  vs.Edit();
  vs.FieldByName("ValueName").SetAsString(QStringLiteral("Uj2"));
  vs.Post();
  // The position at the start of the hint stays and only the text after it is replaced, so "régi"
  // must be gone. The second object had no hint at all and gets the new name and the address.
  QCOMPARE(form.Screens().Lists().MapControls.FindID(900)->Info,
           QStringLiteral("X:1 Y:2") + form.Vars.GetVarByName(QStringLiteral("B.Uj2"))->Info());
  QCOMPARE(form.Screens().Lists().MapControls.FindID(shown)->Info, QStringLiteral("B.Uj2\r\n%MW4"));

  // "Szimulátor" opens the simulator table.
  TDataSet &simT = p.dm.DataSet(QStringLiteral("SimulatorT"));
  // Closed first, so that an active table after the click proves that the button opened it.
  simT.Close();
  Part<QToolButton>(form, "SimulatorBtn")->click();
  QVERIFY(simT.Active());
  QCOMPARE(form.Run().RunMode, rmSimulator);

  // Without the data module the lists and pages go.
  form.SetData(nullptr);
  QVERIFY(!form.CommPages().PlcView());
  QVERIFY(!form.CommPages().SimulatorPage());
  QCOMPARE(StatusPanels(form).size(), 1);
  QVERIFY(form.PortList().empty());
}

QTEST_MAIN(TestPlcWindows)
#include "tst_plcwindows.moc"
