#!/usr/bin/env bash
# Renders packaging/icons/quorvale.svg into the committed PNG icons and the Windows .ico; run it after
# changing the SVG. Usage: bash scripts/make_icons.sh [OUTPUT_FOLDER] (default: the source tree).
set -euo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-}
png_dir=${out:-$root/packaging/icons}
ico_dir=${out:-$root/packaging/windows}
svg=$root/packaging/icons/quorvale.svg
mkdir -p "$png_dir" "$ico_dir"
# 192 and 512 are the web app's own icons.
for size in 16 32 48 64 128 192 256 512; do
  rsvg-convert --width "$size" --height "$size" --format png --output "$png_dir/quorvale-$size.png" "$svg"
done
# The iPhone's home screen icon is opaque (iOS rounds its corners itself and would show the
# transparent ones black anyway).
rsvg-convert --width 180 --height 180 --background-color '#000000' --format png \
  --output "$png_dir/quorvale-180.png" "$svg"
# A maskable icon may be cut to any shape down to the circle of 80 % of its width: the picture is drawn
# at 360 of 512 px on black, so that the floor's outer corners (0.56 of its width from the centre)
# stay within that circle.
rsvg-convert --width 360 --height 360 --page-width 512 --page-height 512 --left 76 --top 76 \
  --background-color '#000000' --format png --output "$png_dir/quorvale-maskable-512.png" "$svg"
# Windows draws 16, 32 and 48 from bitmaps and 256 from the PNG itself.
icotool --create --output "$ico_dir/quorvale.ico" \
  "$png_dir/quorvale-16.png" "$png_dir/quorvale-32.png" "$png_dir/quorvale-48.png" \
  --raw="$png_dir/quorvale-256.png"
