// InsertMapControl and the steps that the kind builders share.
#include "Construction.h"

#include "Abra.h"
#include "ChildIndex.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "RaScrollBox.h"
#include "Rounding.h"
#include "RunState.h"
#include "Screens.h"
#include "Vars.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>

namespace tarvindo {

namespace {

// A click of the left mouse button on a control (pressed and released on it) runs 'handler' of
// the screens once the release has been handled.
class TClickFilter : public QObject {
 public:
  TClickFilter(TScreens &screens, QWidget *control, TScreensHandler handler)
      : QObject(control), screens_(&screens), handler_(handler) {
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        pressed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto *e = static_cast<QMouseEvent *>(event);
      if (e->button() == Qt::LeftButton && pressed_) {
        pressed_ = false;
        auto *control = static_cast<QWidget *>(watched);
        if (screens_ && control->rect().contains(e->position().toPoint()))
          PostHandler(*screens_, control, handler_);
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // The handler stays with the object when the screens object is replaced.
  QPointer<TScreens> screens_;
  TScreensHandler handler_;
  bool pressed_ = false;
};

// A double click of the left mouse button on a control runs 'handler' of the screens once the
// event has been handled.
class TDblClickFilter : public QObject {
 public:
  TDblClickFilter(TScreens &screens, QWidget *control, TScreensHandler handler)
      : QObject(control), screens_(&screens), handler_(handler) {
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && screens_)
      PostHandler(*screens_, static_cast<QWidget *>(watched), handler_);
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<TScreens> screens_;
  TScreensHandler handler_;
};

void SetBounds(QWidget *control, int left, int top, int width, int height) {
  // The objects route every change of bounds through their own rules.
  if (auto *abra = qobject_cast<TAbra *>(control))
    abra->SetBounds(left, top, width, height);
  else
    control->setGeometry(left, top, width, height);
}

} // namespace

// --- Steps shared by the builders -------------------------------------------------------------------

void NameControl(TConstruction &c, QWidget *control) {
  control->setObjectName(c.Screens.ControlName(c.ControlsT));
  SetTag(control, c.ControlsT.FieldByName("ID").AsInteger());
}

void PlaceControl(TConstruction &c, QWidget *control, bool nonPositiveIsEmpty) {
  TDataSet &row = c.ControlsT;
  const double zoom = c.Screens.Zoom();
  const int left = RoundToInt(row.FieldByName("Xpoz").AsInteger() * zoom) + c.OffsetX;
  const int top = RoundToInt(row.FieldByName("YPoz").AsInteger() * zoom) + c.OffsetY;
  const TField &width = row.FieldByName("Width");
  const bool complete = width.IsNull() || (nonPositiveIsEmpty && width.AsInteger() <= 0);
  if (complete) {
    SetBounds(control, left, top, control->width(), control->height());
    row.Edit();
    row.FieldByName("Width").SetAsInteger(RoundToInt(control->width() / zoom));
    row.FieldByName("Height").SetAsInteger(RoundToInt(control->height() / zoom));
    row.Post();
  } else {
    SetBounds(control, left, top, RoundToInt(width.AsInteger() * zoom),
              RoundToInt(row.FieldByName("Height").AsInteger() * zoom));
  }
  if (auto *abra = qobject_cast<TAbra *>(control))
    abra->SetOrigin();
}

void PlaceControlIgnoringSize(TConstruction &c, QWidget *control, bool nonPositiveIsEmpty) {
  TDataSet &row = c.ControlsT;
  const double zoom = c.Screens.Zoom();
  SetBounds(control, RoundToInt(row.FieldByName("Xpoz").AsInteger() * zoom) + c.OffsetX,
            RoundToInt(row.FieldByName("YPoz").AsInteger() * zoom) + c.OffsetY, control->width(),
            control->height());
  try {
    PlaceControl(c, control, nonPositiveIsEmpty);
  } catch (...) {
    CancelEdit(row);
    if (auto *abra = qobject_cast<TAbra *>(control))
      abra->SetOrigin();
  }
}

void PostHandler(TScreens &screens, QWidget *control, TScreensHandler handler) {
  // The handler outlives neither the screens nor the control.
  QPointer<TScreens> target(&screens);
  QPointer<QWidget> sender(control);
  QTimer::singleShot(0, control, [target, sender, handler] {
    if (target && sender)
      ((*target).*handler)(sender);
  });
}

void SetClick(TConstruction &c, QWidget *control, TScreensHandler handler) {
  new TClickFilter(c.Screens, control, handler);
}

void SetDblClick(TConstruction &c, QWidget *control, TScreensHandler handler) {
  new TDblClickFilter(c.Screens, control, handler);
}

void SetJumpClick(TConstruction &c, QWidget *control) {
  SetClick(c, control, &TScreens::JumpClick);
  SetHandCursor(c, control);
}

void SetHandCursor(TConstruction &c, QWidget *control) {
  if (c.ControlsT.FieldByName("ClickOperation").AsInteger() > 0)
    control->setCursor(Qt::PointingHandCursor);
}

void SetInfoAndVar(TConstruction &c) {
  TDataSet &row = c.ControlsT;
  const QString captionValue = row.FieldByName("CaptionValue").AsString();
  c.Info = QStringLiteral("X:") + row.FieldByName("Xpoz").AsString() + QStringLiteral(" Y:") +
           row.FieldByName("YPoz").AsString() + QStringLiteral("\r\n") + captionValue;
  c.Var = c.Screens.Context().Runtime.Vars.GetVarByExp(captionValue);
  if (c.Var)
    c.Info += c.Var->Info();
}

QStringList MemoLines(const QString &text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar ch = text.at(i);
    if (ch != u'\r' && ch != u'\n')
      continue;
    lines << text.mid(start, i - start);
    if (ch == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
      ++i;
    start = i + 1;
  }
  if (start < n)
    lines << text.mid(start);
  return lines;
}

void CancelEdit(TDataSet &d) {
  try {
    if (d.State() == TDataSetState::Edit || d.State() == TDataSetState::Insert)
      d.Cancel();
  } catch (...) {
  }
}

// --- InsertMapControl ---------------------------------------------------------------------------------

void TScreens::SetBuilder(char kind, TControlBuilder builder) {
  if (kind >= '1' && kind <= '8')
    builders_[std::size_t(kind - '1')] = std::move(builder);
}

QString TScreens::CurrentMapName() {
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  return maps && maps->Active() && !maps->IsEmpty() ? maps->FieldByName("MapName").AsString() : QString();
}

int TScreens::CurrentMapID(int fallback) {
  TDataSet *maps = context.Runtime.Data ? context.Runtime.Data->MapsT() : nullptr;
  return maps && maps->Active() && !maps->IsEmpty() ? maps->FieldByName("ID").AsInteger() : fallback;
}

QWidget *TScreens::InsertMapControl(TDataSet &ControlsT, int MapID, TRaScrollBox *Box, bool More) {
  if (!Box)
    return nullptr;
  const bool designer = context.Runtime.Run.DesignerMode;
  // The failure reports name the map being built and the row.
  auto where = [&] {
    return CurrentMapName() + QStringLiteral(" ID:") + ControlsT.FieldByName("ID").AsString();
  };

  if (designer && !More) {
    try {
      host.ResizerDeactivate();
      host.SetMaxDim();
      host.ResizerActivate(Box);
    } catch (...) {
      WErrorInfo(QStringLiteral("Hiba Resizer beállításakor.  Map: ") + where());
    }
  }

  TConstruction c(*this, ControlsT, Box);
  c.Parent = Box->Page();
  try {
    ResolveParent(c, MapID);
  } catch (...) {
    CancelEdit(ControlsT);
    WErrorInfo(QStringLiteral("Hiba a szülő control kereséskor.  Map: ") + where());
  }

  c.Info.clear();
  const QString type = ControlsT.FieldByName("ControlType").AsString();
  if (type.isEmpty()) {
    WErrorInfo(QStringLiteral("Hiba a térképre helyezéskor. Map: ") + where());
    return nullptr;
  }
  const char16_t kind = type.at(0).unicode();
  if (kind < u'1' || kind > u'8') {
    WErrorInfo(QStringLiteral("Hibás ControlTipus kód. Map: ") + where());
    return nullptr;
  }
  QWidget *control = nullptr;
  if (const TControlBuilder &build = builders_[std::size_t(kind - u'1')]) {
    try {
      control = build(c);
    } catch (...) {
      // What the builder made so far stays where it is.
      CancelEdit(ControlsT);
      WErrorInfo(QStringLiteral("Hiba a térképre helyezéskor. Map: ") + where());
      return nullptr;
    }
  }
  if (!control)
    return nullptr;

  if (registerControls_)
    context.MapControls.AddID(std::make_unique<TMapControl>(
        control->objectName(), Tag(control), CurrentMapID(MapID), c.Parent, c.Var ? c.Var->ID : -1, c.Info));
  try {
    control->setToolTip(ControlsT.FieldByName("Hint").AsString());
  } catch (...) {
    WErrorInfo(QStringLiteral("Hiba az első hint értékadáskor.  Map: ") + where());
  }
  if (designer) {
    try {
      SetMapControlValue(ControlsT, Box);
    } catch (...) {
      WErrorInfo(QStringLiteral("Hiba az első értékadáskor. Map: ") + where());
    }
    host.ResizerBringToFront();
    if (!More)
      host.ResizerClear();
    host.ResizerInsertControl(control);
  }
  return control;
}

void TScreens::ResolveParent(TConstruction &c, int MapID) {
  c.Parent = c.Box->Page();
  c.OffsetX = 0;
  c.OffsetY = 0;
  TDataSet &row = c.ControlsT;
  if (row.FieldByName("ParentID").IsNull())
    return;
  const TField &pageIndex = row.FieldByName("ParentPageIndex");
  // Only the page's own objects can hold others; the page order builds them before their
  // children.
  for (QObject *child : TChildIndex::Of(c.Box->Page()).FindByTag(row.FieldByName("ParentID").AsInteger())) {
    auto *widget = qobject_cast<QWidget *>(child);
    if (!widget)
      continue;
    if (pageIndex.IsNull()) {
      c.Parent = widget;
      return;
    }
    // A page the page control does not have (a negative index included) is no parent.
    auto *tabs = qobject_cast<QTabWidget *>(widget);
    const int page = pageIndex.AsInteger();
    if (tabs && page >= 0 && page < tabs->count()) {
      c.Parent = tabs->widget(page);
      return;
    }
  }
  // No container on this page holds the object: it is placed on the page. Only in the designer, and
  // only on its own map's page, does the row lose its ParentID for good: there the integrator sees
  // the object move. Elsewhere the container may only have failed to build this time, or an
  // object shown on every page may have its container on its own map's page, and the project
  // file is shared: the row stays as it is.
  const int id = row.FieldByName("ID").AsInteger();
  if (context.Runtime.Run.DesignerMode && row.FieldByName("MapID").AsInteger() == MapID) {
    row.Edit();
    row.FieldByName("ParentID").Clear();
    row.Post();
    return;
  }
  if (reportedOrphans_.contains({MapID, id}))
    return;
  reportedOrphans_.insert({MapID, id});
  WErrorInfo(QStringLiteral("A szülő control nem található, az objektum a lapra került.  Map: ") +
             CurrentMapName() + QStringLiteral(" ID:") + QString::number(id));
}

} // namespace tarvindo
