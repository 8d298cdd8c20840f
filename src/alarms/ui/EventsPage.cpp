/*
 * Shows the alarm list and the event lists on two tabs, and sorts, refreshes, prints and exports
 * them. The event grid reads through a filter proxy and TEventRowsModel from eventQ, a query of
 * its own; one grid serves all event groups, as a group's tab only changes the query's filter.
 * PageShown controls the work: the alarm grid has a model, and eventQ is open, only while the page
 * is shown, and eventQ opens only when the event tab comes to the front. Current rows are kept in
 * step both ways, from the grid to the dataset by the selection signals and back by
 * ShowCurrentRow.
 */
#include "EventsPage.h"

#include "Dm.h"
#include "ErrorLog.h"
#include "EventRows.h"
#include "ExceptionText.h"
#include "FilterGrid.h"
#include "GridPrint.h"
#include "GridXlsx.h"
#include "IniFile.h"
#include "MessageBoxes.h"
#include "ProgramDir.h"
#include "SqlDataSet.h"
#include "StartUp.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

const QString kAllEvents = QStringLiteral("Minden esemény");
const QString kByTime = QStringLiteral("ID DESC");
// Puts rows with the same LinkID next to each other. Rows with ID/LinkID 7/5, 6/6 and 5/5 stand as
// 7, 6, 5 by kByTime, but as 6, 7, 5 here.
const QString kByLink = QStringLiteral("LinkID DESC;ID DESC");

// The Events rows with the start text of their condition.
TTableDef EventQDef(TDm &dm) {
  // Works on a copy, so the added field exists only in this query and the definition of EventsT
  // stays as it is.
  TTableDef def = dm.Table(QStringLiteral("EventsT")).TableDef();
  TFieldDef strOn;
  strOn.name = QStringLiteral("StrOn");
  strOn.type = TFieldType::String;
  strOn.size = 250;
  strOn.kind = TFieldKind::Lookup;
  if (const TFieldDef *own = dm.Table(QStringLiteral("EventExpT")).TableDef().Find(QStringLiteral("StrOn")))
    strOn.label = own->label;
  // For each event row, EventExpID is looked up as the ID of EventExpT and that row's StrOn
  // becomes the value. The name only names the table; the constructor attaches the dataset itself
  // with SetLookupDataSet.
  strOn.lookupDataSet = QStringLiteral("EventExpT");
  strOn.keyFields = QStringLiteral("EventExpID");
  strOn.lookupKeyFields = QStringLiteral("ID");
  strOn.lookupResultField = QStringLiteral("StrOn");
  def.fields.append(strOn);
  return def;
}

// A read-only grid of rows whose text column takes the width the others leave, each other column as
// wide as its content (the rows in sight), so that the time and the text read whole.
void SetUpGrid(QTableView *view, int textColumn) {
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  QHeaderView *columns = view->horizontalHeader();
  columns->setResizeContentsPrecision(0);
  columns->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The sections come with the model, and again with each model the grid gets.
  const auto stretchText = [columns, textColumn] {
    // Qt needs the section to exist before its resize mode can be set. With no model yet the
    // header has none, so the call is left to sectionCountChanged.
    if (textColumn < columns->count())
      columns->setSectionResizeMode(textColumn, QHeaderView::Stretch);
  };
  QObject::connect(columns, &QHeaderView::sectionCountChanged, columns, stretchText);
  stretchText();
}

QPushButton *Button(QWidget *parent, QLayout *layout, const char *name, const QString &caption) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  layout->addWidget(b);
  return b;
}

QToolButton *SortButton(QWidget *parent, QLayout *layout, QButtonGroup *group, const char *name,
                        const QString &caption) {
  auto *b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(caption);
  b->setCheckable(true);
  group->addButton(b);
  layout->addWidget(b);
  return b;
}

} // namespace

