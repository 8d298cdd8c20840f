// The dataset layer the whole program is written against: field definitions that double as
// table schemas, and TDataSet, a dataset with a current record, edit states, filters, sort
// orders, lookups, master/detail links and single-handler events. Back ends: MemTable.h
// (memory) and SqlDataSet.h (Qt SQL).
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarvindo {

enum class TFieldType {
  String,
  WideString,
  Integer,
  AutoInc,
  Boolean,
  Float,
  DateTime,
  Memo,
  WideMemo,
  Blob
};
enum class TFieldKind { Data, Calculated, Lookup };

// One persistent field. Strings without a size hold 20 characters.
struct TFieldDef {
  QString name;
  TFieldType type = TFieldType::String;
  int size = 0;
  TFieldKind kind = TFieldKind::Data;
  bool required = false;
  // False for a field the user is not shown: the record editor builds no editor for it and leaves
  // it out of its delete question.
  bool visible = true;
  QString label;
  QString displayFormat;
  // Characters the record editor makes room for; 0: the size of a string, 10 for other types.
  int displayWidth = 0;
  // What an editor makes of the value: an integer with 2 holds a colour; a date-time with 1 holds
  // date and time, with 2 a time of day (0: a date); other integers than 0 and 2 get a plain edit.
  int tag = 0;
  // Lookup fields: 'keyFields' of this dataset matched against 'lookupKeyFields' of the dataset
  // named 'lookupDataSet' (bound at run time with TDataSet::SetLookupDataSet); shows 'lookupResultField'.
  // A data field with a 'lookupDataSet' holds a key of that dataset ('lookupKeyFields'): the record
  // editor offers it as a chooser of the rows' 'lookupResultField'. On a string field without a
  // 'lookupDataSet', 'lookupKeyFields' "FileName" marks a file path (its file filter, in the
  // "Text|*.a;*.b" form, in 'lookupResultField') and "Directory" a folder path.
  QString lookupDataSet;
  QString keyFields;
  QString lookupKeyFields;
  QString lookupResultField;

  // A data field of 'type'; 'size' is the length of a string field.
  static TFieldDef Make(const QString &name, TFieldType type, int size = 0, bool required = false) {
    TFieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    f.required = required;
    return f;
  }

  bool IsData() const { return kind == TFieldKind::Data; }
  bool IsString() const { return type == TFieldType::String || type == TFieldType::WideString; }
  int StringSize() const { return size > 0 ? size : 20; }
  int DisplayWidth() const { return displayWidth > 0 ? displayWidth : IsString() ? StringSize() : 10; }
};

// An ordered field list; the first field is the key. 'indexes' lists extra (non-unique) indexes
// the schema machinery creates with the table, each a list of field names.
struct TTableDef {
  QString name;
  QVector<TFieldDef> fields;
  QVector<QStringList> indexes;
  // An auto-increment key that counts on from the largest key in the table, without a counter of
  // its own (SQLite: INTEGER PRIMARY KEY without AUTOINCREMENT, whose counter every insert looks up
  // among the counters of all tables). The ids of deleted newest rows come back, so only for
  // tables whose ids no row refers to and whose newest rows are not deleted.
  bool keyFromLargest = false;

  int IndexOf(const QString &fieldName) const; // case-insensitive; -1 when absent
  const TFieldDef *Find(const QString &fieldName) const;
  const TFieldDef &Key() const { return fields.front(); }
};

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const QString &message, QString nativeCode = QString())
      : std::runtime_error(message.toStdString()), message_(message), nativeCode_(std::move(nativeCode)) {}
  const QString &Message() const { return message_; }
  // The database's own code of the failure (QSqlError::nativeErrorCode: SQLite's extended result
  // code, PostgreSQL's SQLSTATE); empty when the failure did not come from the database.
  const QString &NativeCode() const { return nativeCode_; }

 private:
  QString message_;
  QString nativeCode_;
};

