#include "MainForm.h"
#include "MainFormHosts.h"
#include "MainPages.h"
#include "TurnTabBar.h"

#include "Application.h"
#include "CloseForm.h"
#include "ColorSchemaForm.h"
#include "DesignerHost.h"
#include "Dm.h"
#include "DmVars.h"
#include "ErrorLog.h"
#include "EventsPage.h"
#include "ExceptionText.h"
#include "FindFormHost.h"
#include "HelpServices.h"
#include "HintStyle.h"
#include "IniFile.h"
#include "LogForm.h"
#include "LogoBox.h"
#include "MemMon.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "MyMessage.h"
#include "PasswordHash.h"
#include "PlcPages.h"
#include "PlcWindows.h"
#include "ProgramDir.h"
#include "RecipesHost.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "StartUp.h"
#include "UserForm.h"
#include "UrlapPage.h"
#include "UrlapReportUi.h"
#include "UserPages.h"
#include "UserRights.h"
#include "Wait.h"
#include "WindowTools.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <utility>

namespace tarvindo {

namespace {

bool Editing(const TDataSet *ds) {
  return ds && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

// The switches that choose the run mode on the command line, in the order they are checked: the
// first or second argument, case ignored; the last match wins.
constexpr std::pair<const char *, TRunMode> RunModeSwitches[] = {
    {"OFFLINE", rmOffLine}, {"ONLINE", rmOnLine}, {"SIMULATOR", rmSimulator}};

std::optional<TRunMode> RunModeSwitch(const QStringList &arguments) {
  std::optional<TRunMode> chosen;
  for (auto [name, mode] : RunModeSwitches) {
    const QString m = QString::fromLatin1(name);
    if (arguments.value(1).toUpper() == m || arguments.value(0).toUpper() == m)
      chosen = mode;
  }
  return chosen;
}

// The station's formula engine: no unknown name taken as a text or asked of the host, no step
// mode or line marks, and texts compared without regard to case.
void SetUpCalc(TArtFormula &calc) {
  calc.SetUnQuotedString(false);
  calc.SetStep(false);
  calc.SetStoreLines(false);
  calc.SetCaseSensitiveString(false);
  calc.SetExternGetVar(false);
  calc.SetVarNameLiterals(QStringLiteral("_ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  calc.SetNoLeadingZero(false);
  calc.SetZeroEmptyString(false);
  calc.SetAutoCreateVars(false);
  calc.SetTestUsedVars(false);
  calc.SetCaseSensitive(false);
}

// The main window's size and place in the program's ini file, kept from one run to the next.
const QString kPlacementSection = QStringLiteral("TMainForm");

// The stored placement, or nothing when none was stored (or it was unreadable: reported). A
// window that would lie off every screen is put on the first one: 'onFirstScreen' says so, its
// frame goes to the screen's corner once the window manager has framed it.
bool RestorePlacement(QWidget &form, bool &onFirstScreen) {
  const TIniFile ini(ProgramIniPath());
  if (ini.ReadString(kPlacementSection, QStringLiteral("FormVersion"), QString()).isEmpty())
    return false;
  int values[4] = {};
  const char *keys[4] = {"Left", "Top", "Width", "Height"};
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] =
        ini.ReadString(kPlacementSection, QString::fromLatin1(keys[i]), QString()).trimmed().toInt(&ok);
    if (!ok || (i >= 2 && values[i] <= 0)) {
      WriteLog(QStringLiteral("Az ablak helye az ini fájlban hibás ([%1] %2): a képernyőt kitöltve nyílik.")
                   .arg(kPlacementSection, QString::fromLatin1(keys[i])));
      return false;
    }
  }
  const QRect r(values[0], values[1], values[2], values[3]);
  const QList<QScreen *> screens = QGuiApplication::screens();
  const bool seen = std::any_of(screens.begin(), screens.end(),
                                [&](const QScreen *s) { return s->availableGeometry().intersects(r); });
  if (!seen && !screens.isEmpty()) {
    const QRect first = screens.first()->availableGeometry();
    form.resize(r.size().boundedTo(first.size()));
    form.move(first.topLeft());
    onFirstScreen = true;
  } else {
    form.setGeometry(r);
  }
  if (ini.ReadBool(kPlacementSection, QStringLiteral("Maximized"), false))
    form.setWindowState(form.windowState() | Qt::WindowMaximized);
  return true;
}

void StorePlacement(const QWidget &form) {
  const bool maximized = form.windowState() & Qt::WindowMaximized;
  // The place it comes back to from maximised or minimised.
  QRect r = form.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized) ? form.normalGeometry()
                                                                             : form.geometry();
  if (!r.isValid())
    r = form.geometry();
  TIniFile ini(ProgramIniPath());
  const bool written = ini.WriteInteger(kPlacementSection, QStringLiteral("Left"), r.left()) &&
                       ini.WriteInteger(kPlacementSection, QStringLiteral("Top"), r.top()) &&
                       ini.WriteInteger(kPlacementSection, QStringLiteral("Width"), r.width()) &&
                       ini.WriteInteger(kPlacementSection, QStringLiteral("Height"), r.height()) &&
                       ini.WriteBool(kPlacementSection, QStringLiteral("Maximized"), maximized) &&
                       ini.WriteString(kPlacementSection, QStringLiteral("FormVersion"), QStringLiteral("1"));
  if (!written)
    WriteLog(QStringLiteral("Az ablak helye nem menthető: ") + ini.ErrorString());
}

QWidget *NewPage(QTabWidget *pages, const char *name, const QString &caption) {
  auto *page = new QWidget(pages);
  page->setObjectName(QString::fromLatin1(name));
  pages->addTab(page, caption);
  return page;
}

} // namespace

QString ExtraVarNameLiterals() {
  QString chars = QStringLiteral(".");
  QStringDecoder cp1250("windows-1250");
  for (int code = 128; code <= 255; ++code) {
    const char byte = char(code);
    QString c = cp1250.isValid() ? cp1250.decode(QByteArrayView(&byte, 1)) : QString();
    // Codes the code page leaves undefined keep their own number.
    if (c.size() != 1 || c.at(0) == QChar::ReplacementCharacter)
      c = QString(QChar(code));
    chars += c;
  }
  return chars;
}

// --- FormCreate ----------------------------------------------------------------------------------

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent), context{{run, ErrorChannel(), this, nullptr}, Vars, calcValue},
      hosts(std::make_unique<THosts>(*this)) {
  setObjectName(QStringLiteral("MainForm"));
  Arguments = QCoreApplication::arguments().mid(1);
  resize(1024, 700);
  ComposeSubsystems();
  scanCycle = new TScanCycle(*this, context, *runtimeEngine, this);
  SetUpCalc(Calc);
  calcValue.SetHost(&hosts->calcHost);
  calcValue.SetPlcList(&hosts->plcListView);
  Vars.SetHost(&hosts->varsHost);
  commWindows = std::make_unique<TCommWindows>();
  commWindows->ShowPortWindows = [this] {
    std::vector<TPortForm *> shown;
    for (TPlcForm *plc : plcPorts->PlcList())
      if (plc->PortForm && std::find(shown.begin(), shown.end(), plc->PortForm) == shown.end()) {
        shown.push_back(plc->PortForm);
        commWindows->ShowPortWindow(*plc->PortForm);
      }
  };
  commWindows->UserRights = [this] { return UserNowTRights(); };
  // The PLC window's settings open the editor as "Módosít" of the PLC tab does.
  commWindows->EditPlc = [this](int plcId) {
    TDataSet *plc = context.Data ? context.Data->PlcT() : nullptr;
    TPlcTab *tab = commPages ? commPages->PlcTabPage() : nullptr;
    if (tab && plc && plc->Active() && plc->Locate(QStringLiteral("ID"), plcId))
      tab->ModPlcBtnClick();
  };
  commWindows->Help = [this](const QString &keyword) { shellServices->HH(keyword); };
  scanCycle->SetExceptionHandler(
      [this](const QString &message) { ApplicationEvents1Exception(scanCycle, message, QString()); });
  BuildWidgets();
  ConnectAlarmViews();
  SetMainFormHelpKeywords(*this);

  ErrorChannel().SetErrorLineHook([this](const QString &text) { ShowErrorLine(text); });
  if (TApplication *app = TApplication::Instance())
    app->SetExceptionHook([this](QObject *sender, const QString &message, const QString &stackTrace) {
      ApplicationEvents1Exception(sender, message, stackTrace);
    });
  SetRaiseHandler([this] {
    if (!ForceForegroundWindow(this))
      RaiseWindowNoActivate(this);
  });

  // The exception log, at the bottom right of the window; placed again once the window
  // manager's frame is known.
  frmMemMon = new TfrmMemMon(this);
  PlaceMemMon();
  ShowNow(frmMemMon);
  PlaceMemMon();
  // No designer mode has been left in this run, so the timer's duties do not wait at the start
  // (a time 900 s back made them wait whenever the first tick came within the same second).
  run.TervezoModLastTime = QDateTime();
  run.FLoading = false;
  run.UnSentMails = -1;
  run.NewEmail = true;
  run.NewIs.clear();
  // Numbers in files and queries always with ".".
  run.FormatSettings = QLocale::c();
  spVoice = alarms->CreateSpVoice();
  // The window placement lives in the program's ini file (section "TMainForm"): restored below,
  // stored when the window goes.
  // The log writer never creates its folder; the first start of a new installation does it.
  QDir().mkpath(ProgramPath(QStringLiteral("LOG")));
  // The grid views get their data when their page is shown.
  shellServices->ClearGridViews();
  shellServices->LoadReportLanguage();
  // The about pages switch by the program, not by tabs.
  NevjegyPages->tabBar()->hide();
  setWindowTitle(MainWindowCaption(InstanceTitle()));
  HVACImportBtn->hide();
  // Where it was last time; else maximised as well, so that a window manager keeps the frame on
  // the screen too.
  if (!RestorePlacement(*this, placeOnFirstScreen)) {
    if (QScreen *s = screen())
      resize(s->availableGeometry().size());
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  PlaceMemMon();
  {
    const QSignalBlocker noPageChange(Pages);
    shellServices->ClearGridViews();
    Pages->setCurrentWidget(NevjegyTab);
  }
  QLocale::setDefault(QLocale::c());
  // The trend controls' query, one of the screens' lists, which the form closes at the end.
  screens->Lists().TrendControlsT = std::make_unique<TSqlQuery>();
  screens->Lists().TrendControlsT->SetName(QStringLiteral("TrendControlsT"));
  // The splash box.
  auto *logo = new TLogoBox(this);
  logo->setAttribute(Qt::WA_DeleteOnClose);
  logo->Version->setText(GetVersionText());
  logo->DateLabel->setText(GetExeDateText());
  ShowNow(logo);
  Version->setText(GetVersionText());
  DateLabel->setText(GetExeDateText());
}

TMainForm::~TMainForm() {
  // A window that came up keeps its size and place for the next run, however this one ends.
  if (firstActivationDone) {
    StorePlacement(*this);
    StorePanelWidth();
  }
  SetDatabaseRepair(nullptr);
  commWindows.reset();
  Vars.SetHost(nullptr);
  SetRaiseHandler({});
  ErrorChannel().SetErrorLineHook({});
  SetMyMessageHelp({});
  if (TApplication *app = TApplication::Instance())
    app->SetExceptionHook({});
  if (RestartRequested())
    ShellExec(QStringLiteral("open"), ProgramExePath(), RestartArguments(), ProgramDir(), SW_SHOW);
}

void TMainForm::BuildWidgets() {
  auto *central = new QWidget(this);
  auto *layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);

  ErrorPanel = new QFrame(central);
  ErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
  ErrorPanel->setFrameShape(QFrame::StyledPanel);
  auto *panelLayout = new QHBoxLayout(ErrorPanel);
  ErrorPanel->installEventFilter(this);
  ErrorInfo = new TErrorLine(ErrorPanel);
  ErrorInfo->setObjectName(QStringLiteral("ErrorInfo"));
  QFont bold = ErrorInfo->font();
  bold.setBold(true);
  ErrorInfo->setFont(bold);
  QPalette red = ErrorInfo->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  ErrorInfo->setPalette(red);
  panelLayout->addWidget(ErrorInfo, 1);
  panelLayout->addWidget(NewUserNameLabel(ErrorPanel));

  auto *toolBar = new QHBoxLayout;
  RunModeGroup = new QButtonGroup(this);
  RunModeGroup->setExclusive(true);
  auto modeButton = [&](QToolButton *&button, const char *name, const QString &text) {
    button = new QToolButton(central);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setCheckable(true);
    RunModeGroup->addButton(button);
    toolBar->addWidget(button);
  };
  modeButton(OffLineBtn, "OffLineBtn", QStringLiteral("Off Line"));
  modeButton(OnLineBtn, "OnLineBtn", QStringLiteral("On Line"));
  modeButton(SimulatorBtn, "SimulatorBtn", QStringLiteral("Szimulátor"));
  OnLineBtn->setChecked(true);
  // The button pressed down gives the run mode; its click handler runs after that.
  for (auto [button, mode] :
       {std::pair{OffLineBtn, rmOffLine}, {OnLineBtn, rmOnLine}, {SimulatorBtn, rmSimulator}})
    connect(button, &QToolButton::toggled, this, [this, mode = mode](bool down) {
      if (down)
        run.RunMode = mode;
    });
  connect(SimulatorBtn, &QToolButton::clicked, this, [this] { plcPorts->SimulatorBtnClick(); });
  connect(RunModeGroup, &QButtonGroup::buttonClicked, this, [this] { runModeChosen = true; });
  HVACImportBtn = new QToolButton(central);
  HVACImportBtn->setObjectName(QStringLiteral("HVACImportBtn"));
  toolBar->addWidget(HVACImportBtn);
  DbNameLabel = new QLabel(central);
  DbNameLabel->setObjectName(QStringLiteral("DbNameLabel"));
  DbNameLabel->installEventFilter(this);
  toolBar->addWidget(DbNameLabel, 1);
  SaveAdatLabel = new QLabel(QStringLiteral("Adatmentés..."), central);
  SaveAdatLabel->setObjectName(QStringLiteral("SaveAdatLabel"));
  SaveAdatLabel->hide();
  toolBar->addWidget(SaveAdatLabel);

  Pages = new QTabWidget(central);
  Pages->setObjectName(QStringLiteral("Pages"));
  NevjegyTab = NewPage(Pages, "NevjegyTab", QStringLiteral("Névjegy"));
  TerkepTab = NewPage(Pages, "TerkepTab", QStringLiteral("Térkép"));
  GrafikonTab = NewPage(Pages, "GrafikonTab", QStringLiteral("Grafikon"));
  SettingsTab = NewPage(Pages, "SettingsTab", QStringLiteral("Beállítások"));
  AktualTab = NewPage(Pages, "AktualTab", QStringLiteral("Aktuális értékek"));
  new QVBoxLayout(AktualTab);
  SimulatorTab = NewPage(Pages, "SimulatorTab", QStringLiteral("Szimulátor"));
  new QVBoxLayout(SimulatorTab);
  connect(Pages, &QTabWidget::currentChanged, this, [this] { shellServices->PagesChange(); });

  auto *nevjegyLayout = new QVBoxLayout(NevjegyTab);
  NevjegyPages = new QTabWidget(NevjegyTab);
  NevjegyPages->setObjectName(QStringLiteral("NevjegyPages"));
  QWidget *about = NewPage(NevjegyPages, "AboutPage", QStringLiteral("Névjegy"));
  auto *aboutLayout = new QVBoxLayout(about);
  Version = new QLabel(about);
  Version->setObjectName(QStringLiteral("Version"));
  DateLabel = new QLabel(about);
  DateLabel->setObjectName(QStringLiteral("DateLabel"));
  HistoryEdit = new QTextEdit(about);
  HistoryEdit->setObjectName(QStringLiteral("HistoryEdit"));
  HistoryEdit->setReadOnly(true);
  aboutLayout->addWidget(Version);
  aboutLayout->addWidget(DateLabel);
  aboutLayout->addWidget(HistoryEdit, 1);
  nevjegyLayout->addWidget(NevjegyPages);

  auto *terkepLayout = new QVBoxLayout(TerkepTab);
  MapPages = new TTurnTabPages(TerkepTab);
  MapPages->setObjectName(QStringLiteral("MapPages"));
  terkepLayout->addWidget(MapPages);
  TerkepMenu = new QMenu(MapPages);
  TerkepMenu->setObjectName(QStringLiteral("TerkepMenu"));
  MapPages->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(MapPages, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
    screens->TerkepMenuPopup();
    // Its items come with the zoom and the designer.
    if (!TerkepMenu->isEmpty())
      TerkepMenu->popup(MapPages->mapToGlobal(at));
  });
  ConnectMapTabs();

  auto *grafikonLayout = new QVBoxLayout(GrafikonTab);
  GrafikonPages = new TTurnTabBar(GrafikonTab);
  GrafikonPages->setObjectName(QStringLiteral("GrafikonPages"));
  GrafikonPages->addTab(QString());
  connect(GrafikonPages, &QTabBar::currentChanged, this, [this] { trends->GrafikonPagesChange(); });
  // Leaving the trend tab lets the chart's series go.
  connect(Pages, &QTabWidget::currentChanged, this,
          [this, shown = QPointer<QWidget>(Pages->currentWidget())]() mutable {
            QWidget *now = Pages->currentWidget();
            if (shown == GrafikonTab && now != GrafikonTab)
              trends->GrafikonTabLeft();
            shown = now;
          });
  GrafikonSetPanel = new QWidget(GrafikonTab);
  GrafikonSetPanel->setObjectName(QStringLiteral("GrafikonSetPanel"));
  grafikonLayout->addWidget(GrafikonPages);
  // Under the tabs (and the top panel the trends put there) the settings panel on the left and the
  // chart with the min/max panel below it; the chart's place takes the room, so that the rows
  // above stay at the top while the settings are hidden and no chart is drawn.
  auto *grafikonBody = new QHBoxLayout;
  grafikonBody->setContentsMargins(0, 0, 0, 0);
  grafikonLayout->addLayout(grafikonBody, 1);
  grafikonBody->addWidget(GrafikonSetPanel);
  auto *chartPanel = new QWidget(GrafikonTab);
  chartPanel->setObjectName(QStringLiteral("GrafikonChartPanel"));
  auto *chartColumn = new QVBoxLayout(chartPanel);
  chartColumn->setContentsMargins(0, 0, 0, 0);
  chartColumn->addStretch(1);
  GrafikonMinMaxPanel = new QWidget(chartPanel);
  GrafikonMinMaxPanel->setObjectName(QStringLiteral("GrafikonMinMaxPanel"));
  GrafikonMinMaxPanel->hide();
  chartColumn->addWidget(GrafikonMinMaxPanel);
  grafikonBody->addWidget(chartPanel, 1);

  auto *settingsLayout = new QVBoxLayout(SettingsTab);
  SetPages = new QTabWidget(SettingsTab);
  SetPages->setObjectName(QStringLiteral("SetPages"));
  QWidget *general = NewPage(SetPages, "GeneralSetPage", QStringLiteral("Általános"));
  NewPage(SetPages, "PhoneSetPage", QStringLiteral("Telefon"));
  // The events page: its parts add themselves to its layout, from the top.
  QWidget *eventPage = NewPage(SetPages, "EventSetPage", QStringLiteral("Események"));
  new QVBoxLayout(eventPage);
  eventPage->layout()->setAlignment(Qt::AlignTop);
  PLCTab = NewPage(SetPages, "PLCTab", QStringLiteral("PLC"));
  new QVBoxLayout(PLCTab);
  ValuesTab = NewPage(SetPages, "ValuesTab", QStringLiteral("Változók"));
  new QVBoxLayout(ValuesTab);
  ModemTab = NewPage(SetPages, "ModemTab", QStringLiteral("Gsm"));
  new QVBoxLayout(ModemTab);
  VeremTab = NewPage(SetPages, "VeremTab", QStringLiteral("Verem"));
  new QVBoxLayout(VeremTab);
  new QVBoxLayout(NewPage(SetPages, "MonitorSetPage", QStringLiteral("Adat monitor")));
  auto *generalLayout = new QVBoxLayout(general);
  ScanTimeSpin = new QDoubleSpinBox(general);
  ScanTimeSpin->setObjectName(QStringLiteral("ScanTimeSpin"));
  ScanTimeSpin->setRange(0.1, 20.0);
  ScanTimeSpin->setSingleStep(0.1);
  ScanTimeSpin->setDecimals(1);
  {
    auto *scanTimeRow = new QHBoxLayout;
    auto *scanTimeLabel = new QLabel(QStringLiteral("Ciklusidő (mp):"), general);
    scanTimeLabel->setObjectName(QStringLiteral("ScanTimeLabel"));
    scanTimeLabel->setBuddy(ScanTimeSpin);
    scanTimeRow->addWidget(scanTimeLabel);
    scanTimeRow->addWidget(ScanTimeSpin);
    scanTimeRow->addStretch(1);
    generalLayout->addLayout(scanTimeRow);
  }
  generalLayout->addStretch(1);
  settingsLayout->addWidget(SetPages);
  // The scan-time editor writes the settings row; leaving it applies the new period.
  connect(ScanTimeSpin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
    TDataSet *settings = SettingsT();
    if (loadingSpin || !settings || !settings->Active())
      return;
    if (!Editing(settings))
      settings->Edit();
    settings->FieldByName("ScanTimeSec").SetAsFloat(value);
  });
  connect(ScanTimeSpin, &QDoubleSpinBox::editingFinished, this, &TMainForm::ScanTimeSpinExit);

  layout->addWidget(ErrorPanel);
  layout->addLayout(toolBar);
  layout->addWidget(BuildAlarmWidgets(central), 1);
  alarmPages = std::make_unique<TAlarmPages>(*Pages, *AlarmTab, *SetPages, hosts->alarmPagesHost);
  commPages = std::make_unique<TCommPages>(*PLCTab, *SimulatorTab, hosts->plcTabHost);
  runtimePages = std::make_unique<TRuntimePages>(*AktualTab, *VeremTab);
  designerPages = std::make_unique<TDesignerPages>(*SetPages, *designerHost, designerHost.get());
  setCentralWidget(central);

  QMenu *dbMenu = menuBar()->addMenu(QStringLiteral("Adatbázis"));
  NewDb = dbMenu->addAction(QStringLiteral("Új adatbázis"));
  NewDb->setObjectName(QStringLiteral("NewDb"));
  LoadDb = dbMenu->addAction(QStringLiteral("Beolvas"));
  LoadDb->setObjectName(QStringLiteral("LoadDb"));
  connect(NewDb, &QAction::triggered, this, [this] { DbNameLabelClick(NewDb); });
  connect(LoadDb, &QAction::triggered, this, [this] { DbNameLabelClick(LoadDb); });
  SaveAsDb = dbMenu->addAction(QStringLiteral("Mentés más néven"));
  SaveAsDb->setObjectName(QStringLiteral("SaveAsDb"));
  blzatimport1 = dbMenu->addAction(QStringLiteral("Táblázat import"));
  blzatimport1->setObjectName(QStringLiteral("blzatimport1"));
  connect(SaveAsDb, &QAction::triggered, this, &TMainForm::SaveAsDbClick);
  connect(blzatimport1, &QAction::triggered, this, &TMainForm::blzatimport1Click);
  TervezoMod =
      menuBar()->addMenu(QStringLiteral("Tervezés"))->addAction(QStringLiteral("Térkép tervező mód"));
  TervezoMod->setObjectName(QStringLiteral("TervezoMod"));
  Szimultor2 = menuBar()->addAction(QStringLiteral("Szimulátor"));
  Szimultor2->setObjectName(QStringLiteral("Szimultor2"));
  Szimultor2->setShortcut(QKeySequence(QStringLiteral("Alt+S")));
  connect(Szimultor2, &QAction::triggered, this, &TMainForm::Szimultor2Click);
  // The window's pop-up menu, wherever a part of it has none of its own.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->addAction(Szimultor2);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
  TervezoMod->setCheckable(true);
  connect(TervezoMod, &QAction::toggled, this, [this](bool on) {
    run.DesignerMode = on;
    if (!on)
      run.TervezoModLastTime = QDateTime::currentDateTime();
    if (TDm *dm = context.Data ? context.Data->Dm() : nullptr) {
      if (on && !dm->UndoConnection.Connected())
        OpenUndos(*dm, run);
      else if (!on)
        ClearOldUndo(*dm);
    }
  });
  BuildMapTrees();
  designer->InstallWidgets();
  designer->ApplyRights(run.Admin100);
  ConnectPageRules();

  // The last panel shows the map refresh time; PLC panels are inserted before it.
  auto *lastPanel = new QLabel(this);
  lastPanel->setObjectName(QStringLiteral("StatusInfoLast"));
  lastPanel->installEventFilter(this);
  statusBar()->addWidget(lastPanel);
  StatusInfo.append(lastPanel);
  MemLabel = new QLabel(this);
  MemLabel->setObjectName(QStringLiteral("MemLabel"));
  statusBar()->addPermanentWidget(MemLabel);
  Stat_All_Label = new QLabel(this);
  Stat_All_Label->setObjectName(QStringLiteral("Stat_All_Label"));
  statusBar()->addPermanentWidget(Stat_All_Label);
  PcRebootHourLabel = new QLabel(this);
  PcRebootHourLabel->setObjectName(QStringLiteral("PcRebootHourLabel"));
  statusBar()->addPermanentWidget(PcRebootHourLabel);

  InfoTimer = new QTimer(this);
  InfoTimer->setObjectName(QStringLiteral("InfoTimer"));
  InfoTimer->setInterval(7000);
  connect(InfoTimer, &QTimer::timeout, this, &TMainForm::InfoTimerTimer);
  GrafikonStartTimer = new QTimer(this);
  GrafikonStartTimer->setObjectName(QStringLiteral("GrafikonStartTimer"));
}

