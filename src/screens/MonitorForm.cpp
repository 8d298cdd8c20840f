#include "MonitorForm.h"

#include "Displays.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tarvindo {

int TSystemDisplays::Count() const {
  return int(QGuiApplication::screens().size());
}

QRect TSystemDisplays::Bounds(int n) const {
  const QList<QScreen *> screens = QGuiApplication::screens();
  return n >= 1 && n <= screens.size() ? screens[n - 1]->geometry() : QRect();
}

TMonitorForm::TMonitorForm(const IDisplays &displays, QWidget *parent)
    : QWidget(parent, Qt::Window), displays(displays) {
  setObjectName(QStringLiteral("MonitorForm"));
  setWindowTitle(QStringLiteral("MonitorForm"));
  resize(1097, 700);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  MapPages = new QTabWidget(this);
  MapPages->setObjectName(QStringLiteral("MapPages"));
  // The tab under the mouse lights up.
  MapPages->tabBar()->setAttribute(Qt::WA_Hover);
  layout->addWidget(MapPages);
}

void TMonitorForm::SetMonitorID(int value) {
  if (value < 1 || value > displays.Count())
    return;
  FMonitorID = value;
  if (value == 2 || value == 3)
    setGeometry(displays.Bounds(value));
}

} // namespace tarvindo
