#include "RowBinder.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace tarvindo {

TRowBinder::TRowBinder(TDataSet &row, QObject *parent) : QObject(parent), row(row) {}

TRowBinder::~TRowBinder() {
  for (const auto &b : bindings)
    for (const QMetaObject::Connection &c : b->connections)
      disconnect(c);
}

bool TRowBinder::Editing() const {
  return row.State() == TDataSetState::Edit || row.State() == TDataSetState::Insert;
}

void TRowBinder::Quietly(const std::function<void()> &body) {
  const bool was = loading;
  loading = true;
  try {
    body();
  } catch (...) {
    loading = was;
    throw;
  }
  loading = was;
}

TRowBinder::TBinding &TRowBinder::Add(QWidget *editor, const QString &field, TKind kind, TChanged changed) {
  bindings.push_back(
      std::make_unique<TBinding>(TBinding{editor, field, kind, std::move(changed), {}, {}, {}}));
  return *bindings.back();
}

template <typename Sender, typename Signal>
void TRowBinder::StoreOn(TBinding &b, Sender *sender, Signal signal) {
  TBinding *binding = &b;
  b.connections.push_back(connect(sender, signal, this, [this, binding] {
    if (!loading)
      Store(*binding);
  }));
}

void TRowBinder::BindText(QLineEdit *edit, const QString &field, TChanged changed) {
  TBinding &b = Add(edit, field, TKind::Text, std::move(changed));
  if (const TFieldDef *d = row.TableDef().Find(field); d && d->IsString())
    edit->setMaxLength(d->StringSize());
  StoreOn(b, edit, &QLineEdit::textEdited);
}

void TRowBinder::BindInteger(QLineEdit *edit, const QString &field, int min, int max, TChanged changed) {
  TBinding &b = Add(edit, field, TKind::Integer, std::move(changed));
  edit->setValidator(new QIntValidator(min, max, edit));
  StoreOn(b, edit, &QLineEdit::textEdited);
}

void TRowBinder::BindMemo(QPlainTextEdit *memo, const QString &field, TChanged changed) {
  TBinding &b = Add(memo, field, TKind::Memo, std::move(changed));
  StoreOn(b, memo, &QPlainTextEdit::textChanged);
}

void TRowBinder::BindCheck(QCheckBox *box, const QString &field, TChanged changed) {
  TBinding &b = Add(box, field, TKind::Check, std::move(changed));
  StoreOn(b, box, &QCheckBox::toggled);
}

void TRowBinder::BindCheck(QCheckBox *box, const QString &field, const QVariant &checkedValue,
                           const QVariant &uncheckedValue, TChanged changed) {
  TBinding &b = Add(box, field, TKind::Check, std::move(changed));
  b.on = checkedValue;
  b.off = uncheckedValue;
  StoreOn(b, box, &QCheckBox::toggled);
}

void TRowBinder::BindChoice(QComboBox *combo, const QString &field, const std::vector<TChoice> &items,
                            TChanged changed) {
  Quietly([&] {
    combo->clear();
    for (const TChoice &c : items)
      combo->addItem(c.Text, c.Value);
    combo->setCurrentIndex(-1);
  });
  TBinding &b = Add(combo, field, TKind::Choice, std::move(changed));
  StoreOn(b, combo, &QComboBox::currentIndexChanged);
}

void TRowBinder::BindComboText(QComboBox *combo, const QString &field, TChanged changed) {
  TBinding &b = Add(combo, field, TKind::ComboText, std::move(changed));
  if (combo->isEditable())
    StoreOn(b, combo, &QComboBox::currentTextChanged);
  else
    StoreOn(b, combo, &QComboBox::currentIndexChanged);
}

void TRowBinder::BindNumber(TNumberEdit *edit, const QString &field, TChanged changed) {
  TBinding &b = Add(edit, field, TKind::Number, std::move(changed));
  StoreOn(b, edit, &TNumberEdit::ValueEdited);
}

void TRowBinder::BindColor(TColorCombo *combo, const QString &field, TChanged changed) {
  TBinding &b = Add(combo, field, TKind::Color, std::move(changed));
  StoreOn(b, combo, &TColorCombo::ColorEdited);
}

void TRowBinder::BindLookup(TLookupCombo *combo, const QString &field, TChanged changed) {
  TBinding &b = Add(combo, field, TKind::Lookup, std::move(changed));
  StoreOn(b, combo, &TLookupCombo::KeyEdited);
}

void TRowBinder::BindDateTime(QDateTimeEdit *edit, const QString &field, TChanged changed) {
  TBinding &b = Add(edit, field, TKind::DateTime, std::move(changed));
  StoreOn(b, edit, &QDateTimeEdit::dateTimeChanged);
}

void TRowBinder::Unbind(QWidget *editor) {
  for (auto it = bindings.begin(); it != bindings.end();) {
    if ((*it)->editor == editor) {
      for (const QMetaObject::Connection &c : (*it)->connections)
        disconnect(c);
      it = bindings.erase(it);
    } else {
      ++it;
    }
  }
}

QString TRowBinder::FieldOf(const QWidget *editor) const {
  for (const auto &b : bindings)
    if (b->editor == editor)
      return b->field;
  return QString();
}

QList<QWidget *> TRowBinder::EditorsOf(const QString &field) const {
  QList<QWidget *> editors;
  for (const auto &b : bindings)
    if (b->field.compare(field, Qt::CaseInsensitive) == 0)
      editors.append(b->editor);
  return editors;
}

