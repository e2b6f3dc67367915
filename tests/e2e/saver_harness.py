"""Runs the real screen saver under a private Xvfb, with pages served from 127.0.0.1."""

import http.server
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

QORVANE = os.environ.get("QORVANE_BIN", "")
QORCTL = os.environ.get("QORCTL_BIN", "")


def wait_until(predicate, timeout, interval=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    return predicate()


class Xvfb:
    """An X server on a display number it picks itself (-displayfd), and names once it accepts
    clients: no number is guessed, so servers started side by side never collide."""

    def __init__(self, width=800, height=600):
        import select
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        try:
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                if not select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))[0]:
                    break
                chunk = os.read(read_end, 16)
                if not chunk:
                    break  # the server ended without a display
                number += chunk
        finally:
            os.close(read_end)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class PageServer:
    """Serves pages from a dictionary on 127.0.0.1 and remembers every request with the cookies
    it carried. A page given as (body, cookie) also sets that cookie."""

    def __init__(self, pages):
        self.pages = dict(pages)
        self.requests = []  # (monotonic time, path)
        self.cookies = []  # (path, the request's Cookie header or "")
        self.lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                with server.lock:
                    server.requests.append((time.monotonic(), self.path))
                    server.cookies.append((self.path, self.headers.get("Cookie", "")))
                path = self.path.split("?", 1)[0]
                body = server.pages.get(path)
                cookie = None
                if isinstance(body, tuple):
                    body, cookie = body
                if body is None:
                    self.send_response(404)
                    self.send_header("Content-Type", "text/html")
                    self.end_headers()
                    self.wfile.write(b"<html><body>not here</body></html>")
                    return
                kind = "image/png" if path.endswith(".png") else "text/html"
                data = body if isinstance(body, bytes) else body.encode()
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                if cookie:
                    self.send_header("Set-Cookie", cookie)
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def paths(self):
        with self.lock:
            return [path for _, path in self.requests]

    def wait_for(self, pattern, timeout=15, after=0):
        regex = re.compile(pattern)

        def found():
            with self.lock:
                return [p for t, p in self.requests if t >= after and regex.search(p)]
        return wait_until(found, timeout)

    def cookies_of(self, path):
        """The Cookie headers of every request for `path`, in order."""
        with self.lock:
            return [cookie for p, cookie in self.cookies if p == path]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def page(color, body="", script=""):
    return (f"<html><head><style>body{{background:{color};margin:0}}</style></head>"
            f"<body>{body}<script>{script}</script></body></html>")


def png(width, height, rgb):
    """A PNG image of one colour."""
    import struct
    import zlib

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


class Session:
    """One test's world: an X server, a page server, a registry and the screen saver processes."""

    def __init__(self, pages=None):
        self.dir = tempfile.mkdtemp(prefix="qorvane-e2e-")
        self.xvfb = Xvfb()
        self.server = PageServer(pages or {})
        self.processes = []
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": self.xvfb.display,
            "QORVANE_USER_REGISTRY": os.path.join(self.dir, "user"),
            "QORVANE_MACHINE_REGISTRY": os.path.join(self.dir, "machine"),
            "XDG_CONFIG_HOME": os.path.join(self.dir, "config"),
            "XDG_DATA_HOME": os.path.join(self.dir, "data"),
            "XDG_DATA_DIRS": "/usr/local/share:/usr/share",
            "XDG_CACHE_HOME": os.path.join(self.dir, "cache"),
            "HOME": self.dir,
            "NO_AT_BRIDGE": "1",
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        self.set("ShowTicker", 0)

    def set(self, name, value):
        subprocess.run([QORCTL, "set", name, str(value)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def get(self, name):
        result = subprocess.run([QORCTL, "get", name], env=self.env, capture_output=True, text=True)
        return result.stdout.strip()

    def set_list(self, entries):
        """entries: (name, location, checked) tuples."""
        text = "QORSSL3.00|" + "".join(
            f"<<{i}>>|{name}|{location}|{1 if checked else 0}|" for i, (name, location, checked) in enumerate(entries))
        self.set("ClipList", text)

    def start(self, *args):
        log = open(os.path.join(self.dir, f"saver-{len(self.processes)}.log"), "wb")
        with log:
            process = subprocess.Popen([QORVANE, *args], env=self.env, stdout=subprocess.DEVNULL, stderr=log)
        process.log_path = log.name
        self.processes.append(process)
        return process

    def log(self, process):
        with open(process.log_path, "r", errors="replace") as f:
            return f.read()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True).stdout

    def saver_windows(self):
        out = self.xdotool("search", "--name", "^Qorvane SS$")
        return [w for w in out.split() if w.strip()]

    def wait_for_saver(self, timeout=20):
        return wait_until(lambda: self.saver_windows(), timeout)

    def window_pid(self, window):
        out = self.xdotool("getwindowpid", window).strip()
        return int(out) if out.isdigit() else 0

    def key(self, *keys):
        self.xdotool("key", *keys)

    def screenshot(self, name):
        path = os.path.join(self.dir, name)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def pixel(self, x, y):
        """The colour of one screen pixel as (r, g, b)."""
        return self.pixels([(x, y)])[0]

    def pixels(self, points):
        """The colours of screen pixels as (r, g, b), all from one screenshot."""
        path = self.screenshot("pixel.png")
        form = ";".join(f"%[fx:int(255*p{{{x},{y}}}.r)],%[fx:int(255*p{{{x},{y}}}.g)],"
                        f"%[fx:int(255*p{{{x},{y}}}.b)]" for x, y in points)
        out = subprocess.run(["convert", path, "-format", form, "info:"], capture_output=True, text=True).stdout
        colours = []
        for one in out.strip().split(";"):
            parts = one.split(",")
            colours.append(tuple(int(p) for p in parts) if len(parts) == 3 else None)
        return colours + [None] * (len(points) - len(colours))

    def children_named(self, pid, name_part):
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            comm = stat[stat.find("(") + 1:stat.rfind(")")]
            state, ppid = stat[stat.rfind(")") + 2:].split()[:2]
            # A killed child stays listed until its parent reaps it: it is no running child.
            if int(ppid) == pid and state != "Z" and name_part in comm:
                found.append(int(entry))
        return found

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        # A restarted instance is no child of ours: end those that still show a window.
        for window in self.saver_windows():
            pid = self.window_pid(window)
            if pid > 0:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
        self.server.stop()
        self.xvfb.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


def process_alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        return state != "Z"
    except OSError:
        return False
