#include "Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace tarvindo {

std::unique_ptr<QObject> TScreensStandIn::CreateMapTable(int mapId) {
  auto table = std::make_unique<QObject>();
  table->setObjectName(QStringLiteral("MapTable%1").arg(mapId));
  return table;
}

int TScreensStandIn::MonitorCount() const {
  return int(QGuiApplication::screens().size());
}

} // namespace tarvindo
