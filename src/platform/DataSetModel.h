// Shows any dataset in a grid: one row per record that passes the dataset's filters, one column
// per field, and while a record is being inserted one row more for it at the end. Edits go through
// the dataset (Edit, field setter, Post), so its events run.
#pragma once

#include "DataSet.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

namespace tarvindo {

class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TDataSetModel(TDataSet *dataSet, QObject *parent = nullptr);

  TDataSet *DataSet() const { return dataSet_; }
  // Shows only these fields, in this order (names); empty shows every field. Names the dataset does
  // not have yet (a query before its first open) are looked for again at each reload.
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
  // The column 'column' shows looked-up values in place of its field's own.
  bool HasDisplayLookup(int column) const { return lookups_.contains(FieldOfColumn(column)); }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

 signals:
  // An edit the dataset refused (its message, for the view to show).
  void EditFailed(const QString &message);

 protected:
  // The record shown in 'row' (the one being inserted in its row); nullptr past the end.
  const TRecord *Row(int row) const;

 private:
  void Reload();
  void HandleStateChanged();
  // The insert began: its row is announced at the end.
  void ShowInsertRow();
  // After the post of an inserted record: its row goes to the record's place in the dataset's
  // order. False when the rows no longer match the ones shown (a reset is due).
  bool SettlePostedRow();
  // Counts the rows anew, within a reset.
  void Recount();
  // The columns of the names set, against the dataset's present field list, within a reset.
  void ResolveColumns();
  void TrackCurrentKey();
  // The stored values of the record current when the insert began, by its key.
  void KeepHiddenRow();

  QPointer<TDataSet> dataSet_;
  // The rows announced to views: a count that changes only with its signals.
  int rows_ = 0;
  // The row of the record being inserted (the last), or -1. While 'posted_', the row of the record
  // just posted, until the dataset's change notice places it.
  int insertRow_ = -1;
  bool posted_ = false;
  // While a record is inserted, the dataset shows its new values at the position of the record
  // that was current before; that record's stored values are shown from here instead. They are
  // found by the key of the current record, which is followed as the current record moves (its
  // calculated and lookup fields stay empty meanwhile).
  int hiddenRow_ = -1;
  TRecord hidden_;
  int currentKeyRow_ = -1;
  QVariant currentKey_;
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

// One list row per row of a dataset's grid model (cards of a record each): follows its resets and
// the rows it inserts, removes and moves; a changed row is a changed list row. Takes the grid model
// as its child when it has no parent.
class TDataSetRowsList : public QAbstractListModel {
  Q_OBJECT

 public:
  TDataSetRowsList(TDataSetModel *rows, QObject *parent = nullptr);

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;

 private:
  TDataSetModel *rows_;
};

} // namespace tarvindo
