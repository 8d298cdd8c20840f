// Codes, limits and end-code texts of the FINS/TCP client.
#pragma once

#include "raFinsTypes.h"

#include <QList>
#include <QtGlobal>

namespace tarvindo {

// FINS/TCP commands (FINS/TCP header bytes 8 to 11).
constexpr quint32 fnsTcpNodeRequest = 0;    // node address data send, client to server
constexpr quint32 fnsTcpNodeReply = 1;      // node address data send, server to client
constexpr quint32 fnsTcpFrameSend = 2;      // a FINS frame follows
constexpr quint32 fnsTcpFrameSendError = 3; // the server refused a frame; it closes the connection

constexpr int fnsTcpHeaderLength = 16;
constexpr int fnsNodeRequestLength = 20;
constexpr int fnsNodeReplyLength = 24;
// FINS/TCP length field of a frame send: 8 bytes of command and error code and a FINS frame
// of at most 2012 bytes.
constexpr int fnsMaxTcpLength = 2020;

// FINS command codes (MRC, SRC) and the memory area code of the DM words.
constexpr quint16 fnsMemoryAreaRead = 0x0101;
constexpr quint16 fnsMemoryAreaWrite = 0x0102;
constexpr quint8 fnsAreaDM = 0x82;
// Information control field: a command that wants a response; bit 6 marks a response.
constexpr quint8 fnsIcfCommand = 0x80;
constexpr quint8 fnsIcfResponseBit = 0x40;

// Offsets in a FINS frame send.
constexpr int fnsSidOffset = 25;
constexpr int fnsCommandCodeOffset = 26;
constexpr int fnsEndCodeOffset = 28;
constexpr int fnsReadDataOffset = 30;

// Words one request reads or writes, and the words of the reply block.
constexpr int fnsMaxWords = 999;

// Not an end code of the FINS standard (no main code is above 0x7F): a reply that could not be
// taken: not FINS/TCP, cut short, with another number of words than asked, or a frame the
// server refused.
constexpr quint16 fnsMalformedReply = 0xFFFF;

// The end code of a reply without its flags: bit 15 (error on a network relay), bits 7 and 6
// (fatal and non-fatal error of the CPU Unit) report the state of the PLC beside the code, so a
// read that succeeded on a PLC with a non-fatal error carries 0x0040.
constexpr quint16 FinsEndCode(quint16 responseCode) {
  return responseCode & 0x7F3F;
}

// The end codes of the FINS standard in table order; the port shows the text of the first
// entry whose code matches.
const QList<TFinsResponse> &FinsResponses();

// The text of the first entry whose code is 'responseCode', or an empty text.
QString FinsResponseText(quint16 responseCode);

} // namespace tarvindo
