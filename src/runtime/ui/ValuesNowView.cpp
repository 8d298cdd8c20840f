#include "ValuesNowView.h"

#include "DataSetModel.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace tarvindo {

namespace {

enum TCardColumn { ccBlock, ccValueName, ccValue, ccTypeI, ccValueText };
constexpr int StringType = 10;
constexpr int CardPadding = 6; // on either side of the lines within a card
constexpr int CardGap = 4;     // between two cards

QString ElidedLines(const QFontMetrics &metrics, const QString &text, int width) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString &line : lines)
    line = metrics.elidedText(line, Qt::ElideRight, width);
  return lines.join(QLatin1Char('\n'));
}

// Draws a card's lines centred, each cut to the card's width only when it is wider; a card is its
// grid cell less the gap between cards.
class TCardDelegate : public QStyledItemDelegate {
 public:
  explicit TCardDelegate(QListView *view) : QStyledItemDelegate(view), view(view) {}

  static QRect LinesRect(const QRect &card) {
    return card.adjusted(CardPadding, CardPadding / 2, -CardPadding, 0);
  }

  // The lines as drawn in 'option.rect'. From the model: the style option's text has its line
  // breaks turned into line separators, which would cut the card as one long line.
  QString ShownText(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    return ElidedLines(option.fontMetrics, index.data(Qt::DisplayRole).toString(),
                       LinesRect(option.rect).width());
  }

  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
    return view->gridSize() - QSize(CardGap, CardGap);
  }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    QStyleOptionViewItem card = option;
    initStyleOption(&card, index);
    card.text.clear(); // the style draws the card's ground, selection and focus; the lines follow
    const QWidget *widget = card.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &card, painter, widget);
    const QPalette::ColorGroup group =
        card.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setFont(card.font);
    painter->setPen(card.palette.color(group, card.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    painter->drawText(LinesRect(card.rect), Qt::AlignHCenter | Qt::AlignTop, ShownText(card, index));
    painter->restore();
  }

 private:
  QListView *view;
};

} // namespace

TValuesNowCards::TValuesNowCards(TDataSet *valuesNow, QObject *parent)
    : TValuesNowCards(new TDataSetModel(valuesNow), parent) {}

TValuesNowCards::TValuesNowCards(TDataSetModel *rows, QObject *parent)
    : TDataSetRowsList(rows, parent), rows(rows) {
  rows->SetColumns({QStringLiteral("Block"), QStringLiteral("ValueName"), QStringLiteral("Value"),
                    QStringLiteral("TypeI"), QStringLiteral("ValueText")});
  rows->SetReadOnly(true);
}

QString TValuesNowCards::Cell(int card, int column) const {
  return rows->data(rows->index(card, column), Qt::DisplayRole).toString();
}

QStringList TValuesNowCards::Lines(int card) const {
  QString value;
  if (rows->data(rows->index(card, ccTypeI), Qt::EditRole).toInt() == StringType) {
    // A PLC pads a shorter text with zero bytes: the text ends at the first.
    value = Cell(card, ccValueText);
    value.truncate(value.indexOf(QChar(0)) < 0 ? value.size() : value.indexOf(QChar(0)));
  } else {
    value = Cell(card, ccValue);
  }
  return {Cell(card, ccBlock), Cell(card, ccValueName), value};
}

QVariant TValuesNowCards::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
    return QVariant();
  const QStringList lines = Lines(index.row());
  if (role == Qt::DisplayRole)
    return lines.mid(FirstShownRow(index.row())).join(QLatin1Char('\n'));
  if (role == Qt::ToolTipRole) {
    QStringList shown = lines;
    shown.removeAll(QString());
    return shown.join(QLatin1Char('\n'));
  }
  return QVariant();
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
  setUniformItemSizes(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setItemDelegate(new TCardDelegate(this));
  setModel(cards);
  const auto fitAll = [this] { FitCards(0, cards->rowCount() - 1); };
  connect(cards, &QAbstractItemModel::modelReset, this, fitAll);
  connect(cards, &QAbstractItemModel::layoutChanged, this, fitAll);
  connect(cards, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &, int first, int last) { FitCards(first, last); });
  connect(cards, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex &from, const QModelIndex &to) { FitCards(from.row(), to.row()); });
  fitAll();
  SetCardWidth();
}

void TValuesNowView::FitCards(int first, int last) {
  const QFontMetrics metrics = fontMetrics();
  int widest = 0;
  for (int card = qMax(first, 0); card <= last && card < cards->rowCount(); ++card)
    for (const QString &line : cards->Lines(card))
      widest = qMax(widest, metrics.horizontalAdvance(line));
  const int needed = widest + 2 * CardPadding + CardGap;
  if (needed <= neededWidth)
    return;
  neededWidth = needed;
  SetCardWidth();
}

void TValuesNowView::SetCardWidth() {
  const int width = qMax(int(MinCardWidth), qMin(neededWidth, viewport()->width()));
  const QSize grid(width, TValuesNowCards::CardRows * fontMetrics().lineSpacing() + 12);
  if (gridSize() != grid)
    setGridSize(grid);
}

QString TValuesNowView::ShownText(const QModelIndex &card) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(card);
  return static_cast<TCardDelegate *>(itemDelegate())->ShownText(option, card);
}

void TValuesNowView::resizeEvent(QResizeEvent *e) {
  QListView::resizeEvent(e);
  SetCardWidth();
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
