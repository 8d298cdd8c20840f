// New objects placed with the placement tools, and objects edited by a double click: both through
// the property form of the object's kind over its row of the objects table.
#include "ScreenDesigner.h"

#include "BarGraph.h"
#include "BarGraphForm.h"
#include "BlinkBtn.h"
#include "BlinkText.h"
#include "ButtonForm.h"
#include "ChartControl.h"
#include "ChildIndex.h"
#include "DesignPanel.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "ImageForm.h"
#include "LabelForm.h"
#include "MeterForm.h"
#include "RaScrollBox.h"
#include "Rounding.h"
#include "Screens.h"
#include "ShapeForm.h"
#include "ValueForm.h"

#include <QTabWidget>
#include <QToolButton>

namespace tarvindo {

namespace {

using TDefaults = std::initializer_list<std::pair<const char *, QVariant>>;

// Fills columns of the row that PlaceNewControl has appended; nothing is posted here. A null
// variant clears the field, while an empty string is stored as a value, so the two leave different
// rows.
void SetColumns(TDataSet &row, TDefaults columns) {
  for (const auto &[name, value] : columns) {
    TField &field = row.FieldByName(QLatin1String(name));
    if (value.isNull())
      field.Clear();
    else
      field.SetValue(value);
  }
}

// The colours a text object starts with: main, gradient end and font colour.
void TextColours(TDataSet &row) {
  // A throwaway object supplies the colours, so new rows follow the class's own defaults when
  // those change.
  const TBlinkText fresh;
  SetColumns(row, {{"Color1", qint64(fresh.AbraColor())},
                   {"Color3", qint64(fresh.ToColor())},
                   {"Color2", qint64(fresh.Font().Color)}});
}

// Empty but not null, so SetColumns stores it instead of clearing the field, as it does for the
// Caption of kind 6.
const QVariant kEmpty = QStringLiteral("");

// The columns of a new object of 'kind' (1 to 8) before its form opens.
void NewControlDefaults(TDataSet &row, int kind) {
  // Shared by kinds 5 and 7. The array behind an initializer_list lives as long as the variable it
  // was written into, so the list is good until this function returns but must not be returned or
  // kept.
  const TDefaults sectors{{"Sectors", true},
                          {"SectorColorLoLo", 0x008000},
                          {"SectorColorLow", 0x00FF00},
                          {"SectorColorMed", 0x00FFFF},
                          {"SectorColorHi", 0x0000FF},
                          {"SectorColorHiHi", 0x000080},
                          {"SectorLoLo", "0"},
                          {"SectorLow", "70"},
                          {"SectorHi", "90"},
                          {"SectorHiHi", "100"}};
  // Map, z-order, parent and position are left to PlaceNewControl, which sets them afterwards. An
  // unlisted kind changes nothing.
  switch (kind) {
  case 1:
    SetColumns(row, {{"Alignment", 4},
                     {"Bold", true},
                     {"Italic", false},
                     {"CaptionValueMax", "100"},
                     {"CaptionValueMin", "0"},
                     {"ColorValueMax", 100},
                     {"ColorValueMin", 0},
                     {"DisplayContent", 0},
                     {"ControlType2", 0},
                     {"ClickOperation", 0},
                     {"FontName", "Arial"},
                     {"FontSize", 14},
                     {"Sebesseg", "30"},
                     {"Transparent", false}});
    TextColours(row);
    break;
  case 2: {
    SetColumns(row, {{"ColorValueMax", 100},
                     {"ColorValueMin", 0},
                     {"DisplayContent", 101},
                     {"Reverse", kEmpty},
                     {"Caption", kEmpty},
                     {"CaptionValue", kEmpty},
                     {"Rotation", "0"},
                     {"Transparent", false},
                     {"Sebesseg", "12"},
                     {"XIncrement", 1},
                     {"FontName", "Arial"},
                     {"FontSize", 8}});
    // Color2 holds the frame colour here, whereas kinds 1, 3 and 4 keep their font colour in that
    // column.
    const TBlinkShape fresh;
    // The shapes have no fill colour of their own: they fill with the face colour of the page's
    // buttons, as a new one does.
    SetColumns(row, {{"Color1", qint64(fresh.AbraColor())},
                     {"Color3", qint64(fresh.ToColor())},
                     {"Color2", qint64(fresh.FrameColor())},
                     {"Color4", qint64(clBtnFace)}});
    break;
  }
  case 3: {
    SetColumns(row, {{"CaptionToColor", true},
                     {"CaptionToPopup", true},
                     {"Alignment", 0},
                     {"ClickOperation", 0},
                     {"CaptionValueMax", "10"},
                     {"CaptionValueMin", "0"},
                     {"ColorValueMax", 100},
                     {"ColorValueMin", 0},
                     {"DisplayContent", 0},
                     {"Font2Size", 9},
                     {"Transparent", false},
                     {"FontName", "Arial"},
                     {"FontSize", 14},
                     {"Bold", true},
                     {"Italic", false},
                     {"Fejlec", kEmpty},
                     {"BtnFejlec", kEmpty}});
    const TBlinkBtn fresh;
    SetColumns(row, {{"Color1", qint64(fresh.Degrade().FromColor)},
                     {"Color3", qint64(fresh.Degrade().ToColor)},
                     {"Color2", qint64(fresh.Font().Color)}});
    break;
  }
  case 4:
    SetColumns(row, {{"CaptionToColor", true}, {"CaptionToPopup", true}, {"Width", 80},
                     {"Height", 40},           {"Alignment", 4},         {"ColorValueMax", 100},
                     {"ColorValueMin", 0},     {"DisplayContent", 0},    {"FontName", "Arial"},
                     {"FontSize", 14},         {"Font2Size", 9},         {"Bold", true},
                     {"Italic", false},        {"Decimals", 1},          {"Transparent", false},
                     {"Minimum", "0"},         {"Maximum", "100"},       {"ReadOnly", false},
                     {"Sebesseg", "30"},       {"XDateTime", false},     {"ValueFormat", 1},
                     {"Fejlec", kEmpty}});
    TextColours(row);
    break;
  case 5: {
    SetColumns(row, {{"XIncrement", 20},
                     {"YIncrement", 1},
                     {"CaptionValueMax", "100"},
                     {"CaptionValueMin", "0"},
                     {"ColorValueMax", 100},
                     {"ColorValueMin", 0},
                     {"Color4", 0x008000},
                     {"DisplayContent", 0},
                     {"FontName", "Arial"},
                     {"FontSize", 7},
                     {"Bold", false},
                     {"Italic", false},
                     {"Transparent", false},
                     {"Reverse", "F"},
                     {"MinorTicks", 5},
                     {"MajorTicks", 10},
                     {"ReadOnly", true},
                     {"NoFrame", true}});
    SetColumns(row, sectors);
    // BackColor goes to Color1 and AbraColor to Color3, while kinds 1, 2 and 4 keep AbraColor in
    // Color1; a shared colour helper would have to allow for this.
    const TBarGraph fresh;
    SetColumns(row, {{"Color1", qint64(fresh.BackColor())},
                     {"Color3", qint64(fresh.AbraColor())},
                     {"Color2", qint64(fresh.Font().Color)}});
    break;
  }
  case 6:
    SetColumns(row, {{"CaptionValueMax", "100"},
                     {"CaptionValueMin", "0"},
                     {"ColorValueMax", 100},
                     {"ColorValueMin", 0},
                     {"DisplayContent", 0},
                     {"AutoSize", true},
                     {"Transparent", false},
                     {"Rotating", kEmpty},
                     {"Reverse", kEmpty},
                     {"Caption", QVariant()}});
    break;
  case 7:
    SetColumns(row, {{"CaptionValueMax", "100"}, {"CaptionValueMin", "0"}, {"ColorValueMax", 100},
                     {"ColorValueMin", 0},       {"DisplayContent", 0},    {"StartAngle", 120},
                     {"EndAngle", 420},          {"Transparent", false},   {"Karima", true},
                     {"Reverse", "F"},           {"CenterVisible", false}, {"Color1", 0xC0DCC0},
                     {"Color2", 0xFF0000},       {"Color3", 0x800000},     {"Color4", 0x008000},
                     {"XIncrement", 10},         {"ScaleTicks", true},     {"MinorTicks", 5},
                     {"MajorTicks", 10},         {"PointerLength", 1},     {"PointerType", 0},
                     {"ReadOnly", true}});
    SetColumns(row, sectors);
    break;
  case 8:
    SetColumns(row, {{"CaptionValueMax", "5"},
                     {"CaptionValueMin", "6"},
                     {"ColorValueMax", 0},
                     {"ColorValueMin", 0},
                     {"DisplayContent", 0},
                     {"FontName", "Arial"},
                     {"FontSize", 7},
                     {"Bold", false},
                     {"Italic", false},
                     {"Transparent", false},
                     {"YMinimum", "-1"},
                     {"YMaximum", "31"},
                     {"YIncrement", 0.1},
                     {"ReadOnly", false},
                     {"Color1", 0xC0C0C0},
                     {"Color2", 0xC0DCC0},
                     {"Color3", 0},
                     {"Color4", 0xF0CAA6}});
    break;
  default:
    break;
  }
}

// The name prefix of the forms of each kind of placement tool.
QString KindPrefix(int kind) {
  // Indexed by kind minus one: kind 1 gives "Cim", kind 6 "Ima". Any other kind gives a null
  // string, which ShowPropertyForm answers with Rejected.
  static const char *const prefixes[] = {"Cim", "Ala", "But", "Val", "Bar", "Ima", "Gau", "Gra"};
  return kind >= 1 && kind <= 8 ? QLatin1String(prefixes[kind - 1]) : QString();
}

} // namespace

// Runs the form for a three-letter prefix over the current row of ControlsT and returns the dialog
// result. The caller must have the row in insert or edit state and must end it with Post or
// Cancel. A missing data module or dialog host counts as Rejected, so the caller then cancels.
int TDesigner::ShowPropertyForm(const QString &prefix, QWidget *parent) {
  TDm *dm = Dm();
  IPropertyDialogHost *forms = host.PropertyDialogHost();
  if (!dm || !forms)
    return QDialog::Rejected;
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  // The form is a temporary that lives until the return statement is complete, long enough for the
  // modal exec.
  auto run = [](QDialog &&dialog) { return dialog.exec(); };
  const auto is = [&prefix](std::initializer_list<const char *> names) {
    for (const char *name : names)
      if (prefix == QLatin1String(name))
        return true;
    return false;
  };
  // "Pag" and "Bro", like "Iv_", "Cso" and "LED" below, are not produced by KindPrefix; they
  // arrive from cyResizer1DblClick, which takes the prefix from the object's name.
  if (is({"Cim", "Pag", "Bro"}))
    return run(TLabelForm(*dm, *forms, parent));
  if (is({"Ala", "Iv_", "Cso", "LED"}))
    return run(TShapeForm(*dm, *forms, parent));
  if (is({"But"}))
    return run(TButtonForm(*dm, *forms, parent));
  if (is({"Val"}))
    return run(TValueForm(*dm, *forms, parent));
  if (is({"Bar"}))
    return run(TBarGraphForm(*dm, *forms, parent));
  if (is({"Gau"}))
    return run(TMeterForm(*dm, *forms, parent));
  if (is({"Ima"}))
    return run(TImageForm(*dm, *forms, host.PictureSources().PictureList, parent));
  if (is({"Gra"}))
    return chartForm->Execute(controls, parent);
  return QDialog::Rejected;
}

// Appends a row, fills it and lets the form edit it. The row is posted only when the form is
// accepted; otherwise it is cancelled and the table stays as it was.
void TDesigner::PlaceNewControl() {
  TRaScrollBox *box = host.ActivePageBox();
  TScreens *screens = host.Screens();
  QWidget *view = resizer.View();
  TDm *dm = Dm();
  const int kind = ControlType;
  if (box && screens && view && dm && host.PropertyDialogHost() && kind >= 1 && kind <= 8) {
    TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
    try {
      if (!controls.Active())
        controls.Open();
      const int mapId = host.ActiveMapID();
      const int zorder = MaxMapZOrder(mapId) + 1;
      const double zoom = host.Zoom() > 0 ? host.Zoom() : 1.0;
      // The pointer on the page, as the status bar shows it before the zoom is taken off.
      const QPoint onPage = box->Page()->mapFrom(box->viewport(), view->mapToParent(LastPointer));
      controls.Append();
      NewControlDefaults(controls, kind);
      controls.FieldByName("ControlType").SetAsString(QString::number(kind));
      controls.FieldByName("MapID").SetAsInteger(mapId);
      controls.FieldByName("Zorder").SetAsInteger(zorder);
      QPoint at = onPage;
      // With exactly one object selected, that object may become the parent. A pointer whose
      // widget is gone gives null, fails both casts and ends in the branch without a parent.
      const QList<QPointer<QWidget>> selection = resizer.Controls();
      QWidget *container = selection.size() == 1 ? selection.first().data() : nullptr;
      auto *tabs = qobject_cast<QTabWidget *>(container);
      if (tabs && tabs->currentWidget() && Tag(tabs) != 0) {
        controls.FieldByName("ParentID").SetAsInteger(Tag(tabs));
        controls.FieldByName("ParentPageIndex").SetAsInteger(tabs->currentIndex());
        // The position is stored relative to the parent: a pointer at (260, 180) on the page, over
        // a tab sheet whose corner lies at (200, 100), becomes (60, 80).
        at = tabs->currentWidget()->mapFrom(box->Page(), onPage);
      } else if (qobject_cast<TChartControl *>(container) && Tag(container) != 0) {
        controls.FieldByName("ParentID").SetAsInteger(Tag(container));
        at = container->mapFrom(box->Page(), onPage);
      } else {
        controls.FieldByName("ParentID").Clear();
      }
      // The row keeps unzoomed coordinates: at zoom 1.5 a point 150 pixels from the left is stored
      // as 100.
      controls.FieldByName("Xpoz").SetAsInteger(RoundToInt(at.x() / zoom));
      controls.FieldByName("YPoz").SetAsInteger(RoundToInt(at.y() / zoom));
      if (ShowPropertyForm(KindPrefix(kind), box->window()) == QDialog::Accepted) {
        // Called while the new row is still pending. InsertMapControl has to follow Post, as it is
        // given the row as it was stored.
        MakeUndo(QStringLiteral("Új objektum"));
        controls.Post();
        screens->InsertMapControl(controls, mapId, box, false);
      } else {
        controls.Cancel();
      }
    } catch (const EDatabaseError &e) {
      // A failed Post can leave the row pending. An error from Open, or one after a successful
      // Post, finds another state and has nothing to cancel.
      if (controls.State() == TDataSetState::Insert)
        controls.Cancel();
      ErrorChannel().WErrorInfo(QStringLiteral("Hiba az új objektum létrehozásakor. ") + e.Message());
    }
  }
  // Done even when nothing was placed. Kind 0 lies outside 1 to 8, so the next call places
  // nothing; with MoreControl the kind stays for another object.
  if (!MoreControl && designPanel) {
    designPanel->toolSelectBtn->setChecked(true);
    ControlType = 0;
  }
}

void TDesigner::PostResizerRelease() {
  resizer.PostRelease();
}

// Edits the first selected object through its form and, when that is accepted, replaces the widget
// with one built from the posted row. Further selected objects are ignored.
void TDesigner::cyResizer1DblClick() {
  const QList<QPointer<QWidget>> selection = resizer.Controls();
  TRaScrollBox *box = host.ActivePageBox();
  TScreens *screens = host.Screens();
  TDm *dm = Dm();
  if (selection.isEmpty() || !selection.first() || !box || !screens || !dm)
    return;
  QWidget *object = selection.first();
  // A tab sheet stands for its tab object.
  while (object && Tag(object) == 0)
    object = object->parentWidget();
  if (!object)
    return;
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  try {
    if (!controls.Active())
      controls.Open();
    if (controls.Locate(QStringLiteral("ID"), Tag(object))) {
      // Read now because the object is gone after FreeObject. The first three characters choose
      // the form: "LED7" gives "LED" and so the shape form.
      const QString prefix = object->objectName().left(3);
      controls.Edit();
      const int result = ShowPropertyForm(prefix, box->window());
      // The modal form may have taken the mouse release, which would leave the overlay in a drag.
      // The reset is queued, not immediate.
      PostResizerRelease();
      if (result == QDialog::Accepted) {
        MakeUndo(QStringLiteral("Objektum módosítása: ") + prefix);
        controls.Post();
        // The selection is emptied before its object is freed; after FreeObject the pointer must
        // not be used again.
        resizer.Clear();
        screens->FreeObject(object);
        screens->InsertMapControl(controls, host.ActiveMapID(), box, false);
        // InsertMapControl is called for the object itself; for these two prefixes the child
        // objects are inserted again as well.
        if (prefix == QLatin1String("Pag") || prefix == QLatin1String("Gra"))
          screens->InsertChildControls();
      } else {
        controls.Cancel();
      }
      ReZorder();
      // Happens after a cancel too. A new overlay replaces the one whose double click is still
      // being handled, which the resizer hides and deletes later instead of at once.
      resizer.Deactivate();
      resizer.Activate(box);
    }
  } catch (const EDatabaseError &e) {
    if (controls.State() == TDataSetState::Edit)
      controls.Cancel();
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba az objektum módosításakor. ") + e.Message());
  }
  // Addresses the overlay that is current now: the new one after a rebuild, the old one when the
  // row was not found.
  PostResizerRelease();
}

} // namespace tarvindo
