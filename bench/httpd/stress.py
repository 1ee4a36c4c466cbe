#!/usr/bin/env python3
"""The stress phases of bench/httpd/stress.sh against a running node on 127.0.0.1.

Usage: stress.py PORT PID RECEIVER-ID
  PID: the node's process (its threads, descriptors and RSS are sampled);
  RECEIVER-ID: the receiver whose staged parameters the well-behaved client PATCHes.

Phases, each with its own stress connections, all closed at its end:
  silent   STRESS_SILENT (2000) connections that send nothing, opened 100 at a time
           every 100 ms, held STRESS_PHASE_SECONDS (20 s) after the last;
  trickle  STRESS_TRICKLERS (300) connections that send a request line, then one
           header byte every 2 s, for STRESS_TRICKLE_SECONDS (200 s: beyond the
           server's 190 s for a whole request head);
  bodies   STRESS_PATCHES (100) PATCHes of 4 MiB with the last byte held back,
           for STRESS_PHASE_SECONDS;
  slowbody STRESS_SLOW (500) connections that send a PATCH head of a 4 MiB body
           (every other one chunked) and then one body byte every STRESS_SLOW_GAP
           (10 s), for STRESS_SLOW_SECONDS (70 s);
  slowread STRESS_SLOW connections with a 4 KiB receive buffer that send
           STRESS_PIPELINED (400) GETs of /self at once and then read one byte
           every STRESS_SLOW_GAP, for STRESS_SLOW_SECONDS;
  onepeer  STRESS_PACED (390) connections from 127.0.0.1, each PATCHing the
           receiver's staged parameters with a STRESS_PACED_BYTES (60 KiB) body
           sent at STRESS_PACED_RATE (700 B/s: above the node's pace), one
           request after another on keep-alive, for STRESS_PACED_SECONDS (60 s);
           the well-behaved client comes from 127.0.0.2.
In the last three, a connection the node closed is opened again at its next
byte's time, so that the node is offered all of them all the phase long.
Meanwhile the well-behaved client GETs /x-nmos/node/v1.3/self on a new connection
one after another (20 ms apart) and PATCHes the receiver's staged parameters once
a second, from 127.0.0.1 but in the last phase. Per phase it prints what it measured, then a line starting "RESULT"
for the script's medians; STRESS_PHASES (a comma-separated list of the names
above) runs only those. Every loop is bounded in count and time."""
import errno
import http.client
import json
import os
import resource
import select
import socket
import statistics
import sys
import threading
import time

PORT, PID, RECEIVER = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
SILENT = int(os.environ.get("STRESS_SILENT", 2000))
TRICKLERS = int(os.environ.get("STRESS_TRICKLERS", 300))
PATCHES = int(os.environ.get("STRESS_PATCHES", 100))
PHASE_SECONDS = float(os.environ.get("STRESS_PHASE_SECONDS", 20))
TRICKLE_SECONDS = float(os.environ.get("STRESS_TRICKLE_SECONDS", 200))
SLOW = int(os.environ.get("STRESS_SLOW", 500))
SLOW_GAP = float(os.environ.get("STRESS_SLOW_GAP", 10))
SLOW_SECONDS = float(os.environ.get("STRESS_SLOW_SECONDS", 70))
PIPELINED = int(os.environ.get("STRESS_PIPELINED", 400))
PACED = int(os.environ.get("STRESS_PACED", 390))
PACED_BYTES = int(os.environ.get("STRESS_PACED_BYTES", 60 * 1024))
PACED_RATE = int(os.environ.get("STRESS_PACED_RATE", 700))
PACED_SECONDS = float(os.environ.get("STRESS_PACED_SECONDS", 60))
PHASES = [p for p in os.environ.get("STRESS_PHASES", "").split(",") if p]
BODY_BYTES = 4 * 1024 * 1024
STAGED = "/x-nmos/connection/v1.1/single/receivers/%s/staged" % RECEIVER


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p))] if values else float("nan")


