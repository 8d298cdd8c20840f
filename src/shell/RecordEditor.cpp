#include "RecordEditor.h"

#include "DataSet.h"
#include "DialogButtons.h"
#include "ExceptionText.h"
#include "LookupCombo.h"
#include "Schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

QString WithLineBreaks(const QString &text) {
  return QString(text).replace(u'\r', u'\n');
}

bool IsMemo(const TFieldDef &f) {
  return f.type == TFieldType::Memo || f.type == TFieldType::WideMemo;
}

// The text an editor starts with: numbers with "." and up to 15 digits, times to the second.
QString EditText(const TField &field) {
  if (field.IsNull())
    return QString();
  switch (field.DataType()) {
  case TFieldType::Float:
    return QString::number(field.AsFloat(), 'g', 15);
  case TFieldType::DateTime:
    return field.AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  default:
    return field.AsString();
  }
}

QDateTime ParseDateTime(const QString &text) {
  for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy.MM.dd HH:mm:ss",
                             "yyyy.MM.dd HH:mm", "yyyy.MM.dd", "yyyy.MM.dd.", "HH:mm:ss", "HH:mm"}) {
    const QString f = QString::fromLatin1(format);
    if (f.startsWith(QLatin1Char('H'))) {
      const QTime t = QTime::fromString(text, f);
      if (t.isValid())
        return QDateTime(QDate(1899, 12, 30), t);
      continue;
    }
    QDateTime dt = QDateTime::fromString(text, f);
    if (dt.isValid())
      return dt;
  }
  return QDateTime();
}

// The open dataset a key field names for its chooser; nullptr when it names none or none is found.
TDataSet *LookupSource(const TFieldDef &def, const TDataSetFinder &findDataSet) {
  if (!def.IsData() || def.lookupDataSet.isEmpty() || !findDataSet)
    return nullptr;
  TDataSet *source = findDataSet(def.lookupDataSet);
  return source && source->Active() ? source : nullptr;
}

} // namespace

QString FieldLabel(const TFieldDef &field) {
  return field.label.isEmpty() ? field.name : field.label;
}

TTorzsEdit::TTorzsEdit(TDataSet &table, bool newRecord, QWidget *parent, TDataSetFinder findDataSet)
    : QDialog(parent), table(table) {
  setObjectName(QStringLiteral("TorzsEdit"));
  QString tablaName = table.Name();
  tablaName.chop(1);
  setWindowTitle((newRecord ? QStringLiteral("Új ") : QStringLiteral("Egy ")) + tablaName +
                 QStringLiteral(" adat"));
  setModal(true);
  if (newRecord)
    table.Append();
  else
    table.Edit();

  auto *fields = new QWidget;
  auto *form = new QFormLayout(fields);
  for (int i = 0; i < table.FieldCount(); ++i) {
    TField &field = table.Fields(i);
    const TFieldDef &def = field.Def();
    if (!def.IsData() || !def.visible || def.type == TFieldType::AutoInc || def.type == TFieldType::Blob)
      continue;
    QWidget *editor = nullptr;
    if (TDataSet *source = LookupSource(def, findDataSet)) {
      auto *combo = new QComboBox(fields);
      FillLookupCombo(*combo, *source, def.lookupKeyFields, def.lookupResultField, true);
      SelectLookupKey(*combo, field.AsVariant());
      form->addRow(FieldLabel(def), combo);
      editor = combo;
    } else if (def.type == TFieldType::Boolean) {
      auto *check = new QCheckBox(FieldLabel(def), fields);
      check->setChecked(field.AsBoolean());
      form->addRow(QString(), check);
      editor = check;
    } else if (IsMemo(def)) {
      auto *memo = new QPlainTextEdit(EditText(field), fields);
      memo->setTabChangesFocus(true);
      form->addRow(FieldLabel(def), memo);
      editor = memo;
    } else {
      auto *edit = new QLineEdit(EditText(field), fields);
      if (def.IsString())
        edit->setMaxLength(def.StringSize());
      form->addRow(FieldLabel(def), edit);
      editor = edit;
    }
    editor->setObjectName(SanitizeIdentifier(def.name));
    editors.insert(i, editor);
  }
  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setWidget(fields);

  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("Rendben"), TEnterKey::Ok);
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(scroll, 1);
  layout->addLayout(OkCancelRow(okCancel));
  resize(480, qMin(120 + 32 * int(editors.size()), 640));
}

QWidget *TTorzsEdit::Editor(const QString &fieldName) const {
  return findChild<QWidget *>(SanitizeIdentifier(fieldName));
}

