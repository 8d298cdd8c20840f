// Kind '1': the text object in its sub-kinds (text, list text, clock) and the page control.
#include "Builders.h"

#include "BlinkText.h"
#include "ChildIndex.h"
#include "DataSet.h"
#include "EmbeddedBuilders.h"
#include "MapControls.h"
#include "PageControl.h"
#include "PictureLoad.h"
#include "PolygonPoints.h"
#include "Rounding.h"
#include "Screens.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

namespace tarvindo {

namespace {

// The size a page control has of its own, which a row without a Width takes.
constexpr QSize kPageControlSize(300, 200);
constexpr int kTabImageSize = 32;

TAlignment CaptionAlignmentOf(int textAlignment, TAlignment fallback) {
  switch (textAlignment) {
  case 1:
    return taLeftJustify;
  case 2:
    return taCenter;
  case 3:
    return taRightJustify;
  default:
    return fallback;
  }
}

// Texts (0, 1, 4), list texts (6) and clocks (8), the columns in the order they are applied.
QWidget *BuildText(TConstruction &c, int subKind) {
  TDataSet &row = c.ControlsT;
  auto *text = CreateControl<TBlinkText>(c);
  text->SetNoFrame(row.FieldByName("NoFrame").AsBoolean());
  text->SetFont(RowFont(c, text->Font()));
  // A frame shape the shapes do not have keeps the rectangle.
  if (const int shape = row.FieldByName("DisplayContent").AsInteger();
      shape >= tst_Rectangle && shape <= tst_Pie)
    text->SetShape(TShapeType(shape));
  text->SetCaptionAlignment(
      CaptionAlignmentOf(row.FieldByName("TextAlignment").AsInteger(), text->CaptionAlignment()));
  text->SetTransparent(row.FieldByName("Transparent").AsBoolean());

  const QString caption = row.FieldByName("Caption").AsString();
  if (subKind == 6) {
    const QStringList lines = MemoLines(caption);
    const int index = RoundedColumn(c, text, "CaptionValue");
    if (index >= 0 && index < lines.size())
      text->SetCaption(lines.at(index));
  } else if (subKind == 8) {
    text->SetCaption(c.Screens.ClockCaption(caption));
    c.Screens.Context().ClockControls.AddID(std::make_unique<TClockControl>(
        text, Tag(text), c.Screens.CurrentMapID(row.FieldByName("MapID").AsInteger()), caption));
  } else {
    text->SetCaption(caption);
  }

  // An integer or nothing: any other text fails the row.
  const QString radius = row.FieldByName("Sebesseg").AsString();
  text->SetRadius(radius.isEmpty() ? 30 : StrToInt(radius));
  text->SetGradientMode(row.FieldByName("Alignment").AsInteger());
  // Turned a quarter one way the text reads as turned three quarters the other.
  if (RoundedColumn(c, text, "Rotation") == 90)
    text->SetRotation(270);

  // A row without a size takes at least a size that shows a word.
  if (row.FieldByName("Width").IsNull()) {
    if (text->width() < 20)
      text->SetWidth(64);
    if (text->height() < 10)
      text->SetHeight(23);
  }
  PlaceControl(c, text);
  // The rotation above recorded the bounds the text had before it was placed.
  text->NewOrigin();

  if (const std::optional<TColor> color = ColorColumn(c, "Color1"))
    text->SetAbraColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color3"))
    text->SetToColor(*color);
  if (const std::optional<TColor> color = ColorColumn(c, "Color2")) {
    TFont font = text->Font();
    font.Color = *color;
    text->SetFont(font);
  }
  SetJumpClick(c, text);
  if (subKind == 6)
    SetInfoAndVar(c);
  return text;
}

// The page control: one tab per Caption line, each tab's picture from the same line of Files. The
// objects on its tabs are built afterwards as its children.
QWidget *BuildPageControl(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  const int id = row.FieldByName("ID").AsInteger();
  auto *pc = CreateControl<TPageControl>(c);
  pc->resize(kPageControlSize);

  // The row's colours and font, or the style's; not those of the page it lies on.
  QPalette palette = QApplication::palette(pc);
  for (int group = 0; group < QPalette::NColorGroups; ++group)
    for (int role = 0; role < QPalette::NColorRoles; ++role)
      palette.setBrush(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                       palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
  const std::optional<TColor> color = ColorColumn(c, "Color1");
  if (color) {
    palette.setColor(QPalette::Window, QColorOf(*color));
    palette.setColor(QPalette::Button, QColorOf(*color));
    if (const std::optional<TColor> fontColor = ColorColumn(c, "Color2")) {
      palette.setColor(QPalette::WindowText, QColorOf(*fontColor));
      palette.setColor(QPalette::ButtonText, QColorOf(*fontColor));
    }
    TFont font;
    if (const QString name = row.FieldByName("FontName").AsString(); !name.isEmpty())
      font.Name = name;
    if (const TField &size = row.FieldByName("FontSize"); !size.IsNull())
      font.Size = RoundToInt(size.AsInteger() * c.Screens.Zoom());
    pc->setFont(QFontOf(font));
  }
  pc->setPalette(palette);
  pc->SetTabPlacement(row.FieldByName("Alignment").AsInteger());
  PlaceControlIgnoringSize(c, pc, true);

  for (const QString &line : MemoLines(row.FieldByName("Caption").AsString())) {
    auto *page = new QWidget;
    page->setAutoFillBackground(color.has_value());
    pc->addTab(page, line);
    SetTag(page, id);
  }
  // Each picture stays on its own tab: a tab whose picture cannot be read has none.
  pc->setIconSize(QSize(kTabImageSize, kTabImageSize));
  const QStringList files = MemoLines(row.FieldByName("Files").AsString());
  for (int i = 0; i < pc->count() && i < files.size(); ++i) {
    try {
      const QImage picture = LoadControlPicture(c.Screens.PictureSources(), files.at(i));
      pc->setTabIcon(i, QIcon(QPixmap::fromImage(picture.scaled(
                            kTabImageSize, kTabImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
    } catch (...) {
    }
  }
  const TField &pageIndex = row.FieldByName("PageIndex");
  const int active = pageIndex.IsNull() ? 0 : pageIndex.AsInteger();
  pc->setCurrentIndex(active >= 0 && active < pc->count() ? active : 0);

  // The handler stays with the page when the screens object is replaced.
  QPointer<TScreens> screens(&c.Screens);
  QObject::connect(pc, &QTabWidget::currentChanged, pc, [screens, pc] {
    if (screens)
      screens->PCChange(pc);
  });
  return pc;
}

} // namespace

QWidget *BuildTextKind(TConstruction &c) {
  const int subKind = c.ControlsT.FieldByName("ControlType2").AsInteger();
  switch (subKind) {
  case 0:
  case 1:
  case 4:
  case 6:
  case 8:
    return BuildText(c, subKind);
  case 2:
    return BuildPageControl(c);
  case 3:
    return BuildWebPage(c);
  case 5:
    return BuildPdfDocument(c);
  case 9:
    return BuildCalendar(c);
  case 10:
    return BuildVideoPlayer(c);
  default:
    // 7, negative and above 10 build nothing.
    return nullptr;
  }
}

} // namespace tarvindo