void TMainForm::SetData(IDmData *d) {
  context.Data = d;
  AttachDataModule(d ? d->Dm() : nullptr);
  SyncScanTimeSpin();
}

void TMainForm::BuildDataPages(TDm *dm) {
  // The builder shows the tables of the data module it was made with.
  expressionForm.reset();
  userPages.reset();
  urlapPage.reset();
  colorSchemaPage.reset();
  alarmPages->Rebuild(dm);
  KeywordEmailPage();
  designerPages->Rebuild(dm);
  if (dm)
    BuildMapSettingsButtons(*dm);
  commPages->Rebuild(dm);
  if (auto *editor = dynamic_cast<TVarsEditor *>(varsEditor.get()))
    editor->RebuildPage(ValuesTab);
  recipes->Rebuild(dm);
  findForm->Rebuild(dm);
  runtimePages->Rebuild(dm, *recordEditor);
  if (dm) {
    TEventsPage *events = alarmPages->EventsPage();
    userPages = std::make_unique<TUserPages>(context, *dm, *recordEditor, *SetPages,
                                             events ? events->EventViewTabPC : nullptr, this);
    if (QWidget *tab = SetPages->findChild<QWidget *>(QStringLiteral("UrlapTab")); tab && tab->layout()) {
      TUrlapPageHooks hooks;
      hooks.EnterDesign = [self = QPointer<TMainForm>(this)] { postMessage(self, WM_EnterDesign); };
      hooks.OpenUrlap = [this](int urlapId) { shellServices->WMOpenUrlap(urlapId); };
      hooks.ShowMessage = [](const QString &text) { ShowMessageBox(text); };
      hooks.ReportLinks = &urlapPageLinks;
      hooks.DesignReport = [this](const QString &file) { TUrlapReports(urlapPageLinks, this).DesignReport(file); };
      urlapPage = std::make_unique<TUrlapPage>(*dm, *recordEditor, std::move(hooks), tab);
      tab->layout()->addWidget(urlapPage.get());
    }
    // The user event list prints, saves and opens its workbook as the events page does.
    if (TUserEventPage *userEvents = userPages->EventPage(); userEvents && events) {
      userEvents->AskFileName = events->AskFileName;
      userEvents->PrintPreview = events->PrintPreview;
      userEvents->OpenFile = events->OpenFile;
    }
    if (dm->HasDataSet(QStringLiteral("ColorSchemaT"))) {
      colorSchemaPage = std::make_unique<TColorSchemaPage>(
          dm->DataSet(QStringLiteral("ColorSchemaT")), screens->Lists().ColorSchemaList, *recordEditor, this);
      SetPages->addTab(colorSchemaPage.get(), QStringLiteral("Színek"));
    }
  }
  OrderSetPages();
}

