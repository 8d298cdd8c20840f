#include "ValuesNowView.h"

#include "DataSetModel.h"

#include <QWheelEvent>

namespace tarvindo {

TValuesNowCards::TValuesNowCards(TDataSet *valuesNow, QObject *parent)
    : TValuesNowCards(new TDataSetModel(valuesNow), parent) {}

TValuesNowCards::TValuesNowCards(TDataSetModel *rows, QObject *parent)
    : TDataSetRowsList(rows, parent), rows(rows) {
  rows->SetColumns({QStringLiteral("Block"), QStringLiteral("ValueName"), QStringLiteral("Value")});
  rows->SetReadOnly(true);
}

QVariant TValuesNowCards::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole)
    return QVariant();
  QStringList lines;
  for (int line = FirstShownRow(index.row()); line < CardRows; ++line)
    lines << rows->data(rows->index(index.row(), line), Qt::DisplayRole).toString();
  return lines.join(QLatin1Char('\n'));
}

void TValuesNowCards::ScrollCard(int card, int by) {
  const int old = scrolledCard;
  const int first = qBound(0, FirstShownRow(card) + by, CardRows - 1);
  scrolledCard = card;
  firstRow = first;
  if (old >= 0 && old != card)
    emit dataChanged(index(old), index(old));
  emit dataChanged(index(card), index(card));
}

TValuesNowView::TValuesNowView(TDataSet *valuesNow, QWidget *parent)
    : QListView(parent), cards(new TValuesNowCards(valuesNow, this)) {
  setObjectName(QStringLiteral("ValuesNowView"));
  setViewMode(QListView::IconMode);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setWordWrap(true);
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int line = fontMetrics().lineSpacing();
  setGridSize(QSize(220, TValuesNowCards::CardRows * line + 12));
  setModel(cards);
}

bool TValuesNowView::ValuesNowViewMouseWheel(QWheelEvent *e) {
  const QModelIndex card = currentIndex();
  if (!card.isValid() || !visualRect(card).intersects(viewport()->rect()))
    return false;
  const int steps = e->angleDelta().y() / 120;
  if (steps == 0)
    return false;
  cards->ScrollCard(card.row(), -steps);
  e->accept();
  return true;
}

void TValuesNowView::wheelEvent(QWheelEvent *e) {
  if (!ValuesNowViewMouseWheel(e))
    QListView::wheelEvent(e);
}

} // namespace tarvindo
