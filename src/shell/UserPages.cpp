/*
 * Provides the two user pages of the program, the user list with its editing buttons and the log
 * of user events, and the object that puts them into their tab widgets. Both grids follow one
 * pattern: a model over a data set, with the grid's current row made the data set's current
 * record, on which the buttons then act. UserT is shared with the login, so the settings page
 * swaps in its own filter while shown and restores the login filter when it is left. The event
 * page binds its model only while shown. Rights decide which controls are visible and are tested
 * again on each click.
 */
#include "UserPages.h"

#include "CoreContext.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "EventsPage.h"
#include "GridPrint.h"
#include "HelpServices.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "RecordEditing.h"
#include "SqlDataSet.h"
#include "UserNewForm.h"
#include "UserRights.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPageLayout>
#include <QPalette>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace tarvindo {

namespace {

// The parent owns the button and the layout only places it; the pointer is returned for the caller
// to connect.
QPushButton *Button(QWidget *parent, QLayout *layout, const char *name, const QString &caption) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  layout->addWidget(b);
  return b;
}

// Whole rows and single selection fit the buttons, which act on one current record.
QTableView *ReadOnlyGrid(QWidget *parent, const char *name) {
  auto *view = new QTableView(parent);
  view->setObjectName(QLatin1String(name));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  return view;
}

// The grid's current row is the dataset's current record.
void FollowCurrentRow(QTableView *view, TDataSetModel *rows) {
  // setModel gives the view a new selection model, so this has to be called after each setModel.
  // With the row model as context the connection ends when that model is deleted.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, rows,
                   [rows](const QModelIndex &current) {
                     // The current index turns invalid when the rows are reset or gone; the data
                     // set then keeps its record.
                     if (current.isValid())
                       rows->SelectRow(current.row());
                   });
}

// The users drawn in the disabled style while barred.
class TUserRowsModel : public TDataSetModel {
 public:
  TUserRowsModel(TDataSet *users, QObject *parent) : TDataSetModel(users, parent) {}

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override {
    const int barredField = DataSet()->TableDef().IndexOf(QStringLiteral("AccessDenied"));
    const bool barredColumn = barredField >= 0 && FieldOfColumn(index.column()) == barredField;
    // Only the text colour of any column and the mark and text of the barred column are decided
    // here; everything else comes from the base model.
    if (role != Qt::ForegroundRole &&
        !(barredColumn && (role == Qt::DisplayRole || role == Qt::CheckStateRole)))
      return TDataSetModel::data(index, role);
    const TRecord *r = Row(index.row());
    // Without a row or without the field there is nothing to mark, and the default drawing
    // applies.
    if (!r || barredField < 0)
      return QVariant();
    const bool barred = IsUserBarred(r->value(barredField));
    // The mark shows as a check box, half checked when it was never set (barred all the same).
    if (role == Qt::DisplayRole)
      return QVariant();
    if (role == Qt::CheckStateRole)
      return r->value(barredField).isNull() ? Qt::PartiallyChecked : barred ? Qt::Checked : Qt::Unchecked;
    // An empty value leaves the view its normal text colour.
    return barred ? QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text) : QVariant();
  }
};

