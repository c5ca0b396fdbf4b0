#!/usr/bin/env python3
"""Fetches and unpacks one Debian source package with apt-get source, through a private apt
configuration: its own source list (the deb-src twins of the machine's Debian entries for its own
release), state, cache and index folders. The machine's apt lists are never touched.

apt checks the signed InRelease of each suite against the entry's keyring (the machine's archive
keyring), the .dsc and the tarballs against the signed Sources index, and dpkg-source checks the
tarballs against the .dsc. Nothing here loosens those checks: entries marked trusted=yes lose
that option.

Usage: fetch_debian_source.py PACKAGE WORKDIR [--archive URI]
On success WORKDIR/fetched holds two lines, the version and the unpacked folder's name (inside
WORKDIR/source). --archive replaces the machine's archives by one URI (a local mirror).
"""

import argparse
import functools
import glob
import os
import shutil
import subprocess
import sys

ETC = os.environ.get("BRELVIK_APT_ETC", "/etc")
RELEASE_SUITES = ("", "-updates", "-security")


def os_codename():
    try:
        with open(os.path.join(ETC, "os-release"), encoding="utf-8") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                if key == "VERSION_CODENAME" and value.strip('"'):
                    return value.strip('"')
    except OSError:
        pass
    sys.exit(f"fetch_debian_source: {ETC}/os-release names no VERSION_CODENAME")


def one_line_entries(path):
    """deb [options] URI SUITE COMPONENT... lines of a .list file."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            words = raw.split("#", 1)[0].split()
            if not words or words[0] != "deb":
                continue
            words = words[1:]
            options = {}
            if words and words[0].startswith("["):
                opts = []
                while words:
                    w = words.pop(0)
                    opts.append(w)
                    if w.endswith("]"):
                        break
                for o in " ".join(opts).strip("[] ").split():
                    k, _, v = o.partition("=")
                    options[k.lower()] = v
            if len(words) < 2:
                continue
            entries.append({"uris": [words[0]], "suites": [words[1]],
                            "components": words[2:], "signed-by": options.get("signed-by")})
    return entries


def deb822_entries(path):
    """Stanzas of a .sources file; Signed-By may be a path or an inline key block."""
    entries = []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    stanza, key = {}, None
    for raw in text.splitlines() + [""]:
        if raw.startswith("#"):
            continue
        if not raw.strip():
            if stanza:
                types = stanza.get("types", "").split()
                if "deb" in types and stanza.get("enabled", "yes").lower() != "no":
                    entries.append({"uris": stanza.get("uris", "").split(),
                                    "suites": stanza.get("suites", "").split(),
                                    "components": stanza.get("components", "").split(),
                                    "signed-by": stanza.get("signed-by")})
            stanza, key = {}, None
        elif raw[0] in " \t" and key:
            stanza[key] += "\n" + raw
        else:
            key, _, value = raw.partition(":")
            key = key.strip().lower()
            stanza[key] = value.strip()
    return entries


def machine_entries(codename):
    apt = os.path.join(ETC, "apt")
    entries = []
    main = os.path.join(apt, "sources.list")
    if os.path.isfile(main):
        entries += one_line_entries(main)
    for path in sorted(glob.glob(os.path.join(apt, "sources.list.d", "*.list"))):
        entries += one_line_entries(path)
    for path in sorted(glob.glob(os.path.join(apt, "sources.list.d", "*.sources"))):
        entries += deb822_entries(path)
    wanted = {codename + s for s in RELEASE_SUITES}
    kept = []
    for e in entries:
        suites = [s for s in e["suites"] if s in wanted]
        if suites and e["uris"] and e["components"]:
            kept.append(dict(e, suites=suites))
    return kept


def stanza(entry):
    lines = ["Types: deb-src", "URIs: " + " ".join(entry["uris"]),
             "Suites: " + " ".join(entry["suites"]),
             "Components: " + " ".join(entry["components"])]
    if entry.get("signed-by"):
        lines.append("Signed-By: " + entry["signed-by"])
    return "\n".join(lines) + "\n"


def write_config(apt_dir, entries):
    for sub in ("sources.list.d", "state/lists/partial", "cache/archives/partial",
                "preferences.d"):
        os.makedirs(os.path.join(apt_dir, sub), exist_ok=True)
    with open(os.path.join(apt_dir, "sources.list.d", "release-src.sources"), "w",
              encoding="utf-8") as f:
        f.write("\n".join(stanza(e) for e in entries))
    status = os.path.join(apt_dir, "state", "status")
    open(status, "a").close()
    conf = os.path.join(apt_dir, "apt.conf")
    with open(conf, "w", encoding="utf-8") as f:
        f.write(f"""// Private apt configuration of this build tree; the machine's proxy and
