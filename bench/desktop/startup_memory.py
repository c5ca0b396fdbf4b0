#!/usr/bin/env python3
"""Start-up time and memory of the agent against a bare WebKitGTK window showing the same page.

Time: from exec to the page's load-finished. Memory: PSS summed over the program and all its
descendants (the WebKit web and network processes), 3 s after load-finished. Everything runs on
a private X server, window manager and D-Bus session started and stopped here.

usage: startup_memory.py BUILD_DIR [RUNS]
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def start_desktop(home):
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=[w],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    display = ":" + os.read(r, 32).decode().strip()
    os.close(r)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display, "HOME": home,
           "XDG_CONFIG_HOME": home + "/config", "XDG_DATA_HOME": home + "/data",
           "XDG_CACHE_HOME": home + "/cache", "XDG_RUNTIME_DIR": home + "/runtime",
           "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1", "LANG": "C.UTF-8"}
    os.makedirs(home + "/runtime", mode=0o700, exist_ok=True)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    return env, [wm, bus, xvfb]


def descendants(root):
    children = {}
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open(f"/proc/{d}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(ppid, []).append(int(d))
    out, todo = [], [root]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def pss_kib(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(argv, env):
    t0 = time.monotonic_ns()
    proc = subprocess.Popen(argv, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    loaded = None
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        line = proc.stdout.readline().decode()
        if not line:
            break
        if line.startswith("loaded "):
            loaded = int(line.split()[1])
            break
    time.sleep(3.0)
    pids = descendants(proc.pid)
    pss = pss_kib(pids)
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    time.sleep(0.5)
    if loaded is None:
        raise SystemExit(f"{argv[0]}: no load-finished")
    return (loaded - t0) / 1e6, pss / 1024.0, len(pids)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    page = "file://" + build + "/assets/index.html"
    programs = {
        "agent": [build + "/tests/e2e/brelvik-e2e-agent"],
        "bare (software)": [build + "/bench/bare_webview", page, "software"],
        "bare (default)": [build + "/bench/bare_webview", page],
    }
    with tempfile.TemporaryDirectory(prefix="brelvik-bench-") as home:
        env, servers = start_desktop(home)
        try:
            results = {k: [] for k in programs}
            for _ in range(runs):
                for name, argv in programs.items():
                    results[name].append(measure(argv, env))
        finally:
            for s in servers:
                s.terminate()
                s.wait()
    print(f"{'program':18} {'exec->loaded ms':>16} {'PSS MiB':>9} {'processes':>9}  (medians of {runs})")
    med = {}
    for name, rs in results.items():
        t = statistics.median(r[0] for r in rs)
        m = statistics.median(r[1] for r in rs)
        n = statistics.median(r[2] for r in rs)
        med[name] = (t, m)
        print(f"{name:18} {t:16.0f} {m:9.1f} {n:9.0f}")
    floor = med["bare (software)"]
    print(f"agent / bare (software): time {med['agent'][0] / floor[0]:.2f}, memory {med['agent'][1] / floor[1]:.2f}")


if __name__ == "__main__":
    main()