// An update or delete found no row with the record's key: another computer deleted the row (or
// changed its key) since it was read. Post-error handlers recognise the condition by this class.
class ERowChanged : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// Raised by Post when an OnPostError handler answers daAbort: a silent stop.
class EAbort : public EDatabaseError {
 public:
  EAbort() : EDatabaseError(QStringLiteral("Operation aborted")) {}
};

enum class TDataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class TDataAction { Fail, Abort, Retry };
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

using TRecord = QVector<QVariant>;

class TDataSet;

// A field of an open dataset: typed access to the current record's value.
class TField {
 public:
  TField(TDataSet *owner, int index) : owner_(owner), index_(index) {}
  const TFieldDef &Def() const;
  const QString &FieldName() const { return Def().name; }
  TFieldKind FieldKind() const { return Def().kind; }
  TFieldType DataType() const { return Def().type; }
  int Index() const { return index_; }

  bool IsNull() const;
  QVariant AsVariant() const; // typed value (QDateTime, bool, int, double, QString, QByteArray) or null
  QString AsString() const;
  int AsInteger() const;
  qint64 AsLargeInt() const;
  double AsFloat() const;
  bool AsBoolean() const;
  QDateTime AsDateTime() const;
  QByteArray AsBytes() const;
  // Text for display: the display format applied to numbers and date-times.
  QString DisplayText() const;

  // Setters need the dataset in edit or insert state (or computing calculated fields).
  void SetValue(const QVariant &v);
  void SetAsString(const QString &v) { SetValue(v); }
  void SetAsInteger(int v) { SetValue(v); }
  void SetAsLargeInt(qint64 v) { SetValue(v); }
  void SetAsFloat(double v) { SetValue(v); }
  void SetAsBoolean(bool v) { SetValue(v); }
  void SetAsDateTime(const QDateTime &v) { SetValue(v); }
  void Clear() { SetValue(QVariant()); }

 private:
  TDataSet *owner_;
  int index_;
};

// Values and their order (DataValues.cpp).
// Converts a stored value (as a database returns it) to the field type's value.
QVariant NormalizeValue(TFieldType type, const QVariant &v);
// Orders two values of one field: null first, numbers numerically, texts by code point
// (case-insensitive when asked: folded as CaseFold.h folds them), date-times chronologically.
int CompareValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false);

// The condition tree of a text filter (DataFilter.h).
struct TFilterNode;

class TDataSet : public QObject {
  Q_OBJECT

 public:
  using TNotify = std::function<void(TDataSet &)>;
  using TPostError = std::function<void(TDataSet &, const EDatabaseError &, TDataAction &)>;

  explicit TDataSet(TTableDef def, QObject *parent = nullptr);
  ~TDataSet() override;

  const TTableDef &TableDef() const { return def_; }
  // Replaces the field list; only while closed.
  void SetTableDef(TTableDef def);
  // The component name ("SettingsT"); used in messages.
  QString Name() const { return objectName(); }
  void SetName(const QString &name) { setObjectName(name); }

  // Life cycle
  void Open();
  void Close();
  bool Active() const { return state_ != TDataSetState::Inactive; }
  void SetActive(bool on) { on ? Open() : Close(); }
  void Refresh();
  TDataSetState State() const { return state_; }

  // Navigation
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty();
  int RecordCount();
  int RecNo() const { return pos_; } // position among the source rows, -1 without a record
  bool Locate(const QString &keyFields, const QVariantList &values, int options = 0);
  bool Locate(const QString &keyField, const QVariant &value, int options = 0) {
    return Locate(keyField, QVariantList{value}, options);
  }
  // The value of 'resultField' of the first row matching, without moving; null when none.
  QVariant Lookup(const QString &keyFields, const QVariantList &values, const QString &resultField);