void TMainForm::StatusInfoSizeing() {
  const QScreen *shown = screen();
  StatusInfoSizeing(shown ? shown->geometry().width() : 1024);
}

void TMainForm::StatusInfoSizeing(int screenWidth) {
  const std::vector<TPlcForm *> &plcs = plcPorts->PlcList();
  TDataSet *plcT = context.Data ? context.Data->PlcT() : nullptr;
  const int rows = plcT && plcT->Active() ? plcT->RecordCount() : int(plcs.size());
  QList<bool> simulated;
  for (TPlcForm *plc : plcs)
    simulated.append(plc->DmPlcT.Active() && !plc->DmPlcT.IsEmpty() &&
                     plc->DmPlcT.FieldByName("CommTypeI").AsInteger() == 0);
  const QList<int> widths = StatusPanelWidths(screenWidth, simulated, rows);
  while (StatusInfo.size() > widths.size()) {
    QLabel *panel = StatusInfo.takeFirst();
    statusBar()->removeWidget(panel);
    delete panel;
  }
  while (StatusInfo.size() < widths.size()) {
    auto *panel = new QLabel(this);
    panel->installEventFilter(this);
    statusBar()->insertWidget(int(StatusInfo.size()) - 1, panel);
    StatusInfo.insert(StatusInfo.size() - 1, panel);
  }
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  for (int i = 0; i < StatusInfo.size(); ++i) {
    QLabel *panel = StatusInfo[i];
    // Each PLC's panel is named by its place: "StatusInfo0" is the first PLC's.
    if (i + 1 < StatusInfo.size())
      panel->setObjectName(QStringLiteral("StatusInfo%1").arg(i));
    panel->setFixedWidth(widths[i]);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFont(font);
    panel->setAutoFillBackground(true);
  }
  for (std::size_t i = 0; i < plcs.size() && int(i) + 1 < StatusInfo.size(); ++i)
    StatusInfo[int(i)]->setText(plcs[i]->DmPlcT.Active() && !plcs[i]->DmPlcT.IsEmpty()
                                    ? plcs[i]->DmPlcT.FieldByName("Name").AsString()
                                    : QString());
  // Narrow panels take two lines of text.
  const int width = *std::max_element(widths.begin(), widths.end());
  if (width < 100) {
    statusBar()->setFixedHeight(36);
  } else {
    statusBar()->setMinimumHeight(0);
    statusBar()->setMaximumHeight(QWIDGETSIZE_MAX);
  }
  PaintPlcPanels();
}

