#!/usr/bin/env bash
# quorvale_test (tests/support/quorvale_test.cmake) in a project of its own: an argument it does not
# know stops the configure, naming it; a test's budget, times QUORVALE_TIME_SCALE, becomes its
# watchdog's QUORVALE_TEST_SECONDS and, with the margin, its CTest timeout; the factor itself reaches
# every COMMAND test's environment, for the deadlines of its waits; PACE runs it alone.
# Usage: quorvale_test_test.sh SOURCE_DIR CMAKE
set -uo pipefail
source_dir=$(cd -- "${1:?usage: quorvale_test_test.sh SOURCE_DIR CMAKE}" && pwd -P)
cmake=$(command -v "${2:?usage: quorvale_test_test.sh SOURCE_DIR CMAKE}")
ctest=$(dirname -- "$cmake")/ctest
# shellcheck source=tests/support/check.sh
source "$source_dir/tests/support/check.sh"
check_begin quorvale-test

# project CALL...: a project whose tests are the quorvale_test calls given.
project() {
  rm -rf "$tmp/project" "$tmp/tree"
  mkdir "$tmp/project"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(quorvale_test_test NONE)'
    echo 'enable_testing()'
    echo "include(\"$source_dir/tests/support/quorvale_test.cmake\")"
    printf '%s\n' "$@"
  } >"$tmp/project/CMakeLists.txt"
}

# configure ok|fails ARGUMENT...: configures the project; its output is in $output.
configure() {
  local want=$1 status
  shift
  output=$("$cmake" -S "$tmp/project" -B "$tmp/tree" "$@" 2>&1)
  status=$?
  if [ "$want" = ok ] && [ $status -ne 0 ]; then
    fail "configure failed (exit $status): $output"
    return 1
  elif [ "$want" = fails ] && [ $status -eq 0 ]; then
    fail "configure passed"
    return 1
  fi
}

# property TEST NAME: the value of the test's property NAME, lists joined by ';'.
property() {
  "$ctest" --test-dir "$tmp/tree" --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    if test["name"] == sys.argv[1]:
        for entry in test.get("properties", []):
            if entry["name"] == sys.argv[2]:
                value = entry["value"]
                if isinstance(value, float) and value.is_integer():
                    value = int(value)
                print(";".join(map(str, value)) if isinstance(value, list) else value)' "$1" "$2"
}

# Each unknown argument (TIMEOUT, the old spelling of a budget, among them) stops the configure.
for call in 'quorvale_test(old TIMEOUT 60 COMMAND true)' 'quorvale_test(typo LABEL desktop BUGDET 60 COMMAND true)' \
  'quorvale_test(nothing LABEL desktop)'; do
  check_case=$call
  project "$call"
  if configure fails; then
    name=${call#quorvale_test(}
    if grep -q "quorvale_test(${name%% *}): " <<<"$output"; then
      pass "refused, naming the test: $(grep -o 'quorvale_test([a-z]*): [^.]*' <<<"$output" | head -n1)"
    else
      fail "the message does not name the test: $output"
    fi
  fi
done
check_case=

# The budget times the scale: the watchdog's seconds, rounded up, and CTest's timeout 30 s later.
project 'quorvale_test(timed LABEL desktop BUDGET 15 COMMAND true)' 'quorvale_test(paced PACE BUDGET 15 COMMAND true)' \
  'quorvale_test(untimed COMMAND true)'
for scale_seconds_timeout in ":15:45" "1:15:45" "2:30:60" "1.5:23:53"; do
  IFS=: read -r scale seconds timeout <<<"$scale_seconds_timeout"
  check_case="scale '$scale'"
  configure ok -DQUORVALE_TIME_SCALE="$scale" || continue
  got=$(property timed TIMEOUT):$(property timed ENVIRONMENT_MODIFICATION)
  want="$timeout:QUORVALE_TEST_SECONDS=set:$seconds;QUORVALE_TIME_SCALE=set:${scale:-1};QUORVALE_NO_INSTALL=set:1"
  if [ "$got" = "$want" ]; then
    pass "budget 15 s: the watchdog's $seconds s, CTest's timeout $timeout s, the factor ${scale:-1}"
  else
    fail "got '$got', not '$want'"
  fi
done
check_case=
if [ "$(property paced RUN_SERIAL)" = True ] && [ -z "$(property timed RUN_SERIAL)" ] &&
  [ -z "$(property untimed TIMEOUT)" ] && [ "$(property untimed LABELS)" = unit ]; then
  pass "PACE runs alone; a test without a budget has no timeout of its own, and the label unit"
else
  fail "RUN_SERIAL '$(property paced RUN_SERIAL)' and '$(property timed RUN_SERIAL)'," \
    "no budget: timeout '$(property untimed TIMEOUT)', labels '$(property untimed LABELS)'"
fi
# The factor as a test sees it, run by CTest with none in the caller's environment: a test with a
# budget and one without.
project 'quorvale_test(timed LABEL desktop BUDGET 15 COMMAND printenv QUORVALE_TIME_SCALE)' \
  'quorvale_test(untimed COMMAND printenv QUORVALE_TIME_SCALE)'
for scale in "" 1.5; do
  check_case="scale '$scale' in the test's environment"
  configure ok -DQUORVALE_TIME_SCALE="$scale" || continue
  output=$(env -u QUORVALE_TIME_SCALE "$ctest" --test-dir "$tmp/tree" -V 2>&1)
  seen=$(sed -n 's/^[0-9]*: \([0-9.]*\)$/\1/p' <<<"$output" | sort -u | tr '\n' ' ')
  if [ "$seen" = "${scale:-1} " ] && [ "$(grep -c '^[0-9]*: [0-9.]*$' <<<"$output")" -eq 2 ]; then
    pass "both tests run with QUORVALE_TIME_SCALE=${scale:-1}"
  else
    fail "the tests saw '$seen', not '${scale:-1}' in both"
  fi
done
check_case=

for scale in 0 fast -1 1.25; do
  check_case="scale '$scale'"
  configure fails -DQUORVALE_TIME_SCALE="$scale" && pass "refused"
done

check_end "quorvale_test's arguments and budgets"
