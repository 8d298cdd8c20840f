// The main form as composition root: the subsystems it owns, what it hands them, and its
// operations delegated to them.
#include "MainForm.h"
#include "MainFormHosts.h"

#include "AbrakColors.h"
#include "BlockPasteForm.h"
#include "Clipboard.h"
#include "ControlsHandlers.h"
#include "DesignerHost.h"
#include "Dm.h"
#include "DmGrafikon.h"
#include "DmMaps.h"
#include "DmPlc.h"
#include "DmScreenTables.h"
#include "DmSettings.h"
#include "DmStacks.h"
#include "DmStartUp.h"
#include "DmUrlap.h"
#include "EmailPage.h"
#include "ErrorLog.h"
#include "EventTables.h"
#include "ExceptionText.h"
#include "FindFormHost.h"
#include "FontText.h"
#include "GrafikonChart.h"
#include "GrafikonMinMax.h"
#include "HelpServices.h"
#include "HoliDays.h"
#include "InfoForm.h"
#include "MainFormTrends.h"
#include "Messages.h"
#include "MyMessage.h"
#include "PhoneTables.h"
#include "PlcFrm.h"
#include "RaScrollBox.h"
#include "RebootWindow.h"
#include "RecipesHost.h"
#include "SaveDataPCForm.h"
#include "SpVoice.h"
#include "StartUp.h"
#include "TrendsHost.h"
#include "UserForm.h"
#include "UrlapPage.h"
#include "UserPages.h"
#include "ValueFormat.h"
#include "VarFindForm.h"
#include "VarTableRules.h"
#include "VarWrite.h"
#include "VarsExcel.h"
#include "VarsFromDm.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>

#include <cstdio>

