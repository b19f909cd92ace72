#!/usr/bin/env python3
"""toriv-fetch against a local HTTPS server: one table of server behaviours.

The server (http.server with ssl) presents a certificate from a throwaway
CA made here with openssl. toriv-fetch trusts it the way it trusts any
server, through the system's certificate folder: it runs in a private
mount namespace where /etc/ssl/certs is the system's bundle plus the test
CA, rehashed. Nothing in the program is switched off. Where the namespace
cannot be made the test is skipped, saying why.

usage: feed_server_test.py TORIV_FETCH SEASON_FILES_FOLDER VERSION TORIV
"""

import gzip
import http.server
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import warnings

SKIP = 77
FETCH, SEASON_FILES = sys.argv[1], sys.argv[2]
# The deadline given to toriv-fetch where a server stalls: short, so that
# the test does not wait the default 30 s.
SHORT = "1"

with open(os.path.join(SEASON_FILES, "utc_2026.ics"), "rb") as f:
    GOOD = f.read()
# The same season without the Canadian Grand Prix.
DROPPED = b"BEGIN:VEVENT".join(
    part for part in GOOD.split(b"BEGIN:VEVENT") if b"Canadian" not in part
)
assert b"Canadian" in GOOD and b"Canadian" not in DROPPED and b"END:VCALENDAR" in DROPPED
LOGIN = b"<!DOCTYPE html><html><body><form>Sign in</form></body></html>\n"


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, **kwargs)


# --- certificates -----------------------------------------------------------

work = tempfile.mkdtemp(prefix="toriv-feeds-")
if not shutil.which("openssl"):
    skip("openssl is not installed (scripts/setup.sh test installs it)")
if not os.path.isfile("/etc/ssl/certs/ca-certificates.crt"):
    skip("ca-certificates is not installed (scripts/setup.sh test installs it)")


def path(name):
    return os.path.join(work, name)


run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=toriv test CA",
    "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
    "-keyout", path("ca.key"), "-out", path("ca.pem"))


