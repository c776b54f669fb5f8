#!/usr/bin/env bash
# Builds the three releases from scratch into dist/: the Debian package (quorvale_<version>_<arch>.deb),
# the Windows ZIP (Quorvale-<version>-windows-x64.zip) and the browser game's ZIP
# (Quorvale-<version>-web.zip), with SHA256SUMS and build-info.txt (the tools' package versions and the
# SOURCE_DATE_EPOCH used, to rebuild the same bytes). Installs what is missing first.
# QUORVALE_DIST_DIR and QUORVALE_PACKAGE_BUILD_ROOT choose other folders for the packages and the three
# builds (default dist/ and build/package/). SOURCE_DATE_EPOCH, when set, dates every file in the
# archives; else the last commit's time does (outside git, the newest changelog entry's date).
set -euo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
cd -- "$root"
# The three builds are removed from below their root, so it must be a folder that holds no sources.
# shellcheck source=scripts/build_root.sh
source scripts/build_root.sh
quorvale_build_root QUORVALE_PACKAGE_BUILD_ROOT "${QUORVALE_PACKAGE_BUILD_ROOT:-$root/build/package}" >/dev/null || exit 2
# shellcheck source=scripts/packages.sh
source scripts/packages.sh
quorvale_install_missing "${QUORVALE_GAME_PACKAGES[@]}" "${QUORVALE_RELEASE_PACKAGES[@]}" "${QUORVALE_WEB_PACKAGES[@]}"

