/*
 * Runs the variables page: a tool bar, the filtered grid of ValuesSetsT and a row count, with the
 * editor behind the buttons. Grid and commands share the current row of ValuesSetsT: choosing a
 * row moves the data set, and a move of the data set brings the grid along. The editing commands
 * call Begin first, which asks for design mode and takes the undo snapshot, and do their work
 * inside Guarded. The editor owns the page and the same-address window and deletes both, since
 * their buttons call back into it.
 */
#include "VarsPage.h"

#include "Dm.h"
#include "FilterGrid.h"
#include "FormPlacement.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "NewValsForm.h"
#include "NewValueForm.h"
#include "NewValues.h"
#include "SameForm.h"
#include "ValuesGrid.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QToolBar>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The text of the caller of "Új változó" that proposes a name, if it has one.
std::optional<QString> ProposalOf(QObject *sender) {
  // The kind of the sender decides: a line or memo gives its own text, a dialog the text of its
  // memo named "Edit1". Another sender, such as the page's button, or a null one gives no
  // proposal, which differs from an empty one.
  if (auto *edit = qobject_cast<QLineEdit *>(sender))
    return edit->text();
  if (auto *memo = qobject_cast<QPlainTextEdit *>(sender))
    return memo->toPlainText();
  if (auto *window = qobject_cast<QDialog *>(sender))
    if (auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("Edit1")))
      return memo->toPlainText();
  return std::nullopt;
}

} // namespace

// Adds a row colour to the base model; roles other than the background go to TDataSetModel
// unchanged.
QVariant TValuesGridModel::data(const QModelIndex &index, int role) const {
  if (role == Qt::BackgroundRole) {
    TDataSet *d = DataSet();
    const TRecord *rec = Row(index.row());
    if (!d || !rec)
      return {};
    const int typeIx = d->TableDef().IndexOf(QStringLiteral("TypeI"));
    const int exprIx = d->TableDef().IndexOf(QStringLiteral("Expression"));
    const bool hasExpression = exprIx >= 0 && !rec->value(exprIx).toString().isEmpty();
    // The colour number holds red in its lowest byte, then green, then blue, the reverse of
    // QColor's argument order. 0x00FFFF80 gives red 128, green 255 and blue 255.
    if (const auto colour = RowColour(rec->value(typeIx), hasExpression))
      return QColor(*colour & 0xFF, (*colour >> 8) & 0xFF, (*colour >> 16) & 0xFF);
    return {};
  }
  return TDataSetModel::data(index, role);
}

// An expression or a missing type decides before the type is looked at, so a variable of type 1
// with an expression gets 0x00FFC1FF and not 0x00C0DCC0. A type not listed has no colour of its
// own.
std::optional<int> TValuesGridModel::RowColour(const QVariant &typeI, bool hasExpression) {
  if (hasExpression || typeI.isNull())
    return 0x00FFC1FF;
  switch (typeI.toInt()) {
  case 1:
  case 11:
    return 0x00C0DCC0;
  case 4:
  case 5:
    return 0x00FFFBF0;
  case 6:
  case 7:
    return 0x00FFFF80;
  case 8:
    return 0x0080FFFF;
  case 9:
    return 0x008080FF;
  default:
    return std::nullopt;
  }
}

// Messages and dialogs go through replaceable functions; by default they are a message box and a
// modal exec.
TVarsEditor::TVarsEditor(IVarsPageHost &host)
    : ShowMessage(ShowMessageBox), Exec([](QDialog &d) { return d.exec(); }), host(host) {}

TVarsEditor::~TVarsEditor() {
  // Their buttons call this editor.
  delete sameForm.data();
  delete page.data();
}

// The common start of the editing commands. On false nothing was posted or saved and the caller
// must stop. On true the data module and ValuesSetsT exist, which the callers rely on when they
// use host.Dm() unchecked.
bool TVarsEditor::Begin(const QString &operation) {
  TDm *dm = host.Dm();
  if (!dm || !dm->HasDataSet(QStringLiteral("ValuesSetsT")))
    return false;
  postMessage(host.MessageTarget(), WM_EnterDesign);
  host.MakeUndoValues(operation);
  return true;
}

