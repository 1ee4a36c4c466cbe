#!/usr/bin/env python3
"""A registry stand-in for bench/nmos/run.sh: takes the node's registrations
and heartbeats on 127.0.0.1 and counts them, so that the node can be measured
registered. Not an IS-04 registry: it keeps nothing.

Usage: registry.py COUNT-FILE   prints "port N" once listening; runs until killed.
Every accepted resource POST rewrites COUNT-FILE with the number of them."""
import http.server
import sys
import threading

count_file = sys.argv[1]
lock = threading.Lock()
resources = 0


class Registry(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, body=b"{}"):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        global resources
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length)
        if "/health/nodes/" in self.path:
            self.answer(200, b'{"health": "0"}')
            return
        if self.path.endswith("/resource"):
            with lock:
                resources += 1
                with open(count_file, "w") as f:
                    f.write("%d\n" % resources)
            self.answer(201, body or b"{}")
            return
        self.answer(404)

    def do_DELETE(self):
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Registry)
print("port %d" % server.server_address[1], flush=True)
server.serve_forever()
