#!/usr/bin/python3
"""Zivo's stand-ins for the web services it calls, on loopback only: Open-Meteo geocoding and
forecast, iCalendar feeds, the update feed with its downloads, LRCLIB and the fallback lyrics service. One plain-HTTP and one HTTPS
listener (a self-signed certificate that no client trusts). Started once per test runner by
scripts/fake-services.sh; never reachable from outside this machine.

    fake_services.py DATA_DIR STATE_DIR CERT KEY

Writes STATE_DIR/fake-services.env (KEY=VALUE) once both listeners accept connections.
Control routes (tests only): GET /_control/payload?file=PATH&version=V sets the update download
and the version the feed offers; GET /_control/count?path=P answers how many requests P had.
"""
import datetime
import functools
import hashlib
import json
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

DATA, STATE, CERT, KEY = sys.argv[1:5]
LOCK = threading.Lock()
COUNTS = {}
PAYLOAD = {"bytes": b"", "version": "1.0.99"}
BENCH_FILE = os.path.join(STATE, "bench-payload.bin")


def default_payload():
    # Deterministic, incompressible-looking bytes: 300 KB.
    out, seed = bytearray(), b"zivo"
    while len(out) < 300 * 1024:
        seed = hashlib.sha256(seed).digest()
        out += seed
    return bytes(out[: 300 * 1024])


PAYLOAD["bytes"] = default_payload()


def lyrics_file(name):
    with open(os.path.join(DATA, "lyrics", name), "r", encoding="utf-8") as f:
        return f.read()


# LRCLIB exact lookups by (track_name, artist_name), lower-cased: the record (with "_delay", seconds
# to wait before answering), or the HTML served instead of JSON.
@functools.lru_cache(maxsize=1)
def lrclib_tracks():
    return {
        ("one more time", "daft punk"): {"trackName": "One More Time", "artistName": "Daft Punk", "duration": 320,
                                         "syncedLyrics": lyrics_file("one_more_time.lrc"), "plainLyrics": "One more time"},
        ("lyric tone", "zivo tester"): {"trackName": "Lyric Tone", "artistName": "Zivo Tester", "duration": 60,
                                        "syncedLyrics": lyrics_file("lyric_tone.lrc")},
        ("slow song", "slow band"): {"trackName": "Slow Song", "artistName": "Slow Band",
                                     "syncedLyrics": "[00:01.00]Worth the wait", "_delay": 5},
        ("huge song", "big band"): {"trackName": "Huge Song", "artistName": "Big Band",
                                    "syncedLyrics": "[00:01.00]" + "la " * (700 * 1024)},
        ("html song", "web band"): "<html><body>Rate limited</body></html>",
        ("wrong types", "json band"): {"trackName": 5, "syncedLyrics": ["[00:01]x"], "plainLyrics": {"a": 1}},
    }


LRCLIB_SEARCH = [
    {"trackName": "Search Only (Live)", "artistName": "Other", "plainLyrics": "Not this one"},
    {"trackName": "Search Only", "artistName": "Some Band", "duration": 200,
     "syncedLyrics": "[00:01.00]Found by search\n[00:03.00]Second line"},
    {"trackName": "Unrelated", "syncedLyrics": "[00:01.00]Nope"},
]
FALLBACK_LYRICS = {("fallback band", "plain only"): "First plain line\n\nSecond plain line\n",
                   ("../../escape", "../passwd"): "Escaped?"}


