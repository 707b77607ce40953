#!/usr/bin/env python3
"""Attacks a running browser host the way any local process could, without its token, and prints
how the pages' own calls fare meanwhile and what the attack leaves in memory. Nothing is asserted.

  scripts/bench-host-abuse.py [build/linux/zivo] [seconds]

Two attacks, one after the other: 16 MB bodies sent without the token; then, all at once, idle
connections that send nothing, slow clients that drip a head one byte a second and clients that
pipeline requests and never read the answers. Every attacker reconnects as soon as the host closes
it.
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

EXE = sys.argv[1] if len(sys.argv) > 1 else "build/linux/zivo"
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
IDLE = int(os.environ.get("ZIVO_ABUSE_IDLE", "128"))
SLOW, NEVER_READ, BIG_BODIES = 64, 16, 60
BIG = 16 * 1024 * 1024

stop = threading.Event()


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def connect(port, timeout=5.0):
    sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def hold(port, start, drip):
    """One attacker slot: connect, send `start`, then `drip` one byte every second; again when closed."""
    while not stop.is_set():
        try:
            sock = connect(port)
            sock.settimeout(1.0)
            if start:
                sock.sendall(start)
            while not stop.is_set():
                if drip:
                    sock.sendall(drip)
                try:
                    if sock.recv(4096) == b"":
                        break  # closed by the host: come back
                except socket.timeout:
                    pass
            sock.close()
        except OSError:
            time.sleep(0.05)


def never_read(port, host):
    request = f"GET /index.html HTTP/1.1\r\nHost: {host}\r\n\r\n".encode() * 20000
    while not stop.is_set():
        try:
            sock = connect(port)
            sock.settimeout(2.0)
            sock.sendall(request)
            stop.wait(1.0)  # never reads; the host must not wait on it
            sock.close()
        except OSError:
            time.sleep(0.05)


def big_bodies(port, host, count, done):
    chunk = b"x" * (1024 * 1024)
    head = f"POST /bridge/call HTTP/1.1\r\nHost: {host}\r\nContent-Length: {BIG}\r\n\r\n".encode()
    for _ in range(count):
        if stop.is_set():
            break
        try:
            sock = connect(port)
            sock.settimeout(2.0)
            sock.sendall(head)
            for _ in range(BIG // len(chunk)):
                sock.sendall(chunk)
            sock.close()
        except OSError:
            pass
        done.append(1)


def call(port, host, token, ident):
    """A page's call on a fresh connection: (status or error text, seconds)."""
    body = f'{{"id": {ident}, "cmd": "get_app_version"}}'.encode()
    began = time.monotonic()
    try:
        sock = connect(port, timeout=5.0)
        sock.sendall(f"POST /{token}/bridge/call HTTP/1.1\r\nHost: {host}\r\nContent-Type: application/json\r\n"
                     f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n".encode() + body)
        data = b""
        while b"\r\n\r\n" not in data:
            got = sock.recv(4096)
            if not got:
                break
            data += got
        sock.close()
        status = int(data[9:12]) if data.startswith(b"HTTP/1.1 ") else "no answer"
    except OSError as error:
        status = type(error).__name__
    return status, time.monotonic() - began


def probe_for(port, host, token, seconds):
    results = []
    end = time.monotonic() + seconds
    ident = 0
    while time.monotonic() < end:
        ident += 1
        results.append(call(port, host, token, ident))
        time.sleep(0.2)
    ok = [t for s, t in results if s == 200]
    failed = {}
    for s, _ in results:
        if s != 200:
            failed[s] = failed.get(s, 0) + 1
    worst = max(ok) if ok else float("nan")
    return f"{len(ok)}/{len(results)} answered 200 (slowest {worst * 1000:.0f} ms), others {failed or 'none'}"


def main():
    data = tempfile.mkdtemp(prefix="zivo-abuse-")
    page = os.path.join(data, "page")
    os.makedirs(page)
    with open(os.path.join(page, "index.html"), "w") as index:
        index.write("<!doctype html><html><head></head><body></body></html>")
    env = dict(os.environ, LOCALAPPDATA=data)
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    host_process = subprocess.Popen([EXE, "--host=browser", "--page-dir", page], env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, text=True)
    try:
        line = host_process.stdout.readline()
        match = re.search(r"http://127\.0\.0\.1:(\d+)/([0-9a-f]{32})/", line)
        if not match:
            sys.exit(f"no address from {EXE}: {line!r}")
        port, token = int(match.group(1)), match.group(2)
        host = f"127.0.0.1:{port}"
        pid = host_process.pid
        time.sleep(1.0)
        print(f"before: RSS {rss_mib(pid):.0f} MiB; calls: {probe_for(port, host, token, 2.0)}")

        peak = [0.0]

        def watch_memory():
            while not stop.is_set():
                peak[0] = max(peak[0], rss_mib(pid))
                time.sleep(0.1)

        def attack(threads, what):
            stop.clear()
            peak[0] = rss_mib(pid)
            watcher = threading.Thread(target=watch_memory, daemon=True)
            for thread in threads + [watcher]:
                thread.start()
            time.sleep(2.0)
            during = probe_for(port, host, token, SECONDS)
            print(f"during {what()}: calls: {during}; peak RSS {peak[0]:.0f} MiB")
            stop.set()
            for thread in threads:
                thread.join(timeout=10)
            time.sleep(5.0)
            print(f"  5 s after: RSS {rss_mib(pid):.0f} MiB; calls: {probe_for(port, host, token, 2.0)}")

        sent = []
        attack([threading.Thread(target=big_bodies, args=(port, host, BIG_BODIES // 4, sent), daemon=True)
                for _ in range(4)], lambda: f"{len(sent)} bodies of 16 MB without the token")

        threads = []
        for _ in range(IDLE):
            threads.append(threading.Thread(target=hold, args=(port, b"", b""), daemon=True))
        slow_start = f"POST /bridge/call HTTP/1.1\r\nHost: {host}\r\n".encode()
        for _ in range(SLOW):
            threads.append(threading.Thread(target=hold, args=(port, slow_start, b"X"), daemon=True))
        for _ in range(NEVER_READ):
            threads.append(threading.Thread(target=never_read, args=(port, host), daemon=True))
        attack(threads, lambda: f"{IDLE} idle, {SLOW} slow and {NEVER_READ} never-reading connections")
    finally:
        stop.set()
        host_process.terminate()
        try:
            host_process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            host_process.kill()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
