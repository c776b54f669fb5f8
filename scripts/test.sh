#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: shellcheck on the scripts, the
# Windows build, the web page and the release packages, then the normal build with one ctest run over
# every label (the Windows build under Wine, the page in headless Chromium and the packages among
# them), the sanitizer build, the fuzz target and the floor's long differential run, a second release
# compared byte for byte, and one short run of each benchmark. The builds are presets of
# CMakePresets.json (ci-*: the others in folders of the build root). By default every build folder
# starts from scratch (as CI runs it); --keep reuses the build folders that can be reused (the release
# and its rebuild always start afresh). --quick is the contributor's loop instead: it installs only
# what the developer build and its unit and GL tests need, builds the dev preset (build/dev) where it
# stands and runs those two labels.
set -euo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
cd -- "$root"

keep=no
quick=no
case "${1:-}" in
"") ;;
--keep) keep=yes ;;
--quick) quick=yes ;;
*)
  echo "usage: bash scripts/test.sh [--keep | --quick]" >&2
  exit 2
  ;;
esac
if [ $# -gt 1 ]; then
  echo "usage: bash scripts/test.sh [--keep | --quick]" >&2
  exit 2
fi

jobs=$(nproc)
# The build root is removed from below, so it must be a folder that holds no sources.
# shellcheck source=scripts/build_root.sh
source scripts/build_root.sh
out=$(quorvale_build_root QUORVALE_BUILD_ROOT "${QUORVALE_BUILD_ROOT:-$root/build}") || exit 2
# The ci-* presets and the release command put their trees under it.
export QUORVALE_BUILD_ROOT=$out

# shellcheck source=scripts/packages.sh
source scripts/packages.sh

if [ "$quick" = yes ]; then
  quorvale_install_missing "${QUORVALE_DEV_PACKAGES[@]}"
  echo "== Developer build (cmake --preset dev, in build/dev) and its unit and GL tests"
  cmake --preset dev
  cmake --build --preset dev -j "$jobs"
  # One run for both labels, so the GL tests fill the time of the slow unit tests.
  ctest --preset quick -j "$jobs"
  echo "Unit and GL tests passed."
  exit 0
fi

quorvale_install_missing "${QUORVALE_TEST_PACKAGES[@]}"

fresh() {
  local folder=$out/$1
  if [ "$keep" = no ]; then
    rm -rf -- "$folder"
  fi
}

echo "== Shell scripts (shellcheck)"
mapfile -t scripts < <(find . \( -name .git -o -name build -o -name dist \) -prune -o \
  -name '*.sh' -print | sort)
shellcheck -x .ci/run
shellcheck -x "${scripts[@]}"
echo "${#scripts[@]} scripts and .ci/run clean"

echo "== Windows build (MinGW-w64, preset ci-windows)"
fresh windows
cmake --preset ci-windows
cmake --build --preset ci-windows -j "$jobs"

# The web command builds the page the browser tests run, and the test tree below is given its build.
# Debian's emscripten ships its system libraries prebuilt, so no library is compiled here (with an
# empty Emscripten cache the first build would compile them first: see docs/web.md).
echo "== Web build (Emscripten)"
fresh web-test
QUORVALE_WEB_BUILD_DIR="$out/web-test" QUORVALE_WEB_PAGE_DIR="$out/web-test/page" bash scripts/web.sh --build

# The packages players get, made by the release command from scratch before the test tree is
# configured, so that the one ctest run below also checks them (label release: hardening, dates,
# layout, the web ZIP in Chromium); the released .deb must pass lintian without even a warning.
echo "== Release packages (scripts/release.sh)"
QUORVALE_DIST_DIR="$out/dist" bash scripts/release.sh
(cd -- "$out/dist" && sha256sum --check SHA256SUMS)
lintian --fail-on error,warning "$out"/dist/*.deb

# The developer build with every test required, configured once with the Windows tree for the Wine
# tests, the web build for the browser tests and the release for the release checks: one ctest run
# over every label.
echo "== Normal build and every test (preset ci-test: unit, gl, desktop, wine, release, dist, web)"
fresh test
cmake --preset ci-test
cmake --build --preset ci-test -j "$jobs"
ctest --preset ci-test -j "$jobs"

echo "== Sanitizer build (preset ci-sanitize: address, undefined)"
fresh sanitize
cmake --preset ci-sanitize
cmake --build --preset ci-sanitize -j "$jobs"
ctest --preset ci-sanitize -j "$jobs"

echo "== Fuzz target (preset ci-fuzz: libFuzzer)"
fresh fuzz
cmake --preset ci-fuzz
cmake --build --preset ci-fuzz -j "$jobs"
bash fuzz/run.sh "$out/fuzz/fuzz/fuzz_world" "${QUORVALE_FUZZ_SECONDS:-60}" "$out/fuzz/crashes"
# The floor's differential test in its long mode: fresh random worlds from a new seed for a while.
QUORVALE_FLOOR_SECONDS=30 "$out/test/tests/engine/engine_tests" --gtest_filter='FloorRunsTest.FramesEqual*'

echo "== Reproducible release: built again from a fresh clone, compared"
bash tests/release/rebuild_compare.sh "$out/dist" "$out/rebuild"

echo "== Benchmark, once, briefly (times not judged)"
"$out/test/bench/quorvale_bench" --benchmark_min_time=0.01

# The browser build of the web step above, against the test tree's reference.
echo "== Web benchmark, once, briefly (times not judged)"
QUORVALE_WEB_PROBE="$out/web-test/tests/web/probe" QUORVALE_WEB_REFERENCE="$out/test/tests/web/web_reference" \
  QUORVALE_WEB_BENCH_FRAMES=20 QUORVALE_WEB_BENCH_RUNS=3 node tests/web/web_bench_test.mjs bench

echo "All tests passed."