void TMainForm::PaintPlcPanels() {
  const std::vector<TPlcForm *> &plcs = plcPorts->PlcList();
  for (int i = 0; i < StatusInfo.size(); ++i) {
    const bool last = i + 1 == StatusInfo.size();
    const bool error = std::size_t(i) < plcs.size() && plcs[std::size_t(i)]->PlcError;
    QPalette pal = StatusInfo[i]->palette();
    pal.setColor(QPalette::Window, last    ? palette().color(QPalette::Button)
                                   : error ? QColor(255, 128, 128)
                                           : QColor(128, 255, 128));
    pal.setColor(QPalette::WindowText, Qt::black);
    StatusInfo[i]->setPalette(pal);
  }
  statusBar()->repaint();
}

void TMainForm::StatusInfoDblClick(QObject *panel) {
  const int index = StatusInfo.indexOf(panel);
  const std::vector<TPlcForm *> &plcs = plcPorts->PlcList();
  if (index >= 0 && index + 1 < StatusInfo.size() && std::size_t(index) < plcs.size())
    commWindows->ShowPlcWindow(*plcs[std::size_t(index)]);
}

void TMainForm::PressRunModeButton(TRunMode mode) {
  (mode == rmOffLine ? OffLineBtn : mode == rmSimulator ? SimulatorBtn : OnLineBtn)->click();
}

