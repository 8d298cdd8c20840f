#include "HintStyle.h"

#include "RaScrollBox.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

namespace tarvindo {

namespace {

constexpr int HintPause = 200;
constexpr int HintHidePause = 3000;
constexpr int HintShortPause = 50;

class THintStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                QStyleHintReturn *returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay)
      return HintPause;
    if (hint == SH_ToolTip_FallAsleepDelay && !OnMapPage(widget))
      return HintShortPause;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Gives each widget whose hint is about to show the hint display time, unless it has its own:
// the style has no hint for how long a tool tip stays.
class THintDuration : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
      auto *widget = static_cast<QWidget *>(watched);
      if (widget->toolTipDuration() < 0)
        widget->setToolTipDuration(HintHidePause);
    }
    return false;
  }
};

} // namespace

bool OnMapPage(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget())
    if (qobject_cast<const TRaScrollBox *>(w))
      return true;
  return false;
}

void InstallHintStyle() {
  auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
  if (!app || dynamic_cast<THintStyle *>(QApplication::style()))
    return;
  // The same look: the proxy stands over a new copy of the style in use.
  QStyle *base = QStyleFactory::create(QApplication::style()->name());
  QApplication::setStyle(base ? new THintStyle(base) : new THintStyle);
  app->installEventFilter(new THintDuration(app));
}

} // namespace tarvindo
