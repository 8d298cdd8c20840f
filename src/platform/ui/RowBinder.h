// Editors bound to the fields of a dataset's current row, as the property dialogs and the PLC
// editor edit a row in place. An editor writes its field at once when the user changes it, and
// only while the row is in edit or insert state; a row only viewed shows its value in the editor
// again. After a write the other editors show the row anew under a loading guard, so that their
// change handlers do not write back. Nothing here posts the row: whoever put it into edit or
// insert state posts or cancels it, so a cancel drops every edit made through the editors.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace tarvindo {

class TColorCombo;
class TDataSet;
class TLookupCombo;
class TNumberEdit;

// An item of a fixed list and the value it stores.
struct TChoice {
  QString Text;
  QVariant Value;
};

class TRowBinder : public QObject {
  Q_OBJECT

 public:
  // Runs after an editor's value went into the row, before the other editors show the row again.
  using TChanged = std::function<void()>;

  explicit TRowBinder(TDataSet &row, QObject *parent = nullptr);
  ~TRowBinder() override;

  TDataSet &Row() const { return row; }
  // The row is in edit or insert state: the editors write into it.
  bool Editing() const;
  // The editors are being shown the row: a change of theirs is no edit.
  bool Loading() const { return loading; }
  // Runs 'body' with the editors' changes not taken as edits (filling their lists).
  void Quietly(const std::function<void()> &body);
  // A change by the user puts a row that is only viewed into edit state first (off by default):
  // for a row the dialog edits in place without the designer holding it.
  void SetAutoEdit(bool on) { autoEdit = on; }

  // A text of a string or memo field, at most as long as a string field holds.
  void BindText(QLineEdit *edit, const QString &field, TChanged changed = {});
  // A whole number from 'min' to 'max'; a text outside them, or no number, is not written.
  void BindInteger(QLineEdit *edit, const QString &field, int min, int max, TChanged changed = {});
  void BindMemo(QPlainTextEdit *memo, const QString &field, TChanged changed = {});
  // A Boolean field.
  void BindCheck(QCheckBox *box, const QString &field, TChanged changed = {});
  // A field holding 'checkedValue' while the box is checked and 'uncheckedValue' while not.
  void BindCheck(QCheckBox *box, const QString &field, const QVariant &checkedValue,
                 const QVariant &uncheckedValue, TChanged changed = {});
  // A fixed list: the combo gets the items; the field holds the value of the item chosen (null for
  // none), and a value no item has shows no item.
  void BindChoice(QComboBox *combo, const QString &field, const std::vector<TChoice> &items,
                  TChanged changed = {});
  // The text of the combo's item (an editable combo keeps a text no item has).
  void BindComboText(QComboBox *combo, const QString &field, TChanged changed = {});
  // A number within the edit's limits, null for an empty text.
  void BindNumber(TNumberEdit *edit, const QString &field, TChanged changed = {});
  // A colour, null when cleared.
  void BindColor(TColorCombo *combo, const QString &field, TChanged changed = {});
  // The key of the row chosen in the lookup list.
  void BindLookup(TLookupCombo *combo, const QString &field, TChanged changed = {});
  // A date and time; an empty field leaves the editor as it was.
  void BindDateTime(QDateTimeEdit *edit, const QString &field, TChanged changed = {});
  // The editor writes no field any more.
  void Unbind(QWidget *editor);

  // The field 'editor' writes; empty when it is not bound.
  QString FieldOf(const QWidget *editor) const;
  // The editors of 'field', in the order they were bound.
  QList<QWidget *> EditorsOf(const QString &field) const;

  // Shows the row's values in every editor but 'except'.
  void Load(const QWidget *except = nullptr);

 signals:
  // The editors show the row (after every Load).
  void Loaded();

 private:
  enum class TKind { Text, Integer, Memo, Check, Choice, ComboText, Number, Color, Lookup, DateTime };
  struct TBinding {
    QWidget *editor;
    QString field;
    TKind kind;
    TChanged changed;
    QVariant on, off; // the values of a check box; null: a Boolean field
    std::vector<QMetaObject::Connection> connections;
  };

  TBinding &Add(QWidget *editor, const QString &field, TKind kind, TChanged changed);
  // Connects 'signal' of the editor to the store of 'b'.
  template <typename Sender, typename Signal> void StoreOn(TBinding &b, Sender *sender, Signal signal);
  void LoadEditor(const TBinding &b);
  // The user changed 'b': its value goes into the row, or back out of it while only viewed.
  void Store(TBinding &b);
  // False when the editor holds no value yet (nothing written).
  bool Write(const TBinding &b);

  TDataSet &row;
  std::vector<std::unique_ptr<TBinding>> bindings;
  bool loading = false;
  bool autoEdit = false;
};

} // namespace tarvindo
