/* A Modbus TCP server built on libmodbus, the independent peer of the client tests.
 * Usage: modbus_tcp_peer [address [port [registers [delay]]]]. Listens on the address (127.0.0.1 unless
 * given) at the port (one the system picks unless given or 0, so that a test can restart the peer
 * on the port it had), prints that port on stdout, serves any number of connections and ends when
 * its stdin closes (or it is killed). It holds 2048 holding and input registers unless the count
 * is given (at most 65536), and answers every request after 'delay' milliseconds (none unless
 * given), as a slow PLC would.
 * The register images start with the patterns of tests/comm/PeerPatterns.h. */
#include "peer_images.h"

#include <modbus.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

enum { kBits = 8192, kRegisters = 2048, kMaxRegisters = 65536 };

static int Listen(const char *address, int *port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return -1;
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  struct sockaddr_in addr;
  memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  if (inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
    close(fd);
    return -1;
  }
  addr.sin_port = htons((uint16_t)*port);
  socklen_t len = sizeof addr;
  if (bind(fd, (struct sockaddr *)&addr, sizeof addr) < 0 || listen(fd, 8) < 0 ||
      getsockname(fd, (struct sockaddr *)&addr, &len) < 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

int main(int argc, char **argv) {
  const char *address = argc > 1 ? argv[1] : "127.0.0.1";
  int port = argc > 2 ? atoi(argv[2]) : 0;
  const int registers = argc > 3 ? atoi(argv[3]) : kRegisters;
  const int delayMs = argc > 4 ? atoi(argv[4]) : 0;
  if (registers < 1 || registers > kMaxRegisters) {
    fprintf(stderr, "registers: 1 to %d\n", kMaxRegisters);
    return 1;
  }
  const int server = Listen(address, &port);
  if (server < 0) {
    perror("listen");
    return 1;
  }
  modbus_t *ctx = modbus_new_tcp(address, port);
  modbus_mapping_t *map = modbus_mapping_new(kBits, kBits, registers, registers);
  if (ctx == NULL || map == NULL) {
    fprintf(stderr, "libmodbus: %s\n", modbus_strerror(errno));
    return 1;
  }
  FillPeerImages(map, kBits, registers);
  printf("%d\n", port);
  fflush(stdout);

  fd_set all;
  FD_ZERO(&all);
  FD_SET(server, &all);
  FD_SET(STDIN_FILENO, &all);
  int highest = server > STDIN_FILENO ? server : STDIN_FILENO;
  uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
  for (;;) {
    fd_set ready = all;
    if (select(highest + 1, &ready, NULL, NULL, NULL) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (FD_ISSET(STDIN_FILENO, &ready)) {
      char buf[64];
      if (read(STDIN_FILENO, buf, sizeof buf) <= 0)
        break;
    }
    for (int fd = 0; fd <= highest; ++fd) {
      if (!FD_ISSET(fd, &ready) || fd == STDIN_FILENO)
        continue;
      if (fd == server) {
        const int client = accept(server, NULL, NULL);
        if (client >= 0) {
          FD_SET(client, &all);
          if (client > highest)
            highest = client;
        }
        continue;
      }
      modbus_set_socket(ctx, fd);
      const int rc = modbus_receive(ctx, query);
      if (rc > 0) {
        if (delayMs > 0)
          usleep((useconds_t)delayMs * 1000u);
        modbus_reply(ctx, query, rc, map);
      } else if (rc == -1) {
        close(fd);
        FD_CLR(fd, &all);
      }
    }
  }
  modbus_mapping_free(map);
  modbus_set_socket(ctx, -1);
  modbus_free(ctx);
  close(server);
  return 0;
}
