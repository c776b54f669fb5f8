# The pass-and-fail vocabulary of the shell tests (tests/scripts, tests/release), sourced by each: a
# temporary folder removed on every exit, "ok" and "FAIL" lines where a failure is counted and the
# checks go on, the end that turns the count into the exit status, and the deadlines of waits scaled
# by the one time scale.
# shellcheck shell=bash disable=SC2034

# A caller's CDPATH would send a relative cd elsewhere and make it print the folder.
unset CDPATH

tmp=
failures=0
# Set by a script: the case a failure is reported under, and a file whose lines are shown below it.
check_case=
check_shown=

# The factor the deadline of every wait is multiplied by, in tenths: QUORVALE_TIME_SCALE, which
# quorvale_test hands each test (the one its budget was scaled by), 1 when a script is run by hand.
check_scale_tenths=0
if [[ ${QUORVALE_TIME_SCALE:-1} =~ ^([0-9]+)(\.([0-9]))?$ ]]; then
  check_scale_tenths=$((10#${BASH_REMATCH[1]} * 10 + ${BASH_REMATCH[3]:-0}))
fi
if [ "$check_scale_tenths" -eq 0 ]; then
  echo "FAIL: QUORVALE_TIME_SCALE is '$QUORVALE_TIME_SCALE': give a number such as 1, 2 or 1.5" >&2
  exit 1
fi

# scaled SECONDS: the deadline of a wait that takes SECONDS at most on an ordinary machine, times the
# scale, rounded up. A window that judges speed or stillness keeps its own length.
scaled() { echo $((($1 * check_scale_tenths + 9) / 10)); }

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
