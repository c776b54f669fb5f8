#!/usr/bin/env bash
# Checks the folder scripts/release.sh made: SHA256SUMS over exactly the three artefacts, build-info.txt,
# every date inside them SOURCE_DATE_EPOCH, the web ZIP's layout, the hardening of the Linux game (with
# its compile commands) and of the Windows exe, the metainfo's pedantic validation, and that no folder
# of the build machine is written into any file. The artefacts' names are those the configure of
# BUILD_DIR (a tree of the same sources) wrote.
# Usage: check_dist.sh DIST_DIR RELEASE_BUILDS SOURCE_DIR BUILD_DIR   (RELEASE_BUILDS: the package/ of its build root)
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
dist=${1:?usage: check_dist.sh DIST_DIR RELEASE_BUILDS SOURCE_DIR BUILD_DIR}
builds=${2:?}
source_dir=${3:?}
facts_tree=${4:?}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
# shellcheck source=tests/release/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/checks.sh"
check_begin dist
checks_facts "$facts_tree"

deb=$QUORVALE_DEB
windows=$QUORVALE_WINDOWS_ZIP
web=$QUORVALE_WEB_ZIP
for file in "$deb" "$windows" "$web" SHA256SUMS build-info.txt; do
  if [ ! -f "$dist/$file" ]; then
    echo "FAIL: no $file in $dist (run scripts/release.sh)"
    exit 1
  fi
done

# --- Checksums and build information
if [ "$(awk '{ print $2 }' "$dist/SHA256SUMS" | sort | tr '\n' ' ')" = "$(printf '%s\n' "$deb" "$windows" "$web" | sort | tr '\n' ' ')" ] &&
  (cd -- "$dist" && sha256sum --check --quiet SHA256SUMS); then
  pass "SHA256SUMS: the three artefacts, and they match"
else
  fail "SHA256SUMS does not hold exactly $deb, $windows and $web, or does not match: $(cat "$dist/SHA256SUMS")"
fi
epoch=$(sed -n 's/^Source-Date-Epoch: \([0-9][0-9]*\)$/\1/p' "$dist/build-info.txt")
# The compilers are named as this machine has them (g++-12 on Debian 12, g++-14 on Debian 13), each
# with its package's version and the program's own version line.
# shellcheck source=scripts/packages.sh
source "$source_dir/scripts/packages.sh"
lacks=""
compilers=()
for program in c++ x86_64-w64-mingw32-g++-posix em++; do
  if package=$(quorvale_package_of "$program"); then
    compilers+=("$package")
  else
    lacks="$lacks $program"
  fi
done
for package in "${compilers[@]}" gcc-mingw-w64-x86-64-posix binutils binutils-mingw-w64-x86-64 emscripten libsdl2-dev \
  dpkg cmake python3; do
  grep -qF -- " $package (= " "$dist/build-info.txt" || lacks="$lacks $package"
done
for program in c++ x86_64-w64-mingw32-g++-posix em++; do
  grep -q -- "^ $program: /.*: .*[0-9]" "$dist/build-info.txt" || lacks="$lacks $program's version"
done
grep -qx "Source: quorvale $QUORVALE_VERSION" "$dist/build-info.txt" || lacks="$lacks the source's version $QUORVALE_VERSION"
if [ -n "$epoch" ] && [ -z "$lacks" ] && grep -q '^Source-Commit: ' "$dist/build-info.txt"; then
  pass "build-info.txt: quorvale $QUORVALE_VERSION, SOURCE_DATE_EPOCH $epoch, the commit, the tools' package versions (${compilers[*]})"
else
  fail "build-info.txt lacks the epoch ('$epoch'), the commit or the versions of:$lacks"
  epoch=${epoch:-0}
fi

