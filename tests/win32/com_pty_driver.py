#!/usr/bin/env python3
"""Links a COM port of the Wine prefix to a pseudo-terminal, plays a scale on the other end and
runs com_pty_check.exe under Wine.

Usage: com_pty_driver.py PROGRAM.exe   (WINEPREFIX and the running wineserver come from the caller,
as in the Windows CI stage)."""
import os
import select
import subprocess
import sys
import threading
import tty

REPLIES = {b"P": b"ST,GS,+001.250kg\r\n", b"S\r\n": b"S S      0.500 kg\r\n"}


def play_scale(master, stop):
    pending = b""
    while not stop.is_set():
        ready, _, _ = select.select([master], [], [], 0.05)
        if not ready:
            continue
        try:
            pending += os.read(master, 256)
        except OSError:
            return
        for poll, reply in REPLIES.items():
            if pending.endswith(poll):
                os.write(master, reply)
                pending = b""


def main():
    program = sys.argv[1]
    prefix = os.environ.get("WINEPREFIX")
    if not prefix:
        print("WINEPREFIX is not set: run this through scripts/stages/40-windows.sh")
        return 1
    master, slave = os.openpty()
    tty.setraw(slave)  # no echo, no line editing, until the program sets the line itself
    device = os.ttyname(slave)
    dosdevices = os.path.join(prefix, "dosdevices")
    number = next(n for n in range(40, 200) if not os.path.lexists(os.path.join(dosdevices, f"com{n}")))
    link = os.path.join(dosdevices, f"com{number}")
    os.symlink(device, link)
    stop = threading.Event()
    scale = threading.Thread(target=play_scale, args=(master, stop), daemon=True)
    scale.start()
    try:
        env = dict(os.environ, BRELVIK_COM_PORT=f"COM{number}", WINEDEBUG="-all")
        check = subprocess.run(["wine", program], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        sys.stdout.write(check.stdout.decode(errors="replace"))
        return 0 if check.returncode == 0 else 1
    finally:
        stop.set()
        scale.join(timeout=5)
        os.unlink(link)
        os.close(slave)
        os.close(master)


if __name__ == "__main__":
    sys.exit(main())
