/*
 * Shows an object's properties as a two-column grid and hands each finished edit to its owner.
 * BuildRows makes the items and editors once from kRows; Bind ties them to a data set through a
 * row binder, Detach unties and empties them, and SelectInspectorItem picks the rows that fit the
 * object's kind. An edit goes into the data set's row, then InspectorEditValueChanged calls
 * OnValueChanged and loads the editors anew. Typed texts wait in pendingField until Finished,
 * while the other editors apply at once. The applying flag keeps that call from reloading the
 * editors midway or being entered again.
 */
#include "InspectorForm.h"

#include "DataEditors.h"
#include "DataSet.h"
#include "Dm.h"
#include "FormPlacement.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "RowBinder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>

namespace tarvindo {

namespace {

const QString kSection = QStringLiteral("InspectorForm");
const QString kHeaderWidth = QStringLiteral("Inspector.HeaderWidth");
constexpr int kHeaderWidthDefault = 115;

// What a row asks for in kRows. BuildRows turns it into a widget and a binding, and for Plain it
// needs the column's type to do so.
enum class TEdit {
  Hidden,
  TypeName, // the object kind's name, read-only
  Spin,     // a number within limits, with step buttons
  Plain,    // by the column's type: a text, a whole number, a number or a check box
  Expr,     // an expression with the builder's button
  Font,     // the font names
  Check,
  Color,   // a colour list with free choice; Delete clears
  Lookup,  // a row of a lookup list by its ID; Delete clears
  ClickOp, // the click operations of the object's kind
  ReadOnly
};

// The kinds a row is shown for, as a mask of bits 1 to 8; 0: every kind.
constexpr unsigned Kinds(std::initializer_list<int> kinds) {
  // Bit k stands for kind k, so Kinds({5, 7}) is 32 + 128 = 160, and SelectInspectorItem tests a
  // kind with 1 << kind.
  unsigned mask = 0;
  for (int k : kinds)
    mask |= 1u << k;
  return mask;
}

// The entries of kRows fill these members by position, so a new member belongs at the end or every
// entry has to be adapted. The limits are read for Spin rows only; other rows write 0, 0 just to
// reach the caption behind them.
struct TRowDef {
  // The column's name in ControlsT, and also the key under which byField finds the row.
  const char *field;
  TEdit edit;
  unsigned kinds = 0;
  double min = -1e9, max = 1e9;
  const char *caption = "";
  const char *hint = "";
  // Expressions: the builder's "only one" flag. Lookups: the list and the column it shows.
  bool onlyOne = false;
  const char *lookup = "";
  const char *lookupField = "";
};

const unsigned kFont = Kinds({1, 3, 4, 5, 8});
const unsigned kChart = Kinds({8});
const unsigned kGauge = Kinds({7});
const unsigned kScale = Kinds({5, 7});

// The order here is the order in the grid. Caption has to stand before CaptionValue, which is hung
// under it, and a field may have one row only, because byField holds one editor for a name. An
// empty caption is replaced by the column's label.
const TRowDef kRows[] = {
    {"ID", TEdit::Hidden},
    {"MapID", TEdit::Hidden},
    {"ControlType", TEdit::TypeName},
    {"Xpoz", TEdit::Spin, 0, 1, 4000},
    {"YPoz", TEdit::Spin, 0, 1, 2000},
    {"Width", TEdit::Spin, 0, 1, 2000},
    {"Height", TEdit::Spin, 0, 1, 2000},
    {"DisplayContent", TEdit::Plain, Kinds({2})},
    {"Caption", TEdit::Expr, 0, 0, 0, "", "", true},
    {"CaptionValue", TEdit::Expr, 0, 0, 0, "", "", true},
    {"CaptionValueMin", TEdit::Expr},
    {"CaptionValueMax", TEdit::Expr},
    {"FontName", TEdit::Font, kFont},
    {"FontSize", TEdit::Spin, kFont, 4, 96},
    {"Bold", TEdit::Check, kFont},
    {"Italic", TEdit::Check, kFont},
    {"Visible", TEdit::Expr},
    {"Blink", TEdit::Expr},
    {"Transparent", TEdit::Check},
    {"ReadOnly", TEdit::Check},
    {"Rights", TEdit::Spin, 0, 0, 100},
    {"Rotation", TEdit::Spin, Kinds({2, 3, 4, 6})},
    {"Alignment", TEdit::Plain, Kinds({1, 2, 3, 4, 5})},
    {"Color1", TEdit::Color, 0, 0, 0, "", "Háttérszín 1., ha nincs megadva színséma"},
    {"Color2", TEdit::Color, 0, 0, 0, "", "Betű vagy jelző szín 1., ha nincs megadva színséma"},
    {"Color3", TEdit::Color, 0, 0, 0, "", "Háttér szín 2., ha nincs megadva színséma"},
    {"Color4", TEdit::Color, 0, 0, 0, "", "Betű vagy jelző szín 2., ha nincs megadva színséma"},
    {"ColorSchema", TEdit::Lookup, 0, 0, 0, "", "", false, "ColorSchemaT", "SchemaName"},
    {"ColorValue", TEdit::Expr},
    {"ColorValueMin", TEdit::Plain},
    {"ColorValueMax", TEdit::Plain},
    {"EloTag", TEdit::Plain, Kinds({4})},
    {"UtoTag", TEdit::Plain, Kinds({4})},
    {"Fejlec", TEdit::Plain, Kinds({3, 8})},
    {"Font2Size", TEdit::Spin, Kinds({3, 4}), 4, 72},
    {"HorizontalDim", TEdit::Plain, kChart},
    {"VerticalDim", TEdit::Plain, kChart},
    {"XMinimum", TEdit::Plain, kChart},
    {"XMaximum", TEdit::Plain, kChart},
    {"XIncrement", TEdit::Spin, Kinds({5, 7, 8})},
    {"XDateTime", TEdit::Check, kChart},
    {"YMinimum", TEdit::Expr, kChart},
    {"YMaximum", TEdit::Expr, kChart},
    {"YIncrement", TEdit::Plain, kChart},
    {"YDateTime", TEdit::Check, kChart},
    {"Sebesseg", TEdit::Spin, Kinds({2}), 0, 20},
    {"Reverse", TEdit::Plain, Kinds({2})},
    {"Decimals", TEdit::Spin, Kinds({4}), 0, 10},
    {"Files", TEdit::Plain, Kinds({3})},
    {"StartAngle", TEdit::Spin, kGauge, 0, 360},
    {"EndAngle", TEdit::Spin, kGauge, 0, 720},
    {"Minimum", TEdit::Expr, Kinds({4})},
    {"Maximum", TEdit::Expr, Kinds({4})},
    {"ClickOperation", TEdit::ClickOp, Kinds({1, 3, 4, 5, 6, 7}), 0, 0, "Művelet kattintáskor"},
    {"PopupMap", TEdit::Lookup, 0, 0, 0, "", "", false, "MapsT", "MapName"},
    {"GrafikonID", TEdit::Lookup, 0, 0, 0, "", "", false, "GrafikonT", "Grafikon"},
    {"Karima", TEdit::Check, kGauge},
    {"PointerType", TEdit::Lookup, kGauge, 0, 0, "Mutató típus", "", false, "PointerTypeT", "PointerType"},
    {"PointerLength", TEdit::Lookup, kGauge, 0, 0, "Mutató hossz", "", false, "PointerLengthT",
     "PointerLength"},
    {"Sectors", TEdit::Check, kScale},
    {"SectorColorLoLo", TEdit::Color, kScale},
    {"SectorColorLow", TEdit::Color, kScale},
    {"SectorColorMed", TEdit::Color, kScale},
    {"SectorColorHi", TEdit::Color, kScale},
    {"SectorColorHiHi", TEdit::Color, kScale},
    {"SectorLoLo", TEdit::Expr, kScale},
    {"SectorLow", TEdit::Expr, kScale},
    {"SectorHi", TEdit::Expr, kScale},
    {"SectorHiHi", TEdit::Expr, kScale},
    {"CenterVisible", TEdit::Check, kGauge},
    {"ScaleTicks", TEdit::Plain, kScale, 0, 0, "Skála vonalazás"},
    {"MajorTicks", TEdit::Spin, kScale, 1, 100, "Hosszú skála vonalazás"},
    {"MinorTicks", TEdit::Spin, kScale, 0, 20, "Rövid skála vonalazás"},
    {"Rotating", TEdit::Expr, Kinds({6}), 0, 0, "Forog"},
    {"FixToresPont", TEdit::Plain, kChart, 0, 0, "Fix törés pontok",
     "A paraméter beállító grafikon olyan töréspontja, \namit nem lehet elhúzni a vízszintes tengelyen. "
     "\nAz indexeket kell felsorolni, 0-tól kezdve, ahányadik töréspont."},
    {"Zorder", TEdit::ReadOnly},
    {"NoFrame", TEdit::Check, Kinds({1, 2, 4}), 0, 0, "Keret nélkül"},
    {"Hint", TEdit::Plain, 0, 0, 0, "Súgó szöveg"},
    {"Flow", TEdit::Plain},
    {"Mozaik", TEdit::Plain},
    {"BtnFejlec", TEdit::Plain},
};

// A lookup list whose Delete key clears the choice.
class TClearableLookup : public TLookupCombo {
 public:
  using TLookupCombo::TLookupCombo;

