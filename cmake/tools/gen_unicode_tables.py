#!/usr/bin/env python3
"""Writes the White_Space ranges and the full upper-case mapping as C++ tables.

Input: the Unicode Character Database folder (UnicodeData.txt, SpecialCasing.txt, PropList.txt).
The full mapping is the unconditional one: SpecialCasing entries with a condition list are left out,
everything else falls back to the simple mapping of UnicodeData.txt.
"""
import sys
from pathlib import Path


def main() -> int:
    ucd, out = Path(sys.argv[1]), Path(sys.argv[2])
    upper = {}
    for line in (ucd / "UnicodeData.txt").read_text().splitlines():
        f = line.split(";")
        if f[12]:
            upper[int(f[0], 16)] = [int(f[12], 16)]
    for line in (ucd / "SpecialCasing.txt").read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        f = [x.strip() for x in line.split(";")]
        if len(f) > 4 and f[4]:
            continue  # conditional (locale or context) mappings are not part of the default
        cp = int(f[0], 16)
        mapped = [int(x, 16) for x in f[3].split()]
        if mapped != [cp]:
            upper[cp] = mapped
        else:
            upper.pop(cp, None)
    spaces = []
    for line in (ucd / "PropList.txt").read_text().splitlines():
        body = line.split("#", 1)[0].strip()
        if not body:
            continue
        rng, prop = [x.strip() for x in body.split(";")]
        if prop != "White_Space":
            continue
        lo, _, hi = rng.partition("..")
        spaces.append((int(lo, 16), int(hi or lo, 16)))
    spaces.sort()
    version = (ucd / "PropList.txt").read_text().splitlines()[0].lstrip("# ").strip()
    rows = []
    for cp in sorted(upper):
        m = upper[cp] + [0] * (3 - len(upper[cp]))
        rows.append(f"    {{0x{cp:X}, {{0x{m[0]:X}, 0x{m[1]:X}, 0x{m[2]:X}}}}},")
    text = [
        f"// Generated from {version} and its companions; do not edit.",
        "struct WhiteSpaceRange { char32_t first; char32_t last; };",
        "inline constexpr WhiteSpaceRange kWhiteSpace[] = {",
        *[f"    {{0x{a:X}, 0x{b:X}}}," for a, b in spaces],
        "};",
        "struct UpperMapping { char32_t from; char32_t to[3]; };",
        "inline constexpr UpperMapping kUpper[] = {",
        *rows,
        "};",
        "",
    ]
    out.parent.mkdir(parents=True, exist_ok=True)
    new = "\n".join(text)
    if not out.exists() or out.read_text() != new:
        out.write_text(new)
    return 0


if __name__ == "__main__":
    sys.exit(main())
