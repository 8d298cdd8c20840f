"""What the FINS/TCP and PCOM test servers share: the frame log that text2pcap reads, replies
held back, sent late or in pieces on request, and the loop that serves TCP clients, an optional
serial line and the steering lines on stdin until stdin closes."""
import os
import selectors
import socket
import sys
import time


class FrameLog:
    """Whole frames as hex dumps marked I (received by the server) or O (sent by it), the form
    text2pcap reads with -D."""

    def __init__(self, path):
        self.file = open(path, "w") if path else None

    def write(self, direction, data):
        if not self.file:
            return
        for at in range(0, len(data), 16):
            lead = direction + " " if at == 0 else ""
            self.file.write("%s%06x %s\n" % (lead, at, " ".join("%02x" % b for b in data[at:at + 16])))
        self.file.flush()


class Delivery:
    """Sends replies at once, in pieces (the first at once, each further one on "next"), held
    back until "release", or late: "late MS" sends the next reply MS milliseconds after it was
    due, and the replies after it wait behind it, as a slave that answers in turn would."""

    def __init__(self):
        self.pieces = None
        self.held_pieces = []
        self.holding = False
        self.kept = []
        self.late = 0.0
        self.queued = []  # (when, write, data), in the order they go out

    def control(self, cmd, args):
        """Handles a steering line of its own; False for any other."""
        if cmd == "pieces":
            self.pieces = [int(a) for a in args[0].split(",")]
        elif cmd == "next":
            if self.held_pieces:
                write, data = self.held_pieces.pop(0)
                write(data)
        elif cmd == "hold":
            self.holding = True
        elif cmd == "release":
            self.holding = False
            for write, data in self.kept:
                write(data)
            self.kept = []
        elif cmd == "late":
            self.late = int(args[0]) / 1000.0
        else:
            return False
        return True

    def wait_time(self):
        """Seconds until the next queued reply is due, or None without one."""
        return max(0.0, self.queued[0][0] - time.monotonic()) if self.queued else None

    def send_due(self):
        while self.queued and self.queued[0][0] <= time.monotonic():
            _, write, data = self.queued.pop(0)
            write(data)

    def send(self, write, data):
        if self.holding:
            self.kept.append((write, data))
            return
        if self.late or self.queued:
            when = time.monotonic() + self.late
            if self.queued:
                when = max(when, self.queued[-1][0])
            self.late = 0.0
            self.queued.append((when, write, data))
            return
        if self.pieces:
            cuts, self.pieces = self.pieces, None
            parts, at = [], 0
            for n in cuts:
                parts.append(data[at:at + n])
                at += n
            if at < len(data):
                parts.append(data[at:])
            write(parts[0])
            self.held_pieces = [(write, part) for part in parts[1:]]
            return
        write(data)


def socket_writer(conn):
    def write(data):
        try:
            conn.sendall(data)
        except OSError:
            pass  # the client has gone; what it asked for is lost with it
    return write


def run(control, serve_tcp, serial_fd=None, serve_serial=None, delivery=None):
    """Serves until stdin closes. Without 'serial_fd' it listens on 127.0.0.1 at a port the
    system picks and prints it; each connection is served by the generator serve_tcp(write),
    which gets the received bytes through send() and ends when it returns. With 'serial_fd' it
    serves that line through serve_serial(write) and prints "ready". Each line on stdin goes to
    control(line), which answers it. The late replies of 'delivery' go out when they are due."""
    selector = selectors.DefaultSelector()
    selector.register(sys.stdin, selectors.EVENT_READ, "control")
    handlers = {}
    if serial_fd is not None:
        handler = serve_serial(lambda data: os.write(serial_fd, data))
        next(handler)
        handlers[serial_fd] = handler
        selector.register(serial_fd, selectors.EVENT_READ, "serial")
        print("ready", flush=True)
    else:
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.bind(("127.0.0.1", 0))
        server.listen(4)
        selector.register(server, selectors.EVENT_READ, "accept")
        print(server.getsockname()[1], flush=True)
    pending = b""
    while True:
        events = selector.select(delivery.wait_time() if delivery else None)
        if delivery:
            delivery.send_due()
        for key, _ in events:
            if key.data == "control":
                chunk = sys.stdin.buffer.read1(4096)
                if not chunk:
                    return
                pending += chunk
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    control(line.decode("latin-1"))
            elif key.data == "accept":
                conn, _ = key.fileobj.accept()
                conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
                handler = serve_tcp(socket_writer(conn))
                next(handler)
                handlers[conn] = handler
                selector.register(conn, selectors.EVENT_READ, "conn")
            elif key.data == "serial":
                try:
                    data = os.read(key.fd, 4096)
                except OSError:
                    return  # the line is gone
                if data:
                    handlers[key.fd].send(data)
            else:
                conn = key.fileobj
                try:
                    data = conn.recv(65536)
                except OSError:
                    data = b""
                alive = bool(data)
                if alive:
                    try:
                        handlers[conn].send(data)
                    except StopIteration:
                        alive = False  # the server closed the connection
                if not alive:
                    selector.unregister(conn)
                    del handlers[conn]
                    conn.close()
