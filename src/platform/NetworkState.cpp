#include "NetworkState.h"

#include <QFile>
#include <QList>

namespace tarvindo {

namespace {

constexpr unsigned kRouteUp = 0x0001;     // RTF_UP
constexpr unsigned kRouteReject = 0x0200; // RTF_REJECT

bool UsableDefault(const QByteArray &iface, const QByteArray &destination, const QByteArray &flags) {
  bool ok = false;
  const unsigned f = flags.toUInt(&ok, 16);
  return ok && iface != "lo" && destination.count('0') == destination.size() && (f & kRouteUp) &&
         !(f & kRouteReject);
}

QByteArray ReadAll(const char *file) {
  QFile f(QString::fromLatin1(file));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

bool HasDefaultRoute(const QByteArray &ipv4, const QByteArray &ipv6) {
  // Iface Destination Gateway Flags ... Mask ...: the default route has destination and mask 0.
  const QList<QByteArray> lines4 = ipv4.split('\n');
  for (qsizetype i = 1; i < lines4.size(); ++i) {
    const QList<QByteArray> c = lines4[i].simplified().split(' ');
    if (c.size() >= 8 && !c[1].isEmpty() && c[7].count('0') == c[7].size() && UsableDefault(c[0], c[1], c[3]))
      return true;
  }
  // Destination, prefix length, source, its length, next hop, metric, use, refcount, flags, iface.
  for (const QByteArray &line : ipv6.split('\n')) {
    const QList<QByteArray> c = line.simplified().split(' ');
    if (c.size() >= 10 && c[1] == "00" && UsableDefault(c[9], c[0], c[8]))
      return true;
  }
  return false;
}

bool IsInternetConnected() {
  return HasDefaultRoute(ReadAll("/proc/net/route"), ReadAll("/proc/net/ipv6_route"));
}

} // namespace tarvindo