TEventsPage::TEventsPage(TDm &dm, QWidget *parent) : QWidget(parent), dm(dm) {
  setObjectName(QStringLiteral("EventsPage"));
  // Made before the models, since eventRows keeps using it. It is not opened here;
  // EventViewTabPage's first showing does that through EventViewPagesChange.
  eventQ = std::make_unique<TSqlTable>(EventQDef(dm), &dm.ConnectData);
  eventQ->SetName(QStringLiteral("EventQ"));
  eventQ->SetLookupDataSet(QStringLiteral("StrOn"), &dm.DataSet(QStringLiteral("EventExpT")));
  eventQ->SetIndexFieldNames(kByTime);

  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  EventViewTabPC = new QTabWidget(this);
  EventViewTabPC->setObjectName(QStringLiteral("EventViewTabPC"));
  layout->addWidget(EventViewTabPC);

  // "Riasztások   ": the rows of Alarms.
  auto *alarmPage = new QWidget(EventViewTabPC);
  alarmPage->setObjectName(QStringLiteral("AlarmListTab"));
  auto *alarmLayout = new QVBoxLayout(alarmPage);
  auto *alarmBar = new QHBoxLayout;
  RiasztasNyomtatBtn = Button(alarmPage, alarmBar, "RiasztasNyomtatBtn", QStringLiteral("Nyomtat"));
  RiasztasExcelExportBtn = Button(alarmPage, alarmBar, "RiasztasExcelExportBtn", QStringLiteral("Excel"));
  alarmBar->addStretch(1);
  alarmLayout->addLayout(alarmBar);
  AlarmGrid = new QTableView(alarmPage);
  AlarmGrid->setObjectName(QStringLiteral("AlarmGrid"));
  // ID, Idopont, Message2 (the text), Alarm, Acknowledge, UserId.
  SetUpGrid(AlarmGrid, 2);
  alarmLayout->addWidget(AlarmGrid, 1);
  EventViewTabPC->addTab(alarmPage, QStringLiteral("Riasztások   "));

  // "Esemény listák   ": the rows of Events, by event group.
  auto *eventPage = new QWidget(EventViewTabPC);
  eventPage->setObjectName(QStringLiteral("EventListTab"));
  auto *eventLayout = new QVBoxLayout(eventPage);
  auto *eventBar = new QHBoxLayout;
  sortButtons = new QButtonGroup(this);
  // Exclusive, so exactly one order is chosen once a button is checked, and EventSort needs to
  // look at only one of the two.
  sortButtons->setExclusive(true);
  EventsSortByTimeBtn =
      SortButton(eventPage, eventBar, sortButtons, "EventsSortByTimeBtn", QStringLiteral("Időrend"));
  EventsSortByLinkID =
      SortButton(eventPage, eventBar, sortButtons, "EventsSortByLinkID", QStringLiteral("Be-Ki"));
  // Matches the order given to eventQ above. EventSort reads the button, so the two must agree
  // from the start.
  EventsSortByTimeBtn->setChecked(true);
  PrintEventViewBtn = Button(eventPage, eventBar, "PrintEventViewBtn", QStringLiteral("Nyomtat"));
  ExcelExportBtn = Button(eventPage, eventBar, "ExcelExportBtn", QStringLiteral("Excel"));
  eventBar->addStretch(1);
  eventLayout->addLayout(eventBar);
  // A bar of tabs without pages: the grid below it stays the same whichever group is chosen.
  EventViewPages = new QTabBar(eventPage);
  EventViewPages->setObjectName(QStringLiteral("EventViewPages"));
  eventLayout->addWidget(EventViewPages);
  eventRows = new TEventRowsModel(eventQ.get(), TEventRowsModel::EventRows, this);
  // The column numbers used below count positions in this list: EventStr is 1, EventExpID 8 and
  // ItIsOn 9. Moving a name means changing those numbers too.
  eventRows->SetColumns({"ATime", "EventStr", "EventGroupID", "Alarm", "Acknowledge", "AckUser", "ID",
                         "LinkID", "EventExpID", "ItIsOn", "StrOn"});
  eventRows->SetDisplayLookup(QStringLiteral("EventGroupID"), &dm.DataSet(QStringLiteral("EventGroupT")),
                              QStringLiteral("ID"), QStringLiteral("EventGroup"));
  eventRows->SetDisplayLookup(QStringLiteral("AckUser"), &dm.DataSet(QStringLiteral("UserT")),
                              QStringLiteral("ID"), QStringLiteral("UserNev"));
  AlarmsGrid = new TFilterGrid(eventRows, QStringLiteral("Kattints ide a szűréshez"), eventPage);
  AlarmsGrid->setObjectName(QStringLiteral("AlarmsGrid"));
  AlarmsGrid->View->setObjectName(QStringLiteral("AlarmsView"));
  // The second column, EventStr, is the text.
  SetUpGrid(AlarmsGrid->View, 1);
  // EventExpID and ItIsOn.
  AlarmsGrid->View->setColumnHidden(8, true);
  AlarmsGrid->View->setColumnHidden(9, true);
  connect(AlarmsGrid->View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            // The view's row counts only what the filter lets through, so it must be mapped back
            // before the dataset's current row is set. With the first two rows filtered out, view
            // row 0 is source row 2.
            const QModelIndex row = AlarmsGrid->Filter->mapToSource(current);
            if (row.isValid())
              eventRows->SelectRow(row.row());
          });
  eventLayout->addWidget(AlarmsGrid, 1);
  EventViewTabPC->addTab(eventPage, QStringLiteral("Esemény listák   "));

  // Connected after both tabs are added, and held back by 'shown', so building the page runs no
  // query. Index 1 is the event tab.
  connect(EventViewTabPC, &QTabWidget::currentChanged, this, [this](int index) {
    if (shown && index == 1)
      EventTabsShow();
  });
  connect(EventViewPages, &QTabBar::currentChanged, this, [this] { EventViewPagesChange(); });
  connect(EventsSortByTimeBtn, &QToolButton::clicked, this, &TEventsPage::EventsSortByTimeBtnClick);
  connect(EventsSortByLinkID, &QToolButton::clicked, this, &TEventsPage::EventsSortByLinkIDClick);
  connect(PrintEventViewBtn, &QPushButton::clicked, this, &TEventsPage::PrintEventViewBtnClick);
  connect(ExcelExportBtn, &QPushButton::clicked, this, &TEventsPage::ExcelExportBtnClick);
  connect(RiasztasNyomtatBtn, &QPushButton::clicked, this, &TEventsPage::RiasztasNyomtatBtnClick);
  connect(RiasztasExcelExportBtn, &QPushButton::clicked, this, &TEventsPage::RiasztasExcelExportBtnClick);

  AskFileName = [this](const QString &proposed) {
    // Overwriting is asked by the export itself.
    return QFileDialog::getSaveFileName(this, QString(), proposed, QStringLiteral("Excel fájlok (*.xlsx)"),
                                        nullptr, QFileDialog::DontConfirmOverwrite);
  };
  // paintRequested can come several times for one preview, for instance after a change of the page
  // settings, so 'paint' must be repeatable. Capturing it by reference holds because exec()
  // returns only when the preview is closed.
  PrintPreview = [this](QPrinter &printer, const std::function<void(QPrinter *)> &paint) {
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&paint](QPrinter *p) { paint(p); });
    preview.exec();
  };
  // The desktop's opener ends with an error when no program opens the workbook: the user is told
  // where the file is, rather than nothing happening.
  OpenFile = [this](const QString &file) {
    auto *opener = new QProcess(this);
    const auto failed = [opener, file] {
      opener->deleteLater();
      ShowMessageBox(
          QStringLiteral("Az Excel fájl elkészült, de nincs program, amely megnyitná. A fájl helye:\r") +
          QDir::toNativeSeparators(file));
    };
    // A process that fails to start never emits finished, so this case needs a handler of its own.
    // Other errors are ignored here: a crash is also reported by finished, and handling both would
    // show the message twice.
    connect(opener, &QProcess::errorOccurred, this, [failed](QProcess::ProcessError error) {
      if (error == QProcess::FailedToStart)
        failed();
    });
    connect(opener, &QProcess::finished, this, [opener, failed](int code, QProcess::ExitStatus status) {
      if (status == QProcess::NormalExit && code == 0)
        opener->deleteLater();
      else
        failed();
    });
    opener->setWorkingDirectory(QFileInfo(file).absolutePath());
    opener->start(QStringLiteral("xdg-open"), {file});
  };
}

