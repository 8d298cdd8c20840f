#include "MapPagesPage.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "ErrorLog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

TMapPagesPage::TMapPagesPage(TDm &dm, IMapPagesHost &host, QWidget *parent)
    : QWidget(parent), buttons(dm, host), maps(dm.DataSet(QStringLiteral("MapsT"))) {
  setObjectName(QStringLiteral("MapPagesPage"));
  model = new TDataSetModel(&maps, this);
  model->SetColumns({QStringLiteral("MapName"), QStringLiteral("Color"), QStringLiteral("MapIndex"),
                     QStringLiteral("OnlyPopup"), QStringLiteral("NoClosePopup"), QStringLiteral("Width"),
                     QStringLiteral("Height"), QStringLiteral("X"), QStringLiteral("Y")});
  MapsView = new QTableView(this);
  MapsView->setObjectName(QStringLiteral("MapsView"));
  MapsView->setModel(model);
  MapsView->setSelectionBehavior(QAbstractItemView::SelectRows);
  MapsView->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(MapsView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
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
}

void TMapPagesPage::ShowCurrent() {
  if (!maps.Active() || maps.IsEmpty())
    return;
  const int row = maps.RecNo();
  if (row >= 0 && row < model->rowCount())
    MapsView->selectRow(row);
}

} // namespace tarvindo
