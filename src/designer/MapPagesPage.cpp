/*
 * Builds the settings page with a grid of maps above a grid of the objects placed on them, and
 * keeps both in step with their tables. Selecting a map row makes it the current record, which is
 * the one the page buttons then act on, and refreshes the query of possible parent maps. After a
 * command the flow runs the other way, from the table's current record back to the grid selection.
 * The objects grid has a model only while the page is visible.
 */
#include "MapPagesPage.h"

#include "ControlVariables.h"
#include "DataSetModel.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "MessageBoxes.h"
#include "SqlDataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

// The grid and the button commands share the one MapsT data set, so they agree on the current row
// without passing an ID between them.
TMapPagesPage::TMapPagesPage(TDm &dm, IMapPagesHost &host, QWidget *parent)
    : QWidget(parent), dm(dm), host(host), buttons(dm, host), maps(dm.DataSet(QStringLiteral("MapsT"))),
      treeMapsQ(std::make_unique<TSqlQuery>(&dm.Connection)) {
  setObjectName(QStringLiteral("MapPagesPage"));
  model = new TDataSetModel(&maps, this);
  model->SetColumns({QStringLiteral("MapName"), QStringLiteral("Tree"), QStringLiteral("Color"),
                     QStringLiteral("MapIndex"), QStringLiteral("OnlyPopup"), QStringLiteral("NoClosePopup"),
                     QStringLiteral("Width"), QStringLiteral("Height"), QStringLiteral("X"),
                     QStringLiteral("Y")});
  // The parent map by its name: parents are rows of the same table.
  model->SetDisplayLookup(QStringLiteral("Tree"), &maps, QStringLiteral("ID"), QStringLiteral("MapName"));
  MapsView = new QTableView(this);
  MapsView->setObjectName(QStringLiteral("MapsView"));
  MapsView->setModel(model);
  MapsView->setSelectionBehavior(QAbstractItemView::SelectRows);
  MapsView->setSelectionMode(QAbstractItemView::SingleSelection);
  // The selection model exists only once setModel has run, so this connection has to follow it.
  // The record is moved first, since the parent list is built from the current record's ID.
  connect(MapsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
            MapsViewFocusedRecordChanged();
          });
  // Makes a button that runs one TMapPages command. A database error is reported instead of
  // escaping into Qt's event loop, and the grid is brought back to the current record whether the
  // command succeeded or failed.
  auto button = [this](const char *name, const QString &caption, void (TMapPages::*click)()) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    connect(b, &QPushButton::clicked, this, [this, click] {
      try {
        (buttons.*click)();
      } catch (const EDatabaseError &e) {
        ErrorChannel().WErrorInfo(e.Message());
      }
      ShowCurrent();
    });
    return b;
  };
  NewPageBtn = button("NewPageBtn", QStringLiteral("Új oldal"), &TMapPages::NewPageBtnClick);
  ModPageBtn = button("ModPageBtn", QStringLiteral("Módosít"), &TMapPages::ModPageBtnClick);
  DelPageBtn = button("DelPageBtn", QStringLiteral("Töröl"), &TMapPages::DelPageBtnClick);
  UpPageBtn = button("UpPageBtn", QStringLiteral("Feljebb"), &TMapPages::UpPageBtnClick);
  DownPageBtn = button("DownPageBtn", QStringLiteral("Lejjebb"), &TMapPages::DownPageBtnClick);
  auto *row = new QHBoxLayout;
  for (QPushButton *b : {NewPageBtn, ModPageBtn, DelPageBtn, UpPageBtn, DownPageBtn})
    row->addWidget(b);
  row->addStretch();
  ControlsView = new QTableView(this);
  ControlsView->setObjectName(QStringLiteral("ControlsView"));
  ControlsView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ControlsView->setSelectionMode(QAbstractItemView::SingleSelection);
  // This grid is for looking up and selecting objects only; its model is made read-only as well
  // when it is created.
  ControlsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FindSameControlBtn = new QPushButton(QStringLiteral("Egyezőt keres"), this);
  FindSameControlBtn->setObjectName(QStringLiteral("FindSameControlBtn"));
  DelSameControlBtn = new QPushButton(QStringLiteral("Egyező törlés"), this);
  DelSameControlBtn->setObjectName(QStringLiteral("DelSameControlBtn"));
  connect(FindSameControlBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { FindSameControlBtnClick(); }); });
  connect(DelSameControlBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { DelSameControlBtnClick(); }); });
  auto *controlsRow = new QHBoxLayout;
  controlsRow->addWidget(FindSameControlBtn);
  controlsRow->addWidget(DelSameControlBtn);
  controlsRow->addStretch();
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(MapsView, 1);
  layout->addLayout(controlsRow);
  layout->addWidget(ControlsView, 1);

  // The parent column means something only while the maps are shown in a tree; it follows the
  // settings row as it is edited and posted.
  settings = &dm.DataSet(QStringLiteral("SettingsT"));
  for (auto signal : {&TDataSet::DataChanged, &TDataSet::StateChanged, &TDataSet::Scrolled})
    connect(settings, signal, this, &TMapPagesPage::ShowTreeColumn);
  connect(settings, &TDataSet::RowChanged, this, &TMapPagesPage::ShowTreeColumn);
  // The signals report only later changes, so the initial state has to be set by hand.
  ShowTreeColumn();
}