namespace tarvindo {

// The subsystems reach the form through the adapter objects kept in hosts, not through the form's
// own interface. The reference handed out here stays usable only as long as hosts does.
IPortHost &TMainForm::PortHost() {
  return hosts->portHost;
}
IEmailPages &TMainForm::EmailPages() {
  return hosts->emailPages;
}
IExpressionCheck &TMainForm::ExpressionCheck() {
  return hosts->expressionHost;
}
IPropertyDialogHost &TMainForm::PropertyDialogHost() {
  return hosts->propertyDialogHost;
}

// Builds the set of subsystems the form starts with, before a data module is attached. Ports,
// engine, screens and trends begin as their StandIn classes, and AttachDataModule swaps in the
// working ones. The order matters where one object takes another by reference: the designer host
// comes before the designer, the designer before the find form connects to it, and the record
// editor before the block paste command.
void TMainForm::ComposeSubsystems() {
  Attach(std::unique_ptr<IBackupRepair>(std::make_unique<TBackupRepair>()));
  plcPorts = std::make_unique<TPlcPortsStandIn>();
  // The context holds a plain pointer to the ports, so it has to be set again whenever plcPorts is
  // replaced, as Attach does.
  context.Plcs = plcPorts.get();
  runtimeEngine = std::make_unique<TRuntimeEngineStandIn>();
  Attach(std::unique_ptr<IAlarms>(std::make_unique<TAlarms>(
      context, TAlarmsHosts{hosts->alarmsHost, hosts->alarmsHost, hosts->alarmsHost, hosts->alarmsHost})));
  screens = std::make_unique<TScreensStandIn>();
  trends = std::make_unique<TTrendsStandIn>();
  designerHost = std::make_unique<TFormDesignerHost>(*this);
  auto screenDesigner = std::make_unique<TDesigner>(context, *designerHost);
  screenDesigner->Attach(static_cast<IChartForm *>(designerHost.get()));
  // The block paste command can only be made further down, after the record editor, yet its
  // clipboard belongs to the concrete designer. This pointer keeps that type at hand. Moving the
  // unique_ptr into designer transfers ownership but leaves the object where it is, so the pointer
  // stays valid.
  TDesigner *blockLoader = screenDesigner.get();
  designer = std::move(screenDesigner);
  findForm = std::make_unique<TFormFindForm>(*this);
  findForm->ConnectDesigner();
  varsEditor = std::make_unique<TVarsEditor>(hosts->varsPageHost);
  recipes = std::make_unique<TFormRecipes>(*this);
  shellServices = std::make_unique<TBasicShellServices>(context, *this);
  recordEditor = std::make_unique<TRecordEditor>(
      this,
      [this](const QString &component) -> TDataSet * {
        // The e-mail page's lookup queries, which the data module does not hold.
        TEmailPage *emailPage = alarmPages ? alarmPages->EmailPage() : nullptr;
        // The e-mail page is asked first and wins if both sources know the name. The data module
        // is tried next, and a name neither knows gives a null pointer.
        if (TDataSet *q = emailPage ? emailPage->LookupQuery(component) : nullptr)
          return q;
        // The data module is looked up at the time of the call instead of being captured, so the
        // editor, built before a module is attached, follows later changes and gets null while
        // there is none.
        TDm *dm = context.Data ? context.Data->Dm() : nullptr;
        return dm && dm->HasDataSet(component) ? &dm->DataSet(component) : nullptr;
      },
      [this](const QString &keyword) { shellServices->HH(keyword); });
  blockPaste = std::make_unique<TBlockPasteCommand>(
      [this]() -> TDm * { return context.Data ? context.Data->Dm() : nullptr; }, hosts->alarmsHost,
      *recordEditor, [this](const QString &keyword) { shellServices->HH(keyword); });
  // This closes the loop left open above: the designer's clipboard gets a plain pointer to the
  // command, while blockPaste keeps the ownership.
  blockLoader->Clipboard().Attach(blockPaste.get());
  SetMyMessageHelp([this] { shellServices->HH(QString()); });
  // The undo object changes the form only through these two hooks. The first stores undo values
  // under an operation name; the second brings Vars in line with the value tables again and then
  // marks the PLC list bad. With no data module the second hook still sets the mark but skips the
  // synchronising.
  varUndo = std::make_unique<TVarUndo>(
      context, TVarUndo::THooks{[this](const QString &op) { MakeUndoValues(op); },
                                [this] {
                                  // The module is tested here, when the hook runs, because the
                                  // undo object is created before AttachDataModule has supplied
                                  // one.
                                  if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
                                    SyncVarsWithValuesSets(Vars, *dm);
                                  run.PlcListBad = true;
                                }});
  dbMenuUi = DefaultDbMenuUi(this, [this](TDataSet &d) { return RecordEditor().TorzsNewRecord(d); });
  dataMonitors = std::make_unique<TDataMonitors>(context);
  ComposeMailQueue();
  savedVarChooser = std::make_unique<TVarFindChooser>();
}

// The cast gives null for an object that does not also implement IDatabaseRepair, and null is then
// what gets registered. The new object is registered before the move below destroys the old one,
// so the registration does not point at a destroyed object in between.
void TMainForm::Attach(std::unique_ptr<IBackupRepair> s) {
  // The data module's start-up and schema machinery repair through the same object.
  SetDatabaseRepair(dynamic_cast<IDatabaseRepair *>(s.get()));
  backupRepair = std::move(s);
}
// Replacing the ports destroys the old object, so the context's pointer is renewed at once. The
// own flag is cleared because a caller's object is assumed; AttachDataModule sets it again after
// attaching ports of its own.
void TMainForm::Attach(std::unique_ptr<IPlcPorts> s) {
  plcPorts = std::move(s);
  context.Plcs = plcPorts.get();
  ownPlcPorts = false;
}
// The scan cycle is given the engine by reference and must be turned to the new one here, or it
// would go on with a destroyed object. It may not exist yet, hence the test. The own flag follows
// the same rule as for the ports.
void TMainForm::Attach(std::unique_ptr<IRuntimeEngine> s) {
  runtimeEngine = std::move(s);
  if (scanCycle)
    scanCycle->SetEngine(*runtimeEngine);
  ownRuntimeEngine = false;
}
void TMainForm::Attach(std::unique_ptr<IAlarms> s) {
  // The modem's settings page works on the modem it was made with.
  const bool modemPage = alarmPages && alarmPages->GsmPage();
  // The page is taken down with a null module while the old alarms object, and so the modem it
  // works on, still exists. It is built again only after the new modem is in the context.
  if (modemPage)
    alarmPages->RebuildModemPage(nullptr);
  alarms = std::move(s);
  // The modem is part of the alarms object, so the context's pointer has to change together with
  // it.
  context.Modem = &alarms->Modem();
  // The speech object is the new subsystem's, once the form has one.
  if (spVoice) {
    // A voice is made here only if the form already had one. The cast gives the pages a null voice
    // when the new subsystem returns an object that is not a TSpVoice.
    spVoice = alarms->CreateSpVoice();
    if (alarmPages)
      alarmPages->SetVoice(qobject_cast<TSpVoice *>(spVoice));
  }
  ConnectAlarmViews();
  if (modemPage)
    alarmPages->RebuildModemPage(context.Data ? context.Data->Dm() : nullptr);
}
// The old screens object is destroyed by this assignment. Run-time lists that should survive must
// be taken out of it beforehand, as AttachDataModule does with TakeLists.
void TMainForm::Attach(std::unique_ptr<IScreens> s) {
  screens = std::move(s);
  ownScreens = false;
}
void TMainForm::Attach(std::unique_ptr<ITrends> s) {
  trends = std::move(s);
  // The timer belongs to the form and outlasts the trends object, so it is handed to the new one
  // on each replacement.
  trends->SetGrafikonStartTimer(GrafikonStartTimer);
}
void TMainForm::Attach(std::unique_ptr<IDesigner> s) {
  designer = std::move(s);
  // The find form was connected to the previous designer, so it has to connect again once the new
  // one is in place. This needs findForm to exist already; ComposeSubsystems therefore sets the
  // first designer directly instead of calling this method.
  findForm->ConnectDesigner();
}
void TMainForm::Attach(std::unique_ptr<IVarsEditor> s) {
  // The new editor must be in place before the two steps that follow: the page is rebuilt by it,
  // and the recipes connect to it. An editor of another class than TVarsEditor leaves the page as
  // it is, but the recipes connect all the same.
  varsEditor = std::move(s);
  // The page's buttons call the editor that built it.
  if (auto *editor = dynamic_cast<TVarsEditor *>(varsEditor.get()))
    editor->RebuildPage(ValuesTab);
  recipes->ConnectEditor();
}
void TMainForm::Attach(std::unique_ptr<IShellServices> s) {
  shellServices = std::move(s);
  // The page rules are hooked again so that they work with the new services object.
  HookPageRules();
}
void TMainForm::Attach(std::unique_ptr<IMailQueue> s) {
  // The e-mail page sends through the queue it was made with.
  if (alarmPages && alarmPages->EmailPage())
    alarmPages->RebuildEmailPage(nullptr);
  // Assigning destroys the old queue, which is why an existing page was taken down first.
  mailQueue = std::move(s);
  if (alarmPages) {
    // The page is built whenever alarmPages exists, even if there was no e-mail page before.
    // Without a data module it is rebuilt with null. The keywords are set afterwards because they
    // belong to the newly built page.
    alarmPages->RebuildEmailPage(context.Data ? context.Data->Dm() : nullptr);
    KeywordEmailPage();
  }
}
void TMainForm::Attach(std::unique_ptr<IRecordEditor> s) {
  recordEditor = std::move(s);
}

// --- Data module -----------------------------------------------------------------------------------

void TMainForm::RenameMapTab(const QString &oldName, const QString &newName, quint32 color) {
  // Only the first tab bearing the old name is changed, since the loop returns after it. If no tab
  // matches, nothing happens. With tabs A, B, B, renaming B to C gives A, C, B.
  for (int i = 0; i < MapPages->count(); ++i) {
    if (MapPages->tabText(i) != oldName)
      continue;
    MapPages->setTabText(i, newName);
    QWidget *sheet = MapPages->widget(i);
    // The sheet's palette is copied and only its window colour replaced, so the other colours
    // stay. The scroll boxes directly on the sheet get the same palette explicitly; boxes nested
    // deeper are not searched for.
    QPalette palette = sheet->palette();
    palette.setColor(QPalette::Window, QColorOf(color));
    sheet->setPalette(palette);
    for (TRaScrollBox *box : sheet->findChildren<TRaScrollBox *>(QString(), Qt::FindDirectChildrenOnly))
      box->setPalette(palette);
    return;
  }
}

// Ties the rules of the tables to the form and fills the start-up hooks passed in. Several hooks
// capture the form or the module by reference, so the hooks must not be called after either has
// gone.
void TMainForm::ConnectDataModule(TDm &dm, TStartUpHooks &hooks) {
  ConnectVarsToStartUp(hooks, Vars, dm);
  // The default fonts of a new settings row: those of a tree view (the map tree) and of the map
  // page tabs.
  hooks.TreeFont = [] { return FontToString(QApplication::font("QTreeView"), clWindowText); };
  // The font is read when the hook is called, not now, so a font set on the tabs in the meantime
  // is the one written.
  hooks.MapPagesFont = [this] { return FontToString(MapPages->font(), clWindowText); };
  AttachPlcHandlers(dm, {[this](int plcId, bool mdHalf) { Vars.SetMdHalf(plcId, mdHalf); },
                         [this] { run.PlcListBad = true; }});
  AttachSimulatorHandlers(dm);
  // The map page table: a renamed page's tab and container follow its name and colour.
  AttachMapsHandlers(dm, {[this](const QString &oldName, const QString &newName, quint32 color) {
                       RenameMapTab(oldName, newName, color);
                     }});
  AttachStackHandlers(dm);
  AttachControlsHandlers(dm);
  AttachScreenTableHandlers(dm, hooks.FrameMetrics);
  // The chart tabs are rebuilt once the page's post or delete has finished.
  AttachGrafikonHandlers(dm,
                         {[self = QPointer<TMainForm>(this)] { postMessage(self, WM_ChartTabsChanged); }});
  AttachPhoneHandlers(dm);
  AttachEventHandlers(dm);
  AttachEmailHandlers(dm);
  AttachUrlapHandlers(dm);
  hooks.TelefonPrioritas = [&dm] { TelefonPrioritas(dm); };
  // The variable table's rules; the hints of the built objects are their registry entries' texts.
  // The designer's selection frame connects its repaint when it is built.
  TValuesSetsHooks varHooks;
  varHooks.MarkPlcListBad = [this] { run.PlcListBad = true; };
  varHooks.WErrorInfo = [this](const QString &text) { WErrorInfo(text); };
  // The visitor gets each control's hint by reference and can change it in place. The lists are
  // fetched from screens when the hook runs, so the hook keeps working after another screens
  // object is attached.
  varHooks.VisitMapControls = [this](const std::function<void(int, QString &)> &visit) {
    for (const auto &c : screens->Lists().MapControls.Items())
      visit(c->VarID, c->Info);
  };
  // An id with no control on the screens is passed over without an error.
  varHooks.SetMapControlInfo = [this](int controlId, const QString &info) {
    if (TMapControl *c = screens->Lists().MapControls.FindID(controlId))
      c->Info = info;
  };
  AttachValuesSetsHandlers(Vars, dm, std::move(varHooks));
  // The colour schemas: every row the start-up finds, then every row posted (a new project's
  // default schemas, written after the start-up's pass, come only so).
  screens->Lists().ColorSchemaList.Clear();
  // Both this hook and the AfterPost handler below feed the same Update, so a row seen first at
  // start-up and posted later goes through one path. The list is cleared before, so schemas of an
  // earlier project do not remain.
  hooks.NewColorSchema = [this](TDataSet &row) { screens->Lists().ColorSchemaList.Update(row); };
  dm.DataSet(QStringLiteral("ColorSchemaT")).AfterPost = [this](TDataSet &row) {
    screens->Lists().ColorSchemaList.Update(row);
  };
}

// Switches the form between working with a data module and without one. With a module the ports
// come first, because attaching them also sets context.Plcs, and the engine is built from that
// context. Without one the parts are let go in the reverse direction: trends, screens, engine,
// ports. Both ways end by building the data pages.
void TMainForm::AttachDataModule(TDm *dm) {
  if (dm) {
    // The layout of a variable in its PLC's images, for the simulator files.
    auto layout = [this](int varId, TRawLayout &l) {
      // An unknown variable id returns false and leaves the caller's layout untouched, so the
      // result has to be tested before the layout is used.
      const TVar *v = Vars.GetVarByID(varId);
      if (!v)
        return false;
      l = TRawLayout{v->VType, v->FCode, v->ModbusWordNo, v->BitNo, v->VSize};
      return true;
    };
    Attach(std::make_unique<TPlcPorts>(TCommContext{*dm, hosts->portHost, layout}));
    // Set after Attach, because Attach clears it. The flag is what later lets the call with a null
    // module replace these ports while leaving ports supplied by someone else alone. The engine
    // and the screens follow the same pattern.
    ownPlcPorts = true;
    Attach(std::make_unique<TRuntimeEngine>(
        context, TRuntimeEngineHosts{hosts->runtimeHost, hosts->runtimeHost, hosts->historyCharts,
                                     hosts->runtimeHost, hosts->runtimeHost}));
    ownRuntimeEngine = true;
    // The run-time lists go on from the screens before.
    Attach(std::make_unique<TScreens>(context, screens->TakeLists(), hosts->screensHost));
    ownScreens = true;
    // The trends object is kept in a local variable of its concrete type because the drawing needs
    // a reference to it and SetDrawing must be called before it is passed on. Moving the pointer
    // afterwards does not move the object, so the drawing's reference holds.
    auto trendsOfDm = std::make_unique<TTrends>(*dm, MakeTrendsHost(*this, *dm));
    auto drawing =
        std::make_unique<TGrafikonDrawing>(*dm, *trendsOfDm, MakeTrendsHost(*this, *dm),
                                           findChild<QWidget *>(QStringLiteral("GrafikonChartPanel")));
    // The guarded pointer turns null when the form is destroyed, and a missing form counts as
    // closing. The drawing can therefore ask this at a late moment without touching a dead form.
    drawing->Closing = [self = QPointer<TMainForm>(this)] {
      return !self || self->run.FInFormClose || self->closingBySignal;
    };
    // The min-max part works on the drawing that owns it, so it is added before the drawing is
    // handed over to the trends.
    drawing->MinMax = std::make_unique<TGrafikonMinMax>(
        *dm, *drawing, &context.Vars, findChild<QWidget *>(QStringLiteral("GrafikonMinMaxPanel")));
    trendsOfDm->SetDrawing(std::move(drawing));
    Attach(std::unique_ptr<ITrends>(std::move(trendsOfDm)));
    // Only now: the data module's start-up posts its settings before any page can be built.
    // The data module may outlive the window: then its posts apply nothing.
    AttachSettingsHandlers(*dm,
                           {[self = QPointer<TMainForm>(this)] { return self ? self->screens->Zoom() : 0.0; },
                            [self = QPointer<TMainForm>(this)](double percent) {
                              if (!self)
                                return;
                              // An error while zooming is reported with its text and stops here;
                              // otherwise it would travel back into the post of the settings row
                              // that caused the zoom.
                              try {
                                self->screens->SetZoom(percent);
                              } catch (...) {
                                self->WErrorInfo(QStringLiteral("Térképen hiba: ") + CurrentExceptionText());
                              }
                            }});
  } else {
    // Trends have no own flag, so they are replaced whoever supplied them. The three parts below
    // are replaced only if this method made them.
    Attach(std::unique_ptr<ITrends>(std::make_unique<TTrendsStandIn>()));
    // The per-map tables read the project of the module that goes.
    if (ownScreens) {
      // The lists are carried over to the next screens object by TakeLists, so tables tied to the
      // departing module have to be emptied before that.
      screens->Lists().MapTables.clear();
      Attach(std::unique_ptr<IScreens>(std::make_unique<TScreensStandIn>(screens->TakeLists())));
    }
    // The lists and the engine go before the data module they read.
    if (ownRuntimeEngine)
      Attach(std::unique_ptr<IRuntimeEngine>(std::make_unique<TRuntimeEngineStandIn>()));
    if (ownPlcPorts)
      Attach(std::unique_ptr<IPlcPorts>(std::make_unique<TPlcPortsStandIn>()));
  }
  // Called in both cases; a null module is passed on so that the pages can be built without data.
  BuildDataPages(dm);
  StatusInfoSizeing();
}

// --- Scan cycle ------------------------------------------------------------------------------------

const std::vector<TScanPort *> &TMainForm::PortList() {
  return plcPorts->PortList();
}
void TMainForm::CreatePLCList() {
  plcPorts->CreatePLCList();
  StatusInfoSizeing();
}
void TMainForm::SetValuesNowT() {
  runtimeEngine->SetValuesNowT();
}
void TMainForm::AdatMentes() {
  runtimeEngine->AdatMentes();
}
void TMainForm::SaveStack() {
  runtimeEngine->SaveStack();
}
void TMainForm::PeriodicDuties() {
  runtimeEngine->PeriodicDuties();
}
bool TMainForm::HandleAlarms() {
  return alarms->HandleAlarms();
}
void TMainForm::TerkepFrissites() {
  screens->TerkepFrissites();
}
void TMainForm::HandlePhone() {
  alarms->HandlePhone();
}
void TMainForm::ShowMapRefreshTime(const QString &text) {
  // The map refresh time has the last status panel. QList::last needs a non-empty list, so the
  // panels must exist before this is called.
  StatusInfo.last()->setText(text);
}
void TMainForm::QuitForRestart() {
  // The namespace qualifier selects the free function. Without it the name would find this method
  // and the call would recurse.
  tarvindo::QuitForRestart();
}

// --- Variables and expressions -------------------------------------------------------------------

double TMainForm::CalcValueOf(const QString &oName, const QString &vName, const QString &s,
                              QString &unknown) {
  return calcValue.CalcValueOf(oName, vName, s, unknown);
}
QString TMainForm::VarTypeStr(double value, int fmt) const {
  return tarvindo::VarTypeStr(value, fmt);
}
bool TMainForm::WritePLC(int plcId, int fCode, int wordNo, int bitNo, int value) {
  return tarvindo::WritePLC(*plcPorts, plcId, fCode, wordNo, bitNo, value);
}
bool TMainForm::WritePLCMore(int plcId, quint16 fCode, quint16 wordNo, const QList<quint16> &values) {
  return tarvindo::WritePLCMore(*plcPorts, plcId, fCode, wordNo, values);
}
void TMainForm::MakeUndoValues(const QString &operation) {
  // Without a data module there is nowhere to store undo values, and the call does nothing.
  // Besides direct callers, the undo object comes here through its first hook.
  if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
    tarvindo::MakeUndoValues(*dm, run, operation);
}
void TMainForm::PlcUndoBtnClick() {
  try {
    // Only database errors are caught and passed to the application's exception handler, as for
    // redo below. Other exceptions leave the method.
    varUndo->PlcUndoBtnClick();
  } catch (const EDatabaseError &e) {
    ApplicationEvents1Exception(this, e.Message(), QString());
  }
}
void TMainForm::PlcRedoBtnClick() {
  try {
    varUndo->PlcRedoBtnClick();
  } catch (const EDatabaseError &e) {
    ApplicationEvents1Exception(this, e.Message(), QString());
  }
}
void TMainForm::UjValueBtnClick(QObject *sender) {
  varsEditor->UjValueBtnClick(sender);
}
void TMainForm::MoveValuesBtnClick() {
  // The command object lives just for this one click and gets the module current at that moment,
  // so it cannot keep a module that has been replaced. The copy and delete commands below work in
  // the same way.
  if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
    TVarBlockCommands(*dm, hosts->varBlocksHost, this).MoveValuesBtnClick();
}
void TMainForm::HVACImportBtnClick() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  THvacImportHooks hooks;
  hooks.MessageTarget = this;
  hooks.DialogParent = this;
  hooks.WErrorInfo = [this](const QString &text) { WErrorInfo(text); };
  hooks.StatusInfoSizeing = [this] { StatusInfoSizeing(); };
  tarvindo::HVACImportBtnClick(*dm, hooks);
}
void TMainForm::CopyVarTableBtnClick() {
  if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
    TVarBlockCommands(*dm, hosts->varBlocksHost, this).CopyVarTableBtnClick();
}
void TMainForm::DelVarTableBtnClick() {
  if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
    TVarBlockCommands(*dm, hosts->varBlocksHost, this).DelVarTableBtnClick();
}
void TMainForm::InfoWhereBtnClick() {
  findForm->Show();
}