class Probe(threading.Thread):
    """The well-behaved client: every request on a new connection."""

    def __init__(self, source=None):
        super().__init__(daemon=True)
        self.stop = threading.Event()
        self.gets, self.get_failures, self.patches = [], {}, {}
        self.source = (source, 0) if source else None

    def request(self, method, path, body=None):
        conn = http.client.HTTPConnection("127.0.0.1", PORT, timeout=10, source_address=self.source)
        try:
            headers = {"Content-Type": "application/json"} if body else {}
            conn.request(method, path, body, headers)
            r = conn.getresponse()
            r.read()
            return str(r.status)
        except (OSError, http.client.HTTPException) as e:
            return type(e).__name__
        finally:
            conn.close()

    def run(self):
        next_patch = time.monotonic()
        port = 0
        while not self.stop.is_set():
            t0 = time.perf_counter()
            status = self.request("GET", "/x-nmos/node/v1.3/self")
            ms = (time.perf_counter() - t0) * 1000.0
            if status == "200":
                self.gets.append(ms)
            else:
                self.get_failures[status] = self.get_failures.get(status, 0) + 1
            if time.monotonic() >= next_patch:
                # Ports alternate so that each activation reaches the card.
                body = json.dumps({"master_enable": True, "activation": {"mode": "activate_immediate"},
                                   "transport_params": [{"destination_port": 5004 + 2 * port}]})
                port ^= 1
                status = self.request("PATCH", STAGED, body)
                self.patches[status] = self.patches.get(status, 0) + 1
                next_patch += 1.0
            self.stop.wait(0.02)


class Sampler(threading.Thread):
    """The node's threads, descriptors and RSS every 0.5 s: peak and last."""

    def __init__(self):
        super().__init__(daemon=True)
        self.stop = threading.Event()
        self.peak = {"threads": 0, "fds": 0, "rss_mb": 0.0}
        self.last = dict(self.peak)

    def sample(self):
        values = {}
        with open("/proc/%d/status" % PID) as f:
            for line in f:
                if line.startswith("Threads:"):
                    values["threads"] = int(line.split()[1])
                elif line.startswith("VmRSS:"):
                    values["rss_mb"] = int(line.split()[1]) / 1024.0
        values["fds"] = len(os.listdir("/proc/%d/fd" % PID))
        self.last = values
        for k, v in values.items():
            self.peak[k] = max(self.peak[k], v)

    def run(self):
        while not self.stop.is_set():
            try:
                self.sample()
            except OSError:
                pass
            self.stop.wait(0.5)


class Watched:
    """Stress sockets; counts those the server closes (FIN or reset)."""

    def __init__(self):
        self.poller = select.poll()
        self.sockets = {}
        self.opened = self.closed = self.failed = 0

    def add(self, s, connecting):
        self.sockets[s.fileno()] = s
        self.poller.register(s, select.POLLOUT if connecting else select.POLLIN)
        self.opened += 1

    def drop(self, fd):
        self.poller.unregister(fd)
        self.sockets.pop(fd).close()

    def poll(self, ms):
        for fd, events in self.poller.poll(ms):
            s = self.sockets.get(fd)
            if s is None:
                continue
            if events & select.POLLOUT:
                if s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR):
                    self.failed += 1
                    self.drop(fd)
                else:
                    self.poller.modify(fd, select.POLLIN)
                continue
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if not data:
                self.closed += 1
                self.drop(fd)

    def close_all(self):
        for fd in list(self.sockets):
            self.drop(fd)


def silent_phase(watched):
    deadline = time.monotonic() + PHASE_SECONDS
    for i in range(SILENT):
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", PORT))
        watched.add(s, True)
        if i % 100 == 99:
            watched.poll(100)
            deadline = time.monotonic() + PHASE_SECONDS
    while time.monotonic() < deadline:
        watched.poll(200)


def trickle_phase(watched):
    line = b"X: a\r\n"  # one short header line after another, each within its own 30 s
    start = time.monotonic()
    tricklers = []
    for i in range(TRICKLERS):
        s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
        s.setblocking(False)
        s.send(b"GET /x-nmos/node/v1.3/self HTTP/1.1\r\nHost: node\r\n")
        watched.add(s, False)
        # Spread over the 2 s, so that a byte leaves every few milliseconds.
        tricklers.append([s, start + 2.0 * i / TRICKLERS, 0])
    end = start + TRICKLE_SECONDS
    while time.monotonic() < end:
        now = time.monotonic()
        for t in tricklers:
            s, due, sent = t
            if due <= now and s.fileno() in watched.sockets:
                try:
                    s.send(line[sent % len(line):sent % len(line) + 1])
                except OSError:
                    pass
                t[1], t[2] = due + 2.0, sent + 1
        watched.poll(20)


