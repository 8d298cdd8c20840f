#include "NyugtazasFeltetel.h"

#include "AlarmHosts.h"
#include "DataSet.h"
#include "MessageBoxes.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace tarvindo {

namespace {

const QString kField = QStringLiteral("AcknoledgeEvent");

bool Editing(const TDataSet &t) {
  return t.State() == TDataSetState::Edit || t.State() == TDataSetState::Insert;
}

} // namespace

TNyugtazasFeltetel::TNyugtazasFeltetel(TDataSet &settings, IAlarmExpressions &host, QWidget *parent)
    : QWidget(parent), settings(&settings), host(host), edit(new QLineEdit(this)),
      button(new QToolButton(this)) {
  setObjectName(QStringLiteral("NyugtazasFeltetel"));
  edit->setObjectName(QStringLiteral("NyugtazasFeltetelEdit"));
  edit->setMaxLength(200);
  edit->installEventFilter(this);
  button->setObjectName(QStringLiteral("NyugtazasFeltetelBtn"));
  button->setText(QStringLiteral("..."));
  auto *label = new QLabel(QStringLiteral("Nyugtázás feltétel:"), this);
  label->setBuddy(edit);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  layout->addWidget(edit, 1);
  layout->addWidget(button);
  connect(button, &QToolButton::clicked, this, &TNyugtazasFeltetel::EditExpression);
  connect(edit, &QLineEdit::textEdited, this, &TNyugtazasFeltetel::Typed);
  connect(edit, &QLineEdit::editingFinished, this, [this] {
    if (typed)
      Save();
  });
  connect(&settings, &TDataSet::DataChanged, this, &TNyugtazasFeltetel::Refresh);
  connect(&settings, &TDataSet::Scrolled, this, &TNyugtazasFeltetel::Refresh);
  Refresh();
}

bool TNyugtazasFeltetel::eventFilter(QObject *watched, QEvent *e) {
  if (watched == edit && e->type() == QEvent::MouseButtonDblClick) {
    EditExpression();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void TNyugtazasFeltetel::Refresh() {
  if (!settings || refreshing)
    return;
  refreshing = true;
  const bool hasRow = settings->Active() && !settings->IsEmpty();
  const QString text = hasRow ? settings->FieldByName(kField).AsString() : QString();
  if (edit->text() != text)
    edit->setText(text);
  edit->setEnabled(hasRow);
  button->setEnabled(hasRow);
  refreshing = false;
}

void TNyugtazasFeltetel::Typed(const QString &text) {
  if (!settings || !settings->Active() || settings->IsEmpty())
    return;
  if (!Editing(*settings))
    settings->Edit();
  settings->FieldByName(kField).SetAsString(text);
  typed = true;
}

void TNyugtazasFeltetel::EditExpression() {
  if (!settings || !settings->Active() || settings->IsEmpty())
    return;
  host.EditFieldExpression(*settings, kField);
  Save();
  Refresh();
}

void TNyugtazasFeltetel::Save() {
  typed = false;
  if (!settings || !Editing(*settings))
    return;
  try {
    settings->Post();
  } catch (const EDatabaseError &e) {
    settings->Cancel();
    Refresh();
    ShowMessageBox(QStringLiteral("A nyugtázás feltétel nem menthető. ") + e.Message());
  }
}

} // namespace tarvindo