int TMainForm::TodayIsHoliday() const {
  // The answer is a number, 1 or 0; the port host turns it back into a bool by comparing with 0.
  return tarvindo::TodayIsHoliday() ? 1 : 0;
}

// --- What the system variables read ----------------------------------------------------------------

quint16 TMainForm::TFormCalcHost::JelzoW() const {
  return form.run.JelzoW;
}
int TMainForm::TFormCalcHost::UnSentMails() const {
  return form.run.UnSentMails;
}
bool TMainForm::TFormCalcHost::DesignerMode() const {
  return form.run.DesignerMode;
}
bool TMainForm::TFormCalcHost::MapTabShown() const {
  // The test of Pages lets this be asked before the tabs exist; the answer is then false. The same
  // guard is used for the other tab questions below.
  return form.Pages && form.Pages->currentWidget() == form.TerkepTab;
}
void TMainForm::TFormCalcHost::WErrorInfo(const QString &text) {
  form.WErrorInfo(text);
}

// --- What a port reads -------------------------------------------------------------------------------

bool TMainForm::TFormPortHost::OnLine() const {
  return form.run.RunMode == rmOnLine;
}
bool TMainForm::TFormPortHost::SimulatorMode() const {
  return form.run.RunMode == rmSimulator;
}
quint16 TMainForm::TFormPortHost::JelzoW() const {
  return form.run.JelzoW;
}
bool TMainForm::TFormPortHost::TodayIsHoliday() const {
  return form.TodayIsHoliday() != 0;
}
bool TMainForm::TFormPortHost::DesignerMode() const {
  return form.run.DesignerMode;
}
int TMainForm::TFormPortHost::StatusPanelCount() const {
  return int(form.StatusInfo.size());
}
void TMainForm::TFormPortHost::SetStatusText(int index, const QString &text) {
  // An index outside the panels is ignored. With three panels, 0 to 2 set a text, while 3 or -1
  // does nothing.
  if (index >= 0 && index < form.StatusInfo.size())
    form.StatusInfo[index]->setText(text);
}
void TMainForm::TFormPortHost::RepaintStatusBar() {
  form.PaintPlcPanels();
}
QObject *TMainForm::TFormPortHost::ScanDoneTarget() {
  return form.scanCycle;
}
void TMainForm::TFormPortHost::WErrorInfo(const QString &text) {
  form.WErrorInfo(text);
}