// Requires a data module, so it is called after Begin has succeeded. 'ujAdat' is true for a new or
// copied variable and false for a changed one.
void TVarsEditor::OpenValueDialog(bool ujAdat) {
  TNewValueForm form(*host.Dm(), host.DialogParent());
  form.ShowMessage = ShowMessage;
  form.Help = [this](const QString &keyword) { host.HH(keyword); };
  form.EditExpression = [this](TDataSet &d, const QString &field) { host.EditFieldExpression(d, field); };
  form.SetUjAdat(ujAdat);
  Exec(form);
}

void TVarsEditor::UjValueBtnClick(QObject *sender) {
  if (!Begin(QStringLiteral("Új változó")))
    return;
  Guarded(
      [&] {
        // The record is prepared before the dialog opens on it.
        PrepareNewValue(*host.Dm(), ProposalOf(sender));
        OpenValueDialog(true);
      },
      ShowMessage);
}

void TVarsEditor::CopyValueBtnClick() {
  TDm *dm = host.Dm();
  // The empty table is ruled out before Begin runs, so a click without variables leaves no undo
  // step and no design mode.
  if (!dm || dm->DataSet(QStringLiteral("ValuesSetsT")).IsEmpty() ||
      !Begin(QStringLiteral("Érték duplikálása")))
    return;
  Guarded(
      [&] {
        PrepareValueRecord(*dm, true);
        OpenValueDialog(true);
      },
      ShowMessage);
}

void TVarsEditor::ModValueBtnClick() {
  TDm *dm = host.Dm();
  if (!dm || dm->DataSet(QStringLiteral("ValuesSetsT")).IsEmpty() ||
      !Begin(QStringLiteral("Érték módosítás")))
    return;
  Guarded(
      [&] {
        // The same preparation as for copying, with false for changing the current variable
        // instead of starting a copy.
        PrepareValueRecord(*dm, false);
        OpenValueDialog(false);
      },
      ShowMessage);
}

void TVarsEditor::DelValueBtnClick() {
  if (!Begin(QStringLiteral("Érték törlés")))
    return;
  TDataSet &vs = host.Dm()->DataSet(QStringLiteral("ValuesSetsT"));
  // The IDs are collected before the first deletion, because deleting changes the rows and the
  // selection they come from.
  QList<QVariant> ids;
  // With a page its selection alone counts, so with nothing selected nothing is deleted. Without a
  // page the current variable is taken.
  if (page)
    ids = page->SelectedIDs();
  else if (!vs.IsEmpty())
    ids << vs.FieldByName("ID").AsVariant();
  Guarded(
      [&] {
        // Works from the last ID to the first: 7, 9, 12 go as 12, 9, 7. Each is located afresh,
        // and one no longer found is passed over.
        for (qsizetype i = ids.size() - 1; i >= 0; --i)
          if (vs.Locate(QStringLiteral("ID"), ids[i]))
            vs.Delete();
      },
      ShowMessage);
}

void TVarsEditor::UjValueTableBtnClick() {
  if (!Begin(QStringLiteral("Új változó táblázat")))
    return;
  Guarded(
      [&] {
        TNewValsForm form(*host.Dm(), host.DialogParent());
        form.ShowMessage = ShowMessage;
        form.Help = [this](const QString &keyword) { host.HH(keyword); };
        Exec(form);
      },
      ShowMessage);
}

// Moves ValuesSetsT on to the next variable that shares its address and lists that address in a
// window. The window's own search button calls this again, so repeated clicks walk through the
// table.
void TVarsEditor::SearchSameAddressBtnClick() {
  TDm *dm = host.Dm();
  if (!dm || !dm->HasDataSet(QStringLiteral("ValuesSetsT")))
    return;
  if (page)
    page->ValuesSetView->clearSelection();
  TDataSet &vs = dm->DataSet(QStringLiteral("ValuesSetsT"));
  Guarded(
      [&] {
        // Going round and finding nothing both end here and leave an open window as it is; just
        // the first is reported.
        switch (SearchSameAddress(vs)) {
        case TSameAddressStep::Round:
          ShowMessage(QStringLiteral("A keresés körbe ért."));
          return;
        case TSameAddressStep::Empty:
          return;
        case TSameAddressStep::Found:
          break;
        }
        // The page's commands, which the window's buttons run, work on the variable found.
        if (page)
          page->SelectCurrent();
        auto *form = qobject_cast<TSameForm *>(sameForm.data());
        // An open window is reused and gets its callbacks once, at creation. LoadAddress below
        // then fills it for the address just found.
        if (!form) {
          form = new TSameForm(*dm, host.DialogParent());
          form->Help = [this](const QString &keyword) { host.HH(keyword); };
          form->ShowMessage = ShowMessage;
          form->Modify = [this] { ModValueBtnClick(); };
          form->Delete = [this] { DelValueBtnClick(); };
          form->SearchOn = [this] { SearchSameAddressBtnClick(); };
          sameForm = form;
        }
        form->LoadAddress(VarAddressOf(vs));
        form->show();
        form->raise();
      },
      ShowMessage);
}