// The log rows with the name of each row's user in place of its ID. The users are read from the
// project when the rows are bound: the log may lie in another database than the users.
class TUserEventRowsModel : public TDataSetModel {
 public:
  TUserEventRowsModel(TDataSet *events, TConnection &project, QObject *parent)
      : TDataSetModel(events, parent) {
    // The position of UserID, 1, is what data and headerData test for, so a change of this order
    // must be made there too.
    SetColumns({QStringLiteral("Idopont"), QStringLiteral("UserID"), QStringLiteral("UserEvent")});
    SetReadOnly(true);
    try {
      // Names are quoted in the dialect of the project connection, which need not be that of the
      // log.
      const TSqlDialect d = project.Dialect();
      QSqlQuery q =
          project.Exec(QStringLiteral("SELECT %1, %2 FROM %3")
                           .arg(QuoteIdent(QStringLiteral("ID"), d), QuoteIdent(QStringLiteral("UserNev"), d),
                                QuoteIdent(QStringLiteral("Users"), d)));
      while (q.next())
        names.insert(q.value(0).toInt(), q.value(1).toString());
    } catch (...) {
      // Without the project's users the rows show no names.
    }
  }

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override {
    if (index.column() != 1 || (role != Qt::DisplayRole && role != Qt::EditRole))
      return TDataSetModel::data(index, role);
    const TRecord *r = Row(index.row());
    const int f = FieldOfColumn(1);
    // An ID that is not among the names read gives an empty text, not the number.
    return r && f >= 0 ? names.value(r->value(f).toInt()) : QString();
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (orientation == Qt::Horizontal && section == 1 && role == Qt::DisplayRole)
      return QStringLiteral("Felhasználó");
    return TDataSetModel::headerData(section, orientation, role);
  }

 private:
  // User names by ID, filled once in the constructor; a user renamed later shows the new name
  // after the next Bind.
  QHash<int, QString> names;
};

// A page shown or left while its database is gone: reported on the message line, never thrown out
// of an event handler or a destructor.
void Quietly(TCoreContext &context, const std::function<void()> &step) {
  Guarded(step, [&context](const QString &text) { context.Errors.WErrorInfo(text); });
}

const QString kNoRight = QStringLiteral("Ehhez nincs jogosultsága a bejelentkezett felhasználónak.");
// The data module's own filter of the user table.
const QString kLoginFilter = QStringLiteral("AccessDenied<>True");

} // namespace

// --- The settings page ----------------------------------------------------------------------------

TUserSetPage::TUserSetPage(TCoreContext &context, TDm &dm, IRecordEditor &editor, QWidget *parent)
    : QWidget(parent), context(context), dm(dm), editor(editor) {
  setObjectName(QStringLiteral("UsersSetPage"));
  // Built after the main window gave its pages their keywords.
  SetHelpKeyword(this, QStringLiteral("felhasználók"));
  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  NewUserBtn = Button(this, bar, "NewUserBtn", QStringLiteral("Új Felhasználó"));
  ModUserBtn = Button(this, bar, "ModUserBtn", QStringLiteral("Módosít"));
  UserAccessDeniedBtn = Button(this, bar, "UserAccessDeniedBtn", QStringLiteral("Tiltás"));
  bar->addSpacing(24);
  NewUserGroupBtn = Button(this, bar, "NewUserGroupBtn", QStringLiteral("Új csoport"));
  ModUserGroupBtn = Button(this, bar, "ModUserGroupBtn", QStringLiteral("Módosít"));
  bar->addStretch(1);
  layout->addLayout(bar);
  UserGrid = ReadOnlyGrid(this, "UserGrid");
  // The model works on the same UserT data set that the login dialog reads, not on a copy.
  rows = new TUserRowsModel(&dm.DataSet(QStringLiteral("UserT")), this);
  rows->SetColumns({QStringLiteral("UserNev"), QStringLiteral("Rights"), QStringLiteral("UserGroup"),
                    QStringLiteral("ExpiredMinutes"), QStringLiteral("AccessDenied")});
  rows->SetReadOnly(true);
  UserGrid->setModel(rows);
  UserGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FollowCurrentRow(UserGrid, rows);
  layout->addWidget(UserGrid, 1);
  // The slots run inside Guarded, so that an error of the data set does not escape into Qt's event
  // loop.
  connect(NewUserBtn, &QPushButton::clicked, this, [this] { Guarded([this] { NewUserBtnClick(); }); });
  connect(ModUserBtn, &QPushButton::clicked, this, [this] { Guarded([this] { ModUserBtnClick(); }); });
  connect(UserAccessDeniedBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { UserAccessDeniedBtnClick(); }); });
  connect(NewUserGroupBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { NewUserGroupBtnClick(); }); });
  connect(ModUserGroupBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { ModUserGroupBtnClick(); }); });
  // Comes last because it needs the group buttons. The page is not visible yet, so the filter of
  // UserT stays untouched.
  ApplyRights();
}