// --- What the variables read ------------------------------------------------------------------------

IVarsHost::TPlcRow TMainForm::TFormVarsHost::PlcRow(int plcId) {
  TPlcRow row;
  // A missing or closed table gives the default row, the same row a PLC id not in the table gets
  // apart from what is set below.
  TDataSet *plc = form.context.Data ? form.context.Data->PlcT() : nullptr;
  if (!plc || !plc->Active())
    return row;
  const QVariantList key{plcId};
  // The ID is looked up by itself because a null result then means there is no such row. Looking
  // up the name would not tell a missing row from a row whose name is null, which NameNull reports
  // separately.
  row.Found = !plc->Lookup(QStringLiteral("ID"), key, QStringLiteral("ID")).isNull();
  if (!row.Found)
    return row;
  const QVariant name = plc->Lookup(QStringLiteral("ID"), key, QStringLiteral("Name"));
  row.NameNull = name.isNull();
  row.Name = name.toString();
  row.CommTypeI = plc->Lookup(QStringLiteral("ID"), key, QStringLiteral("CommTypeI")).toInt();
  // The scan state comes from the live port object, not from the table. A PLC that has a row but
  // no object in the port list counts as not yet scanned.
  const TPlcForm *scanned = form.plcPorts ? form.plcPorts->GetPLCForm(plcId) : nullptr;
  row.ScanEnded = scanned && scanned->ValuesTaken;
  return row;
}