TMapPagesPage::~TMapPagesPage() = default;

TDataSet &TMapPagesPage::TreeMapsQ() {
  return *treeMapsQ;
}

// Refills the query of maps that can be chosen as parent of the focused one. An empty table or a
// row that has no ID yet leaves the previous list in place.
void TMapPagesPage::MapsViewFocusedRecordChanged() {
  if (!maps.Active() || maps.IsEmpty() || maps.FieldByName("ID").IsNull())
    return;
  const int id = maps.FieldByName("ID").AsInteger();
  // Both the selection signal and ShowCurrent can arrive here for the same map; the remembered ID
  // spares the second query.
  if (treeMapsQ->Active() && treeMapsQId == id)
    return;
  try {
    // For map 3, with maps 1, 2 and 3 at top level, the list holds 1 and 2. A map that has a
    // parent is not offered, which keeps the tree to two levels as far as this list decides.
    treeMapsQ->Close();
    // Top-level maps other than the map itself can be its parent.
    treeMapsQ->SetSql(QStringLiteral("select id, mapname from maps where tree is null and id <> :mapid"));
    treeMapsQ->SetParam(QStringLiteral("mapid"), id);
    treeMapsQ->Open();
    // Remembered only after a successful open: if opening fails, the query is left closed and the
    // next focus change tries again.
    treeMapsQId = id;
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba választható térkép fa lista készítésekor. ") +
                              e.Message());
  }
}

// Shows the parent column for the Tree settings 1 and 2 and hides it for any other value,
// including the 0 assumed when there is no settings row.
void TMapPagesPage::ShowTreeColumn() {
  int tree = 0;
  if (settings && settings->Active() && !settings->IsEmpty())
    tree = settings->FieldByName(QStringLiteral("Tree")).AsInteger();
  // Column 1 is "Tree" by its place in the SetColumns list of the constructor; reordering that
  // list means changing this number too.
  MapsView->setColumnHidden(1, tree != 1 && tree != 2);
}

void TMapPagesPage::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  // A model left from an earlier show is kept, so the signals are not connected twice.
  if (controlsModel || !dm.HasDataSet(QStringLiteral("ControlsT")))
    return;
  // The objects table is large and changes with every designer command: its grid follows it only
  // while it is seen.
  controlsModel = new TDataSetModel(&dm.DataSet(QStringLiteral("ControlsT")), this);
  controlsModel->SetColumns({QStringLiteral("ID"), QStringLiteral("MapID"), QStringLiteral("ControlType"),
                             QStringLiteral("Xpoz"), QStringLiteral("YPoz"), QStringLiteral("Width"),
                             QStringLiteral("Height"), QStringLiteral("Caption"),
                             QStringLiteral("CaptionValue")});
  controlsModel->SetDisplayLookup(QStringLiteral("MapID"), &maps, QStringLiteral("ID"),
                                  QStringLiteral("MapName"));
  controlsModel->SetReadOnly(true);
  ControlsView->setModel(controlsModel);
  // Each setModel gives the view a new selection model, so the connection is made again at every
  // creation.
  connect(ControlsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid() && controlsModel)
              controlsModel->SelectRow(current.row());
          });
}

// The view lets go of the model before it is deleted, and the null pointer tells the next
// showEvent to build a new one.
void TMapPagesPage::hideEvent(QHideEvent *e) {
  QWidget::hideEvent(e);
  ControlsView->setModel(nullptr);
  delete controlsModel;
  controlsModel = nullptr;
}

// Selects the object table's current record in the grid, if the grid has a model and the record
// has a row in it.
void TMapPagesPage::ShowCurrentControl() {
  TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
  if (!controlsModel || !controls.Active())
    return;
  const int row = controls.VisibleRowOfCurrent();
  if (row >= 0 && row < controlsModel->rowCount())
    ControlsView->selectRow(row);
}

void TMapPagesPage::FindSameControlBtnClick() {
  FindSameControl(dm.DataSet(QStringLiteral("ControlsT")));
  ShowCurrentControl();
}

void TMapPagesPage::DelSameControlBtnClick() {
  // The deletion gets its backup, error report and message box as callbacks, so it needs to know
  // nothing of this page or its host.
  DelSameControl(
      dm.DataSet(QStringLiteral("ControlsT")), [this](QString &path) { return host.BackupProject(path); },
      [](const QString &text) { ErrorChannel().WErrorInfo(text); }, ShowMessageBox);
  ShowCurrentControl();
}

void TMapPagesPage::ShowCurrent() {
  if (!maps.Active() || maps.IsEmpty())
    return;
  const int row = maps.RecNo();
  // The record number is used directly as the grid row; one outside the model leaves the selection
  // alone.
  if (row >= 0 && row < model->rowCount())
    MapsView->selectRow(row);
  // Called explicitly because selecting a row that is already current sends no change signal.
  MapsViewFocusedRecordChanged();
}

} // namespace tarvindo
