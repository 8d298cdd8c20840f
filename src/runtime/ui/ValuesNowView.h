// The page "Aktuális értékek": the current-values table ValuesNowT as cards, one per variable,
// with its block, name and value.
#pragma once

#include "DataSetModel.h"

#include <QListView>

class QWheelEvent;

namespace tarvindo {

// One card per row of the table: its Block, ValueName and Value, one line each. The focused card
// may be scrolled so that it shows its lines from a later one.
class TValuesNowCards : public TDataSetRowsList {
  Q_OBJECT

 public:
  static constexpr int CardRows = 3;

  TValuesNowCards(TDataSet *valuesNow, QObject *parent = nullptr);

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

  // The first line 'card' shows (0: its block).
  int FirstShownRow(int card) const { return card == scrolledCard ? firstRow : 0; }
  // Moves the first shown line of 'card' by 'rows' (negative: back), within its lines; any other
  // card shows all of its lines again.
  void ScrollCard(int card, int rows);

 private:
  TValuesNowCards(TDataSetModel *rows, QObject *parent);

  TDataSetModel *rows;
  int scrolledCard = -1;
  int firstRow = 0;
};

class TValuesNowView : public QListView {
  Q_OBJECT

 public:
  explicit TValuesNowView(TDataSet *valuesNow, QWidget *parent = nullptr);

  TValuesNowCards *Cards() const { return cards; }
  // ValuesNowViewMouseWheel: over the focused card, when it is visible, the wheel scrolls its lines
  // and the event is consumed (true); otherwise it is left to the view.
  bool ValuesNowViewMouseWheel(QWheelEvent *e);

 protected:
  void wheelEvent(QWheelEvent *e) override;

 private:
  TValuesNowCards *cards;
};

} // namespace tarvindo
