#!/usr/bin/env bash
# A new release in a copy of the tree, made as a maintainer makes one: the project() line written
# another way with another version, and a new changelog entry. Configured only (the packages are made
# from the configured trees, not from built programs), it checks that everything follows those two
# edits: the release's facts and every artefact's name, the metainfo's and the man page's release and
# date, the control file of the .deb cpack makes, the Windows resource as the build compiles it, and
# build-info.txt.
# Usage: version_bump.sh SOURCE_DIR CPACK APP_ID
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
source_dir=${1:?usage: version_bump.sh SOURCE_DIR CPACK APP_ID}
cpack=${2:?}
app_id=${3:?}
# shellcheck source=tests/release/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/checks.sh"
check_begin version-bump

version=7.13.2
# A leap day, late in a zone west of Greenwich: the release's date is the one written (the 29th),
# its SOURCE_DATE_EPOCH the next day's in UTC.
stamp="Tue, 29 Feb 2028 23:30:00 -0500"
date=2028-02-29
epoch=$(date -d "$stamp" +%s)
copy=$tmp/quorvale
mkdir -p "$copy"
tar -C "$source_dir" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$copy" -xf -
# Any spelling CMake accepts: the keywords in another order, over several lines, with a comment.
python3 - "$copy/CMakeLists.txt" "$version" <<'EOF'
import re, sys
path, version = sys.argv[1:]
text = open(path).read()
bumped, count = re.subn(r"(?m)^project\(Quorvale [^)]*\)$",
                        "project(\n  Quorvale # the game\n  LANGUAGES C CXX\n  VERSION\n    %s)" % version, text)
if count != 1:
    sys.exit("no one-line project(Quorvale ...) in " + path)
open(path, "w").write(bumped)
EOF
changelog=$copy/packaging/linux/changelog
{
  printf 'quorvale (%s) unstable; urgency=medium\n\n  * A release of the version bump test.\n\n' "$version"
  printf ' -- The Quorvale developers <quorvale@users.noreply.github.com>  %s\n\n' "$stamp"
  cat "$source_dir/packaging/linux/changelog"
} >"$changelog"

linux=$tmp/linux
windows=$tmp/windows
if ! cmake -G "Unix Makefiles" -S "$copy" -B "$linux" -DQUORVALE_TESTS=OFF -DQUORVALE_BENCHMARKS=OFF \
  -DQUORVALE_REPLAY=OFF >"$tmp/linux.log" 2>&1; then
  echo "FAIL: the bumped copy does not configure:" >&2
  cat "$tmp/linux.log" >&2
  exit 1
fi
checks_facts "$linux"
architecture=$(dpkg --print-architecture)
expected="$version $date $epoch quorvale_${version}_$architecture.deb Quorvale-$version-windows-x64.zip Quorvale-$version-web.zip"
found="$QUORVALE_VERSION $QUORVALE_RELEASE_DATE $QUORVALE_RELEASE_EPOCH $QUORVALE_DEB $QUORVALE_WINDOWS_ZIP $QUORVALE_WEB_ZIP"
if [ "$found" = "$expected" ]; then
  pass "the release's facts: $found"
else
  fail "the release's facts are '$found', not '$expected'"
fi

metainfo=$linux/packaging/linux/$app_id.metainfo.xml
if grep -q "<release version=\"$version\" date=\"$date\">" "$metainfo"; then
  pass "the metainfo's release: $version of $date"
else
  fail "the metainfo's release is $(grep -o '<release [^>]*>' "$metainfo"), not $version of $date"
fi
title=$(sed -n 's/^\.TH //p' "$linux/packaging/linux/quorvale.6")
if [ "$title" = "QUORVALE 6 \"$date\" \"Quorvale $version\" \"Games\"" ]; then
  pass "the man page's title: $title"
else
  fail "the man page's title is '$title', not of $version and $date"
fi

# The package of no files: its control file as the configured tree's cpack writes it.
if "$cpack" -G DEB --config "$linux/CPackConfig.cmake" -D CPACK_INSTALL_CMAKE_PROJECTS= -B "$tmp/deb" \
  >"$tmp/cpack.log" 2>&1 && [ -f "$tmp/deb/$QUORVALE_DEB" ]; then
  control=$(dpkg-deb --field "$tmp/deb/$QUORVALE_DEB" Package Version Architecture | tr '\n' ' ')
  if [ "$control" = "Package: quorvale Version: $version Architecture: $architecture " ]; then
    pass "$QUORVALE_DEB: $control"
  else
    fail "$QUORVALE_DEB's control file says $control"
  fi
else
  fail "cpack made no $QUORVALE_DEB: $(ls "$tmp/deb" 2>/dev/null) $(tail -n 5 "$tmp/cpack.log")"
fi

# The Windows tree: its ZIP's name, and the resource compiled as the build compiles it.
if (cd -- "$copy" && cmake --preset windows -G "Unix Makefiles" -B "$windows" -DQUORVALE_TESTS=OFF \
  -DQUORVALE_BENCHMARKS=OFF >"$tmp/windows.log" 2>&1) &&
  make -C "$windows/platform" __/packaging/quorvale.rc.res >>"$tmp/windows.log" 2>&1; then
  zip_name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$windows/CPackConfig.cmake")
  if [ "$zip_name.zip" = "$QUORVALE_WINDOWS_ZIP" ]; then
    pass "the Windows tree's cpack makes $zip_name.zip"
  else
    fail "the Windows tree's cpack makes $zip_name.zip, not $QUORVALE_WINDOWS_ZIP"
  fi
  # The fixed part (after its signature FEEF04BD and structure version) holds the file and product
  # versions; the strings follow, each name then its value, padded to four bytes.
  resource=$(python3 - "$windows/platform/CMakeFiles/quorvale.dir/__/packaging/quorvale.rc.res" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))
words = struct.unpack_from("<6I", data, at)[2:]
dotted = lambda high, low: "%d.%d.%d.%d" % (high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF)
fields = [dotted(*words[0:2]), dotted(*words[2:4])]
for name in ("FileVersion", "ProductVersion"):
    start = data.find(name.encode("utf-16-le") + b"\0\0")
    texts = data[start:start + 200].decode("utf-16-le", "replace").split("\0")
    fields.append(name + "=" + [text for text in texts[1:] if text][0])
print(" ".join(fields))
EOF
  )
  if [ "$resource" = "$version.0 $version.0 FileVersion=$version ProductVersion=$version" ]; then
    pass "quorvale.exe's resource: $resource"
  else
    fail "quorvale.exe's resource holds '$resource', not version $version"
  fi
else
  fail "the Windows tree of the copy did not configure or compile its resource: $(tail -n 20 "$tmp/windows.log")"
fi

# build-info.txt as the release writes it, from the copy's scripts.
if SOURCE_DATE_EPOCH=$epoch bash "$copy/scripts/build_info.sh" "$tmp" "$linux/release-facts.sh" >"$tmp/build-info.log" 2>&1 &&
  grep -qx "Source: quorvale $version" "$tmp/build-info.txt"; then
  pass "build-info.txt: Source: quorvale $version"
else
  fail "build-info.txt: $(grep '^Source:' "$tmp/build-info.txt" 2>/dev/null) $(cat "$tmp/build-info.log")"
fi
check_end "a version bump"
