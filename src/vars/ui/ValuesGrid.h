// The variable grid of the variables page: ValuesSetsT with its filter row, several rows selectable,
// cells editable in place (no rows added or deleted there), code columns shown and chosen by name.
#pragma once

#include "RowBinder.h"

#include <QStyledItemDelegate>

#include <vector>

namespace tarvindo {

class TDataSetModel;
class TDm;
class TFilterGrid;

// A cell editor: a drop-down of fixed 'items' (editable: also any text, for numbers such as the
// scale), or a line where a typed comma becomes a point.
class TValueCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TValueCellDelegate(std::vector<TChoice> items, bool editable, QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

 private:
  std::vector<TChoice> items;
  bool editable;
};

// The grid over 'model' (which shows ValuesSetsT) with the page's columns, lists and editors.
TFilterGrid *NewValuesGrid(TDm &dm, TDataSetModel *model, QWidget *parent);

} // namespace tarvindo
