#!/bin/sh
# Draws the application icons: a gold "C" on the ink background.
# Needs ImageMagick; run from anywhere, writes next to this script.
set -eu
cd "$(dirname "$0")"
draw() {
  size=$1
  out=$2
  radius=$((size / 6))
  convert -size "${size}x${size}" xc:none \
    -fill '#0b0f17' -draw "roundrectangle 0,0 $((size - 1)),$((size - 1)) ${radius},${radius}" \
    -fill '#d8b45a' -font DejaVu-Sans-Bold -pointsize "$((size * 3 / 4))" \
    -gravity center -annotate +0+0 'C' \
    -strip "PNG32:${out}"
}
draw 32 32x32.png
draw 128 128x128.png
draw 256 128x128@2x.png
for s in 16 24 48 64 256; do draw "$s" "tmp-$s.png"; done
convert tmp-16.png tmp-24.png 32x32.png tmp-48.png tmp-64.png tmp-256.png icon.ico
rm -f tmp-*.png
