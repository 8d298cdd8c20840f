// The editors of the property dialogs beyond Qt's own: a number edit with limits, a step and a
// display format (spin and calculator edits), a colour list whose Delete key clears the colour, a
// lookup list of a dataset's rows that stores a key, and the single-line expression editor with its
// ellipsis button. Each tells a change the user made by its own signal, so that showing a row's
// values never counts as an edit.
#pragma once

#include "DataSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include <optional>

class QAction;

namespace tarvindo {

class TDataSetModel;

// A number typed as text, "." or "," as the decimal separator, empty for none. A text that is no
// number, or one outside the limits, is not a value while it is typed; when the editing ends (the
// focus leaves, Return) a number outside the limits is brought to the nearer limit and anything
// else that is no number gives way to the last value again.
class TNumberEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TNumberEdit(QWidget *parent = nullptr);

  void SetLimits(double min, double max);
  double Minimum() const { return min_; }
  double Maximum() const { return max_; }
  // The step of the Up and Down keys, the wheel and the spin buttons.
  void SetStep(double step) { step_ = step; }
  double Step() const { return step_; }
  // The display format in the notation of the table declarations ("#0", "#0.0"): the value is shown
  // and kept with as many decimals as the format has after its ".".
  void SetDisplayFormat(const QString &format);
  // Two small buttons that step the value up and down (a spin edit; without them a calculator edit).
  void SetSpinButtons(bool on);

  // The value: null for an empty text, otherwise a double.
  QVariant Value() const { return value_; }
  // Shows 'v' (null: an empty text) in the display format without telling it as an edit.
  void SetValue(const QVariant &v);
  // One step up (+1) or down (-1) from the value (from the lower limit without one), kept in the
  // limits and told as an edit.
  void StepBy(int steps);

 signals:
  // The user changed the value.
  void ValueEdited();

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void wheelEvent(QWheelEvent *e) override;

 private:
  // 'text' as a number of this edit; nothing when it is no number.
  std::optional<double> Parse(const QString &text) const;
  double Rounded(double v) const;
  QString Shown(const QVariant &v) const;
  void TextEdited(const QString &text);
  void Finished();
  void Take(const QVariant &v);

  double min_;
  double max_;
  double step_ = 1;
  QString format_;
  int decimals_ = -1; // -1: as many as the value has
  QVariant value_;
  QAction *up_ = nullptr;
  QAction *down_ = nullptr;
};

// A colour list: the standard colours by name and "Egyéb…", which opens the colour chooser. The
// value is a colour 0x00BBGGRR, or null for no colour; the Delete key clears it. A value the list
// does not name shows as its number in an item of its own.
class TColorCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit TColorCombo(QWidget *parent = nullptr);

  // Lists the X11 colour names in their order in place of the standard colours (the record
  // editor's list); "Egyéb…" stays.
  void ListX11Names();

  QVariant ColorValue() const { return value_; }
  // Shows 'v' without telling it as an edit.
  void SetColorValue(const QVariant &v);

 signals:
  void ColorEdited();

 protected:
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void Chosen(int index);
  int IndexOfValue(int colour) const;

  QVariant value_;
  int standardCount_ = 0; // the named colours; then the item of another value, then "Egyéb…"
};

// The rows of a dataset listed by one or more of its fields (the first shows in the box, all of
// them in the drop-down list), storing the value of a key field of the row chosen. The choice
// stays on its key when the dataset's rows change.
class TLookupCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit TLookupCombo(QWidget *parent = nullptr);

  // Lists the rows of 'source' (nullptr: none) by 'listFields', keyed on 'keyField'. The dataset
  // must outlive the list or be gone with it.
  void SetSource(TDataSet *source, const QStringList &listFields,
                 const QString &keyField = QStringLiteral("ID"));
  TDataSet *Source() const { return source_; }

  // The key of the row chosen; null without one.
  QVariant KeyValue() const { return key_; }
  // Chooses the row with key 'v' (none when null or not listed) without telling it as an edit.
  void SetKeyValue(const QVariant &v);
  // The row of 'key' in the list; -1 when it is not listed.
  int RowOfKey(const QVariant &key) const;

 signals:
  void KeyEdited();

 private:
  void Reselect();

  QPointer<TDataSet> source_;
  TDataSetModel *model_ = nullptr;
  int keyColumn_ = -1;
  QVariant key_;
  bool reselecting_ = false;
};

// The single-line editor of an expression column: its text, and an ellipsis button which, like a
// double click on the text, asks for the expression builder.
class TExpressionEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TExpressionEdit(QWidget *parent = nullptr);

  QAction *EllipsisAction;

 signals:
  void BuilderRequested();

 protected:
  void mouseDoubleClickEvent(QMouseEvent *e) override;
};

} // namespace tarvindo
