#!/usr/bin/env bash
# Makes the Debian package from a Linux build with cpack and checks it: lintian finds no error (its
# warnings are shown), the exact file list, the control fields, permissions, stripped programs, the
# copyright and changelog, against the version and name the tree's configure wrote.
# Usage: check_deb.sh BUILD_DIR CPACK SOURCE_DIR APP_ID
set -uo pipefail
build=${1:?usage: check_deb.sh BUILD_DIR CPACK SOURCE_DIR APP_ID}
cpack=${2:?}
source_dir=${3:?}
app_id=${4:?}
# shellcheck source=tests/release/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/checks.sh"
check_begin deb
checks_facts "$build"
version=$QUORVALE_VERSION

deb=$(checks_cpack DEB "$build" "$QUORVALE_DEB") || exit 1
echo "      $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Lintian: errors fail the test; warnings and infos are listed for the reader.
lintian --info --pedantic "$deb" >"$tmp/lintian.txt" 2>&1
grep -v 'running with root privileges' "$tmp/lintian.txt" | sed 's/^/      lintian: /'
if grep -q '^E: ' "$tmp/lintian.txt"; then
  fail "lintian reports errors"
else
  pass "lintian: no error ($(grep -c '^W: ' "$tmp/lintian.txt") warnings)"
fi

# The exact list of files, with their modes, owners and the directories' modes.
dpkg-deb --fsys-tarfile "$deb" | tar -tvf - >"$tmp/listing.txt"
awk '{ print $6 }' "$tmp/listing.txt" | sed 's|^\./||; /^$/d; /\/$/d' | sort >"$tmp/files.txt"
sort >"$tmp/expected.txt" <<EOF
usr/games/quorvale
usr/libexec/quorvale/quorvale
usr/share/applications/$app_id.desktop
usr/share/doc/quorvale/changelog.gz
usr/share/doc/quorvale/copyright
usr/share/icons/hicolor/128x128/apps/$app_id.png
usr/share/icons/hicolor/16x16/apps/$app_id.png
usr/share/icons/hicolor/256x256/apps/$app_id.png
usr/share/icons/hicolor/32x32/apps/$app_id.png
usr/share/icons/hicolor/48x48/apps/$app_id.png
usr/share/icons/hicolor/64x64/apps/$app_id.png
usr/share/icons/hicolor/scalable/apps/$app_id.svg
usr/share/man/man6/quorvale.6.gz
usr/share/metainfo/$app_id.metainfo.xml
usr/share/quorvale/HOWTOPLAY.txt
usr/share/quorvale/setup.txt
EOF
if diff -u "$tmp/expected.txt" "$tmp/files.txt" >"$tmp/files.diff"; then
  pass "file list: the $(wc -l <"$tmp/files.txt") files expected, nothing else"
else
  fail "the package's files differ from the expected list:"
  sed 's/^/      /' "$tmp/files.diff"
fi
awk '$2 != "root/root" ||
  ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
  ($1 ~ /^-/ && $6 ~ /(games\/quorvale|libexec\/quorvale\/quorvale)$/ && $1 != "-rwxr-xr-x") ||
  ($1 ~ /^-/ && $6 !~ /(games\/quorvale|libexec\/quorvale\/quorvale)$/ && $1 != "-rw-r--r--") ||
  $1 !~ /^[-d]/' "$tmp/listing.txt" >"$tmp/bad-modes.txt"
if [ ! -s "$tmp/bad-modes.txt" ]; then
  pass "owned by root, directories 0755, the two programs 0755, every other file 0644"
else
  fail "wrong owner or mode:"
  sed 's/^/      /' "$tmp/bad-modes.txt"
fi
dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - | awk '$6 != "./" { print $1, $6 }' | sort >"$tmp/control-modes.txt"
if [ "$(cat "$tmp/control-modes.txt")" = "$(printf '%s\n' '-rw-r--r-- ./control' '-rw-r--r-- ./md5sums')" ]; then
  pass "control archive: control and md5sums, both 0644"
else
  fail "control archive: $(tr '\n' ';' <"$tmp/control-modes.txt")"
fi

# Control fields.
before=$failures
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quorvale ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section), not games"
depends=$(field Depends)
for library in libc6 libsdl2-2.0-0 libopengl0 libstdc++6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
description_lines=$(field Description | wc -l)
[ "$description_lines" -ge 4 ] || fail "the description has only $description_lines lines"
[ $failures -eq "$before" ] && pass "control: section games, version $version, $description_lines-line description, Depends: $depends"

# Unpacked: the programs stripped, the launcher pointing at the game, copyright and changelog.
dpkg-deb --extract "$deb" "$tmp/root"
game=$tmp/root/usr/libexec/quorvale/quorvale
if readelf --sections --wide "$game" | grep -qE '\.(symtab|debug_)'; then
  fail "usr/libexec/quorvale/quorvale keeps its symbol table or debug sections"
else
  pass "the game is stripped ($(stat -c %s "$game") bytes, no .symtab, no .debug_*)"
fi
head -n1 "$tmp/root/usr/games/quorvale" | grep -qx '#!/bin/sh' || fail "the launcher is not a /bin/sh script"
if cmp -s <(sed -n '/^Files: \*/,$p' "$tmp/root/usr/share/doc/quorvale/copyright" | sed '1,3d; s/^ //; s/^\.$//') \
  <(cat "$source_dir/LICENSE"); then
  pass "copyright: machine-readable, with the project's LICENSE"
else
  fail "usr/share/doc/quorvale/copyright does not hold the project's LICENSE"
fi
if gzip -t "$tmp/root/usr/share/doc/quorvale/changelog.gz" &&
  zcat "$tmp/root/usr/share/doc/quorvale/changelog.gz" | head -n1 | grep -q "^quorvale ($version) "; then
  pass "changelog.gz: compressed, newest entry $version"
else
  fail "changelog.gz is not a compressed changelog starting with version $version"
fi
check_end "the Debian package"
