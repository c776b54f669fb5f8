#!/usr/bin/env bash
# Renders packaging/icons/quorvale.svg into the committed PNG icons and the Windows .ico; run it after
# changing the SVG. Usage: bash scripts/make_icons.sh [OUTPUT_FOLDER] (default: the source tree).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-}
png_dir=${out:-$root/packaging/icons}
ico_dir=${out:-$root/packaging/windows}
mkdir -p "$png_dir" "$ico_dir"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" --format png \
    --output "$png_dir/quorvale-$size.png" "$root/packaging/icons/quorvale.svg"
done
# Windows draws 16, 32 and 48 from bitmaps and 256 from the PNG itself.
icotool --create --output "$ico_dir/quorvale.ico" \
  "$png_dir/quorvale-16.png" "$png_dir/quorvale-32.png" "$png_dir/quorvale-48.png" \
  --raw="$png_dir/quorvale-256.png"
