// The grids of the alarm settings pages over the data module's tables: truth values as check
// boxes, only the named columns changeable in place (each change posted at once, through the
// table's own handlers), a key column chosen from the rows of another table, memo columns edited
// on several lines, and the grid's current row kept on the table's current record.
#pragma once

#include "DataSetModel.h"

#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>

class QSortFilterProxyModel;
class QTableView;

namespace tarvindo {

class TSettingsGridModel : public TDataSetModel {
  Q_OBJECT

 public:
  using TDataSetModel::TDataSetModel;

  // Only these fields can be changed in the grid; none until set.
  void SetEditable(const QStringList &fieldNames);
  // Runs in the row's edit after the field 'field' took its new value, before the post.
  std::function<void(TDataSet &, const QString &field)> EditRule;

  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

 private:
  bool IsBoolean(int field) const;
  QSet<int> editable; // field indexes
};

// The editor of a key column: a drop-down of the rows of 'source', showing 'resultField' and storing
// 'keyField'; with 'emptyItem' the key can be cleared.
class TLookupDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TLookupDelegate(TDataSet &source, QString keyField, QString resultField, bool emptyItem,
                  QObject *parent = nullptr);

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

 private:
  QPointer<TDataSet> source;
  QString keyField;
  QString resultField;
  bool emptyItem;
};

// The editor of a memo column: its text on several lines.
class TMemoDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override;
  void setEditorData(QWidget *editor, const QModelIndex &index) const override;
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
  void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const override;
};

// A grid of 'model' named 'name', set up as SetUpSettingsGrid sets one up.
QTableView *NewSettingsGrid(QWidget *parent, const char *name, TDataSetModel *model);

// Gives 'view' (showing 'model', through 'proxy' when given) the behaviour of the settings grids:
// one whole row selected; choosing a row makes its record current, and the row of the current record
// becomes the view's current row after every move and reload; a change the table refuses is shown
// in a message box.
void SetUpSettingsGrid(QTableView *view, TDataSetModel *model, QSortFilterProxyModel *proxy = nullptr);

} // namespace tarvindo
