# Installs the given Debian packages that are missing, after one apt-get update; sourced by the scripts.
# shellcheck shell=bash disable=SC2034

# The Debian names asked for on a system without dpkg-query and apt-get, where nothing can tell what is
# missing: a build that then fails to configure names them (quorvale_build_failed).
quorvale_unchecked_packages=()

# Root installs; a user installs through sudo when sudo can be used without a password or asks for it
# on a terminal. Otherwise nothing is tried (an install failing half-way helps no one): one message
# names what is missing and the command to run as root, and the function returns 1. With
# QUORVALE_NO_INSTALL=1 nothing is installed either, and a missing package ends the same way.
quorvale_install_missing() {
  if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    quorvale_unchecked_packages=("$@")
    echo "Note: no dpkg-query or apt-get here, so nothing tells which packages are missing. The build needs" \
      "these Debian packages; install their equivalents: $*" >&2
    return 0
  fi
  local absent=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      absent+=("$package")
    fi
  done
  [ ${#absent[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "${QUORVALE_NO_INSTALL:-}" = 1 ]; then
    quorvale_missing_message "${absent[@]}"
    return 1
  elif [ "$(id -u)" -ne 0 ]; then
    # sudo -v asks for the password on the terminal when it needs one; it fails without a terminal,
    # for a user not in the sudoers file, or after a wrong password, all before anything is installed.
    if command -v sudo >/dev/null 2>&1 &&
      { sudo -n true 2>/dev/null || { (: </dev/tty) 2>/dev/null && sudo -v; }; }; then
      sudo=(sudo)
    else
      quorvale_missing_message "${absent[@]}"
      return 1
    fi
  fi
  echo "Installing: ${absent[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${absent[@]}"
}

# The one message for packages that are not installed and will not be here.
quorvale_missing_message() {
  echo "Missing Debian packages: $*" >&2
  echo "Install them as root, then run this again:" >&2
  echo "  apt-get update && apt-get install --no-install-recommends $*" >&2
}

# Ends a script whose build failed to configure: where the packages could not be checked, the likely
# cause is one of them, so they are named again.
quorvale_build_failed() {
  if [ ${#quorvale_unchecked_packages[@]} -gt 0 ]; then
    echo "The build failed to configure; it needs the equivalents of these Debian packages:" \
      "${quorvale_unchecked_packages[*]}" >&2
    echo "On Debian, as root: apt-get install --no-install-recommends ${quorvale_unchecked_packages[*]}" >&2
  fi
  exit 1
}

# The Debian package that holds a command's program (following links and alternatives), or nothing
# with status 1 when the program is not from a package. The compilers' package names change between
# releases (g++-12, g++-14), so the release records find them from the programs themselves.
quorvale_package_of() {
  local program path
  program=$(command -v "$1") || return 1
  path=$(realpath "$program") || return 1
  quorvale_package_of_file "$path"
}

# The package holding a file.
quorvale_package_of_file() {
  local owner
  owner=$(quorvale_packages_of_files "$1")
  [ -n "$owner" ] || return 1
  echo "$owner"
}

# The packages holding files, one line a file in their order (an empty line for a file from no
# package), from one dpkg-query: each call reads the whole package database. A merged /usr may list a
# file under /bin or /lib.
quorvale_packages_of_files() {
  [ $# -gt 0 ] || return 0
  local line package path
  local -A holder=()
  # Lines "package[:arch][, another]: path".
  while IFS= read -r line; do
    package=${line%%: *}
    package=${package%%,*}
    holder[${line#*: }]=${package%%:*}
  done < <(dpkg-query -S "$@" "${@#/usr}" 2>/dev/null | grep -v '^diversion')
  for path in "$@"; do
    echo "${holder[$path]:-${holder[${path#/usr}]:-}}"
  done
}

# The build tools every build here runs.
QUORVALE_BUILD_TOOLS=(cmake make)

# What building and running the Linux game needs. The game's build configures the whole tree, so the
# tools' libraries are here too (libpng-dev for the replay tool's PNG frames).
QUORVALE_GAME_PACKAGES=("${QUORVALE_BUILD_TOOLS[@]}" build-essential pkg-config libgl-dev libopengl-dev libgl1-mesa-dri libegl-dev libegl-mesa0 libsdl2-dev
  libpng-dev)

# What a contributor's developer build and its unit and GL tests need (scripts/test.sh --quick): the
# game's packages (whose Mesa the GL tests draw with, through EGL), GoogleTest, and the other libraries
# the tests and the benchmark link with, since the unit test of a configure without them
# (configure_without_libraries) first sees every one of them found. No X server, Wine or browser.
QUORVALE_DEV_PACKAGES=("${QUORVALE_GAME_PACKAGES[@]}" libgtest-dev libbenchmark-dev libx11-dev libxfixes-dev)

# What building and serving the browser game needs: Emscripten (with the JavaScript parser its emcc
# runs under node) and Python for emcc itself; terser minifies page.js; node serves the page.
QUORVALE_WEB_PACKAGES=("${QUORVALE_BUILD_TOOLS[@]}" emscripten node-acorn python3 nodejs terser)

# What scripts/release.sh needs on top of the game's and the web's packages: the Windows cross
# toolchain, and `file`, with which CPack's Debian generator finds the programs to hand to dpkg-shlibdeps.
QUORVALE_RELEASE_PACKAGES=(g++-mingw-w64-x86-64-posix file)

# What scripts/release.sh installs, and what build-info.txt records the versions of (scripts/build_info.sh,
# beside the packages holding the programs and libraries the release runs and links): the game's, the
# release's and the web's packages, and the ones they bring whose names are the same in every Debian
# release: the linkers and the C library, the MinGW runtime and headers, Emscripten's optimiser, the
# libraries the .deb's Depends name, the packaging tools and the data CMake and CPack read.
QUORVALE_RELEASE_BUILD_PACKAGES=("${QUORVALE_GAME_PACKAGES[@]}" "${QUORVALE_RELEASE_PACKAGES[@]}"
  "${QUORVALE_WEB_PACKAGES[@]}" binutils libc6-dev gcc-mingw-w64-base mingw-w64-common mingw-w64-x86-64-dev
  binaryen node-terser libsdl2-2.0-0 libgl1 libopengl0 dpkg dpkg-dev cmake-data gzip zlib1g coreutils)

# What the release checks need: the validators for the desktop entry, the metainfo, the package and
# the man page, the tools that render the icons and read the exe's resources back, and hardening-check
# (devscripts) for the released game.
QUORVALE_RELEASE_CHECK_PACKAGES=(lintian desktop-file-utils appstream man-db librsvg2-bin icoutils devscripts)

# What the whole test run needs on top: test libraries, the fuzzer, the headless GL and PNG tools,
# the X server, a window manager and a terminal to take the focus, the key driver, the release tools
# (the Windows cross toolchain among them) with Wine, and the web build with Chromium for the browser tests
# (node drives it over the DevTools protocol itself: no npm package).
QUORVALE_TEST_PACKAGES=("${QUORVALE_GAME_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
  xvfb xauth openbox xterm xdotool x11-utils libx11-dev libxfixes-dev shellcheck
  "${QUORVALE_RELEASE_PACKAGES[@]}" "${QUORVALE_RELEASE_CHECK_PACKAGES[@]}" wine wine64
  "${QUORVALE_WEB_PACKAGES[@]}" chromium firefox-esr)
