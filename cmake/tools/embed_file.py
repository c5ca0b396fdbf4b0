#!/usr/bin/env python3
"""Writes a C++ source holding one file's bytes as brelvik::embedded::<symbol>."""
import sys


def main() -> None:
    src, out, symbol = sys.argv[1:4]
    data = open(src, "rb").read()
    lines = []
    for i in range(0, len(data), 20):
        lines.append("  " + ",".join(str(b) for b in data[i:i + 20]) + ",")
    body = "\n".join(lines) if data else "  0,"
    text = (
        "// Generated from " + src.replace("\\", "/").split("/")[-1] + "; do not edit.\n"
        "#include <cstddef>\n\n"
        "namespace brelvik::embedded {\n"
        f"extern const unsigned char {symbol}[];\n"
        f"extern const std::size_t {symbol}_size;\n"
        f"alignas(16) const unsigned char {symbol}[] = {{\n{body}\n}};\n"
        f"const std::size_t {symbol}_size = {len(data)};\n"
        "}  // namespace brelvik::embedded\n"
    )
    try:
        if open(out, encoding="utf-8").read() == text:
            return
    except OSError:
        pass
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
