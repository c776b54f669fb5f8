#!/usr/bin/env bash
# fuzz/run.sh keeps the input that made the target fail in the folder it is given, says where, and
# clears only the inputs an earlier run left there. A stand-in target writes a crash input as
# libFuzzer does (crash-<hash> at its -artifact_prefix) and fails, or passes.
# Usage: fuzz_run_test.sh SOURCE_DIR
set -uo pipefail
# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH
source_dir=$(cd -- "${1:?usage: fuzz_run_test.sh SOURCE_DIR}" && pwd -P)
# shellcheck source=tests/support/check.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/check.sh"
check_begin fuzz-run

# The target: with FAKE_CRASH set, its bytes become a crash input and the run fails.
cat >"$tmp/target" <<'TARGET'
#!/bin/sh
for argument; do
  case "$argument" in -artifact_prefix=*) prefix=${argument#-artifact_prefix=} ;; esac
done
[ -n "${FAKE_CRASH:-}" ] || exit 0
printf '%s' "$FAKE_CRASH" >"${prefix}crash-0123abcd"
echo "==1==ERROR: AddressSanitizer: deadly signal" >&2
exit 1
TARGET
chmod +x "$tmp/target"


keep=$tmp/kept
crash=$'X_SIZE=3\n\001\377'
output=$(FAKE_CRASH=$crash bash "$source_dir/fuzz/run.sh" "$tmp/target" 1 "$keep" 2>&1)
status=$?
if [ $status -eq 1 ] && [ "$(cat "$keep/crash-0123abcd")" = "$crash" ] &&
  [[ $output == *"kept in $keep/crash-0123abcd"* ]]; then
  pass "a failing run kept its input in $keep/crash-0123abcd and said so"
else
  fail "a failing run: exit $status, kept: $(ls -A "$keep" 2>&1), said: $output"
fi

echo mine >"$keep/notes.txt"
output=$(bash "$source_dir/fuzz/run.sh" "$tmp/target" 1 "$keep" 2>&1)
status=$?
if [ $status -eq 0 ] && [ ! -e "$keep/crash-0123abcd" ] && [ -f "$keep/notes.txt" ]; then
  pass "a passing run removed the earlier run's input and left the folder's other files"
else
  fail "a passing run after a failing one: exit $status, the folder holds: $(ls -A "$keep" 2>&1), said: $output"
fi

check_end "fuzz runner"
