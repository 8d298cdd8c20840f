#!/usr/bin/python3
"""A FINS/TCP server for the client tests, written from the FINS/TCP method and the FINS
command reference (memory area read 0101 and write 0102), not from the client.

Listens on 127.0.0.1 at a port the system picks, prints that port on stdout and serves until
its stdin closes. The DM area holds 32768 words, word i starting as (i * 13 + 5) & 0xFFFF
(tests/comm/PeerPatterns.h). A client must exchange node addresses first.

Lines on stdin steer the next replies; each is answered with "ok" on stdout:
  endcode HHHH      the next FINS reply carries end code HHHH (hex) and no data
  words N           the next read reply carries N words, whatever was asked
  pieces A,B,...    the next reply goes out in pieces of A, B, ... bytes (the rest in one);
                    the first at once, each further one on "next"
  next              send the next held piece
  hold              keep the replies from now on
  release           send the kept replies in order, one write each, and stop keeping
  late MS           the next reply goes out MS milliseconds late, the ones after it behind it
  nodes C S         the node exchange gives the client node C and names the server node S
  command           the next reply is a FINS command (response bit clear), then the reply
  sid               the next reply carries the SID of the request plus one
  mrc               the next reply carries another command code
  foreign WHAT      the next reply names another PLC node (WHAT node), PLC unit (unit) or
                    client node (client) in its header
  close [N]         the next N FINS requests (1 unless given) are answered by closing the
                    connection
With --log FILE every whole frame received (I) and sent (O) is written as a hex dump that
text2pcap reads with -D.
"""
import struct
import sys

from peer_steering import Delivery, FrameLog, run

DM_WORDS = 32768
MAX_LENGTH = 2020  # FINS/TCP length of a frame send: 8 + a FINS frame of at most 2012 bytes

CMD_NODE_REQUEST, CMD_NODE_REPLY, CMD_FRAME, CMD_FRAME_ERROR = 0, 1, 2, 3
ERR_NOT_FINS, ERR_TOO_LONG, ERR_UNSUPPORTED = 1, 2, 3


class Peer:
    def __init__(self, log_path):
        self.dm = [(i * 13 + 5) & 0xFFFF for i in range(DM_WORDS)]
        self.log = FrameLog(log_path)
        self.delivery = Delivery()
        self.client_node, self.server_node = 0x22, 0x01
        self.end_code = None
        self.words = None
        self.command_first = False
        self.sid_offset = 0
        self.other_mrc = False
        self.closes = 0
        self.foreign = None

    def control(self, line):
        words = line.split()
        if not words:
            return
        cmd, args = words[0], words[1:]
        if self.delivery.control(cmd, args):
            pass
        elif cmd == "endcode":
            self.end_code = int(args[0], 16)
        elif cmd == "words":
            self.words = int(args[0])
        elif cmd == "nodes":
            self.client_node, self.server_node = int(args[0]), int(args[1])
        elif cmd == "command":
            self.command_first = True
        elif cmd == "sid":
            self.sid_offset = 1
        elif cmd == "mrc":
            self.other_mrc = True
        elif cmd == "foreign":
            self.foreign = args[0]
        elif cmd == "close":
            self.closes = int(args[0]) if args else 1
        print("ok", flush=True)

    def send(self, write, frame):
        self.log.write("O", frame)
        self.delivery.send(write, frame)

    @staticmethod
    def tcp_frame(command, error, body=b""):
        return b"FINS" + struct.pack(">III", 8 + len(body), command, error) + body

    # -- input -----------------------------------------------------------------------------
    def serve(self, write):
        """Handles one connection; returns when the client breaks the framing."""
        buffer = b""
        exchanged = False
        while True:
            buffer += yield
            while len(buffer) >= 8:
                if buffer[:4] != b"FINS":
                    self.send(write, self.tcp_frame(CMD_FRAME_ERROR, ERR_NOT_FINS))
                    return
                length = struct.unpack(">I", buffer[4:8])[0]
                if length > MAX_LENGTH or length < 8:
                    self.send(write, self.tcp_frame(CMD_FRAME_ERROR, ERR_TOO_LONG))
                    return
                if len(buffer) < 8 + length:
                    break
                frame, buffer = buffer[:8 + length], buffer[8 + length:]
                self.log.write("I", frame)
                command = struct.unpack(">I", frame[8:12])[0]
                if command == CMD_NODE_REQUEST and length == 12:
                    self.send(write, self.tcp_frame(CMD_NODE_REPLY, 0,
                                                   struct.pack(">II", self.client_node, self.server_node)))
                    exchanged = True
                elif command == CMD_FRAME and exchanged and len(frame) >= 28:
                    if self.closes:
                        self.closes -= 1
                        return
                    self.fins(write, frame[16:])
                else:
                    self.send(write, self.tcp_frame(CMD_FRAME_ERROR, ERR_UNSUPPORTED))
                    return

    def fins(self, write, fins):
        icf, _rsv, _gct, dna, da1, da2, sna, sa1, sa2, sid = fins[:10]
        mrc, src = fins[10], fins[11]
        params = fins[12:]
        end_code, data = self.execute(mrc, src, params)
        if self.end_code is not None:
            end_code, data, self.end_code = self.end_code, b"", None
        if self.words is not None and mrc == 1 and src == 1:
            want = self.words * 2
            data = (data + b"\0" * want)[:want]
            self.words = None
        if self.other_mrc:
            src ^= 3
            self.other_mrc = False
        sid = (sid + self.sid_offset) & 0xFF
        self.sid_offset = 0
        if self.foreign == "node":
            da1 ^= 0x40
        elif self.foreign == "unit":
            da2 ^= 0x01
        elif self.foreign == "client":
            sa1 ^= 0x40
        self.foreign = None
        header = bytes([0xC0, 0, 2, sna, sa1, sa2, dna, da1, da2, sid])
        if self.command_first:
            self.command_first = False
            command = bytes([0x80, 0, 2, sna, sa1, sa2, dna, da1, da2, sid, 1, 1, 0x82, 0, 0, 0, 0, 1])
            self.send(write, self.tcp_frame(CMD_FRAME, 0, command))
        self.send(write, self.tcp_frame(CMD_FRAME, 0, header + bytes([mrc, src]) + struct.pack(">H", end_code) + data))

    def execute(self, mrc, src, params):
        """Runs a memory area read or write; returns the end code and the response data."""
        if (mrc, src) not in ((1, 1), (1, 2)):
            return 0x0401, b""
        if len(params) < 6:
            return 0x1002, b""
        area, address, bit, count = params[0], struct.unpack(">H", params[1:3])[0], params[3], \
            struct.unpack(">H", params[4:6])[0]
        if area != 0x82:
            return 0x1101, b""
        if bit != 0:
            return 0x1103, b""
        if address >= DM_WORDS:
            return 0x1103, b""
        if address + count > DM_WORDS:
            return 0x1104, b""
        if src == 1:
            if len(params) != 6:
                return 0x1001, b""
            if count > 999:
                return 0x110B, b""
            return 0, b"".join(struct.pack(">H", w) for w in self.dm[address:address + count])
        values = params[6:]
        if len(values) != 2 * count:
            return 0x1003, b""
        for i in range(count):
            self.dm[address + i] = struct.unpack(">H", values[2 * i:2 * i + 2])[0]
        return 0, b""


def main():
    peer = Peer(sys.argv[sys.argv.index("--log") + 1] if "--log" in sys.argv else None)
    run(peer.control, peer.serve, delivery=peer.delivery)


if __name__ == "__main__":
    main()
