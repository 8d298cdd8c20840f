/*
 * Hands bytes to the kernel with a single non-blocking send, which may take fewer bytes than were
 * offered.
 */
#include "SocketSend.h"

#include <sys/socket.h>

namespace tarvindo {

qint64 SendNow(qintptr descriptor, const char *data, qint64 size) {
  if (descriptor < 0 || size < 0)
    return -1;
  const ssize_t sent =
      ::send(static_cast<int>(descriptor), data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
  return sent < 0 ? -1 : static_cast<qint64>(sent);
}

} // namespace tarvindo
