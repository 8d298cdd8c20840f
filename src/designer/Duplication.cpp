/*
 * Copies one map object into a grid with advancing variable names and keeps the settings for it in
 * a table row. OpenDuplaT makes sure there is a row, the form edits it through its widgets,
 * ReadDuplaSettings turns it into plain values, and DuplicateControl works from those values
 * alone. It carries the names from cell to cell and calls CreateVarCopy for a name that has no
 * variable yet. The form posts its edits in done(), so a cancelled form changes the stored
 * settings too.
 */
#include "Duplication.h"

#include "AddressNames.h"
#include "ControlRows.h"
#include "Dm.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tarvindo {

namespace {

// These texts are stored in LeftToRight and compared on reading as well as shown on the buttons,
// so a changed text would no longer match the rows already saved.
const QString kRowByRow = QStringLiteral("Sorról sorra");
const QString kColumnByColumn = QStringLiteral("Oszlopról oszlopra");
// A letter's position is the id of its radio button in the form: N is 0, V is 1 and C is 2.
const QString kWithVarCodes = QStringLiteral("NVC");

TTableDef DuplaDef() {
  TTableDef def;
  def.name = QStringLiteral("DuplaT");
  auto field = [&def](const char *name, TFieldType type, int size, const char *label) {
    TFieldDef f;
    f.name = QLatin1String(name);
    f.type = type;
    f.size = size;
    f.label = QString::fromUtf8(label);
    def.fields.append(f);
  };
  field("Id", TFieldType::AutoInc, 0, "");
  field("Col", TFieldType::Integer, 0, "Oszlopok száma");
  field("Row", TFieldType::Integer, 0, "Sorok száma");
  field("XGap", TFieldType::Integer, 0, "Rés vízszintesen");
  field("YGap", TFieldType::Integer, 0, "Rés függőlegesen");
  field("LeftToRight", TFieldType::String, 50, "Változó nevek növelése");
  field("WithVar", TFieldType::String, 1, "Változók léztrhozása");
  field("IncMain", TFieldType::Boolean, 0, "Fő változó növelése");
  field("IncMin", TFieldType::Boolean, 0, "Min változó növelése");
  field("IncMax", TFieldType::Boolean, 0, "Max változó növelése");
  return def;
}

// The running name of one of the three variables of the copies, and the column it goes to.
struct TRunning {
  const char *column;
  bool increment;
  // Null when the object's column is empty or names no known variable; the copies then keep that
  // column as it was copied.
  const TVar *source;
  QString name;
};

} // namespace

// Opens the table, fills in a row when there is none and ends on the first row, so callers can
// read the fields without checking for an empty table.
std::unique_ptr<TSqlTable> OpenDuplaT(TDm &dm) {
  auto dupla = std::make_unique<TSqlTable>(DuplaDef(), &dm.Connection);
  if (!OpenTable(*dupla))
    throw EDatabaseError(QStringLiteral("Nem sikerült megnyitni a táblát: DuplaT"));
  // Only an empty table gets the defaults, which preserves the settings used last. They equal the
  // initial values in TDuplaSettings, so change both together.
  if (dupla->IsEmpty()) {
    dupla->Append();
    dupla->FieldByName("Col").SetAsInteger(3);
    dupla->FieldByName("Row").SetAsInteger(3);
    dupla->FieldByName("XGap").SetAsInteger(2);
    dupla->FieldByName("YGap").SetAsInteger(2);
    dupla->FieldByName("LeftToRight").SetAsString(kRowByRow);
    dupla->FieldByName("WithVar").SetAsString(QStringLiteral("C"));
    dupla->FieldByName("IncMain").SetAsBoolean(true);
    dupla->FieldByName("IncMin").SetAsBoolean(true);
    dupla->FieldByName("IncMax").SetAsBoolean(true);
    dupla->Post();
  }
  dupla->First();
  return dupla;
}

