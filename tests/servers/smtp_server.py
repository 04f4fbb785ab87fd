"""An SMTP server for the tests, on aiosmtpd.

It listens on a free loopback port, prints "PORT <n>" once ready, and keeps what it
receives in the output folder: for message n, n.json (sender and recipients) and n.eml
(the data). Every command line it reads is appended to commands.log, so tests can check
what was (and was not) sent (its own log hides what AUTH carries: each login tried, user
and password, goes to logins.log as a JSON pair), and the end of each connection to
connections.log ("reset"
when the client reset it, else "closed"; then ", message end seen" when a message's
final dot came in, whether or not it was handled).

Slow servers, each delay in seconds: --data-delay answers DATA late; --answer-delay
stores a message at once but answers its final dot late, as a server busy with a filter
or a virus scan; --hold-end stops reading when the part carrying a message's final dot
arrives, and takes it in only later (the rest of the message already in its buffers);
--drop-after-end stores a message and, on SIGUSR1, closes the connection without
answering it. Right after the final dot: --after-end drop stores the message and closes
the connection at once, --after-end reset stores it and resets the connection (a close with
a zero linger: what its kernel has not yet acknowledged stays unacknowledged), --after-end
garbage stores it and answers outside the protocol; --after-end-delay puts that many
seconds between the stored message and the action.
--drop-stalled: on SIGUSR1 a connection stalled by --stall-after is dropped instead of
reading again. --after-data close, drop or reset answers the first DATA with 354 and at
once closes (under TLS with its close alert), drops (no alert, as a server that died) or
resets that connection, before it reads any of the message. --reset-on-resume:
on SIGUSR1 every open connection is reset, wherever it stands.
--refuse-end REPLY answers the first message's final dot with REPLY (a 4xx or 5xx line)
and keeps nothing of it; the messages after it are taken. --hold-first-end answers the
first message's final dot only on SIGUSR1 (a message taken is stored at once).
"""