void TRowBinder::Load(const QWidget *except) {
  Quietly([&] {
    // By index: a change handler may bind another editor meanwhile.
    for (std::size_t i = 0; i < bindings.size(); ++i)
      if (bindings[i]->editor != except)
        LoadEditor(*bindings[i]);
  });
  emit Loaded();
}

void TRowBinder::LoadEditor(const TBinding &b) {
  if (!row.Active() || (!Editing() && row.IsEmpty()))
    return;
  const TField *f = row.FindField(b.field);
  if (!f)
    return;
  switch (b.kind) {
  case TKind::Text:
  case TKind::Integer: {
    auto *e = static_cast<QLineEdit *>(b.editor);
    if (e->text() != f->AsString())
      e->setText(f->AsString());
    break;
  }
  case TKind::Memo: {
    auto *m = static_cast<QPlainTextEdit *>(b.editor);
    if (m->toPlainText() != f->AsString())
      m->setPlainText(f->AsString());
    break;
  }
  case TKind::Check: {
    auto *box = static_cast<QCheckBox *>(b.editor);
    box->setChecked(b.on.isNull() ? f->AsBoolean() : CompareValues(f->AsVariant(), b.on) == 0);
    break;
  }
  case TKind::Choice: {
    auto *combo = static_cast<QComboBox *>(b.editor);
    int at = -1;
    if (!f->IsNull())
      for (int i = 0; i < combo->count() && at < 0; ++i)
        if (CompareValues(combo->itemData(i), f->AsVariant()) == 0)
          at = i;
    combo->setCurrentIndex(at);
    break;
  }
  case TKind::ComboText: {
    auto *combo = static_cast<QComboBox *>(b.editor);
    const int at = combo->findText(f->AsString());
    combo->setCurrentIndex(at);
    // A text no item has (a port not present on this computer) is kept as written.
    if (at < 0 && combo->isEditable())
      combo->setCurrentText(f->AsString());
    break;
  }
  case TKind::Number:
    static_cast<TNumberEdit *>(b.editor)->SetValue(f->AsVariant());
    break;
  case TKind::Color:
    static_cast<TColorCombo *>(b.editor)->SetColorValue(f->AsVariant());
    break;
  case TKind::Lookup:
    static_cast<TLookupCombo *>(b.editor)->SetKeyValue(f->AsVariant());
    break;
  case TKind::DateTime:
    if (auto *e = static_cast<QDateTimeEdit *>(b.editor); !f->IsNull() && e->dateTime() != f->AsDateTime())
      e->setDateTime(f->AsDateTime());
    break;
  }
}

void TRowBinder::Store(TBinding &b) {
  if (!Editing() && autoEdit && row.Active() && !row.IsEmpty()) {
    try {
      row.Edit();
    } catch (const EDatabaseError &e) {
      Quietly([&] { LoadEditor(b); });
      ShowMessageBox(e.Message());
      return;
    }
  }
  if (!Editing()) {
    // Only viewed: the editor shows the row again.
    Quietly([&] { LoadEditor(b); });
    return;
  }
  try {
    if (!Write(b))
      return;
  } catch (const EDatabaseError &e) {
    Quietly([&] { LoadEditor(b); });
    ShowMessageBox(e.Message());
    return;
  }
  if (b.changed)
    b.changed();
  Load(b.editor);
}

bool TRowBinder::Write(const TBinding &b) {
  TField &f = row.FieldByName(b.field);
  switch (b.kind) {
  case TKind::Text:
    f.SetAsString(static_cast<QLineEdit *>(b.editor)->text());
    break;
  case TKind::Integer: {
    auto *e = static_cast<QLineEdit *>(b.editor);
    if (e->text().isEmpty())
      f.Clear();
    else if (e->hasAcceptableInput())
      f.SetAsInteger(e->text().toInt());
    else
      return false; // not a value yet
    break;
  }
  case TKind::Memo:
    f.SetAsString(static_cast<QPlainTextEdit *>(b.editor)->toPlainText());
    break;
  case TKind::Check: {
    const bool checked = static_cast<QCheckBox *>(b.editor)->isChecked();
    if (b.on.isNull())
      f.SetAsBoolean(checked);
    else
      f.SetValue(checked ? b.on : b.off);
    break;
  }
  case TKind::Choice:
    f.SetValue(static_cast<QComboBox *>(b.editor)->currentData());
    break;
  case TKind::ComboText:
    f.SetAsString(static_cast<QComboBox *>(b.editor)->currentText());
    break;
  case TKind::Number: {
    const QVariant v = static_cast<TNumberEdit *>(b.editor)->Value();
    if (v.isNull())
      f.Clear();
    else if (f.DataType() == TFieldType::Integer)
      f.SetAsInteger(int(std::nearbyint(v.toDouble())));
    else
      f.SetAsFloat(v.toDouble());
    break;
  }
  case TKind::Color:
    f.SetValue(static_cast<TColorCombo *>(b.editor)->ColorValue());
    break;
  case TKind::Lookup:
    f.SetValue(static_cast<TLookupCombo *>(b.editor)->KeyValue());
    break;
  case TKind::DateTime:
    f.SetAsDateTime(static_cast<QDateTimeEdit *>(b.editor)->dateTime());
    break;
  }
  return true;
}

} // namespace tarvindo