 protected:
  void keyPressEvent(QKeyEvent *e) override {
    if (e->key() == Qt::Key_Delete) {
      // KeyEdited is emitted by hand, and only when there was a choice to clear, so Delete on an
      // empty list reports no change. The key is used up either way and does not reach the combo
      // box.
      if (!KeyValue().isNull()) {
        SetKeyValue(QVariant());
        emit KeyEdited();
      }
      return;
    }
    TLookupCombo::keyPressEvent(e);
  }
};

} // namespace

// A row of the grid: its definition, its item and its editor as built for the column's type.
struct TInspectorForm::TRowEditor {
  // Refers into kRows, which lives as long as the program.
  const TRowDef &def;
  QTreeWidgetItem *item = nullptr;
  QWidget *editor = nullptr;
  // How the editor is bound (a Plain row by its column's type).
  enum { Text, Integer, Number, Check, Color, Lookup, Font, None } binding = None;
};

// The steps at the end depend on their order: the rows are built first, then the default column
// width is set, which FormCreate replaces by a saved one, and Detach leaves the grid empty and
// disabled until the first Bind.
TInspectorForm::TInspectorForm(TDm &dm, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dm(dm) {
  setObjectName(QStringLiteral("InspectorForm"));
  setWindowTitle(QStringLiteral("Tulajdonságok"));
  QPalette silver = palette();
  silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  setPalette(silver);
  setAutoFillBackground(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Inspector = new QTreeWidget(this);
  Inspector->setObjectName(QStringLiteral("Inspector"));
  Inspector->setColumnCount(2);
  Inspector->setHeaderHidden(true);
  Inspector->setRootIsDecorated(true);
  Inspector->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Inspector->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  Inspector->setSelectionMode(QAbstractItemView::SingleSelection);
  Inspector->header()->setStretchLastSection(true);
  layout->addWidget(Inspector);
  resize(320, 520);
  BuildRows();
  Inspector->setColumnWidth(0, kHeaderWidthDefault);
  FormCreate();
  Detach();
}

// The binder and the connections go first, while the editors they work on still exist; the child
// widgets are freed only later, by the base class.
TInspectorForm::~TInspectorForm() {
  binder.reset();
  for (const QMetaObject::Connection &c : dataConnections)
    disconnect(c);
}

void TInspectorForm::FormCreate() {
  TFormPlacement(kSection).Restore(this);
  const TIniFile ini(ProgramIniPath());
  const int width = ini.ReadInteger(kSection, kHeaderWidth, kHeaderWidthDefault);
  // A stored width of 0, a negative one or one of 2000 and more is ignored, and the default set by
  // the constructor stays.
  if (width > 0 && width < 2000)
    Inspector->setColumnWidth(0, width);
}

// Needs only the definition of ControlsT, not its data, so the grid can be built before any object
// is selected.
void TInspectorForm::BuildRows() {
  const TTableDef &table = dm.DataSet(QStringLiteral("ControlsT")).TableDef();
  QTreeWidgetItem *captionItem = nullptr;
  for (const TRowDef &def : kRows) {
    auto row = std::make_unique<TRowEditor>(TRowEditor{def});
    const QString field = QString::fromLatin1(def.field);
    const TFieldDef *column = table.Find(field);
    QString caption = QString::fromUtf8(def.caption);
    // The caption comes from kRows if given there, else from the column's label, and from the
    // field's name when the column is unknown or has no label.
    if (caption.isEmpty())
      caption = column && !column->label.isEmpty() ? column->label : field;
    auto *item = new QTreeWidgetItem(QStringList{caption});
    // The value shown under the caption belongs to the caption's row.
    if (field == QLatin1String("CaptionValue") && captionItem)
      captionItem->addChild(item);
    else
      Inspector->addTopLevelItem(item);
    if (field == QLatin1String("Caption"))
      captionItem = item;
    item->setData(0, Qt::UserRole, field);
    if (*def.hint)
      item->setToolTip(0, QString::fromUtf8(def.hint));
    row->item = item;
    // A field that ControlsT does not have is built as a text; BindEditor disables its editor if
    // the bound data set lacks it too.
    const TFieldType type = column ? column->type : TFieldType::String;
    const bool isBool = type == TFieldType::Boolean;
    const bool isInteger = type == TFieldType::Integer || type == TFieldType::AutoInc;
    const bool isFloat = type == TFieldType::Float;
    QWidget *editor = nullptr;
    switch (def.edit) {
    case TEdit::Hidden:
      item->setHidden(true);
      break;
    case TEdit::TypeName:
    case TEdit::ReadOnly: {
      auto *e = new QLineEdit;
      e->setReadOnly(true);
      editor = e;
      row->binding = def.edit == TEdit::ReadOnly ? TRowEditor::Text : TRowEditor::None;
      break;
    }
    case TEdit::Spin: {
      auto *e = new TNumberEdit;
      e->SetLimits(def.min, def.max);
      e->SetSpinButtons(true);
      // A column that is not a float shows its number without decimals.
      if (!isFloat)
        e->SetDisplayFormat(QStringLiteral("#0"));
      editor = e;
      row->binding = TRowEditor::Number;
      break;
    }
    case TEdit::Plain:
      if (isBool) {
        editor = new QCheckBox;
        row->binding = TRowEditor::Check;
      } else if (isInteger) {
        editor = new QLineEdit;
        row->binding = TRowEditor::Integer;
      } else if (isFloat) {
        editor = new TNumberEdit;
        row->binding = TRowEditor::Number;
      } else {
        editor = new QLineEdit;
        row->binding = TRowEditor::Text;
      }
      break;
    case TEdit::Expr: {
      auto *e = new TExpressionEdit;
      // Minimum and Maximum go through handlers of their own, which end in the same
      // InspectorEditPropertiesButtonClick with the field's name.
      connect(e, &TExpressionEdit::BuilderRequested, this, [this, field] {
        if (field == QLatin1String("Minimum"))
          InspectorMinimumEditPropertiesInitPopup();
        else if (field == QLatin1String("Maximum"))
          InspectorMaximumEditPropertiesInitPopup();
        else
          InspectorEditPropertiesButtonClick(field);
      });
      editor = e;
      row->binding = TRowEditor::Text;
      break;
    }
    case TEdit::Font: {
      auto *combo = new QComboBox;
      combo->setEditable(true);
      combo->addItems(QFontDatabase::families());
      // A font picked from the list is reported by activated, a typed one by editingFinished of
      // the combo's line edit, connected below. Both have to reach Finished.
      connect(combo, &QComboBox::activated, this, [this, field] { Finished(field); });
      editor = combo;
      row->binding = TRowEditor::Font;
      break;
    }
    case TEdit::Check:
      editor = new QCheckBox;
      row->binding = TRowEditor::Check;
      break;
    case TEdit::Color:
      editor = new TColorCombo;
      row->binding = TRowEditor::Color;
      break;
    case TEdit::Lookup:
    case TEdit::ClickOp: {
      // A ClickOp list gets no source here, because that depends on the object's kind;
      // SelectInspectorItem sets it.
      auto *combo = new TClearableLookup;
      if (def.edit == TEdit::Lookup) {
        const QString source = QString::fromLatin1(def.lookup);
        if (dm.HasDataSet(source))
          combo->SetSource(&dm.DataSet(source), {QString::fromLatin1(def.lookupField)});
      }
      editor = combo;
      row->binding = TRowEditor::Lookup;
      break;
    }
    }
    if (editor) {
      editor->setObjectName(QStringLiteral("Inspector") + field + QStringLiteral("Edit"));
      if (*def.hint)
        editor->setToolTip(QString::fromUtf8(def.hint));
      // Typed texts are applied when the editing ends, not at every key.
      if (auto *line = qobject_cast<QLineEdit *>(editor); line && !qobject_cast<TNumberEdit *>(editor))
        connect(line, &QLineEdit::editingFinished, this, [this, field] { Finished(field); });
      // An editable combo box does its typing in an inner line edit, which the cast to QLineEdit
      // above does not find.
      if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->lineEdit())
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, field] { Finished(field); });
      // The tree takes ownership of the editor, so the row keeps a plain pointer and must not
      // delete it.
      Inspector->setItemWidget(item, 1, editor);
    }
    row->editor = editor;
    // The plain pointer stays valid when 'rows' grows, since the vector moves the unique_ptrs and
    // not the row objects.
    byField.insert(field, row.get());
    rows.push_back(std::move(row));
  }
  // Without this the CaptionValue row would stay folded away under Caption.
  Inspector->expandAll();
}

