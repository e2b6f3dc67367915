#!/usr/bin/env python3
"""A small HTTP server for the remote update tests, well-behaved or hostile by path.

Listens on 127.0.0.1 on a free port, prints "PORT <n>" once it accepts connections, and appends
every request (path, version, headers) as one JSON line to <docroot>/requests.log.

  /file/NAME?type=T&lastmod=L&nolength=1   the file NAME of the docroot (lastmod=mtime: the file's own)
  /status/CODE/NAME                        the file with that status code
  /redirect/NAME                           302 to /file/NAME
  /redirect-to/NAME                        302 to the address written in the file NAME
  /auth/NAME                               the file, with Basic credentials user:secret only
  /stall                                   reads the request, answers nothing, ever
  /stall-body                              declares 1000 bytes, sends 10, then nothing
  /endless-headers                         header lines without end (14 MB of them, paced)
  /close-mid-body                          declares 100000 bytes, sends 1000, closes
  /huge                                    declares and sends 100 MB
  /nolength/N                              N bytes of text without a declared length
  /redirect-loop                           302 to itself
  /image                                   a JPEG
"""
import argparse
import base64
import email.utils
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

LOG_LOCK = threading.Lock()


class Handler(socketserver.StreamRequestHandler):
    def send(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def head(self, code, reason, headers):
        lines = ["HTTP/1.0 %d %s" % (code, reason)] + ["%s: %s" % h for h in headers]
        self.send(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))

    def stall(self):
        while True:
            time.sleep(3600)

    def handle(self):
        try:
            self.serve_one()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass

    def serve_one(self):
        request_line = self.rfile.readline(65537).decode("latin-1").rstrip("\r\n")
        if not request_line:
            return
        headers = {}
        while True:
            line = self.rfile.readline(65537).decode("latin-1").rstrip("\r\n")
            if not line:
                break
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        method, target, version = (request_line.split(" ") + ["", "", ""])[:3]
        with LOG_LOCK, open(os.path.join(self.server.docroot, "requests.log"), "a") as log:
            log.write(json.dumps({"method": method, "target": target, "version": version,
                                  "headers": headers}) + "\n")
        url = urllib.parse.urlsplit(target)
        query = dict(urllib.parse.parse_qsl(url.query))
        parts = url.path.strip("/").split("/")
        route = parts[0]

        if route == "file":
            self.serve_file(200, "OK", parts[1], query)
        elif route == "status":
            self.serve_file(int(parts[1]), "Status", parts[2], query)
        elif route == "redirect":
            self.head(302, "Found", [("Location", "/file/" + parts[1]), ("Content-Length", "0")])
        elif route == "redirect-to":
            with open(os.path.join(self.server.docroot, os.path.basename(parts[1]))) as f:
                location = f.read().strip()
            self.head(302, "Found", [("Location", location), ("Content-Length", "0")])
        elif route == "auth":
            expected = "Basic " + base64.b64encode(b"user:secret").decode()
            if headers.get("authorization") != expected:
                body = b"<!DOCTYPE html>denied"
                self.head(401, "Unauthorized", [("WWW-Authenticate", 'Basic realm="t"'),
                                                ("Content-Type", "text/html"),
                                                ("Content-Length", str(len(body)))])
                self.send(body)
            else:
                self.serve_file(200, "OK", parts[1], query)
        elif route == "stall":
            self.stall()
        elif route == "stall-body":
            self.head(200, "OK", [("Content-Type", "text/plain"), ("Content-Length", "1000")])
            self.send(b"x" * 10)
            self.stall()
        elif route == "endless-headers":
            # Without end for any client's limit (256 KB), yet paced and bounded (14 MB, about five
            # seconds): a client that reads a head for as long as it comes, as Wine's WinInet does,
            # must not keep two cores busy for the rest of the run.
            self.send(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n")
            for n in range(64 * 1024):
                self.send(b"X-Filler-%d: %s\r\n" % (n, b"a" * 200))
                if n % 64 == 63:
                    time.sleep(0.005)
        elif route == "close-mid-body":
            self.head(200, "OK", [("Content-Type", "text/plain"), ("Content-Length", "100000")])
            self.send(b"y" * 1000)
        elif route == "huge":
            size = 100 * 1024 * 1024
            self.head(200, "OK", [("Content-Type", "text/plain"), ("Content-Length", str(size))])
            chunk = b"z" * 65536
            for _ in range(size // len(chunk)):
                self.send(chunk)
        elif route == "nolength":
            self.head(200, "OK", [("Content-Type", "text/plain")])
            remaining = int(parts[1])
            while remaining > 0:
                piece = min(remaining, 65536)
                self.send(b"m" * piece)
                remaining -= piece
        elif route == "redirect-loop":
            self.head(302, "Found", [("Location", "/redirect-loop"), ("Content-Length", "0")])
        elif route == "image":
            body = b"\xff\xd8\xff\xe0" + b"\0" * 100
            self.head(200, "OK", [("Content-Type", "image/jpeg"), ("Content-Length", str(len(body)))])
            self.send(body)
        else:
            self.head(404, "Not Found", [("Content-Type", "text/plain"), ("Content-Length", "0")])

    def serve_file(self, code, reason, name, query):
        path = os.path.join(self.server.docroot, os.path.basename(name))
        try:
            with open(path, "rb") as f:
                body = f.read()
            modified = email.utils.formatdate(os.path.getmtime(path), usegmt=True)
        except OSError:
            self.head(404, "Not Found", [("Content-Type", "text/plain"), ("Content-Length", "0")])
            return
        headers = [("Content-Type", query.get("type", "text/plain"))]
        if "lastmod" in query:
            headers.append(("Last-Modified", modified if query["lastmod"] == "mtime" else query["lastmod"]))
        if query.get("nolength") != "1":
            headers.append(("Content-Length", str(len(body))))
        self.head(code, reason, headers)
        self.send(body)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--docroot", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    server = Server(("127.0.0.1", args.port), Handler)
    server.docroot = args.docroot
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
