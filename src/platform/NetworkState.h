// Whether the computer has a way out to the internet: a default route that is up on an interface
// other than the loopback. Read from the kernel's routing tables, so the answer costs no wait and
// no traffic; it says nothing of whether a far server answers.
#pragma once

#include <QByteArray>

namespace tarvindo {

// The routing tables as /proc/net/route ('ipv4', with its header line) and /proc/net/ipv6_route
// ('ipv6') list them: true when either has a default route that is up, not a rejecting one, and
// not on "lo".
bool HasDefaultRoute(const QByteArray &ipv4, const QByteArray &ipv6);

// IsInternetConnected: HasDefaultRoute of this computer's tables; false when they cannot be read.
bool IsInternetConnected();

} // namespace tarvindo
