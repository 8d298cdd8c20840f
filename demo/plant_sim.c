/* The plant behind the demo project: a small water plant served as a Modbus TCP server on
 * libmodbus. A tank fills while the pump runs and drains through a valve; a temperature drifts;
 * counters count pump starts and pumped litres. The station switches the pump and sets the valve,
 * and writes its clock block and alarm word, which the plant only keeps.
 *
 * Usage: plant_sim [address [port]]. Listens on the address (127.0.0.1 unless given) at the port
 * (one the system picks unless given or 0), prints that port on stdout, serves any number of
 * connections and ends on SIGTERM or SIGINT, or when the process that started it ends.
 *
 * Register map (words least significant first in multi-word values):
 *   coil 0            pump on (written by the station)
 *   discrete inputs   0 level high (over 90 %), 1 level low (under 10 %), 2 pump running
 *   input registers   0 level in 0.1 %, 1 temperature in 0.1 degree (signed)
 *   holding 0         valve opening in % (the station may write it)
 *   holding 2-3       temperature, single precision
 *   holding 4-5       pump starts, unsigned 32 bits
 *   holding 6-7       net flow in l/h, signed 32 bits
 *   holding 8-11      pumped litres, unsigned 64 bits
 *   holding 12-15     drained litres, signed 64 bits
 *   holding 16-19     level in %, double precision
 *   holding 20-21     status bits: 0 pump, 1 high, 2 low, 16 valve open, 17 filling
 *   holding 30-33     tank name, 8 characters, the first in the low byte
 *   holding 100-104   clock block of the station; holding 110 alarm word of the station */
#define _POSIX_C_SOURCE 200809L
#include <modbus.h>

#include <arpa/inet.h>
#include <errno.h>
#include <math.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { kBits = 64, kRegisters = 128 };

static volatile sig_atomic_t stopping = 0;

static void Stop(int signo) {
  (void)signo;
  stopping = 1;
}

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

static double Seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void PutWords(uint16_t *regs, int at, uint64_t value, int words) {
  for (int i = 0; i < words; ++i)
    regs[at + i] = (uint16_t)(value >> (16 * i));
}

typedef struct {
  double level; /* % */
  double temperature;
  uint32_t starts;
  uint64_t pumped; /* litres */
  int64_t drained;
  double pumpedFraction, drainedFraction;
  int pumpWas;
} TPlant;

/* One step of 'dt' seconds: the pump fills 2 % a second, the valve drains up to 1.5 % a second,
 * less as the tank empties. A 10 m3 tank: 1 % is 100 litres. */
static void Step(TPlant *p, modbus_mapping_t *map, double dt, double t) {
  const int pump = map->tab_bits[0] != 0;
  double valve = map->tab_registers[0];
  if (valve > 100)
    valve = 100;
  const double in = pump ? 2.0 : 0.0;
  const double out = valve / 100.0 * 1.5 * sqrt(p->level / 50.0);
  double level = p->level + (in - out) * dt;
  if (level > 100)
    level = 100;
  if (level < 0)
    level = 0;
  p->pumpedFraction += in * dt * 100.0;
  p->drainedFraction += out * dt * 100.0;
  p->pumped += (uint64_t)p->pumpedFraction;
  p->pumpedFraction -= floor(p->pumpedFraction);
  p->drained += (int64_t)p->drainedFraction;
  p->drainedFraction -= floor(p->drainedFraction);
  if (pump && !p->pumpWas)
    p->starts++;
  p->pumpWas = pump;
  p->level = level;
  /* The water warms slowly through the day's cycle; fresh water from the pump cools it. */
  const double target = 18.0 + 4.0 * sin(t / 60.0) - (pump ? 1.5 : 0.0);
  p->temperature += (target - p->temperature) * (dt / 10.0 > 1 ? 1 : dt / 10.0);

  map->tab_input_bits[0] = level > 90;
  map->tab_input_bits[1] = level < 10;
  map->tab_input_bits[2] = pump;
  map->tab_input_registers[0] = (uint16_t)lround(level * 10);
  map->tab_input_registers[1] = (uint16_t)(int16_t)lround(p->temperature * 10);
  float single = (float)p->temperature;
  uint32_t singleBits;
  memcpy(&singleBits, &single, sizeof singleBits);
  PutWords(map->tab_registers, 2, singleBits, 2);
  PutWords(map->tab_registers, 4, p->starts, 2);
  PutWords(map->tab_registers, 6, (uint32_t)(int32_t)lround((in - out) * 3600.0 * 100.0), 2);
  PutWords(map->tab_registers, 8, p->pumped, 4);
  PutWords(map->tab_registers, 12, (uint64_t)p->drained, 4);
  uint64_t doubleBits;
  memcpy(&doubleBits, &level, sizeof doubleBits);
  PutWords(map->tab_registers, 16, doubleBits, 4);
  const uint32_t status = (uint32_t)pump | (uint32_t)(level > 90) << 1 | (uint32_t)(level < 10) << 2 |
                          (uint32_t)(valve > 0) << 16 | (uint32_t)(in > out) << 17;
  PutWords(map->tab_registers, 20, status, 2);
}

int main(int argc, char **argv) {
  const char *address = argc > 1 ? argv[1] : "127.0.0.1";
  int port = argc > 2 ? atoi(argv[2]) : 0;
  const pid_t parent = getppid();
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = Stop;
  sigaction(SIGTERM, &sa, NULL);
  sigaction(SIGINT, &sa, NULL);
  signal(SIGPIPE, SIG_IGN);

  const int server = Listen(address, &port);
  if (server < 0) {
    perror("plant_sim: listen");
    return 1;
  }
  modbus_t *ctx = modbus_new_tcp(address, port);
  modbus_mapping_t *map = modbus_mapping_new(kBits, kBits, kRegisters, kRegisters);
  if (ctx == NULL || map == NULL) {
    fprintf(stderr, "plant_sim: libmodbus: %s\n", modbus_strerror(errno));
    return 1;
  }
  map->tab_registers[0] = 40;
  const char name[8] = {'T', 'a', 'r', 't', 'a', 'l', 'y', '1'};
  for (int i = 0; i < 4; ++i)
    map->tab_registers[30 + i] = (uint16_t)((uint8_t)name[2 * i] | (uint8_t)name[2 * i + 1] << 8);
  TPlant plant = {.level = 50.0, .temperature = 18.0};
  printf("%d\n", port);
  fflush(stdout);

  fd_set all;
  FD_ZERO(&all);
  FD_SET(server, &all);
  int highest = server;
  uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
  const double start = Seconds();
  double last = start;
  while (!stopping && getppid() == parent) {
    fd_set ready = all;
    struct timeval wait = {0, 100000};
    const int n = select(highest + 1, &ready, NULL, NULL, &wait);
    const double now = Seconds();
    if (now - last >= 0.1) {
      Step(&plant, map, now - last, now - start);
      last = now;
    }
    if (n < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    for (int fd = 0; n > 0 && fd <= highest; ++fd) {
      if (!FD_ISSET(fd, &ready))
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
