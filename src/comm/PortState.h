// The states of a port object, read by the scan driver to decide whether a port may start a scan.
#pragma once

namespace tarvindo {

// The numbers are fixed: they are shown and compared as numbers.
enum TPortState : int {
  plc_Done = 0,         // idle: connected, or the last scan has ended
  plc_Scan = 1,         // a scan (reads, writes, clock and bell uploads) is under way
  plc_ClockUpload = 2,  // never entered; kept for its number
  plc_BellUpload = 3,   // never entered; kept for its number
  plc_WriteReg = 4,     // never entered; kept for its number
  plc_Quit = 5,         // the lists are being freed; every handler returns at once
  plc_NoConnection = 6, // the last start found no connection
  plc_Connecting = 7,   // a TCP connect is under way
  plc_WaitForNode = 8   // FINS: the socket is up, the node answer is awaited
};

} // namespace tarvindo