TUserSetPage::~TUserSetPage() {
  // The grid lets go of the model first, so that the filter change below does not reach a view
  // being destroyed.
  UserGrid->setModel(nullptr);
  // A page destroyed while shown no longer gets its own hideEvent, so the login filter is put back
  // here.
  if (isVisible())
    Quietly(context, [this] { SetLoginFilter(true); });
}

QString UserListFilter(IDmData *data) {
  // Level 50 gives "Rights<50", nobody logged in gives "Rights<0", and from 100 on the empty text
  // means no filter.
  const TLoggedInUser user = LoggedInUser(data);
  // The level is an integer of the user row, never text somebody typed.
  if (user.LoggedIn && user.Rights >= 100)
    return QString();
  return QStringLiteral("Rights<%1").arg(user.LoggedIn ? user.Rights : 0);
}

void SetUserListFilter(TDataSet &users, IDmData *data, bool usersPage) {
  // On the page a user sees only users of lower rights; elsewhere the login sees every user who
  // is not barred.
  const QString text = usersPage ? UserListFilter(data) : kLoginFilter;
  // Nothing is reopened when the wanted filter is already in force. For an empty text only the
  // Filtered flag counts, whatever text is still stored.
  if (users.Filtered() == !text.isEmpty() && (text.isEmpty() || users.Filter() == text))
    return;
  // The filter is changed on the closed data set, and one that was closed before stays closed.
  const bool wasOpen = users.Active();
  users.Close();
  users.SetFilter(text);
  users.SetFiltered(!text.isEmpty());
  if (wasOpen)
    users.Open();
}

void TUserSetPage::SetLoginFilter(bool on) {
  // The argument is inverted: 'on' asks for the login filter, while the called function wants to
  // know whether the page is in use.
  SetUserListFilter(dm.DataSet(QStringLiteral("UserT")), context.Data, !on);
}

void TUserSetPage::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // Spontaneous events come from the window system, for instance when a minimized window is
  // restored; the page was not left then, so the filter is still right.
  if (!e->spontaneous())
    Quietly(context, [this] { SetLoginFilter(false); });
}

void TUserSetPage::hideEvent(QHideEvent *e) {
  QWidget::hideEvent(e);
  // Leaving the page gives the login dialog its full list back; minimizing the window does not
  // count as leaving.
  if (!e->spontaneous())
    Quietly(context, [this] { SetLoginFilter(true); });
}

bool TUserSetPage::Refuse() {
  // Returns false after the message so that it can end a chain of conditions.
  context.Errors.WErrorInfo(kNoRight);
  return false;
}

bool TUserSetPage::MayEditUsers() {
  // The qualified name calls the free function; unqualified, the name would mean this method
  // itself.
  return tarvindo::MayEditUsers(context.Data, SettingOf(context.Data, "UsersEditUsers", false).toBool()) ||
         Refuse();
}

bool TUserSetPage::MayEditCurrentUser() {
  if (!MayEditUsers())
    return false;
  TDataSet &users = dm.DataSet(QStringLiteral("UserT"));
  // Without a current user there is nothing to refuse, so no message appears.
  if (!users.Active() || users.IsEmpty())
    return false;
  // A user of the editor's own level or above is not the editor's to change.
  return users.FieldByName("Rights").AsInteger() <= MaxGrantableRights(context.Data) || Refuse();
}

