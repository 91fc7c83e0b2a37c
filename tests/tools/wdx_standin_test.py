#!/usr/bin/env python3
"""The WDX stand-in driven as the program drives it: xmlrpc.client for the
account tree, form posts for the archives, a GET for the connection test, and
every fault the test control can arm. Record images are built here, with the
checksum computed independently of the service (bit by bit, not by table)."""

import datetime as dt
import http.client
import json
import os
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import xmlrpc.client

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "..", "..", "tools", "wdx-standin", "wdx_standin.py")

STAMP_EPOCH = 693594  # 1899-12-30 as a day number counted from 0001-01-01 = 1


# ------------------------------------------------------------ record fixtures

def crc_step(c, b):
    """One step of the record checksum: CRC-16/CCITT of the low byte of the
    running value xor b, whose low byte enters sign-extended."""
    x = ((c & 0xFF) ^ b) << 8
    for _ in range(8):
        x = ((x << 1) ^ 0x1021) if x & 0x8000 else x << 1
    low = x & 0xFF
    widened = low | 0xFF00 if low & 0x80 else low
    return (((c & 0xFF) << 8) ^ widened) & 0xFFFF


def crc_over(image, ranges, c=0xFFFF):
    for offset, length in ranges:
        for b in image[offset:offset + length]:
            c = crc_step(c, b)
    return c


# The respondent fields in checksum order (offset, bytes), then the block of
# block type 8 (339..410).
RESPONDENT_CRC = [(13, 2), (15, 30), (45, 40), (85, 70), (155, 70), (225, 1), (226, 2),
                  (228, 2), (230, 10), (240, 60), (300, 4), (304, 4), (308, 4), (312, 4),
                  (316, 2), (318, 4), (322, 4), (326, 4), (330, 4), (339, 72)]


def respondent_checksum(image):
    return crc_over(image, RESPONDENT_CRC)


def checksum_ok(image):
    return struct.unpack_from("<I", image, 334)[0] == respondent_checksum(image)


def user_checksum_ok(image):
    value = crc_over(image, [(4, 641), (648, 300)])
    return struct.unpack_from("<H", image, 645)[0] == value


def stamp(when):
    days = when.toordinal()
    seconds = when.hour * 3600 + when.minute * 60 + when.second
    return struct.pack("<ii", days, seconds)


def respondent(serial, prog=11, last_name="Muster", tag=(70212, 1)):
    image = bytearray(1024)
    struct.pack_into("<II", image, 4, 4242, serial)
    image[12] = 1
    struct.pack_into("<h", image, 13, prog)
    name = last_name.encode("utf-16-le")[:40]
    image[45:45 + len(name)] = name
    image[300:308] = stamp(dt.datetime(2026, 3, 1, 9, 30))
    image[308:316] = stamp(dt.datetime(2026, 3, 1, 9, 45))
    struct.pack_into("<II", image, 326, *tag)
    image[338] = 8
    for i in range(339, 411):
        image[i] = (i * 7 + serial) & 0xFF
    struct.pack_into("<I", image, 334, respondent_checksum(image))
    assert checksum_ok(image)
    return bytes(image)


def tag_record(second, changed):
    image = bytearray(1024)
    struct.pack_into("<II", image, 4, 70212, second)
    image[12] = 6
    image[995:1003] = stamp(changed)
    return bytes(image)


def tag_value(when):
    """The program's tag list form: m/d/yyyy h:m:s without leading zeros."""
    return "%d/%d/%d %d:%d:%d" % (when.month, when.day, when.year, when.hour, when.minute,
                                  when.second)


def records(body):
    return [body[i:i + 1024] for i in range(0, len(body), 1024)]


# ------------------------------------------------------------ the service

