/*
 * Builds a page with two read-only grids, the forms above and their items below, each under its
 * own row of buttons. The click handlers work on the current records of the shared datasets
 * "UrLapT" and "UrLapListT" in the data module, so the page holds no copy of a form or item.
 * Record dialogs are left to the editor passed in, while the designer, the data window and the
 * warning text go through hooks, which are tested before use because each may be empty. Deleting
 * an item also alters the form's data table, and reordering swaps two FIndex values.
 */
#include "UrlapPage.h"

#include "DataSetModel.h"
#include "ProgramDir.h"
#include "RecordEditing.h"
#include "SqlDataSet.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

TUrlapPage::TUrlapPage(TDm &dm, IRecordEditor &editor, TUrlapPageHooks hooks, QWidget *parent)
    : QWidget(parent), dm(dm), editor(editor), hooks(std::move(hooks)) {
  auto *layout = new QVBoxLayout(this);
  // Each entry pairs the address of a button member with its caption, so the loop fills the
  // members themselves. The connects further down rely on this having run for all of them.
  const auto row = [&](std::initializer_list<std::pair<QPushButton **, QString>> buttons) {
    auto *bar = new QHBoxLayout;
    for (const auto &[slot, text] : buttons) {
      *slot = new QPushButton(text, this);
      bar->addWidget(*slot);
    }
    bar->addStretch();
    layout->addLayout(bar);
  };
  // The model is stored through the reference before the click handler is connected, because the
  // handler captures the pointer's value at that moment.
  const auto grid = [&](const char *name, TDataSet &d, TDataSetModel *&m) {
    auto *view = new QTableView(this);
    view->setObjectName(QString::fromLatin1(name));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    m = new TDataSetModel(&d, this);
    m->SetReadOnly(true);
    view->setModel(m);
    // The handlers below read the dataset's current record, not the view's selection, so the
    // clicked row has to be passed on to the model.
    connect(view, &QTableView::clicked, this, [m](const QModelIndex &i) { m->SelectRow(i.row()); });
    layout->addWidget(view);
    return view;
  };
  // The calls to row and grid add to one vertical layout, so their order here is the order on
  // screen.
  row({{&UjUrlapBtn, QStringLiteral("Új űrlap")},
       {&ModUrlapBtn, QStringLiteral("Módosít")},
       {&TorolUrlapBtn, QStringLiteral("Töröl")},
       {&Nyomtatvany1Btn, QStringLiteral("Nyomtatvány 1")},
       {&Nyomtatvany2Btn, QStringLiteral("Nyomtatvány 2")},
       {&MegjelenitBtn, QStringLiteral("Űrlap táblázat megjelenítése")}});
  UrlapView = grid("UrlapView", dm.DataSet(QStringLiteral("UrLapT")), formModel);
  row({{&UjElemBtn, QStringLiteral("Új rögzítendő adat")},
       {&ModElemBtn, QStringLiteral("Módosít")},
       {&TorolElemBtn, QStringLiteral("Töröl")},
       {&ElorebbBtn, QStringLiteral("Előrébb")},
       {&HatrebbBtn, QStringLiteral("Hátrébb")}});
  UrlapListView = grid("UrlapListView", dm.DataSet(QStringLiteral("UrLapListT")), itemModel);
  itemModel->SetColumns({QStringLiteral("VarID"), QStringLiteral("Question"), QStringLiteral("Header"),
                         QStringLiteral("FieldType"), QStringLiteral("FieldSize"), QStringLiteral("Filter")});

  connect(UjUrlapBtn, &QPushButton::clicked, this, &TUrlapPage::UjUrlapClick);
  connect(ModUrlapBtn, &QPushButton::clicked, this, &TUrlapPage::ModUrlapClick);
  connect(TorolUrlapBtn, &QPushButton::clicked, this, &TUrlapPage::TorolUrlapClick);
  connect(UjElemBtn, &QPushButton::clicked, this, &TUrlapPage::UjElemClick);
  connect(ModElemBtn, &QPushButton::clicked, this, &TUrlapPage::ModElemClick);
  connect(TorolElemBtn, &QPushButton::clicked, this, &TUrlapPage::TorolElemClick);
  connect(ElorebbBtn, &QPushButton::clicked, this, [this] { MoveItem(-1); });
  connect(HatrebbBtn, &QPushButton::clicked, this, [this] { MoveItem(1); });
  connect(Nyomtatvany1Btn, &QPushButton::clicked, this, [this] { NyomtatvanyClick(1); });
  connect(Nyomtatvany2Btn, &QPushButton::clicked, this, [this] { NyomtatvanyClick(2); });
  connect(MegjelenitBtn, &QPushButton::clicked, this, &TUrlapPage::MegjelenitClick);
}

TUrlapPage::~TUrlapPage() = default;

void TUrlapPage::EnterDesign() {
  if (hooks.EnterDesign)
    hooks.EnterDesign();
}

// Gives a null variant when the forms dataset is closed or empty, so callers need a single isNull
// test before they touch the current form.
QVariant TUrlapPage::CurrentForm() {
  TDataSet &forms = dm.DataSet(QStringLiteral("UrLapT"));
  if (!forms.Active() || forms.IsEmpty())
    return QVariant();
  return forms.FieldByName("ID").AsVariant();
}