TDataSet *TInspectorForm::Bound() const {
  return bound;
}

QTreeWidgetItem *TInspectorForm::Row(const QString &field) const {
  const TRowEditor *row = byField.value(field);
  return row ? row->item : nullptr;
}

// Null for an unknown field and also for a hidden row, which has an item but no editor.
QWidget *TInspectorForm::Editor(const QString &field) const {
  const TRowEditor *row = byField.value(field);
  return row ? row->editor : nullptr;
}

// Called once for each selected object, with 'first' true for the first one. That call sets every
// row's visibility; the later ones can only hide more, so the rows common to all the kinds remain.
void TInspectorForm::SelectInspectorItem(TDataSet &controls, bool first) {
  const TField *typeField = controls.FindField(QStringLiteral("ControlType"));
  const int kind = typeField ? typeField->AsString().trimmed().toInt() : 0;
  for (const std::unique_ptr<TRowEditor> &row : rows) {
    if (row->def.edit == TEdit::Hidden)
      continue;
    // A mask of 0 fits every kind. For kind 2, Alignment has bit 2 set and is shown, while the
    // font rows lack it and are hidden. The upper limit keeps the shift within the mask's 32 bits,
    // and kind 0, a missing or unreadable type, gets only the rows without a mask.
    const bool shown = row->def.kinds == 0 || (kind > 0 && kind < 32 && (row->def.kinds & (1u << kind)));
    const bool alignment = qstrcmp(row->def.field, "Alignment") == 0;
    // Alignment is decided anew by each call, so for this row the object passed last counts.
    if (first || alignment || !row->item->isHidden())
      row->item->setHidden(!shown);
  }
  if (TRowEditor *row = byField.value(QStringLiteral("Alignment")))
    row->item->setText(0, kind == 2 ? QStringLiteral("Gradiens mód") : QStringLiteral("Igazítás"));
  // The same column means different things by kind, so the caption follows the object passed last.
  if (TRowEditor *row = byField.value(QStringLiteral("XIncrement")))
    row->item->setText(0, kind == 8 ? QStringLiteral("X növekmény") : QStringLiteral("Skála szélesség"));
  if (TRowEditor *row = byField.value(QStringLiteral("ClickOperation"))) {
    const QString source =
        kind == 3 ? QStringLiteral("BtnClickOperationT") : QStringLiteral("ClickOperationT");
    // The cast holds because kRows gives ClickOperation the ClickOp editor, which BuildRows makes
    // a TClearableLookup.
    auto *combo = static_cast<TLookupCombo *>(row->editor);
    // The source is set only when it differs, which spares the list a new setup at each selection
    // of the same kind.
    if (dm.HasDataSet(source) && combo->Source() != &dm.DataSet(source))
      combo->SetSource(&dm.DataSet(source), {QStringLiteral("ClickOperation")});
  }
}

