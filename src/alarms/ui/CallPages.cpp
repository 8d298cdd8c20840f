#include "CallPages.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MemTable.h"
#include "SqlDataSet.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

QTableView *NewGrid(QWidget *parent, const char *name, TDataSet *dataSet) {
  auto *view = new QTableView(parent);
  view->setObjectName(QString::fromLatin1(name));
  view->setModel(new TDataSetModel(dataSet, view));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->horizontalHeader()->setStretchLastSection(true);
  auto *layout = new QVBoxLayout(parent);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  return view;
}

} // namespace

TCallPages::TCallPages(TDm &dm, QWidget *parent)
    : QTabWidget(parent),
      CallDoneQ(std::make_unique<TSqlQuery>(dm.Table(QStringLiteral("CallDoneT")).Connection())) {
  setObjectName(QStringLiteral("CallPages"));
  // Its grids scroll: the page it sits on needs no more height for it.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  CallDoneQ->SetName(QStringLiteral("CallDoneQ"));
  auto *current = new QWidget(this);
  current->setObjectName(QStringLiteral("HivasTab"));
  HivasView = NewGrid(current, "HivasView", &dm.MemTable(QStringLiteral("HivasT")));
  CallDoneTab = new QWidget(this);
  CallDoneTab->setObjectName(QStringLiteral("CallDoneTab"));
  CallDoneView = NewGrid(CallDoneTab, "CallDoneView", CallDoneQ.get());
  addTab(current, QStringLiteral("Aktuális hívások"));
  addTab(CallDoneTab, QStringLiteral("Kimenő hívások"));
  connect(this, &QTabWidget::currentChanged, this, &TCallPages::CallPagesChange);
}

TCallPages::~TCallPages() {
  // The grid's model goes with the view, before the query it shows.
  delete CallDoneView;
}

void TCallPages::CallPagesChange() {
  CallDoneQ->Close();
  if (currentWidget() != CallDoneTab)
    return;
  TConnection *connection = CallDoneQ->Connection();
  QString sql;
  try {
    if (!connection || !connection->Connected())
      throw EDatabaseError(QStringLiteral("Nincs kapcsolat az adattárral."));
    const TSqlDialect d = connection->Dialect();
    sql = QStringLiteral("SELECT * FROM %1 WHERE %2 >= :since ORDER BY %3")
              .arg(QuoteIdent(QStringLiteral("CallDone"), d), QuoteIdent(QStringLiteral("Idopont"), d),
                   QuoteIdent(QStringLiteral("ID"), d));
    CallDoneQ->SetSql(sql);
    CallDoneQ->ClearParams();
    CallDoneQ->SetParam(QStringLiteral("since"), QDateTime(Now().date(), QTime(0, 0)).addSecs(-720 * 3600));
    CallDoneQ->Open();
  } catch (...) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a kimenő hívások lekérdezésekor. ") +
                              CurrentExceptionText() + QLatin1Char(' ') + sql);
  }
}

} // namespace tarvindo
