#!/usr/bin/python3
"""Local stand-in for the lab network's web service (standard library only).

Serves, on 127.0.0.1, every request the program makes: the lab settings file,
the splash and header pictures, the login check and its explanation, the FTP
access, the order notice, and simple registration, password, help, shop and
portal pages. Text replies are Windows-1250 bytes.

Prints "WEB_PORT <n>" on stdout once listening. Every request is logged (with
the password value of a login masked) to stderr and to --log.
"""

import argparse
import datetime
import http.server
import os
import re
import shutil
import signal
import sys
import tempfile
import threading
import time
import urllib.parse

# The one lab of the local network; its data is served for each --lab-id.
LAB_NAME = "Foto Lab Ljubljana"
OFFICES = "1|Ljubljana Center|2|Maribor|3|Celje"
FORMATS = [
    # label, price (as the lab writes it), resolution, size x, size y
    ("9x13", "0,29", "1063x1535", 9, 13),
    ("10x15", "0.35", "1181x1772", 10, 15),
    ("13x18", "0,79", "1535x2126", 13, 18),
    ("15x21", "1.20", "1772x2480", 15, 21),
    ("20x30", "2,90", "2362x3543", 20, 30),
]

# Demo customers: number -> (password, reply lines of an accepted login).
CUSTOMERS = {
    "1001": ("demo", [
        "ime=Ana Novak",
        "ulica=Čopova ulica 14",
        "p_st=1000",
        "p_kraj=Ljubljana",
        "telefon=01 234 56 78",
        "email=ana.novak@example.com",
    ]),
    "1002": ("foto žep", [
        "podjetje=Studio Žarek d.o.o.",
        "ime=Marko Šuštar",
        "ulica=Glavni trg 3",
        "kraj=Zgornja Kungota",
        "p_st=2201",
        "p_kraj=Zgornja Kungota",
        "telefon=02 555 12 34",
        "davcna=SI12345678",
        "email=marko@studio-zarek.example",
    ]),
    # A password with the characters a query must carry intact.
    "1003": ("a&b= ž=c", [
        "ime=Eva Kos",
        "ulica=Prešernova 5",
        "p_st=4000",
        "p_kraj=Kranj",
    ]),
}

REFUSED_UNKNOWN = "Naročniška številka ne obstaja.\\nPreverite številko ali se registrirajte."
REFUSED_PASSWORD = "Geslo ni pravilno.\\nČe ste ga pozabili, zahtevajte novo geslo."
ACCEPTED = "Prijava je pravilna."

FILLER = b"XqZmRkWbTp"


