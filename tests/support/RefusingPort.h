// A port of the loopback address that refuses connections, for tests of what a client does when
// nobody listens.
#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvindo::test {

// Binds the socket 'fd' to a port of 127.0.0.1 that the system chooses, its address into 'addr';
// the port, or 0 when it could not be bound.
inline quint16 BindToLoopback(int fd, sockaddr_in &addr) {
  addr = sockaddr_in{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
    return 0;
  return ntohs(addr.sin_port);
}

// A port of 127.0.0.1 that refuses every connection for as long as this object lives: it is
// bound without listening and without address reuse, so no other process on the machine can
// start listening on it meanwhile, as one could on a port merely found free and closed again.
class TRefusingPort {
 public:
  TRefusingPort() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    Port = BindToLoopback(fd, addr);
  }
  ~TRefusingPort() {
    if (fd >= 0)
      ::close(fd);
  }
  TRefusingPort(const TRefusingPort &) = delete;
  TRefusingPort &operator=(const TRefusingPort &) = delete;

  quint16 Port = 0; // 0 when no port could be bound

 private:
  int fd = -1;
};

// A socket of 127.0.0.1 listening with a backlog of 0 that accepts only when asked. A connect
// completes while the queue has room; once a connection waits in it (Fill), a further connect gets
// no answer at all, as a PLC that has gone quiet behind a switch.
class THangingListener {
 public:
  // With 'fill', the queue is full from the start.
  explicit THangingListener(bool fill = true) {
    server = ::socket(AF_INET, SOCK_STREAM, 0);
    if (BindToLoopback(server, addr) == 0 || ::listen(server, 0) != 0)
      return;
    Port = ntohs(addr.sin_port);
    if (fill && !Fill())
      Port = 0;
  }
  ~THangingListener() {
    if (filler >= 0)
      ::close(filler);
    if (server >= 0)
      ::close(server);
  }
  THangingListener(const THangingListener &) = delete;
  THangingListener &operator=(const THangingListener &) = delete;

  // The descriptor of the connection waiting in the queue, taken out of it; the caller owns it.
  int Accept() { return ::accept(server, nullptr, nullptr); }
  // Puts a connection of its own into the queue; false when it could not.
  bool Fill() {
    filler = ::socket(AF_INET, SOCK_STREAM, 0);
    return ::connect(filler, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
  }

  quint16 Port = 0; // 0 when it could not listen

 private:
  sockaddr_in addr{};
  int server = -1;
  int filler = -1;
};

} // namespace tarvindo::test
