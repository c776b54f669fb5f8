#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: shellcheck on the scripts, the
# normal build, the Windows build under Wine, the sanitizer build, the fuzz target and one short
# benchmark run. By default every build folder starts from scratch (as CI runs it); --keep reuses them
# for a quick local loop.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

keep=no
case "${1:-}" in
"") ;;
--keep) keep=yes ;;
*)
  echo "usage: bash scripts/test.sh [--keep]" >&2
  exit 2
  ;;
esac

# shellcheck source=scripts/packages.sh
source scripts/packages.sh
quorvale_install_missing "${QUORVALE_TEST_PACKAGES[@]}"

jobs=$(nproc)
out=${QUORVALE_BUILD_ROOT:-$root/build}
# The build root is removed from below, so it must be an absolute folder of its own, never / or $HOME.
case "$out" in
/*) ;;
*)
  echo "QUORVALE_BUILD_ROOT must be an absolute path: '$out'" >&2
  exit 2
  ;;
esac
out=$(realpath -m "$out")
if [ "$out" = / ] || [ "$out" = "$(realpath -m "${HOME:-/}")" ] || [ "$out" = "$(dirname "$root")" ]; then
  echo "refusing to use '$out' as the build root" >&2
  exit 2
fi

fresh() {
  local folder=$out/$1
  if [ "$keep" = no ]; then
    rm -rf -- "$folder"
  fi
}

echo "== Shell scripts (shellcheck)"
mapfile -t scripts < <(find . \( -name .git -o -name build -o -name dist -o -name node_modules \) -prune -o \
  -name '*.sh' -print | sort)
shellcheck -x .ci/run
shellcheck -x "${scripts[@]}"
echo "${#scripts[@]} scripts and .ci/run clean"

echo "== Windows build (MinGW-w64)"
fresh windows
cmake -S . -B "$out/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release
cmake --build "$out/windows" -j "$jobs"

echo "== Normal build and every test"
fresh test
cmake -S . -B "$out/test" -DQUORVALE_WINDOWS_BUILD_DIR="$out/windows"
cmake --build "$out/test" -j "$jobs"
ctest --test-dir "$out/test" --output-on-failure -j "$jobs"

echo "== Sanitizer build (address, undefined)"
fresh sanitize
cmake -S . -B "$out/sanitize" -DQUORVALE_SANITIZE=ON -DQUORVALE_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug
cmake --build "$out/sanitize" -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$out/sanitize" --output-on-failure -j "$jobs" -LE 'wine|desktop'

echo "== Fuzz target (libFuzzer)"
fresh fuzz
CC=clang CXX=clang++ cmake -S . -B "$out/fuzz" -DQUORVALE_FUZZ=ON -DQUORVALE_TESTS=OFF -DQUORVALE_BENCHMARKS=OFF
cmake --build "$out/fuzz" -j "$jobs" --target fuzz_world
bash fuzz/run.sh "$out/fuzz/fuzz/fuzz_world" "${QUORVALE_FUZZ_SECONDS:-60}"

echo "== Benchmark, once, briefly (times not judged)"
"$out/test/bench/quorvale_bench" --benchmark_min_time=0.01

echo "All tests passed."