def bodies_phase(watched):
    body = memoryview(b" " * BODY_BYTES)
    head = ("PATCH %s HTTP/1.1\r\nHost: node\r\nContent-Type: application/json\r\n"
            "Content-Length: %d\r\n\r\n" % (STAGED, BODY_BYTES)).encode()
    refused = [0]
    lock = threading.Lock()
    end = time.monotonic() + PHASE_SECONDS

    def hold():
        s = socket.create_connection(("127.0.0.1", PORT), timeout=10)
        s.setblocking(False)
        out, sent, answer = memoryview(head + body[:-1]), 0, b""
        poller = select.poll()
        poller.register(s, select.POLLIN | select.POLLOUT)
        try:
            while time.monotonic() < end:
                events = 0
                for _, e in poller.poll(max(0, int((end - time.monotonic()) * 1000))):
                    events |= e
                if events & (select.POLLIN | select.POLLHUP | select.POLLERR):
                    data = s.recv(65536)
                    answer += data[:64]
                    if not data:
                        break
                if events & select.POLLOUT:
                    sent += s.send(out[sent:sent + 262144])
                    if sent == len(out):
                        poller.modify(s, select.POLLIN)
            else:
                return  # still held open at the phase's end
        except OSError:
            pass
        finally:
            s.close()
        with lock:
            watched.closed += 1
            refused[0] += answer.startswith(b"HTTP/1.1 503")

    threads = [threading.Thread(target=hold, daemon=True) for _ in range(PATCHES)]
    for t in threads:
        t.start()
        watched.opened += 1
    for t in threads:
        t.join(max(0.1, end + 5 - time.monotonic()))
    return "%d answered 503" % refused[0]


def node_peers():
    """Client ports of the node's established connections on PORT (its side of them)."""
    peers = set()
    with open("/proc/net/tcp") as f:
        next(f)
        for line in f:
            words = line.split()
            if words[3] == "01" and int(words[1].split(":")[1], 16) == PORT:
                peers.add(int(words[2].split(":")[1], 16))
    return peers


class Slot:
    """One slow connection: opened again at its next tick once the node closed it."""

    def __init__(self, due):
        self.sock, self.due, self.out, self.sent, self.seen, self.opened_at = None, due, b"", 0, False, 0.0


def drop_held(holder, poller, by_fd, watched, by_node):
    """Closes the socket of a slot or connection; counted when the node closed it."""
    fd = holder.sock.fileno()
    poller.unregister(fd)
    del by_fd[fd]
    holder.sock.close()
    holder.sock = None
    if by_node:
        watched.closed += 1


