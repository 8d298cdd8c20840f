// The rows of the alarm grid (AlarmView over AlarmsT) and of the event grid (AlarmsView over
// EventQ) with their row styles: a new alarm red with white text, an acknowledgement yellow, the
// start of a plain event orange. Yes/no columns show as check marks.
#pragma once

#include "DataSetModel.h"

namespace tarvindo {

// The grid styles of the main form: cxOnEventLine, cxAlarmLine and cxAckLine.
enum class TRowStyle { None, OnEventLine, AlarmLine, AckLine };

// A row of Alarms: a new alarm is red, an acknowledgement yellow (over the alarm style).
TRowStyle AlarmViewStylesGetContentStyle(const QVariant &alarm, const QVariant &acknowledge);
// A row of Events, the later rule winning: a start row is orange, an alarm's row red, an
// acknowledged row (Acknowledge not null) yellow.
TRowStyle AlarmsViewStylesGetContentStyle(const QVariant &itIsOn, const QVariant &alarm,
                                          const QVariant &acknowledge);

class TEventRowsModel : public TDataSetModel {
  Q_OBJECT

 public:
  // Which grid: the rows of Alarms or of Events.
  enum TGrid { AlarmRows, EventRows };
  TEventRowsModel(TDataSet *dataSet, TGrid grid, QObject *parent = nullptr);

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  // The style of 'row'.
  TRowStyle RowStyle(int row) const;

 private:
  // A text value on one line, its lines joined by " | ", or with its lines as the tool tip breaks
  // them; any other value as it is.
  static QVariant ShownLines(const QVariant &value, bool oneLine);
  QVariant Stored(const TRecord &r, const QString &field) const;

  TGrid grid;
};

} // namespace tarvindo
