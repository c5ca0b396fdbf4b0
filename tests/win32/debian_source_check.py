#!/usr/bin/env python3
"""The Brotli source fetch of the Windows build refuses what apt would refuse.

A mirror of the release on 127.0.0.1 serves the InRelease, the Sources index and the source
package that this build folder's configure fetched (third_party/brotli). Untouched it yields the
package; a changed tarball, a changed Sources index or a changed InRelease make the fetch fail
and leave no unpacked source behind.

Usage: debian_source_check.py BUILD_DIR FETCH_SCRIPT
"""

import functools
import glob
import hashlib
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

build_dir, fetch_script = sys.argv[1:3]
fetched = os.path.join(build_dir, "third_party", "brotli")
lists = os.path.join(fetched, "apt", "state", "lists")


def release_files():
    """(suite, InRelease, compressed Sources) of the release's main suite."""
    for inrelease in glob.glob(os.path.join(lists, "*_dists_*_InRelease")):
        suite = inrelease.rsplit("_dists_", 1)[1][: -len("_InRelease")]
        if "-" in suite:
            continue
        sources = glob.glob(inrelease[: -len("InRelease")] + "main_source_Sources*")
        if sources:
            return suite, inrelease, sources[0]
    sys.exit(f"no main suite index under {lists}")


def build_mirror(root):
    suite, inrelease, sources = release_files()
    dists = os.path.join(root, "dists", suite)
    os.makedirs(os.path.join(dists, "main", "source"))
    shutil.copy(inrelease, os.path.join(dists, "InRelease"))
    # apt keeps the index recompressed; the InRelease also lists the plain file's hashes.
    plain = subprocess.run(["/usr/lib/apt/apt-helper", "cat-file", sources],
                           stdout=subprocess.PIPE, check=True).stdout
    # The archive announces by-hash look-ups, so the file stands under its hash too.
    by_hash = os.path.join(dists, "main", "source", "by-hash", "SHA256")
    os.makedirs(by_hash)
    for path in (os.path.join(dists, "main", "source", "Sources"),
                 os.path.join(by_hash, hashlib.sha256(plain).hexdigest())):
        with open(path, "wb") as f:
            f.write(plain)
    pool = os.path.join(root, "pool", "main", "b", "brotli")
    os.makedirs(pool)
    for f in glob.glob(os.path.join(fetched, "source", "brotli_*")):
        shutil.copy(f, pool)
    return suite, dists, pool


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        if os.environ.get("BRELVIK_MIRROR_LOG"):
            sys.stderr.write(fmt % args + "\n")


def serve(root):
    handler = functools.partial(Quiet, directory=root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def fetch(uri, work):
    proc = subprocess.run([sys.executable, fetch_script, "brotli", work, "--archive", uri],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    unpacked = glob.glob(os.path.join(work, "source", "brotli-*", "c", "dec", "decode.c"))
    return proc.returncode, proc.stdout, os.path.exists(os.path.join(work, "fetched")) and unpacked


def flip_byte(path, offset):
    with open(path, "r+b") as f:
        f.seek(offset)
        b = f.read(1)
        f.seek(offset)
        f.write(bytes([b[0] ^ 0x01]))


def main():
    failures = []
    with tempfile.TemporaryDirectory(prefix="brelvik-debsrc.") as tmp:
        os.chmod(tmp, 0o755)  # apt's download sandbox user must reach its folders
        mirror = os.path.join(tmp, "mirror")
        suite, dists, pool = build_mirror(mirror)
        server = serve(mirror)
        uri = f"http://127.0.0.1:{server.server_address[1]}/"
        pristine = os.path.join(tmp, "pristine")
        shutil.copytree(mirror, pristine)

        def case(name, damage, expect_ok):
            shutil.rmtree(mirror)
            shutil.copytree(pristine, mirror)
            if damage:
                damage()
            rc, out, ok = fetch(uri, os.path.join(tmp, name))
            if bool(ok) != expect_ok or (rc == 0) != expect_ok:
                failures.append(f"{name}: rc {rc}, unpacked {bool(ok)}\n{out}")
            said = [l for l in out.splitlines() if l.startswith(("E:", "W: GPG"))]
            print(f"{name}: rc {rc}, {'unpacked' if ok else 'refused'}", *said[:2], sep="\n  ")

        tarball = lambda: glob.glob(os.path.join(mirror, "pool/main/b/brotli/*.orig.tar.*"))[0]
        case("pristine", None, True)
        case("tarball-changed", lambda: flip_byte(tarball(), os.path.getsize(tarball()) // 2), False)
        case("dsc-changed", lambda: flip_byte(
            glob.glob(os.path.join(mirror, "pool/main/b/brotli/*.dsc"))[0], 10), False)
        def change_sources():
            # Every copy: the plain path and the by-hash one.
            for path in glob.glob(os.path.join(mirror, "dists", suite, "main", "source", "**"),
                                  recursive=True):
                if os.path.isfile(path):
                    flip_byte(path, os.path.getsize(path) // 2)

        case("sources-changed", change_sources, False)

        def unsign():
            # A changed byte inside the signed text: the signature no longer matches it.
            path = os.path.join(mirror, "dists", suite, "InRelease")
            data = open(path, "rb").read()
            at = data.index(b"\nSuite:") + 1
            flip_byte(path, at + 2)

        case("inrelease-changed", unsign, False)
        server.shutdown()
    if failures:
        sys.exit("\n".join(failures))


if __name__ == "__main__":
    main()