void TMainForm::Szimultor2Click() {
  Pages->setCurrentWidget(SimulatorTab);
}

void TMainForm::SyncScanTimeSpin() {
  TDataSet *settings = SettingsT();
  if (!settings || !settings->Active())
    return;
  loadingSpin = true;
  ScanTimeSpin->setValue(settings->FieldByName("ScanTimeSec").AsFloat());
  loadingSpin = false;
}

TDataSet *TMainForm::SettingsT() const {
  return context.Data ? context.Data->SettingsT() : nullptr;
}

TDataSet *TMainForm::UserNowT() const {
  return context.Data ? context.Data->UserNowT() : nullptr;
}

int TMainForm::UserNowTRights() const {
  TDataSet *userNow = UserNowT();
  if (!userNow || !userNow->Active() || userNow->IsEmpty())
    return 0;
  return userNow->FieldByName("Rights").AsInteger();
}

void TMainForm::PlaceMemMon() {
  frmMemMon->PlaceBy(this);
}

// --- Error channel -------------------------------------------------------------------------------

void TMainForm::WErrorInfo(const QString &text) {
  tarvindo::WErrorInfo(text);
}

void TMainForm::ShowErrorLine(const QString &text) {
  InfoTimer->stop();
  ErrorInfo->SetReport(text);
  lastErrorText = text;
  ErrorInfo->repaint();
  InfoTimer->start();
  // Design mode hides the label with the panel; a new message brings both back.
  ErrorInfo->setVisible(true);
  ErrorPanel->setVisible(true);
}

void TMainForm::InfoTimerTimer() {
  InfoTimer->stop();
  // A damaged or lost store stays in sight until a report of the same weight replaces it.
  if (ErrorChannel().LineHeld())
    return;
  ErrorInfo->SetReport(QString());
  if (run.DesignerMode)
    ErrorPanel->setVisible(false);
}

void TMainForm::ErrorPanelClick() {
  TLogForm window(ErrorChannel().WErrorT(), lastErrorText, this);
  window.exec();
}

void TMainForm::ApplicationEvents1Exception(QObject *sender, const QString &message,
                                            const QString &stackTrace) {
  // The handler of last resort: each of its reports is tried on its own, and none may throw on.
  try {
    if (frmMemMon)
      frmMemMon->ApplicationEvents1Exception(sender, message);
  } catch (...) {
  }
  try {
    WErrorInfo(QStringLiteral("NEM KEZELT KIVÉTEL!!! ") + message + QStringLiteral("\r\r") + stackTrace);
  } catch (...) {
  }
  try {
    static const QStringList outOfMemory = {
        QStringLiteral("Rendszererőforrás-túllépés"), QStringLiteral("of memory"),
        QStringLiteral("Elfogyott a memória"), QStringLiteral("Insufficient memory"),
        QStringLiteral("Nincs elegendő memória-erőforrás")};
    for (const QString &t : outOfMemory) {
      if (message.contains(t)) {
        WErrorInfo(QStringLiteral("Program újra indítás...\r") + message + QStringLiteral("\r") +
                   MemLabel->text());
        RebootComputer();
        break;
      }
    }
  } catch (...) {
  }
}

// --- Restart -------------------------------------------------------------------------------------