def ics_text(name):
    path = os.path.join(DATA, "calendar", os.path.basename(name))
    with open(path, "rb") as f:
        text = f.read()
    today = datetime.date.today()
    for offset in (-1, 0, 1, 2):
        day = (today + datetime.timedelta(days=offset)).strftime("%Y%m%d").encode()
        text = text.replace(("{D%d}" % offset).encode(), day)
    return text


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, status=200, content_type="application/json", length=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        path = url.path
        with LOCK:
            COUNTS[path] = COUNTS.get(path, 0) + 1
        try:
            self.route(path, query)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def route(self, path, q):
        if path == "/_control/count":
            with LOCK:
                return self.send_body(str(COUNTS.get(q.get("path", ""), 0)).encode(), content_type="text/plain")
        if path == "/_control/payload":
            if q.get("file"):
                with open(q["file"], "rb") as f:
                    PAYLOAD["bytes"] = f.read()
            else:
                PAYLOAD["bytes"] = default_payload()
            PAYLOAD["version"] = q.get("version", "1.0.99")
            return self.send_body(hashlib.sha256(PAYLOAD["bytes"]).hexdigest().encode(), content_type="text/plain")

        # --- Open-Meteo geocoding and forecast -------------------------------------------------
        if path == "/v1/search":
            name = q.get("name", "").lower()
            if name == "slowtown":
                time.sleep(8)
            if name == "hugetown":
                return self.send_body(b'{"results":[' + b" " * (2 * 1024 * 1024) + b"]}")
            if name == "badtypes":
                return self.send_body(b'{"results":[{"name":"Badtypes","latitude":"north","longitude":1}]}')
            if name == "errorpage":
                return self.send_body(b"<html>Service down</html>", 503, "text/html")
            if name in ("fakeville", "manila"):
                with open(os.path.join(DATA, "weather", "geocoding_fakeville.json"), "rb") as f:
                    return self.send_body(f.read())
            return self.send_body(b'{"generationtime_ms":0.3}')
        if path == "/v1/forecast":
            unit = "fahrenheit" if q.get("temperature_unit") == "fahrenheit" else "celsius"
            with open(os.path.join(DATA, "weather", "forecast_%s.json" % unit), "rb") as f:
                return self.send_body(f.read())

        # --- LRCLIB and the fallback lyrics service --------------------------------------------
        if path == "/api/get":
            found = lrclib_tracks().get((q.get("track_name", "").lower(), q.get("artist_name", "").lower()))
            if found is None:
                return self.send_body(b'{"code":404,"name":"TrackNotFound","message":"Failed to find specified track"}', 404)
            if isinstance(found, str):
                return self.send_body(found.encode(), content_type="text/html")
            time.sleep(found.get("_delay", 0))
            return self.send_body(json.dumps({k: v for k, v in found.items() if k != "_delay"}).encode())
        if path == "/api/search":
            hits = LRCLIB_SEARCH if "search only" in q.get("q", "").lower() else []
            return self.send_body(json.dumps(hits).encode())
        parts = path.split("/")
        if len(parts) == 4 and parts[1] == "v1":
            key = (urllib.parse.unquote(parts[2]).lower(), urllib.parse.unquote(parts[3]).lower())
            if key in FALLBACK_LYRICS:
                return self.send_body(json.dumps({"lyrics": FALLBACK_LYRICS[key]}).encode())
            return self.send_body(b'{"error":"No lyrics found"}', 404)

        # --- iCalendar feeds ------------------------------------------------------------------
        if path.startswith("/calendar/"):
            name = path[len("/calendar/"):]
            if name == "huge.ics":
                body = b"BEGIN:VCALENDAR\r\n" + b"X-PAD:" + b"x" * (6 * 1024 * 1024) + b"\r\nEND:VCALENDAR\r\n"
                return self.send_body(body, content_type="text/calendar")
            if name == "many.ics":
                event = b"BEGIN:VEVENT\r\nSUMMARY:Repeated\r\nDTSTART:20250301T090000\r\nEND:VEVENT\r\n"
                return self.send_body(b"BEGIN:VCALENDAR\r\n" + event * 40000 + b"END:VCALENDAR\r\n", content_type="text/calendar")
            if name == "long-line.ics":
                line = b"SUMMARY:" + b"y" * (1024 * 1024) + b"\r\n"
                body = b"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" + line + b"DTSTART:20250301\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"
                return self.send_body(body, content_type="text/calendar")
            if name == "page.html":
                return self.send_body(b"<html><body>BEGIN:VEVENT</body></html>", content_type="text/html")
            if name == "webcal-only.ics":
                return self.send_body(b"unused", 404, "text/plain")
            try:
                return self.send_body(ics_text(name), content_type="text/calendar")
            except OSError:
                return self.send_body(b"not here", 404, "text/plain")

        # --- the update feed and its downloads -------------------------------------------------
        scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
        base = "%s://%s:%d" % ((scheme,) + self.server.server_address[:2])
        digest = hashlib.sha256(PAYLOAD["bytes"]).hexdigest()
        feeds = {
            "/updates/latest.json": ("/updates/Zivo.exe", digest),
            "/updates/tampered.json": ("/updates/tampered/Zivo.exe", digest),
            "/updates/no-digest.json": ("/updates/Zivo.exe", None),
            "/updates/paced.json": ("/updates/paced/Zivo.exe", digest),
        }
        if path in feeds:
            target, sha = feeds[path]
            feed = {"version": "v" + PAYLOAD["version"], "notes": "Faster lyrics and a calmer pill.",
                    "download_url": base + target}
            if sha:
                feed["sha256"] = sha
            return self.send_body(json.dumps(feed).encode())
        if path == "/updates/github.json":
            assets = [{"name": "Zivo.zip", "browser_download_url": base + "/updates/Zivo.zip", "digest": None},
                      {"name": "Zivo.exe", "browser_download_url": base + "/updates/Zivo.exe", "digest": "sha256:" + digest}]
            return self.send_body(json.dumps({"tag_name": "v" + PAYLOAD["version"], "body": "", "assets": assets}).encode())
        if path == "/updates/Zivo.exe":
            return self.send_body(PAYLOAD["bytes"], content_type="application/octet-stream")
        if path == "/updates/tampered/Zivo.exe":
            body = bytearray(PAYLOAD["bytes"])
            body[len(body) // 2] ^= 0x01
            return self.send_body(bytes(body), content_type="application/octet-stream")
        if path == "/updates/truncated/Zivo.exe":
            # States the whole length, sends half and closes.
            body = PAYLOAD["bytes"]
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if path == "/updates/no-length/Zivo.exe":
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(PAYLOAD["bytes"])
            self.close_connection = True
            return
        if path == "/updates/slow/Zivo.exe":
            body = PAYLOAD["bytes"]
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for i in range(0, len(body), 1024):
                self.wfile.write(body[i : i + 1024])
                self.wfile.flush()
                time.sleep(float(q.get("delay", "0.2")))
            return
        if path == "/updates/paced/Zivo.exe":
            # About two seconds whatever the size, so a page can watch the progress.
            body = PAYLOAD["bytes"]
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            piece = max(1, len(body) // 40)
            for i in range(0, len(body), piece):
                self.wfile.write(body[i : i + piece])
                self.wfile.flush()
                time.sleep(0.05)
            return
        if path == "/updates/loop":
            self.send_response(302)
            self.send_header("Location", "/updates/loop")
            self.send_header("Content-Length", "0")
            return self.end_headers()
        if path == "/updates/huge.json":
            return self.send_body(b'{"version":"9.9.9","download_url":"x","notes":"' + b"n" * (2 * 1024 * 1024) + b'"}')
        if path == "/bench/payload.bin":
            size = os.path.getsize(BENCH_FILE)
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            with open(BENCH_FILE, "rb") as f:
                self.wfile.flush()
                self.connection.sendfile(f)
            return
        if path.startswith("/status/"):
            code = int(path[len("/status/"):] or "500")
            return self.send_body(b"status page", code, "text/plain")
        return self.send_body(b"not here", 404, "text/plain")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64


def main():
    if not os.path.exists(BENCH_FILE):
        with open(BENCH_FILE, "wb") as f:
            block = hashlib.sha256(b"bench").digest() * 32768  # 1 MB
            for _ in range(64):
                f.write(block)
    plain = Server(("127.0.0.1", 0), Handler)
    tls = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    tls.socket = context.wrap_socket(tls.socket, server_side=True)
    for server in (plain, tls):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    http = "http://127.0.0.1:%d" % plain.server_address[1]
    https = "https://127.0.0.1:%d" % tls.server_address[1]
    env = os.path.join(STATE, "fake-services.env")
    with open(env + ".tmp", "w") as f:
        f.write("ZIVO_FAKE_HTTP=%s\nZIVO_FAKE_HTTPS=%s\nZIVO_GEOCODING_URL=%s\nZIVO_FORECAST_URL=%s\n" % (http, https, http, http))
        f.write("ZIVO_LRCLIB_URL=%s\nZIVO_LYRICS_FALLBACK_URL=%s\n" % (http, http))
    os.replace(env + ".tmp", env)
    threading.Event().wait()


if __name__ == "__main__":
    main()