// The old window and page go first, even if no new page can be made, so pointers to the old page
// are invalid after this call whatever it returns.
TVarsPage *TVarsEditor::RebuildPage(QWidget *parent) {
  delete sameForm.data();
  delete page.data();
  TDm *dm = host.Dm();
  if (!dm || !parent || !dm->HasDataSet(QStringLiteral("ValuesSetsT")))
    return nullptr;
  page = new TVarsPage(*dm, *this, host, parent);
  if (parent && parent->layout())
    parent->layout()->addWidget(page);
  return page;
}

TVarsPage::TVarsPage(TDm &dm, TVarsEditor &editor, IVarsPageHost &host, QWidget *parent) : QWidget(parent) {
  // Also the key under which the column widths are kept, so renaming it loses the saved widths.
  setObjectName(QStringLiteral("VarsPage"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A tool bar rather than a row: buttons that do not fit go behind its extension arrow, so the
  // page never makes the main window wider than the screen or the window's kept size.
  auto *bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("VarsToolBar"));
  layout->addWidget(bar);
  const auto button = [this, bar](const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    bar->addWidget(b);
    return b;
  };
  UjValueBtn = button("UjValueBtn", QStringLiteral("Új változó"));
  CopyValueBtn = button("CopyValueBtn", QStringLiteral("Duplikál"));
  ModValueBtn = button("ModValueBtn", QStringLiteral("Módosít"));
  DelValueBtn = button("DelValueBtn", QStringLiteral("Töröl"));
  UjValueTableBtn = button("UjValueTableBtn", QStringLiteral("Új táblázat"));
  CopyVarTableBtn = button("CopyVarTableBtn", QStringLiteral("Duplikál"));
  MoveValuesBtn = button("MoveValuesBtn", QStringLiteral("Módosít"));
  DelVarTableBtn = button("DelVarTableBtn", QStringLiteral("Töröl"));
  SearchSameAddressBtn = button("SearchSameAddressBtn", QStringLiteral("Egyező cím"));
  InfoWhereBtn = button("InfoWhereBtn", QStringLiteral("Változók keresése a térkép objektumokon"));
  ExportBtn = button("ExportBtn", QStringLiteral("Export"));
  ImportBtn = button("ImportBtn", QStringLiteral("Import"));
  // The button passes itself as the sender, which ProposalOf answers with no proposal.
  connect(UjValueBtn, &QPushButton::clicked, this, [&editor, this] { editor.UjValueBtnClick(UjValueBtn); });
  connect(CopyValueBtn, &QPushButton::clicked, this, [&editor] { editor.CopyValueBtnClick(); });
  connect(ModValueBtn, &QPushButton::clicked, this, [&editor] { editor.ModValueBtnClick(); });
  connect(DelValueBtn, &QPushButton::clicked, this, [&editor] { editor.DelValueBtnClick(); });
  connect(UjValueTableBtn, &QPushButton::clicked, this, [&editor] { editor.UjValueTableBtnClick(); });
  connect(CopyVarTableBtn, &QPushButton::clicked, this, [&host] { host.CopyVarTableBtnClick(); });
  connect(MoveValuesBtn, &QPushButton::clicked, this, [&host] { host.MoveValuesBtnClick(); });
  connect(DelVarTableBtn, &QPushButton::clicked, this, [&host] { host.DelVarTableBtnClick(); });
  connect(SearchSameAddressBtn, &QPushButton::clicked, this,
          [&editor] { editor.SearchSameAddressBtnClick(); });
  connect(InfoWhereBtn, &QPushButton::clicked, this, [&host] { host.InfoWhereBtnClick(); });
  connect(ExportBtn, &QPushButton::clicked, this, [&editor] { editor.ToolButton7Click(); });
  connect(ImportBtn, &QPushButton::clicked, this, [&editor] { editor.ToolButton14Click(); });

  Model = new TValuesGridModel(&dm.DataSet(QStringLiteral("ValuesSetsT")), this);
  Grid = NewValuesGrid(dm, Model, this);
  ValuesSetView = Grid->View;
  ValuesSetView->setObjectName(QStringLiteral("ValuesSetView"));
  layout->addWidget(Grid, 1);
  FooterLabel = new QLabel(this);
  FooterLabel->setObjectName(QStringLiteral("FooterLabel"));
  layout->addWidget(FooterLabel);
  // The commands work on the variable where ValuesSetsT stands: choosing a row moves it there.
  connect(ValuesSetView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            // The view's rows are those of the filter, so they are mapped back first: row 0 on
            // screen may be row 5 of the model.
            if (current.isValid())
              Model->SelectRow(Grid->Filter->mapToSource(current).row());
          });
  connect(Model->DataSet(), &TDataSet::Scrolled, this, &TVarsPage::FollowCurrent);
  // The count follows the filter and not the table, so typing in the filter row updates it too.
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(Grid->Filter, signal, this, &TVarsPage::CountRows);
  connect(Grid->Filter, &QAbstractItemModel::modelReset, this, &TVarsPage::CountRows);
  connect(Grid->Filter, &QAbstractItemModel::layoutChanged, this, &TVarsPage::CountRows);
  // Rows already there before the connections were made sent no signal, so they are counted once
  // here.
  CountRows();
  // Comes last, when the view has its columns.
  RestoreColumnWidths(ValuesSetView, objectName());
}