PASSWORD = "a+b&c=d"
PASSWORD2 = "Gr\u00fc\u00dfe\u20ac 1"  # bytes above 0x7F in Windows-1252
R1, R2, R3 = respondent(1), respondent(2, last_name="B\u00e4r"), respondent(3)
T1_OLD, T1_NEW = dt.datetime(2026, 1, 1, 8, 0, 0), dt.datetime(2026, 2, 1, 8, 0, 0)


def write_data(folder):
    os.makedirs(os.path.join(folder, "responses"))
    os.makedirs(os.path.join(folder, "tags"))
    files = {"responses/r1.rec": R1, "responses/r2.rec": R2, "responses/r3.rec": R3,
             "tags/t1.rec": tag_record(1, T1_NEW), "tags/t2.rec": tag_record(2, T1_OLD)}
    for name, image in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(image)
    service = {
        "logins": [{"login": "DEMO", "password": PASSWORD, "accounts": [100, 101]},
                   {"login": "PARTNER", "password": PASSWORD2, "accounts": [200, 101]}],
        "accounts": [
            {"id": 100, "login_name": "DEMO", "account_name": "Demo Consulting", "links": [501, 502]},
            {"id": 101, "login_name": "DEMO-SUB", "account_name": "Shared", "links": [503]},
            {"id": 200, "login_name": "PARTNER", "account_name": "Partner", "links": []}],
        "links": [{"id": 501, "name": "Sales"}, {"id": 502, "name": "Support"},
                  {"id": 503, "name": "Shared link"}],
        "responses": [
            {"link": 501, "file": "responses/r1.rec", "uploaded": "2026-03-01 10:00:00"},
            {"link": 501, "file": "responses/r2.rec", "uploaded": "2026-03-02 10:00:00"},
            {"link": 503, "file": "responses/r3.rec", "uploaded": "2026-03-03 10:00:00"}],
        "tags": ["tags/t1.rec", "tags/t2.rec"],
    }
    with open(os.path.join(folder, "service.json"), "w", encoding="utf-8") as f:
        json.dump(service, f)


class Service:
    def __init__(self, folder, *extra):
        self.log = os.path.join(folder, "log-%d.jsonl" % time.monotonic_ns())
        ready = self.log + ".port"
        self.proc = subprocess.Popen(
            [sys.executable, SERVICE, "--port", "0", "--ready-file", ready, "--log", self.log,
             "--data", os.path.join(folder, "data")] + list(extra),
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while not os.path.exists(ready):
            if self.proc.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("service did not start: %s" % self.proc.stderr.read())
            time.sleep(0.02)
        with open(ready) as f:
            self.port = int(f.read())

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        self.proc.stderr.close()

    def log_entries(self):
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f]


