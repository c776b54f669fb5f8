# The pass-and-fail vocabulary of the shell tests (tests/scripts, tests/release), sourced by each: a
# temporary folder removed on every exit, "ok" and "FAIL" lines where a failure is counted and the
# checks go on, and the end that turns the count into the exit status.
# shellcheck shell=bash disable=SC2034

# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH

tmp=
failures=0
# Set by a script: the case a failure is reported under, and a file whose lines are shown below it.
check_case=
check_shown=

# check_begin NAME: the temporary folder $tmp (its path without symbolic links), removed on exit and
# on an interruption.
check_begin() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvale-$1.XXXXXX") || exit 1
  trap 'rm -rf "$tmp"' EXIT
  trap 'echo "FAIL: interrupted"; exit 1' INT TERM HUP
  tmp=$(cd -- "$tmp" && pwd -P)
}

pass() { echo "ok    $*"; }

# A failed check: shown, counted, and the checks go on.
fail() {
  echo "FAIL  ${check_case:+$check_case: }$*"
  if [ -n "$check_shown" ] && [ -f "$check_shown" ]; then
    sed 's/^/        /' "$check_shown"
  fi
  failures=$((failures + 1))
}

# check_end WHAT: exit status 1 after any failure, otherwise "passed: WHAT" and 0.
check_end() {
  if [ "$failures" -gt 0 ]; then
    echo "FAIL: $failures checks of $1 failed"
    exit 1
  fi
  echo "passed: $1"
  exit 0
}
