#!/usr/bin/env bash
# Runs the world fuzz target for a bounded time on a copy of the seed corpus; fails on any crash.
# Usage: run.sh TARGET [SECONDS] [KEEP_DIR]. An input that fails is kept in KEEP_DIR (default: crashes/
# next to TARGET), whose inputs from an earlier run are removed first, and its path is printed.
set -euo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
target=${1:?usage: run.sh TARGET [SECONDS] [KEEP_DIR]}
seconds=${2:-60}
keep=${3:-$(dirname -- "$target")/crashes}
# The ./ and /. keep a folder named "-" from reading as cd's previous folder.
[[ $keep == /* ]] || keep=./$keep
here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/corpus" "$work/corpus"
mkdir -p -- "$keep"
keep=$(cd -- "$keep" && pwd)
# Only the files libFuzzer writes there go: the folder may be one of the caller's.
rm -f -- "$keep"/{crash,leak,timeout,oom,slow-unit}-*
"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$keep/" "$work/corpus" 2>"$work/log" || {
  tail -40 "$work/log"
  kept=no
  for artifact in "$keep"/{crash,leak,timeout,oom,slow-unit}-*; do
    [ -e "$artifact" ] || continue
    kept=yes
    echo "input that failed, kept in $artifact (replay: $target $artifact):"
    od -c "$artifact" | head -20
  done
  [ "$kept" = yes ] || echo "the fuzz target failed without leaving an input in $keep"
  exit 1
}
rmdir -- "$keep" 2>/dev/null || true
grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/log" || true
echo "fuzz_world: no crash or broken invariant in $seconds s"
