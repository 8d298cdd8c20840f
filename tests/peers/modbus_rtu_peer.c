/* A Modbus RTU server built on libmodbus, the independent peer of the RTU client tests.
 * Usage: modbus_rtu_peer device slave. Opens the serial device (a pseudo-terminal in the tests)
 * at 9600 baud, 8N1, answers requests to its slave address, prints "ready" on stdout once the
 * device is open and ends when its stdin closes (or it is killed).
 * The images start with the patterns of tests/comm/PeerPatterns.h.
 * A line "late MS" on stdin makes the next reply go out MS milliseconds late (the requests after
 * it wait behind it, as on a real slave); it is answered with "ok". */
#include "peer_images.h"

#include <modbus.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

enum { kBits = 8192, kRegisters = 2048 };

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: modbus_rtu_peer device slave\n");
    return 1;
  }
  const int slave = atoi(argv[2]);
  modbus_t *ctx = modbus_new_rtu(argv[1], 9600, 'N', 8, 1);
  modbus_mapping_t *map = modbus_mapping_new(kBits, kBits, kRegisters, kRegisters);
  if (ctx == NULL || map == NULL || modbus_set_slave(ctx, slave) < 0 || modbus_connect(ctx) < 0) {
    fprintf(stderr, "libmodbus: %s\n", modbus_strerror(errno));
    return 1;
  }
  FillPeerImages(map, kBits, kRegisters);
  printf("ready\n");
  fflush(stdout);

  const int line = modbus_get_socket(ctx);
  const int highest = line > STDIN_FILENO ? line : STDIN_FILENO;
  uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
  int late_ms = 0;
  for (;;) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(line, &ready);
    FD_SET(STDIN_FILENO, &ready);
    if (select(highest + 1, &ready, NULL, NULL, NULL) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    if (FD_ISSET(STDIN_FILENO, &ready)) {
      char buf[64];
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf - 1);
      if (n <= 0)
        break;
      buf[n] = '\0';
      if (strncmp(buf, "late ", 5) == 0) {
        late_ms = atoi(buf + 5);
        printf("ok\n");
        fflush(stdout);
      }
    }
    if (!FD_ISSET(line, &ready))
      continue;
    /* 0: a request to another slave; -1: a damaged one, which a server leaves unanswered. */
    const int rc = modbus_receive(ctx, query);
    if (rc > 0 && late_ms > 0) {
      const struct timespec pause = {late_ms / 1000, (late_ms % 1000) * 1000000L};
      nanosleep(&pause, NULL);
      late_ms = 0;
    }
    if (rc > 0)
      modbus_reply(ctx, query, rc, map);
    else if (rc < 0)
      modbus_flush(ctx);
  }
  modbus_mapping_free(map);
  modbus_close(ctx);
  modbus_free(ctx);
  return 0;
}