void TMainForm::Restart() {
  if (restartStarted)
    return;
  restartStarted = true;
  QGuiApplication::setApplicationDisplayName(QStringLiteral("DoVed"));
  // The new copy opens the modem's port at its start; whatever the closing says, the restart
  // goes on.
  try {
    alarms->CloseGsmPort();
  } catch (...) {
  }
  Timer1()->stop();
  // Give the closed ports a moment before the new instance opens them again.
  SleepWithoutEvents(500);
  ShellExec(QStringLiteral("open"), ProgramExePath(), RestartArguments(), ProgramDir(), SW_SHOWNORMAL);
  // The new instance waits for the single-instance lock, which DoneSingleInstance releases.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

QStringList TMainForm::RestartArguments() const {
  TRunMode mode = run.RunMode;
  if (!runModeChosen)
    mode = RunModeSwitch(Arguments).value_or(mode);
  for (auto [name, switchMode] : RunModeSwitches)
    if (switchMode == mode)
      return {QStringLiteral("restart"), QString::fromLatin1(name)};
  return {QStringLiteral("restart")};
}

void TMainForm::CloseLogoBox() {
  if (LogoBox)
    LogoBox->close();
}

// --- FormActivate --------------------------------------------------------------------------------

void TMainForm::changeEvent(QEvent *e) {
  QMainWindow::changeEvent(e);
  // Queued: the start-up opens and frees windows, which must not happen while Qt is still
  // telling every window about the new active one.
  if (e->type() == QEvent::ActivationChange && isActiveWindow())
    QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

void TMainForm::FormActivate() {
  PlaceMemMon();
  run.StartUpTime = QDateTime::currentDateTime();
  if (backupRepair->RepairRestartPending())
    Restart();
  InstallHintStyle();
  // The start-up part runs once, and only once the data module has started.
  if (firstActivationDone || !context.Data)
    return;
  // Also when a step fails: a close requested meanwhile waits for this flag.
  struct TInFirstActivation {
    bool &flag;
    explicit TInFirstActivation(bool &f) : flag(f) { flag = true; }
    ~TInFirstActivation() { flag = false; }
  } during(inFirstActivation);
  FirstActivation();
}

void TMainForm::FirstActivation() {
  TDataSet *settings = context.Data->SettingsT();
  // A project that did not open was reported by the data module; the steps that read its
  // settings are left out and the rest of the start-up runs.
  const bool haveSettings = settings && settings->Active();
  if (LogoBox) {
    LogoBox->show();
    LogoBox->repaint();
  }
  firstActivationDone = true;
  Vars.Sort();
  GrafikonSetPanel->hide();
  {
    QFile history(ProgramPath(QStringLiteral("History.txt")));
    if (history.open(QIODevice::ReadOnly))
      HistoryEdit->setPlainText(QString::fromUtf8(history.readAll()));
  }
  // Without a stored placement the window fills the first monitor.
  if (TIniFile(ProgramIniPath())
          .ReadString(QStringLiteral("TMainForm"), QStringLiteral("FormVersion"), QString())
          .isEmpty()) {
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!screens.isEmpty()) {
      const QRect avail = screens.first()->availableGeometry();
      resize(avail.size());
      move(avail.topLeft());
    }
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  // A stored place off every screen: the frame in the first screen's corner, once the window
  // manager has put one around the window.
  if (placeOnFirstScreen && !QGuiApplication::screens().isEmpty()) {
    placeOnFirstScreen = false;
    ShowNow(this);
    move(QGuiApplication::screens().first()->availableGeometry().topLeft());
  }
  run.MoveGrafikon = false;
  run.FCopyAlign = 1;
  run.OldMin = QTime::currentTime().minute();
  SetPages->setCurrentIndex(0);
  LogoBoxSetInf(QStringLiteral("GSM soros port nyitás"), 4);
  alarmPages->RestorePhoneBoxes();
  // From here each step that reads the project or a subsystem is guarded on its own: one that
  // fails (a read-only project, a damaged table) is reported with its text and the rest of the
  // start-up runs, up to the scan.
  GuardedStep(QStringLiteral("Hiba a GSM modem indításakor. "), [&] {
    if (haveSettings && (alarmPages->Telefonalhat().isChecked() || alarmPages->SMStKuldhet().isChecked()) &&
        settings->FieldByName("GsmModem").AsBoolean())
      alarms->StartModem();
  });
  LogoBoxSetInf(QStringLiteral("Beszéd motor létrehozása"), 3);
  try {
    alarms->CreateSpeechEngine();
  } catch (...) {
    // The station runs on without speech; the alarms are still shown.
    WErrorInfo(QStringLiteral("Beszéd motor hiba: ") + CurrentExceptionText());
  }
  LogoBoxSetInf(QStringLiteral("PLC felület létrehozása"), 5);
  GuardedStep(QStringLiteral("Hiba a PLC felület létrehozásakor. "), [this] {
    context.Data->OpenPlcT();
    // The PLC and port lists are read from the project: a project that did not open has none.
    if (const TDataSet *plc = context.Data->PlcT(); !plc || plc->Active())
      CreatePLCList();
  });
  run.JelzoW = 0;
  run.TelefonSzabad = 1;
  // From now on identifiers may hold points and accented letters.
  Calc.SetVarNameLiterals(Calc.VarNameLiterals() + ExtraVarNameLiterals());
  alarmPages->ConnectPhoneBoxes();
  Pages->setEnabled(false);
  LogoBoxSetInf(QStringLiteral("Térkép elemek betöltése..."), 3);
  if (haveSettings)
    GuardedStep(QStringLiteral("Hiba a nagyítás beállításakor. "), [this] { ApplySettingsZoom(); });
  LogoBoxSetInf(QStringLiteral("Térkép beállítása..."), 1);
  LogoBoxSetInf(QStringLiteral("Grafikon betöltése..."), 1);
  GuardedStep(QStringLiteral("Hiba a grafikon lapok betöltésekor. "), [this] { CreateTrendTabs(); });
  GuardedStep(QStringLiteral("Hiba a belépéskor. "), [this] { LoginBySwitch(); });
  GuardedStep(QStringLiteral("Hiba a térkép fák és lapok létrehozásakor. "), [this] {
    screens->CreateTree();
    RestorePanelWidth();
    shellServices->PagesPageChanging(nullptr, Pages->currentWidget());
    screens->cxMapPagesChange();
    trends->FindGrafikonIDs(true);
  });
  QString &blockDir = run.BlockDir;
  blockDir = TIniFile(ProgramIniPath()).ReadString(QStringLiteral("Block"), QStringLiteral("Dir"), QString());
  if (blockDir.isEmpty())
    blockDir = ProgramPath(QStringLiteral("Blocks"));
  if (!QFileInfo(blockDir).isDir() && !QDir().mkpath(blockDir))
    WErrorInfo(QStringLiteral("A block könyvtár nem hozható létre. ") + blockDir);
  GuardedStep(QStringLiteral("Hiba a jogosultságok beállításakor. "), [this] {
    run.Admin100 = UserNowTRights() == 100;
    run.Admin90 = UserNowTRights() >= 90;
    designer->ApplyRights(run.Admin100);
    shellServices->BeallitasokEngedelyezese();
    ShowUserName();
    runtimeEngine->SetPlcErrors();
  });
  // The command line's run mode holds for the start, over the rights' on-line mode of a user
  // below level 100.
  GuardedStep(QStringLiteral("Hiba a futási mód beállításakor. "), [this] { ApplyRunModeSwitches(); });
  GuardedStep(QStringLiteral("Hiba a térkép táblák betöltésekor. "), [this] {
    if (TDataSet *maps = context.Data->MapsT(); maps && maps->Active()) {
      for (maps->First(); !maps->Eof(); maps->Next())
        screens->Lists().MapTables.push_back(screens->CreateMapTable(maps->FieldByName("ID").AsInteger()));
      for (maps->First(); !maps->Eof(); maps->Next())
        if (maps->FieldByName("OnlyPopup").AsBoolean() && maps->FieldByName("NoClosePopup").AsBoolean())
          screens->PopupMap(false, maps->FieldByName("ID").AsInteger());
    }
  });
  GuardedStep(QStringLiteral("Hiba a kezdő lap megjelenítésekor. "), [this] { ShowStartPage(); });
  Pages->setEnabled(true);
  GuardedStep(QStringLiteral("Hiba az adatmentő számítógép kiválasztásakor. "),
              [this] { runtimeEngine->LookSaveData(); });
  run.SkipSave = 3;
  if (haveSettings)
    GuardedStep(QStringLiteral("Hiba a ciklusidő beállításakor. "), [&] {
      scanCycle->SetScanTimeSec(settings->FieldByName("ScanTimeSec").AsFloat());
      SyncScanTimeSpin();
    });
  GuardedStep(QStringLiteral("Hiba a monitor ablakok megnyitásakor. "), [&] {
    const int monitors = screens->MonitorCount();
    const int wanted = haveSettings ? settings->FieldByName("Monitors").AsInteger() : 1;
    if (monitors > 1 && wanted > 1)
      screens->ShowMonitorForm(2);
    if (monitors > 2 && wanted > 2)
      screens->ShowMonitorForm(3);
  });
  Timer1()->start();
  GuardedStep(QStringLiteral("Hiba a tervező beállításakor. "), [this] { designer->SelectOptionClick(); });
  if (haveSettings && settings->FieldByName("RestartHours").IsNull())
    GuardedStep(QStringLiteral("Hiba az újraindítási idő beállításakor. "), [&] {
      if (!Editing(settings))
        settings->Edit();
      settings->FieldByName("RestartHours").SetAsInteger(72);
      settings->FieldByName("PlcStatError").SetAsFloat(90);
      PostOrCancel(*settings);
    });
  // Deleted once the events under way are done; from now on nobody reports to it.
  if (TLogoBox *logo = LogoBox) {
    LogoBox = nullptr;
    SetLogoBoxHook({});
    SetLogoBoxPositionHook({});
    logo->hide();
    logo->deleteLater();
  }
  // What became of the database files, once more where the user sees it: the repairs before the
  // restart, or a damage found by this start.
  if (const QString files = backupRepair->TakeRepairReport(); !files.isEmpty())
    ShowErrorLine(files);
  else if (!ErrorChannel().LastDamageReport().isEmpty())
    ShowErrorLine(ErrorChannel().LastDamageReport());
  GuardedStep(QStringLiteral("Hiba az adatbázisok ellenőrzésének indításakor. "),
              [this] { StartStoreCheck(); });
  emit StartUpCompleted();
}

void TMainForm::StartStoreCheck() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm || storeCheck)
    return;
  // The files as the connections name them at each check: the data store may have been opened
  // again meanwhile. A store on a server is the server's to check.
  const auto files = [dm] {
    std::vector<TStoreFile> out;
    for (TConnection *c : {&dm->Connection, &dm->ConnectData})
      if (c->Connected() && c->Dialect() == TSqlDialect::SQLite)
        if (const QString path = DatabasePathOf(c->ConnectionString()); !path.isEmpty())
          out.push_back({path, c == &dm->ConnectData});
    return out;
  };
  storeCheck = std::make_unique<TStoreCheck>(
      files,
      [dm](const TStoreFile &file, const QString &words) {
        dm->ReportDamagedFile(file.DataStore, file.Path, words);
      },
      ErrorChannel());
  storeCheck->Start();
}

