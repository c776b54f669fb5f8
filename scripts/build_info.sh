#!/usr/bin/env bash
# Writes DIST_DIR/build-info.txt for a release scripts/release.sh has just made: the commit, the
# SOURCE_DATE_EPOCH it used and the package versions of what made the bytes, to rebuild the same bytes.
# FACTS is the release-facts.sh of its Linux build tree, which gives the version.
# Usage: SOURCE_DATE_EPOCH=... bash scripts/build_info.sh DIST_DIR FACTS
set -euo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
dist=${1:?usage: SOURCE_DATE_EPOCH=... bash scripts/build_info.sh DIST_DIR FACTS}
facts=${2:?usage: SOURCE_DATE_EPOCH=... bash scripts/build_info.sh DIST_DIR FACTS}
: "${SOURCE_DATE_EPOCH:?the release sets SOURCE_DATE_EPOCH}"
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
# The packages are listed in one order on every machine.
export LC_ALL=C.UTF-8
# Debian's terser finds its libraries there, as the web build has it.
export NODE_PATH=/usr/share/nodejs
# shellcheck source=/dev/null
source "$facts"

commit="(not a git checkout)"
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$(cd -- "$root" && pwd -P)" ]; then
  commit=$(git -C "$root" rev-parse HEAD)
  [ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] || commit="$commit (with uncommitted changes)"
fi

# What made the bytes, found from the programs the release used, since their packages' names change
# between releases (g++-12 on Debian 12, g++-14 on Debian 13): the compilers, linkers and archivers
# (Emscripten's own clang, wasm-ld, wasm-opt and node among them), the libraries the programs link
# statically or whose versions the package's Depends name, and every package scripts/release.sh
# installs (QUORVALE_RELEASE_BUILD_PACKAGES of scripts/packages.sh). Nothing is left out unsaid: a
# program from no package is written with its own version, and a program or library that cannot be
# found stops the release.
emscripten_tool() { em-config "$1" 2>/dev/null | tail -n1; }
llvm=$(emscripten_tool LLVM_ROOT)
# Debian's Emscripten calls its LLVM by versioned names (clang-14, wasm-ld-19).
suffix() { case $1 in '' | None) ;; *) echo "-$1" ;; esac; }
clang=$llvm/clang$(suffix "$(emscripten_tool CLANG_ADD_VERSION)")
wasm_ld=$llvm/wasm-ld$(suffix "$(emscripten_tool LLVM_ADD_VERSION)")
# A list in newer Emscriptens: ['/usr/bin/node'] (the program, then its options).
node=$(emscripten_tool NODE_JS)
node=${node#\[\'}
node=${node%%\'*}
programs=(c++ cc ld as x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix x86_64-w64-mingw32-ld
  x86_64-w64-mingw32-windres em++ "$clang" "$wasm_ld" "$(emscripten_tool BINARYEN_ROOT)/bin/wasm-opt"
  "$node" terser cmake cpack make dpkg-deb dpkg-shlibdeps strip file gzip python3)
libraries=("$(c++ -print-file-name=libstdc++.so)" "$(cc -print-file-name=libc.so)"
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++.a)"
  "$(x86_64-w64-mingw32-gcc-posix -print-file-name=libwinpthread.a)"
  "$(realpath "$(ldd "$(command -v cpack)" | awk '$1 ~ /^libarchive\.so/ { print $3 }')")")
packages=("${QUORVALE_RELEASE_BUILD_PACKAGES[@]}")
paths=()
commands=()
for program in "${programs[@]}"; do
  if ! path=$(command -v "$program") || ! paths+=("$(realpath "$path")"); then
    echo "build-info.txt: no program '$program' found, though the release ran it" >&2
    exit 1
  fi
  commands+=("$path")
done
for library in "${libraries[@]}"; do
  if [ ! -e "$library" ]; then
    echo "build-info.txt: no library '$library', though the release linked it" >&2
    exit 1
  fi
  # The compilers' own names for their libraries (libstdc++.so is the -dev package's link), without
  # their "..".
  paths+=("$(realpath -s "$library")")
done
mapfile -t owners < <(quorvale_packages_of_files "${paths[@]}")
program_lines=()
for index in "${!programs[@]}"; do
  # The version from the program as the build ran it: Emscripten's and LLVM's programs tell what they
  # are by the name they were called with.
  tool_version=$("${commands[$index]}" --version 2>&1 | sed -n 1p) || tool_version="(its --version failed)"
  package=${owners[$index]}
  if [ -n "$package" ]; then
    packages+=("$package")
    program_lines+=(" ${programs[$index]}: ${paths[$index]} ($package): $tool_version")
  else
    program_lines+=(" ${programs[$index]}: ${paths[$index]} (from no Debian package): $tool_version")
  fi
done
for ((index = ${#programs[@]}; index < ${#paths[@]}; index++)); do
  if [ -z "${owners[$index]}" ]; then
    echo "build-info.txt: no package holds the library ${paths[$index]}, which the release linked" >&2
    exit 1
  fi
  packages+=("${owners[$index]}")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

architecture=$(dpkg --print-architecture)
{
  echo "# How the files listed in SHA256SUMS were built: check out Source-Commit, install these package"
  echo "# versions on $(. /etc/os-release && echo "$PRETTY_NAME") ($architecture), run"
  echo "# SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH bash scripts/release.sh and compare SHA256SUMS."
  echo "Source: quorvale $QUORVALE_VERSION"
  echo "Source-Commit: $commit"
  echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
  echo "Build-Architecture: $architecture"
  echo "Build-Environment:"
  for package in "${packages[@]}"; do
    if state=$(dpkg-query -W -f='${db:Status-Abbrev}|${Version}' "$package" 2>/dev/null) && [ "${state:0:2}" = ii ]; then
      echo " $package (= ${state#*|})"
    else
      echo "build-info.txt: the package $package is not installed" >&2
      exit 1
    fi
  done
  echo "Build-Programs:"
  printf '%s\n' "${program_lines[@]}"
} >"$dist/build-info.txt"
