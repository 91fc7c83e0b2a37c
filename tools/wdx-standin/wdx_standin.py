#!/usr/bin/env python3
"""A stand-in for the online assessment service (WDX) the program downloads
responses from. It speaks the same calls as the real service so the client can
be tested and demonstrated without the network: accounttree.get over XML-RPC,
the archive and archivetags form posts answering 1024-byte record images, and
the connection test file. With --test it can be told to misbehave once.

Standard library only. The data folder's layout is described in README.md.
"""

import argparse
import datetime as dt
import http.server
import json
import os
import re
import signal
import ssl
import struct
import sys
import threading
import urllib.parse
import xmlrpc.client
import xmlrpc.server

RECORD_SIZE = 1024
KIND_OFFSET = 12
RECID_OFFSET = 4
PROGNO_OFFSET = 13
CRC_OFFSET = 334
TAG_STAMP_OFFSET = 995
USER_CHECKSUM_OFFSET = 645
USER_PERMISSIONS = (648, 947)
KIND_RESPONDENT, KIND_USER, KIND_GROUP, KIND_TAG = 1, 2, 3, 6

# Days from 0001-01-01 (day 1) used by record stamps.
STAMP_EPOCH = dt.date(1899, 12, 30).toordinal()  # 693594
ALL_SINCE = dt.datetime(1984, 1, 1)
SYNC_DATE_FORMAT = "%Y-%m-%d %H:%M:%S.%f"
CONNECTION_TEST_PATH = "/vta_connection_test.txt"
MAX_REQUEST_BODY = 16 * 1024 * 1024
FAULT_CONTROL_PATH = "/_standin/next"

# Faults and the requests they wait for: any request, an XML-RPC call, or an
# archive/archivetags post. "new-response" acts at once (it uploads).
TRANSPORT_FAULTS = {"500", "302", "wrong-length", "huge-length", "stall"}
XMLRPC_FAULTS = {"leading-comment", "deep", "bad-utf8"}
ARCHIVE_FAULTS = {"short-archive", "kind2", "bad-checksum", "no-sync-date"}
ALL_FAULTS = TRANSPORT_FAULTS | XMLRPC_FAULTS | ARCHIVE_FAULTS | {"new-response"}


# ------------------------------------------------------------ record images

def _crc_table():
    table = []
    for i in range(256):
        crc = i << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
        table.append(crc & 0xFFFF)
    return table


_CRC_TABLE = _crc_table()


def crc_step(c, b):
    """The record checksum's step: only the low byte of the running value is
    kept, and the table entry's low byte enters sign-extended."""
    lo = c & 0xFF
    low = _CRC_TABLE[(lo ^ b) & 0xFF] & 0xFF
    widened = (low - 0x100) & 0xFFFF if low & 0x80 else low
    return ((lo << 8) ^ widened) & 0xFFFF


def user_checksum(image):
    c = 0xFFFF
    for b in image[RECID_OFFSET:USER_CHECKSUM_OFFSET]:
        c = crc_step(c, b)
    for b in image[USER_PERMISSIONS[0]:USER_PERMISSIONS[1] + 1]:
        c = crc_step(c, b)
    return c


def record_kind(image):
    return image[KIND_OFFSET]


def record_id(image, offset=RECID_OFFSET):
    return struct.unpack_from("<II", image, offset)


def stamp_to_datetime(image, offset):
    day, second = struct.unpack_from("<ii", image, offset)
    if day < STAMP_EPOCH:  # older form, counted from 1899-12-30
        day += STAMP_EPOCH
    try:
        return dt.datetime.fromordinal(max(day, 1)) + dt.timedelta(seconds=second)
    except (ValueError, OverflowError):
        return dt.datetime.min