// The order is needed: the filter grid maps to eventRows and so goes first, and eventRows goes
// before eventQ, which is destroyed as a member after this body. Left to QObject, the child
// widgets and models would outlive the query.
TEventsPage::~TEventsPage() {
  // The grids go before the datasets they show.
  BindAlarmGrid(false);
  delete AlarmsGrid;
  delete eventRows;
}

// Can be called repeatedly with the same value. Unbinding takes the model from the view before
// deleting it, and clears the pointer so that the next binding builds a new one.
void TEventsPage::BindAlarmGrid(bool bind) {
  if (!bind) {
    AlarmGrid->setModel(nullptr);
    delete alarmRows;
    alarmRows = nullptr;
    return;
  }
  if (alarmRows)
    return;
  alarmRows = new TEventRowsModel(&dm.DataSet(QStringLiteral("AlarmsT")), TEventRowsModel::AlarmRows, this);
  alarmRows->SetColumns({"ID", "Idopont", "Message2", "Alarm", "Acknowledge", "UserId"});
  alarmRows->SetDisplayLookup(QStringLiteral("UserId"), &dm.DataSet(QStringLiteral("UserT")),
                              QStringLiteral("ID"), QStringLiteral("UserNev"));
  AlarmGrid->setModel(alarmRows);
  AlarmGrid->setColumnHidden(0, true);
  // setModel gives the view a new selection model, so this connection is made after it and again
  // at each binding. With alarmRows as the context it ends when the model is deleted.
  connect(AlarmGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, alarmRows,
          [this](const QModelIndex &current) {
            if (current.isValid() && alarmRows)
              alarmRows->SelectRow(current.row());
          });
}