TDuplaSettings ReadDuplaSettings(TSqlTable &dupla) {
  TDuplaSettings s;
  s.Col = dupla.FieldByName("Col").AsInteger();
  s.Row = dupla.FieldByName("Row").AsInteger();
  s.XGap = dupla.FieldByName("XGap").AsInteger();
  s.YGap = dupla.FieldByName("YGap").AsInteger();
  s.RowByRow = dupla.FieldByName("LeftToRight").AsString() == kRowByRow;
  const QString withVar = dupla.FieldByName("WithVar").AsString();
  s.WithVar = withVar.isEmpty() ? QLatin1Char('C') : withVar.at(0);
  s.IncMain = dupla.FieldByName("IncMain").AsBoolean();
  s.IncMin = dupla.FieldByName("IncMin").AsBoolean();
  s.IncMax = dupla.FieldByName("IncMax").AsBoolean();
  return s;
}

// The new row takes over the source's PLC, type, size, scale and save fields; only the name and
// the address are its own.
void CreateVarCopy(TDm &dm, const TVar &source, const QString &fullName) {
  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  if (!vs.Active())
    vs.Open();
  // The part before the first dot is the block: Pump.Speed2 is stored as block Pump and value name
  // Speed2, and a name without a dot gets an empty block.
  const qsizetype dot = fullName.indexOf(QLatin1Char('.'));
  int wordNo = source.FWordNo, bitNo = source.BitNo;
  // The search is handed the source's own word and bit, and the row below stores what the two
  // variables hold afterwards.
  FindFreeAddress(dm, source.PlcID, source.FCode, wordNo, bitNo, VarSizeCode(source.VType, source.VSize));
  vs.Append();
  try {
    vs.FieldByName("Block").SetAsString(dot < 0 ? QString() : fullName.left(dot));
    vs.FieldByName("ValueName").SetAsString(dot < 0 ? fullName : fullName.mid(dot + 1));
    vs.FieldByName("PlcID").SetAsInteger(source.PlcID);
    vs.FieldByName("WordNo").SetAsInteger(wordNo);
    vs.FieldByName("BitNo").SetAsInteger(bitNo);
    vs.FieldByName("Scale").SetAsFloat(source.Scale);
    vs.FieldByName("SaveFlag").SetAsInteger(source.SaveFlag);
    vs.FieldByName("FCode").SetAsInteger(source.FCode);
    vs.FieldByName("SaveLinkId1").SetAsInteger(source.SaveLinkId1);
    vs.FieldByName("SaveLinkId2").SetAsInteger(source.SaveLinkId2);
    vs.FieldByName("SaveLinkId3").SetAsInteger(source.SaveLinkId3);
    vs.FieldByName("TypeI").SetAsInteger(source.VType);
    vs.FieldByName("VSize").SetAsInteger(source.VSize);
    vs.Post();
  } catch (...) {
    // A failed Post can leave the row in insert state. It is dropped before the error goes on, as
    // the data module's other users share this table.
    if (vs.State() == TDataSetState::Insert)
      vs.Cancel();
    throw;
  }
}