// The data set is held by a plain pointer, so it has to outlive the binding, or Detach must be
// called before it goes. Binding anew is allowed at any time, as the old binding is released
// first.
void TInspectorForm::Bind(TDataSet &data) {
  Detach();
  bound = &data;
  binder = std::make_unique<TRowBinder>(data);
  binder->SetAutoEdit(true);
  for (const std::unique_ptr<TRowEditor> &row : rows)
    BindEditor(*row);
  // While an edit is being applied the handler may post and move through rows. Loading then would
  // show passing states, so it waits for the single load at the end of InspectorEditValueChanged.
  auto reload = [this] {
    if (binder && !applying)
      binder->Load();
    ShowTypeName();
  };
  // Kept so that Detach can cut exactly these; otherwise an earlier data set would go on reloading
  // the editors.
  dataConnections = {connect(&data, &TDataSet::Scrolled, this, reload),
                     connect(&data, &TDataSet::DataChanged, this, reload),
                     connect(&data, &TDataSet::RowChanged, this, reload)};
  Inspector->setEnabled(true);
  binder->Load();
  ShowTypeName();
}

// Picks the binder's method by the binding stored in the row, which BuildRows set together with
// the widget; the static casts rely on the two matching.
void TInspectorForm::BindEditor(TRowEditor &row) {
  if (!row.editor || row.binding == TRowEditor::None)
    return;
  const QString field = QString::fromLatin1(row.def.field);
  // The bound data set need not be ControlsT and may lack a column. Its editor is then disabled,
  // and enabled again by a later Bind to a set that has it.
  if (!bound->FindField(field)) {
    row.editor->setEnabled(false);
    return;
  }
  row.editor->setEnabled(true);
  // A read-only text gets no change callback, so it can never become the pending field.
  const bool readOnly = row.def.edit == TEdit::ReadOnly;
  // Texts wait for the end of their editing; every other editor applies its change at once.
  auto later = [this, field] { pendingField = field; };
  auto now = [this, field] { InspectorEditValueChanged(field); };
  switch (row.binding) {
  case TRowEditor::Text:
    binder->BindText(static_cast<QLineEdit *>(row.editor), field, readOnly ? TRowBinder::TChanged() : later);
    break;
  case TRowEditor::Integer:
    binder->BindInteger(static_cast<QLineEdit *>(row.editor), field, INT_MIN, INT_MAX, later);
    break;
  case TRowEditor::Number:
    binder->BindNumber(static_cast<TNumberEdit *>(row.editor), field, now);
    break;
  case TRowEditor::Check:
    binder->BindCheck(static_cast<QCheckBox *>(row.editor), field, now);
    break;
  case TRowEditor::Color:
    binder->BindColor(static_cast<TColorCombo *>(row.editor), field, now);
    break;
  case TRowEditor::Lookup:
    binder->BindLookup(static_cast<TLookupCombo *>(row.editor), field, now);
    break;
  case TRowEditor::Font:
    binder->BindComboText(static_cast<QComboBox *>(row.editor), field, later);
    break;
  case TRowEditor::None:
    break;
  }
}