// download settings still apply, its source lists, state and caches do not.
Dir::Etc::SourceList "{apt_dir}/sources.list";
Dir::Etc::SourceParts "{apt_dir}/sources.list.d";
Dir::Etc::Preferences "{apt_dir}/preferences";
Dir::Etc::PreferencesParts "{apt_dir}/preferences.d";
Dir::State "{apt_dir}/state";
Dir::State::Lists "{apt_dir}/state/lists";
Dir::State::status "{status}";
Dir::Cache "{apt_dir}/cache";
Dir::Cache::archives "{apt_dir}/cache/archives";
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
#clear DPkg::Post-Invoke;
""")
    return conf


def compare_versions(a, b):
    if a == b:
        return 0
    return -1 if subprocess.run(["dpkg", "--compare-versions", a, "lt", b]).returncode == 0 else 1


def problems(out):
    """apt's error and warning lines, with the indented detail under each Err: line."""
    keep, detail = [], False
    for line in out.splitlines():
        if line.startswith(("E:", "W:", "Err:")) or "not found" in line:
            keep.append(line)
            detail = line.startswith("Err:")
        elif detail and line.startswith(" "):
            keep.append(line)
        else:
            detail = False
    return "\n".join(keep or out.splitlines()[-5:]) + "\n"


def run(cmd, cwd):
    proc = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, env=dict(os.environ, LC_ALL="C.UTF-8"))
    return proc.returncode, proc.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("package")
    ap.add_argument("workdir")
    ap.add_argument("--archive", help="use this archive URI instead of the machine's")
    args = ap.parse_args()

    workdir = os.path.abspath(args.workdir)
    codename = os_codename()
    if args.archive:
        keyring = "/usr/share/keyrings/debian-archive-keyring.gpg"
        entries = [{"uris": [args.archive], "suites": [codename], "components": ["main"],
                    "signed-by": keyring}]
    else:
        entries = machine_entries(codename)
    if not entries:
        sys.exit(f"fetch_debian_source: no Debian archive for {codename} in {ETC}/apt/sources.list*")
    apt_dir = os.path.join(workdir, "apt")
    conf = write_config(apt_dir, entries)
    stamp = os.path.join(workdir, "fetched")
    if os.path.exists(stamp):
        os.remove(stamp)

    rc, out = run(["apt-get", "-c", conf, "-q", "update"], workdir)
    # apt-get update ends with 0 when an index could not be fetched; its warnings say so. (An
    # "Err:" line alone is a compression the mirror lacks, after which apt tries the next.)
    failed = ("E:", "W: Failed to fetch", "W: Some index files failed", "W: GPG error")
    if rc != 0 or any(l.startswith(failed) for l in out.splitlines()):
        sys.stderr.write(problems(out))
        sys.exit(f"fetch_debian_source: apt-get update failed for {' '.join(e['uris'][0] for e in entries)}")

    # Newest first. A mirror may lack the pool files of one suite (security updates are often
    # kept apart); the release's other versions are then tried, each as verified as the first.
    rc, out = run(["apt-cache", "-c", conf, "-q", "showsrc", "--only-source", args.package], workdir)
    versions = sorted({l.split(":", 1)[1].strip() for l in out.splitlines()
                       if l.startswith("Version:")}, key=functools.cmp_to_key(compare_versions),
                      reverse=True)
    if not versions:
        sys.stderr.write(out)
        sys.exit(f"fetch_debian_source: no source package {args.package} in {codename}")

    partial = os.path.join(workdir, "source.partial")
    failures = []
    for version in versions:
        shutil.rmtree(partial, ignore_errors=True)
        os.makedirs(partial)
        # Left to the _apt sandbox user's defaults, a download into a root-owned folder is done
        # unsandboxed with a warning; let the sandbox user write here.
        if os.geteuid() == 0:
            try:
                shutil.chown(partial, user="_apt")
            except (LookupError, OSError):
                pass
        rc, out = run(["apt-get", "-c", conf, "-q", "source", f"{args.package}={version}"],
                      partial)
        folders = [d for d in os.listdir(partial) if os.path.isdir(os.path.join(partial, d))]
        if rc == 0 and len(folders) == 1:
            break
        failures.append(f"{args.package} {version}:\n{problems(out)}")
        print(f"fetch_debian_source: {args.package} {version} not fetched, trying an older one",
              file=sys.stderr)
    else:
        sys.stderr.write("\n".join(failures))
        sys.exit(f"fetch_debian_source: apt-get source {args.package} failed")

    final = os.path.join(workdir, "source")
    shutil.rmtree(final, ignore_errors=True)
    os.rename(partial, final)
    with open(stamp, "w", encoding="utf-8") as f:
        f.write(f"{version}\n{folders[0]}\n")
    print(f"{args.package} {version}: {os.path.join(final, folders[0])}")


if __name__ == "__main__":
    main()