std::vector<IVarsHost::TPlcObject> TMainForm::TFormVarsHost::PlcObjects() {
  std::vector<TPlcObject> out;
  // One entry is made per PLC in list order. The name is read only from an open table with a row;
  // otherwise it is empty, but the entry with its error state is still there.
  for (TPlcForm *plc : form.plcPorts->PlcList())
    out.push_back({plc->DmPlcT.Active() && !plc->DmPlcT.IsEmpty() ? plc->DmPlcT.FieldByName("Name").AsString()
                                                                  : QString(),
                   plc->PlcError});
  return out;
}

double TMainForm::TFormVarsHost::CalcValueOf(const QString &oName, const QString &vName, const QString &s,
                                             QString &unknown) {
  return form.calcValue.CalcValueOf(oName, vName, s, unknown);
}

QStringList TMainForm::TFormVarsHost::GetVarListFromExp(const QString &exp) {
  QStringList exist, unknown, system;
  // The parser sorts the names into three lists, and only the variables that exist are returned.
  // Unknown names and system variables are dropped without a report.
  form.calcValue.GetVarListFromExp(exp, exist, unknown, system);
  return exist;
}

void TMainForm::TFormVarsHost::WriteVarToPlc(TVar &v, double newValue) {
  tarvindo::WriteVarToPlc(*form.plcPorts, v, newValue);
}