// The binder goes before the editors are emptied, so that the clearing is not taken for the user's
// edits and written into the row.
void TInspectorForm::Detach() {
  binder.reset();
  for (const QMetaObject::Connection &c : dataConnections)
    disconnect(c);
  dataConnections.clear();
  bound = nullptr;
  // An editor losing the focus after this finds nothing pending, and Finished leaves it at that.
  pendingField.clear();
  ClearEditors();
  Inspector->setEnabled(false);
}

void TInspectorForm::ClearEditors() {
  for (const std::unique_ptr<TRowEditor> &row : rows) {
    QWidget *e = row->editor;
    if (!e)
      continue;
    // Blocks the editor's own signals, so emptying it starts none of the handlers connected in
    // BuildRows.
    const QSignalBlocker quiet(e);
    // The special editors are tried before plain QLineEdit and QComboBox, because a derived editor
    // would match the general class first and be cleared without its own value being reset.
    if (auto *number = qobject_cast<TNumberEdit *>(e))
      number->SetValue(QVariant());
    else if (auto *line = qobject_cast<QLineEdit *>(e))
      line->clear();
    else if (auto *check = qobject_cast<QCheckBox *>(e))
      check->setChecked(false);
    else if (auto *color = qobject_cast<TColorCombo *>(e))
      color->SetColorValue(QVariant());
    else if (auto *lookup = qobject_cast<TLookupCombo *>(e))
      lookup->SetKeyValue(QVariant());
    else if (auto *combo = qobject_cast<QComboBox *>(e))
      combo->setCurrentIndex(-1);
  }
}

