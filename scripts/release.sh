#!/usr/bin/env bash
# Builds the three releases from scratch into dist/ through the release-* presets: the Debian package
# (quorvale_<version>_<arch>.deb), the Windows ZIP (Quorvale-<version>-windows-x64.zip) and the browser
# game's ZIP (Quorvale-<version>-web.zip), with SHA256SUMS and build-info.txt (scripts/build_info.sh:
# the tools' package versions and the SOURCE_DATE_EPOCH used, to rebuild the same bytes). The version,
# the date and the names are the configure's (release-facts.sh in the Linux tree). Installs what is
# missing first.
# QUORVALE_DIST_DIR chooses another folder for the packages (default dist/), QUORVALE_BUILD_ROOT another
# root for the three builds, which go to its package/ (default build/, as for scripts/test.sh).
# SOURCE_DATE_EPOCH, when set, dates every file in the archives; else the last commit's time does
# (outside git, the newest changelog entry's date).
set -euo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
root=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd)
cd -- "$root"
# The three builds are removed from below their root, so it must be a folder that holds no sources.
# shellcheck source=scripts/build_root.sh
source scripts/build_root.sh
if [ -z "${QUORVALE_BUILD_ROOT:-}" ] && [ -n "${QUORVALE_PACKAGE_BUILD_ROOT:-}" ]; then
  # The name of 0.1.0 for the builds' own folder, still read for one release; the new name, which the
  # test command and the rebuild set, comes first.
  builds=$(quorvale_build_root QUORVALE_PACKAGE_BUILD_ROOT "$QUORVALE_PACKAGE_BUILD_ROOT") || exit 2
  echo "Note: QUORVALE_PACKAGE_BUILD_ROOT is now QUORVALE_BUILD_ROOT (the builds go to its package/)." >&2
else
  builds=$(quorvale_build_root QUORVALE_BUILD_ROOT "${QUORVALE_BUILD_ROOT:-$root/build}")/package || exit 2
fi
# shellcheck source=scripts/packages.sh
source scripts/packages.sh
quorvale_install_missing "${QUORVALE_RELEASE_BUILD_PACKAGES[@]}"

dist=${QUORVALE_DIST_DIR:-$root/dist}
# A relative folder named "-" would read as cd's previous folder.
[[ $dist == /* ]] || dist=./$dist
mkdir -p -- "$dist" "$builds"
dist=$(cd -- "$dist" && pwd)
builds=$(cd -- "$builds" && pwd)
jobs=$(nproc)

# The same bytes from every run: one clock, one time zone (ZIP dates are local times), one locale
# (sorting), one umask.
in_git=no
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$(cd -- "$root" && pwd -P)" ]; then
  in_git=yes
fi
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  case "$SOURCE_DATE_EPOCH" in
  '' | *[!0-9]*)
    echo "SOURCE_DATE_EPOCH must be a whole number of seconds: '$SOURCE_DATE_EPOCH'" >&2
    exit 2
    ;;
  esac
  export SOURCE_DATE_EPOCH
elif [ "$in_git" = yes ]; then
  export SOURCE_DATE_EPOCH
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export TZ=UTC LC_ALL=C.UTF-8
umask 022

# Only what this script makes is removed from the output folder.
rm -rf "$builds/linux" "$builds/windows" "$builds/web"
rm -f "$dist"/quorvale_*.deb "$dist"/Quorvale-*-windows-*.zip "$dist"/Quorvale-*-web.zip "$dist/SHA256SUMS" \
  "$dist/build-info.txt"

# No folder of this machine in any artefact: the release presets' QUORVALE_RELATIVE_FILE_NAMES makes the
# file names in the programs (assertions, debug information before stripping, which the build id
# hashes) relative to the source and build trees. dpkg-buildflags' own map of the current folder is
# left out: it comes as one word of a flags string, which a folder name with a space would split.
echo "== Linux: Release build with Debian's hardening flags, then the .deb"
# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS, so the preprocessor's flags go with the compiler's.
# Stack-clash protection is not among Debian 12's defaults on amd64; it costs nothing measurable here.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
hardening=-fstack-clash-protection
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $hardening" \
  CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS) $hardening" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake --preset release-linux -B "$builds/linux"
# The release's version, date and artefacts' names, as the configure found them. Outside git the
# newest changelog entry's date dates the archives; nothing the configure makes depends on it.
# shellcheck source=/dev/null
source "$builds/linux/release-facts.sh"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$QUORVALE_RELEASE_EPOCH}
cmake --build "$builds/linux" -j "$jobs"
(cd -- "$builds/linux" && cpack -G DEB -B "$builds/linux/packages")
cp "$builds/linux/packages/$QUORVALE_DEB" "$dist/"

echo "== Windows: Release cross-build (MinGW-w64), then the ZIP"
# MinGW's linker dates the exe's header with SOURCE_DATE_EPOCH.
cmake --preset release-windows -B "$builds/windows"
cmake --build "$builds/windows" -j "$jobs"
(cd -- "$builds/windows" && cpack -G ZIP -B "$builds/windows/packages")
cp "$builds/windows/packages/$QUORVALE_WINDOWS_ZIP" "$dist/"

echo "== Web: Release build (Emscripten) of the downloadable page, then the ZIP"
cmake --preset release-web -B "$builds/web"
cmake --build "$builds/web" -j "$jobs"
download=$builds/web/download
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
python3 scripts/zip_folder.py "$staged" "$dist/$QUORVALE_WEB_ZIP" "$SOURCE_DATE_EPOCH"

echo "== Checksums and build information"
(cd -- "$dist" && sha256sum -- "$QUORVALE_DEB" "$QUORVALE_WINDOWS_ZIP" "$QUORVALE_WEB_ZIP" >SHA256SUMS)
bash scripts/build_info.sh "$dist" "$builds/linux/release-facts.sh"

echo "== Releases in $dist:"
(cd -- "$dist" && ls -l -- "$QUORVALE_DEB" "$QUORVALE_WINDOWS_ZIP" "$QUORVALE_WEB_ZIP" && cat SHA256SUMS)
