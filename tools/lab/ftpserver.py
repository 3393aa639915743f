#!/usr/bin/python3
"""The local lab's FTP server (pyftpdlib) with switches that make it misbehave
for tests.

Prints "FTP_PORT <n>" once it listens. Stops cleanly on SIGTERM.
Run it with /usr/bin/python3: pyftpdlib is Debian's package.
"""

import argparse
import errno
import fnmatch
import logging
import os
import signal
import socket
import struct
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import (BufferedIteratorProducer, DTPHandler, FTPHandler,
                                ThrottledDTPHandler)
from pyftpdlib.ioloop import AsyncChat
from pyftpdlib.servers import FTPServer


class State:
    dropped = False   # --drop-after happens once per server run
    raced = False     # --race-mkd happens once per server run
    log = None


def log_line(text):
    if State.log is not None:
        State.log.write(text + "\n")
        State.log.flush()


def parse_args(argv):
    p = argparse.ArgumentParser(description="Local lab FTP server")
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--log")
    p.add_argument("--drop-after", type=int, metavar="BYTES",
                   help="drop the data connection of the first upload after BYTES")
    p.add_argument("--drop-name", metavar="PATTERN",
                   help="with --drop-after: only an upload whose file name matches PATTERN is dropped")
    p.add_argument("--disk-full", action="store_true",
                   help="every write of an uploaded file fails with ENOSPC")
    p.add_argument("--silent", nargs="?", const="greeting", choices=["greeting", "login"],
                   help="never answer (greeting) or, after the login, answer only PWD (login)")
    p.add_argument("--refuse-mkd", action="store_true")
    p.add_argument("--slow", type=int, metavar="BYTES_PER_S")
    p.add_argument("--drip", nargs="?", const="listing", choices=["listing", "greeting", "replies"],
                   help="one byte every half second, never ending: of every listing (and download), "
                        "of the greeting, or of the replies to CWD and MKD after the login")
    p.add_argument("--race-mkd", metavar="NAME",
                   help="the first MKD of a numbered folder named NAME (or inside a folder "
                        "named NAME, or any with '*') finds it created just before")
    p.add_argument("--echo-password", action="store_true",
                   help="a CWD into a missing folder answers 550 with the password in every "
                        "encoding a server might echo it in")
    p.add_argument("--listing", metavar="N|endless",
                   help="every LIST answers N made-up folders 000001... (or never ends)")
    p.add_argument("--listing-fails-after", type=int, metavar="LINES",
                   help="with --listing: the listing breaks off after LINES lines (426)")
    p.add_argument("--listing-name-bytes", type=int, default=6, metavar="N",
                   help="with --listing: each made-up name is N bytes long (its number padded with zeros)")
    p.add_argument("--no-overwrite", action="store_true",
                   help="a STOR onto an existing file is refused (550); DELE still works")
    p.add_argument("--refuse-rename", choices=["rnfr", "rnto"],
                   help="RNFR is not implemented (502), or every RNTO is refused (550)")
    return p.parse_args(argv)


