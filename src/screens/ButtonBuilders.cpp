// Kind '3': the operator's input objects, chosen by ClickOperation: the button, the check box and
// the radio group, the columns of each in the order they are applied.
#include "Builders.h"

#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkRadioGroup.h"
#include "DataSet.h"
#include "PictureLoad.h"
#include "Screens.h"

#include <QPointer>

namespace tarvindo {

namespace {

constexpr int kCheckBox = 7;
constexpr int kRadioGroup = 8;
constexpr int kLastOperation = 14;

// The operations that act on the variable CaptionValue names: their objects register it.
bool ActsOnVariable(int operation) {
  return operation == 0 || operation == 2 || operation == 5 || operation == kCheckBox ||
         operation == kRadioGroup;
}

// The info text of an operation that names no variable.
QString OperationInfo(int operation) {
  switch (operation) {
  case 1:
    return QStringLiteral("Info");
  case 3:
    return QStringLiteral("Térképre");
  case 4:
    return QStringLiteral("Grafikonra");
  case 6:
    return QStringLiteral("URL");
  case 9:
  case 10:
  case 11:
    return QStringLiteral("Recept");
  case 12:
    return QStringLiteral("Űrlap");
  case 13:
    return QStringLiteral("Nyugta");
  default:
    return QString();
  }
}

// The caption's direction for a turn of 'degrees'; nothing for the other turns.
std::optional<TCaptionOrientation> OrientationOf(int degrees) {
  switch (degrees) {
  case 0:
    return coHorizontal;
  case 90:
    return coVertical;
  case 180:
    return coHorizontalReversed;
  case 270:
    return coVerticalReversed;
  default:
    return std::nullopt;
  }
}

QWidget *BuildButton(TConstruction &c, int operation) {
  TDataSet &row = c.ControlsT;
  auto *button = CreateControl<TBlinkBtn>(c);
  TFont font = RowFont(c, button->Font());
  button->SetFont(font);
  if (const std::optional<TCaptionOrientation> orientation =
          OrientationOf(RoundedColumn(c, button, "Rotation")))
    button->SetCaptionOrientation(*orientation);
  TDegrade degrade = button->Degrade();
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    degrade.FromColor = *color;
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    degrade.ToColor = *color;
  button->SetDegrade(degrade);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2")) {
    font.Color = *color;
    button->SetFont(font);
  }
  button->SetFejlec(row.FieldByName("BtnFejlec").AsString());
  // The header's size is not zoomed.
  TFont header = button->Font();
  header.Size = row.FieldByName("Font2Size").AsInteger();
  if (header.Size < 1)
    header.Size = 7;
  button->SetFontFejlec(header);
  button->SetSpacing(0);
  button->SetMargin(4);

  // A step button shows its first step and a chooser its first choice; the others their title.
  if (operation == 0 || operation == 2) {
    const QStringList lines = MemoLines(row.FieldByName("Caption").AsString());
    button->SetCaption(lines.isEmpty() ? QString() : lines.first());
  } else {
    button->SetCaption(row.FieldByName("Fejlec").AsString());
  }
  if (const int layout = row.FieldByName("Alignment").AsInteger();
      layout >= blGlyphLeft && layout <= blGlyphBottom)
    button->SetLayout(TButtonLayout(layout));
  // A picture that cannot be read leaves the button without one.
  if (const QStringList files = MemoLines(row.FieldByName("Files").AsString()); !files.isEmpty()) {
    try {
      button->SetGlyph(LoadControlPicture(c.Screens.PictureSources(), files.first()));
    } catch (...) {
      button->SetGlyph(QImage());
    }
  }
  // Selectors of one DisplayContent are one group, which may be left with none down.
  if (operation == 5) {
    button->SetGroupIndex(row.FieldByName("DisplayContent").AsInteger());
    button->SetAllowAllUp(true);
  }
  PlaceControl(c, button);

  // Recipes and forms stay usable from a read-only button.
  const bool actionRuns = !row.FieldByName("ReadOnly").AsBoolean() || (operation >= 9 && operation <= 12);
  const TScreensHandler handler = actionRuns ? &TScreens::BitBtnClickClick : &TScreens::BitBtnReadOnlyClick;
  QPointer<TScreens> screens(&c.Screens);
  button->OnClick = [screens, handler](TBlinkBtn *sender) {
    if (screens)
      PostHandler(*screens, sender, handler);
  };
  return button;
}

QWidget *BuildCheckBox(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *box = CreateControl<TBlinkCheckBox>(c);
  box->SetCaption(row.FieldByName("Fejlec").AsString());
  box->SetFullSizeCheck(true);
  TFont font = RowFont(c, box->Font());
  box->SetFont(font);
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    box->SetColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2")) {
    font.Color = *color;
    box->SetFont(font);
  }
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    box->SetCheckColor(*color);
  PlaceControl(c, box);
  // A read-only box stays enabled; a click on it writes nothing. The handler reads the state the
  // box had before the click, so it runs at once.
  if (!row.FieldByName("ReadOnly").AsBoolean())
    SetCheckBoxClick(c.Screens, box);
  return box;
}

QWidget *BuildRadioGroup(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  auto *group = CreateControl<TBlinkRadioGroup>(c);
  group->SetCaption(row.FieldByName("Fejlec").AsString());
  TFont font = RowFont(c, group->Font());
  group->SetFont(font);
  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    group->SetColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2")) {
    font.Color = *color;
    group->SetFont(font);
  }
  group->SetItems(MemoLines(row.FieldByName("Caption").AsString()));
  PlaceControl(c, group);
  const bool readOnly = row.FieldByName("ReadOnly").AsBoolean();
  group->SetEnabled(!readOnly);
  if (!readOnly)
    SetRadioGroupClick(c.Screens, group);
  return group;
}

} // namespace

void SetCheckBoxClick(TScreens &screens, TBlinkCheckBox *box) {
  QPointer<TScreens> alive(&screens);
  box->OnClick = [alive](TCheckboxEx *sender) {
    if (alive)
      alive->CheckBox1Click(sender);
  };
}

void SetRadioGroupClick(TScreens &screens, TBlinkRadioGroup *group) {
  QPointer<TScreens> alive(&screens);
  group->OnClick = [alive](TBlinkRadioGroup *sender) {
    if (alive)
      alive->RadioGroup1Click(sender);
  };
}

QWidget *BuildButtonKind(TConstruction &c) {
  const int operation = c.ControlsT.FieldByName("ClickOperation").AsInteger();
  if (operation < 0 || operation > kLastOperation)
    return nullptr;
  QWidget *control = nullptr;
  if (operation == kCheckBox)
    control = BuildCheckBox(c);
  else if (operation == kRadioGroup)
    control = BuildRadioGroup(c);
  else
    control = BuildButton(c, operation);
  if (ActsOnVariable(operation))
    SetInfoAndVar(c);
  else
    c.Info = OperationInfo(operation);
  return control;
}

} // namespace tarvindo
