#!/usr/bin/env bash
# Runs the world fuzz target for a bounded time on a copy of the seed corpus; fails on any crash.
set -euo pipefail
target=$1
seconds=${2:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/corpus" "$work/corpus"
mkdir "$work/artifacts"
"$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" 2>"$work/log" || {
  tail -40 "$work/log"
  for artifact in "$work"/artifacts/*; do
    [ -e "$artifact" ] && { echo "input that failed ($artifact):"; od -c "$artifact" | head -20; }
  done
  exit 1
}
grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$work/log" || true
echo "fuzz_world: no crash or broken invariant in $seconds s"