// The view is a child widget and is destroyed after this body, so its widths can still be read
// here.
TVarsPage::~TVarsPage() {
  SaveColumnWidths(ValuesSetView, objectName());
}

void TVarsPage::CountRows() {
  FooterLabel->setText(QStringLiteral("%1 változó").arg(Grid->Filter->rowCount()));
}

// Brings the grid to the row where ValuesSetsT stands. With no current row, or one that the filter
// hides, the grid stays where it is.
void TVarsPage::FollowCurrent() {
  TDataSet *d = Model->DataSet();
  const int row = d ? d->VisibleRowOfCurrent() : -1;
  if (row < 0)
    return;
  const QModelIndex at = Grid->Filter->mapFromSource(Model->index(row, 0));
  // The comparison stops the circle of grid moves data set, data set moves grid. NoUpdate moves
  // the current row without touching the selection, so several rows chosen for deletion stay
  // selected.
  if (at.isValid() && at.row() != ValuesSetView->currentIndex().row())
    ValuesSetView->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
}

// Replaces the selection with the whole row of the view's current index, so that SelectedIDs then
// yields a single ID.
void TVarsPage::SelectCurrent() {
  FollowCurrent();
  const QModelIndex at = ValuesSetView->currentIndex();
  if (at.isValid())
    ValuesSetView->selectionModel()->select(at,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QList<QVariant> TVarsPage::SelectedIDs() const {
  QList<QVariant> ids;
  TDataSet *d = Model->DataSet();
  if (!d)
    return ids;
  // Columns follow the grid's list and not the table, so the ID column is found by its field.
  // Counted from 0 it is column 10 in the list of NewValuesGrid.
  const int idColumn = [&] {
    for (int c = 0; c < Model->columnCount(); ++c)
      if (Model->FieldOfColumn(c) == d->TableDef().IndexOf(QStringLiteral("ID")))
        return c;
    return -1;
  }();
  if (idColumn < 0)
    return ids;
  for (const QModelIndex &ix : ValuesSetView->selectionModel()->selectedRows()) {
    const QModelIndex source = Grid->Filter->mapToSource(ix);
    // The edit role gives the stored value rather than the shown text, as Locate needs it.
    ids << Model->index(source.row(), idColumn).data(Qt::EditRole);
  }
  return ids;
}

} // namespace tarvindo