// Repeated calls with the same state do nothing. Showing the page fills the events only if their
// tab is in front; otherwise the tab change does it later. Hiding it closes the query, which also
// makes EventRefreshTimerTimer return at once.
void TEventsPage::PageShown(bool on) {
  if (on == shown)
    return;
  shown = on;
  if (on) {
    BindAlarmGrid(true);
    if (EventViewTabPC->currentIndex() == 1)
      EventTabsShow();
    return;
  }
  BindAlarmGrid(false);
  eventQ->Close();
}

// Brings the group tabs in line with EventGroupT and then runs the query for the chosen one. Tab 0
// stands for all events and carries a null value; each other tab carries the ID of its group.
// Existing tabs are renamed in place, and only the surplus or the shortfall is removed or added.
// If the group table is closed, only tab 0 remains.
void TEventsPage::EventTabsShow() {
  QList<QPair<QString, QVariant>> tabs{{kAllEvents, QVariant()}};
  TDataSet &groups = dm.DataSet(QStringLiteral("EventGroupT"));
  if (groups.Active()) {
    // Read without moving the groups' current row.
    const int id = groups.TableDef().IndexOf(QStringLiteral("ID"));
    const int name = groups.TableDef().IndexOf(QStringLiteral("EventGroup"));
    TRecord r;
    for (int i = 0, n = groups.VisibleRowCount(); i < n; ++i)
      if (groups.VisibleRow(i, r))
        tabs.append({r.value(name).toString(), r.value(id)});
  }
  {
    // Adding and removing tabs can change the current one, and each such signal would run the
    // query again. It is run once, by the call after this block.
    const QSignalBlocker quiet(EventViewPages);
    // A tab that goes while it is chosen leaves the first one chosen, not its neighbour.
    const bool chosenGoes = EventViewPages->currentIndex() >= tabs.size();
    for (int i = 0; i < tabs.size(); ++i) {
      if (i >= EventViewPages->count())
        EventViewPages->addTab(tabs[i].first);
      else
        EventViewPages->setTabText(i, tabs[i].first);
      EventViewPages->setTabData(i, tabs[i].second);
    }
    while (EventViewPages->count() > tabs.size())
      EventViewPages->removeTab(EventViewPages->count() - 1);
    if (chosenGoes)
      EventViewPages->setCurrentIndex(0);
  }
  EventViewPagesChange();
}