def make_classes(args):
    dtp_base = ThrottledDTPHandler if args.slow or args.drip == "listing" else DTPHandler

    class LabDTP(dtp_base):
        if args.slow:
            read_limit = args.slow
            write_limit = args.slow
        if args.drip == "listing":
            write_limit = 2

        _seen = 0
        _pace = 0.0

        if args.drip == "listing":
            def send(self, data):
                return super().send(data[:1])

        if args.slow or args.drip == "listing":
            def _throttle_bandwidth(self, len_chunk, max_speed):
                # Paces every read and write, so the data moves steadily at
                # the limit instead of in bursts with pauses of up to 2 s.
                now = time.monotonic()
                self._pace = max(self._pace, now) + len_chunk / float(max_speed)
                sleepfor = self._pace - now
                if sleepfor <= 0.002:
                    return

                def unsleep():
                    self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)

                self.del_channel()
                self._cancel_throttler()
                self._throttler = self.ioloop.call_later(sleepfor, unsleep, _errback=self.handle_error)

        def recv(self, buffer_size):
            if args.slow:
                buffer_size = min(buffer_size, max(512, args.slow // 20))
            data = super().recv(buffer_size)
            if (args.drop_after is None or State.dropped or not self.receive
                    or not data):
                return data
            if args.drop_name is not None and not fnmatch.fnmatchcase(
                    os.path.basename(getattr(self.file_obj, "name", "")), args.drop_name):
                return data
            room = args.drop_after - self._seen
            if len(data) < room:
                self._seen += len(data)
                return data
            # Keep exactly BYTES, then reset the connection like a broken line.
            State.dropped = True
            kept = data[:max(room, 0)]
            if kept and self.file_obj is not None:
                self.file_obj.write(kept)
            log_line("# dropped data connection after %d bytes" % args.drop_after)
            try:
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER,
                                       struct.pack("ii", 1, 0))
            except OSError:
                pass
            self._resp = ("426 Connection closed; transfer aborted.", logging.warning)
            self.close()
            return b""

    class FullFile:
        def __init__(self, f):
            self._f = f

        def write(self, data):
            raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))

        def __getattr__(self, name):
            return getattr(self._f, name)

    class LabFS(AbstractedFS):
        def open(self, filename, mode):
            f = super().open(filename, mode)
            if args.disk_full and any(c in mode for c in "wa+"):
                return FullFile(f)
            return f

    class LabHandler(FTPHandler):
        dtp_handler = LabDTP
        abstracted_fs = LabFS
        auth_failed_timeout = 0.1
        banner = "Lumora lab FTP ready."
        _mute = False

        def handle(self):
            if args.silent == "greeting":
                self._mute = True
                return
            if args.drip == "greeting":
                self._mute = True
                self._drip(220)
                return
            super().handle()

        def _drip(self, code):
            # A multi-line reply that never ends: "NNN-" and then one byte
            # every half second, a line break after every ten.
            self.push("%d-Please wait\r\n" % code)
            sent = [0]

            def step():
                if not self.connected:
                    return
                sent[0] += 1
                self.push("x\r\n" if sent[0] % 10 == 0 else "x")
                self.ioloop.call_later(0.5, step, _errback=self.handle_error)

            self.ioloop.call_later(0.5, step, _errback=self.handle_error)

        def on_login(self, username):
            if args.silent == "login":
                self._mute = True

        def found_terminator(self):
            # After the login only PWD is still answered (clients ask it at once).
            line = b"".join(self._in_buffer)
            if (args.drip == "replies" and self.authenticated and not self._mute
                    and line[:3].upper() in (b"CWD", b"MKD")):
                self._mute = True
                self._in_buffer = []
                self._in_buffer_len = 0
                self._drip(250)
                return
            if self._mute and not (self.authenticated and line[:3].upper() == b"PWD"):
                self._in_buffer = []
                self._in_buffer_len = 0
                return
            super().found_terminator()

        def decode(self, data):
            # The lab's clients send 8-bit Windows-1250 text (user, password).
            return data.decode("cp1250", self.unicode_errors)

        def pre_process_command(self, line, cmd, arg):
            if cmd == "PASS":
                log_line("PASS ******")
            else:
                log_line(line)
            super().pre_process_command(line, cmd, arg)

        def ftp_CWD(self, path):
            if args.echo_password and not self.fs.isdir(path):
                pw = args.password
                sent = pw.encode("cp1250", "replace")
                forms = [sent, pw.encode("utf-8"), sent.decode("latin-1").encode("utf-8"),
                         pw.encode("latin-1", "replace")]
                # Raw bytes: the reply repeats the password as the server saw it.
                AsyncChat.push(
                    self, b"550 No folder here for the login " + b" or ".join(forms) + b".\r\n")
                return None
            return super().ftp_CWD(path)

        def ftp_STOR(self, file, mode="w"):
            if args.no_overwrite and mode == "w" and os.path.isfile(file):
                self.respond("550 Files cannot be replaced here.")
                return None
            return super().ftp_STOR(file, mode)

        def ftp_RNFR(self, path):
            if args.refuse_rename == "rnfr":
                self.respond("502 Command not implemented.")
                return None
            return super().ftp_RNFR(path)

        def ftp_RNTO(self, path):
            if args.refuse_rename == "rnto":
                self._rnfr = None
                self.respond("550 Renaming is not allowed here.")
                return None
            return super().ftp_RNTO(path)

        def ftp_LIST(self, path):
            if args.listing is None:
                return super().ftp_LIST(path)
            endless = args.listing == "endless"
            count = 0 if endless else int(args.listing)
            fails_after = args.listing_fails_after
            width = args.listing_name_bytes
            # About 47 kB at a time: the listing moves at the line's speed.
            step = max(1, 47000 // (41 + width))

            def chunks():
                n = 0
                while endless or n < count:
                    end = n + step if endless else min(count, n + step)
                    if fails_after is not None:
                        end = min(end, fails_after)
                    yield b"".join(b"drwxr-xr-x 2 lab lab 4096 Dec 16 15:36 %0*d\r\n" % (width, i + 1)
                                   for i in range(n, end))
                    n = end
                    if fails_after is not None and n >= fails_after:
                        raise OSError(errno.EIO, "listing broke off")

            producer = BufferedIteratorProducer(chunks())
            producer.loops = 1
            self.push_dtp_data(producer, isproducer=True, cmd="LIST")
            return path

        def ftp_MKD(self, path):
            if args.refuse_mkd:
                self.respond("550 Creating folders is not allowed here.")
                return None
            if args.race_mkd and not State.raced:
                name = os.path.basename(path.rstrip("/"))
                parent = os.path.basename(os.path.dirname(path.rstrip("/")))
                if name.isdigit() and args.race_mkd in ("*", name, parent):
                    State.raced = True
                    os.makedirs(path, exist_ok=True)
                    log_line("# race: %s created before MKD" % name)
            return super().ftp_MKD(path)

    return LabHandler


def main(argv):
    args = parse_args(argv)
    if args.log:
        State.log = open(args.log, "a", encoding="utf-8")
    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, os.path.abspath(args.root), perm="elradfmwMT")
    handler = make_classes(args)
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", args.port), handler)

    def on_term(signum, frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, on_term)
    print("FTP_PORT %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