dist=${QUORVALE_DIST_DIR:-$root/dist}
builds=${QUORVALE_PACKAGE_BUILD_ROOT:-$root/build/package}
# A relative folder named "-" would read as cd's previous folder.
[[ $dist == /* ]] || dist=./$dist
mkdir -p -- "$dist" "$builds"
dist=$(cd -- "$dist" && pwd)
builds=$(cd -- "$builds" && pwd)
jobs=$(nproc)
version=$(sed -n 's/^project(Quorvale VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)

# The same bytes from every run: one clock, one time zone (ZIP dates are local times), one locale
# (sorting), one umask.
in_git=no
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$(cd -- "$root" && pwd -P)" ]; then
  in_git=yes
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ "$in_git" = yes ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' packaging/linux/changelog | head -n1)" +%s)
  fi
fi
case "$SOURCE_DATE_EPOCH" in
'' | *[!0-9]*)
  echo "SOURCE_DATE_EPOCH must be a whole number of seconds: '$SOURCE_DATE_EPOCH'" >&2
  exit 2
  ;;
esac
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022

# Only what this script makes is removed from the output folder.
rm -rf "$builds/linux" "$builds/windows" "$builds/web"
rm -f "$dist"/quorvale_*.deb "$dist"/Quorvale-*-windows-*.zip "$dist"/Quorvale-*-web.zip "$dist/SHA256SUMS" \
  "$dist/build-info.txt"

# No folder of this machine in any artefact: QUORVALE_RELATIVE_FILE_NAMES makes the file names in the
# programs (assertions, debug information before stripping, which the build id hashes) relative to the
# source and build trees. dpkg-buildflags' own map of the current folder is left out: it comes as one
# word of a flags string, which a folder name with a space would split.
relative=-DQUORVALE_RELATIVE_FILE_NAMES=ON

echo "== Linux: Release build with Debian's hardening flags, then the .deb"
# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS, so the preprocessor's flags go with the compiler's.
# Stack-clash protection is not among Debian 12's defaults on amd64; it costs nothing measurable here.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
hardening=-fstack-clash-protection
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $hardening" \
  CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS) $hardening" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$builds/linux" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUORVALE_TESTS=OFF -DQUORVALE_BENCHMARKS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$relative"
cmake --build "$builds/linux" -j "$jobs"
(cd -- "$builds/linux" && cpack -G DEB -B "$builds/linux/packages")
cp "$builds/linux/packages/"*.deb "$dist/"

echo "== Windows: Release cross-build (MinGW-w64), then the ZIP"
# MinGW's linker dates the exe's header with SOURCE_DATE_EPOCH.
cmake -S . -B "$builds/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF -DQUORVALE_BENCHMARKS=OFF "$relative"
cmake --build "$builds/windows" -j "$jobs"
(cd -- "$builds/windows" && cpack -G ZIP -B "$builds/windows/packages")
cp "$builds/windows/packages/"*.zip "$dist/"

echo "== Web: Release build (Emscripten) of the downloadable page, then the ZIP"
# As scripts/web.sh runs emcc: Debian's JavaScript parser, the system's Python.
export NODE_PATH=/usr/share/nodejs EMSDK_PYTHON=/usr/bin/python3
download=$builds/web/download
emcmake cmake -S . -B "$builds/web" -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF -DQUORVALE_BENCHMARKS=OFF "$relative" \
  -DQUORVALE_WEB_PAGE_DIR="$builds/web/page" -DQUORVALE_WEB_DOWNLOAD_DIR="$download"
cmake --build "$builds/web" -j "$jobs"
if [ ! -f "$download/index.html" ]; then
  echo "The web build made no downloadable page (no $download/index.html)." >&2
  exit 1
fi
# The page's files as they are (every one, whatever its name), how to play and the licence; no
# setup.txt: the page has the defaults built in and its form changes them.
staged=$builds/web/zip
mkdir -p "$staged"
cp -R "$download/." "$staged/"
cp packaging/web/HOWTOPLAY.txt "$staged/HOWTOPLAY.txt"
cp LICENSE "$staged/LICENSE.txt"
rm -f "$staged/setup.txt"
python3 scripts/zip_folder.py "$staged" "$dist/Quorvale-$version-web.zip" "$SOURCE_DATE_EPOCH"

echo "== Checksums and build information"
(cd -- "$dist" && sha256sum -- quorvale_*.deb Quorvale-*-windows-*.zip Quorvale-*-web.zip >SHA256SUMS)
commit="(not a git checkout)"
if [ "$in_git" = yes ]; then
  commit=$(git -C "$root" rev-parse HEAD)
  [ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] || commit="$commit (with uncommitted changes)"
fi
# What made the bytes, found from the programs this run used, since their packages' names change
# between releases (g++-12 on Debian 12, g++-14 on Debian 13): the compilers, linkers and archivers
# (Emscripten's own clang, wasm-ld, wasm-opt and node among them), the libraries the programs link
# statically or whose versions the package's Depends name, and the packages named the same in every
# release. Nothing is left out unsaid: a program from no package is written with its own version, and
# a program or library that cannot be found stops the release.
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
  "$node" cmake cpack make dpkg-deb dpkg-shlibdeps strip file gzip python3)
libraries=("$(c++ -print-file-name=libstdc++.so)" "$(cc -print-file-name=libc.so)"
  "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++.a)"
  "$(x86_64-w64-mingw32-gcc-posix -print-file-name=libwinpthread.a)"
  "$(realpath "$(ldd "$(command -v cpack)" | awk '$1 ~ /^libarchive\.so/ { print $3 }')")")
packages=(build-essential binutils libc6-dev gcc-mingw-w64-base mingw-w64-common mingw-w64-x86-64-dev
  emscripten binaryen nodejs node-acorn libsdl2-dev libsdl2-2.0-0 libgl-dev libgl1 libopengl-dev libopengl0
  libegl-dev libpng-dev dpkg dpkg-dev cmake cmake-data make file gzip python3 zlib1g coreutils)
# Every file's package from one dpkg-query, which reads the whole package database on each call.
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
# Lines "package[:arch][, another]: path"; a merged /usr may list a file under /bin or /lib.
declare -A owner
while IFS= read -r line; do
  package=${line%%: *}
  package=${package%%,*}
  owner[${line#*: }]=${package%%:*}
done < <(dpkg-query -S "${paths[@]}" "${paths[@]#/usr}" 2>/dev/null | grep -v '^diversion')
owner_of() { echo "${owner[$1]:-${owner[${1#/usr}]:-}}"; }
program_lines=()
for index in "${!programs[@]}"; do
  path=${paths[$index]}
  # The version from the program as the build ran it: Emscripten's and LLVM's programs tell what they
  # are by the name they were called with.
  tool_version=$("${commands[$index]}" --version 2>&1 | sed -n 1p) || tool_version="(its --version failed)"
  package=$(owner_of "$path")
  if [ -n "$package" ]; then
    packages+=("$package")
    program_lines+=(" ${programs[$index]}: $path ($package): $tool_version")
  else
    program_lines+=(" ${programs[$index]}: $path (from no Debian package): $tool_version")
  fi
done
for path in "${paths[@]:${#programs[@]}}"; do
  package=$(owner_of "$path")
  if [ -z "$package" ]; then
    echo "build-info.txt: no package holds the library $path, which the release linked" >&2
    exit 1
  fi
  packages+=("$package")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
{
  echo "# How the files listed in SHA256SUMS were built: check out Source-Commit, install these package"
  echo "# versions on $(. /etc/os-release && echo "$PRETTY_NAME") ($(dpkg --print-architecture)), run"
  echo "# SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH bash scripts/release.sh and compare SHA256SUMS."
  echo "Source: quorvale $version"
  echo "Source-Commit: $commit"
  echo "Source-Date-Epoch: $SOURCE_DATE_EPOCH"
  echo "Build-Architecture: $(dpkg --print-architecture)"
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

echo "== Releases in $dist:"
(cd -- "$dist" && ls -l -- *.deb *.zip && cat SHA256SUMS)
