// The port contract: what the scan driver sees of a port. The port objects of this folder
// implement TScanPort; the driver (runtime) calls it and reads the states.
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

// A port as the scan driver sees it: its state and the start of one scan. The driver starts a
// scan on a port in plc_Done, plc_NoConnection or plc_WaitForNode; the port reports the end of
// its scan by posting WM_ScanDone (wParam 0) to the driver's target, and is plc_Done by then.
class TScanPort {
 public:
  virtual ~TScanPort() = default;
  virtual TPortState State() const = 0;
  virtual void StartScan() = 0;
};

} // namespace tarvindo