// Sets up eventQ for the chosen tab: it is closed, given its filter and order, and opened again.
// Called by the tab signal and directly by EventTabsShow, where the signal is blocked.
void TEventsPage::EventViewPagesChange() {
  int index = EventViewPages->currentIndex();
  if (index < 0 || index >= EventViewPages->count()) {
    const QSignalBlocker quiet(EventViewPages);
    EventViewPages->setCurrentIndex(0);
    index = 0;
  }
  // A group is known by its ID: two groups of one name are still two tabs.
  const QVariant group = index > 0 ? EventViewPages->tabData(index) : QVariant();
  TDataSet &groups = dm.DataSet(QStringLiteral("EventGroupT"));
  // Unlike EventTabsShow, this does move the current row of EventGroupT, to the chosen group. The
  // tab of all events leaves it where it is.
  if (!group.isNull() && groups.Active())
    groups.Locate(QStringLiteral("ID"), group);
  eventQ->Close();
  if (group.isNull()) {
    eventQ->SetFiltered(false);
    eventQ->SetFilter(QString());
  } else {
    // The ID of group 3 gives the filter "EventGroupID = 3".
    eventQ->SetFilter(QStringLiteral("EventGroupID = %1").arg(group.toInt()));
    eventQ->SetFiltered(true);
  }
  eventQ->SetIndexFieldNames(EventSort());
  eventQ->Open();
}

QString TEventsPage::EventSort() const {
  return EventsSortByLinkID->isChecked() ? kByLink : kByTime;
}

void TEventsPage::ApplyEventSort() {
  // The grid keeps no order of its own: the whole order is the query's.
  AlarmsGrid->Filter->sort(-1);
  // Read before the order changes, as the rows may move or be reset by it. A grid in which no row
  // was chosen stays that way.
  const bool hadCurrent = AlarmsGrid->View->currentIndex().isValid();
  eventQ->SetIndexFieldNames(EventSort());
  if (hadCurrent)
    ShowCurrentRow();
}

void TEventsPage::EventsSortByTimeBtnClick() {
  // A click has already checked the button; a direct call of this method has not, and EventSort
  // reads the button. The same holds for the handler below.
  EventsSortByTimeBtn->setChecked(true);
  ApplyEventSort();
}

void TEventsPage::EventsSortByLinkIDClick() {
  EventsSortByLinkID->setChecked(true);
  ApplyEventSort();
}

// Goes the opposite way to the selection signal: from the dataset's current row to the model row
// and on to the filter's row. A row the grid filter hides has no valid index there, and the
// selection is then left alone.
void TEventsPage::ShowCurrentRow() {
  if (!eventQ->Active())
    return;
  const int row = eventQ->VisibleRowOfCurrent();
  if (row < 0)
    return;
  const QModelIndex shownRow = AlarmsGrid->Filter->mapFromSource(eventRows->index(row, 0));
  if (shownRow.isValid())
    AlarmsGrid->View->selectionModel()->setCurrentIndex(shownRow, QItemSelectionModel::ClearAndSelect |
                                                                      QItemSelectionModel::Rows);
}