// The caller must have put the row in insert or edit state. Cancel then drops an appended row or
// undoes an edit, and Post stores it.
bool TUserSetPage::EditUser() {
  TDataSet &users = dm.DataSet(QStringLiteral("UserT"));
  // The groups are optional: without the data set the dialog offers the blank entry and the user's
  // own group.
  TDataSet *groups =
      dm.HasDataSet(QStringLiteral("UserGroupT")) ? &dm.DataSet(QStringLiteral("UserGroupT")) : nullptr;
  TUserNewForm form(context, users, groups, this);
  if (form.exec() != QDialog::Accepted) {
    users.Cancel();
    return false;
  }
  users.Post();
  return true;
}

void TUserSetPage::NewUserBtnClick() {
  if (!MayEditUsers())
    return;
  TDataSet &users = dm.DataSet(QStringLiteral("UserT"));
  if (!users.Active())
    return;
  users.Append();
  // Set explicitly because a mark that was never set counts as barred, and the new user could not
  // log in.
  users.FieldByName("AccessDenied").SetAsBoolean(false);
  // Only a stored user makes reading the rows again worthwhile; after a cancel the list is
  // unchanged.
  if (EditUser())
    users.Refresh();
}

void TUserSetPage::ModUserBtnClick() {
  if (!MayEditCurrentUser())
    return;
  dm.DataSet(QStringLiteral("UserT")).Edit();
  EditUser();
}

void TUserSetPage::UserAccessDeniedBtnClick() {
  if (!MayEditCurrentUser())
    return;
  TDataSet &users = dm.DataSet(QStringLiteral("UserT"));
  users.Edit();
  // One button serves both ways: a barred user is let in again and a permitted one is barred.
  users.FieldByName("AccessDenied").SetAsBoolean(!users.FieldByName("AccessDenied").AsBoolean());
  users.Post();
}

void TUserSetPage::ApplyRights() {
  // The group buttons need level 90, a fixed limit apart from the right to edit users.
  const bool groups = LoggedInUser(context.Data).Rights >= 90;
  NewUserGroupBtn->setVisible(groups);
  ModUserGroupBtn->setVisible(groups);
  // Another user logged in while the page is shown sees the list of that user's level.
  if (isVisible())
    Quietly(context, [this] { SetLoginFilter(false); });
}

void TUserSetPage::NewUserGroupBtnClick() {
  // Asked again at the click, since the button's visibility is only as fresh as the last
  // ApplyRights.
  if (LoggedInUser(context.Data).Rights < 90)
    return void(Refuse());
  editor.TorzsNewRecord(dm.DataSet(QStringLiteral("UserGroupT")));
}

void TUserSetPage::ModUserGroupBtnClick() {
  if (LoggedInUser(context.Data).Rights < 90)
    return void(Refuse());
  TDataSet &groups = dm.DataSet(QStringLiteral("UserGroupT"));
  // With no group to edit the click does nothing.
  if (groups.Active() && !groups.IsEmpty())
    editor.TorzsModRecord(groups);
}

// --- The user event log ---------------------------------------------------------------------------

TUserEventPage::TUserEventPage(TCoreContext &context, TDm &dm, QObject *messageTarget, QWidget *parent)
    : QWidget(parent), context(context), dm(dm), messageTarget(messageTarget) {
  setObjectName(QStringLiteral("UserEventTab"));
  auto *layout = new QVBoxLayout(this);
  UserEventPanel = new QWidget(this);
  UserEventPanel->setObjectName(QStringLiteral("UserEventPanel"));
  auto *bar = new QHBoxLayout(UserEventPanel);
  bar->setContentsMargins(0, 0, 0, 0);
  UserEventRecordDelBtn =
      Button(UserEventPanel, bar, "UserEventRecordDelBtn", QStringLiteral("Rekord törlése"));
  UserEventsDelBtn = Button(UserEventPanel, bar, "UserEventsDelBtn", QStringLiteral("Az összes törlése"));
  UserEventPrintBtn = Button(UserEventPanel, bar, "UserEventPrintBtn", QStringLiteral("Nyomtat"));
  UserEventExcelBtn = Button(UserEventPanel, bar, "UserEventExcelBtn", QStringLiteral("Excel"));
  bar->addStretch(1);
  layout->addWidget(UserEventPanel);
  UserEventGrid = ReadOnlyGrid(this, "UserEventGrid");
  UserEventGrid->setWordWrap(true);
  UserEventGrid->horizontalHeader()->setStretchLastSection(true);
  // Row heights are fitted only for the rows in view, so each scroll has to fit those it brings
  // in.
  connect(UserEventGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitVisibleRows(); });
  layout->addWidget(UserEventGrid, 1);
  connect(UserEventRecordDelBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { UserEventRecordDelBtnClick(); }); });
  connect(UserEventsDelBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { UserEventsDelBtnClick(); }); });
  connect(UserEventPrintBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { UserEventPrintBtnClick(); }); });
  connect(UserEventExcelBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { UserEventExcelBtnClick(); }); });
  ApplyRights();
}

