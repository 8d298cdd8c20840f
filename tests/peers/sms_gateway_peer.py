#!/usr/bin/python3
"""An HTTPS server standing in for an SMS gateway, on the standard library only.

  sms_gateway_peer.py --cert FILE --key FILE --log FILE

Listens on 127.0.0.1 at a port the system picks and prints that port. Every GET's query is
written to the log file as one JSON line, each key with the list of its values as a gateway
parses them ("+" read as a blank, percent escapes decoded), beside "path". Serves until its stdin
closes.

Lines on stdin steer the answers from then on; each is answered with "ok" on stdout:
  answer TEXT       status 200 with TEXT as the document (\\n in TEXT is a line break)
  status N          status N with a short document
  redirect URL      status 302 to URL
  silent            accept the request and never answer it
  close             read the request and close the connection without an answer
"""
import argparse
import http.server
import json
import ssl
import sys
import threading
import time
import urllib.parse

state = {"mode": "answer", "arg": "result=OK"}
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        record = urllib.parse.parse_qs(parts.query, keep_blank_values=True)
        record["path"] = parts.path
        record["agent"] = self.headers.get("User-Agent", "")
        with lock:
            with open(args.log, "a", encoding="utf-8") as f:
                f.write(json.dumps(record, ensure_ascii=False) + "\n")
            mode, arg = state["mode"], state["arg"]
        if mode == "silent":
            time.sleep(3600)
            return
        if mode == "close":
            self.close_connection = True
            self.connection.close()
            return
        if mode == "redirect":
            self.send_response(302)
            self.send_header("Location", arg)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        status = int(arg) if mode == "status" else 200
        body = (arg if mode == "answer" else "hiba").replace("\\n", "\n").encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


parser = argparse.ArgumentParser()
parser.add_argument("--cert", required=True)
parser.add_argument("--key", required=True)
parser.add_argument("--log", required=True)
args = parser.parse_args()

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(args.cert, args.key)
server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
print(server.server_address[1], flush=True)

for line in sys.stdin:
    word, _, rest = line.rstrip("\n").partition(" ")
    with lock:
        if word in ("answer", "status", "redirect", "silent", "close"):
            state["mode"], state["arg"] = word, rest
    print("ok", flush=True)