# --- Every date inside is SOURCE_DATE_EPOCH
dpkg-deb --fsys-tarfile "$dist/$deb" | tar -tv --full-time -f - | awk '{ print $4 "T" $5 }' | sort -u >"$tmp/deb-dates.txt"
dpkg-deb --ctrl-tarfile "$dist/$deb" | tar -tv --full-time -f - | awk '{ print $4 "T" $5 }' | sort -u >>"$tmp/deb-dates.txt"
expected=$(TZ=UTC date -d "@$epoch" +%Y-%m-%dT%H:%M:%S)
if [ "$(sort -u "$tmp/deb-dates.txt")" = "$expected" ]; then
  pass "the .deb's files are all dated $expected"
else
  fail "the .deb's files are dated $(sort -u "$tmp/deb-dates.txt" | tr '\n' ' '), not only $expected"
fi
# ZIP dates are calendar times in steps of two seconds.
zip_dates() {
  python3 -c 'import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist(): print("%04d-%02d-%02dT%02d:%02d:%02d" % i.date_time)' "$1" | sort -u
}
even=$(TZ=UTC date -d "@$((epoch / 2 * 2))" +%Y-%m-%dT%H:%M:%S)
for archive in "$windows" "$web"; do
  dates=$(zip_dates "$dist/$archive")
  if [ "$dates" = "$even" ]; then
    pass "$archive: every entry dated $even"
  else
    fail "$archive: entries dated $(tr '\n' ' ' <<<"$dates"), not only $even"
  fi
done

# --- The web ZIP: the page at the top, how to play and the licence, no settings file
mkdir -p "$tmp/web" "$tmp/windows" "$tmp/deb"
python3 -m zipfile -e "$dist/$web" "$tmp/web"
python3 -c 'import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, oct(i.external_attr >> 16))' "$dist/$web" >"$tmp/web-list.txt"
entries=$(awk '{ print $1 }' "$tmp/web-list.txt")
app_missing=""
for name in manifest.webmanifest service-worker.js quorvale-32.png quorvale-180.png quorvale-192.png quorvale-512.png \
  quorvale-maskable-512.png; do
  [ -f "$tmp/web/$name" ] || app_missing="$app_missing $name"
done
[ -z "$app_missing" ] || fail "$web lacks the web app's$app_missing"
if [ -f "$tmp/web/index.html" ] && [ -f "$tmp/web/quorvale.js" ] && [ -f "$tmp/web/HOWTOPLAY.txt" ] &&
  cmp -s "$tmp/web/LICENSE.txt" "$source_dir/LICENSE" && [ ! -e "$tmp/web/setup.txt" ]; then
  pass "$web: index.html and quorvale.js at the top, HOWTOPLAY.txt, LICENSE.txt, no setup.txt"
else
  fail "$web holds: $(tr '\n' ' ' <<<"$entries")"
fi
if [ "$entries" = "$(LC_ALL=C sort <<<"$entries")" ] && ! grep -qv ' 0o100644$' "$tmp/web-list.txt"; then
  pass "$web: entries in name order, every one a file with mode 0644"
else
  fail "$web: entries out of order or with other modes: $(tr '\n' ';' <"$tmp/web-list.txt")"
fi
if grep -qiE '<style|<script([^>]*)>' "$tmp/web/index.html" &&
  grep -iE '<style|<script[^>]*>' "$tmp/web/index.html" | grep -viqE '<script [^>]*src='; then
  fail "index.html has inline script or style: $(grep -iE '<style|<script' "$tmp/web/index.html" | tr '\n' ' ')"
else
  pass "index.html has no inline script or style element"
fi

# --- The Linux game: hardened, with stack-clash protection in every compile command
dpkg-deb --extract "$dist/$deb" "$tmp/deb"
game=$tmp/deb/usr/libexec/quorvale/quorvale
# Control-flow protection is left out (see docs/packaging.md), so hardening-check must not ask for it;
# Debian 13's hardening-check adds a branch-protection check, which the game does not pass either.
not_asked=(--nocfprotection)
if grep -q -- '--nobranchprotection' "$(command -v hardening-check)"; then
  not_asked+=(--nobranchprotection)