def make_account_record(kind, installation, serial):
    """A user (kind 2, sealed with its checksum) or user group (kind 3) record:
    what the service must never hand out."""
    image = bytearray(RECORD_SIZE)
    struct.pack_into("<II", image, RECID_OFFSET, installation, serial)
    image[KIND_OFFSET] = kind
    if kind == KIND_USER:
        struct.pack_into("<H", image, USER_CHECKSUM_OFFSET, user_checksum(image))
    return bytes(image)


def spoil_checksum(image):
    """The stored respondent checksum with every bit of its 16 flipped: it no
    longer matches whatever the fields give."""
    image = bytearray(image)
    crc = struct.unpack_from("<I", image, CRC_OFFSET)[0]
    struct.pack_into("<I", image, CRC_OFFSET, (crc ^ 0xFFFF) & 0xFFFF)
    return bytes(image)


# ------------------------------------------------------------ text and dates

def decode_ansi(data):
    """Windows-1252 as the program's form fields are; the five unassigned
    bytes map to the code points of the same number, as Windows does."""
    out = []
    for b in data:
        try:
            out.append(bytes([b]).decode("cp1252"))
        except UnicodeDecodeError:
            out.append(chr(b))
    return "".join(out)


def parse_form(body):
    """Form fields in arrival order; percent escapes and "+" decoded as bytes,
    the bytes then read as Windows-1252."""
    fields = []
    for part in body.split(b"&"):
        if not part:
            continue
        name, _, value = part.partition(b"=")
        name = urllib.parse.unquote_to_bytes(name.replace(b"+", b" "))
        value = urllib.parse.unquote_to_bytes(value.replace(b"+", b" "))
        fields.append((decode_ansi(name), decode_ansi(value)))
    return fields


def parse_client_date(text):
    """A date the program sends back: empty or 1/1/1984 (everything), a
    Sync-Date this service gave, or month/day/year with an optional time."""
    text = text.strip()
    if not text:
        return None
    for fmt in (SYNC_DATE_FORMAT, "%Y-%m-%d %H:%M:%S", "%m/%d/%Y %H:%M:%S", "%m/%d/%Y"):
        try:
            when = dt.datetime.strptime(text, fmt)
        except ValueError:
            continue
        return None if when <= ALL_SINCE else when
    raise ValueError("bad date: %r" % text)


def parse_tag_value(text):
    """The tag list's date-time: m/d/yyyy h:m:s, no leading zeros."""
    date_part, _, time_part = text.strip().partition(" ")
    month, day, year = (int(x) for x in date_part.split("/"))
    h, m, s = (int(x) for x in (time_part or "0:0:0").split(":"))
    return dt.datetime(year, month, day) + dt.timedelta(hours=h, minutes=m, seconds=s)


def quoted_items(text):
    """The items enclosed in double quotes (the program quotes every entry;
    dates inside may hold blanks). Unquoted text counts as one item a line."""
    items = re.findall(r'"([^"]*)"', text)
    if not items:
        items = [line.strip() for line in text.splitlines()]
    return [item for item in items if item]


# ------------------------------------------------------------ the content

