# Installs the given Debian packages that are missing, after one apt-get update; sourced by the scripts.
# shellcheck shell=bash disable=SC2034
quorvale_install_missing() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # QUORVALE_NO_INSTALL=1 (the tests set it): nothing is installed; what is missing is named.
  if [ "${QUORVALE_NO_INSTALL:-}" = 1 ]; then
    echo "Missing Debian packages: ${missing[*]}; install them with: sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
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
# runs under node) and Python for emcc itself; node serves the page.
QUORVALE_WEB_PACKAGES=("${QUORVALE_BUILD_TOOLS[@]}" emscripten node-acorn python3 nodejs)

# What scripts/release.sh needs on top of the game's and the web's packages: the Windows cross
# toolchain, and `file`, with which CPack's Debian generator finds the programs to hand to dpkg-shlibdeps.
QUORVALE_RELEASE_PACKAGES=(g++-mingw-w64-x86-64-posix file)

# What the release checks need: the validators for the desktop entry, the metainfo, the package and
# the man page, the tools that render the icons and read the exe's resources back, and hardening-check
# (devscripts) for the released game.
QUORVALE_RELEASE_CHECK_PACKAGES=(lintian desktop-file-utils appstream man-db librsvg2-bin icoutils devscripts)

# What the whole test run needs on top: test libraries, the fuzzer, the headless GL and PNG tools,
# the X server, a window manager and a terminal to take the focus, the key driver, the release tools
# (the Windows cross toolchain among them) with Wine, and the web build with Chromium for the browser tests
# (node drives it over the DevTools protocol itself: no npm package).
QUORVALE_TEST_PACKAGES=("${QUORVALE_GAME_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  xvfb xauth openbox xterm xdotool x11-utils libx11-dev libxfixes-dev shellcheck
  "${QUORVALE_RELEASE_PACKAGES[@]}" "${QUORVALE_RELEASE_CHECK_PACKAGES[@]}" wine wine64
  "${QUORVALE_WEB_PACKAGES[@]}" chromium firefox-esr)
