/*
 * Builds the groups, tabs and editors that property dialogs have in common and ties them to the
 * dialog's row through its TRowBinder. The larger builders are put together from the smaller ones:
 * the colours tab takes in the colour animation box, the font box and the rotation check box. The
 * remaining functions split picture lists, feed an editor's completer, or copy values into a row
 * that the caller passes in. Nothing is remembered between calls; what a builder makes is handed
 * back as pointers.
 */
#include "ObjectRowHelpers.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
#include "JumpLine.h"
#include "PictureLoad.h"
#include "ProgramDir.h"
#include "PropertyDialog.h"
#include "RowBinder.h"
#include "Vars.h"

#include <QCheckBox>
#include <QCompleter>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>

namespace tarvindo {

// At most one empty entry at the end is dropped: "a\r\nb\r\n" splits into "a", "b" and "" and
// gives two lines, while "a\n\n" still gives "a" and one empty line.
QStringList PictureLines(const QString &text) {
  if (text.isEmpty())
    return {};
  // CR LF has to be tried first; were a lone CR matched before it, a CR LF would count as two
  // breaks and add an empty line.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(breaks);
  if (lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// Both outputs are written on either path, so nothing the caller had in them remains.
void PictureDialogStart(const QString &files, QString &folder, QString &file) {
  const QStringList lines = PictureLines(files);
  if (lines.isEmpty()) {
    folder = ProgramPath(QStringLiteral("KÉPEK"));
    file.clear();
    return;
  }
  file = LocalFilePath(lines.last());
  folder = QFileInfo(file).absolutePath();
}

QStringList VariableSuggestions(const TVars &vars) {
  QStringList names;
  for (const TVar *v : vars.VarsByName())
    names << v->Block + QLatin1Char('.') + v->ValueName;
  return names;
}

// The completer belongs to the edit, and QLineEdit deletes its own old completer when a new one is
// set, so the list can be replaced at any time.
void SetSuggestions(QLineEdit *edit, const QStringList &texts) {
  auto *completer = new QCompleter(texts, edit);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  edit->setCompleter(completer);
}

// QCompleter keeps a list of strings in a QStringListModel, so the cast finds what SetSuggestions
// stored; no completer, or one on another kind of model, gives an empty list.
QStringList Suggestions(const QLineEdit *edit) {
  const QCompleter *c = edit->completer();
  const auto *model = c ? qobject_cast<const QStringListModel *>(c->model()) : nullptr;
  return model ? model->stringList() : QStringList();
}

// An unset id or a missing CaptionSchemaT leaves the row as it is, while an id that finds no
// schema clears the caption and leaves ColorSchema alone.
void ApplyCaptionSchema(TDm &dm, TDataSet &controls) {
  const QVariant id = controls.FieldByName("CaptionSchemaID").AsVariant();
  if (id.isNull() || !dm.HasDataSet(QStringLiteral("CaptionSchemaT")))
    return;
  TDataSet &schemas = dm.DataSet(QStringLiteral("CaptionSchemaT"));
  // Locate also makes the found record the current one, and the reads from 'schemas' below depend
  // on that.
  if (!schemas.Locate(QStringLiteral("ID"), id)) {
    controls.FieldByName("Caption").SetAsString(QString());
    return;
  }
  controls.FieldByName("Caption").SetAsString(schemas.FieldByName("Caption").AsString());
  const QVariant colour = schemas.FieldByName("ColorSchemaID").AsVariant();
  if (!colour.isNull())
    controls.FieldByName("ColorSchema").SetValue(colour);
}

void CopyVariable(TDataSet &controls, const TVars &vars, bool popup) {
  const QString variable = controls.FieldByName("CaptionValue").AsString();
  if (controls.FieldByName("CaptionToColor").AsBoolean())
    controls.FieldByName("ColorValue").SetAsString(variable);
  // 'popup' is tested first, so CaptionToPopup is read only for a caller that asks for it.
  if (popup && controls.FieldByName("CaptionToPopup").AsBoolean())
    if (const TVar *v = vars.GetVarByExp(variable))
      controls.FieldByName("PopupGrafikonID").SetAsInteger(v->ID);
}

// The three box states stand for texts in Rotation, so 'load' and the stateChanged handler
// translate by hand in opposite directions. A click follows Qt's cycle of unchecked, partial and
// checked: starting from "0" the row gets "-1", then "90", then "0" again.
void BindRotation(TPropertyDialog &d, QCheckBox *box) {
  box->setTristate(true);
  // The caption on the left of the box.
  box->setLayoutDirection(Qt::RightToLeft);
  const auto load = [&d, box] {
    TDataSet &row = d.Binder().Row();
    const QString r = row.Active() ? row.FieldByName("Rotation").AsString() : QString();
    // Without the block, showing a row would look like a change by the user: a Rotation of "45"
    // shows as partial and could be written back as "-1".
    const QSignalBlocker block(box);
    box->setCheckState(r == QStringLiteral("90")  ? Qt::Checked
                       : r == QStringLiteral("0") ? Qt::Unchecked
                                                  : Qt::PartiallyChecked);
  };
  // The row may already be loaded by now, so the box is filled at once and again after each later
  // load.
  load();
  QObject::connect(&d.Binder(), &TRowBinder::Loaded, box, load);
  QObject::connect(box, &QCheckBox::stateChanged, box, [&d](int state) {
    // State changes that arrive while the binder fills the widgets, or while the row is not being
    // edited, do not reach the field.
    if (d.Binder().Loading() || !d.Binder().Editing())
      return;
    d.Binder()
        .Row()
        .FieldByName("Rotation")
        .SetAsString(state == Qt::Checked     ? QStringLiteral("90")
                     : state == Qt::Unchecked ? QStringLiteral("0")
                                              : QStringLiteral("-1"));
  });
}

QPlainTextEdit *HintMemo(TPropertyDialog &d, QWidget *parent, int height) {
  auto *hint = new QPlainTextEdit(parent);
  hint->setObjectName(QStringLiteral("SugoHint"));
  hint->setMaximumHeight(height);
  d.Binder().BindMemo(hint, QStringLiteral("Hint"));
  d.WatchHintMemo(hint);
  return hint;
}

// The grid is made without a parent, so the caller must add it to a layout or widget that takes it
// over. 'jump' is purely an output.
QGridLayout *HintAndJumpRows(TPropertyDialog &d, TDm &dm, const TVars &vars, QCheckBox *readOnly,
                             QWidget *parent, TJumpLine *&jump) {
  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Súgó"), parent), 0, 0);
  grid->addWidget(HintMemo(d, parent, 48), 0, 1, 1, 3);
  jump = new TJumpLine(d, dm, vars, readOnly, grid, 1);
  // Column 3 takes the spare width, and the hint, which spans columns 1 to 3, widens with it.
  grid->setColumnStretch(3, 1);
  return grid;
}

// The struct only points at the widgets; they are children of the box and are deleted with it.
TFontBox BuildFontBox(TPropertyDialog &d, QWidget *parent) {
  TFontBox f;
  f.box = new QGroupBox(QStringLiteral("Betűtípus"), parent);
  f.form = new QFormLayout(f.box);
  f.name = new QFontComboBox(f.box);
  f.name->setObjectName(QStringLiteral("FontNameCombo"));
  d.Binder().BindComboText(f.name, QStringLiteral("FontName"));
  f.form->addRow(f.name);
  // The object name is made from the field, so "Bold" gives "BoldCheck".
  const auto check = [&](const QString &caption, const QString &field) {
    auto *box = new QCheckBox(caption, f.box);
    box->setObjectName(field + QStringLiteral("Check"));
    d.Binder().BindCheck(box, field);
    f.form->addRow(box);
    return box;
  };
  f.bold = check(QStringLiteral("Félkövér"), QStringLiteral("Bold"));
  f.italic = check(QStringLiteral("Dőlt"), QStringLiteral("Italic"));
  f.size = new TNumberEdit(f.box);
  f.size->setObjectName(QStringLiteral("FontSizeEdit"));
  f.size->SetDisplayFormat(QStringLiteral("#0"));
  f.size->SetLimits(1, 1000);
  f.size->SetSpinButtons(true);
  d.Binder().BindNumber(f.size, QStringLiteral("FontSize"));
  f.form->addRow(QStringLiteral("Méret"), f.size);
  return f;
}

// 'expression' is called once, while the box is being built, and its editor goes into the last
// row. 'changed' is not attached to that editor; a caller that wants to follow it connects it
// inside 'expression'.
TColourAnimationBox BuildColourAnimationBox(
    TPropertyDialog &d, TDm &dm, QWidget *parent,
    const std::function<TExpressionEdit *(QWidget *parent, const QString &field)> &expression,
    const std::function<void()> &changed) {
  TColourAnimationBox a;
  a.box = new QGroupBox(QStringLiteral("Szín animáció"), parent);
  auto *form = new QFormLayout(a.box);
  a.schemaButton = new QPushButton(QStringLiteral("Színséma"), a.box);
  a.schemaButton->setObjectName(QStringLiteral("SzinsemaBtn"));
  // Inside a QDialog a push button is auto-default, and Enter in an editor could then press this
  // one.
  a.schemaButton->setAutoDefault(false);
  QObject::connect(a.schemaButton, &QPushButton::clicked, &d, [&d] { d.SzinsemaBtnClick(); });
  a.schema = new TLookupCombo(a.box);
  a.schema->setObjectName(QStringLiteral("ColorSchemaCombo"));
  // The lookup is bound even when there is no ColorSchemaT; it is then left without a source.
  if (dm.HasDataSet(QStringLiteral("ColorSchemaT")))
    a.schema->SetSource(&dm.DataSet(QStringLiteral("ColorSchemaT")), {QStringLiteral("SchemaName")});
  d.Binder().BindLookup(a.schema, QStringLiteral("ColorSchema"), changed);
  form->addRow(a.schemaButton, a.schema);
  const auto number = [&](const QString &field) {
    auto *e = new TNumberEdit(a.box);
    e->setObjectName(field + QStringLiteral("Edit"));
    d.Binder().BindNumber(e, field, changed);
    return e;
  };
  a.min = number(QStringLiteral("ColorValueMin"));
  form->addRow(QStringLiteral("Minimum"), a.min);
  a.max = number(QStringLiteral("ColorValueMax"));
  form->addRow(QStringLiteral("Maximum"), a.max);
  a.expression = expression(a.box, QStringLiteral("ColorValue"));
  form->addRow(QStringLiteral("Kifejezés"), a.expression);
  return a;
}

// The tab has no parent yet, so the caller must put it into a tab widget or otherwise take it
// over. 'onExpression' must hold a function, since calling an empty std::function throws.
QWidget *BuildColoursTab(TPropertyDialog &d, TDm &dm, bool noFrame,
                         const std::function<void(TExpressionEdit *)> &onExpression, QCheckBox *&fuggoleges) {
  auto *tab = new QWidget;
  auto *layout = new QGridLayout(tab);

  const auto number = [&d](QWidget *parent, const QString &field) {
    auto *e = new TNumberEdit(parent);
    e->setObjectName(field + QStringLiteral("Edit"));
    d.Binder().BindNumber(e, field);
    return e;
  };
  // This lambda runs only during the call and may hold references, but the connection inside it
  // lives on with the dialog and therefore copies onExpression.
  const auto expression = [&d, &onExpression](QWidget *parent, const QString &field) {
    TExpressionEdit *e = d.MakeExpressionEdit(field, parent);
    QObject::connect(e, &QLineEdit::textChanged, &d, [onExpression, e] { onExpression(e); });
    return e;
  };
  layout->addWidget(BuildColourAnimationBox(d, dm, tab, expression).box, 0, 0);

  auto *basic = new QGroupBox(QStringLiteral("Alap színek"), tab);
  auto *basicForm = new QFormLayout(basic);
  // The captions contain accented letters and are read as UTF-8; the field names are plain ASCII,
  // for which Latin-1 is enough.
  for (const auto &[text, field] : {std::pair{"Háttérszín", "Color1"}, std::pair{"Háttérszín 2", "Color3"},
                                    std::pair{"Betű", "Color2"}}) {
    auto *c = new TColorCombo(basic);
    c->setObjectName(QString::fromLatin1(field) + QStringLiteral("Combo"));
    d.Binder().BindColor(c, QString::fromLatin1(field));
    basicForm->addRow(QString::fromUtf8(text), c);
  }
  layout->addWidget(basic, 0, 1);

  auto *visibility = new QGroupBox(QStringLiteral("Láthatóság"), tab);
  auto *visForm = new QFormLayout(visibility);
  visForm->addRow(QStringLiteral("Látható"), expression(visibility, QStringLiteral("Visible")));
  visForm->addRow(QStringLiteral("Villog"), expression(visibility, QStringLiteral("Blink")));
  auto *transparent = new QCheckBox(QStringLiteral("Átlátszó háttér"), visibility);
  d.Binder().BindCheck(transparent, QStringLiteral("Transparent"));
  visForm->addRow(transparent);
  if (noFrame) {
    auto *frame = new QCheckBox(QStringLiteral("Keret nélkül"), visibility);
    d.Binder().BindCheck(frame, QStringLiteral("NoFrame"));
    visForm->addRow(frame);
  }
  layout->addWidget(visibility, 1, 0);

  const TFontBox font = BuildFontBox(d, tab);
  // Made after BuildFontBox has returned, so it becomes the last row of the font form.
  fuggoleges = new QCheckBox(QStringLiteral("Függőleges"), font.box);
  fuggoleges->setObjectName(QStringLiteral("FuggolegesCheck"));
  BindRotation(d, fuggoleges);
  font.form->addRow(fuggoleges);
  layout->addWidget(font.box, 1, 1);

  auto *position = new QGroupBox(QStringLiteral("Pozíció és méret"), tab);
  auto *posForm = new QFormLayout(position);
  for (const auto &[text, field] : {std::pair{"X koordináta", "Xpoz"}, std::pair{"Y koordináta", "YPoz"},
                                    std::pair{"Szélesség", "Width"}, std::pair{"Magasság", "Height"}}) {
    TNumberEdit *e = number(position, QString::fromLatin1(field));
    e->SetDisplayFormat(QStringLiteral("#0"));
    e->SetLimits(-100000, 100000);
    posForm->addRow(QString::fromUtf8(text), e);
  }
  layout->addWidget(position, 2, 0, 1, 2);
  // The empty row 3 takes the spare height, which keeps the groups together at the top.
  layout->setRowStretch(3, 1);
  return tab;
}

} // namespace tarvindo