class ServiceData:
    """The service's content: read once from the data folder, then kept in
    memory (new responses uploaded by the test control live here only)."""

    def __init__(self, folder):
        self.lock = threading.Lock()
        self.folder = folder
        self.logins = {}      # upper-cased login -> {"login", "password", "accounts"}
        self.accounts = {}    # id -> {"id", "login_name", "account_name", "links"}
        self.links = {}       # id -> {"id", "name"}
        self.responses = []   # {"link", "image", "uploaded"}
        self.tags = []        # images of kind 6
        self.connection_test = b"Vantora WDX stand-in\r\n"
        self.last_sync_date = dt.datetime.min
        if folder:
            self._load(folder)

    def _load(self, folder):
        with open(os.path.join(folder, "service.json"), encoding="utf-8") as f:
            doc = json.load(f)
        for login in doc.get("logins", []):
            self.logins[login["login"].upper()] = {
                "login": login["login"], "password": login["password"],
                "accounts": [int(a) for a in login["accounts"]]}
        for account in doc.get("accounts", []):
            self.accounts[int(account["id"])] = {
                "id": int(account["id"]), "login_name": account["login_name"],
                "account_name": account["account_name"],
                "links": [int(x) for x in account.get("links", [])]}
        for link in doc.get("links", []):
            self.links[int(link["id"])] = {"id": int(link["id"]), "name": link["name"]}
        for response in doc.get("responses", []):
            image = self._read_image(response["file"])
            self.responses.append({
                "link": int(response["link"]), "image": image,
                "uploaded": dt.datetime.strptime(response["uploaded"], "%Y-%m-%d %H:%M:%S")})
        for name in doc.get("tags", []):
            self.tags.append(self._read_image(name))
        test_file = os.path.join(folder, "vta_connection_test.txt")
        if os.path.exists(test_file):
            with open(test_file, "rb") as f:
                self.connection_test = f.read()

    def _read_image(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            image = f.read()
        if len(image) != RECORD_SIZE:
            raise ValueError("%s: %d bytes, a record image has %d" % (name, len(image), RECORD_SIZE))
        return image

    def check_login(self, login, password):
        entry = self.logins.get(login.upper())
        return entry if entry and entry["password"] == password else None

    def account_tree(self, entry):
        tree = []
        with self.lock:
            for account_id in entry["accounts"]:
                account = self.accounts.get(account_id)
                if account is None:
                    continue
                experiences = [{
                    "ID": link_id, "NAME": self.links[link_id]["name"],
                    "COUNT": sum(1 for r in self.responses if r["link"] == link_id)}
                    for link_id in account["links"] if link_id in self.links]
                tree.append({"ID": account["id"], "LOGINNAME": account["login_name"],
                             "ACCOUNTNAME": account["account_name"], "EXPERIENCES": experiences})
        return tree

    def responses_since(self, link_id, since):
        with self.lock:
            return [r["image"] for r in self.responses
                    if r["link"] == link_id and (since is None or r["uploaded"] > since)]

    def next_sync_date(self):
        with self.lock:
            now = max(dt.datetime.now(), self.last_sync_date + dt.timedelta(microseconds=1))
            self.last_sync_date = now
            return now

    def upload(self, link_id, image):
        with self.lock:
            # After every Sync-Date given so far, so the next download has it.
            when = max(dt.datetime.now(), self.last_sync_date + dt.timedelta(microseconds=1))
            self.responses.append({"link": link_id, "image": image, "uploaded": when})
            return when

    def newer_tags(self, wanted):
        """Tag images named in `wanted` (name -> date-time) whose stamp is later."""
        out = []
        with self.lock:
            for image in self.tags:
                if record_kind(image) != KIND_TAG:
                    continue
                first, second = record_id(image)
                since = wanted.get("%d:%d" % (first, second))
                if since is not None and stamp_to_datetime(image, TAG_STAMP_OFFSET) > since:
                    out.append(image)
        return out


# ------------------------------------------------------------ faults

class FaultBox:
    """At most one armed fault per kind of request; taken by the first
    request it applies to."""

    def __init__(self):
        self.lock = threading.Lock()
        self.armed = []  # dicts: {"fault", "path", ...}

    def arm(self, order):
        with self.lock:
            self.armed.append(order)

    def take(self, path, kinds):
        with self.lock:
            for i, order in enumerate(self.armed):
                if order["fault"] in kinds and order.get("path") in (None, path):
                    return self.armed.pop(i)
        return None


def nested_value(depth):
    return ("<value><array><data>" * depth + "<value><int>1</int></value>"
            + "</data></array></value>" * depth)


def xmlrpc_fault_body(order, normal):
    fault = order["fault"]
    if fault == "leading-comment":
        head, sep, rest = normal.partition(b"?>")
        return head + sep + b"\n<!-- stand-in: a comment before the answer -->" + rest
    if fault == "deep":
        depth = int(order.get("depth", 10000))
        return ("<?xml version=\"1.0\"?>\n<methodResponse><params><param>%s</param>"
                "</params></methodResponse>\n" % nested_value(depth)).encode("ascii")
    if fault == "bad-utf8":
        return (b"<?xml version=\"1.0\"?>\n<methodResponse><params><param><value>"
                b"<string>bad \xff\xfe bytes \xc3</string></value></param></params>"
                b"</methodResponse>\n")
    return normal


# ------------------------------------------------------------ the server

def mask_params(method, params):
    if method == "accounttree.get" and len(params) >= 2:
        return [params[0], "***"] + list(params[2:])
    return list(params)


class StandinServer(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, data, test_mode=False, log_path=None, tls=None):
        self.data = data
        self.test_mode = test_mode
        self.faults = FaultBox()
        self.stopping = threading.Event()
        self.log_lock = threading.Lock()
        self.log_file = open(log_path, "a", encoding="utf-8") if log_path else None
        self.tls_context = None
        if tls:
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.minimum_version = ssl.TLSVersion.TLSv1_2
            ctx.load_cert_chain(tls[0], tls[1])
            self.tls_context = ctx
        self.dispatcher = xmlrpc.server.SimpleXMLRPCDispatcher(allow_none=False, encoding="utf-8")
        self.dispatcher.register_function(self._account_tree_get, "accounttree.get")
        super().__init__(address, Handler)

    def get_request(self):
        sock, addr = super().get_request()
        if self.tls_context:
            # The handshake runs on the handler's thread, not the accept loop.
            sock = self.tls_context.wrap_socket(sock, server_side=True,
                                                do_handshake_on_connect=False)
        return sock, addr

    def _account_tree_get(self, login, password):
        entry = self.data.check_login(str(login), str(password))
        if entry is None:
            raise xmlrpc.client.Fault(1, "Invalid login or password")
        return self.data.account_tree(entry)

    def log(self, entry):
        if not self.log_file:
            return
        entry = dict(entry, time=dt.datetime.now().isoformat(timespec="milliseconds"))
        with self.log_lock:
            self.log_file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.log_file.flush()

    def handle_error(self, request, client_address):
        # A failed TLS handshake or a client gone mid-answer: one log line, no traceback.
        error = sys.exc_info()[1]
        self.log({"error": "%s: %s" % (type(error).__name__, error)})

    def shutdown(self):
        self.stopping.set()  # releases stalled answers
        super().shutdown()

    def server_close(self):
        super().server_close()
        if self.log_file:
            self.log_file.close()
            self.log_file = None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "WDXStandin/1.0"
    timeout = 30

    def log_message(self, format, *args):  # the JSON log replaces stderr chatter
        pass

    # -- plumbing

    def _route(self):
        path = urllib.parse.urlsplit(self.path).path
        stem = path[:-4] if path.endswith(".php") else path
        return path, stem

    def _read_body(self):
        """The request body, or None when it is larger than any real call."""
        length = self.headers.get("Content-Length")
        try:
            n = int(length) if length is not None else 0
        except ValueError:
            n = 0
        if n > MAX_REQUEST_BODY:
            return None
        return self.rfile.read(n) if n > 0 else b""

    def _send(self, status, body, content_type="text/plain", extra=(), fault=None):
        """Sends one answer, bent by an armed transport fault when there is one."""
        length = len(body)
        entry, self.entry = getattr(self, "entry", None), None
        if entry is not None:  # logged before the answer leaves, so a reader of the log sees it
            entry["status"] = status if fault is None or fault["fault"] not in ("500", "302") \
                else int(fault["fault"])
            self.server.log(entry)
        if fault is not None:
            kind = fault["fault"]
            if kind == "500":
                status, body, content_type, extra = 500, b"<html><body>Internal Server Error</body></html>", "text/html", ()
                length = len(body)
            elif kind == "302":
                target = fault.get("location") or self.path
                status, body, content_type = 302, b"", "text/html"
                extra = [("Location", target)]
                length = 0
            elif kind == "wrong-length":
                length = len(body) + int(fault.get("extra", 100))
            elif kind == "huge-length":
                length = 2 * 1024 ** 3
            elif kind == "stall" and fault.get("phase") != "body":
                self.server.stopping.wait(float(fault.get("seconds", 30)))
                self.close_connection = True
                return status
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(length))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        try:
            if fault is not None and fault["fault"] == "stall":  # phase "body"
                self.wfile.write(body[:len(body) // 2])
                self.wfile.flush()
                self.server.stopping.wait(float(fault.get("seconds", 30)))
                self.close_connection = True
                return status
            self.wfile.write(body)
            self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True
        return status

    # -- verbs

    def do_GET(self):
        path, _ = self._route()
        fault = self.server.faults.take(path, TRANSPORT_FAULTS)
        self.entry = {"method": "GET", "path": path, "fault": fault and fault["fault"]}
        if path == CONNECTION_TEST_PATH:
            self._send(200, self.server.data.connection_test, fault=fault)
        else:
            self._send(404, b"Not found\r\n", fault=fault)

    def do_POST(self):
        path, stem = self._route()
        body = self._read_body()
        self.entry = {"method": "POST", "path": path, "fault": None}
        if body is None:
            self._send(413, b"Request too large\r\n")
            return
        if path == FAULT_CONTROL_PATH and self.server.test_mode:
            return self._arm(body)
        fault = self.server.faults.take(path, TRANSPORT_FAULTS)
        entry = self.entry
        entry["fault"] = fault and fault["fault"]
        if stem == "/accounttree":
            self._xmlrpc(body, path, fault, entry)
        elif stem == "/archive":
            self._archive(body, path, fault, entry)
        elif stem == "/archivetags":
            self._archive_tags(body, path, fault, entry)
        else:
            self._send(404, b"Not found\r\n", fault=fault)

    def _arm(self, body):
        try:
            order = json.loads(body.decode("utf-8") or "{}")
            if not isinstance(order, dict) or order.get("fault") not in ALL_FAULTS:
                raise ValueError("unknown fault")
        except (ValueError, UnicodeDecodeError) as e:
            self._send(400, ("%s; known: %s\r\n" % (e, ", ".join(sorted(ALL_FAULTS)))).encode())
            return
        answer = {"armed": order["fault"]}
        self.entry["armed"] = order["fault"]
        if order["fault"] == "new-response":
            try:
                link_id = int(order["link"])
                image = bytes.fromhex(order["image"])
                if len(image) != RECORD_SIZE:
                    raise ValueError
            except (KeyError, TypeError, ValueError):
                self._send(400, b"new-response: \"link\" and \"image\" (1024 bytes as hex)\r\n")
                return
            if link_id not in self.server.data.links:
                self._send(404, b"No such link\r\n")
                return
            answer["uploaded"] = self.server.data.upload(link_id, image).strftime(SYNC_DATE_FORMAT)
        else:
            self.server.faults.arm(order)
        self._send(200, json.dumps(answer).encode(), "application/json")

    def _xmlrpc(self, body, path, fault, entry):
        try:
            params, method = xmlrpc.client.loads(body)
            entry["call"] = {"method": method, "params": mask_params(method, params)}
        except Exception:  # the dispatcher answers a fault for it as well
            entry["call"] = {"method": None, "params": None}
        answer = self.server.dispatcher._marshaled_dispatch(body)
        bent = self.server.faults.take(path, XMLRPC_FAULTS)
        if bent is not None:
            entry["fault"] = bent["fault"]
            answer = xmlrpc_fault_body(bent, answer)
        return self._send(200, answer, "text/xml", fault=fault)

    def _archive(self, body, path, fault, entry):
        fields = dict(parse_form(body))
        entry["fields"] = {k: ("***" if k == "password" else v) for k, v in fields.items()}
        data = self.server.data
        login = data.check_login(fields.get("login", ""), fields.get("password", ""))
        try:
            account_id = int(fields.get("account", ""))
        except ValueError:
            account_id = None
        if login is None or account_id not in login["accounts"]:
            return self._send(403, b"Forbidden\r\n", fault=fault)
        account = data.accounts.get(account_id, {"links": []})
        images = []
        try:
            for item in quoted_items(fields.get("experiences", "")):
                link_text, _, date_text = item.partition(",")
                link_id = int(link_text)
                since = parse_client_date(date_text)
                if link_id in account["links"]:
                    images.extend(data.responses_since(link_id, since))
        except ValueError as e:
            return self._send(400, ("Bad request: %s\r\n" % e).encode(), fault=fault)
        sync_date = data.next_sync_date().strftime(SYNC_DATE_FORMAT)
        entry["records"] = len(images)
        return self._archive_answer(images, path, fault, entry, sync_date)

    def _archive_tags(self, body, path, fault, entry):
        fields = dict(parse_form(body))
        entry["fields"] = {k: ("***" if k == "password" else v) for k, v in fields.items()}
        wanted = {}
        try:
            for item in quoted_items(fields.get("tags", "")):
                name, _, value = item.partition("=")
                wanted[name] = parse_tag_value(value)
        except ValueError as e:
            return self._send(400, ("Bad request: %s\r\n" % e).encode(), fault=fault)
        images = self.server.data.newer_tags(wanted)
        entry["records"] = len(images)
        return self._archive_answer(images, path, fault, entry, None)

    def _archive_answer(self, images, path, fault, entry, sync_date):
        bent = self.server.faults.take(path, ARCHIVE_FAULTS)
        extra = [("Sync-Date", sync_date)] if sync_date else []
        if bent is not None:
            entry["fault"] = bent["fault"]
            kind = bent["fault"]
            if kind == "short-archive":
                text = b"Warning: archive could not be completed; please try again later. "
                body = (text * (1500 // len(text) + 1))[:1500]
                return self._send(200, body, "application/octet-stream", extra, fault=fault)
            if kind == "kind2":
                kind_byte = KIND_GROUP if int(bent.get("kind", KIND_USER)) == KIND_GROUP else KIND_USER
                images = images + [make_account_record(kind_byte, int(bent.get("installation", 1)),
                                                       int(bent.get("serial", 1)))]
            elif kind == "bad-checksum":
                images = list(images)
                for i, image in enumerate(images):
                    if record_kind(image) == KIND_RESPONDENT:
                        images[i] = spoil_checksum(image)
                        break
            elif kind == "no-sync-date":
                extra = []
        return self._send(200, b"".join(images), "application/octet-stream", extra, fault=fault)


# ------------------------------------------------------------ command line

def _interrupt(signum, frame):
    raise KeyboardInterrupt


def main(argv=None):
    p = argparse.ArgumentParser(description="Stand-in for the WDX online service.")
    p.add_argument("--port", type=int, default=8765, help="port on 127.0.0.1 (0: any free one)")
    p.add_argument("--ready-file", help="write the port here once listening")
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"), help="serve HTTPS")
    p.add_argument("--log", help="append a JSON line per request (passwords masked)")
    p.add_argument("--data", help="the service's content (see README.md)")
    p.add_argument("--test", action="store_true", help="accept POST " + FAULT_CONTROL_PATH)
    args = p.parse_args(argv)

    server = StandinServer(("127.0.0.1", args.port), ServiceData(args.data), args.test,
                           args.log, args.tls)
    port = server.server_address[1]
    if args.ready_file:
        tmp = args.ready_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.ready_file)
    print("wdx-standin listening on %s://127.0.0.1:%d" % ("https" if args.tls else "http", port),
          file=sys.stderr, flush=True)
    # SIGTERM ends the service as Ctrl-C does: stalled answers released, log closed.
    signal.signal(signal.SIGTERM, _interrupt)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.stopping.set()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
