/*
 * Runs the screen designer's mode on top of the resizer overlay: selecting, moving and saving the
 * objects of the active map page. The constructor ties the resizer's events to handlers here; a
 * move or sizing sets ResizedOrMoved, and the mouse-up or the release of Ctrl or Shift then makes
 * an undo step and writes the positions to ControlsT. A selection change goes to the inspector,
 * either as the table's own row or through MemControlsT. TervezoModClick switches the mode through
 * Enter and Leave, which share the resizer, the inspector form and the clipboard table.
 * InstallWidgets must have run for the panel, the menu items and the shortcuts to exist.
 */
#include "ScreenDesigner.h"

#include "Abra.h"
#include "BlinkImage.h"
#include "ChildIndex.h"
#include "Clipboard.h"
#include "Construction.h"
#include "CoreContext.h"
#include "DesignPanel.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "InspectorForm.h"
#include "MapControls.h"
#include "MemTable.h"
#include "RaScrollBox.h"
#include "Rounding.h"
#include "RunState.h"
#include "Schema.h"

#include <QAction>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace tarvindo {

namespace {

// Calls 'pressed' with the modifiers of a left mouse-down on a watched object.
class TPressFilter : public QObject {
 public:
  using TPressed = std::function<void(QObject *, Qt::KeyboardModifiers)>;
  // The parent owns the filter, so it goes when the panel it is created for goes.
  TPressFilter(QObject *parent, TPressed pressed) : QObject(parent), pressed(std::move(pressed)) {}
  // The button test keeps right and middle presses out. The type is checked first because the cast
  // to QMouseEvent holds only for mouse events.
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
      pressed(watched, static_cast<QMouseEvent *>(e)->modifiers());
    // Passing the event on lets the button still take its own press and change its checked state.
    return false;
  }

 private:
  // Runs inside the event delivery, before the watched button has handled the press.
  TPressed pressed;
};

} // namespace

// The undo hooks reach the host through this->host: they outlive the constructor's parameters, so
// they must read the member. An undo step redraws the page through ReDrawBtnClick, which also
// drops the selection.
TDesigner::TDesigner(TCoreContext &context, IDesignerHost &host)
    : context(context), host(host),
      undo(std::make_unique<TDesignerUndo>(
          TDesignerUndo::THooks{[this] { return this->host.ActiveMapID(); }, [this] { ReDrawBtnClick(); }})),
      clipboard(std::make_unique<TClipboard>(*this, context, host)) {
  // A plain pointer to the object that clipboard owns; the panel's tools and the menu items call
  // through it.
  clipboardUsers = clipboard.get();
  // The resizer's callbacks are set once here and stay for the designer's life. They capture this,
  // so the resizer must not call them after the designer is gone.
  resizer.OnControlListInsert = [this](QWidget *control, bool &accept) {
    cyResizer1ControlListInsert(control, accept);
  };
  resizer.AfterMoveSelection = [this] { cyResizer1AfterMoveSelection(); };
  resizer.OnClick = [this] { cyResizer1Click(); };
  resizer.OnDblClick = [this] { cyResizer1DblClick(); };
  resizer.OnMouseUp = [this](const QPoint &at) { cyResizer1MouseUp(at); };
  resizer.OnMouseMove = [this](const QPoint &at) { cyResizer1MouseMove(at); };
  // The modifiers are dropped: the handlers look only at which key went down or up.
  resizer.OnKeyDown = [this](int key, Qt::KeyboardModifiers) { cyResizer1KeyDown(key); };
  resizer.OnKeyUp = [this](int key, Qt::KeyboardModifiers) { cyResizer1KeyUp(key); };
  resizer.AfterPaint = [this](QPainter &painter) { cyResizer1AfterPaint(painter); };
}

// The checked button means that touching an object is enough, so it is the reverse of
// SelectWhollyInside. Without a panel the frame takes wholly enclosed objects.
void TDesigner::SelectOptionClick() {
  const bool touching = designPanel && designPanel->SelectOption->isChecked();
  resizer.SelectWhollyInside = !touching;
  if (designPanel)
    designPanel->SelectOption->setText(touching ? TDesignPanel::SelectOptionGlyphs[1]
                                                : TDesignPanel::SelectOptionGlyphs[0]);
}

// Accepts the object and notes its size at the moment of selection, which
// cyResizer1AfterMoveSelection needs as the reference for proportional sizing.
void TDesigner::cyResizer1ControlListInsert(QWidget *control, bool &accept) {
  accept = true;
  // The object is not in the resizer's list yet, hence the + 1. After the selection was emptied,
  // the list is cut to one entry and that entry is overwritten, so sizes from the earlier
  // selection do not linger.
  SizeControls.resize(resizer.Controls().size() + 1);
  SizeControls.last() = {Tag(control), control->width(), control->height()};
}

// Corrects the new sizes by the modifier keys and brings the objects' origin and info text up to
// date. Nothing is written to the database here; the flag leaves that to the mouse-up or key-up
// handler, so a long drag becomes one save and one undo step.
void TDesigner::cyResizer1AfterMoveSelection() {
  ResizedOrMoved = true;
  const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
  const bool alt = keys.testFlag(Qt::AltModifier), ctrl = keys.testFlag(Qt::ControlModifier);
  for (const QPointer<QWidget> &c : resizer.Controls()) {
    if (!c)
      continue;
    // Worked on as copies, so the bounds are set once at the end and only when a modifier changed
    // them.
    int w = c->width(), h = c->height();
    if (alt && ctrl) {
      // The proportions the object had when it was selected.
      for (const TSizeControl &size : SizeControls)
        if (size.ID == Tag(c) && size.Width > 0 && size.Height > 0) {
          // The longer side leads and the other follows the remembered ratio. An object selected
          // at 200 x 100 and dragged to 300 x 120 has w > h, so h becomes 300 * 100 / 200 = 150.
          // The test for sizes above 0 keeps the division valid; with no matching entry the
          // dragged size stands.
          if (w > h)
            h = RoundToInt(double(w) * size.Height / size.Width);
          else
            w = RoundToInt(double(h) * size.Width / size.Height);
          break;
        }
    } else if (alt) {
      // Alt alone makes a square on the shorter side: 300 x 120 becomes 120 x 120.
      if (w > h)
        h = w;
      else
        w = h;
    }
    if (w != c->width() || h != c->height())
      TResizer::SetControlBounds(c, QRect(c->x(), c->y(), w, h));
    if (auto *abra = qobject_cast<TAbra *>(c)) {
      // The origin has to follow the object, after the size correction above, so that it is taken
      // from the final bounds.
      abra->NewOrigin();
      // The page keeps its objects in its own coordinates: no scroll offset to add.
      if (resizer.Box() && c->parentWidget() == resizer.Box()->Page())
        ReplaceInfoPlace(c, QStringLiteral("X:%1 Y:%2").arg(c->x()).arg(c->y()));
    }
  }
}