// The source is loaded into rows of its own, because ControlsT moves to each appended copy while
// the source is still being read. Each copy is posted by itself.
void DuplicateControl(TDm &dm, const TVars &vars, int sourceId, const TDuplaSettings &settings) {
  TControlRows source(&dm.Connection);
  source.Load(QStringLiteral("select * from controls where id=?"), {sourceId});
  if (source.IsEmpty())
    return;
  const auto varOf = [&](const char *column) -> const TVar * {
    const QString text = source.FieldByName(QLatin1String(column)).AsString();
    return text.isEmpty() ? nullptr : vars.GetVarByName(text);
  };
  std::array<TRunning, 3> running{{{"CaptionValue", settings.IncMain, varOf("CaptionValue"), {}},
                                   {"Minimum", settings.IncMin, varOf("Minimum"), {}},
                                   {"Maximum", settings.IncMax, varOf("Maximum"), {}}}};
  const int width = source.FieldByName("Width").AsInteger(),
            height = source.FieldByName("Height").AsInteger();
  const int x = source.FieldByName("Xpoz").AsInteger(), y = source.FieldByName("YPoz").AsInteger();
  const bool toColour = source.FieldByName("CaptionToColor").AsBoolean();
  TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
  if (!controls.Active())
    controls.Open();

  // Cell (1, 1) is the source itself: nothing is appended, only the running names get their
  // starting points. Both loops below reach it first, and the later cells rely on that.
  const auto cell = [&](int r, int c) {
    if (r == 1 && c == 1) {
      for (TRunning &v : running)
        v.name = v.source ? v.source->VarName() : QString();
      return;
    }
    controls.Append();
    try {
      // The whole row is copied first and the position and names are set over it; in the other
      // order the copy would overwrite them.
      CopyRecordFields(controls, source);
      // With x 10, width 50 and a gap of 2, column 3 lands at 10 + 2 * 52 = 114. A negative gap
      // makes the copies overlap.
      controls.FieldByName("Xpoz").SetAsInteger(x + (c - 1) * (width + settings.XGap));
      controls.FieldByName("YPoz").SetAsInteger(y + (r - 1) * (height + settings.YGap));
      if (settings.WithVar != QLatin1Char('N'))
        for (TRunning &v : running) {
          if (!v.increment || !v.source)
            continue;
          // Each name is derived from the previous copy's, so the order of the cells decides the
          // numbering. The last argument is true only for V, which wants a new name every time.
          v.name = NextVarName(dm, vars, v.name, settings.WithVar == QLatin1Char('V'));
          controls.FieldByName(QLatin1String(v.column)).SetAsString(v.name);
          // running[0] is CaptionValue: when CaptionToColor is set, ColorValue has to follow the
          // caption to its new variable.
          if (&v == &running[0] && toColour)
            controls.FieldByName("ColorValue").SetAsString(v.name);
          if (!vars.GetVarByName(v.name))
            CreateVarCopy(dm, *v.source, v.name);
        }
      controls.Post();
    } catch (...) {
      if (controls.State() == TDataSetState::Insert)
        controls.Cancel();
      throw;
    }
  };
  // In a 3 by 3 grid, row by row gives the first new names to row 1, column 2 and the third to row
  // 2, column 1; column by column swaps these two.
  if (settings.RowByRow) {
    for (int r = 1; r <= settings.Row; ++r)
      for (int c = 1; c <= settings.Col; ++c)
        cell(r, c);
  } else {
    for (int c = 1; c <= settings.Col; ++c)
      for (int r = 1; r <= settings.Row; ++r)
        cell(r, c);
  }
}