void TUrlapPage::UjUrlapClick() {
  // The hook runs before the editor opens. In the handlers below it also runs before the test for
  // a current record, so it is called even when nothing can be edited.
  EnterDesign();
  editor.TorzsNewRecord(dm.DataSet(QStringLiteral("UrLapT")));
}

void TUrlapPage::ModUrlapClick() {
  EnterDesign();
  if (!CurrentForm().isNull())
    editor.TorzsModRecord(dm.DataSet(QStringLiteral("UrLapT")));
}

void TUrlapPage::TorolUrlapClick() {
  EnterDesign();
  // The form's data and filter tables stay in the data store.
  if (!CurrentForm().isNull())
    editor.TorzsDelRecord(dm.DataSet(QStringLiteral("UrLapT")));
}

void TUrlapPage::UjElemClick() {
  EnterDesign();
  if (!CurrentForm().isNull())
    editor.TorzsNewRecord(dm.DataSet(QStringLiteral("UrLapListT")));
}

void TUrlapPage::ModElemClick() {
  EnterDesign();
  TDataSet &items = dm.DataSet(QStringLiteral("UrLapListT"));
  if (items.Active() && !items.IsEmpty())
    editor.TorzsModRecord(items);
}

void TUrlapPage::TorolElemClick() {
  EnterDesign();
  TDataSet &items = dm.DataSet(QStringLiteral("UrLapListT"));
  if (!items.Active() || items.IsEmpty())
    return;
  if (hooks.ShowMessage)
    hooks.ShowMessage(QStringLiteral("Az elem törlésével, az űrlap táblázatban eddig rögzített oszlop adatok is "
                                     "törlődnek."));
  // Both numbers are read before the deletion, since afterwards the current record is no longer
  // this item.
  const int itemId = items.FieldByName("ID").AsInteger();
  const int formId = items.FieldByName("UrlapID").AsInteger();
  // When the editor reports that the record was not deleted, the column and its data must stay.
  if (!editor.TorzsDelRecord(items))
    return;
  // The record is already gone here, so a failing statement must not escape the click. For item 17
  // of form 3 the column dropped is UrlapList17 of table URLAP3.
  try {
    // Both are numbers: nothing from outside reaches the statement's text.
    dm.ConnectData.Exec(QStringLiteral("ALTER TABLE URLAP%1 DROP COLUMN UrlapList%2").arg(formId).arg(itemId));
  } catch (const std::exception &) {
    // a form whose table was never made, or a column already gone
  }
}

void TUrlapPage::MoveItem(int step) {
  TDataSet &items = dm.DataSet(QStringLiteral("UrLapListT"));
  if (!items.Active() || items.IsEmpty())
    return;
  // Positions count visible rows, so the neighbour is the one the user sees next to the item. A
  // negative position means the current record is not among them.
  const int at = items.VisibleRowOfCurrent();
  const int other = at + step;
  if (at < 0 || other < 0 || other >= items.VisibleRowCount())
    return;
  const int id = items.FieldByName("ID").Index();
  const int findex = items.FieldByName("FIndex").Index();
  // Both records are copied before anything is written, because posting a new FIndex can reorder
  // the rows and make the two positions stale. From here on the rows are found by ID.
  TRecord mine, theirs;
  if (!items.VisibleRow(at, mine) || !items.VisibleRow(other, theirs))
    return;
  const auto setIndex = [&](const QVariant &key, const QVariant &value) {
    if (!items.Locate(QStringLiteral("ID"), key))
      return;
    items.Edit();
    items.FieldByName("FIndex").SetValue(value);
    PostOrCancel(items);
  };
  // With FIndex 30 on the current item and 20 on the one before it, a step of -1 writes 30 to the
  // neighbour and then 20 to the current item.
  setIndex(theirs.value(id), mine.value(findex));
  setIndex(mine.value(id), theirs.value(findex));
  // Returns to the moved item, so pressing the same button again moves it one place further.
  items.Locate(QStringLiteral("ID"), mine.value(id));
}

void TUrlapPage::NyomtatvanyClick(int which) {
  EnterDesign();
  const QVariant form = CurrentForm();
  if (form.isNull())
    return;
  // The tables are kept in members and so outlive this click. The links come from the hooks when
  // given, otherwise from the page itself.
  MakeUrlapTable(dm, form.toInt(), dm.DataSet(QStringLiteral("UrLapT")), dm.DataSet(QStringLiteral("UrLapListT")),
                 tableT, filterT, hooks.ReportLinks ? *hooks.ReportLinks : ownLinks);
  QDir().mkpath(ProgramPath(QStringLiteral("Reports")));
  // Template 2 of form 3 is passed as "Reports/Űrlap_3_2" in the program folder, without a file
  // extension.
  if (hooks.DesignReport)
    hooks.DesignReport(ProgramPath(QStringLiteral("Reports/Űrlap_%1_%2").arg(form.toInt()).arg(which)));
}

void TUrlapPage::MegjelenitClick() {
  const QVariant form = CurrentForm();
  if (!form.isNull() && hooks.OpenUrlap)
    hooks.OpenUrlap(form.toInt());
}

} // namespace tarvindo