// Rewrites the place at the start of an object's info text and keeps what follows the first line.
// With place "X:12 Y:8", the text "X:4 Y:8\r\nabc" has its first break at 7 and becomes "X:12
// Y:8\r\nabc".
void TDesigner::ReplaceInfoPlace(QWidget *control, const QString &place) {
  TMapControls *registry = host.MapControls();
  TMapControl *entry = registry ? registry->FindID(Tag(control)) : nullptr;
  // A text that does not begin with X has no place line to replace and stays as it is.
  if (!entry || !entry->Info.startsWith(QLatin1Char('X')))
    return;
  // The first line ends at whichever comes first, CR or LF; -1 means there is no break, and then
  // the whole text is replaced.
  qsizetype end = entry->Info.indexOf(QLatin1Char('\r'));
  if (const qsizetype lf = entry->Info.indexOf(QLatin1Char('\n')); lf >= 0 && (end < 0 || lf < end))
    end = lf;
  entry->Info = place + (end < 0 ? QString() : entry->Info.mid(end));
}

// Draws the info texts over the page after the resizer's own painting: for all objects of the map
// with InfoViewBtn, or for the one under the pointer with InfoViewBtn2. With both checked, all
// wins.
void TDesigner::cyResizer1AfterPaint(QPainter &painter) {
  const bool all = designPanel && designPanel->InfoViewBtn->isChecked();
  const bool underPointer = designPanel && designPanel->InfoViewBtn2->isChecked();
  TMapControls *registry = host.MapControls();
  TRaScrollBox *box = resizer.Box();
  QWidget *view = resizer.View();
  if ((!all && !underPointer) || !registry || !box || !view)
    return;
  try {
    const int map = host.ActiveMapID();
    painter.save();
    painter.setFont(view->window()->font());
    for (const std::unique_ptr<TMapControl> &entry : registry->Items()) {
      // The registry can hold entries of other maps, so each is matched against the active one. An
      // entry without a parent has no widget to look up.
      if (entry->MapID != map || entry->Info.isEmpty() || !entry->Parent)
        continue;
      // Looked up by name on each paint rather than kept as a pointer, so an object that has been
      // freed is simply not found.
      QWidget *object = entry->Parent->findChild<QWidget *>(entry->Name, Qt::FindDirectChildrenOnly);
      // Objects on a tab sheet not in front are not shown.
      if (!object || !object->isVisibleTo(box))
        continue;
      // MouseOnControl is kept current by cyResizer1MouseMove.
      if (!all && object != MouseOnControl)
        continue;
      // The object's lower left corner, taken to the viewport and from there to the overlay, whose
      // coordinates the painter uses.
      const QPoint at =
          view->mapFrom(box->viewport(), object->mapTo(box->viewport(), QPoint(0, object->height())));
      QString text = entry->Info;
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      // The large rectangle only gives the text room to be measured in; the result is the tight
      // box around it, 2 pixels right of and below the corner.
      const QRect bounds = painter.fontMetrics().boundingRect(QRect(at.x() + 2, at.y() + 2, 10000, 10000),
                                                              Qt::AlignLeft | Qt::AlignTop, text);
      // Partly transparent, so the objects beneath the text remain visible.
      painter.fillRect(bounds, QColor(255, 255, 255, 200));
      painter.setPen(Qt::black);
      painter.drawText(bounds, Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter.restore();
  } catch (const std::exception &e) {
    painter.restore();
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba térkép info kiíráskor. ") + QString::fromUtf8(e.what()));
  }
}

// Shows the current selection in the inspector. The form is detached before anything else, so an
// empty selection or an early return leaves it bound to nothing, and MemControlsT is not closed
// under a bound form.
void TDesigner::SelectionRefresh() {
  if (inspectorForm)
    inspectorForm->Detach();
  QList<QWidget *> selection;
  // The resizer keeps guarded pointers, and an object freed since it was selected reads as null.
  for (const QPointer<QWidget> &c : resizer.Controls())
    if (c)
      selection.append(c);
  TDm *dm = Dm();
  if (selection.isEmpty() || !dm)
    return;
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  try {
    if (!controls.Active())
      controls.Open();
    if (selection.size() == 1) {
      // One object is edited in ControlsT itself, so the table has to stand on its row before the
      // form is bound.
      if (controls.Locate(QStringLiteral("ID"), Tag(selection.first())) && inspectorOnBtn && inspectorForm) {
        inspectorForm->SelectInspectorItem(controls, true);
        inspectorForm->Bind(controls);
      }
      return;
    }
    // Several objects are edited through copies, with a common row in front.
    FillMemControls(controls, selection);
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a kijelölés frissítésekor. ") + e.Message());
  }
}

// Builds MemControlsT as one common row followed by a copy of each selected object's row, so three
// objects found in the table give four rows. The caller must have checked that Dm() is not null
// and opened 'controls'.
void TDesigner::FillMemControls(TDataSet &controls, const QList<QWidget *> &selection) {
  TMemTable &mem = Dm()->MemTable(QStringLiteral("MemControlsT"));
  mem.Close();
  // The columns of the objects table as they are now: an upgrade may have added some.
  TTableDef def;
  def.name = QStringLiteral("MemControlsT");
  for (const TFieldDef &f : controls.TableDef().fields) {
    // Only stored columns are copied; calculated or looked-up ones are not data of the row.
    if (f.kind != TFieldKind::Data)
      continue;
    TFieldDef copy = f;
    // The copies keep their objects' IDs.
    if (copy.type == TFieldType::AutoInc)
      copy.type = TFieldType::Integer;
    // The common row leaves differing fields null, which a required column would refuse.
    copy.required = false;
    def.fields.append(copy);
  }
  mem.SetTableDef(def);
  mem.Open();
  // The rows of the previous selection must not mix with the new ones.
  mem.EmptyTable();
  if (!inspectorOnBtn)
    return;
  bool first = true;
  for (QWidget *c : selection) {
    // An object without a row in the table is passed over. 'first' then stays true, so the common
    // row starts from the first object that does have one.
    if (!controls.Locate(QStringLiteral("ID"), Tag(c)))
      continue;
    if (inspectorForm)
      inspectorForm->SelectInspectorItem(controls, first);
    if (first) {
      // The first object supplies the common row whole; the later ones can only take values away
      // from it.
      mem.Append();
      CopyRecordFields(mem, controls);
      mem.Post();
    } else {
      // The common row keeps only the values every object has.
      mem.First();
      // Two objects of Width 100 and 100, Height 20 and 30 leave Width 100 and Height null. A
      // field once cleared stays null, as the test below skips it for the objects that follow.
      mem.Edit();
      for (int i = 0; i < mem.FieldCount(); ++i) {
        TField &field = mem.Fields(i);
        const TField *own = controls.FindField(field.Def().name);
        if (!field.IsNull() && (!own || own->AsVariant() != field.AsVariant()))
          field.Clear();
      }
      mem.Post();
    }
    // The object's own copy, added for the first object too, after its values went into the common
    // row.
    mem.Append();
    CopyRecordFields(mem, controls);
    mem.Post();
    first = false;
  }
  // The form opens on the common row.
  mem.First();
  if (inspectorForm)
    inspectorForm->Bind(mem);
}

// With the select tool, or without a panel, a click is a selection; with a placement tool it puts
// down a new object.
void TDesigner::cyResizer1Click() {
  if (!designPanel || designPanel->toolSelectBtn->isChecked())
    SelectionRefresh();
  else
    PlaceNewControl();
}

// The undo step comes first, while the table still holds the old positions; after SavePositions
// there would be nothing left to go back to.
void TDesigner::SaveMove() {
  MakeUndo(QStringLiteral("Move object"));
  SavePositions();
}

// Ends a pointer action: saves a move if there was one, then passes the click to a tab under the
// pointer, then refreshes the inspector, which thus reads the saved values.
void TDesigner::cyResizer1MouseUp(const QPoint &at) {
  LastPointer = at;
  if (ResizedOrMoved) {
    // Cleared before saving, so the same move is not saved again by a later mouse-up or key-up.
    ResizedOrMoved = false;
    SaveMove();
  }
  ForwardTabClick(at);
  if (!designPanel || designPanel->toolSelectBtn->isChecked())
    SelectionRefresh();
}

// Lets a tab object be switched in design mode although the overlay takes the mouse: it finds the
// tab bar under the point and sends it a press and a release.
void TDesigner::ForwardTabClick(const QPoint &at) {
  TRaScrollBox *box = resizer.Box();
  QWidget *view = resizer.View();
  if (!box || !view)
    return;
  QWidget *page = box->Page();
  // From the overlay to its parent's coordinates, which are the viewport's, and on to the page, so
  // a scrolled page gives the right child.
  const QPoint onPage = page->mapFrom(box->viewport(), view->mapToParent(at));
  QWidget *under = page->childAt(onPage);
  // The tabs of a tab object on the page switch under the overlay as they do without it.
  QTabBar *tabs = nullptr;
  // Climbs from the innermost widget towards the page. The tab bar must belong to a tab widget
  // with a Tag, that is to an object of the map; others are ignored.
  for (QWidget *w = under; w && w != page; w = w->parentWidget())
    if (auto *bar = qobject_cast<QTabBar *>(w);
        bar && qobject_cast<QTabWidget *>(bar->parentWidget()) && Tag(bar->parentWidget()) != 0) {
      tabs = bar;
      break;
    }
  if (!tabs)
    return;
  const QPoint local = tabs->mapFrom(page, onPage);
  view->hide();
  // The events carry the position in the tab bar's own coordinates, from which it works out the
  // tab. sendEvent returns after the bar has handled them, so the overlay is back only when the
  // switch is done.
  QMouseEvent press(QEvent::MouseButtonPress, local, tabs->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(tabs, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, tabs->mapToGlobal(local), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tabs, &release);
  view->show();
  // The overlay must lie on top again, or the next press would reach the page's objects.
  view->raise();
}

// Shows the pointer's place in the status line and keeps track of the object under it.
void TDesigner::cyResizer1MouseMove(const QPoint &at) {
  LastPointer = at;
  TRaScrollBox *box = resizer.Box();
  QWidget *view = resizer.View();
  if (!box || !view)
    return;
  // A zoom of 0 or less would spoil the division, so it counts as 1. At zoom 2 the page point
  // (100, 60) is shown as X:50 Y:30.
  const double zoom = host.Zoom() > 0 ? host.Zoom() : 1.0;
  // The page's own units: the page under the overlay less the scrolling, unzoomed.
  const QPoint page = box->Page()->mapFrom(box->viewport(), view->mapToParent(at));
  host.ShowStatusText(
      QStringLiteral("X:%1  Y:%2").arg(RoundToInt(page.x() / zoom)).arg(RoundToInt(page.y() / zoom)));
  QWidget *under = resizer.ControlAt(at);
  // Runs only when the pointer passes to another object or to the bare page, not on each move over
  // the same one.
  if (under != MouseOnControl) {
    if (under)
      under->update();
    OMouseOnControl = MouseOnControl;
    MouseOnControl = under;
  }
}

// While Ctrl or Shift is held for keyboard moves and sizing, the controls bound to ControlsT are
// not refreshed.
void TDesigner::cyResizer1KeyDown(int key) {
  if (key != Qt::Key_Control && key != Qt::Key_Shift)
    return;
  if (TDm *dm = Dm()) {
    dm->DataSet(QStringLiteral("ControlsT")).DisableControls();
    // Counts the DisableControls calls, as a second key may go down before the first comes up;
    // each call needs its own EnableControls.
    ++heldUpdates;
  }
}

// Ends a keyboard action: releases the table's held updates, saves a move made meanwhile, and
// leaves the table on the object that joined the selection last.
void TDesigner::cyResizer1KeyUp(int key) {
  TDm *dm = Dm();
  if (!dm)
    return;
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  if (key == Qt::Key_Control || key == Qt::Key_Shift) {
    // The release of either key undoes all the held calls. With Ctrl and Shift both down the count
    // is 2, the first release brings it to 0, and the second finds nothing to do.
    for (; heldUpdates > 0; --heldUpdates)
      controls.EnableControls();
    // A keyboard move is undone to where it began, as a pointer move is.
    if (ResizedOrMoved) {
      ResizedOrMoved = false;
      SaveMove();
    }
  }
  // Stands after the save, because SavePositions moves the table from row to row.
  const QList<QPointer<QWidget>> selection = resizer.Controls();
  if (!selection.isEmpty() && selection.last() && controls.Active())
    controls.Locate(QStringLiteral("ID"), Tag(selection.last()));
}

// Writes the place and size of each selected object to its row in ControlsT, in unzoomed units: at
// zoom 2 an object at x 150 is stored with Xpoz 75. Each row is posted on its own.
void TDesigner::SavePositions() {
  TDm *dm = Dm();
  if (!dm)
    return;
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  const double zoom = host.Zoom() > 0 ? host.Zoom() : 1.0;
  try {
    if (!controls.Active())
      controls.Open();
    for (const QPointer<QWidget> &c : resizer.Controls()) {
      // Without this check an object that has no row would overwrite the row the table happens to
      // stand on.
      if (!c || !controls.Locate(QStringLiteral("ID"), Tag(c)))
        continue;
      controls.Edit();
      // Objects on the page and in containers alike keep their place in their parent, which the
      // page box does not move when it scrolls.
      controls.FieldByName("Xpoz").SetAsInteger(RoundToInt(c->x() / zoom));
      controls.FieldByName("YPoz").SetAsInteger(RoundToInt(c->y() / zoom));
      // Taken before ReloadTiledPicture, so whatever the reload does to the widget's size is not
      // what gets saved.
      const int w = RoundToInt(c->width() / zoom), h = RoundToInt(c->height() / zoom);
      // A picture sized by hand gives up AutoSize. The comparison needs the old Width and Height,
      // so it must come before they are set below; a mere move leaves both equal and AutoSize as
      // it was.
      if (controls.FieldByName("ControlType").AsString() == QLatin1String("6") &&
          controls.FieldByName("AutoSize").AsBoolean() &&
          (w != controls.FieldByName("Width").AsInteger() || h != controls.FieldByName("Height").AsInteger()))
        controls.FieldByName("AutoSize").SetValue(false);
      // Reads the row while it is being edited, and so sees AutoSize as just decided.
      ReloadTiledPicture(c, controls);
      // A later page change puts the object back here, not where it was built.
      if (auto *abra = qobject_cast<TAbra *>(c))
        abra->NewOrigin();
      controls.FieldByName("Width").SetAsInteger(w);
      controls.FieldByName("Height").SetAsInteger(h);
      controls.Post();
      // Uses the row's values, so the info text shows the unzoomed place that was stored.
      ReplaceInfoPlace(c, QStringLiteral("X:") + controls.FieldByName("Xpoz").AsString() +
                              QStringLiteral(" Y:") + controls.FieldByName("YPoz").AsString());
    }
  } catch (const EDatabaseError &e) {
    // Drops the half-edited row, which would otherwise stay in edit state. Rows posted before the
    // error keep their new places; the objects after it are not reached.
    if (controls.State() == TDataSetState::Edit)
      controls.Cancel();
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba az objektumok helyének mentésekor. ") + e.Message());
  }
}

// Loads a tiled picture again for its new size. Objects that are not pictures, or whose Mozaik is
// off, are left alone. It only reads 'row', which the caller has placed on the object and is still
// editing.
void TDesigner::ReloadTiledPicture(QWidget *control, TDataSet &row) {
  auto *image = qobject_cast<TBlinkImage *>(control);
  if (!image || row.FieldByName("ControlType").AsString() != QLatin1String("6") ||
      !row.FieldByName("Mozaik").AsBoolean())
    return;
  try {
    // Each line of Caption describes one picture, and CaptionValue is an expression giving the
    // line's index from 0. With three lines, 0 to 2 are valid; any other result leaves the picture
    // shown as it is.
    const QStringList lines = MemoLines(row.FieldByName("Caption").AsString());
    const int index = RoundToInt(host.CalcValueOf(control->objectName(), QStringLiteral("Képváltás"),
                                                  row.FieldByName("CaptionValue").AsString()));
    if (index < 0 || index >= lines.size())
      return;
    const auto [file, color] = PictureOfLine(lines.at(index), row.FieldByName("ColorValue").AsString());
    image->SetAutoSize(row.FieldByName("AutoSize").AsBoolean());
    LoadPictureFile(host.PictureSources(), *image, file, 0, 0, index, color, [](const QString &) {});
  } catch (...) {
    // The place and size are saved all the same.
  }
}

int TDesigner::MinMapZOrder(int mapID) {
  TDm *dm = Dm();
  if (!dm)
    return 0;
  // An aggregate query returns one row even for a map without objects; its null value reads as 0.
  QSqlQuery q = dm->Connection.Exec(
      QStringLiteral("select min(ZOrder) as ZOrder from Controls where MapID = ?"), {mapID});
  return q.next() ? q.value(0).toInt() : 0;
}

int TDesigner::MaxMapZOrder(int mapID) {
  TDm *dm = Dm();
  if (!dm)
    return 0;
  // As in MinMapZOrder, an empty map gives 0, the same as a missing data module.
  QSqlQuery q = dm->Connection.Exec(
      QStringLiteral("select max(ZOrder) as ZOrder from Controls where MapID = ?"), {mapID});
  return q.next() ? q.value(0).toInt() : 0;
}

// The connections made in InstallWidgets capture this without naming a receiver, so they end only
// when their senders are deleted.
TDesigner::~TDesigner() {
  // Its widgets call back into it: they go with it.
  delete inspectorForm;
  delete designPanel;
  delete designStartBtn;
  // The paste submenu before the items: it owns its own item.
  delete beillesztMenu;
  // The lists hold guarded pointers: the paste submenu's own item became null when the submenu was
  // deleted, and deleting null does nothing. The paste placements went with the submenu that
  // created them.
  for (const QPointer<QAction> &a : designItems)
    delete a;
  for (const QPointer<QAction> &a : designSeparators)
    delete a;
  delete masolMenu2;
}

// Null while no project data is there; the callers test it before touching a table.
TDm *TDesigner::Dm() const {
  return context.Data ? context.Data->Dm() : nullptr;
}

void TDesigner::EnterDesign() {
  if (host.TervezoModChecked())
    return;
  host.SetTervezoModChecked(true);
}

void TDesigner::WMEnterDesign() {
  EnterDesign();
}

void TDesigner::DesignStartBtnClick() {
  host.SetTervezoModChecked(true);
  // The watchdog restarts the program only outside design mode; it stays off in it.
  if (QTimer *watchdog = host.HandleEventTimer()) {
    watchdog->stop();
    // The mode is read back, not assumed: if the switch did not take effect, the watchdog has to
    // run on.
    if (!host.TervezoModChecked())
      watchdog->start();
  }
}

void TDesigner::DesignStopBtnClick() {
  host.SetTervezoModChecked(false);
}

// Switches the designer's parts to the mode given in 'on'. DesignMode is set before Enter or Leave
// runs, so what they call already sees the new mode.
void TDesigner::TervezoModClick(bool on) {
  ShowDesignParts(on);
  DesignMode = on;
  if (on)
    Enter();
  else
    Leave();
  const TDesignerWindowParts parts = host.WindowParts();
  if (parts.UpdateBtn)
    parts.UpdateBtn->setVisible(on);
  if (parts.HistoryEdit)
    parts.HistoryEdit->setVisible(on);
}

// Shows or hides what belongs to the mode. The menu items are disabled as well as hidden, since
// their shortcuts are registered on the window and must not act outside design mode.
void TDesigner::ShowDesignParts(bool on) {
  for (const QPointer<QAction> &item : designItems)
    if (item) {
      item->setVisible(on);
      item->setEnabled(on);
    }
  for (const QPointer<QAction> &separator : designSeparators)
    if (separator)
      separator->setVisible(on);
  // Hidden, its shortcut works while it is enabled; so do the paste items'.
  if (masolMenu2)
    masolMenu2->setEnabled(on);
  for (const QPointer<QAction> &item : pasteItems)
    if (item)
      item->setEnabled(on);
  const TDesignerWindowParts parts = host.WindowParts();
  if (parts.StatusSplitter)
    parts.StatusSplitter->setVisible(on);
  // In design mode a new message shows the panel again, at the bottom, until the info timer.
  host.ErrorPanelAtBottom(on);
  if (parts.ErrorPanel)
    parts.ErrorPanel->setVisible(!on);
  for (QWidget *w : {parts.URLLabel, parts.UrlLabelLabel})
    if (w)
      w->setVisible(on);
}

// Sets up the design mode: the limits, the overlay with its colours and grid, the clipboard table
// and the inspector. Pages are switched last, when all of this is ready.
void TDesigner::Enter() {
  tervezoModStatus = true;
  host.SetTerkepHelpKeyword(QStringLiteral("terkep_tervezo"));
  host.CloseAlarmWindow();
  const TDesignerWindowParts parts = host.WindowParts();
  if (designPanel)
    designPanel->setVisible(true);
  if (parts.ErrorInfo)
    parts.ErrorInfo->setVisible(false);
  SetMaxDim();
  TRaScrollBox *box = host.ActivePageBox();
  // The overlay is laid only when the map tab is in front; otherwise the resizer is still coloured
  // and configured below for a later activation.
  if (box && host.TerkepTabShown())
    resizer.Activate(box);
  const TColor page = box ? TColor(box->palette().color(QPalette::Window).rgb()) : 0;
  // The palette gives 0xAARRGGBB; the program's colours hold red in the lowest byte.
  TColor work = ((page >> 16) & 0xFF) | (page & 0xFF00) | ((page & 0xFF) << 16);
  // WorkColor takes the page's colour as it is, before Lighting is applied; Color takes the
  // result.
  resizer.WorkColor = work;
  Lighting(work, 1, 10);
  resizer.Color = work;
  // The switches are remembered here between sessions of the mode, so the resizer gets the last
  // setting each time.
  resizer.GridVisible = gridVisibleBtn;
  resizer.SnapToGrid = snapToGridBtn;
  if (box)
    box->SetAutoScroll(true);
  if (TDm *dm = Dm()) {
    TSqlTable &clip = dm->Table(QStringLiteral("ClipBoardT"));
    try {
      if (!clip.Active()) {
        // The clipboard table has its own connection, which must be open before the table. A
        // failure is reported and the mode goes on without the table.
        if (!dm->ClipConnection.Connected())
          dm->ClipConnection.Open();
        OpenTable(clip);
      }
    } catch (const EDatabaseError &e) {
      DmErrorInfo(QStringLiteral("Nem sikerült megnyitni a táblát.\r\rClipBoardT\r\r") + e.Message());
    }
  }
  InspectorCreate();
  if (inspectorForm) {
    inspectorForm->Detach();
    inspectorForm->setVisible(inspectorOnBtn);
  }
  // The pages of popup-only maps, every tab shown, the popups closed and the page change, which
  // puts the resizer on the active page.
  host.ScreensTervezoModClick();
}

// Takes the mode down and returns the program to running: pages and trends rebuilt, alarms and
// info line back, the always open popups shown, and a backup of the project written.
void TDesigner::Leave() {
  // Kept before the flag is cleared: a call that did not end a real design session must not write
  // a backup at the end.
  const bool wasOn = tervezoModStatus;
  tervezoModStatus = false;
  host.SetTerkepHelpKeyword(QStringLiteral("terkep"));
  // The map tables, the tabs' visibility and the first visible tab, one refresh and the further
  // monitors.
  host.ScreensTervezoModClick();
  // A failure here is only reported, so that the rest of the clean-up still runs.
  try {
    host.MakeTrendControls();
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a trend objektumok létrehozásakor. ") + e.Message());
  }
  host.SetPlcErrors();
  if (context.Run.JelzoW & 1 && !host.AlarmWindowShowing())
    host.ShowAlarmWindow();
  if (inspectorForm) {
    // The form lets go of its table before it is hidden and the clipboard table is closed.
    inspectorForm->Detach();
    inspectorForm->hide();
  }
  if (TDm *dm = Dm())
    dm->Table(QStringLiteral("ClipBoardT")).Close();
  // Comes after the page change above, so an overlay that the change may have laid is removed too.
  resizer.Deactivate();
  const TDesignerWindowParts parts = host.WindowParts();
  if (designPanel)
    designPanel->setVisible(false);
  if (parts.ErrorInfo)
    parts.ErrorInfo->setVisible(true);
  OpenAlwaysOpenPopups();
  variableSearch->Close();
  // Without a project there is nothing to copy.
  if (!wasOn || !Dm())
    return;
  // A copy of the project as the designer left it.
  const QString project = host.ProjectFile();
  if (project.isEmpty())
    return;
  QString backupPath;
  // BackupFile fills in the path; if it fails before it has one, the message names the project
  // file.
  if (host.BackupFile(project, backupPath))
    ErrorChannel().WErrorInfo(QStringLiteral("Adatbázis mentés: ") + backupPath);
  else
    ErrorChannel().WErrorInfo(QStringLiteral("Adatbázis mentés sikertelen: ") +
                              (backupPath.isEmpty() ? project : backupPath));
}

// Opens the maps marked both OnlyPopup and NoClosePopup. The IDs are gathered first and the popups
// opened after the table is back on its row, so that PopupMap does not run in the middle of the
// scan.
void TDesigner::OpenAlwaysOpenPopups() {
  TDm *dm = Dm();
  if (!dm)
    return;
  TDataSet &maps = dm->DataSet(QStringLiteral("MapsT"));
  if (!maps.Active())
    return;
  // The grid and the tabs keep their row.
  const int current = maps.IsEmpty() ? 0 : maps.FieldByName("ID").AsInteger();
  QList<int> popups;
  for (maps.First(); !maps.Eof(); maps.Next())
    if (maps.FieldByName("OnlyPopup").AsBoolean() && maps.FieldByName("NoClosePopup").AsBoolean())
      popups.append(maps.FieldByName("ID").AsInteger());
  // 0 stands for an empty table, where there is no row to return to.
  if (current)
    maps.Locate(QStringLiteral("ID"), current);
  for (int id : popups)
    host.PopupMap(id);
}

// Builds the tool panel, the start button, the context menu and the shortcuts, and connects them.
// A second call returns at once, or the items and connections would be doubled.
void TDesigner::InstallWidgets() {
  if (designPanel)
    return;
  designPanel = new TDesignPanel;
  TDesignPanel &panel = *designPanel;
  panel.setVisible(false);
  QObject::connect(panel.UndoBtn, &QToolButton::clicked, [this] { UndoBtnClick(); });
  QObject::connect(panel.RedoBtn, &QToolButton::clicked, [this] { RedoBtnClick(); });
  // The tools act on the mouse-down itself, whose Shift places more than one object.
  auto *toolPress = new TPressFilter(
      &panel, [this, select = panel.toolSelectBtn](QObject *tool, Qt::KeyboardModifiers modifiers) {
        if (tool == select) {
          // The select tool ends any repeated placing.
          MoreControl = false;
          return;
        }
        MoreControl = modifiers.testFlag(Qt::ShiftModifier);
        // The kind of object to place is stored in the button's "tag" property.
        ControlType = tool->property("tag").toInt();
      });
  panel.toolSelectBtn->installEventFilter(toolPress);
  for (QToolButton *tool : panel.PlacementTools)
    tool->installEventFilter(toolPress);
  QObject::connect(panel.toolCutBtn, &QToolButton::clicked, [this] { clipboardUsers->Cut(); });
  QObject::connect(panel.toolCopyBtn, &QToolButton::clicked, [this] { clipboardUsers->Copy(); });
  QObject::connect(panel.toolPasteBtn, &QToolButton::clicked, [this] { clipboardUsers->Paste(-1); });
  QObject::connect(panel.toolDeleteBtn, &QToolButton::clicked, [this] { clipboardUsers->Delete(); });
  QObject::connect(panel.GridVisibleBtn, &QToolButton::toggled,
                   [this](bool down) { GridVisibleBtnClick(down); });
  QObject::connect(panel.SnapToGridBtn, &QToolButton::toggled,
                   [this](bool down) { SnapToGridBtnClick(down); });
  QObject::connect(panel.ReDrawBtn, &QToolButton::clicked, [this] { ReDrawBtnClick(); });
  QObject::connect(panel.InspectorOnBtn, &QToolButton::toggled,
                   [this](bool down) { InspectorOnBtnClick(down); });
  QObject::connect(panel.SelectOption, &QToolButton::clicked, [this] { SelectOptionClick(); });
  QObject::connect(panel.InfoWhereBtn, &QToolButton::clicked, [this] { variableSearch->Show(); });
  QObject::connect(panel.DesignStopBtn, &QToolButton::clicked, [this] { DesignStopBtnClick(); });
  QObject::connect(panel.toolSendToBackBtn, &QToolButton::clicked, [this] { toolSendToBackBtnClick(); });
  QObject::connect(panel.toolBringToFrontBtn, &QToolButton::clicked, [this] { toolBringToFrontBtnClick(); });
  QObject::connect(panel.VarFormBtn, &QToolButton::clicked, [this] { VarFormBtnClick(); });
  for (QToolButton *info : {panel.InfoViewBtn, panel.InfoViewBtn2})
    QObject::connect(info, &QToolButton::clicked, [this] { InfoViewBtnClick(); });
  ConnectAlignTools(panel);
  host.PlaceDesignPanel(designPanel);

  const TDesignerWindowParts parts = host.WindowParts();
  if (parts.ErrorPanel && parts.ErrorPanel->layout()) {
    // The start button needs the error panel's layout to sit in. It is created hidden, and
    // ApplyRights decides whether it is shown.
    designStartBtn = new QToolButton(parts.ErrorPanel);
    designStartBtn->setObjectName(QStringLiteral("DesignStartBtn"));
    designStartBtn->setText(QStringLiteral("✎"));
    designStartBtn->setToolTip(QStringLiteral("Belépés a tervező módba"));
    designStartBtn->setAutoRaise(true);
    designStartBtn->setVisible(false);
    parts.ErrorPanel->layout()->addWidget(designStartBtn);
    QObject::connect(designStartBtn, &QToolButton::clicked, [this] { DesignStartBtnClick(); });
  }

  QMenu *menu = parts.TerkepMenu;
  resizer.PopupMenu = menu;
  // Without a menu there are no items and no shortcuts; the panel's tools still work.
  if (!menu)
    return;
  if (parts.TervezoMod)
    menu->addAction(parts.TervezoMod);
  // The shortcuts work wherever the window has the focus, not only while the menu is open.
  QWidget *window = menu->parentWidget() ? menu->parentWidget()->window() : nullptr;
  auto separator = [&](const char *name) {
    QAction *s = menu->addSeparator();
    s->setObjectName(QLatin1String(name));
    designSeparators.append(s);
  };
  auto item = [&](const char *name, const QString &caption, const char *shortcut, auto click) {
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (shortcut)
      a->setShortcut(QKeySequence(QLatin1String(shortcut)));
    a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(a, &QAction::triggered, click);
    // The same action is added to the window as well, which gives its shortcut a scope beyond the
    // menu.
    if (window)
      window->addAction(a);
    designItems.append(a);
    return a;
  };
  separator("N2");
  item("KivagMenu", QStringLiteral("Kivág"), "Ctrl+X", [this] { clipboardUsers->Cut(); });
  item("MasolMenu", QStringLiteral("Másol"), "Ctrl+C", [this] { clipboardUsers->Copy(); });
  beillesztMenu = new QMenu(QStringLiteral("Beilleszt"), menu);
  beillesztMenu->setObjectName(QStringLiteral("BeillesztMenuItems"));
  QAction *paste = menu->addMenu(beillesztMenu);
  paste->setObjectName(QStringLiteral("BeillesztMenu"));
  // The submenu is listed with the design items, so it is shown and hidden with them.
  designItems.append(paste);
  // The paste placements (FCopyAlign); -1 keeps the last one. "Alá" takes Ctrl+A only on the map
  // pages, so that the edit fields elsewhere keep their select-all.
  struct TPasteItem {
    const char *name;
    const char *caption;
    const char *shortcut;
    int copyAlign;
  };
  const TPasteItem placements[] = {{"Mintazelbb1", "Mint az előbb", "Ctrl+V", -1},
                                   {"Mell1", "Tőle jobbra", "Ctrl+J", 1},
                                   {"lebalra1", "Tőle balra", "Ctrl+B", 2},
                                   {"Al1", "Alá", "Ctrl+A", 3},
                                   {"Fl1", "Fölé", "Ctrl+F", 4},
                                   {"x10y101", "x+4, y+4", "Ctrl+Y", 0},
                                   {"Nincselhzva1", "Nincs elhúzva", "Shift+Ins", 5}};
  for (const TPasteItem &p : placements) {
    QAction *a = beillesztMenu->addAction(QString::fromUtf8(p.caption));
    a->setObjectName(QLatin1String(p.name));
    a->setShortcut(QKeySequence(QLatin1String(p.shortcut)));
    QObject::connect(a, &QAction::triggered, [this, align = p.copyAlign] { clipboardUsers->Paste(align); });
    // Placement 3 is the one with Ctrl+A. Its action goes on the menu's parent widget and works
    // only while the focus is there or in a child of it.
    const bool pageOnly = p.copyAlign == 3;
    a->setShortcutContext(pageOnly ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut);
    if (QWidget *scope = pageOnly ? menu->parentWidget() : window)
      scope->addAction(a);
    // Kept apart from designItems: these are enabled and disabled with the mode but never hidden
    // one by one, as their submenu hides them.
    pasteItems.append(a);
  }
  item("TorolMenu", QStringLiteral("Töröl"), "Ctrl+Del", [this] { clipboardUsers->Delete(); });
  item("DuplikacioMenu", QStringLiteral("Duplikál"), "Ctrl+D", [this] { DuplikacioMenuClick(); });
  separator("N3");
  item("BlockSaveMenu", QStringLiteral("Térkép blokk mentése"), "Ctrl+S",
       [this] { clipboardUsers->BlockSave(); });
  item("BlockLoadMenu", QStringLiteral("Térkép blokk betöltése"), "Ctrl+L",
       [this] { clipboardUsers->BlockLoad(); });
  separator("N4");
  item("UndoMenu", QStringLiteral("Visszavon"), "Ctrl+Z", [this] { UndoBtnClick(); });
  item("RedoMenu", QStringLiteral("Újra csinál"), "Shift+Ctrl+Z", [this] { RedoBtnClick(); });
  // Never shown: only its shortcut, while it is enabled.
  masolMenu2 = new QAction(QStringLiteral("Másol 2"), menu);
  masolMenu2->setObjectName(QStringLiteral("MasolMenu2"));
  masolMenu2->setShortcut(QKeySequence(QStringLiteral("Ctrl+Ins")));
  masolMenu2->setShortcutContext(Qt::WindowShortcut);
  if (window)
    window->addAction(masolMenu2);
  QObject::connect(masolMenu2, &QAction::triggered, [this] { clipboardUsers->Copy(); });
  // New actions start enabled, so the current mode is applied at once; otherwise the shortcuts
  // would work before the first mode change.
  ShowDesignParts(host.TervezoModChecked());
}

TDesignPanel *TDesigner::DesignPanel() const {
  return designPanel;
}
QToolButton *TDesigner::DesignStartBtn() const {
  return designStartBtn;
}
QMenu *TDesigner::BeillesztMenu() const {
  return beillesztMenu;
}

// Finds an item by its object name among the design items, separators and paste items, then
// masolMenu2, which is in none of the lists; null if there is none.
QAction *TDesigner::MenuItem(const QString &name) const {
  for (const QList<QPointer<QAction>> *list : {&designItems, &designSeparators, &pasteItems})
    for (const QPointer<QAction> &a : *list)
      if (a && a->objectName() == name)
        return a;
  return masolMenu2 && masolMenu2->objectName() == name ? masolMenu2.data() : nullptr;
}

void TDesigner::ApplyRights(bool admin100) {
  if (QAction *mode = host.WindowParts().TervezoMod)
    mode->setVisible(admin100);
  if (designStartBtn)
    designStartBtn->setVisible(admin100);
}

// Rebuilds the active page from the tables. The overlay goes first, as its selection refers to the
// objects about to be freed, and is laid anew afterwards with an empty selection.
void TDesigner::ReDrawBtnClick() {
  resizer.Deactivate();
  host.FreeActivePageObjects();
  host.InsertActiveMapControls();
  if (TRaScrollBox *box = host.ActivePageBox(); box && host.TervezoModChecked() && host.TerkepTabShown())
    resizer.Activate(box);
}

// The choice is stored even outside design mode, where the form stays hidden; Enter applies it.
void TDesigner::InspectorOnBtnClick(bool down) {
  inspectorOnBtn = down;
  if (host.TervezoModChecked() && inspectorForm)
    inspectorForm->setVisible(down);
}

void TDesigner::ResizerActivate(TRaScrollBox *box) {
  resizer.Activate(box);
}
void TDesigner::ResizerDeactivate() {
  resizer.Deactivate();
}
void TDesigner::ResizerClear() {
  resizer.Clear();
}
void TDesigner::ResizerInsertControl(QWidget *control) {
  resizer.InsertControl(control);
}
void TDesigner::SetSnapToGrid(bool on) {
  resizer.SnapToGrid = on;
}

void TDesigner::GridVisibleBtnClick(bool down) {
  gridVisibleBtn = down;
  resizer.GridVisible = down;
}
void TDesigner::SnapToGridBtnClick(bool down) {
  snapToGridBtn = down;
  resizer.SnapToGrid = down;
}

// Gets the size of the active map for the resizer's limits. A database error is reported and
// leaves the earlier limits in force.
void TDesigner::SetMaxDim() {
  TRaScrollBox *box = host.ActivePageBox();
  TDm *dm = Dm();
  if (!box || !dm)
    return;
  int w = 0, h = 0;
  try {
    QSqlQuery map = dm->Connection.Exec(QStringLiteral("SELECT Width, Height FROM Maps WHERE ID = ?"),
                                        {host.ActiveMapID()});
    if (map.next()) {
      w = map.value(0).toInt();
      h = map.value(1).toInt();
    }
    // Each missing side is filled on its own from the resolution chosen in Settings: a map of 0 x
    // 600 with a resolution of 1024 x 768 gives 1024 x 600. If no resolution is found either, the
    // side is 0.
    if (w <= 0 || h <= 0) {
      QSqlQuery res = dm->Connection.Exec(QStringLiteral(
          "SELECT f.Width, f.Height FROM Felbontas f JOIN Settings s ON f.ID = s.Felbontas LIMIT 1"));
      const bool found = res.next();
      if (w <= 0)
        w = found ? res.value(0).toInt() : 0;
      if (h <= 0)
        h = found ? res.value(1).toInt() : 0;
    }
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a tervező határainak beállításakor. ") + e.Message());
    return;
  }
  resizer.MaxWidth = w - box->horizontalScrollBar()->value();
  resizer.MaxHeight = h - box->verticalScrollBar()->value();
}

// Must be called before the tables are changed, so that the step holds the earlier state; without
// a data module it does nothing.
void TDesigner::MakeUndo(const QString &operation) {
  if (TDm *dm = Dm())
    undo->MakeUndo(*dm, context.Run, operation);
}

void TDesigner::UndoBtnClick() {
  if (TDm *dm = Dm())
    Guarded([&] { undo->UndoBtnClick(*dm, context.Run); });
}

void TDesigner::RedoBtnClick() {
  if (TDm *dm = Dm())
    Guarded([&] { undo->RedoBtnClick(*dm, context.Run); });
}

// Catches database errors of an undo or redo step and reports them; other exceptions pass through
// to the caller.
void TDesigner::Guarded(const std::function<void()> &step) {
  try {
    step();
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a visszavonás közben. ") + e.Message());
  }
}

} // namespace tarvindo
