// Shows any dataset in a grid: one row per record that passes the dataset's filters, one column
// per field. Edits go through the dataset (Edit, field setter, Post), so its events run.
#pragma once

#include "DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace tarvindo {

class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TDataSetModel(TDataSet *dataSet, QObject *parent = nullptr);

  TDataSet *DataSet() const { return dataSet_; }
  // Shows only these fields, in this order (names); empty shows every field.
  void SetColumns(const QStringList &fieldNames);
  int FieldOfColumn(int column) const { return columns_.value(column, -1); }
  // Makes the record of 'row' the dataset's current record.
  void SelectRow(int row);
  void SetReadOnly(bool on) { readOnly_ = on; }
  // The column of 'fieldName' shows the 'resultField' of the row of 'source' whose 'keyField'
  // equals its value (its own value when none does). Several result fields, separated by ";",
  // show their values joined by ", ".
  void SetDisplayLookup(const QString &fieldName, TDataSet *source, const QString &keyField,
                        const QString &resultField);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

 signals:
  // An edit the dataset refused (its message, for the view to show).
  void EditFailed(const QString &message);

 private:
  void Reload();
  const TRecord *Row(int row) const;

  QPointer<TDataSet> dataSet_;
  QVector<int> columns_;
  QStringList columnNames_;
  bool readOnly_ = false;
  struct TDisplayLookup {
    QPointer<TDataSet> source;
    QString keyField, resultField;
  };
  QHash<int, TDisplayLookup> lookups_; // by field index
  mutable int cachedRow_ = -1;
  mutable TRecord cached_;
};

} // namespace tarvindo
