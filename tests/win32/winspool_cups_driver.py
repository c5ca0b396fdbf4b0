#!/usr/bin/env python3
"""Drives winspool_cups_check.exe under Wine against a private cupsd whose raw queue sends to a
loopback listener here, then checks that the listener got each job byte for byte.

Usage: winspool_cups_driver.py PROGRAM.exe   (WINEPREFIX and the running wineserver come from the
caller, as in the Windows CI stage)."""
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time


class Listener:
    """Accepts connections on 127.0.0.1 one after the other and keeps each one's bytes."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.jobs = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            data = bytearray()
            with conn:
                while True:
                    chunk = conn.recv(65536)
                    if not chunk:
                        break
                    data += chunk
            with self.lock:
                self.jobs.append(bytes(data))

    def wait_for(self, count, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                if len(self.jobs) >= count:
                    return list(self.jobs)
            time.sleep(0.05)
        with self.lock:
            return list(self.jobs)

    def close(self):
        self.sock.close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PrivateCups:
    """cupsd on 127.0.0.1 with every folder in a temporary directory; stopped by its pid."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="brelvik-cups-")
        os.chmod(self.dir, 0o755)  # the backends run as lp
        for sub in ("conf", "spool", "cache", "state", "log", "home"):
            os.makedirs(os.path.join(self.dir, sub))
            os.chmod(os.path.join(self.dir, sub), 0o755)
        os.makedirs(os.path.join(self.dir, "tmp"))
        os.chmod(os.path.join(self.dir, "tmp"), 0o1777)
        self.port = free_port()
        d = lambda *p: os.path.join(self.dir, *p)
        with open(d("conf", "cupsd.conf"), "w") as f:
            f.write(f"Listen 127.0.0.1:{self.port}\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
                    "DefaultShared No\nDefaultAuthType None\n"
                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                    "  </Limit>\n</Policy>\n")
        files = (f"ServerRoot {d('conf')}\nRequestRoot {d('spool')}\nTempDir {d('tmp')}\n"
                 f"CacheDir {d('cache')}\nStateDir {d('state')}\nErrorLog {d('log', 'error_log')}\n"
                 f"AccessLog {d('log', 'access_log')}\nPageLog {d('log', 'page_log')}\n"
                 f"Printcap {d('state', 'printcap')}\nFileDevice No\n")
        if os.geteuid() == 0:
            files += "SystemGroup root\nUser lp\nGroup lp\n"
        with open(d("conf", "cups-files.conf"), "w") as f:
            f.write(files)
        self.env = dict(os.environ, CUPS_SERVER=f"127.0.0.1:{self.port}", HOME=d("home"))
        for var in ("PRINTER", "LPDEST"):
            self.env.pop(var, None)
        self.proc = subprocess.Popen(
            ["/usr/sbin/cupsd", "-f", "-c", d("conf", "cupsd.conf"), "-s", d("conf", "cups-files.conf")],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 15
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("cupsd ended at start")
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("cupsd did not come up")

    def run(self, *argv):
        subprocess.run(argv, env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, timeout=30)

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    program = sys.argv[1]
    if not os.environ.get("WINEPREFIX"):
        print("WINEPREFIX is not set: run this through scripts/stages/40-windows.sh")
        return 1
    listener = Listener()
    cups = PrivateCups()
    work = tempfile.mkdtemp(prefix="brelvik-winspool-")
    try:
        raw = "BrelvikRaw"
        cups.run("lpadmin", "-p", raw, "-E", "-v", f"socket://127.0.0.1:{listener.port}")
        refused = f"socket://127.0.0.1:{free_port()}"
        # Never printed to; only listed. Byte-wise order puts upper case before lower case.
        others = ["zebra", "EPSON_TM-T20", "EPSON", "caja2"]
        for name in others:
            cups.run("lpadmin", "-p", name, "-E", "-v", refused)
        cups.run("lpadmin", "-d", raw)

        rng = random.Random(1543)
        payload = bytes(range(256)) * 4 + bytes(rng.getrandbits(8) for _ in range(300_000))
        payload_default = b"\x1b@Brelvik\n\x1dV\x00"
        with open(os.path.join(work, "payload.bin"), "wb") as f:
            f.write(payload)
        with open(os.path.join(work, "payload_default.bin"), "wb") as f:
            f.write(payload_default)

        env = dict(cups.env, HOME=os.environ.get("HOME", "/root"),
                   BRELVIK_RAW_PRINTER=raw,
                   BRELVIK_PAYLOAD="Z:" + os.path.join(work, "payload.bin").replace("/", "\\"),
                   BRELVIK_PAYLOAD_DEFAULT="Z:" + os.path.join(work, "payload_default.bin").replace("/", "\\"),
                   BRELVIK_PRINTERS_SORTED=",".join(sorted(others + [raw], key=lambda s: s.encode())),
                   WINEDEBUG="-all")
        # Wine passes the environment on to the Windows program.
        check = subprocess.run(["wine", program], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=180)
        sys.stdout.write(check.stdout.decode(errors="replace"))
        if check.returncode != 0:
            print(f"winspool_cups_check failed with {check.returncode}")
            return 1

        jobs = listener.wait_for(3, 60)
        expected = [payload, payload_default, payload_default]
        if jobs != expected:
            print(f"listener got {[len(j) for j in jobs]} bytes, expected {[len(j) for j in expected]}")
            for i, (got, want) in enumerate(zip(jobs, expected)):
                if got != want:
                    at = next((k for k in range(min(len(got), len(want))) if got[k] != want[k]), None)
                    print(f"job {i}: first difference at byte {at}")
            return 1
        print("every job arrived byte for byte")
        return 0
    finally:
        cups.stop()
        listener.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