fi
hardening-check "${not_asked[@]}" "$game" >"$tmp/hardening.txt" 2>&1
hardening_status=$?
sed 's/^/      /' "$tmp/hardening.txt"
yes_count=$(grep -cE '^ (Position Independent Executable|Stack protected|Fortify Source functions|Read-only relocations|Immediate binding): yes' "$tmp/hardening.txt")
if [ $hardening_status -eq 0 ] && [ "$yes_count" -eq 5 ]; then
  pass "hardening-check: PIE, stack protector, fortified functions, RELRO and immediate binding"
else
  fail "hardening-check (exit $hardening_status): $yes_count of the 5 protections"
fi
commands=$builds/linux/compile_commands.json
if [ -f "$commands" ]; then
  total=$(grep -c '"command"' "$commands")
  hardened=$(grep '"command"' "$commands" | grep -- '-fstack-clash-protection' | grep -- '-fstack-protector-strong' |
    grep -cE -- "-D_FORTIFY_SOURCE=[23]")
  if [ "$total" -gt 0 ] && [ "$hardened" -eq "$total" ]; then
    pass "all $total compile commands have -fstack-clash-protection, -fstack-protector-strong, -D_FORTIFY_SOURCE=2 or 3"
  else
    fail "$hardened of $total compile commands have the stack-clash, stack-protector and fortify flags"
  fi
else
  fail "no $commands (the Linux release build's compile commands)"
fi
if appstreamcli validate --pedantic --no-net "$tmp"/deb/usr/share/metainfo/*.metainfo.xml >"$tmp/appstream.txt" 2>&1; then
  pass "appstreamcli validate --pedantic: $(grep -o 'Validation was successful.*' "$tmp/appstream.txt")"
else
  fail "appstreamcli validate --pedantic: $(cat "$tmp/appstream.txt")"
fi

# --- The Windows exe: ASLR with high-entropy addresses, DEP, its time stamp, system DLLs only
python3 -m zipfile -e "$dist/$windows" "$tmp/windows"
exe=$tmp/windows/$QUORVALE_WINDOWS_TOP/quorvale.exe
characteristics=$("$objdump" -p "$exe" | sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p')
printf '%s\n' "$characteristics" >"$tmp/characteristics.txt"
missing=$(checks_missing "$tmp/characteristics.txt" DYNAMIC_BASE NX_COMPAT HIGH_ENTROPY_VA)
if [ -z "$missing" ]; then
  pass "quorvale.exe: DYNAMIC_BASE, NX_COMPAT and HIGH_ENTROPY_VA"
else
  fail "quorvale.exe lacks$missing"
fi
# The COFF header's TimeDateStamp: 8 bytes after the PE signature, whose offset is at 0x3c.
pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
stamp=$(od -An -tu4 -j$((pe + 8)) -N4 "$exe" | tr -d ' ')
if [ "$stamp" = "$epoch" ]; then
  pass "quorvale.exe's time stamp is SOURCE_DATE_EPOCH"
else
  fail "quorvale.exe's time stamp is $stamp, not $epoch"
fi
checks_imports "$exe" quorvale.exe

# --- No folder, user or host of the build machine in any file
needles=("$(realpath -m "$builds")" "$(realpath -m "$source_dir")" "$(realpath -m "$dist")")
# Short names would match by chance inside compressed or binary data.
for name in "$(id -un)" "$(hostname)"; do
  [ ${#name} -ge 6 ] && needles+=("$name")
done
found=""
for needle in "${needles[@]}"; do
  hits=$(grep -rlaF -- "$needle" "$tmp/deb" "$tmp/windows" "$tmp/web" "$dist/$deb" "$dist/$windows" "$dist/$web")
  [ -z "$hits" ] || found="$found '$needle' in $(tr '\n' ' ' <<<"$hits")"
done
if [ -z "$found" ]; then
  pass "no build folder, source folder, user or host name in any artefact or unpacked file"
else
  fail "the build machine is written into artefacts:$found"
fi
check_end "the release artefacts"