class StandinCase(unittest.TestCase):
    # A fresh service per test: uploads and armed faults stay with their test.
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="wdx-standin-")
        write_data(os.path.join(self.folder, "data"))
        self.service = Service(self.folder, "--test")

    def tearDown(self):
        self.service.stop()
        shutil.rmtree(self.folder)

    # -- as the program talks

    def conn(self, timeout=10):
        return http.client.HTTPConnection("127.0.0.1", self.service.port, timeout=timeout)

    def post(self, path, body, content_type="application/x-www-form-urlencoded"):
        c = self.conn()
        c.request("POST", path, body, {"Content-Type": content_type})
        r = c.getresponse()
        data = r.read()
        c.close()
        return r, data

    def form(self, path, fields):
        body = urllib.parse.urlencode(fields, encoding="cp1252")
        return self.post(path, body.encode("ascii"))

    def archive(self, entries, login="DEMO", password=PASSWORD, account=100):
        experiences = "\n".join('"%d,%s"' % e for e in entries)
        return self.form("/archive.php", [("login", login), ("password", password),
                                          ("account", str(account)),
                                          ("experiences", experiences)])

    def tags(self, pairs):
        return self.form("/archivetags.php",
                         [("tags", " ".join('"%s=%s"' % p for p in pairs))])

    def arm(self, **order):
        r, data = self.post("/_standin/next", json.dumps(order).encode(), "application/json")
        self.assertEqual(r.status, 200, data)
        return json.loads(data)

    def proxy(self):
        return xmlrpc.client.ServerProxy("http://127.0.0.1:%d/accounttree.php" % self.service.port)

    # -- the calls

    def test_account_tree(self):
        tree = self.proxy().accounttree.get("demo", PASSWORD)
        self.assertEqual([a["ID"] for a in tree], [100, 101])
        self.assertEqual(tree[0]["LOGINNAME"], "DEMO")
        self.assertEqual(tree[0]["ACCOUNTNAME"], "Demo Consulting")
        self.assertEqual([(x["ID"], x["NAME"], x["COUNT"]) for x in tree[0]["EXPERIENCES"]],
                         [(501, "Sales", 2), (502, "Support", 0)])
        partner = self.proxy().accounttree.get("PARTNER", PASSWORD2)
        self.assertEqual([a["ID"] for a in partner], [200, 101])  # the shared sub-account
        for login, password in [("DEMO", "wrong"), ("NOBODY", PASSWORD), ("DEMO", "")]:
            with self.subTest(login=login, password=password):
                with self.assertRaises(xmlrpc.client.Fault) as caught:
                    self.proxy().accounttree.get(login, password)
                self.assertEqual(caught.exception.faultCode, 1)

    def test_archive_dates(self):
        # First download: "1/1/1984" and an empty date both mean everything.
        for since in ["1/1/1984", ""]:
            with self.subTest(since=since):
                r, body = self.archive([(501, since), (502, since)])
                self.assertEqual(r.status, 200)
                self.assertEqual(records(body), [R1, R2])
                self.assertTrue(r.getheader("Sync-Date"))
        sync = r.getheader("Sync-Date")
        r, body = self.archive([(501, sync)])
        self.assertEqual((r.status, body), (200, b""))
        self.assertGreater(r.getheader("Sync-Date"), sync)
        # A date between the two uploads gives the later one only.
        r, body = self.archive([(501, "3/1/2026 12:00:00")])
        self.assertEqual(records(body), [R2])
        # A response uploaded after a download comes with the next one, once.
        fresh = respondent(9)
        self.arm(fault="new-response", link=501, image=fresh.hex())
        r, body = self.archive([(501, sync)])
        self.assertEqual(records(body), [fresh])
        r2, body = self.archive([(501, r.getheader("Sync-Date"))])
        self.assertEqual(body, b"")

    def test_archive_refusals(self):
        cases = [
            ("wrong password", dict(password="a b&c=d"), 403),
            ("unknown login", dict(login="NOBODY"), 403),
            ("account of another login", dict(account=200), 403),
            ("sub-account of the login", dict(account=101), 200),
            ("other login sharing it", dict(login="PARTNER", password=PASSWORD2, account=101), 200),
        ]
        for name, kwargs, status in cases:
            with self.subTest(name):
                r, body = self.archive([(503, "1/1/1984")], **kwargs)
                self.assertEqual(r.status, status)
                if status == 200:
                    self.assertEqual(records(body), [R3])
        # A link of another account is not answered.
        r, body = self.archive([(503, "1/1/1984")], account=100)
        self.assertEqual((r.status, body), (200, b""))
        r, _ = self.archive([(501, "not a date")])
        self.assertEqual(r.status, 400)

    def test_fields_encoded_as_the_program_does(self):
        # Each field line "name=value" encoded whole: blank * # % < > & + and
        # bytes from 0x80 escaped, "=" inside the value left as it is.
        def encode_line(line):
            return "".join(chr(b) if b < 0x80 and chr(b) not in ' *#%<>&+' else "%%%02X" % b
                           for b in line.encode("cp1252"))

        fields = ["login=PARTNER", "password=" + PASSWORD2, "account=101",
                  'experiences="503,1/1/1984"']
        for password in [PASSWORD2, PASSWORD]:
            with self.subTest(password=password):
                login = "PARTNER" if password == PASSWORD2 else "DEMO"
                fields[0:2] = ["login=" + login, "password=" + password]
                body = "&".join(encode_line(f) for f in fields)
                r, data = self.post("/archive.php", body.encode("ascii"))
                self.assertEqual((r.status, records(data)), (200, [R3]))
        self.assertEqual(self.service.log_entries()[-1]["fields"]["experiences"], '"503,1/1/1984"')

    def test_password_with_form_characters_arrives_intact(self):
        # "+", "&" and "=" escaped as a correct form encoder does; a raw "+"
        # would read as a blank and be refused.
        self.assertIn("%2B", urllib.parse.urlencode({"p": PASSWORD}))
        r, body = self.archive([(501, "")])
        self.assertEqual((r.status, len(body)), (200, 2048))
        raw = ("login=DEMO&password=a+b%26c%3Dd&account=100&experiences=" +
               urllib.parse.quote('"501,"')).encode()
        r, _ = self.post("/archive.php", raw)
        self.assertEqual(r.status, 403)

    def test_tags(self):
        cases = [
            ("older than the tag", [("70212:1", tag_value(T1_OLD))], [1]),
            ("as new as the tag", [("70212:1", tag_value(T1_NEW))], []),
            ("never seen", [("70212:1", "12/31/1899 0:0:0"), ("70212:2", "12/31/1899 0:0:0")],
             [1, 2]),
            ("unknown tag", [("70212:7", "12/31/1899 0:0:0")], []),
        ]
        for name, pairs, expected in cases:
            with self.subTest(name):
                r, body = self.tags(pairs)
                self.assertEqual(r.status, 200)
                got = [struct.unpack_from("<II", image, 4) for image in records(body)]
                self.assertEqual(got, [(70212, n) for n in expected])
                self.assertTrue(all(image[12] == 6 for image in records(body)))

    def test_connection_test_file(self):
        c = self.conn()
        c.request("GET", "/vta_connection_test.txt")
        r = c.getresponse()
        self.assertEqual(r.status, 200)
        self.assertTrue(r.read())
        c.close()
        c = self.conn()
        c.request("GET", "/nothing.txt")
        self.assertEqual(c.getresponse().status, 404)
        c.close()

    # -- the faults

    def raw_answer(self, request, timeout=10):
        """Everything the service sends until it closes, as raw bytes."""
        with socket.create_connection(("127.0.0.1", self.service.port), timeout=timeout) as s:
            s.sendall(request)
            chunks = []
            while True:
                chunk = s.recv(65536)
                if not chunk:
                    return b"".join(chunks)
                chunks.append(chunk)

    def archive_request(self):
        body = urllib.parse.urlencode({"login": "DEMO", "password": PASSWORD, "account": "100",
                                       "experiences": '"501,1/1/1984"'}).encode()
        return (b"POST /archive.php HTTP/1.0\r\nHost: x\r\nContent-Length: %d\r\n"
                b"Content-Type: application/x-www-form-urlencoded\r\n\r\n" % len(body)) + body

    def test_transport_faults(self):
        def content_length(answer):
            head, _, body = answer.partition(b"\r\n\r\n")
            for line in head.split(b"\r\n")[1:]:
                name, _, value = line.partition(b":")
                if name.lower() == b"content-length":
                    return int(value), body
            return None, body

        cases = [
            ("500", {}, lambda a: self.assertTrue(a.startswith(b"HTTP/1.0 500"))),
            ("302", {"location": "/archive.php"},
             lambda a: self.assertIn(b"\r\nLocation: /archive.php\r\n", a.split(b"\r\n\r\n")[0] + b"\r\n")),
            ("wrong-length", {}, lambda a: self.assertEqual(
                content_length(a)[0], len(content_length(a)[1]) + 100)),
            ("huge-length", {}, lambda a: self.assertEqual(content_length(a)[0], 2 ** 31)),
        ]
        for fault, extra, check in cases:
            with self.subTest(fault):
                self.arm(fault=fault, **extra)
                check(self.raw_answer(self.archive_request()))
                # Armed for one request only.
                r, body = self.archive([(501, "1/1/1984")])
                self.assertEqual((r.status, len(body)), (200, 2048))

    def test_stall(self):
        # Silent from the start, or after the headers and half the body.
        for extra, heard in [({}, b""), ({"phase": "body"}, b"HTTP/1.0 200")]:
            with self.subTest(**extra):
                self.arm(fault="stall", seconds=3, **extra)
                started = time.monotonic()
                with socket.create_connection(("127.0.0.1", self.service.port), timeout=0.5) as s:
                    s.sendall(self.archive_request())
                    got = b""
                    with self.assertRaises(socket.timeout):
                        while True:
                            chunk = s.recv(65536)
                            self.assertTrue(chunk, "closed instead of stalling")
                            got += chunk
                self.assertTrue(got.startswith(heard))
                self.assertLess(len(got), 2048)
                self.assertLess(time.monotonic() - started, 2)
        # Other requests go on while one stalls.
        r, body = self.archive([(501, "1/1/1984")])
        self.assertEqual((r.status, len(body)), (200, 2048))

    def test_archive_faults(self):
        def short(r, body):
            self.assertEqual((r.status, len(body)), (200, 1500))
            self.assertNotIn(b"\0", body)

        def kind2(r, body):
            images = records(body)
            self.assertEqual(images[:2], [R1, R2])
            self.assertEqual(images[2][12], 2)
            self.assertTrue(user_checksum_ok(images[2]))

        def kind3(r, body):
            self.assertEqual([image[12] for image in records(body)], [1, 1, 3])

        def bad_checksum(r, body):
            images = records(body)
            self.assertFalse(checksum_ok(images[0]))
            self.assertEqual(images[0][:334] + images[0][338:], R1[:334] + R1[338:])
            self.assertEqual(images[1], R2)

        cases = [
            ("short-archive", short),
            ("kind2", kind2),
            ("kind2", kind3, {"kind": 3}),
            ("bad-checksum", bad_checksum),
            ("no-sync-date", lambda r, body: (self.assertIsNone(r.getheader("Sync-Date")),
                                              self.assertEqual(records(body), [R1, R2]))),
        ]
        for fault, check, *extra in cases:
            with self.subTest(fault, **(extra[0] if extra else {})):
                self.arm(fault=fault, **(extra[0] if extra else {}))
                # An XML-RPC call in between leaves an archive fault armed.
                self.proxy().accounttree.get("DEMO", PASSWORD)
                check(*self.archive([(501, "1/1/1984")]))
                r, body = self.archive([(501, "1/1/1984")])
                self.assertEqual(records(body), [R1, R2])
                self.assertTrue(r.getheader("Sync-Date"))

    def test_xmlrpc_faults(self):
        call = xmlrpc.client.dumps(("DEMO", PASSWORD), "accounttree.get").encode()

        def comment(body):
            self.assertIn(b"<!--", body.split(b"<methodResponse>")[0])
            (tree,), _ = xmlrpc.client.loads(body)
            self.assertEqual(tree[0]["ID"], 100)

        def deep(body):
            self.assertEqual(body.count(b"<array>"), 10000)
            (value,), _ = xmlrpc.client.loads(body)
            for _ in range(10000):
                (value,) = value
            self.assertEqual(value, 1)

        def bad_utf8(body):
            with self.assertRaises(UnicodeDecodeError):
                body.decode("utf-8")

        for fault, check in [("leading-comment", comment), ("deep", deep), ("bad-utf8", bad_utf8)]:
            with self.subTest(fault):
                self.arm(fault=fault)
                self.archive([(501, "")])  # a form post leaves it armed
                r, body = self.post("/accounttree.php", call, "text/plain")
                self.assertEqual(r.status, 200)
                check(body)
                self.assertEqual(self.proxy().accounttree.get("DEMO", PASSWORD)[0]["ID"], 100)

    def test_fault_control(self):
        for order in [{"fault": "nonsense"}, {}, {"fault": "new-response", "link": 501},
                     {"fault": "new-response", "link": 501, "image": "zz"},
                     {"fault": "new-response", "image": "00" * 1024}]:
            with self.subTest(order=order):
                r, _ = self.post("/_standin/next", json.dumps(order).encode(), "application/json")
                self.assertEqual(r.status, 400)
        # A fault bound to a path waits for that path.
        self.arm(fault="500", path="/archivetags.php")
        r, _ = self.archive([(501, "")])
        self.assertEqual(r.status, 200)
        r, _ = self.tags([("70212:1", "12/31/1899 0:0:0")])
        self.assertEqual(r.status, 500)

    def test_log_masks_passwords(self):
        self.proxy().accounttree.get("DEMO", PASSWORD)
        self.archive([(501, "")])
        with open(self.service.log, encoding="utf-8") as f:
            text = f.read()
        self.assertNotIn(PASSWORD, text)
        self.assertNotIn(urllib.parse.quote_plus(PASSWORD), text)
        entries = self.service.log_entries()
        calls = [e for e in entries if e.get("call", {}).get("method") == "accounttree.get"]
        self.assertEqual(calls[-1]["call"]["params"], ["DEMO", "***"])
        posts = [e for e in entries if e["path"] == "/archive.php"]
        self.assertEqual(posts[-1]["fields"]["password"], "***")
        self.assertEqual(posts[-1]["fields"]["login"], "DEMO")
        self.assertEqual(posts[-1]["status"], 200)