bool TTorzsEdit::StoreEditors() {
  for (auto it = editors.cbegin(); it != editors.cend(); ++it) {
    TField &field = table.Fields(it.key());
    const TFieldDef &def = field.Def();
    if (auto *check = qobject_cast<QCheckBox *>(it.value())) {
      field.SetAsBoolean(check->isChecked());
      continue;
    }
    if (auto *combo = qobject_cast<QComboBox *>(it.value())) {
      field.SetValue(SelectedLookupKey(*combo));
      continue;
    }
    const QString text = IsMemo(def) ? qobject_cast<QPlainTextEdit *>(it.value())->toPlainText()
                                     : qobject_cast<QLineEdit *>(it.value())->text();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
      field.Clear();
      continue;
    }
    bool ok = true;
    switch (def.type) {
    case TFieldType::Integer: {
      const int v = trimmed.toInt(&ok);
      if (ok)
        field.SetAsInteger(v);
      break;
    }
    case TFieldType::Float: {
      const double v =
          QLocale::c().toDouble(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
      if (ok)
        field.SetAsFloat(v);
      break;
    }
    case TFieldType::DateTime: {
      const QDateTime v = ParseDateTime(trimmed);
      ok = v.isValid();
      if (ok)
        field.SetAsDateTime(v);
      break;
    }
    default:
      field.SetAsString(text);
      break;
    }
    if (!ok) {
      QMessageBox::warning(this, windowTitle(),
                           FieldLabel(def) + QStringLiteral("\nNem érvényes érték: ") + trimmed);
      it.value()->setFocus();
      return false;
    }
  }
  return true;
}

void TTorzsEdit::done(int result) {
  if (result != QDialog::Accepted) {
    if (table.State() == TDataSetState::Edit || table.State() == TDataSetState::Insert)
      table.Cancel();
    QDialog::done(result);
    return;
  }
  if (!StoreEditors())
    return;
  for (int i = 0; i < table.FieldCount(); ++i) {
    TField &field = table.Fields(i);
    const TFieldDef &def = field.Def();
    if (!def.required || def.type == TFieldType::AutoInc || !field.AsString().trimmed().isEmpty())
      continue;
    QMessageBox::warning(this, windowTitle(),
                         FieldLabel(def) + QStringLiteral("\nNem adott meg egy szükséges adatot!"));
    if (QWidget *editor = Editor(def.name))
      editor->setFocus();
    return;
  }
  try {
    table.Post();
  } catch (...) {
    QMessageBox::warning(
        this, windowTitle(),
        WithLineBreaks(QStringLiteral("Nem sikerült tárolni az adatot.\r\r") + CurrentExceptionText()));
    if (table.State() == TDataSetState::Browse)
      table.Edit();
    return;
  }
  QDialog::done(result);
}

bool TRecordEditorStandIn::TorzsNewRecord(TDataSet &dataSet) {
  TTorzsEdit editor(dataSet, true, parent, findDataSet);
  return editor.exec() == QDialog::Accepted;
}

bool TRecordEditorStandIn::TorzsModRecord(TDataSet &dataSet) {
  TTorzsEdit editor(dataSet, false, parent, findDataSet);
  return editor.exec() == QDialog::Accepted;
}

bool TRecordEditorStandIn::TorzsDelRecord(TDataSet &dataSet) {
  QString question = QStringLiteral("Biztos benne?\rTényleg törölni akarja?\r\r");
  int listed = 0;
  for (int i = 0; i < dataSet.FieldCount() && listed < 5 && question.size() <= 512; ++i) {
    TField &field = dataSet.Fields(i);
    if (!field.Def().visible)
      continue;
    QString value = field.DisplayText();
    if (value.isEmpty())
      continue;
    if (TDataSet *source = LookupSource(field.Def(), findDataSet)) {
      try {
        const QVariant shown =
            source->Lookup(field.Def().lookupKeyFields, {field.AsVariant()}, field.Def().lookupResultField);
        if (!shown.isNull())
          value = shown.toString();
      } catch (const EDatabaseError &) {
        // a lookup that fails leaves the field's own text
      }
    }
    question += FieldLabel(field.Def()) + QStringLiteral(": ") + value + QStringLiteral("\r");
    ++listed;
  }
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Record törlés!"), WithLineBreaks(question),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::No);
  if (box.exec() != QMessageBox::Yes)
    return false;
  if (!dataSet.FindField("Rontott")) {
    dataSet.Delete();
    return true;
  }
  // A void row stays, marked; the dataset comes back on its neighbour.
  dataSet.Edit();
  dataSet.FieldByName("Rontott").SetAsBoolean(true);
  dataSet.Post();
  const int recNo = dataSet.RecNo();
  dataSet.Next();
  if (dataSet.RecNo() == recNo)
    dataSet.Prior();
  const QString keyName = dataSet.Fields(0).FieldName();
  const QVariant key = dataSet.Fields(0).AsVariant();
  dataSet.Close();
  dataSet.Open();
  dataSet.Locate(keyName, key);
  return true;
}

} // namespace tarvindo