  // Fields
  // Names match without regard to case; none of the forms allocates.
  TField &FieldByName(QStringView name);
  TField &FieldByName(const QString &name) { return FieldByName(QStringView(name)); }
  TField &FieldByName(const char *name);
  TField *FindField(QStringView name);
  TField *FindField(const QString &name) { return FindField(QStringView(name)); }
  TField *FindField(const char *name);
  TField &Fields(int i) { return *fields_[i]; }
  int FieldCount() const { return int(fields_.size()); }
  QVariant FieldValue(int i) const; // typed value of the current record (lookups resolved)

  // Editing
  void Append();
  void Insert() { Append(); }
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode(); // posts a pending edit

  // Filters: a text filter and/or a predicate; both apply while Filtered is on.
  void SetFilter(const QString &text);
  QString Filter() const { return filterText_; }
  void SetFilterPredicate(std::function<bool(TDataSet &)> pred);
  void SetFiltered(bool on);
  bool Filtered() const { return filtered_; }

  // Sort order: "Field1;Field2 DESC" (names separated by ';', each optionally DESC/ASC).
  void SetIndexFieldNames(const QString &fields);
  QString IndexFieldNames() const { return sortText_; }

  // Master/detail: rows whose 'detailFields' equal the master's current 'masterFields'.
  void SetMasterSource(TDataSet *master, const QString &masterFields, const QString &detailFields);
  TDataSet *MasterSource() const { return master_; }

  // A lookup field's source dataset.
  void SetLookupDataSet(const QString &fieldName, TDataSet *source);

  // Batch mode: notifications to grids and details wait until the last EnableControls.
  void DisableControls() { ++disableCount_; }
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Events (single handlers)
  TNotify BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeDelete, AfterDelete,
      BeforeCancel, AfterCancel, AfterScroll, AfterOpen, BeforeClose, AfterClose, OnNewRecord, OnCalcFields;
  TPostError OnPostError;

  // A field's text as grids show it ('display') or offer it for editing, from the record 'rec' of
  // this dataset; replaces the field's own text where a handler is set.
  using TGetText = std::function<QString(TDataSet &, const TRecord &rec, bool display)>;
  // Sets (or, with an empty handler, removes) the text handler of the field 'fieldName'.
  void SetOnGetText(const QString &fieldName, TGetText handler);
  // The text handler of the field at 'field', or nullptr.
  const TGetText *OnGetText(int field) const;
  // A field's change handler: called after a data field of the record being edited or inserted
  // took a value different from the one it had; what it throws reaches the setter's caller, with
  // the value already set.
  using TFieldChange = std::function<void(TDataSet &)>;
  // Sets (or, with an empty handler, removes) the change handler of the field 'fieldName'.
  void SetOnChange(const QString &fieldName, TFieldChange handler);

  // For views: rows as they pass the filters, with calculated and lookup fields filled in.
  int VisibleRowCount();
  bool VisibleRow(int row, TRecord &out);
  int VisibleRowOfCurrent(); // -1 when no record
  void MoveToVisibleRow(int row);

 signals:
  void DataChanged();         // rows or their order changed: views reload
  void RowChanged(int recNo); // one row's values changed in place
  void Scrolled();            // the current record moved
  void StateChanged();

 protected:
  // Back-end interface. Rows are addressed by position in the back end's order; back ends
  // that apply the master link and text filter themselves return true from FiltersAtSource.
  virtual void DoOpen() = 0;
  virtual void DoClose() = 0;
  virtual void DoRefresh() { DoClose(), DoOpen(); }
  virtual const TRecord *RowAt(int pos) = 0; // nullptr past the end
  virtual int SourceRowCount() = 0;
  virtual bool FiltersAtSource() const { return false; }
  // Stores a new row; returns its position.
  virtual int DoInsertRecord(TRecord &rec) = 0;
  // Writes changed values of the row at 'pos'; returns its (possibly new) position.
  virtual int DoUpdateRecord(int pos, const TRecord &old, TRecord &rec) = 0;
  virtual void DoDeleteRecord(int pos, const TRecord &rec) = 0;
  // Position of the first row (in order, at or after 'from') whose fields equal 'values'; -1 when none.
  // The default walks the rows.
  virtual int DoLocate(const QVector<int> &fields, const QVariantList &values, int options, int from);
  // Called when the sort order, master values or text filter change while open.
  virtual void SourceChanged() { DoRefresh(); }