// --- What decoding reads -----------------------------------------------------------------------------

bool TMainForm::TFormRuntimeHost::AktualTabShown() const {
  return form.Pages && form.Pages->currentWidget() == form.AktualTab;
}
bool TMainForm::TFormRuntimeHost::GrafikonTabShown() const {
  return form.Pages && form.Pages->currentWidget() == form.GrafikonTab;
}
void TMainForm::TFormRuntimeHost::ShowSaveAdatLabel(bool visible) {
  form.SaveAdatLabel->setVisible(visible);
}
bool TMainForm::TFormRuntimeHost::TerkepTabShown() const {
  return form.Pages && form.Pages->currentWidget() == form.TerkepTab;
}
void TMainForm::TFormRuntimeHost::ChooseSavingPc() {
  TDm *dm = form.context.Data ? form.context.Data->Dm() : nullptr;
  // A station being ended asks nothing and changes nothing.
  if (!dm || form.closingBySignal)
    return;
  if (form.run.ConsoleOnly) {
    // Nobody could answer the chooser: its default answer, the computer marked first keeps
    // saving, said on the console and in the log.
    QString text;
    try {
      // If A and B are marked, in that order, the message lists "A, B" and names A as the one that
      // saves. value(0) gives an empty text for an empty list instead of failing, and the
      // two-argument arg fills both places in one pass, so a percent sign in a computer name is
      // not taken for a place marker.
      const QStringList marked = KeepFirstSavingPc(dm->Connection);
      text = QStringLiteral("Nincs kijelző: az adatmentő számítógép nem kérdezhető meg. Több számítógép "
                            "volt kijelölve (%1); az elsőként kijelölt ment: %2.")
                 .arg(marked.join(QStringLiteral(", ")), marked.value(0));
    } catch (const EDatabaseError &e) {
      text = QStringLiteral("Nincs kijelző: az adatmentő számítógép nem kérdezhető meg, és az elsőként "
                            "kijelölt megtartása nem tárolható: ") +
             e.Message();
    }
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
    form.WErrorInfo(text);
  } else {
    // The dialog runs modally on the stack, so the refresh further down happens only after it has
    // closed. It can ask through Ending whether the station is being shut down.
    TSaveDataPCForm chooser(&dm->Connection, &form);
    chooser.FormHelp = [this](const QString &keyword) { form.shellServices->HH(keyword); };
    chooser.Ending = [this] { return form.closingBySignal; };
    chooser.exec();
  }
  // The chooser wrote the rows through a table of its own: this computer's row is read again, so
  // the saving follows the choice at once.
  TDataSet &pc = dm->DataSet(QStringLiteral("SetByPCT"));
  // Only an open table is read again; this method does not open a closed one.
  if (pc.Active())
    pc.Refresh();
}
IScheduleHost::TPageIndexes TMainForm::TFormRuntimeHost::PageIndexes() {
  // QTabWidget gives -1 as its current index when it has no pages. SetPageIndexes skips negative
  // values, so indexes saved in that state change nothing when put back.
  return {form.Pages->currentIndex(), form.MapPages->currentIndex()};
}
void TMainForm::TFormRuntimeHost::SetPageIndexes(const TPageIndexes &indexes) {
  // The map page first: the main page shown last sees the map page it had.
  if (indexes.MapPages >= 0)
    form.MapPages->setCurrentIndex(indexes.MapPages);
  if (indexes.Pages >= 0)
    form.Pages->setCurrentIndex(indexes.Pages);
}
void TMainForm::TFormRuntimeHost::SetPagesEnabled(bool enabled) {
  form.Pages->setEnabled(enabled);
}
IMailQueue &TMainForm::TFormRuntimeHost::MailQueue() {
  return form.MailQueue();
}
void TMainForm::TFormRuntimeHost::RefresClocks() {
  form.screens->RefresClocks();
}
void TMainForm::TFormRuntimeHost::NudgeMouse(int dx) {
  // Keeps the screen saver and the system's idle logout away from an unattended station.
  QCursor::setPos(QCursor::pos() + QPoint(dx, 0));
}
void TMainForm::TFormRuntimeHost::SetMemLabel(const QString &text) {
  form.MemLabel->setText(text);
}
void TMainForm::TFormRuntimeHost::SetStatAllLabel(const QString &text) {
  form.Stat_All_Label->setText(text);
}
void TMainForm::TFormRuntimeHost::SetPcRebootHourLabel(const QString &text) {
  form.PcRebootHourLabel->setText(text);
}
bool TMainForm::TFormRuntimeHost::IsInternetConnected() {
  return form.shellServices->IsInternetConnected();
}
bool TMainForm::TFormRuntimeHost::NewVersionPublished() {
  return form.shellServices->NewVersionPublished();
}
void TMainForm::TFormRuntimeHost::CompactDat() {
  // A compaction under way keeps its object; another is made only for another mail queue.
  if (!form.compaction || (form.compactionMail != &form.MailQueue() && !form.compaction->Running())) {
    // The queue the object was made with is remembered, so the test above can notice a replaced
    // queue. If the queue changes during a run, the running object is kept, and a new one is made
    // at the first call after it has finished.
    form.compactionMail = &form.MailQueue();
    form.compaction = std::make_unique<TDataCompaction>(form.context, form.MailQueue());
    form.compaction->SetRestart([this] { form.Restart(); });
  }
  form.compaction->CompactDat();
}
void TMainForm::TFormRuntimeHost::ShowRebootWindow() {
  TRebootWindow window(&form);
  window.exec();
}
bool TMainForm::TFormRuntimeHost::LoginDialogOpen() {
  return form.loginDialogOpen;
}
void TMainForm::TFormRuntimeHost::LogUserEvent(const QString &text) {
  form.shellServices->LogUserEvent(text);
}
void TMainForm::TFormRuntimeHost::BeallitasokEngedelyezese() {
  // The flags are set first because the designer is given one of them just below. Rights of 100
  // set both flags, 95 sets only Admin90, and 89 sets neither.
  form.run.Admin100 = form.UserNowTRights() == 100;
  form.run.Admin90 = form.UserNowTRights() >= 90;
  form.designer->ApplyRights(form.run.Admin100);
  form.shellServices->BeallitasokEngedelyezese();
  // The user pages may not have been built yet, so they are told only if they exist.
  if (form.userPages)
    form.userPages->ApplyRights();
  form.ShowUserName();
}
// --- What the screens ask ------------------------------------------------------------------------

