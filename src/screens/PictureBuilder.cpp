// Kind '6': the picture object with its list of pictures, each with its transparent colour.
#include "Builders.h"

#include "BlinkImage.h"
#include "DataSet.h"
#include "ErrorLog.h"
#include "PictureLoad.h"
#include "PolygonPoints.h"
#include "Rounding.h"
#include "Screens.h"

namespace tarvindo {

namespace {

// The integer 'text' spells as a colour; none when it is empty or no integer.
TColor ColorOfText(const QString &text) {
  try {
    return TColor(StrToInt(text));
  } catch (...) {
    return clNone;
  }
}

} // namespace

std::pair<QString, TColor> PictureOfLine(const QString &line, const QString &colorValue) {
  const qsizetype semicolon = line.indexOf(QLatin1Char(';'));
  if (semicolon >= 0)
    return {line.left(semicolon), ColorOfText(line.mid(semicolon + 1))};
  return {line, colorValue.isEmpty() ? clNone : ColorOfText(colorValue)};
}

namespace {

// A flow direction the picture does not have gives no flow.
TFlowType FlowOf(const TField &flow) {
  const int value = flow.AsInteger();
  return value >= ft_FlowNone && value <= ft_FlowBottom ? TFlowType(value) : ft_FlowNone;
}

// The pictures, the size, the click and the info text; a failure leaves the rest of them out.
void LoadPictures(TConstruction &c, TBlinkImage *image, double index) {
  TDataSet &row = c.ControlsT;
  try {
    image->SetImageIndex(RoundToInt(index));
    const bool autoSize = row.FieldByName("AutoSize").AsBoolean();
    const QString colorValue = row.FieldByName("ColorValue").AsString();
    const QStringList lines = MemoLines(row.FieldByName("Caption").AsString());
    TErrorChannel &errors = c.Screens.Context().Runtime.Errors;
    for (int i = 0; i < lines.size(); ++i) {
      const auto [file, color] = PictureOfLine(lines.at(i), colorValue);
      image->SetAutoSize(autoSize);
      // A picture that cannot be read is reported and shows its placeholder.
      LoadPictureFile(c.Screens.PictureSources(), *image, file, 0, 0, i, color,
                      [&errors](const QString &text) { errors.WErrorInfo(text); });
    }

    // The row's size, unless the picture's own is asked for or the row has none: then the row
    // takes the size the pictures gave.
    const double zoom = c.Screens.Zoom();
    const TField &width = row.FieldByName("Width");
    const bool stored = !width.IsNull() && width.AsInteger() > 0 && !autoSize;
    image->SetAutoSize(false);
    if (stored) {
      image->SetBounds(image->x(), image->y(), RoundToInt(width.AsInteger() * zoom),
                       RoundToInt(row.FieldByName("Height").AsInteger() * zoom));
    } else {
      row.Edit();
      row.FieldByName("Width").SetAsInteger(RoundToInt(image->width() / zoom));
      row.FieldByName("Height").SetAsInteger(RoundToInt(image->height() / zoom));
      row.Post();
    }

    SetJumpClick(c, image);
    // A picture without an expression has no variable and an empty info text.
    if (!row.FieldByName("CaptionValue").AsString().isEmpty())
      SetInfoAndVar(c);
  } catch (...) {
    CancelEdit(row);
  }
}

} // namespace

QWidget *BuildPictureKind(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  const double zoom = c.Screens.Zoom();
  auto *image = CreateControl<TBlinkImage>(c);
  image->SetBounds(RoundToInt(row.FieldByName("Xpoz").AsInteger() * zoom) + c.OffsetX,
                   RoundToInt(row.FieldByName("YPoz").AsInteger() * zoom) + c.OffsetY, image->width(),
                   image->height());
  image->SetAutoSize(true);

  // A negative picture index plays the pictures in turn.
  const double index = CalcColumnAs(c, image, "CaptionValue", "Képváltás");
  image->SetMove(index < 0);
  image->SetFlow(FlowOf(row.FieldByName("Flow")));
  // Tiling applies to the pictures loaded after it.
  image->SetMozaik(row.FieldByName("Mozaik").AsBoolean());
  LoadPictures(c, image, index);
  image->SetOrigin();

  image->SetRotating(CalcColumnAs(c, image, "Rotating", "Forgás") != 0);
  image->SetRotation(RoundToInt(CalcColumnAs(c, image, "Rotation", "Forgatás")));
  image->SetSpeed(row.FieldByName("Sebesseg").AsString().isEmpty()
                      ? 5
                      : RoundToInt(CalcColumnAs(c, image, "Sebesseg", "Sebesség")));
  return image;
}

} // namespace tarvindo
