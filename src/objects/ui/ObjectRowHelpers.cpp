#include "ObjectRowHelpers.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>

namespace tarvindo {

QStringList PictureLines(const QString &text) {
  if (text.isEmpty())
    return {};
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(breaks);
  if (lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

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

void SetSuggestions(QLineEdit *edit, const QStringList &texts) {
  auto *completer = new QCompleter(texts, edit);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  edit->setCompleter(completer);
}

QStringList Suggestions(const QLineEdit *edit) {
  const QCompleter *c = edit->completer();
  const auto *model = c ? qobject_cast<const QStringListModel *>(c->model()) : nullptr;
  return model ? model->stringList() : QStringList();
}

void ApplyCaptionSchema(TDm &dm, TDataSet &controls) {
  const QVariant id = controls.FieldByName("CaptionSchemaID").AsVariant();
  if (id.isNull() || !dm.HasDataSet(QStringLiteral("CaptionSchemaT")))
    return;
  TDataSet &schemas = dm.DataSet(QStringLiteral("CaptionSchemaT"));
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
  if (popup && controls.FieldByName("CaptionToPopup").AsBoolean())
    if (const TVar *v = vars.GetVarByExp(variable))
      controls.FieldByName("PopupGrafikonID").SetAsInteger(v->ID);
}

void BindRotation(TPropertyDialog &d, QCheckBox *box) {
  box->setTristate(true);
  // The caption on the left of the box.
  box->setLayoutDirection(Qt::RightToLeft);
  const auto load = [&d, box] {
    TDataSet &row = d.Binder().Row();
    const QString r = row.Active() ? row.FieldByName("Rotation").AsString() : QString();
    const QSignalBlocker block(box);
    box->setCheckState(r == QStringLiteral("90")  ? Qt::Checked
                       : r == QStringLiteral("0") ? Qt::Unchecked
                                                  : Qt::PartiallyChecked);
  };
  load();
  QObject::connect(&d.Binder(), &TRowBinder::Loaded, box, load);
  QObject::connect(box, &QCheckBox::stateChanged, box, [&d](int state) {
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

QWidget *BuildColoursTab(TPropertyDialog &d, TDm &dm, bool noFrame,
                         const std::function<void(TExpressionEdit *)> &onExpression, QCheckBox *&fuggoleges) {
  auto *tab = new QWidget;
  auto *layout = new QGridLayout(tab);

  auto *anim = new QGroupBox(QStringLiteral("Szín animáció"), tab);
  auto *animForm = new QFormLayout(anim);
  auto *szinsema = new QPushButton(QStringLiteral("Színséma"), anim);
  szinsema->setObjectName(QStringLiteral("SzinsemaBtn"));
  szinsema->setAutoDefault(false);
  QObject::connect(szinsema, &QPushButton::clicked, &d, [&d] { d.SzinsemaBtnClick(); });
  auto *colorSchema = new TLookupCombo(anim);
  colorSchema->setObjectName(QStringLiteral("ColorSchemaCombo"));
  if (dm.HasDataSet(QStringLiteral("ColorSchemaT")))
    colorSchema->SetSource(&dm.DataSet(QStringLiteral("ColorSchemaT")), {QStringLiteral("SchemaName")});
  d.Binder().BindLookup(colorSchema, QStringLiteral("ColorSchema"));
  animForm->addRow(szinsema, colorSchema);
  const auto number = [&d](QWidget *parent, const QString &field) {
    auto *e = new TNumberEdit(parent);
    e->setObjectName(field + QStringLiteral("Edit"));
    d.Binder().BindNumber(e, field);
    return e;
  };
  const auto expression = [&d, &onExpression](QWidget *parent, const QString &field) {
    TExpressionEdit *e = d.MakeExpressionEdit(field, parent);
    QObject::connect(e, &QLineEdit::textChanged, &d, [onExpression, e] { onExpression(e); });
    return e;
  };
  animForm->addRow(QStringLiteral("Minimum"), number(anim, QStringLiteral("ColorValueMin")));
  animForm->addRow(QStringLiteral("Maximum"), number(anim, QStringLiteral("ColorValueMax")));
  animForm->addRow(QStringLiteral("Kifejezés"), expression(anim, QStringLiteral("ColorValue")));
  layout->addWidget(anim, 0, 0);

  auto *basic = new QGroupBox(QStringLiteral("Alap színek"), tab);
  auto *basicForm = new QFormLayout(basic);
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

  auto *font = new QGroupBox(QStringLiteral("Betűtípus"), tab);
  auto *fontForm = new QFormLayout(font);
  auto *fontName = new QFontComboBox(font);
  fontName->setObjectName(QStringLiteral("FontNameCombo"));
  d.Binder().BindComboText(fontName, QStringLiteral("FontName"));
  fontForm->addRow(fontName);
  for (const auto &[text, field] : {std::pair{"Félkövér", "Bold"}, std::pair{"Dőlt", "Italic"}}) {
    auto *box = new QCheckBox(QString::fromUtf8(text), font);
    d.Binder().BindCheck(box, QString::fromLatin1(field));
    fontForm->addRow(box);
  }
  TNumberEdit *size = number(font, QStringLiteral("FontSize"));
  size->SetDisplayFormat(QStringLiteral("#0"));
  size->SetLimits(1, 1000);
  size->SetSpinButtons(true);
  fontForm->addRow(QStringLiteral("Méret"), size);
  fuggoleges = new QCheckBox(QStringLiteral("Függőleges"), font);
  fuggoleges->setObjectName(QStringLiteral("FuggolegesCheck"));
  BindRotation(d, fuggoleges);
  fontForm->addRow(fuggoleges);
  layout->addWidget(font, 1, 1);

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
  layout->setRowStretch(3, 1);
  return tab;
}

} // namespace tarvindo
