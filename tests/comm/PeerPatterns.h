// The images the test peers start with (tests/peers), so one expectation serves all: the Modbus
// peers and the PCOM peer share the bit and register patterns, the FINS peer has its DM words.
#pragma once

#include <QtGlobal>

namespace peer {
constexpr int Bits = 8192;
constexpr int Registers = 2048;
inline bool CoilAt(int i) {
  return i % 3 == 0;
}
inline bool InputBitAt(int i) {
  return i % 5 == 1;
}
inline quint16 HoldingAt(int i) {
  return static_cast<quint16>(i * 7 + 3);
}
inline quint16 InputRegisterAt(int i) {
  return static_cast<quint16>(0x8000 | i);
}
inline quint16 DmAt(int i) {
  return static_cast<quint16>(i * 13 + 5);
}
} // namespace peer
