#!/usr/bin/env bash
# scripts/test.sh and scripts/release.sh remove build folders from below their build roots, so both
# check the root first with one guard (scripts/build_root.sh): every root that could take sources with
# it is refused (exit 2, one line) before anything is installed, made or removed, and a safe one gets
# as far as the first build step. Everything runs on a copy of the scripts in a checkout of their own
# inside this test's temporary folder, with HOME there too, so a guard that lets a root through can
# only remove the test's own files. Stand-ins on PATH: dpkg-query (all installed), shellcheck and
# dpkg-buildflags (no flags) pass, cmake ends the run at its first build step.
# Usage: build_root_test.sh SOURCE_DIR
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
source_dir=$(cd -- "${1:?usage: build_root_test.sh SOURCE_DIR}" && pwd -P)
# shellcheck source=tests/support/check.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/check.sh"
check_begin build-root

# Two levels of folders above the checkout, so that the folders holding it are in here too.
checkout=$tmp/up/src/quorvale
mkdir -p "$checkout/build" "$checkout/tests/linux" "$checkout/world" "$tmp/bin" "$tmp/home"
cp -R "$source_dir/scripts" "$checkout/scripts"
cp "$source_dir/CMakeLists.txt" "$checkout/"
export HOME=$tmp/home QUORVALE_NO_INSTALL=1 SOURCE_DATE_EPOCH=0
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$tmp/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$tmp/bin/shellcheck"
printf '#!/bin/sh\nexit 0\n' >"$tmp/bin/dpkg-buildflags"
printf '#!/bin/sh\necho reached >"%s/reached"\nexit 42\n' "$tmp" >"$tmp/bin/cmake"
chmod +x "$tmp/bin/"*


# guard refuse|accept ROOT WHAT: the guard alone, which only reads.
guard() {
  local output status
  # shellcheck source=scripts/build_root.sh
  output=$(source "$checkout/scripts/build_root.sh" && quorvale_build_root SOME_ROOT "$2" 2>&1)
  status=$?
  if [ "$1" = refuse ]; then
    if [ $status -eq 2 ] && [[ $output =~ [^[:space:]] ]] && [[ $output != *$'\n'* ]]; then
      pass "refused $3 ($2): $output"
      return
    fi
  elif [ $status -eq 0 ] && [ "$output" = "$(realpath -m -- "$2")" ]; then
    pass "accepted $3 ($2)"
    return
  fi
  fail "expected the guard to $1 $3 ($2): exit $status, said: $output"
}

guard refuse build "a relative path"
guard refuse / "the file system's root"
guard refuse "$HOME" "the home folder"
guard refuse "$checkout" "the checkout"
guard refuse "$checkout/" "the checkout, with a slash"
guard refuse "$checkout/tests" "a source folder"
guard refuse "$checkout/buildx" "a folder of the checkout named like build"
guard refuse "$checkout/build/../world" "a source folder reached through build/"
guard refuse "$tmp/up/src" "the folder holding the checkout"
guard refuse "$tmp/up" "a folder further up"
ln -s "$checkout/tests" "$tmp/link"
guard refuse "$tmp/link" "a link to a source folder"
ln -s ../world "$checkout/build/world"
guard refuse "$checkout/build/world" "a link in build/ to a source folder"
guard accept "$checkout/build" "the checkout's build folder"
guard accept "$checkout/build/ci" "a folder under build/"
guard accept "$tmp/out" "a folder outside the checkout"
ln -s "$tmp/out" "$tmp/out-link"
guard accept "$tmp/out-link" "a link to a folder outside the checkout"

# run refuse|accept SCRIPT VARIABLE ROOT WHAT [NAME=VALUE...]: the script with VARIABLE=ROOT (unset
# when ROOT is -) and the further settings.
run() {
  local output status setting=("${@:6}")
  rm -f "$tmp/reached"
  [ "$4" = - ] || setting+=("$3=$4")
  output=$(env -u QUORVALE_BUILD_ROOT -u QUORVALE_PACKAGE_BUILD_ROOT PATH="$tmp/bin:$PATH" "${setting[@]}" timeout "$(scaled 60)" bash "$checkout/scripts/$2" 2>&1 >/dev/null)
  status=$?
  if [ "$1" = refuse ]; then
    if [ $status -eq 2 ] && [ ! -e "$tmp/reached" ] && [[ $output =~ [^[:space:]] ]] && [[ $output != *$'\n'* ]]; then
      pass "$2 refused $5 ($4): $output"
      return
    fi
  elif [ $status -eq 42 ] && [ -e "$tmp/reached" ]; then
    pass "$2 accepted $5 ($4)"
    return
  fi
  fail "expected $2 to $1 $5 ($4): exit $status, reached the first build step: $([ -e "$tmp/reached" ] && echo yes || echo no), said: $output"
}

# What each script removes first, in a source folder: it must all be there after the refusals.
sources=$checkout/tests
for folder in windows web-test test linux web package/linux package/windows package/web; do
  mkdir -p "$sources/$folder"
  echo source >"$sources/$folder/kept.txt"
done
before=$(cd -- "$sources" && find . | sort)

run refuse test.sh QUORVALE_BUILD_ROOT "$sources" "a source folder"
run refuse test.sh QUORVALE_BUILD_ROOT build "a relative path"
run accept test.sh QUORVALE_BUILD_ROOT "$checkout/build" "the checkout's build folder"
run accept test.sh QUORVALE_BUILD_ROOT "$tmp/out" "a folder outside the checkout"
run refuse release.sh QUORVALE_BUILD_ROOT "$sources" "a source folder"
run refuse release.sh QUORVALE_BUILD_ROOT "$checkout" "the checkout"
run accept release.sh QUORVALE_BUILD_ROOT - "its default, build/"
run accept release.sh QUORVALE_BUILD_ROOT "$tmp/out" "a folder outside the checkout"
# The name of 0.1.0 for the release's builds themselves, under the same guard.
run refuse release.sh QUORVALE_PACKAGE_BUILD_ROOT "$sources" "a source folder"
run accept release.sh QUORVALE_BUILD_ROOT "$tmp/out" "the new name, beside the old one naming a source folder" \
  QUORVALE_PACKAGE_BUILD_ROOT="$sources"
if [ "$(cd -- "$sources" && find . | sort)" = "$before" ]; then
  pass "the source folder the scripts refused is as it was"
else
  fail "the refused source folder changed: $(diff <(echo "$before") <(cd -- "$sources" && find . | sort))"
fi

check_end "build roots"
