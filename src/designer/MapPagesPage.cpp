#include "MapPagesPage.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "SqlDataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

TMapPagesPage::TMapPagesPage(TDm &dm, IMapPagesHost &host, QWidget *parent)
    : QWidget(parent), buttons(dm, host), maps(dm.DataSet(QStringLiteral("MapsT"))),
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
  connect(MapsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
            MapsViewFocusedRecordChanged();
          });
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
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(MapsView);

  // The parent column means something only while the maps are shown in a tree; it follows the
  // settings row as it is edited and posted.
  settings = &dm.DataSet(QStringLiteral("SettingsT"));
  for (auto signal : {&TDataSet::DataChanged, &TDataSet::StateChanged, &TDataSet::Scrolled})
    connect(settings, signal, this, &TMapPagesPage::ShowTreeColumn);
  connect(settings, &TDataSet::RowChanged, this, &TMapPagesPage::ShowTreeColumn);
  ShowTreeColumn();
}

TMapPagesPage::~TMapPagesPage() = default;

TDataSet &TMapPagesPage::TreeMapsQ() {
  return *treeMapsQ;
}

void TMapPagesPage::MapsViewFocusedRecordChanged() {
  if (!maps.Active() || maps.IsEmpty() || maps.FieldByName("ID").IsNull())
    return;
  const int id = maps.FieldByName("ID").AsInteger();
  if (treeMapsQ->Active() && treeMapsQId == id)
    return;
  try {
    treeMapsQ->Close();
    // Top-level maps other than the map itself can be its parent.
    treeMapsQ->SetSql(QStringLiteral("select id, mapname from maps where tree is null and id <> :mapid"));
    treeMapsQ->SetParam(QStringLiteral("mapid"), id);
    treeMapsQ->Open();
    treeMapsQId = id;
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba választható térkép fa lista készítésekor. ") +
                              e.Message());
  }
}

void TMapPagesPage::ShowTreeColumn() {
  int tree = 0;
  if (settings && settings->Active() && !settings->IsEmpty())
    tree = settings->FieldByName(QStringLiteral("Tree")).AsInteger();
  MapsView->setColumnHidden(1, tree != 1 && tree != 2);
}

void TMapPagesPage::ShowCurrent() {
  if (!maps.Active() || maps.IsEmpty())
    return;
  const int row = maps.RecNo();
  if (row >= 0 && row < model->rowCount())
    MapsView->selectRow(row);
  MapsViewFocusedRecordChanged();
}

} // namespace tarvindo
