#include "PathEdits.h"

#include "DataSet.h"
#include "MessageBoxes.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace tarvindo {

QString QtFileFilter(const QString &filter) {
  if (filter.trimmed().isEmpty())
    return QString();
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList groups;
  for (int i = 0; i < parts.size(); i += 2) {
    QString text = parts[i].trimmed();
    // "Hangok(*.wav;*.mp3)" names its patterns itself: Qt would read them as the patterns.
    if (text.endsWith(QLatin1Char(')'))) {
      const qsizetype open = text.lastIndexOf(QLatin1Char('('));
      if (open >= 0)
        text = text.left(open).trimmed();
    }
    QStringList patterns;
    if (i + 1 < parts.size())
      for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = p.trimmed();
        if (!pattern.isEmpty())
          patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
      }
    if (patterns.isEmpty())
      patterns << QStringLiteral("*");
    groups << (text.isEmpty() ? QString() : text + QLatin1Char(' ')) + QLatin1Char('(') +
                  patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return groups.join(QStringLiteral(";;"));
}

// --- TDbPathEdit ------------------------------------------------------------------------------------

TDbPathEdit::TDbPathEdit(QWidget *parent) : QWidget(parent) {
  Edit = new QLineEdit(this);
  Edit->setObjectName(QStringLiteral("Edit"));
  Button = new QToolButton(this);
  Button->setObjectName(QStringLiteral("Button"));
  Button->setText(QStringLiteral("..."));
  Button->setFocusPolicy(Qt::NoFocus);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Edit, 1);
  layout->addWidget(Button);
  setFocusProxy(Edit);
  Edit->installEventFilter(this);
  connect(Edit, &QLineEdit::textChanged, this, [this] {
    if (!showing_)
      Change();
  });
  connect(Button, &QToolButton::clicked, this, [this] { ButtonClick(); });
}

void TDbPathEdit::SetDataField(const QString &field) {
  dataField_ = field;
  LinkChanged();
}

void TDbPathEdit::SetDataSource(TDataSet *dataSet) {
  for (const QMetaObject::Connection &c : connections_)
    disconnect(c);
  connections_.clear();
  dataSource_ = dataSet;
  if (dataSet) {
    const auto changed = [this] { LinkChanged(); };
    connections_ << connect(dataSet, &TDataSet::Scrolled, this, changed)
                 << connect(dataSet, &TDataSet::DataChanged, this, changed)
                 << connect(dataSet, &TDataSet::RowChanged, this, changed)
                 // A cancel tells its state before the row is read back.
                 << connect(dataSet, &TDataSet::StateChanged, this, changed, Qt::QueuedConnection);
  }
  LinkChanged();
}

QString TDbPathEdit::Text() const {
  return Edit->text();
}

void TDbPathEdit::SetText(const QString &text) {
  Edit->setText(text);
}

TField *TDbPathEdit::LinkField() const {
  if (!dataSource_ || !dataSource_->Active() || dataField_.isEmpty())
    return nullptr;
  return dataSource_->FindField(dataField_);
}

bool TDbPathEdit::LinkEditing() const {
  return dataSource_ &&
         (dataSource_->State() == TDataSetState::Edit || dataSource_->State() == TDataSetState::Insert);
}

bool TDbPathEdit::EditLink() {
  if (LinkEditing())
    return true;
  try {
    dataSource_->Edit();
  } catch (const EDatabaseError &e) {
    ShowMessageBox(e.Message());
    return false;
  }
  return true;
}

void TDbPathEdit::LinkChanged() {
  if (!FAllowChange)
    return;
  if (TField *field = LinkField())
    DataChange(*field);
}

void TDbPathEdit::ShowText(const QString &text) {
  if (Edit->text() == text)
    return;
  // A row shown is not the user's change: it must not put the row into edit state.
  showing_ = true;
  Edit->setText(text);
  showing_ = false;
}

void TDbPathEdit::WriteField(TField &field, const QString &text) {
  try {
    field.SetAsString(text);
  } catch (const EDatabaseError &e) {
    FAllowChange = true;
    ShowText(field.AsString());
    ShowMessageBox(e.Message());
  }
}

bool TDbPathEdit::eventFilter(QObject *watched, QEvent *e) {
  if (watched == Edit && e->type() == QEvent::FocusOut)
    Exit();
  return QWidget::eventFilter(watched, e);
}

void TDbPathEdit::Exit() {
  // What the edit shows goes into the row; a row that cannot take it keeps the focus here.
  TField *field = LinkField();
  if (!field || !LinkEditing() || field->AsString() == Edit->text())
    return;
  FAllowChange = false;
  bool ok = true;
  try {
    field->SetAsString(Edit->text());
  } catch (const EDatabaseError &) {
    ok = false;
  }
  FAllowChange = true;
  if (!ok)
    Edit->setFocus();
}

// --- TDbDirectoryEdit -------------------------------------------------------------------------------

TDbDirectoryEdit::TDbDirectoryEdit(QWidget *parent) : TDbPathEdit(parent) {
  ChooseDirectory = [this](const QString &start) {
    return QFileDialog::getExistingDirectory(this, QString(), start);
  };
}

void TDbDirectoryEdit::DataChange(TField &field) {
  ShowText(field.AsString());
  initialDir_ = field.AsString();
}

void TDbDirectoryEdit::Change() {
  FAllowChange = false;
  if (TField *field = LinkField()) {
    if (EditLink())
      WriteField(*field, Text());
  }
  FAllowChange = true;
}

void TDbDirectoryEdit::ButtonClick() {
  const QString chosen =
      ChooseDirectory ? ChooseDirectory(initialDir_.isEmpty() ? Text() : initialDir_) : QString();
  if (!chosen.isEmpty())
    SetText(chosen);
}

// --- TDbFilenameEdit --------------------------------------------------------------------------------

TDbFilenameEdit::TDbFilenameEdit(QWidget *parent) : TDbPathEdit(parent) {
  ChooseFile = [this](const QString &current, const QString &qtFilter) {
    QFileDialog d(this, QString(), current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                  qtFilter);
    d.setFileMode(QFileDialog::ExistingFile);
    if (!current.isEmpty())
      d.selectFile(QFileInfo(current).fileName());
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first()
                                                                         : QString();
  };
}

void TDbFilenameEdit::DataChange(TField &field) {
  ShowText(field.AsString());
}

void TDbFilenameEdit::Change() {
  FAllowChange = false;
  TField *field = LinkField();
  // Picking the name the field holds leaves the row as it is.
  if (field && field->AsString() != FileName() && EditLink())
    WriteField(*field, FileName());
  FAllowChange = true;
}

void TDbFilenameEdit::ButtonClick() {
  const QString chosen = ChooseFile ? ChooseFile(FileName(), QtFileFilter(filter_)) : QString();
  if (!chosen.isEmpty())
    SetText(chosen);
}

} // namespace tarvindo