  bool Accept(const TRecord &rec);
  bool HasClientFilter() const;
  bool MatchValues(const TRecord &rec, const QVector<int> &fields, const QVariantList &values,
                   int options) const;
  QVector<int> FieldIndexes(const QString &names) const; // throws on an unknown name
  void NotifyDataChanged();
  void NotifyRowChanged(int pos);
  void InvalidateVisible() { visible_.reset(); }

  struct TSortKey {
    int field;
    bool descending;
  };
  QVector<TSortKey> sort_;
  QVector<int> masterFieldsOfDetail_; // detail field indexes
  QVariantList masterValues_;         // current master values (null list when no master row)
  bool masterActive_ = false;
  std::unique_ptr<TFilterNode> filterTree_;
  bool filterTreeActive() const { return filtered_ && filterTree_ != nullptr; }

 private:
  friend class TField;
  void SetState(TDataSetState s);
  void LoadCurrent(int pos); // pos -1: no record
  void ComputeCalcFields(TRecord &rec);
  void ResolveLookups(TRecord &rec);
  void AfterScrollNotify();
  void MasterScrolled();
  void ReadMasterValues();
  void CheckActive() const;
  void BuildFieldObjects();
  int ScanForward(int from);
  int ScanBackward(int from);

  TTableDef def_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<int> nameSlots_; // open-addressing table of field indexes by case-folded name hash
  // Names passed as literals come back at the same address: a small cache by address, each hit
  // confirmed by comparing the text.
  struct TNameCacheEntry {
    const char *name = nullptr;
    int field = -1;
  };
  std::array<TNameCacheEntry, 127> nameCache_{};
  std::vector<QByteArray> namesUtf8_;
  template <typename Ch> int FindFieldIndex(const Ch *chars, qsizetype n) const;
  const QVariant &RawValue(int i) const { return calcTarget_ ? (*calcTarget_)[i] : current_[i]; }
  TDataSetState state_ = TDataSetState::Inactive;
  TRecord current_;
  // The typed value of each field of the current record as read last, valid while its mark equals
  // the serial of the current record, which every change of that record moves on.
  mutable TRecord typed_;
  mutable std::vector<quint64> typedAt_;
  quint64 currentSerial_ = 0;
  void CurrentChanged() { ++currentSerial_; }
  TRecord old_;
  int pos_ = -1;
  bool eof_ = true;
  bool bof_ = true;
  QString filterText_;
  std::function<bool(TDataSet &)> predicate_;
  bool filtered_ = false;
  QString sortText_;
  TDataSet *master_ = nullptr;
  QVector<int> masterFieldsOfMaster_;
  QMetaObject::Connection masterConn_;
  QMetaObject::Connection masterDataConn_;
  QHash<int, TDataSet *> lookupSources_;
  QHash<int, TGetText> getText_;      // by field index
  QHash<int, TFieldChange> onChange_; // by field index
  bool hasCalc_ = false;
  bool hasLookup_ = false;
  int disableCount_ = 0;
  bool pendingData_ = false;
  bool pendingScroll_ = false;
  std::optional<std::vector<int>> visible_; // visible row -> position, when client filters apply
  TRecord *calcTarget_ = nullptr;
  QString locateFieldsText_;
  QVector<int> locateFields_;
};

// Posts the row being edited; a post that fails is cancelled, so that the table is left browsable
// (the next move would post it again and fail again), and the failure goes on to the caller.
void PostOrCancel(TDataSet &table);

} // namespace tarvindo