void TMainForm::ApplySettingsZoom() {
  TDataSet *settings = context.Data->SettingsT();
  if (settings->FieldByName("Zoom").IsNull()) {
    if (!Editing(settings))
      settings->Edit();
    settings->FieldByName("Zoom").SetAsInteger(100);
    PostOrCancel(*settings);
  }
  try {
    const int zoom = settings->FieldByName("Zoom").AsInteger();
    if (qRound(screens->Zoom() * 100.0) != zoom)
      screens->SetZoom(zoom);
  } catch (...) {
    WErrorInfo(QStringLiteral("Térképen hiba: ") + CurrentExceptionText());
  }
}

void TMainForm::CreateTrendTabs() {
  if (TDataSet *grafikon = context.Data ? context.Data->GrafikonT() : nullptr)
    GrafikonRendezes(*grafikon, *GrafikonPages);
}

void TMainForm::ShowGrafikon(int grafikonId) {
  Pages->setCurrentWidget(GrafikonTab);
  TDataSet *grafikon = context.Data ? context.Data->GrafikonT() : nullptr;
  if (!grafikon || !grafikon->Active())
    return;
  const QVariant name = grafikon->Lookup(QStringLiteral("ID"), {grafikonId}, QStringLiteral("Grafikon"));
  if (name.isNull())
    return;
  for (int i = 0; i < GrafikonPages->count(); ++i)
    if (GrafikonPages->tabText(i) == name.toString())
      GrafikonPages->setCurrentIndex(i);
}

// The switch offers the first supervisor the login dialog would offer too: a barred one is passed
// over, or knowing a barred account's password would still open the station.
static bool LocateFirstSupervisor(TDataSet &users) {
  for (users.First(); !users.Eof(); users.Next())
    if (users.FieldByName("Rights").AsInteger() == 100 &&
        !IsUserBarred(users.FieldByName("AccessDenied").AsVariant()))
      return true;
  return false;
}

void TMainForm::LoginBySwitch() {
  const bool loginSwitch =
      Arguments.value(0) == QLatin1String("vobel") || Arguments.value(1) == QLatin1String("vobel");
  TDataSet *users = context.Data->UserT();
  TDataSet *userNow = context.Data->UserNowT();
  if (loginSwitch && users && users->Active() && userNow && userNow->Active() &&
      LocateFirstSupervisor(*users)) {
    loginDialogOpen = true;
    const std::optional<QString> password =
        shellServices->AskPassword(users->FieldByName("UserNev").AsString());
    loginDialogOpen = false;
    const TPasswordCheck check = password ? CheckPassword(*password, users->FieldByName("PassNev").AsString())
                                          : TPasswordCheck::Mismatch;
    if (check != TPasswordCheck::Mismatch) {
      if (check == TPasswordCheck::MatchNeedsRehash) {
        // An old plain password is stored as a hash from its first good use on.
        users->Edit();
        users->FieldByName("PassNev").SetAsString(HashPassword(*password));
        users->Post();
      }
      SetLoggedInUser(*userNow, *users);
      shellServices->LogUserEvent(QStringLiteral("Program start 100 .."));
      return;
    }
  }
  shellServices->LogUserEvent(QStringLiteral("Program start.."));
}

void TMainForm::ApplyRunModeSwitches() {
  runModeChosen = true;
  if (const std::optional<TRunMode> mode = RunModeSwitch(Arguments))
    (*mode == rmOffLine ? OffLineBtn : *mode == rmOnLine ? OnLineBtn : SimulatorBtn)->click();
}

void TMainForm::ShowStartPage() {
  if (const std::optional<int> mapId = screens->FindRightMap()) {
    if (QWidget *page = screens->FindMapPage(1, *mapId))
      MapPages->setCurrentWidget(page);
    Pages->setCurrentWidget(TerkepTab);
  } else {
    Pages->setCurrentWidget(NevjegyTab);
  }
}

// --- Closing ---------------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent *e) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    e->ignore();
    return;
  }
  FormClose();
  e->accept();
}

void TMainForm::FormCloseQuery(bool &canClose) {
  TDataSet *settings = SettingsT();
  // Pending settings are posted first.
  if (Pages->currentWidget() == SettingsTab)
    shellServices->SetPagesChange();
  if (!settings || !settings->Active())
    return;
  if (settings->FieldByName("NoCloseUnder90").AsBoolean() && UserNowTRights() < 90) {
    canClose = false;
    showMinimized();
  }
  if (canClose && settings->FieldByName("QuestionBeforeClose").AsBoolean()) {
    TCloseForm closeForm(this);
    closeForm.FormHelp = [this](const QString &keyword) { shellServices->HH(keyword); };
    const int answer = closeForm.exec();
    if (answer == mrIgnore) {
      canClose = false;
      showMinimized();
    } else if (answer == mrNo) {
      canClose = false;
    }
  }
}

void TMainForm::GuardedStep(const QString &text, const std::function<void()> &step) {
  try {
    step();
  } catch (...) {
    DmErrorInfo(text + CurrentExceptionText());
  }
}

void TMainForm::CloseBySignal(const QString &signalName) {
  if (closingBySignal)
    return;
  closingBySignal = true;
  WriteLog(QStringLiteral("Program leállítás jelre: ") + signalName);
  TryCloseBySignal();
}

void TMainForm::TryCloseBySignal() {
  // A question or a dialog on the screen is answered "cancel" first, and the start-up is let to
  // finish its step, so that the close steps never run under a step that is still going on.
  if (QWidget *modal = QApplication::activeModalWidget()) {
    if (auto *dialog = qobject_cast<QDialog *>(modal))
      dialog->reject();
    else
      modal->close();
  }
  if (QApplication::activeModalWidget() || inFirstActivation || !firstActivationDone) {
    QTimer::singleShot(20, this, &TMainForm::TryCloseBySignal);
    return;
  }
  FormClose();
  QCoreApplication::exit(0);
}