def server_cert(name, dns, cn=None):
    with open(path(name + ".ext"), "w") as f:
        f.write("subjectAltName=DNS:%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n" % dns)
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + (cn or dns),
        "-keyout", path(name + ".key"), "-out", path(name + ".csr"))
    run("openssl", "x509", "-req", "-in", path(name + ".csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
        "-CAcreateserial", "-days", "2", "-extfile", path(name + ".ext"), "-out", path(name + ".pem"))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(path(name + ".pem"), path(name + ".key"))
    return context


good_tls = server_cert("localhost", "localhost")
other_tls = server_cert("other", "other.example")
# Names another host among its alternative names, and this one only as its
# common name, which does not count where alternative names are given.
common_name_tls = server_cert("common-name", "nothing.example", cn="localhost")
# Speaks only TLS 1.0, where this OpenSSL lets a server still do so.
try:
    warnings.simplefilter("ignore", DeprecationWarning)  # TLS 1.0, on purpose
    old_tls = server_cert("old", "localhost")
    old_tls.minimum_version = ssl.TLSVersion.TLSv1
    old_tls.maximum_version = ssl.TLSVersion.TLSv1
    old_tls.set_ciphers("ALL:@SECLEVEL=0")
except (ssl.SSLError, ValueError):
    old_tls = None

# The folder bound over /etc/ssl/certs: the system's bundle and the test CA.
certs = path("certs")
os.mkdir(certs)
shutil.copy("/etc/ssl/certs/ca-certificates.crt", certs)
shutil.copy(path("ca.pem"), os.path.join(certs, "toriv-test-ca.pem"))
run("openssl", "rehash", certs)

unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-rm"]
in_namespace = unshare + ["sh", "-c", 'mount --bind "$0" /etc/ssl/certs && exec "$@"', certs]
probe = subprocess.run(in_namespace + ["true"], capture_output=True, text=True)
if probe.returncode != 0:
    skip("no private mount namespace here (%s): %s" % (" ".join(unshare), probe.stderr.strip()))

# --- the server -------------------------------------------------------------

requests = []  # (path, headers) of every request, in order
sent = {}  # bytes of body sent per path, where counted
counts = {}
stop = threading.Event()


def answer(handler, status, body=b"", headers=()):
    handler.send_response(status)
    for name, value in headers:
        handler.send_header(name, value)
    handler.send_header("Content-Length", str(len(body)))
    handler.end_headers()
    handler.wfile.write(body)


def feed_then(second, headers=()):
    """The good season with its validators, then second(handler) from the second request on."""
    def route(handler, n):
        if n == 1:
            answer(handler, 200, GOOD, headers)
        else:
            second(handler)
    return route


def stream_forever(handler, n):
    handler.send_response(200)
    handler.send_header("Content-Type", "text/calendar")
    handler.send_header("Connection", "close")
    handler.end_headers()
    chunk = b"X" * 65536
    total = 0
    try:
        while total < 200 * 1024 * 1024 and not stop.is_set():
            handler.wfile.write(chunk)
            total += len(chunk)
    except OSError:
        pass
    sent[handler.path] = total
    handler.close_connection = True


def drip(handler, n):
    handler.send_response(200)
    handler.send_header("Content-Length", str(len(GOOD)))
    handler.end_headers()
    try:
        for byte in GOOD:
            if stop.wait(0.3):
                break
            handler.wfile.write(bytes([byte]))
            handler.wfile.flush()
    except OSError:
        pass


def cut(handler, n):
    handler.send_response(200)
    handler.send_header("Content-Length", str(len(GOOD)))
    handler.end_headers()
    handler.wfile.write(GOOD[:1000])
    handler.wfile.flush()
    handler.close_connection = True
    handler.connection.shutdown(socket.SHUT_RDWR)


def endless_headers(handler, n):
    """Headers that never end: 64 KiB of them at a time until toriv-fetch hangs up."""
    chunk = (b"X-Pad: " + b"a" * 1000 + b"\r\n") * 64
    total = 0
    try:
        handler.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/calendar\r\n")
        while not stop.is_set() and total < 8 * 1024 ** 3:
            handler.wfile.write(chunk)
            total += len(chunk)
    except OSError:
        pass
    sent[handler.path] = total
    handler.close_connection = True


def raw_status(line):
    """A status line as given, bytes and all."""
    def route(handler, n):
        handler.wfile.write(line + b"\r\nContent-Length: 2\r\n\r\nno")
    return route


# 64 MiB of zeros in about 64 KiB.
BOMB = gzip.compress(b"\0" * (64 * 1024 * 1024), 9)


def if_none_match(handler):
    if handler.headers.get("If-None-Match") == '"e1"':
        answer(handler, 304, headers=[("ETag", '"e1"')])
    else:
        answer(handler, 200, DROPPED)


def if_modified_since(handler):
    if handler.headers.get("If-Modified-Since") == "Sun, 01 Nov 2026 10:00:00 GMT":
        answer(handler, 304)
    else:
        answer(handler, 200, DROPPED)


# Held until the test lets it go (at most 20 s), for what happens while a
# fetch is under way.
slow_release = threading.Event()


def slow_after_first(handler, n):
    if n > 1:
        slow_release.wait(20)
    answer(handler, 200, GOOD if n == 1 else DROPPED)


def here(p):
    return "https://localhost:%d%s" % (port, p)


ROUTES = {
    "/ok": lambda h, n: answer(h, 200, GOOD, [("Content-Type", "text/calendar"), ("ETag", '"v1"'),
                                              ("Last-Modified", "Sun, 01 Nov 2026 10:00:00 GMT")]),
    "/etag": feed_then(if_none_match, [("ETag", '"e1"')]),
    "/last-modified": feed_then(if_modified_since, [("Last-Modified", "Sun, 01 Nov 2026 10:00:00 GMT")]),
    "/same": lambda h, n: answer(h, 200, GOOD),
    "/moved-301": lambda h, n: answer(h, 301, headers=[("Location", "/ok")]),
    "/moved-302": lambda h, n: answer(h, 302, headers=[("Location", here("/ok"))]),
    "/to-http": lambda h, n: answer(h, 302, headers=[("Location", "http://localhost:%d/ok" % port)]),
    "/loop": lambda h, n: answer(h, 302, headers=[("Location", "/loop")]),
    "/missing": lambda h, n: answer(h, 404, b"not here"),
    "/broken": lambda h, n: answer(h, 500, b"oops"),
    "/login": lambda h, n: answer(h, 200, LOGIN, [("Content-Type", "text/html")]),
    "/huge": stream_forever,
    "/drip": drip,
    "/cut": cut,
    "/drops": feed_then(lambda h: answer(h, 200, DROPPED)),
    "/turns-bad": feed_then(lambda h: answer(h, 200, LOGIN)),
    "/turns-500": feed_then(lambda h: answer(h, 500, b"oops")),
    "/busy": feed_then(lambda h: answer(h, 503, b"busy", [("Retry-After", "7200")])),
    "/deleted": lambda h, n: answer(h, 200, GOOD),
    "/key": lambda h, n: answer(h, 200, GOOD) if "token=s3cret" in h.path else answer(h, 403, b"no"),
    "/endless-headers": endless_headers,
    "/escapes": raw_status(b"HTTP/1.1 404 \x1b]0;owned\x07\x1b[2J\x9b31m gone"),
    "/long-reason": raw_status(b"HTTP/1.1 404 " + b"x" * 60000),
    "/utf8-reason": raw_status("HTTP/1.1 404 見つかりません".encode()),
    "/gzip-bad": lambda h, n: answer(h, 200, b"this is not gzip at all", [("Content-Encoding", "gzip")]),
    "/gzip-bomb": lambda h, n: answer(h, 200, BOMB, [("Content-Encoding", "gzip")]),
    "/plants-key": lambda h, n: answer(h, 301, headers=[("Location", "https://evil:secret@localhost:%d/ok" % port)]),
    "/a-feed": lambda h, n: answer(h, 200, GOOD),
    "/b-moves": feed_then(lambda h: answer(h, 301, headers=[("Location", "/a-feed")])),
    "/slow-unsubscribed": slow_after_first,
    "/slow-deleted": slow_after_first,
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        route = self.path.split("?")[0]
        requests.append((route, {k.lower(): v for k, v in self.headers.items()}))  # names in any case, as HTTP allows
        counts[route] = counts.get(route, 0) + 1
        ROUTES.get(route, lambda h, n: answer(h, 404))(self, counts[route])

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.socket = context.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        pass  # a handshake toriv-fetch refuses is one of the behaviours under test


def serve(context):
    server = Server(context)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


port = serve(good_tls).server_address[1]
other_port = serve(other_tls).server_address[1]
common_name_port = serve(common_name_tls).server_address[1]
old_port = serve(old_tls).server_address[1] if old_tls else None
# Speaks plain HTTP where https:// is asked for.
plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
plain.daemon_threads = True
threading.Thread(target=plain.serve_forever, daemon=True).start()
plain_port = plain.server_address[1]

# Accepts, and never says a word.
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(8)
# Nothing listens there.
closed = socket.socket()
closed.bind(("127.0.0.1", 0))
closed_port = closed.getsockname()[1]
closed.close()

# --- toriv-fetch ------------------------------------------------------------


class Home:
    def __init__(self, name):
        self.root = tempfile.mkdtemp(prefix=name + "-", dir=work)
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                        XDG_DATA_HOME=os.path.join(self.root, "data"), HOME=self.root)
        self.record = os.path.join(self.root, "config", "toriv", "feeds.txt")
        self.seasons = os.path.join(self.root, "data", "toriv", "seasons")

    def fetch(self, *args, deadline="10"):
        done = subprocess.run(in_namespace + [FETCH, "--deadline", deadline] + list(args), env=self.env,
                              capture_output=True, text=True, timeout=60)
        self.said = done.stdout  # the reason in Japanese, for the window
        return done.returncode, done.stderr

    def feeds(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as f:
            lines = f.read().splitlines()
        assert lines[0] == "toriv feeds 1", lines
        return [line.split("\t") for line in lines[1:]]

    def copies(self):
        if not os.path.isdir(self.seasons):
            return {}
        out = {}
        for name in os.listdir(self.seasons):
            if name.endswith(".ics"):
                with open(os.path.join(self.seasons, name), "rb") as f:
                    out[name] = f.read()
        return out


failures = []


def check(row, what, ok, detail=""):
    if not ok:
        failures.append("%s: %s %s" % (row, what, detail))


# What must follow each server behaviour. first: the address given to a new
# subscriber; again: run once more after a first good subscription (the
# refresh); status: toriv-fetch's exit status; line: a piece of its one
# stderr line (None: silent); copy: the bytes of the feed's copy after (None:
# no copy at all).
# fmt: off
TABLE = [
    # name                         address                        again  deadline status line                                   copy
    ("200",                        here("/ok"),                   False, "10",    0,     None,                                  GOOD),
    ("304 with ETag",              here("/etag"),                 True,  "10",    0,     None,                                  GOOD),
    ("304 with Last-Modified",     here("/last-modified"),        True,  "10",    0,     None,                                  GOOD),
    ("same bytes again",           here("/same"),                 True,  "10",    0,     None,                                  GOOD),
    ("301 to https",               here("/moved-301"),            False, "10",    0,     None,                                  GOOD),
    ("302 to https",               here("/moved-302"),            False, "10",    0,     None,                                  GOOD),
    ("redirect to http",           here("/to-http"),              False, "10",    1,     "redirected to plain http://",         None),
    ("redirect loop",              here("/loop"),                 False, "10",    1,     "more than 5 redirects",               None),
    ("404",                        here("/missing"),              False, "10",    1,     "the server answered 404",             None),
    ("500",                        here("/broken"),               False, "10",    1,     "the server answered 500",             None),
    ("HTML login page with 200",   here("/login"),                False, "10",    1,     "not an iCalendar file",               None),
    ("body over 1 MiB",            here("/huge"),                 False, "10",    1,     "over 1 MiB",                          None),
    ("accepts, never answers",     "https://localhost:%d/" % silent.getsockname()[1],
                                                                  False, SHORT,   1,     "no complete answer within 1 s",       None),
    ("a byte now and then",        here("/drip"),                 False, SHORT,   1,     "no complete answer within 1 s",       None),
    ("cut mid-body",               here("/cut"),                  False, "10",    1,     "cut",                                 None),
    ("certificate of another host","https://localhost:%d/ok" % other_port,
                                                                  False, "10",    1,     "certificate",                         None),
    ("nothing listening",          "https://localhost:%d/ok" % closed_port,
                                                                  False, "10",    1,     "could not connect",                   None),
    ("webcal:// of it",            "webcal://localhost:%d/ok" % port,
                                                                  False, "10",    0,     None,                                  GOOD),
    ("http:// given",              "http://localhost:%d/ok" % port,
                                                                  False, "10",    1,     "plain http:// is refused",            None),
    ("drops a Grand Prix",         here("/drops"),                True,  "10",    0,     None,                                  DROPPED),
    ("refused after a good one",   here("/turns-bad"),            True,  "10",    1,     "kept the stored copy: not an iCalendar file", GOOD),
    ("500 after a good one",       here("/turns-500"),            True,  "10",    1,     "kept the stored copy: the server answered 500", GOOD),
    ("503 with Retry-After",       here("/busy"),                 True,  "10",    1,     "kept the stored copy",                GOOD),
    ("a key in the query",         here("/key?token=s3cret"),     False, "10",    0,     None,                                  GOOD),
    ("escapes in a reason phrase", here("/escapes"),              False, "10",    1,     "the server answered 404 \\x1B]0;owned\\x07", None),
    ("a reason of 60,000 bytes",   here("/long-reason"),          False, "10",    1,     "the server answered 404 xxx",         None),
    ("a reason in UTF-8",          here("/utf8-reason"),          False, "10",    1,     "the server answered 404 見つかりません", None),
    ("gzip that is not",           here("/gzip-bad"),             False, "10",    1,     "(Content-Encoding: gzip) cannot be undone", None),
    ("gzip bomb",                  here("/gzip-bomb"),            False, "10",    1,     "(Content-Encoding: gzip) cannot be undone", None),
    ("301 with a key of the host's", here("/plants-key"),         False, "10",    0,     None,                                  GOOD),
    ("plain text, no TLS",         "https://localhost:%d/ok" % plain_port,
                                                                  False, "10",    1,     "without encryption (TLS)",            None),
    ("only TLS 1.0",               "https://localhost:%d/ok" % old_port if old_port else None,
                                                                  False, "10",    1,     "only TLS versions older than 1.2",    None),
    ("host only as common name",   "https://localhost:%d/ok" % common_name_port,
                                                                  False, "10",    1,     "certificate names other hosts (nothing.example)", None),
]
# fmt: on

# The reason's code toriv-fetch hands the window on stdout, which the window
# words in Japanese (feed_rules_test covers the words): a piece of the line.
CODES = {
    "redirect to http": "not-subscribed redirect_to_http 0",
    "redirect loop": "not-subscribed too_many_redirects 0",
    "HTML login page with 200": "not-subscribed season_refused 4 ",
    "404": "not-subscribed server_status 404 Not Found",
    "500": "not-subscribed server_status 500 Internal Server Error",
    "body over 1 MiB": "not-subscribed too_big 0",
    "accepts, never answers": "not-subscribed timed_out 1000",
    "a byte now and then": "not-subscribed timed_out 1000",
    "cut mid-body": "not-subscribed connection_cut 0",
    "certificate of another host": "not-subscribed bad_certificate 0 ",
    "nothing listening": "not-subscribed could_not_connect 0",
    "http:// given": "not-subscribed plain_http 0",
    "refused after a good one": "kept-copy season_refused 4 ",
    "500 after a good one": "kept-copy server_status 500",
    "503 with Retry-After": "kept-copy server_status 503",
    "escapes in a reason phrase": "not-subscribed server_status 404 \\x1B]0;owned\\x07\\x1B[2J\\x9B31m gone",
    "a reason in UTF-8": "not-subscribed server_status 404 見つかりません",
    "gzip that is not": "not-subscribed decompression 0 gzip",
    "gzip bomb": "not-subscribed decompression 0 gzip",
    "plain text, no TLS": "not-subscribed not_tls 0",
    "only TLS 1.0": "not-subscribed old_tls 0",
    "host only as common name": "not-subscribed certificate_name 0 nothing.example",
}

for name, address, again, deadline, status, line, copy in TABLE:
    if address is None:
        print("skipped row %r: this OpenSSL serves no TLS 1.0" % name)
        continue
    home = Home(name.replace(" ", "_").replace("/", "_").replace(":", ""))
    if again:
        got, err = home.fetch(address)
        check(name, "first subscription", got == 0, err)
        before = home.copies()
        mtimes = {n: os.stat(os.path.join(home.seasons, n)).st_mtime_ns for n in before}
        time.sleep(0.02)  # a rewrite would show in the modification time
    asked_before = len(requests)
    started = time.monotonic()
    got, err = home.fetch(address, deadline=deadline)
    check(name, "exit status", got == status, "%s, stderr %r" % (got, err))
    if line is None:
        check(name, "silence", err == "", repr(err))
    else:
        check(name, "stderr", line in err and err.count("\n") == 1, repr(err))
        # What a host says reaches the terminal escaped and short.
        check(name, "no control characters", not any(c < " " and c != "\n" or "\x7f" <= c <= "\x9f" for c in err),
              repr(err[:200]))
        check(name, "a short line", len(err) < 600 and len(home.said) < 600, "%d %d" % (len(err), len(home.said)))
        check(name, "no password or query value printed", "s3cret" not in err, repr(err))
        check(name, "one reason on stdout", home.said.count("\n") == 1, repr(home.said))
        check(name, "the reason's code", home.said.startswith(CODES.get(name, "")), repr(home.said))
    copies = home.copies()
    if copy is None:
        check(name, "nothing stored", copies == {} and home.feeds() == [], "%s %s" % (list(copies), home.feeds()))
    else:
        check(name, "one copy", list(copies.values()) == [copy], list(copies))
        feeds = home.feeds()
        check(name, "one record", len(feeds) == 1 and feeds[0][1] in copies, feeds)
        check(name, "record mode 0600", oct(os.stat(home.record).st_mode & 0o777) == "0o600")
    if again and copy == GOOD:
        now_mtimes = {n: os.stat(os.path.join(home.seasons, n)).st_mtime_ns for n in copies}
        check(name, "copy untouched", now_mtimes == mtimes, "%s %s" % (mtimes, now_mtimes))

    # What each behaviour asks for besides.
    asked = requests[asked_before:]
    if name == "200":
        check(name, "User-Agent", asked and asked[-1][1].get("user-agent") == "toriv/" + sys.argv[3], asked)
        feed = home.feeds()[0]
        check(name, "validators kept", feed[6] == '"v1"' and feed[7] == "Sun, 01 Nov 2026 10:00:00 GMT", feed)
        check(name, "next due in 1 h (X-PUBLISHED-TTL:PT1H)", abs(int(feed[4]) - int(feed[2]) - 3600) <= 1, feed)
    if name == "304 with ETag":
        check(name, "If-None-Match sent", asked and asked[-1][1].get("if-none-match") == '"e1"', asked)
    if name == "304 with Last-Modified":
        check(name, "If-Modified-Since sent",
              asked and asked[-1][1].get("if-modified-since") == "Sun, 01 Nov 2026 10:00:00 GMT", asked)
    if name == "301 to https":
        check(name, "address moved", home.feeds()[0][0] == here("/ok"), home.feeds())
    if name == "302 to https":
        check(name, "address kept", home.feeds()[0][0] == here("/moved-302"), home.feeds())
    if name == "redirect to http":
        check(name, "http never asked", all(not r[0] == "/ok" for r in asked), asked)
    if name == "body over 1 MiB":
        time.sleep(0.5)
        check(name, "aborted early", sent.get("/huge", 0) < 32 * 1024 * 1024, sent)
    if name == "webcal:// of it":
        check(name, "fetched over https as one subscription", home.feeds()[0][0] == here("/ok"), home.feeds())
        got, err = home.fetch(here("/ok"))
        check(name, "https:// of it is the same subscription", len(home.feeds()) == 1 and len(home.copies()) == 1,
              home.feeds())
    if name == "500 after a good one":
        feed = home.feeds()[0]
        check(name, "one failure, back in 15 min", feed[5] == "1" and abs(int(feed[4]) - int(feed[3]) - 900) <= 1,
              feed)
    if name == "301 with a key of the host's":
        check(name, "no credentials stored", home.feeds()[0][0] == here("/ok"), home.feeds())
        check(name, "none sent", all("authorization" not in r[1] for r in asked), asked)
    if name == "503 with Retry-After":
        feed = home.feeds()[0]
        check(name, "Retry-After honoured", abs(int(feed[4]) - int(feed[3]) - 7200) <= 1, feed)

# Due feeds: a feed whose copy the user deleted is not fetched again; one
# that is due is fetched, one that is not is left.
home = Home("due")
home.fetch(here("/deleted"))
home.fetch(here("/same"))
home.fetch(here("/ok"))
feeds = home.feeds()
with open(home.record, "w") as f:
    f.write("toriv feeds 1\n")
    for feed in feeds:
        due = "0" if not feed[0].endswith("/ok") else feed[4]
        f.write("\t".join(feed[:4] + [due] + feed[5:]) + "\n")
deleted_copy = [feed[1] for feed in feeds if feed[0].endswith("/deleted")][0]
os.remove(os.path.join(home.seasons, deleted_copy))
asked_before = len(requests)
got, err = home.fetch()
asked = [r[0] for r in requests[asked_before:]]
check("due", "exit status", got == 0, err)
check("due", "only the due feed fetched", asked == ["/same"], asked)
check("due", "the ended subscription is gone", sorted(f[0] for f in home.feeds()) == [here("/ok"), here("/same")],
      home.feeds())

# A feed that moves for good onto the address of another subscription: the
# two become one, one record line and one copy, and no copy is left unlisted.
home = Home("merge")
home.fetch(here("/a-feed"))
home.fetch(here("/b-moves"))
check("merge", "two subscriptions first", len(home.feeds()) == 2 and len(home.copies()) == 2, home.feeds())
got, err = home.fetch(here("/b-moves"))
feeds = home.feeds()
check("merge", "exit status", got == 0, err)
check("merge", "one subscription, at the address moved to",
      [f[0] for f in feeds] == [here("/a-feed")], feeds)
check("merge", "its one copy, listed", list(home.copies()) == [f[1] for f in feeds], "%s %s" % (list(home.copies()), feeds))

# What the user does while a refresh of the feed is under way holds: an
# unsubscription waits for the fetch and stays, a deleted copy ends the
# subscription; neither copy nor record line comes back.
def during_slow_fetch(name, route, act):
    home = Home(name)
    home.fetch(here(route))
    check(name, "subscribed first", len(home.feeds()) == 1 and len(home.copies()) == 1, home.feeds())
    slow_release.clear()
    fetch = subprocess.Popen(in_namespace + [FETCH, "--deadline", "30", here(route)], env=home.env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for _ in range(200):
        if counts.get(route, 0) >= 2:
            break
        time.sleep(0.05)
    said = act(home)
    slow_release.set()
    fetch.wait(60)
    out = said() if said else ""
    check(name, "no copy, no record line", home.feeds() == [] and home.copies() == {},
          "%s %s %r" % (home.feeds(), list(home.copies()), out))
    return out


def unsubscribe(home):
    done = subprocess.Popen([toriv, "--unsubscribe", here("/slow-unsubscribed")], env=home.env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    for _ in range(20):  # it waits for the fetch, or was done at once
        if done.poll() is not None:
            break
        time.sleep(0.05)
    return lambda: "".join(done.communicate(timeout=60)) + " exit %s" % done.returncode


toriv = sys.argv[4]
said = during_slow_fetch("unsubscribed during a fetch", "/slow-unsubscribed", unsubscribe)
check("unsubscribed during a fetch", "said what it waited for",
      "waiting for the fetch of" in said and "Unsubscribed from" in said and said.endswith(" exit 0"), repr(said))
during_slow_fetch("copy deleted during a fetch", "/slow-deleted",
                  lambda home: [os.remove(os.path.join(home.seasons, n)) for n in list(home.copies())] and None)

# A record that cannot be read (mode 000; as root, without the power to
# read any file) may hold every feed: subscribing to another is refused
# with the reason, and the record and the copies stay as they were.
home = Home("unreadable-record")
home.fetch(here("/a-feed"))
home.fetch(here("/same"))
record_before, copies_before = open(home.record, "rb").read(), home.copies()
os.chmod(home.record, 0)
no_dac = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search"] if os.geteuid() == 0 else []
done = subprocess.run(no_dac + in_namespace + [FETCH, "--deadline", "10", here("/ok")], env=home.env,
                      capture_output=True, text=True, timeout=60)
os.chmod(home.record, 0o600)
check("unreadable record", "refused with its reason",
      done.returncode == 1 and "the subscription record cannot be read, and is left as it is" in done.stderr
      and "Permission denied" in done.stderr and done.stdout.startswith("not-subscribed record_unreadable 0 "),
      "%s %r %r" % (done.returncode, done.stderr, done.stdout))
check("unreadable record", "record and copies as they were",
      open(home.record, "rb").read() == record_before and home.copies() == copies_before, home.feeds())

# A configuration folder that cannot be made: said so, nothing stored.
home = Home("no-config")
with open(os.path.join(home.root, "config"), "w") as f:
    f.write("a file where the folder should be\n")
got, err = home.fetch(here("/ok"))
check("configuration folder unwritable", "exit status", got == 1, err)
check("configuration folder unwritable", "stderr",
      "not subscribed: the configuration folder cannot be written: " in err and "Not a directory" in err, repr(err))
check("configuration folder unwritable", "code", home.said.startswith("not-subscribed config_folder_unwritable 0 "),
      repr(home.said))
check("configuration folder unwritable", "nothing stored", home.copies() == {}, list(home.copies()))
# A season folder that cannot be made: said so, nothing recorded.
home = Home("no-seasons")
os.makedirs(os.path.dirname(home.seasons))
with open(home.seasons, "w") as f:
    f.write("a file where the folder should be\n")
got, err = home.fetch(here("/ok"))
check("season folder unwritable", "exit status", got == 1, err)
check("season folder unwritable", "stderr", "not subscribed: the copy cannot be stored in the season folder" in err,
      repr(err))
check("season folder unwritable", "code", home.said.startswith("not-subscribed season_folder_unwritable 0 "),
      repr(home.said))
check("season folder unwritable", "nothing recorded", home.feeds() == [], home.feeds())

if os.geteuid() != 0:
    # On a refresh too, with the record readable and its folder not.
    home = Home("config-read-only")
    home.fetch(here("/ok"))
    with open(home.record) as f:
        text = f.read()
    with open(home.record, "w") as f:
        f.write(text.replace("\t%s\t" % home.feeds()[0][4], "\t0\t", 1))
    record_before = open(home.record).read()
    os.chmod(os.path.dirname(home.record), 0o500)
    got, err = home.fetch()
    os.chmod(os.path.dirname(home.record), 0o700)
    check("configuration folder read-only", "refresh said so", got == 1 and
          "kept the stored copy: the configuration folder cannot be written" in err, repr(err))
    check("configuration folder read-only", "record unchanged", open(home.record).read() == record_before)
else:
    print("skipped row 'configuration folder read-only': as root every folder can be written")

# Headers that never end: the fetch ends with its reason, its memory bounded
# (toriv-fetch stops an exchange past 192 MiB resident and bounds its data
# at 384 MiB).
home = Home("endless-headers")
started = time.monotonic()
child = subprocess.Popen(in_namespace + [FETCH, "--deadline", "30", here("/endless-headers")], env=home.env,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
_, wait_status, usage = os.wait4(child.pid, 0)
took = time.monotonic() - started
err, said = child.stderr.read(), child.stdout.read()
peak_mib = usage.ru_maxrss / 1024
print("endless headers: peak resident memory %.0f MiB, %.1f s, %d MiB of headers sent, ended with %r"
      % (peak_mib, took, sent.get("/endless-headers", 0) >> 20, err.strip()))
check("endless headers", "exit status", os.waitstatus_to_exitcode(wait_status) == 1, err)
check("endless headers", "the reason", "not subscribed: the answer needed over" in err and
      said.startswith("not-subscribed out_of_memory "), "%r %r" % (err, said))
check("endless headers", "memory bounded", peak_mib < 384, "%.0f MiB" % peak_mib)
check("endless headers", "nothing stored", home.copies() == {} and home.feeds() == [], home.feeds())

# Outside the namespace the test CA is nobody's: the same server is refused,
# so what passed above passed through the system's store, not around it.
home = Home("outside")
done = subprocess.run([FETCH, here("/ok")], env=home.env, capture_output=True, text=True, timeout=60)
check("outside the namespace", "certificate refused", done.returncode == 1 and "certificate" in done.stderr,
      repr(done.stderr))

# A damaged record is rebuilt, never a crash.
home = Home("damaged")
os.makedirs(os.path.dirname(home.record))
with open(home.record, "wb") as f:
    f.write(b"\x00garbage\ttoriv feeds 1\n" * 10)
got, err = home.fetch(here("/ok"))
check("damaged record", "rebuilt", got == 0 and len(home.feeds()) == 1, "%s %r" % (got, err))

# Two fetches of one feed at once leave one copy and one record line.
home = Home("together")
runs = [subprocess.Popen(in_namespace + [FETCH, here("/same")], env=home.env, stderr=subprocess.PIPE)
        for _ in range(3)]
for r in runs:
    r.wait(60)
check("together", "one copy, one record", len(home.copies()) == 1 and len(home.feeds()) == 1,
      "%s %s" % (list(home.copies()), home.feeds()))

# The window given a webcal:// link, as a browser's handler starts it: it
# paints, runs toriv-fetch (the one beside it), and the copy lands.
home = Home("window")
window = subprocess.Popen(in_namespace + [toriv, "-platform", "offscreen", "webcal://localhost:%d/ok" % port],
                          env=dict(home.env, XDG_CACHE_HOME=os.path.join(home.root, "cache")),
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
# The copy lands first and its record line after it: the window is closed
# once both are there (on a loaded machine the line can come a moment later).
for _ in range(600):
    if home.copies() and home.feeds():
        break
    time.sleep(0.1)
window.terminate()
try:
    _, err = window.communicate(timeout=30)
except subprocess.TimeoutExpired:
    window.kill()
    _, err = window.communicate()
    err += "(the window did not close on SIGTERM)"
check("window", "subscribed from the window", list(home.copies().values()) == [GOOD] and len(home.feeds()) == 1,
      repr(err))

# The window hands toriv-fetch the address on its standard input: while a
# slow exchange lasts, no toriv-fetch's command line shows its key (the
# window's own shows what it was given).
def command_lines():
    lines = []
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                lines.append(f.read().replace(b"\0", b" ").decode(errors="replace"))
        except OSError:
            pass
    return lines


home = Home("window-key")
window = subprocess.Popen(in_namespace + [toriv, "-platform", "offscreen", here("/drip?token=s3cret")],
                          env=dict(home.env, XDG_CACHE_HOME=os.path.join(home.root, "cache")),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
running = []
for _ in range(300):
    lines = command_lines()
    running = [line for line in lines if "toriv-fetch" in line]
    if running and counts.get("/drip", 0) >= 2:
        break
    time.sleep(0.1)
seen = [line for line in command_lines() if "toriv-fetch" in line and "s3cret" in line]
window.terminate()
try:
    window.wait(timeout=30)
except subprocess.TimeoutExpired:
    window.kill()
    window.wait()
check("window, a key in the address", "toriv-fetch ran", running, running)
check("window, a key in the address", "no command line shows the key", seen == [], seen)

# The window given a feed whose server is not there: it opens all the same,
# shows the refusal in its message box, and still closes on SIGTERM.
home = Home("window-offline")
said = os.path.join(home.root, "stderr")
with open(said, "w") as stderr:
    window = subprocess.Popen(
        in_namespace + [toriv, "-platform", "offscreen", "https://localhost:%d/ok" % closed_port],
        env=dict(home.env, XDG_CACHE_HOME=os.path.join(home.root, "cache")), stdout=subprocess.DEVNULL,
        stderr=stderr)
for _ in range(600):  # until the refusal is out and its box open
    with open(said) as f:
        if "not subscribed" in f.read():
            break
    time.sleep(0.1)
time.sleep(0.5)
window.terminate()
try:
    window.wait(timeout=30)
    closed = True
except subprocess.TimeoutExpired:
    window.kill()
    window.wait()
    closed = False
with open(said) as f:
    err = f.read()
check("window, nothing listening", "closed on SIGTERM with the refusal's box open", closed, repr(err))
check("window, nothing listening", "refused, nothing stored",
      "not subscribed: could not connect" in err and home.copies() == {} and home.feeds() == [], repr(err))

stop.set()
shutil.rmtree(work, ignore_errors=True)
for failure in failures:
    print("FAIL " + failure)
print("%d server behaviours, %s" % (len(TABLE), "all as expected" if not failures else "%d failures" % len(failures)))
sys.exit(1 if failures else 0)