def slow_phase(watched, head, trickle, rcvbuf=0, read_slowly=False):
    """STRESS_SLOW slots that each act once every SLOW_GAP: a new connection that
    sends `head(i)`, then one byte of `trickle(i)` per tick (or, reading slowly,
    one byte read per tick). A connection is seen closed by the node from its
    end of file or, when it reads slowly (its answers are never all read), from
    the node's side of it no longer being established."""
    start = time.monotonic()
    end = start + SLOW_SECONDS
    slots = [Slot(start + SLOW_GAP * i / SLOW) for i in range(SLOW)]
    poller = select.poll()
    by_fd = {}
    next_check = start + 1.0

    def drop(slot, by_node):
        drop_held(slot, poller, by_fd, watched, by_node)

    def events(slot):
        return (select.POLLOUT if slot.out else 0) | (0 if read_slowly else select.POLLIN)

    while time.monotonic() < end:
        now = time.monotonic()
        for i, slot in enumerate(slots):
            if slot.due > now:
                continue
            slot.due += SLOW_GAP
            if slot.sock is None:
                s = socket.socket()
                if rcvbuf:
                    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
                s.setblocking(False)
                s.connect_ex(("127.0.0.1", PORT))
                slot.sock, slot.out, slot.sent, slot.seen, slot.opened_at = s, head(i), 0, False, now
                by_fd[s.fileno()] = slot
                poller.register(s, events(slot))
                watched.opened += 1
            elif read_slowly:
                try:
                    if slot.sock.recv(1) == b"":
                        drop(slot, True)
                except BlockingIOError:
                    pass
                except OSError:
                    drop(slot, True)
            elif not slot.out:
                text = trickle(i)
                slot.out = text[slot.sent % len(text):slot.sent % len(text) + 1]
                slot.sent += 1
                poller.modify(slot.sock, events(slot))
        for fd, ev in poller.poll(20):
            slot = by_fd.get(fd)
            if slot is None:
                continue
            try:
                if ev & (select.POLLHUP | select.POLLERR):
                    drop(slot, True)
                    continue
                if ev & select.POLLOUT and slot.out:
                    n = slot.sock.send(slot.out)
                    slot.out = slot.out[n:]
                    poller.modify(fd, events(slot))
                if ev & select.POLLIN and slot.sock.recv(65536) == b"":
                    drop(slot, True)
            except BlockingIOError:
                pass
            except OSError as e:
                if slot.sock is not None and e.errno != errno.EAGAIN:
                    drop(slot, True)
        if read_slowly and time.monotonic() >= next_check:
            next_check += 1.0
            peers = node_peers()
            now = time.monotonic()
            for slot in slots:
                if slot.sock is None:
                    continue
                try:
                    held = slot.sock.getsockname()[1] in peers
                except OSError:
                    held = False
                slot.seen = slot.seen or held
                # Not held: closed by the node, or never taken from its listen queue.
                if (slot.seen and not held) or (not slot.seen and now - slot.opened_at > 5):
                    drop(slot, True)
    for slot in slots:
        if slot.sock is not None:
            drop(slot, False)


def slowbody_phase(watched):
    def head(i):
        framing = "Transfer-Encoding: chunked" if i % 2 else "Content-Length: %d" % BODY_BYTES
        return ("PATCH %s HTTP/1.1\r\nHost: node\r\nContent-Type: application/json\r\n%s\r\n\r\n" %
                (STAGED, framing)).encode()

    def trickle(i):
        return (b"%x\r\n" % BODY_BYTES if i % 2 else b"") + b" " * 64

    slow_phase(watched, head, trickle)


def slowread_phase(watched):
    requests = b"GET /x-nmos/node/v1.3/self HTTP/1.1\r\nHost: node\r\n\r\n" * PIPELINED
    slow_phase(watched, lambda i: requests, None, rcvbuf=4096, read_slowly=True)


class PacedPatch:
    """One connection of the onepeer phase: PATCH after PATCH, each body at the rate."""

    def __init__(self):
        self.sock, self.sent, self.answer = None, 0, b""


def answer_whole(data):
    end = data.find(b"\r\n\r\n")
    if end < 0:
        return False
    head = data[:end].lower()
    if b"transfer-encoding: chunked" in head:
        return data.endswith(b"\r\n0\r\n\r\n")
    for line in head.split(b"\r\n"):
        if line.startswith(b"content-length:"):
            return len(data) - end - 4 >= int(line.split(b":")[1])
    return False


def onepeer_phase(watched):
    body = b'{"master_enable":true' + b" " * (PACED_BYTES - len(b'{"master_enable":true}')) + b"}"
    request = ("PATCH %s HTTP/1.1\r\nHost: node\r\nContent-Type: application/json\r\n"
               "Content-Length: %d\r\n\r\n" % (STAGED, len(body))).encode() + body
    head_bytes = len(request) - len(body)
    tick = 0.1
    per_tick = max(1, int(PACED_RATE * tick))
    start = time.monotonic()
    end = start + PACED_SECONDS
    conns = [PacedPatch() for _ in range(PACED)]
    poller = select.poll()
    by_fd = {}
    answered = [0]

    def drop(c, by_node):
        drop_held(c, poller, by_fd, watched, by_node)

    def send_due(c):
        # The head at once, then the body at the rate; what the node does not take waits.
        due = min(len(request), max(c.sent, head_bytes) + per_tick)
        if c.sent >= due:
            return
        try:
            c.sent += c.sock.send(request[c.sent:due])
        except OSError as e:
            if e.errno not in (errno.EAGAIN, errno.ENOTCONN):  # not yet connected, or buffers full
                drop(c, True)

    next_tick = start
    while time.monotonic() < end:
        if time.monotonic() >= next_tick:
            next_tick += tick
            for c in conns:
                if c.sock is None:
                    s = socket.socket()
                    s.setblocking(False)
                    s.connect_ex(("127.0.0.1", PORT))
                    c.sock, c.sent, c.answer = s, 0, b""
                    by_fd[s.fileno()] = c
                    poller.register(s, select.POLLIN)
                    watched.opened += 1
                send_due(c)
        for fd, ev in poller.poll(max(0, int((next_tick - time.monotonic()) * 1000))):
            c = by_fd.get(fd)
            if c is None:
                continue
            try:
                data = c.sock.recv(65536)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if not data:
                drop(c, True)
                continue
            c.answer += data
            if c.sent == len(request) and answer_whole(c.answer):
                answered[0] += 1
                c.sent, c.answer = 0, b""  # the next PATCH on the same connection
    for c in conns:
        if c.sock is not None:
            drop(c, False)
    return "%d PATCHes answered" % answered[0]


