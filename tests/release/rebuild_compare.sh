#!/usr/bin/env bash
# Rebuilds a release from a fresh clone in another folder, later, and compares: the same SHA256SUMS
# and build-info.txt, or a failure with diffoscope's account of what differs (when it is installed).
# The clone is of this checkout's HEAD with its uncommitted changes to tracked files applied (outside
# git, a copy of the tree), so that it holds what the first build was made from. SOURCE_DATE_EPOCH is the first build's.
# Nothing is installed: what the first build needed is there.
# Usage: rebuild_compare.sh DIST_DIR WORK_DIR   (WORK_DIR is made, and emptied first)
set -euo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
dist=${1:?usage: rebuild_compare.sh DIST_DIR WORK_DIR}
work=${2:?}
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/../.." && pwd)
for file in SHA256SUMS build-info.txt; do
  if [ ! -f "$dist/$file" ]; then
    echo "FAIL: no $dist/$file (run scripts/release.sh first)"
    exit 1
  fi
done
epoch=$(sed -n 's/^Source-Date-Epoch: //p' "$dist/build-info.txt")

rm -rf -- "$work"
# A deeper folder than the first build's, so that a path written into a file changes its length too,
# and one whose name holds a space and letters outside ASCII, so that the build is shown to work there.
clone="$work/another/Мои игры/quorvale"
if git -C "$root" rev-parse --show-toplevel >/dev/null 2>&1; then
  git clone --quiet --no-local --no-hardlinks "$root" "$clone"
  git -C "$clone" checkout --quiet --detach "$(git -C "$root" rev-parse HEAD)"
  if ! git -C "$root" diff --quiet HEAD; then
    echo "      applying the uncommitted changes of $root to the clone"
    git -C "$root" diff --binary HEAD | git -C "$clone" apply --whitespace=nowarn
  fi
else
  # A source tree without git (an unpacked source archive): the same files, without the builds.
  mkdir -p "$clone"
  tar -C "$root" --exclude=./build --exclude=./dist -cf - . | tar -C "$clone" -xf -
fi
echo "== Rebuilding the release in $clone"
(cd -- "$clone" && QUORVALE_NO_INSTALL=1 SOURCE_DATE_EPOCH=$epoch QUORVALE_DIST_DIR="$work/dist" \
  QUORVALE_BUILD_ROOT="$work/another/Мои игры/builds" bash scripts/release.sh >"$work/release.log" 2>&1) || {
  echo "FAIL: the rebuild failed:"
  tail -n 40 "$work/release.log"
  exit 1
}

echo "First build ($dist):"
sed 's/^/      /' "$dist/SHA256SUMS"
echo "Rebuild ($work/dist):"
sed 's/^/      /' "$work/dist/SHA256SUMS"
status=0
if cmp -s "$dist/SHA256SUMS" "$work/dist/SHA256SUMS"; then
  echo "ok    the same SHA256SUMS: all three artefacts are byte for byte the same"
else
  echo "FAIL  the artefacts differ"
  status=1
  while read -r _ name; do
    if ! cmp -s "$dist/$name" "$work/dist/$name"; then
      if command -v diffoscope >/dev/null; then
        diffoscope --text "$work/$name.diffoscope.txt" "$dist/$name" "$work/dist/$name" >/dev/null 2>&1 || true
        echo "      $name differs; diffoscope (first lines, all in $work/$name.diffoscope.txt):"
        head -n 40 "$work/$name.diffoscope.txt" | sed 's/^/      /'
      else
        echo "      $name differs (install diffoscope-minimal to see how)"
      fi
    fi
  done <"$dist/SHA256SUMS"
fi
if cmp -s "$dist/build-info.txt" "$work/dist/build-info.txt"; then
  echo "ok    the same build-info.txt"
else
  echo "FAIL  build-info.txt differs:"
  diff "$dist/build-info.txt" "$work/dist/build-info.txt" | sed 's/^/      /'
  status=1
fi
exit $status
