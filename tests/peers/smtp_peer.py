#!/usr/bin/python3
"""An SMTP server for the mail sender's tests, on Debian's aiosmtpd.

  smtp_peer.py --cert FILE --key FILE --user NAME --password TEXT --log FILE

Listens on 127.0.0.1 at a port the system picks and prints that port. STARTTLS is required, with
the certificate given; a login is accepted only for the account given, and only after STARTTLS.
Every message accepted is parsed with the email package and written to the log file as one JSON
line: "from", "rcpt" (the envelope), "peer_port", "to" and "subject" (headers, decoded), "body"
(the text part) and "attachments" (each with "name" and its bytes in "data", base64). Serves until
its stdin closes.

Lines on stdin steer the server from then on; each is answered with "ok" on stdout:
  refuse ADDRESS    answer RCPT TO of ADDRESS with 550
  delay MS          wait MS milliseconds before each reply (not before each of its lines)
  stall             never answer again
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import ssl
import sys
import threading

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

state = {"refused": set(), "delay": 0.0, "stall": False}


class SteeredSMTP(SMTP):
    in_reply = False

    async def push(self, status):
        if state["stall"]:
            await asyncio.sleep(3600)
        # The delay comes once per reply, before its first line: "250-" lines continue one.
        if state["delay"] and not self.in_reply:
            await asyncio.sleep(state["delay"])
        line = status if isinstance(status, str) else status.decode("ascii", "replace")
        self.in_reply = line[3:4] == "-"
        await super().push(status)


class Handler:
    def __init__(self, log):
        self.log = log

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in state["refused"]:
            return "550 5.1.1 no such recipient"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain",))
        attachments = [
            {"name": part.get_filename(),
             "data": base64.b64encode(part.get_payload(decode=True)).decode()}
            for part in msg.iter_attachments()
        ]
        record = {
            "from": envelope.mail_from,
            "rcpt": envelope.rcpt_tos,
            "peer_port": session.peer[1],
            "to": str(msg["to"]),
            "subject": str(msg["subject"]),
            "body": body.get_content() if body is not None else None,
            "attachments": attachments,
        }
        with open(self.log, "a", encoding="utf-8") as f:
            f.write(json.dumps(record, ensure_ascii=False) + "\n")
        return "250 OK stored"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--log", required=True)
    args = p.parse_args()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False)

    handler = Handler(args.log)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        lambda: SteeredSMTP(handler, tls_context=context, require_starttls=True,
                            authenticator=authenticate, auth_require_tls=True, loop=loop),
        "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)

    def steer(line):
        word, _, arg = line.strip().partition(" ")
        if word == "refuse":
            state["refused"].add(arg)
        elif word == "delay":
            state["delay"] = int(arg) / 1000.0
        elif word == "stall":
            state["stall"] = True
        print("ok", flush=True)

    def read_stdin():
        for line in sys.stdin:
            loop.call_soon_threadsafe(steer, line)
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=read_stdin, daemon=True).start()
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