void TMainForm::FormClose() {
  run.FInFormClose = true;
  // A check under way is interrupted: the files are about to be closed.
  storeCheck.reset();
  GuardedStep(QStringLiteral("Hiba a timerek leállításakor. "), [this] {
    Timer1()->stop();
    EventBeepTimer()->stop();
    BeepTimer()->stop();
    GrafikonStartTimer->stop();
    InfoTimer->stop();
    EventRefreshTimer->stop();
    alarms->StopBeepTone();
  });
  GuardedStep(QStringLiteral("Hiba a pagecontrol leállításakor. "), [this] { shellServices->PagesChange(); });
  // The ports report their own closing; nothing more to say here.
  try {
    plcPorts->ClearPortPlcList();
  } catch (...) {
  }
  GuardedStep(QStringLiteral("Hiba a leállításkor. "), [] { WaitProcessingEvents(1000); });
  GuardedStep(QStringLiteral("Hiba a GSM modem leállításakor. "), [this] { alarms->CloseGsmPort(); });
  GuardedStep(QStringLiteral("Hiba a backup fájl mentésekor. "), [this] {
    if (!run.DesignerMode)
      return;
    const QString project = DmVars().DataDir + DmVars().ProjectDbName;
    QString backupPath;
    if (backupRepair->BackupFile(project, backupPath))
      WErrorInfo(QStringLiteral("Adatbázis mentés: ") + backupPath);
    else
      WErrorInfo(QStringLiteral("Adatbázis mentés sikertelen: ") +
                 (backupPath.isEmpty() ? project : backupPath));
  });
  GuardedStep(QStringLiteral("Hiba user event mentésekor. "),
              [this] { shellServices->LogUserEvent(QStringLiteral("Program bezárás")); });
  screens->Lists().MapTables.clear();
  if (std::unique_ptr<TSqlQuery> &trendControls = screens->Lists().TrendControlsT) {
    trendControls->Close();
    trendControls.reset();
  }
  static const std::pair<const char *, const char *> connections[] = {
      {"ConnectData", "Hiba az adat adatbázis bezárásakor. "},
      {"ConnectGraph", "Hiba a graph adatbázis bezárásakor. "},
      {"BlockConnection", "Hiba a block adatbázis bezárásakor. "},
      {"ClipConnection", "Hiba a clip adatbázis bezárásakor. "},
      {"UndoConnection", "Hiba az undo adatbázis bezárásakor. "},
      {"Connection", "Hiba a terv adatbázis bezárásakor. "}};
  for (const auto &[name, text] : connections)
    GuardedStep(QString::fromUtf8(text), [this, name = name] {
      if (context.Data)
        context.Data->CloseConnection(QString::fromLatin1(name));
    });
  static const std::pair<const char *, const char *> reportLinks[] = {
      {"frxUrlapFilterT", "Hiba az űrlap filter leállításakor. "},
      {"frxUrlapTableT", "Hiba az űrlap tábla leállításakor. "},
      {"frxUrlapT", "Hiba az űrlap leállításakor. "}};
  for (const auto &[link, text] : reportLinks)
    GuardedStep(QString::fromUtf8(text),
                [this, link = link] { shellServices->DetachReportDataSet(QString::fromLatin1(link)); });
}

// --- Database chooser ------------------------------------------------------------------------------

bool TMainForm::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::MouseButtonDblClick && StatusInfo.contains(watched)) {
    StatusInfoDblClick(watched);
    return true;
  }
  if (watched == DbNameLabel && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
    DbNameLabelClick(DbNameLabel);
    return true;
  }
  // A click on the error line reaches its panel as well.
  if (watched == ErrorPanel && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
    ErrorPanelClick();
    return true;
  }
  return QMainWindow::eventFilter(watched, e);
}

void TMainForm::DbNameLabelClick(QObject *sender) {
  if (UserNowTRights() != 100)
    return;
  const TDmVars &vars = DmVars();
  QString chosen = shellServices->ChooseDbFile(vars.DataDir, sender == NewDb ? QString() : vars.ProjectDbName,
                                               sender == NewDb);
  if (chosen.isEmpty())
    return;
  QFileInfo info(chosen);
  const QString namePart = info.completeBaseName();
  if (namePart.isEmpty())
    return;
  // A name ending in "DATA" is most likely the data store, not a project.
  if (namePart.right(4).toUpper() == QLatin1String("DATA") &&
      !AskYesNo(
          this, windowTitle(),
          QStringLiteral("Ez úgy néz ki mintha egy adat fájl volna. Biztos hogy ezt akarod megnyitni?")))
    return;
  // A name typed without an extension means the usual one.
  if (info.suffix().isEmpty())
    info.setFile(chosen + QStringLiteral(".db"));
  // The project already open: nothing to restart for.
  const QString folder = info.absolutePath();
  if (info.fileName() == vars.ProjectDbName && !vars.DataDir.isEmpty() &&
      QDir::cleanPath(folder) == QDir::cleanPath(QFileInfo(vars.DataDir).absoluteFilePath()))
    return;
  // The start-up reads the new choice.
  TIniFile ini(ProgramIniPath());
  if (!ini.WriteString(QStringLiteral("Database"), QStringLiteral("Path"), folder + QLatin1Char('/')) ||
      !ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name"), info.fileName())) {
    ShowMessageBox(ini.ErrorString());
    return;
  }
  if (context.Data && context.Data->Connection() && context.Data->Connection()->Connected())
    Restart();
}

void TMainForm::SaveAsDbClick() {
  if (tarvindo::SaveAsDb(dbMenuUi, UserNowTRights()) && context.Data && context.Data->Connection() &&
      context.Data->Connection()->Connected())
    Restart();
}

void TMainForm::blzatimport1Click() {
  if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
    ImportFromProject(*dm, dbMenuUi, UserNowTRights(), ImportDataT);
}

// --- Scan cycle ------------------------------------------------------------------------------------

QTimer *TMainForm::Timer1() const {
  return scanCycle->Timer1();
}

QTimer *TMainForm::HandleEventTimer() const {
  return scanCycle->HandleEventTimer();
}

void TMainForm::Timer1Timer() {
  scanCycle->Timer1Timer();
}

void TMainForm::WMStartScan() {
  scanCycle->WMStartScan();
}

void TMainForm::WMScanDone(qintptr wParam) {
  scanCycle->WMScanDone(wParam);
}

void TMainForm::HandleEventTimerTimer() {
  scanCycle->HandleEventTimerTimer();
}

void TMainForm::customEvent(QEvent *e) {
  if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EnterDesign) {
    designer->WMEnterDesign();
    return;
  }
  if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_IncomingCall) {
    alarms->WMIncomingCall();
    return;
  }
  if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_SmsRequest) {
    alarms->WMSmsRequest();
    return;
  }
  if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_HideMain) {
    hide();
    return;
  }
  if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_ChartTabsChanged) {
    CreateTrendTabs();
    return;
  }
  if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_ChartRefresh) {
    trends->WMChartRefresh();
    return;
  }
  if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_OpenUrlap) {
    shellServices->WMOpenUrlap(int(m->LParam));
    return;
  }
  QMainWindow::customEvent(e);
}

void TMainForm::ScanTimeSpinExit() {
  TDataSet *settings = SettingsT();
  if (!Editing(settings))
    return;
  settings->Post();
  scanCycle->SetScanTimeSec(settings->FieldByName("ScanTimeSec").AsFloat());
}

} // namespace tarvindo