QTabWidget *TMainForm::TFormScreensHost::MapPages() {
  return form.MapPages;
}
bool TMainForm::TFormScreensHost::TerkepTabShown() const {
  return form.Pages && form.Pages->currentWidget() == form.TerkepTab;
}
QStringList TMainForm::TFormScreensHost::GetEventText(int eventGroupID) {
  return form.GetEventText(eventGroupID);
}

void TMainForm::TFormScreensHost::HH(const QString &keyword) {
  form.ShowHelpTopic(keyword);
}
bool TMainForm::TFormScreensHost::UserOkForComp(QWidget *object, int rights) {
  return form.ObjectUserOk(object, rights);
}
bool TMainForm::ObjectUserOk(QWidget *object, int rights) {
  // Starts as refused, so only the check run inside WhileLoggingIn can grant access. The check
  // goes through that wrapper just as ShowLogin does with its dialog.
  bool ok = false;
  WhileLoggingIn([&] { ok = shellServices->UserOkForComp(object, rights); });
  return ok;
}
void TMainForm::ShowHelpTopic(const QString &keyword) {
  shellServices->HH(keyword);
}
void TMainForm::TFormScreensHost::Recept(int operation, int receptId, const QVariant &saveReceptId) {
  // The editor and the data module are taken from the form at the moment of the click, so recipe
  // buttons follow a replaced editor.
  ReceptButtonClick(*form.varsEditor, form.context.Data, operation, receptId, saveReceptId);
}
void TMainForm::TFormScreensHost::ShowLogin() {
  // Without a display nobody can log in.
  if (form.run.ConsoleOnly)
    return;
  // The login form is modal and exists only inside this call, so WhileLoggingIn spans the whole
  // time it is open.
  form.WhileLoggingIn([this] {
    TUserForm login(form.context, &form);
    login.exec();
  });
}
void TMainForm::TFormScreensHost::Nyugtazas() {
  form.Nyugtazas(false);
}
void TMainForm::TFormScreensHost::ShowGrafikon(int grafikonId) {
  form.ShowGrafikon(grafikonId);
}
void TMainForm::TFormScreensHost::ShowInfoForm(int id, const QString &title, const QString &caption,
                                               bool readOnly) {
  TDm *dm = form.context.Data ? form.context.Data->Dm() : nullptr;
  // The form gets a null table when there is no data module or the module has no ControlsT. The
  // window is opened with show, so the call returns at once and does not wait for it to be closed.
  TDataSet *controls =
      dm && dm->HasDataSet(QStringLiteral("ControlsT")) ? &dm->DataSet(QStringLiteral("ControlsT")) : nullptr;
  (new TInfoForm(id, title, caption, readOnly, controls, &form))->show();
}
bool TMainForm::TFormScreensHost::PlcConnected(int plcId) {
  // A PLC id without a port object counts as not connected. WriteRegisters below treats it
  // likewise and returns false without writing.
  TPlcForm *plc = form.PlcPorts().GetPLCForm(plcId);
  return plc && plc->Connected();
}
bool TMainForm::TFormScreensHost::WritePLC(int plcId, int fCode, int wordNo, int bitNo, int value) {
  return tarvindo::WritePLC(form.PlcPorts(), plcId, fCode, wordNo, bitNo, value);
}
bool TMainForm::TFormScreensHost::WriteRegisters(int plcId, int fCode, int wordNo,
                                                 const QList<quint16> &values) {
  TPlcForm *plc = form.PlcPorts().GetPLCForm(plcId);
  return plc && plc->WriteRegisters(fCode, wordNo, values);
}
QList<IHistoryCharts::TMapChart> TMainForm::TFormHistoryCharts::TrendMapControls() {
  return form.screens->TrendMapControls();
}
IHistoryCharts::TFound TMainForm::TFormHistoryCharts::FindControlByID(int id) {
  QWidget *control = form.screens->FindControlByID(id);
  // The two parts tell apart three cases: no control gives false and null, a control that is not a
  // trend chart gives true and null, and a chart gives true and its pointer. The cast of a null
  // control is itself null.
  return {control != nullptr, dynamic_cast<ITrendChart *>(control)};
}
QList<IHistoryCharts::TPopupTrend> TMainForm::TFormHistoryCharts::PopupTrends() {
  return tarvindo::PopupTrends(form.screens->Lists().PopupMaps);
}

int TMainForm::TFormPlcList::PlcCount() const {
  return int(form.plcPorts->PlcList().size());
}

QString TMainForm::TFormPlcList::PlcName(int index) const {
  const auto &plcs = form.plcPorts->PlcList();
  // The index is tested as a signed number before it is converted; -1 turned into size_t would
  // become a huge position. A closed or empty table gives an empty name, as in PlcObjects.
  if (index < 0 || index >= int(plcs.size()) || !plcs[std::size_t(index)]->DmPlcT.Active() ||
      plcs[std::size_t(index)]->DmPlcT.IsEmpty())
    return QString();
  return plcs[std::size_t(index)]->DmPlcT.FieldByName("Name").AsString();
}

bool TMainForm::TFormPlcList::PlcError(int index) const {
  const auto &plcs = form.plcPorts->PlcList();
  // An index outside the list answers false, the same as a PLC without an error, so callers should
  // stay below PlcCount.
  return index >= 0 && index < int(plcs.size()) && plcs[std::size_t(index)]->PlcError;
}

} // namespace tarvindo