// The periodic reading of the events. It does nothing while the page is hidden or the query
// closed, and keeps the chosen row by taking it from the dataset after the refresh.
void TEventsPage::EventRefreshTimerTimer(bool pageShown) {
  if (!pageShown || !eventQ->Active())
    return;
  QTableView *view = AlarmsGrid->View;
  const bool hadCurrent = view->currentIndex().isValid();
  // Holds back painting until the rows and the selection are both in place. The catch below lets
  // no exception of the refresh past, so the updates are switched on again after a failure too.
  view->setUpdatesEnabled(false);
  try {
    eventQ->Refresh();
    if (hadCurrent)
      ShowCurrentRow();
  } catch (...) {
    WErrorInfo(QStringLiteral("Hiba az események újralekérdezésekor. ") + CurrentExceptionText());
  }
  view->setUpdatesEnabled(true);
}

void TEventsPage::PrintEventViewBtnClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  PrintPreview(printer, [this](QPrinter *p) { PrintGrid(*p, *AlarmsGrid->View); });
}

void TEventsPage::RiasztasNyomtatBtnClick() {
  QPrinter printer(QPrinter::HighResolution);
  PrintPreview(printer, [this](QPrinter *p) { PrintGrid(*p, *AlarmGrid); });
}

// The section name is where the file name is remembered, so each of the two lists proposes its own
// last file.
void TEventsPage::ExcelExportBtnClick() {
  ExcelExport(QStringLiteral("EseményListaExcelExport"), *AlarmsGrid->View);
}

void TEventsPage::RiasztasExcelExportBtnClick() {
  ExcelExport(QStringLiteral("AlarmListaExcelExport"), *AlarmGrid);
}

void TEventsPage::ExcelExport(const QString &section, const QTableView &view) {
  ExcelExportGrid(this, section, view, AskFileName, OpenFile);
}

// Exports a grid in fixed steps: propose the last file, ask for a name, remember it, ask before
// overwriting, write and open. An empty answer or a refusal ends it without writing the workbook.
// Both dialogs for the name and the opening are passed in, so the function does not depend on the
// page.
void ExcelExportGrid(QWidget *parent, const QString &section, const QTableView &view,
                     const std::function<QString(const QString &proposed)> &askFileName,
                     const std::function<void(const QString &file)> &openFile) {
  TIniFile ini(ProgramIniPath());
  const QString last = ini.ReadString(section, QStringLiteral("FileName"), QString());
  // With nothing remembered the program directory is proposed. A full path is taken as it is, and
  // a bare "lista.xlsx" is placed in the program directory.
  const QString proposed = last.isEmpty()               ? ProgramDir()
                           : QDir::isAbsolutePath(last) ? last
                                                        : QDir(ProgramDir()).filePath(last);
  QString file = askFileName(proposed);
  if (file.isEmpty())
    return;
  // Done before the existence test, so that for "lista" the question concerns "lista.xlsx", the
  // file that will really be written. The file dialog could not have asked about that name.
  if (QFileInfo(file).suffix().isEmpty())
    file += QStringLiteral(".xlsx");
  // Remembered before the overwrite question, so the name is proposed again even if the user then
  // says no. Failing to save it is only logged, and the export goes on.
  if (!ini.WriteString(section, QStringLiteral("FileName"), file))
    WriteLog(QStringLiteral("Az Excel fájl neve nem menthető: ") + ini.ErrorString());
  if (QFileInfo::exists(file) && !AskYesNo(parent, QGuiApplication::applicationDisplayName(),
                                           QStringLiteral("A fájl már létezik. Felülírható?\r") + file))
    return;
  // The alarm grid has no model while its page is hidden.
  const QAbstractItemModel *grid = view.model();
  if (!grid)
    return;
  // Collects model column numbers, leaving out the hidden ones: of the event grid's 11 columns, 0
  // to 7 and 10 are written. The model is the view's own, so the event export holds only the rows
  // that pass the grid's filter.
  QList<int> columns;
  for (int c = 0; c < grid->columnCount(); ++c)
    if (!view.isColumnHidden(c))
      columns << c;
  // An empty text means success; only then is the file opened.
  const QString error = WriteGridXlsx(file, *grid, columns);
  if (!error.isEmpty()) {
    ShowMessageBox(error);
    return;
  }
  openFile(file);
}

} // namespace tarvindo
