#!/usr/bin/python3
"""A local SMTP server for the mail tests (Debian's python3-aiosmtpd).

Prints "READY <port>" when it listens on 127.0.0.1, then one JSON line per
message received: envelope sender and recipients, the decoded subject, sender
and body, and whether the session was encrypted. Refuses recipients whose
address starts with "refuse". Ends when its standard input closes.
"""
import argparse
import base64
import email
import email.header
import email.policy
import json
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Handler:
    implicit = False

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refuse"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_payload(decode=True).decode(msg.get_content_charset() or "ascii")
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "subject": str(msg["Subject"]),
            "from": str(msg["From"]),
            "to": str(msg["To"]),
            "date": str(msg["Date"]),
            "message_id": str(msg["Message-ID"]),
            "content_type": str(msg["Content-Type"]),
            "transfer_encoding": str(msg["Content-Transfer-Encoding"]),
            "body": body,
            "raw": base64.b64encode(raw).decode("ascii"),
            "tls": self.implicit or session.ssl is not None,
            "authenticated": bool(session.authenticated),
        }
        print(json.dumps(record), flush=True)
        return "250 Message accepted"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--implicit", action="store_true")
    ap.add_argument("--user", default="verein")
    ap.add_argument("--password", default="geheim")
    a = ap.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = auth_data.login.decode() == a.user and auth_data.password.decode() == a.password
        return AuthResult(success=ok, handled=False)

    context = None
    if a.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)
    port = free_port()
    kwargs = dict(hostname="127.0.0.1", port=port, authenticator=authenticator, auth_require_tls=False)
    if context and a.implicit:
        kwargs["ssl_context"] = context
    elif context:
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
    handler = Handler()
    handler.implicit = bool(context and a.implicit)
    controller = Controller(handler, **kwargs)
    controller.start()
    print("READY %d" % port, flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