void TUserEventPage::UserEventPrintBtnClick() {
  // Without a preview callback the button has no effect.
  if (!PrintPreview)
    return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter));
  // The painter reads the live grid through 'this', so it must run while the page and its model
  // exist.
  PrintPreview(printer, [this](QPrinter *p) { PrintGrid(*p, *UserEventGrid); });
}

void TUserEventPage::UserEventExcelBtnClick() {
  // The export needs both callbacks, one for the file name and one to open the result.
  if (!AskFileName || !OpenFile)
    return;
  ExcelExportGrid(this, QStringLiteral("UserEventListaExcelExport"), *UserEventGrid, AskFileName, OpenFile);
}

TUserEventPage::~TUserEventPage() {
  // Detaches and deletes the model while the grid still exists.
  Bind(false);
}

void TUserEventPage::Bind(bool on) {
  if (!on) {
    // The view must release the model before it is deleted; the null pointer then marks the page
    // as unbound for Bind, FitVisibleRows and the delete of all rows.
    UserEventGrid->setModel(nullptr);
    delete rows;
    rows = nullptr;
    return;
  }
  // Repeated show events end here and keep the model and its current row.
  if (rows)
    return;
  TDataSet &events = dm.DataSet(QStringLiteral("UserEventT"));
  // Brings in the events logged since the data set was last read.
  if (events.Active())
    events.Refresh();
  rows = new TUserEventRowsModel(&events, dm.Connection, this);
  UserEventGrid->setModel(rows);
  // The first two columns are measured once per binding; the last one stretches over the remaining
  // width.
  UserEventGrid->resizeColumnToContents(0);
  UserEventGrid->resizeColumnToContents(1);
  FollowCurrentRow(UserEventGrid, rows);
  // These connections end with the model, so each new model needs them again.
  connect(rows, &QAbstractItemModel::modelReset, this, [this] { FitVisibleRows(); });
  connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { FitVisibleRows(); });
  // The row a delete takes is the one shown as current.
  if (events.Active() && events.VisibleRowOfCurrent() >= 0)
    UserEventGrid->setCurrentIndex(rows->index(events.VisibleRowOfCurrent(), 0));
  FitVisibleRows();
}

void TUserEventPage::FitVisibleRows() {
  if (!rows || rows->rowCount() == 0)
    return;
  // rowAt gives -1 where there is no row, which the maximum turns into row 0.
  const int first = std::max(0, UserEventGrid->rowAt(0));
  int last = UserEventGrid->rowAt(UserEventGrid->viewport()->height());
  // The rows end above the lower edge of the view, so the last row is the last one visible.
  if (last < 0)
    last = rows->rowCount() - 1;
  // One row beyond the view is fitted too, as shrinking rows may pull it in. With rows 40 to 59
  // visible, 40 to 60 are fitted; with 5 rows in all, the minimum stops at row 4.
  for (int r = first; r <= std::min(last + 1, rows->rowCount() - 1); ++r)
    UserEventGrid->resizeRowToContents(r);
}

