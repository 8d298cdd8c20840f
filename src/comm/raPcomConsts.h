// Characters and command texts of PCOM in its ASCII form, shared by the serial and TCP clients.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace tarvindo {

constexpr char pcmStart = '/';                // every request line begins with it
constexpr QByteArrayView pcmReplyStart("/A"); // every reply line begins with it
constexpr char pcmEnd = '\r';                 // ends every line

// Command texts (PCOM ASCII protocol): reads of memory bits, system bits, memory integers and
// system integers, and writes of memory bits and integers. "SS" and "SF" (writes of system
// bits and integers) are never sent.
constexpr QByteArrayView pcmReadMemoryBits("RB");
constexpr QByteArrayView pcmReadSystemBits("GS");
constexpr QByteArrayView pcmReadMemoryIntegers("RW");
constexpr QByteArrayView pcmReadSystemIntegers("GF");
constexpr QByteArrayView pcmSetMemoryBits("SB");
constexpr QByteArrayView pcmSetMemoryIntegers("SW");
constexpr QByteArrayView pcmSetSystemBits("SS");
constexpr QByteArrayView pcmSetSystemIntegers("SF");

// A reply without data: "/A", unit, command, checksum and CR.
constexpr int pcmEmptyReplyLength = 9;

// PCOM/TCP header in front of every line: transaction number (low byte first), protocol 101
// (ASCII), a reserved byte, the line's length (low byte first).
constexpr int pcmTcpPrefixLength = 6;
constexpr quint8 pcmTcpAscii = 0x65;
// The reserved byte of a request: the character "0", not 0.
constexpr quint8 pcmTcpReserved = 0x30;

// A request's length field holds two hexadecimal digits: at most 255 bits or words. Bit reads ask
// for whole words of 16 bits, so at most 15 words.
constexpr int pcmMaxLength = 0xFF;
constexpr int pcmMaxBitReadWords = pcmMaxLength / 16;

// The error code of OnResponseError for a reply whose header or checksum is wrong.
constexpr quint8 pcmBadReply = 7;

// Words of the block a reply is decoded into; 2000 bits fill 125 of them.
constexpr int pcmBlockWords = 131;
constexpr int pcmMaxBits = 2000;

} // namespace tarvindo