class WithoutTestMode(unittest.TestCase):
    def test_fault_control_is_absent(self):
        folder = tempfile.mkdtemp(prefix="wdx-standin-")
        try:
            write_data(os.path.join(folder, "data"))
            service = Service(folder)
            try:
                c = http.client.HTTPConnection("127.0.0.1", service.port, timeout=10)
                c.request("POST", "/_standin/next", json.dumps({"fault": "500"}))
                self.assertEqual(c.getresponse().status, 404)
                c.close()
            finally:
                service.stop()
        finally:
            shutil.rmtree(folder)


@unittest.skipUnless(shutil.which("openssl"), "openssl not on PATH")
class OverTls(unittest.TestCase):
    def test_calls_over_tls(self):
        folder = tempfile.mkdtemp(prefix="wdx-standin-")
        try:
            write_data(os.path.join(folder, "data"))
            cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
            subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                            "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=localhost",
                            "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                           check=True, capture_output=True)
            service = Service(folder, "--tls", cert, key)
            try:
                ctx = ssl.create_default_context(cafile=cert)
                proxy = xmlrpc.client.ServerProxy(
                    "https://127.0.0.1:%d/accounttree.php" % service.port, context=ctx)
                self.assertEqual(proxy.accounttree.get("DEMO", PASSWORD)[0]["ID"], 100)
                c = http.client.HTTPSConnection("127.0.0.1", service.port, timeout=10, context=ctx)
                c.request("GET", "/vta_connection_test.txt")
                self.assertEqual(c.getresponse().status, 200)
                c.close()
                # A client that does not trust the certificate is refused.
                with self.assertRaises(ssl.SSLError):
                    c = http.client.HTTPSConnection("127.0.0.1", service.port, timeout=10,
                                                    context=ssl.create_default_context())
                    c.request("GET", "/vta_connection_test.txt")
            finally:
                service.stop()
        finally:
            shutil.rmtree(folder)


if __name__ == "__main__":
    unittest.main()
