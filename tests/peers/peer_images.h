/* The images the libmodbus peers start with: the patterns of tests/comm/PeerPatterns.h. */
#pragma once

#include <modbus.h>

static inline void FillPeerImages(modbus_mapping_t *map, int bits, int registers) {
  for (int i = 0; i < bits; ++i) {
    map->tab_bits[i] = (i % 3 == 0);
    map->tab_input_bits[i] = (i % 5 == 1);
  }
  for (int i = 0; i < registers; ++i) {
    map->tab_registers[i] = (uint16_t)(i * 7 + 3);
    map->tab_input_registers[i] = (uint16_t)(0x8000 | i);
  }
}
