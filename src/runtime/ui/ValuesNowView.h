// The page "Aktuális értékek": the current-values table ValuesNowT as cards, one per variable,
// with its block, name and value.
#pragma once

#include "DataSetModel.h"

#include <QListView>

class QWheelEvent;

namespace tarvindo {

// One card per row of the table: its Block, ValueName and Value (the text of a String), one line
// each. The focused card may be scrolled so that it shows its lines from a later one. The whole
// card is its tooltip.
class TValuesNowCards : public TDataSetRowsList {
  Q_OBJECT

 public:
  static constexpr int CardRows = 3;

  TValuesNowCards(TDataSet *valuesNow, QObject *parent = nullptr);

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  // Every line of 'card', from its block.
  QStringList Lines(int card) const;
  // The first line 'card' shows (0: its block).
  int FirstShownRow(int card) const { return card == scrolledCard ? firstRow : 0; }
  // Moves the first shown line of 'card' by 'rows' (negative: back), within its lines; any other
  // card shows all of its lines again.
  void ScrollCard(int card, int rows);

 private:
  TValuesNowCards(TDataSetModel *rows, QObject *parent);
  QString Cell(int card, int column) const;

  TDataSetModel *rows;
  int scrolledCard = -1;
  int firstRow = 0;
};

// The cards in rows across the page, all as wide as the widest line of any card needs (at least
// MinCardWidth, at most the page): a line is cut short, with "…", only where the page is too
// narrow for it.
class TValuesNowView : public QListView {
  Q_OBJECT

 public:
  static constexpr int MinCardWidth = 220;

  explicit TValuesNowView(TDataSet *valuesNow, QWidget *parent = nullptr);

  // The lines of 'card' as they are drawn, each cut to the card's width.
  QString ShownText(const QModelIndex &card) const;
  // ValuesNowViewMouseWheel: over the focused card, when it is visible, the wheel scrolls its lines
  // and the event is consumed (true); otherwise it is left to the view.
  bool ValuesNowViewMouseWheel(QWheelEvent *e);

 protected:
  void wheelEvent(QWheelEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  // Widens the cards for the lines of the cards 'first' to 'last'; never narrows them, so that the
  // cards do not move about as the values change.
  void FitCards(int first, int last);
  void SetCardWidth();

  TValuesNowCards *cards;
  int neededWidth = MinCardWidth;
};

} // namespace tarvindo