def scramble(plain, drop_start, drop_end, shift):
    """Stored form of an FTP credential: filler, shifted bytes, filler."""
    shifted = bytes((b + shift) % 256 for b in plain.encode("cp1250"))
    stored = (FILLER * (drop_start // len(FILLER) + 1))[:drop_start] + shifted \
        + (FILLER * (drop_end // len(FILLER) + 1))[:drop_end]
    for b in shifted:
        # The stored form travels in an INI file and a text reply: it must be
        # printable Windows-1250 without blanks.
        try:
            bytes([b]).decode("cp1250")
        except UnicodeDecodeError:
            b = -1
        if b <= 0x20 or b == 0x7F:
            raise ValueError("credential %r does not scramble to printable text" % plain)
    return stored.decode("cp1250")


def prepare_pictures(args):
    """Copies the lab's splash and banner from --pictures (the build draws
    them: build/resources/lab) into the served folder. Returns an error text
    when one is missing."""
    folder = os.path.join(args.data, "splash")
    os.makedirs(folder, exist_ok=True)
    if args.no_pictures:
        return None
    for own in ("splash.jpg", "header.bmp"):
        source = os.path.join(args.pictures, own) if args.pictures else ""
        if not source or not os.path.isfile(source) or os.path.getsize(source) == 0:
            return "no %s in --pictures %s (build the program first; it draws them)" % (own, args.pictures)
    for lab in args.lab_ids:
        for name, own in (("splash_%d.jpg" % lab, "splash.jpg"), ("header_%d.bmp" % lab, "header.bmp")):
            target = os.path.join(folder, name)
            if not os.path.exists(target):
                shutil.copyfile(os.path.join(args.pictures, own), target)
    return None


class Lab:
    def __init__(self, args):
        self.args = args
        self.web_port = 0
        self.user = scramble(args.ftp_user, args.drop_start, args.drop_end, args.shift)
        self.password = scramble(args.ftp_password, args.drop_start, args.drop_end, args.shift)
        self.log_lock = threading.Lock()
        self.log_file = open(args.log, "a", encoding="utf-8") if args.log else None

    def log(self, line):
        stamp = datetime.datetime.now().strftime("%Y-%m-%d %H:%M:%S")
        with self.log_lock:
            print("%s %s" % (stamp, line), file=sys.stderr, flush=True)
            if self.log_file:
                self.log_file.write("%s %s\n" % (stamp, line))
                self.log_file.flush()

    def ftp_address(self):
        return "127.0.0.1:%d" % self.args.ftp_port

    def settings(self):
        base = "http://127.0.0.1:%d/" % self.web_port
        lines = [
            "[Lumora]",
            "Version=6.1",
            "FTP_Address=" + self.ftp_address(),
            "FTP_User=" + self.user,
            "FTP_Pass=" + self.password,
            "Email=narocila@fotolab.example",
            "WWW_Shop=" + base + "shop/",
            "WWW_Portal=" + base + "portal/",
            "Office=" + OFFICES,
            "Personally=1",
            "SendByPost=1",
            "Tecaj_Euro=239,640",
            "",
            "[PhotoType]",
            "Fit=1",
            "Fill=1",
            "Lustre=1",
            "Glossy=1",
            "",
            "[PriceList]",
            "Currency=EUR",
            "Date=2026-12-01",
            "ShippingTxt=Poštnina po Sloveniji 3,90 EUR; naročila nad 50 EUR pošljemo brezplačno.",
            "FormatCount=%d" % len(FORMATS),
            "Discount=Ob naročilu nad 100 fotografij 10 % popusta!",
            "Processing=1.50",
        ]
        for n, (label, price, resolution, sx, sy) in enumerate(FORMATS, 1):
            lines += ["", "[Format_%d]" % n, "Label=" + label, "Price=" + price,
                      "Resolution=" + resolution, "SizeX=%d" % sx, "SizeY=%d" % sy]
        return "\r\n".join(lines)

    def known_lab(self, query):
        try:
            return int(query.get("id_mzt", "")) in self.args.lab_ids
        except ValueError:
            return False


def mask_query(query):
    return re.sub(r"(^|&)(geslo=)[^&]*", r"\1\2***", query)


def page(title, body):
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%s</title></head>\n"
            "<body><h1>%s</h1>\n%s\n</body></html>\n" % (title, title, body)).encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "LumoraLab/1.0"
    sys_version = ""

    def log_message(self, fmt, *args):
        pass  # the default log would show the password of a login request

    def reply(self, status, body, content_type="text/plain; charset=windows-1250"):
        # Logged before the reply leaves, so a client that has its answer
        # always finds the request in the log.
        self.server.lab.log("GET %s -> %d %d" % (self.shown, status, len(body)))
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        return status, len(body)

    def text(self, s):
        return self.reply(200, s.encode("cp1250", errors="replace"))

    def do_GET(self):
        lab = self.server.lab
        parts = urllib.parse.urlsplit(self.path)
        path = parts.path.lstrip("/")
        query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True, encoding="cp1250"))
        self.shown = parts.path + ("?" + mask_query(parts.query) if parts.query else "")
        try:
            self.route(lab, path, query)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def route(self, lab, path, q):
        args = lab.args
        if path == "give_mzt.php":
            if args.status:
                return self.reply(args.status, b"error")
            if args.drip_settings:
                return self.damaged("drip", q)
            if args.redirect_settings:
                return self.redirect(args.redirect_settings)
            if args.empty_settings or not lab.known_lab(q):
                return self.text("")
            if args.settings_file:
                with open(args.settings_file, "rb") as f:
                    return self.reply(200, f.read())
            return self.text(lab.settings())
        if path == "give_mzt_ftp.php":
            if not lab.known_lab(q):
                return self.text("")
            return self.text("FTP_Address=%s\r\nFTP_User=%s\r\nFTP_Pass=%s"
                             % (lab.ftp_address(), lab.user, lab.password))
        if path in ("give_user.php", "give_user_more.php"):
            if not lab.known_lab(q):
                return self.text("")
            customer = CUSTOMERS.get(q.get("id_uporabnika", ""))
            accepted = customer is not None and customer[0] == q.get("geslo")
            if path == "give_user.php":
                return self.text("\n".join(customer[1]) + "\n" if accepted else "0")
            if accepted:
                return self.text(ACCEPTED)
            return self.text(REFUSED_PASSWORD if customer else REFUSED_UNKNOWN)
        if path == "send_and_store.php":
            order = q.get("id_order", "")
            if not lab.known_lab(q) or not order.isdigit():
                return self.text("ERROR")
            if args.notice == "fail":
                return self.reply(500, b"error")
            if args.notice == "silent":
                lab.log("GET %s -> silent" % self.shown)
                time.sleep(120)
                return None
            with lab.log_lock, open(os.path.join(args.data, "notices.txt"), "a", encoding="utf-8") as f:
                f.write("id_mzt=%s id_order=%s l=%s\n" % (q.get("id_mzt"), order, q.get("l", "")))
            if args.notice == "drip":
                return self.damaged("drip", q)
            return self.text("OK")
        if path == "redirect":
            # Test aid: sends the client on to the address in "to".
            return self.redirect(q.get("to", "/"))
        if path in ("flood", "drip"):
            return self.damaged(path, q)
        m = re.fullmatch(r"splash/(splash_-?\d+\.jpg|header_-?\d+\.bmp)", path)
        if m:
            file = os.path.join(args.data, "splash", m.group(1))
            if not os.path.isfile(file):
                return self.reply(404, b"not found")
            with open(file, "rb") as f:
                data = f.read()
            kind = "image/jpeg" if file.endswith(".jpg") else "image/bmp"
            return self.reply(200, data, kind)
        pages = {
            "register/": ("Registracija", "<p>Za registracijo pokličite %s.</p>" % LAB_NAME),
            "send-password/": ("Pozabljeno geslo", "<p>Novo geslo vam pošljemo po e-pošti.</p>"),
            "help/": ("Pomoč", "<p>Dodajte fotografije, izberite formate in pošljite naročilo.</p>"),
            "shop/": ("Spletna trgovina", "<p>%s</p>" % LAB_NAME),
            "portal/": ("Portal", "<p>%s</p>" % LAB_NAME),
        }
        if path in pages:
            title, body = pages[path]
            return self.reply(200, page(title, body), "text/html; charset=utf-8")
        return self.reply(404, b"not found")

    def redirect(self, to):
        self.server.lab.log("GET %s -> 302 0" % self.shown)
        self.send_response(302)
        self.send_header("Location", to)
        self.send_header("Content-Length", "0")
        self.end_headers()
        return 302, 0

    def damaged(self, path, q):
        """Test aids for damaged replies: "flood" sends "bytes" bytes (with a
        Content-Length only when "length" is 1); "drip" sends one byte every
        half second for up to a minute."""
        lab = self.server.lab
        lab.log("GET %s -> 200 damaged" % self.shown)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if path == "flood":
            total = int(q.get("bytes", "0"))
            if q.get("length") == "1":
                self.send_header("Content-Length", str(total))
            self.end_headers()
            block = b"A" * 65536
            while total > 0:
                self.wfile.write(block[:min(total, len(block))])
                total -= len(block)
        else:
            self.end_headers()
            for _ in range(120):
                self.wfile.write(b"A")
                self.wfile.flush()
                time.sleep(0.5)
        self.close_connection = True
        return 200, 0


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 32


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", type=int, default=0, help="0 picks a free port")
    p.add_argument("--ftp-port", type=int, default=2121, help="FTP port the lab settings advertise")
    p.add_argument("--ftp-user", default="lumora")
    p.add_argument("--ftp-password", default="Foto2024")
    p.add_argument("--lab-id", dest="lab_ids", type=int, action="append",
                   help="a lab id that is served (repeatable; default 1)")
    p.add_argument("--log", help="append every request to this file")
    p.add_argument("--data", default=os.path.join(tempfile.gettempdir(), "lumora-lab-web"),
                   help="folder for pictures and recorded order notices")
    p.add_argument("--pictures", help="folder whose splash.jpg and header.bmp are served "
                   "(needed unless --no-pictures)")
    p.add_argument("--drop-start", type=int, default=3)
    p.add_argument("--drop-end", type=int, default=2)
    p.add_argument("--shift", type=int, default=5)
    p.add_argument("--empty-settings", action="store_true", help="give_mzt.php replies empty")
    p.add_argument("--drip-settings", action="store_true", help="give_mzt.php replies like \"drip\"")
    p.add_argument("--redirect-settings", metavar="URL", help="give_mzt.php replies 302 to URL")
    p.add_argument("--settings-file", help="give_mzt.php replies with this file's bytes")
    p.add_argument("--status", type=int, default=0, help="give_mzt.php replies with this status")
    p.add_argument("--notice", choices=["silent", "drip", "fail"],
                   help="send_and_store.php never answers, records the notice and drips its reply, "
                        "or fails (500) without recording it")
    p.add_argument("--no-pictures", action="store_true", help="create no pictures (404)")
    args = p.parse_args()
    if not args.lab_ids:
        args.lab_ids = [1]

    os.makedirs(args.data, exist_ok=True)
    missing = prepare_pictures(args)
    if missing:
        print("webservice: %s" % missing, file=sys.stderr)
        return 2
    try:
        lab = Lab(args)
    except ValueError as e:
        print("webservice: %s" % e, file=sys.stderr)
        return 2

    server = Server(("127.0.0.1", args.port), Handler)
    server.lab = lab
    lab.web_port = server.server_address[1]

    def stop(signum, frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, stop)
    print("WEB_PORT %d" % lab.web_port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