import argparse
import asyncio
import json
import logging
import os
import signal
import socket
import ssl
import struct
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, syntax


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--tls", choices=["none", "starttls", "direct"], default="none")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user", default="")
    ap.add_argument("--password", default="")
    ap.add_argument("--refuse", default="", help="recipients holding this text are refused")
    ap.add_argument("--mechanism", default="", help="offer only this login mechanism")
    ap.add_argument("--read-rate", type=int, default=0,
                    help="read at most this many bytes a second, with a small receive buffer")
    ap.add_argument("--stall-after", type=int, default=0,
                    help="stop reading once this many bytes are read, until SIGUSR1 (the file "
                         "'stalled' in the output folder tells it has)")
    ap.add_argument("--data-delay", type=float, default=0)
    ap.add_argument("--answer-delay", type=float, default=0)
    ap.add_argument("--hold-end", type=float, default=0)
    ap.add_argument("--drop-after-end", action="store_true")
    ap.add_argument("--after-end", choices=["drop", "reset", "garbage"])
    ap.add_argument("--after-end-delay", type=float, default=0)
    ap.add_argument("--drop-stalled", action="store_true")
    ap.add_argument("--after-data", choices=["close", "drop", "reset"])
    ap.add_argument("--reset-on-resume", action="store_true")
    ap.add_argument("--refuse-end", default="")
    ap.add_argument("--hold-first-end", action="store_true")
    args = ap.parse_args()

    commands = open(os.path.join(args.out, "commands.log"), "a", buffering=1)
    ends = open(os.path.join(args.out, "connections.log"), "a", buffering=1)

    class CommandLog(logging.Handler):
        def emit(self, record):
            # aiosmtpd logs each command line as ('%r >> %r', peer, line).
            if record.msg == "%r >> %r" and len(record.args) == 2:
                line = record.args[1]
                if isinstance(line, bytes):
                    line = line.decode("latin-1")
                commands.write(line + "\n")

    log = logging.getLogger("mail.log")
    log.setLevel(logging.INFO)
    log.addHandler(CommandLog())
    log.propagate = False

    count = [0]
    ended = [False]  # a first final dot has come

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if args.refuse and args.refuse in address:
                return "550 5.1.1 <%s>: Recipient address rejected" % address
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            first = not ended[0]
            ended[0] = True
            refused = first and args.refuse_end
            if not refused:
                count[0] += 1
                base = os.path.join(args.out, str(count[0]))
                with open(base + ".eml", "wb") as f:
                    f.write(envelope.original_content or envelope.content)
                with open(base + ".json.tmp", "w") as f:
                    json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
                os.rename(base + ".json.tmp", base + ".json")
            if first and args.hold_first_end:
                told = loop.create_future()
                stalled.append(lambda: told.done() or told.set_result(None))
                open(os.path.join(args.out, "stalled"), "w").close()
                await told
            if refused:
                return args.refuse_end
            if args.drop_after_end:
                # Closed on the test's word, once it has seen what it waits for.
                told = loop.create_future()
                stalled.append(lambda: told.done() or told.set_result(None))
                open(os.path.join(args.out, "stalled"), "w").close()
                await told
                server.transport.close()
            if args.after_end and args.after_end_delay:
                await asyncio.sleep(args.after_end_delay)
            if args.after_end == "drop":
                server.transport.close()
            if args.after_end == "reset":
                reset(server.transport)
            if args.after_end == "garbage":
                return "Thank you, come again"
            if args.answer_delay:
                await asyncio.sleep(args.answer_delay)
            return "250 Message accepted for delivery"

    def reset(transport):
        # A close with a zero linger: what the kernel has not yet acknowledged stays so.
        sock = transport.get_extra_info("socket")
        if sock is not None:
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        transport.abort()

    logins = open(os.path.join(args.out, "logins.log"), "a", buffering=1)

    def authenticator(server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            logins.write(json.dumps([auth_data.login.decode("utf-8", "replace"),
                                     auth_data.password.decode("utf-8", "replace")]) + "\n")
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        return AuthResult(success=ok, handled=False)

    context = None
    if args.tls != "none":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    excluded = ["LOGIN", "PLAIN"]
    if args.user:
        excluded = [m for m in excluded if args.mechanism and m != args.mechanism]

    stalled = []
    data_broken = [False]

    class Held:
        # The connection's transport, whose reading the rate can hold: the stream reader's
        # own pauses and resumes no longer end a hold.
        def __init__(self, transport):
            self._transport = transport
            self._reader_paused = False
            self._held = False
            self._stalled = False

        def __getattr__(self, name):
            return getattr(self._transport, name)

        def pause_reading(self):
            self._reader_paused = True
            self._transport.pause_reading()

        def resume_reading(self):
            self._reader_paused = False
            if not self._held and not self._stalled:
                self._transport.resume_reading()

        def stall(self):
            self._stalled = True
            self._transport.pause_reading()
            stalled.append(self.unstall)
            open(os.path.join(args.out, "stalled"), "w").close()

        def unstall(self):
            self._stalled = False
            if args.drop_stalled:
                # What it has not read makes the kernel reset the connection.
                self._transport.abort()
                return
            self._release_if_free()

        def hold(self, seconds):
            self._held = True
            self._transport.pause_reading()
            loop.call_later(seconds, self._release)

        def _release(self):
            self._held = False
            self._release_if_free()

        def _release_if_free(self):
            if (not self._held and not self._stalled and not self._reader_paused
                    and not self._transport.is_closing()):
                self._transport.resume_reading()

    def unstall_all():
        while stalled:
            stalled.pop()()

    loop.add_signal_handler(signal.SIGUSR1, unstall_all)

    class Throttled(SMTP):
        # A server that reads slowly, as one behind a slow line: the kernel holds little
        # in front of it (a small receive buffer), and reading is held whenever it is
        # ahead of the rate. A server reset on the test's word has the small buffer too,
        # so that the client's kernel cannot take the whole of a large message at once.
        def connection_made(self, transport):
            if args.read_rate or args.stall_after or args.hold_end or args.reset_on_resume:
                sock = transport.get_extra_info("socket")
                if sock is not None:
                    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
                transport = Held(transport)
            self._started = loop.time()
            self._read = 0
            self._stalled_once = False
            self._tail = b""
            self._dot = False
            self._end_held = False
            if args.reset_on_resume and not getattr(self, "_reset_told", False):
                self._reset_told = True  # once, not again when STARTTLS makes it anew
                stalled.append(self._reset)
            super().connection_made(transport)

        def _reset(self):
            if self.transport is not None and not self.transport.is_closing():
                reset(self.transport)

        def connection_lost(self, exc):
            how = "reset" if isinstance(exc, ConnectionResetError) else "closed"
            ends.write(how + (", message end seen" if self._dot else "") + "\n")
            super().connection_lost(exc)

        @syntax("DATA")
        async def smtp_DATA(self, arg):
            if args.data_delay:
                await asyncio.sleep(args.data_delay)
            if args.after_data and self.envelope.rcpt_tos and not arg and not data_broken[0]:
                data_broken[0] = True
                await self.push("354 End data with <CR><LF>.<CR><LF>")
                if args.after_data == "reset":
                    reset(self.transport)
                elif args.after_data == "drop":
                    sock = self.transport.get_extra_info("socket")
                    if sock is not None:
                        sock.shutdown(socket.SHUT_WR)
                    self.transport.abort()
                else:
                    # Under TLS, its close alert, then the end of the connection at once,
                    # not once the client has answered the alert.
                    sock = self.transport.get_extra_info("socket")
                    self.transport.close()
                    if sock is not None:
                        sock.shutdown(socket.SHUT_WR)
                return
            await super().smtp_DATA(arg)

        def data_received(self, data):
            seen = self._tail + data
            end = b"\r\n.\r\n" in seen
            self._dot = self._dot or end
            self._tail = seen[-4:]
            if end and args.hold_end and not self._end_held:
                self._end_held = True
                self.transport.hold(args.hold_end)
                loop.call_later(args.hold_end, self._take_end, data)
                return
            super().data_received(data)
            self._read += len(data)
            if args.stall_after and self._read >= args.stall_after and not self._stalled_once:
                self._stalled_once = True
                self.transport.stall()
                return
            if not args.read_rate:
                return
            ahead = self._started + self._read / args.read_rate - loop.time()
            if ahead > 0:
                self.transport.hold(ahead)

        def _take_end(self, data):
            if self.transport is not None and not self.transport.is_closing():
                super().data_received(data)

    def factory():
        return Throttled(
            Handler(),
            hostname="kg.test",
            tls_context=context if args.tls == "starttls" else None,
            require_starttls=False,
            # TLS from the start is not seen by aiosmtpd as TLS: only STARTTLS guards AUTH.
            auth_require_tls=args.tls == "starttls",
            authenticator=authenticator if args.user else None,
            auth_exclude_mechanism=excluded,
            loop=loop,
        )

    server = loop.run_until_complete(
        loop.create_server(factory, host="127.0.0.1", port=0,
                           ssl=context if args.tls == "direct" else None))
    port = server.sockets[0].getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()
