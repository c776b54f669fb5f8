#!/usr/bin/env bash
# Builds both releases from scratch into dist/: the Debian package (quorvale_<version>_<arch>.deb)
# and the Windows ZIP (Quorvale-<version>-windows-x64.zip), with their SHA256SUMS.
# Installs what is missing first. QUORVALE_DIST_DIR and QUORVALE_PACKAGE_BUILD_ROOT choose other
# folders for the packages and the two builds (default dist/ and build/package/).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# shellcheck source=scripts/packages.sh
source scripts/packages.sh
quorvale_install_missing "${QUORVALE_GAME_PACKAGES[@]}" "${QUORVALE_RELEASE_PACKAGES[@]}"

dist=${QUORVALE_DIST_DIR:-$root/dist}
builds=${QUORVALE_PACKAGE_BUILD_ROOT:-$root/build/package}
jobs=$(nproc)
# Only what this script makes is removed from the output folder.
rm -rf "$builds/linux" "$builds/windows"
mkdir -p "$dist"
rm -f "$dist"/quorvale_*.deb "$dist"/Quorvale-*-windows-*.zip "$dist/SHA256SUMS"

echo "== Linux: Release build with Debian's hardening flags, then the .deb"
# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS, so the preprocessor's flags go with the compiler's.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$builds/linux" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DQUORVALE_TESTS=OFF -DQUORVALE_BENCHMARKS=OFF
cmake --build "$builds/linux" -j "$jobs"
(cd "$builds/linux" && cpack -G DEB -B "$builds/linux/packages")
cp "$builds/linux/packages/"*.deb "$dist/"

echo "== Windows: Release cross-build (MinGW-w64), then the ZIP"
cmake -S . -B "$builds/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF -DQUORVALE_BENCHMARKS=OFF
cmake --build "$builds/windows" -j "$jobs"
(cd "$builds/windows" && cpack -G ZIP -B "$builds/windows/packages")
cp "$builds/windows/packages/"*.zip "$dist/"

(cd "$dist" && sha256sum -- *.deb *.zip >SHA256SUMS)
echo "== Releases in $dist:"
(cd "$dist" && ls -l -- *.deb *.zip && cat SHA256SUMS)
