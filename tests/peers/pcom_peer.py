#!/usr/bin/python3
"""A PCOM ASCII server for the client tests, written from the PCOM protocol description (ASCII
lines, the PCOM/TCP header), not from the client.

  pcom_peer.py --tcp [--log FILE]           listens on 127.0.0.1 at a port the system picks
                                            and prints that port
  pcom_peer.py --serial DEVICE [--log FILE] serves a serial line (a pseudo-terminal) and
                                            prints "ready"
Serves until its stdin closes. Images (tests/comm/PeerPatterns.h): memory bit i is 1 when
i % 3 == 0, system bit i when i % 5 == 1, memory integer i is (i * 7 + 3) & 0xFFFF, system
integer i is 0x8000 | i.

Request: "/", unit (2), command (2), address (4 hex), length (2 or more hex), data, checksum
(2 hex: the sum of the characters after "/" modulo 256), CR. Reply: "/A", unit, command, data,
checksum (from the unit to the end of the data), CR. Over TCP every request comes behind the
6-byte PCOM/TCP header: transaction number (low byte first), protocol 101, reserved, length of
the line (low byte first); replies carry the header with the request's transaction number and
a reserved byte of 0.

Lines on stdin steer the next replies; each is answered with "ok" on stdout:
  prefix on|off     TCP replies with or without the header (on at start)
  badsum            the next reply carries a wrong checksum
  unit XX           the next reply names unit XX
  noise TEXT        TEXT goes out in front of the next reply
  tid N             the next reply carries transaction number N
  pieces A,B,...    the next reply goes out in pieces of A, B, ... bytes, the first at once,
                    each further one on "next"
  next              send the next held piece
  hold / release    keep the replies from now on / send them in order and stop keeping
  late MS           the next reply goes out MS milliseconds late, the ones after it behind it
With --log every request (I) and reply (O) is written as a hex dump that text2pcap reads with
-D, each line behind a PCOM/TCP header (the one it travelled with, or one made up for a bare
line), so that a PCOM/TCP dissector reads serial lines too.
"""
import os
import sys
import termios
import tty

from peer_steering import Delivery, FrameLog, run

BITS = 65536
WORDS = 65536
READS = {"RB": "mb", "GS": "sb", "RW": "mi", "GF": "si"}


def checksum(text):
    return "%02X" % (sum(text.encode("latin-1")) % 256)


class Peer:
    def __init__(self, log_path):
        self.images = {
            "mb": [int(i % 3 == 0) for i in range(BITS)],
            "sb": [int(i % 5 == 1) for i in range(BITS)],
            "mi": [(i * 7 + 3) & 0xFFFF for i in range(WORDS)],
            "si": [0x8000 | i for i in range(WORDS)],
        }
        self.log = FrameLog(log_path)
        self.delivery = Delivery()
        self.log_tid = 0
        self.prefix = True
        self.bad_sum = False
        self.unit = None
        self.noise = b""
        self.tid = None

    @staticmethod
    def header(tid, line, reserved):
        return bytes([tid & 0xFF, tid >> 8, 0x65, reserved, len(line) & 0xFF, len(line) >> 8])

    def control(self, line):
        words = line.split()
        if not words:
            return
        cmd, args = words[0], words[1:]
        if self.delivery.control(cmd, args):
            pass
        elif cmd == "prefix":
            self.prefix = args[0] == "on"
        elif cmd == "badsum":
            self.bad_sum = True
        elif cmd == "unit":
            self.unit = args[0]
        elif cmd == "noise":
            self.noise = " ".join(args).encode("latin-1")
        elif cmd == "tid":
            self.tid = int(args[0])
        print("ok", flush=True)

    def answer(self, line):
        """The reply line to a request line (both without CR), or None when it gets none."""
        if len(line) < 7 or line[0] != "/" or checksum(line[1:-2]) != line[-2:]:
            return None  # a request with a wrong checksum is not answered
        unit, command, rest = line[1:3], line[3:5], line[5:-2]
        try:
            address, length = int(rest[:4], 16), int(rest[4:6], 16)
        except ValueError:
            return None
        data = rest[6:]
        if command in ("RB", "GS"):
            image = self.images[READS[command]]
            length = int(rest[4:], 16)  # a long bit read has three length digits
            body = "".join(str(image[(address + i) % BITS]) for i in range(length))
        elif command in ("RW", "GF"):
            image = self.images[READS[command]]
            body = "".join("%04X" % image[(address + i) % WORDS] for i in range(length))
        elif command == "SB" and len(data) == length:
            for i, c in enumerate(data):
                self.images["mb"][(address + i) % BITS] = int(c == "1")
            body = ""
        elif command == "SW" and len(data) == 4 * length:
            for i in range(length):
                self.images["mi"][(address + i) % WORDS] = int(data[4 * i:4 * i + 4], 16)
            body = ""
        else:
            return None
        if self.unit is not None:
            unit, self.unit = self.unit, None
        text = unit + command + body
        total = checksum(text)
        if self.bad_sum:
            total = "%02X" % ((int(total, 16) + 1) % 256)
            self.bad_sum = False
        return "/A" + text + total

    def reply(self, write, line, tid):
        answer = self.answer(line)
        if answer is None:
            return
        out = (answer + "\r").encode("latin-1")
        if self.tid is not None:
            tid, self.tid = self.tid, None
        self.log.write("O", self.header(self.log_tid if tid is None else tid, out, 0) + out)
        if tid is not None and self.prefix:
            out = self.header(tid, out, 0) + out
        self.delivery.send(write, self.noise + out)
        self.noise = b""

    def serve_tcp(self, write):
        buffer = b""
        while True:
            buffer += yield
            while len(buffer) >= 6:
                length = buffer[4] | (buffer[5] << 8)
                if buffer[2] != 0x65 or len(buffer) < 6 + length:
                    break
                frame, buffer = buffer[:6 + length], buffer[6 + length:]
                self.log.write("I", frame)
                tid = frame[0] | (frame[1] << 8)
                self.reply(write, frame[6:].decode("latin-1").rstrip("\r"), tid)

    def serve_serial(self, write):
        buffer = b""
        while True:
            buffer += yield
            while b"\r" in buffer:
                line, buffer = buffer.split(b"\r", 1)
                start = line.find(b"/")
                if start < 0:
                    continue
                line = line[start:]
                self.log_tid = (self.log_tid + 1) & 0xFFFF
                request = line + b"\r"
                self.log.write("I", self.header(self.log_tid, request, 0x30) + request)
                self.reply(write, line.decode("latin-1"), None)


def main():
    args = sys.argv[1:]
    peer = Peer(args[args.index("--log") + 1] if "--log" in args else None)
    serial_fd = None
    if "--serial" in args:
        serial_fd = os.open(args[args.index("--serial") + 1], os.O_RDWR | os.O_NOCTTY)
        tty.setraw(serial_fd, termios.TCSANOW)
    run(peer.control, peer.serve_tcp, serial_fd, peer.serve_serial, peer.delivery)


if __name__ == "__main__":
    main()
