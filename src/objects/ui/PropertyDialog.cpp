/*
 * Carries a property dialog from showing to closing. showEvent loads the row into the editors
 * before the derived dialog's FormShow runs; done flushes the focused editor, then on OK lets the
 * dialog refuse, offers new variables and writes the unbound columns, and last saves the
 * placement. Whatever changes the row behind the editors (expression builder, hint editor, schema
 * button) ends in binder->Load, without which they would go on showing the old values.
 */
#include "PropertyDialog.h"

#include "CalcItem.h"
#include "DataEditors.h"
#include "DialogButtons.h"
#include "Dm.h"
#include "ExpressionCheck.h"
#include "FormPlacement.h"
#include "HintEditForm.h"
#include "MessageBoxes.h"
#include "PolygonPoints.h"
#include "RowBinder.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWhatsThis>

namespace tarvindo {

TPropertyDialog::TPropertyDialog(TDm &dm, IPropertyDialogHost &host, const QString &section,
                                 const QString &helpKeyword, bool keepSize, QWidget *parent)
    : QDialog(parent), ControlsT(dm.DataSet(QStringLiteral("ControlsT"))), dm(dm), host(host),
      binder(new TRowBinder(ControlsT, this)), helpKeyword(helpKeyword), section(section),
      keepSize(keepSize) {
  setWindowFlag(Qt::WindowContextHelpButtonHint);
  Help = [this](const QString &keyword) { this->host.HH(keyword); };
  const TOkCancelButtons okCancel = NewOkCancelButtons(this, QStringLiteral("OKÉ"), TEnterKey::NoButton);
  OkBtn = okCancel.Ok;
  CancelBtn = okCancel.Cancel;
}

TPropertyDialog::~TPropertyDialog() = default;

QWidget *TPropertyDialog::ButtonRow() {
  auto *row = new QWidget(this);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch(1);
  layout->addWidget(OkBtn);
  layout->addWidget(CancelBtn);
  return row;
}

// Until a dialog calls this there is no placement object, and done then saves nothing.
void TPropertyDialog::RestorePlacement(QTabWidget *pages) {
  placement = std::make_unique<TFormPlacement>(section, keepSize, pages);
  placement->Restore(this);
}

TExpressionEdit *TPropertyDialog::MakeExpressionEdit(const QString &field, QWidget *parent) {
  auto *edit = new TExpressionEdit(parent);
  edit->setObjectName(field + QStringLiteral("Edit"));
  binder->BindText(edit, field);
  connect(edit, &TExpressionEdit::BuilderRequested, this, [this, edit] { ExpressionBuilder(edit); });
  connect(edit, &QLineEdit::textChanged, this,
          [this, edit] { ShowExpressionCheck(host.ExpressionCheck(), edit, nullptr); });
  return edit;
}

// An editor that the binder knows no field for is left alone, since the builder works on a column
// and not on the widget.
void TPropertyDialog::ExpressionBuilder(TExpressionEdit *edit) {
  const QString field = binder->FieldOf(edit);
  if (field.isEmpty())
    return;
  host.EditFieldExpression(ControlsT, field);
  binder->Load();
}

// The result of the check is read back from the editor's text colour: exactly Qt::red counts as
// failed, so another shade there would end the offers without notice.
void TPropertyDialog::ControlUjValues(QWidget *editor) {
  ShowExpressionCheck(host.ExpressionCheck(), editor, nullptr);
  if (editor->palette().color(QPalette::Text) == QColor(Qt::red))
    host.UjValueBtnClick(editor);
}

void TPropertyDialog::SugoDblClick() {
  THintEditForm hint(ControlsT, this);
  hint.exec();
  binder->Load();
}

// The schema table is moved to the row's schema first, so that the colour schema editor opens on
// it. A choice made while the row is not being edited is dropped.
void TPropertyDialog::SzinsemaBtnClick() {
  TDataSet &schemas = dm.DataSet(QStringLiteral("ColorSchemaT"));
  const QVariant id = ControlsT.Active() ? ControlsT.FieldByName("ColorSchema").AsVariant() : QVariant();
  if (!id.isNull() && schemas.Active())
    schemas.Locate(QStringLiteral("ID"), id);
  if (!host.ShowColorSchemaForm(this) || !binder->Editing() || !schemas.Active() || schemas.IsEmpty())
    return;
  ControlsT.FieldByName("ColorSchema").SetValue(schemas.FieldByName("ID").AsVariant());
  binder->Load();
}

// A text edit gets its mouse events on the viewport, so the filter sits there and the viewport is
// what eventFilter looks up.
void TPropertyDialog::WatchHintMemo(QPlainTextEdit *memo) {
  hintMemos.append(memo->viewport());
  memo->viewport()->installEventFilter(this);
}

bool TPropertyDialog::eventFilter(QObject *watched, QEvent *e) {
  if (e->type() == QEvent::MouseButtonDblClick && hintMemos.contains(watched)) {
    SugoDblClick();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TPropertyDialog::done(int result) {
  // The editor being typed in writes its value when the focus leaves it.
  if (result == QDialog::Accepted || focusOnEveryClose) {
    focusNextChild();
    focusPreviousChild();
  }
  if (result == QDialog::Accepted) {
    // A refusal returns before FormClosed and the saving of the placement, so the dialog stays
    // open intact; the focused editor has already written its value by then.
    if (CloseRefused())
      return;
    // Offers only: a failing expression never keeps the dialog from closing.
    for (QWidget *editor : NewVariableList())
      ControlUjValues(editor);
    WriteUnboundColumns();
  }
  FormClosed();
  if (placement)
    placement->Save(this);
  QDialog::done(result);
}

void TPropertyDialog::showEvent(QShowEvent *e) {
  binder->Load();
  FormShow();
  QDialog::showEvent(e);
}

void TPropertyDialog::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1) {
    if (Help)
      Help(helpKeyword);
    return;
  }
  QDialog::keyPressEvent(e);
}

// The title bar's help button.
bool TPropertyDialog::event(QEvent *e) {
  if (e->type() == QEvent::EnterWhatsThisMode) {
    // Left at once, because the button opens a help topic and no click on a widget is awaited.
    QWhatsThis::leaveWhatsThisMode();
    if (Help)
      Help(helpKeyword);
    return true;
  }
  return QDialog::event(e);
}

QList<QPoint> ReadPolygonPoints(const QString &text) {
  try {
    return ParsePolygonPoints(text);
  } catch (const EConvertError &e) {
    ShowMessageBox(QStringLiteral("A poligon pontjai nem olvashatók: \"%1\"\r%2\rAz alapértelmezett pontok "
                                  "látszanak.")
                       .arg(text, e.Message()));
    return ParsePolygonPoints(QString());
  }
}

} // namespace tarvindo
