// The serial line settings of a PLC row applied to a serial port, for the Modbus RTU and PCOM
// serial clients.
#pragma once

#include <QStringList>

class QSerialPort;

namespace tarvindo {

class TDataSet;

// The columns of a Plc row that set up a serial line.
struct TSerialSettings {
  QString Serial;   // port name: "/dev/ttyUSB0", or a name under /dev ("ttyS0")
  int Baudrate = 0; // any positive rate, the standard ones and custom ones alike
  int DataBits = 0; // 7 or 8; anything else leaves the setting as it was
  int Parity = -1;  // 0 none, 1 odd, 2 even; anything else leaves it as it was
  int Stopbits = 1; // 1 one stop bit, anything else two
};

TSerialSettings SerialSettingsOf(TDataSet &row);

// Closes 'port', applies 'settings', opens it for reading and writing and raises DTR (and RTS
// when 'raiseRts'). Each step that fails adds its message to 'messages' and the next step runs;
// a pseudo-terminal that refuses DTR or RTS is still open. True when the port is open.
bool OpenSerialPort(QSerialPort &port, const TSerialSettings &settings, bool raiseRts, QStringList &messages);

} // namespace tarvindo