// The type row has no binding, so the binder's Load does not fill it and every reload has to call
// this as well.
void TInspectorForm::ShowTypeName() {
  TRowEditor *row = byField.value(QStringLiteral("ControlType"));
  if (!row || !row->editor)
    return;
  QString name;
  if (bound && bound->Active() && !bound->IsEmpty())
    if (const TField *type = bound->FindField(QStringLiteral("ControlType"))) {
      // The stored number is the fallback: it stays on show when the list of kinds is missing or
      // closed or has no row with that ID.
      name = type->AsString();
      const QString list = QStringLiteral("ControlTypeT");
      if (dm.HasDataSet(list) && dm.DataSet(list).Active()) {
        const QVariant kind =
            dm.DataSet(list).Lookup(QStringLiteral("ID"), {name.trimmed().toInt()}, QStringLiteral("Name"));
        if (!kind.isNull())
          name = kind.toString();
      }
    }
  static_cast<QLineEdit *>(row->editor)->setText(name);
}

void TInspectorForm::Finished(const QString &field) {
  // editingFinished also comes when the focus merely leaves an editor, and again after Enter. Only
  // a field changed since the last apply is pending, so an edit is applied once and a mere visit
  // not at all.
  if (pendingField != field)
    return;
  InspectorEditValueChanged(field);
}