def run_phase(name, what, phase, probe_source=None):
    if PHASES and name not in PHASES:
        return
    sampler, probe, watched = Sampler(), Probe(probe_source), Watched()
    sampler.start()
    probe.start()
    started = time.monotonic()
    extra = phase(watched)
    seconds = time.monotonic() - started
    watched.close_all()
    probe.stop.set()
    probe.join(15)
    sampler.stop.set()
    sampler.join(2)
    gets = probe.gets
    p50, p99 = percentile(gets, 0.5), percentile(gets, 0.99)
    patch_200 = probe.patches.get("200", 0)
    patch_total = sum(probe.patches.values())
    print("== %s: %s, %.0f s" % (name, what, seconds))
    print("  GET /self: p50 %.2f ms, p99 %.2f ms, max %.2f ms, %d answered 200%s" %
          (p50, p99, max(gets) if gets else float("nan"), len(gets),
           "".join(", %d %s" % (n, k) for k, n in sorted(probe.get_failures.items()))))
    print("  PATCH staged: %s" % ", ".join("%d x %s" % (n, k) for k, n in sorted(probe.patches.items())))
    print("  node: threads %d (peak %d), descriptors %d (peak %d), RSS %.1f MB (peak %.1f MB)" %
          (sampler.last["threads"], sampler.peak["threads"], sampler.last["fds"], sampler.peak["fds"],
           sampler.last["rss_mb"], sampler.peak["rss_mb"]))
    print("  stress connections: %d opened, %d closed by the node%s%s" %
          (watched.opened, watched.closed, ", %d never connected" % watched.failed if watched.failed else "",
           ", " + extra if extra else ""))
    print("RESULT %s get_p50=%.3f get_p99=%.3f gets=%d get_failed=%d patch_200=%d patch_total=%d "
          "threads_peak=%d fds_peak=%d rss_peak=%.1f closed=%d opened=%d" %
          (name, p50, p99, len(gets), sum(probe.get_failures.values()), patch_200, patch_total,
           sampler.peak["threads"], sampler.peak["fds"], sampler.peak["rss_mb"], watched.closed, watched.opened),
          flush=True)


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    idle = Sampler()
    idle.sample()
    print("node before: threads %d, descriptors %d, RSS %.1f MB" %
          (idle.last["threads"], idle.last["fds"], idle.last["rss_mb"]), flush=True)
    run_phase("silent", "%d connections that send nothing" % SILENT, silent_phase)
    run_phase("trickle", "%d connections sending a header byte every 2 s" % TRICKLERS, trickle_phase)
    run_phase("bodies", "%d PATCHes of 4 MiB, the last byte held back" % PATCHES, bodies_phase)
    run_phase("slowbody", "%d PATCH heads of 4 MiB, then a body byte every %g s" % (SLOW, SLOW_GAP),
              slowbody_phase)
    run_phase("slowread", "%d connections pipelining %d GETs, reading a byte every %g s" %
              (SLOW, PIPELINED, SLOW_GAP), slowread_phase)
    run_phase("onepeer", "%d connections from one address PATCHing %d KiB at %d B/s, the client from another" %
              (PACED, PACED_BYTES // 1024, PACED_RATE), onepeer_phase, probe_source="127.0.0.2")


main()
