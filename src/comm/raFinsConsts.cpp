/*
 * Holds the table of FINS end codes with their texts, and the lookups on it. The table is
 * compile-time data; the first call of FinsResponses() turns it into a list of QStrings that later
 * calls share, and FinsResponseText() searches that list from the front. Codes are compared whole,
 * so a caller with a raw response code has to strip the flag bits with FinsEndCode() first. Apart
 * from the table, ToFinsTCPResponseBuffer() lays received bytes over the fixed-size response
 * record.
 */
#include "raFinsConsts.h"

#include <cstring>

namespace tarvindo {

namespace {

// The end codes of the FINS Commands Reference (end codes, main code x 256 + sub-code), each
// text the category of its main code, the meaning of the code and, where the reference gives
// one, what to do about it.
struct TEndCode {
  // Main code in the high byte, sub-code in the low one: main code 0x11 with sub-code 0x03 is 0x11
  // x 256 + 3 = 0x1103. No flag bits belong in here, because a looked-up code has had them masked
  // off.
  quint16 Code;
  // Points at a string literal, which lives as long as the program, so the table owns nothing and
  // frees nothing.
  const char *Text;
};

// Sorted by code, with no code twice. The search takes the first match, so a second entry for a
// code would never be shown. Where a text is split over several literals the compiler joins them
// without a gap: each piece needs its own space at the end. Gaps in the numbering, such as 0x1105
// or 0x2104, are codes without a text here. The texts are plain ASCII, which the Latin-1
// conversion in FinsResponses() relies on; a UTF-8 character would come out as several wrong ones.
constexpr TEndCode EndCodes[] = {
    {0x0000, "Normal completion"},
    {0x0001, "Service was interrupted. The service was canceled. Check the capacity of the destination area "
             "in the third node and the status of the data link."},
    // Local node error
    {0x0101, "Local node error. Local node not part of Network Add to Network."},
    {0x0102, "Local node error. Token time-out: the token does not arrive. Set the local node address within "
             "the maximum node address of the network."},
    {0x0103,
     "Local node error. Retries failed: the frame could not be sent within the set number of retries. "
     "Run a communications test between the nodes and check the network environment."},
    {0x0104, "Local node error. Too many send frames: the maximum number of event frames is exceeded. Check "
             "the events on the network, send fewer per cycle or raise the maximum."},
    {0x0105, "Local node error. Node address range error: the node address is out of range. Set the node "
             "address within range, each address once on the network."},
    {0x0106, "Local node error. Node address duplication: the same node address is set twice on the network. "
             "Change one of the two node addresses."},
    // Destination node error
    {0x0201, "Destination node error. The destination node is not part of the network. Add the destination "
             "node to the network."},
    {0x0202, "Destination node error. Unit missing: there is no Unit with the given unit address. Check the "
             "destination unit address and the routing tables."},
    {0x0203, "Destination node error. Third node missing: the third node does not exist, or a broadcast was "
             "addressed to it. Check the third node's unit address; do not broadcast to it."},
    {0x0204, "Destination node error. Destination node busy. Retry later, or lower the number of messages "
             "sent to the destination node."},
    {0x0205, "Destination node error. Response time-out: the frame was lost to noise, discarded, or the "
             "response monitoring time is too short. Check the line, retry, or lengthen the monitoring "
             "time."},
    // Communications controller error
    {0x0301, "Communications controller error. An error occurred in the communications controller. Act as "
             "the manual of the Unit says for its indicators."},
    {0x0302, "Communications controller error. CPU Unit error in the PLC of the destination node. Clear the "
             "error of the CPU Unit."},
    {0x0303, "Communications controller error. A controller error kept the destination from answering "
             "normally. Check the network and restart the controller."},
    {0x0304, "Communications controller error. Unit number error: the unit number is set wrongly. Set the "
             "unit number within range, each number once."},
    // Not executable
    {0x0401,
     "Not executable. An undefined command has been used. Check the command code and be sure that the "
     "Unit supports it."},
    {0x0402, "Not executable. Cannot process command because the specified unit model or version is wrong. "
             "Check the unit model and version."},
    // Routing error
    {0x0501,
     "Routing error. The destination address is not in the routing tables. Set the destination in the "
     "routing tables."},
    {0x0502,
     "Routing error. No routing tables are registered. Set the routing tables of the local, relay and "
     "destination nodes."},
    {0x0503, "Routing error. The routing tables are wrong. Set the routing tables correctly."},
    {0x0504, "Routing error. Too many relays: the command crosses more networks than allowed. Change the "
             "networks or the routing tables so that fewer relay nodes are needed."},
    // Command format error
    {0x1001,
     "Command format error. The command is longer than the maximum permitted length. Check the command "
     "format."},
    {0x1002, "Command format error. The command is shorter than the minimum permitted length. Check the "
             "command format."},
    {0x1003,
     "Command format error. The number of elements does not match the number of data items. Check the "
     "number of elements and the data."},
    {0x1004, "Command format error. The command format is wrong. Check the command format."},
    {0x1005, "Command format error. Header error: the FINS header or the relay tables are wrong. Check the "
             "FINS header and the routing tables."},
    // Parameter error
    {0x1101, "Parameter error. Area classification missing: the memory area code is wrong or the area does "
             "not exist in this PLC. Use a memory area code the PLC has."},
    {0x1102,
     "Parameter error. Access size error: the access size is wrong, or the first address is odd where "
     "it must be even. Set the right access size."},
    {0x1103,
     "Parameter error. The first address is in an inaccessible area. Set a first address that is in an "
     "accessible area."},
    {0x1104,
     "Parameter error. Address range exceeded: the end of the addressed words is beyond the area. Keep "
     "the words within the area."},
    {0x1106, "Parameter error. Program missing: the program number does not exist. Check the program "
             "number."},
    {0x1109,
     "Parameter error. Relational error: the order of the elements in the command data is wrong. Check "
     "the command data."},
    {0x110A, "Parameter error. Duplicate data access: the service is already running in another form. Cancel "
             "it or wait until it ends."},
    {0x110B,
     "Parameter error. Response too long: the response would exceed the maximum length. Ask for fewer "
     "elements."},
    {0x110C, "Parameter error. A parameter setting is wrong. Check the command data."},
    // Read not possible
    {0x2002, "Read not possible. Protected: the program area is protected. Release the protection from a "
             "programming device."},
    {0x2003, "Read not possible. Table missing: the table is not registered or is wrong. Register the table "
             "correctly."},
    {0x2004, "Read not possible. Data missing: the data searched for does not exist."},
    {0x2005, "Read not possible. Program missing: the program number does not exist. Check the program "
             "number."},
    {0x2006, "Read not possible. File missing: the file does not exist on the file device. Check the file "
             "name."},
    {0x2007, "Read not possible. Data mismatch: the data compared is not the same. Check the memory and use "
             "the right data."},
    // Write not possible
    {0x2101, "Write not possible. The addressed area is read-only."},
    {0x2102, "Write not possible. Protected: the program area or the data link table is write-protected. "
             "Release the protection."},
    {0x2103, "Write not possible. Cannot register: too many files or too many files open. Delete or close "
             "files, or use another file device."},
    {0x2105, "Write not possible. Program missing: the program number does not exist. Check the program "
             "number."},
    {0x2106, "Write not possible. File missing: the file does not exist on the file device. Check the file "
             "name."},
    {0x2107, "Write not possible. File name already exists on the file device. Change the file name."},
    {0x2108,
     "Write not possible. Cannot change: the change would cause a problem. Check the conditions of the "
     "change."},
    // Not executable in current mode
    {0x2201, "Not executable in current mode: Not possible during execution."},
    {0x2202, "Not executable in current mode: Not possible while running."},
    {0x2203, "Not executable in current mode: Wrong PLC mode (Program)."},
    {0x2204, "Not executable in current mode: Wrong PLC mode (Debug)."},
    {0x2205, "Not executable in current mode: Wrong PLC mode (Monitor)."},
    {0x2206, "Not executable in current mode: Wrong PLC mode (Run)."},
    {0x2207, "Not executable in current mode: The specified node is not the polling node."},
    {0x2208, "Not executable in current mode: The step cannot be executed."},
    // No such device
    {0x2301, "No such device: File device missing."},
    {0x2302, "No such device: Memory missing."},
    {0x2303, "No such device: Clock missing."},
    // Cannot start or stop
    {0x2401, "Cannot Start/Stop: Table missing."},
    // Unit error
    {0x2502, "Unit Error: Memory Error."},
    {0x2503, "Unit Error: I/O setting error."},
    {0x2504, "Unit Error: Too many I/O points."},
    {0x2505, "Unit Error: CPU bus error."},
    {0x2506, "Unit Error: I/O duplication."},
    {0x2507, "Unit Error: I/O bus error."},
    {0x2509, "Unit Error: SYSMAC BUS/2 error."},
    {0x250A, "Unit Error: CPU Bus Unit error."},
    {0x250D, "Unit Error: SYSMAC BUS number duplication."},
    {0x250F, "Unit Error: Memory error."},
    {0x2510, "Unit Error: SYSMAC BUS terminator missing."},
    // Command error
    {0x2601, "Command Error: No protection."},
    {0x2602, "Command Error: Incorrect password."},
    {0x2604, "Command Error: Protected."},
    {0x2605, "Command Error: Service already executing."},
    {0x2606, "Command Error: Service stopped."},
    {0x2607, "Command Error: No execution right."},
    {0x2608, "Command Error: Settings not complete."},
    {0x2609, "Command Error: Necessary items not set."},
    {0x260A, "Command Error: Number already defined."},
    {0x260B, "Command Error: Error will not clear."},
    {0x3001, "Access Right Error: No access right."},
    {0x4001, "Abort: Service aborted."},
};

// Stops the build when an entry is lost or added by accident. Whoever changes the table on purpose
// changes this number with it. It checks the count only, not the codes or their order.
static_assert(std::size(EndCodes) == 85);

} // namespace

const QList<TFinsResponse> &FinsResponses() {
  // Built on the first call and kept until the program ends. The language runs the initializer of
  // a local static once even when several threads arrive together, so the list needs no lock, and
  // being const it isn't changed afterwards.
  static const QList<TFinsResponse> responses = [] {
    QList<TFinsResponse> list;
    // Keeps the order of the table, on which the first-match rule of the lookup rests. Each text
    // is copied into a QString here, once, instead of at every lookup.
    for (const TEndCode &e : EndCodes)
      list.append({e.Code, QString::fromLatin1(e.Text)});
    return list;
  }();
  // A reference to the shared list, valid for callers to keep while the program runs; no copy is
  // made.
  return responses;
}

// Expects a code already passed through FinsEndCode(). A read that succeeded on a PLC with a
// non-fatal error carries 0x0040: masked with 0x7F3F it becomes 0x0000 and finds "Normal
// completion", while unmasked it matches no entry. In the same way 0x9103, with the relay flag in
// bit 15, has to become 0x1103 before it is found.
QString FinsResponseText(quint16 responseCode) {
  // A linear search is enough for a table this short.
  for (const TFinsResponse &r : FinsResponses())
    if (r.ResponseCode == responseCode)
      return r.ResponseString;
  // No entry has this code, as with 0x1105 or the client's own fnsMalformedReply (0xFFFF). There
  // is no fallback to the category of the main code, so a caller that shows the text must handle
  // an empty one, for example by showing the number.
  return {};
}

// Takes a record of any length: bytes beyond the buffer are dropped, and an empty record gives a
// buffer of zeros. The bytes are copied as they were received, high byte first in FINS words, and
// nothing is swapped here. The raw copy is valid only while TFinsTCPResponseBuffer stays trivially
// copyable, so it can't be given a member such as a QString or QByteArray.
TFinsTCPResponseBuffer ToFinsTCPResponseBuffer(const QByteArray &record) {
  TFinsTCPResponseBuffer buffer;
  // Zeroed before the copy, since a record shorter than the buffer fills only its front and the
  // rest would otherwise hold indeterminate bytes.
  std::memset(&buffer, 0, sizeof buffer);
  // The smaller of the two sizes keeps the copy from reading past the record or writing past the
  // buffer. The explicit size_t is needed because QByteArray::size() is signed and sizeof is
  // unsigned, and std::min won't deduce one type from both.
  std::memcpy(&buffer, record.constData(), std::min<size_t>(record.size(), sizeof buffer));
  return buffer;
}

} // namespace tarvindo