void TInspectorForm::InspectorEditValueChanged(const QString &field) {
  // Cleared before the handler runs, so that a focus change caused by it cannot apply the same
  // field a second time.
  pendingField.clear();
  // Remembered because the handler may bind another data set or detach this one; the check before
  // the last load compares with it.
  TDataSet *data = bound;
  if (!data || applying || !OnValueChanged)
    return;
  // Outside edit and insert state the row holds no change to apply.
  const TDataSetState state = data->State();
  if (state != TDataSetState::Edit && state != TDataSetState::Insert)
    return;
  applying = true;
  Inspector->setUpdatesEnabled(false);
  try {
    OnValueChanged(*data, field);
  } catch (...) {
    // Both are put back on failure too; otherwise the inspector would stop repainting and ignore
    // each later edit.
    applying = false;
    Inspector->setUpdatesEnabled(true);
    throw;
  }
  applying = false;
  Inspector->setUpdatesEnabled(true);
  if (binder && bound == data)
    binder->Load();
}

// Does nothing without a current row, since the builder writes its text straight into it.
void TInspectorForm::InspectorEditPropertiesButtonClick(const QString &field) {
  TDataSet *data = bound;
  const TRowEditor *row = byField.value(field);
  if (!data || !row || !OnEditExpression || !data->Active() || data->IsEmpty())
    return;
  // The builder may lead to another selection, so what follows applies only if the same data set
  // is still bound.
  OnEditExpression(*data, field, row->def.onlyOne);
  // The builder wrote its text on OK.
  if (bound == data) {
    // Loaded first, so the editor shows the builder's text before it is applied. If the row is not
    // in edit or insert state, as when nothing was written, the call below returns without doing
    // anything.
    if (binder)
      binder->Load();
    InspectorEditValueChanged(field);
  }
}

void TInspectorForm::InspectorMinimumEditPropertiesInitPopup() {
  InspectorEditPropertiesButtonClick(QStringLiteral("Minimum"));
}

void TInspectorForm::InspectorMaximumEditPropertiesInitPopup() {
  InspectorEditPropertiesButtonClick(QStringLiteral("Maximum"));
}

// Closing only hides the window, which can be shown again with its rows intact. The callback lets
// the owner release the toolbar button that stands for it.
void TInspectorForm::closeEvent(QCloseEvent *e) {
  QWidget::closeEvent(e);
  if (OnClose)
    OnClose();
}

// Closing hides the window as well, so this one place stores the placement and the column width
// for both cases, under the keys FormCreate reads.
void TInspectorForm::hideEvent(QHideEvent *e) {
  TFormPlacement(kSection).Save(this);
  TIniFile ini(ProgramIniPath());
  ini.WriteInteger(kSection, kHeaderWidth, Inspector->columnWidth(0));
  QWidget::hideEvent(e);
}

// F1 is kept here only when a help callback is set; other keys go on to the base class.
void TInspectorForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && OnHelp) {
    OnHelp();
    return;
  }
  QWidget::keyPressEvent(e);
}

} // namespace tarvindo