void TUserEventPage::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // The user may have changed while the page was hidden, so the rights are applied before the rows
  // are bound.
  ApplyRights();
  Quietly(context, [this] { Bind(true); });
}

void TUserEventPage::hideEvent(QHideEvent *e) {
  QWidget::hideEvent(e);
  // Minimizing the window keeps the rows; leaving the page releases them, and the next show reads
  // them again.
  if (!e->spontaneous())
    Bind(false);
}

void TUserEventPage::ApplyRights() {
  // Below level 90 the buttons disappear but the log itself stays readable.
  UserEventPanel->setVisible(LoggedInUser(context.Data).Rights >= 90);
}

bool TUserEventPage::Allowed() {
  if (LoggedInUser(context.Data).Rights >= 90)
    return true;
  context.Errors.WErrorInfo(kNoRight);
  return false;
}

void TUserEventPage::UserEventRecordDelBtnClick() {
  if (!Allowed())
    return;
  TDataSet &events = dm.DataSet(QStringLiteral("UserEventT"));
  // Deletes the data set's current record, which the grid's current row keeps in step.
  if (events.Active() && !events.IsEmpty())
    events.Delete();
}

void TUserEventPage::UserEventsDelBtnClick() {
  if (!Allowed())
    return;
  // Posted before the question, so it goes out even when the answer is no.
  if (messageTarget)
    postMessage(messageTarget, WM_EnterDesign);
  if (!AskYesNo(this, QGuiApplication::applicationDisplayName(), QStringLiteral("Biztos?")))
    return;
  TConnection &data = dm.ConnectData;
  // Tested before anything is closed, so without a connection the shown log stays as it is.
  if (!data.Connected())
    return;
  TDataSet &events = dm.DataSet(QStringLiteral("UserEventT"));
  // Remembered so that the rows are bound again only if they were bound before.
  const bool bound = rows != nullptr;
  // The grid gives up its rows before the data set closes beneath them.
  Bind(false);
  events.Close();
  try {
    // One statement empties the whole table, going past the data set, which is why it is closed
    // before and opened afterwards.
    data.Exec(QStringLiteral("DELETE FROM ") + QuoteIdent(QStringLiteral("UserEvent"), data.Dialect()));
  } catch (...) {
    // A failed delete leaves the log as it was; it is shown again below.
  }
  events.Open();
  if (bound)
    Bind(true);
}

// --- Both ----------------------------------------------------------------------------------------

TUserPages::TUserPages(TCoreContext &context, TDm &dm, IRecordEditor &editor, QTabWidget &setPages,
                       QTabWidget *eventTabs, QObject *messageTarget)
    : context(context), setPages(setPages) {
  setPage = new TUserSetPage(context, dm, editor);
  // The page is created without a parent; addTab makes it a child of the tab widget.
  setPages.addTab(setPage, QStringLiteral("Felhasználók"));
  // The event page exists only when tabs for it are given; ApplyRights therefore tests the
  // pointer.
  if (eventTabs) {
    eventPage = new TUserEventPage(context, dm, messageTarget);
    eventTabs->addTab(eventPage, QStringLiteral("Felhasználók"));
  }
  ApplyRights();
}

TUserPages::~TUserPages() {
  // Deleting a page also removes its tab, so the tab widgets can live on without these pages.
  delete setPage;
  delete eventPage;
}

// To be called after each change of the logged-in user, since the pages do not watch for it
// themselves.
void TUserPages::ApplyRights() {
  if (setPage) {
    setPage->ApplyRights();
    const int index = setPages.indexOf(setPage);
    // The index is -1 when the page is no longer among the tabs. The tab follows the same right
    // that the editing buttons test at the click.
    if (index >= 0)
      setPages.setTabVisible(
          index, MayEditUsers(context.Data, SettingOf(context.Data, "UsersEditUsers", false).toBool()));
  }
  if (eventPage)
    eventPage->ApplyRights();
}

} // namespace tarvindo
