#!/usr/bin/env bash
# Renders the PNG set and the .ico from the SVG sources. The results are committed, so the build
# never needs these tools (scripts/packages/icons.txt lists them).
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert -w 16 -h 16 brelvik-print-small.svg -o 16x16.png
for s in 24 32 48 64 128 256; do
  rsvg-convert -w "$s" -h "$s" brelvik-print.svg -o "${s}x${s}.png"
done
cp 256x256.png 128x128@2x.png
# Every image of the .ico is stored as PNG.
icotool -c -o icon.ico -r 16x16.png -r 24x24.png -r 32x32.png -r 48x48.png -r 64x64.png -r 256x256.png