TDuplikalForm::TDuplikalForm(TDm &dm, QWidget *parent) : QDialog(parent), dupla(OpenDuplaT(dm)) {
  setObjectName(QStringLiteral("DuplikalForm"));
  setWindowTitle(QStringLiteral("Duplikálás"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  layout->addLayout(form);
  auto spin = [&](const char *column, const QString &label) {
    auto *edit = new QSpinBox(this);
    edit->setRange(1, 100);
    // Counts stay within 1 and 100, but a gap may be zero or negative, which lets copies touch or
    // overlap.
    if (QByteArray(column).endsWith("Gap"))
      edit->setRange(-1000, 1000);
    // Set before the signal is connected, so that loading the value does not put the row into edit
    // state.
    edit->setValue(dupla->FieldByName(QLatin1String(column)).AsInteger());
    // The first change opens the edit that done() posts later. The captured column pointer stays
    // valid because spin is called with string literals only.
    connect(edit, &QSpinBox::valueChanged, this, [this, column](int value) {
      if (dupla->State() == TDataSetState::Browse)
        dupla->Edit();
      dupla->FieldByName(QLatin1String(column)).SetAsInteger(value);
    });
    form->addRow(label, edit);
    return edit;
  };
  ColEdit = spin("Col", QStringLiteral("Oszlopok száma"));
  RowEdit = spin("Row", QStringLiteral("Sorok száma"));
  XGapEdit = spin("XGap", QStringLiteral("Rés vízszintesen"));
  YGapEdit = spin("YGap", QStringLiteral("Rés függőlegesen"));

  auto radios = [&](const QString &title, const QStringList &items, int checked) {
    auto *box = new QGroupBox(title, this);
    auto *boxLayout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
      auto *radio = new QRadioButton(items.at(i), box);
      group->addButton(radio, i);
      boxLayout->addWidget(radio);
      radio->setChecked(i == checked);
    }
    layout->addWidget(box);
    return group;
  };
  const auto write = [this](const char *column, const QString &value) {
    if (dupla->State() == TDataSetState::Browse)
      dupla->Edit();
    dupla->FieldByName(QLatin1String(column)).SetAsString(value);
  };
  LeftToRightGroup = radios(QStringLiteral("Változó nevek növelése"), {kRowByRow, kColumnByColumn},
                            dupla->FieldByName("LeftToRight").AsString() == kColumnByColumn ? 1 : 0);
  connect(LeftToRightGroup, &QButtonGroup::idClicked, this,
          [write](int id) { write("LeftToRight", id == 1 ? kColumnByColumn : kRowByRow); });
  // A stored C is found at 2 and selects the third button; a letter outside the three falls back
  // to that button as well.
  const qsizetype withVar = kWithVarCodes.indexOf(dupla->FieldByName("WithVar").AsString().left(1));
  WithVarGroup =
      radios(QStringLiteral("Változók léztrhozása"),
             {QStringLiteral("Ne hozzon létre változókat"), QStringLiteral("Változók létrehozása mindig"),
              QStringLiteral("Csak akkor ha nem létezik")},
             withVar < 0 ? 2 : int(withVar));
  connect(WithVarGroup, &QButtonGroup::idClicked, this,
          [write](int id) { write("WithVar", kWithVarCodes.mid(id, 1)); });

  auto check = [&](const char *column, const QString &caption) {
    auto *box = new QCheckBox(caption, this);
    box->setChecked(dupla->FieldByName(QLatin1String(column)).AsBoolean());
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
      if (dupla->State() == TDataSetState::Browse)
        dupla->Edit();
      dupla->FieldByName(QLatin1String(column)).SetAsBoolean(on);
    });
    layout->addWidget(box);
    return box;
  };
  IncMainCheck = check("IncMain", QStringLiteral("Fő változó növelése"));
  IncMinCheck = check("IncMin", QStringLiteral("Min változó növelése"));
  IncMaxCheck = check("IncMax", QStringLiteral("Max változó növelése"));

  auto *buttons = new QHBoxLayout;
  auto *ok = new QPushButton(QStringLiteral("OKÉ"), this);
  ok->setObjectName(QStringLiteral("OkBtn"));
  ok->setDefault(true);
  auto *cancel = new QPushButton(QStringLiteral("Mégse"), this);
  cancel->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDuplikalForm::~TDuplikalForm() = default;

// accept(), reject() and a dialog's close box all end here, which makes it the one place for the
// post. The row is stored before the base class reports the result.
void TDuplikalForm::done(int result) {
  // The settings stay for the next time, whichever way the form closes.
  if (dupla->State() == TDataSetState::Edit || dupla->State() == TDataSetState::Insert)
    dupla->Post();
  QDialog::done(result);
}

// Without a Help callback F1 goes on to QDialog, which also needs the other keys to handle Enter
// and Esc.
void TDuplikalForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1 && Help) {
    Help(QStringLiteral("objektumduplikálás"));
    return;
  }
  QDialog::keyPressEvent(e);
}

} // namespace tarvindo
