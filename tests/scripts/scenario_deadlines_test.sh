#!/usr/bin/env bash
# A scenario has one deadline however it is started: for every test of this tree that runs a scenario
# of a harness script (tests/support/desktop.sh's desktop_main, tests/web/runner.mjs), the watchdog's
# seconds CTest hands it and its CTest timeout are the deadline the script gives the scenario when run
# by hand (`list --describe`, at the same time scale), and it runs alone under CTest exactly when the
# script declares it so.
# Usage: scenario_deadlines_test.sh SOURCE_DIR CTEST BUILD_DIR TIMEOUT_MARGIN; exit code 77 (skipped)
# in a tree without such tests.
set -uo pipefail
source_dir=$(cd -- "${1:?usage: scenario_deadlines_test.sh SOURCE_DIR CTEST BUILD_DIR TIMEOUT_MARGIN}" && pwd -P)
ctest=${2:?usage: scenario_deadlines_test.sh SOURCE_DIR CTEST BUILD_DIR TIMEOUT_MARGIN}
build_dir=${3:?usage: scenario_deadlines_test.sh SOURCE_DIR CTEST BUILD_DIR TIMEOUT_MARGIN}
margin=${4:?usage: scenario_deadlines_test.sh SOURCE_DIR CTEST BUILD_DIR TIMEOUT_MARGIN}
# shellcheck source=tests/support/check.sh
source "$source_dir/tests/support/check.sh"
check_begin scenario-deadlines

# Each test that runs a harness script's scenario, as one line: name, timeout, RUN_SERIAL, the
# QUORVALE_TEST_SECONDS it is handed, the script's runner, the script and the scenario, tab-separated.
"$ctest" --test-dir "$build_dir" --show-only=json-v1 >"$tmp/tests.json" 2>"$tmp/ctest.log" || {
  echo "FAIL: ctest --show-only in $build_dir: $(cat "$tmp/ctest.log")"
  exit 1
}
python3 -c '
import json, re, sys
for test in json.load(open(sys.argv[1]))["tests"]:
    properties = {entry["name"]: entry["value"] for entry in test.get("properties", [])}
    command = test.get("command", [])
    # The first script among its arguments, and the argument after it.
    scripts = [i for i, argument in enumerate(command[:-1]) if re.search(r"\.(sh|mjs)$", argument)]
    if not scripts:
        continue
    script = command[scripts[0]]
    try:
        text = open(script).read()
    except OSError:
        continue
    if not re.search(r"^(desktop_main |await runScenario\()", text, re.M):
        continue
    seconds = [e.split(":", 1)[1] for e in properties.get("ENVIRONMENT_MODIFICATION", [])
               if e.startswith("QUORVALE_TEST_SECONDS=set:")]
    timeout = properties.get("TIMEOUT")
    print("\t".join([test["name"], str(int(timeout)) if timeout is not None else "-",
                     str(properties.get("RUN_SERIAL", False)).lower(), seconds[0] if seconds else "-",
                     "node" if script.endswith(".mjs") else "bash", script, command[scripts[0] + 1]]))' \
  "$tmp/tests.json" >"$tmp/tests.tsv" || exit 1

# Each script's scenarios run by hand (no QUORVALE_TEST_SECONDS), at this test's time scale: the
# deadline `list --describe` gives, and whether `list` declares it alone, by "SCRIPT SCENARIO".
declare -A by_hand=() alone=() listed=()
while IFS=$'\t' read -r _ _ _ _ runner script _; do
  [ -z "${listed[$script]+set}" ] || continue
  listed[$script]=1
  if ! described=$(env -u QUORVALE_TEST_SECONDS "$runner" "$script" list --describe 2>&1) ||
    ! names=$(env -u QUORVALE_TEST_SECONDS "$runner" "$script" list 2>&1); then
    fail "$runner $script list: $described $names"
    continue
  fi
  while read -r scenario seconds _; do
    by_hand[$script $scenario]=$seconds
  done <<<"$described"
  while read -r scenario _ declared; do
    alone[$script $scenario]=$declared
  done <<<"$names"
done <"$tmp/tests.tsv"

checked=0
while IFS=$'\t' read -r name timeout serial seconds _ script scenario; do
  check_case=$name
  checked=$((checked + 1))
  hand=${by_hand[$script $scenario]:-}
  if [ -z "$hand" ]; then
    fail "${script##*/} does not list scenario $scenario"
    continue
  fi
  want_serial=false
  [ "${alone[$script $scenario]:-}" = alone ] && want_serial=true
  if [ "$seconds" != "$hand" ] || [ "$timeout" != $((hand + margin)) ] || [ "$serial" != "$want_serial" ]; then
    fail "CTest hands it $seconds s, times it out at $timeout s and runs it alone: $serial; run by hand" \
      "${script##*/} $scenario has $hand s (a timeout of $((hand + margin)) s) and alone: $want_serial"
  else
    pass "$name: $seconds s under CTest and by hand${alone[$script $scenario]:+, alone}"
  fi
done <"$tmp/tests.tsv"
check_case=

if [ "$checked" -eq 0 ]; then
  echo "no test of $build_dir runs a scenario"
  exit 77
fi
check_end "the deadlines of $checked scenarios"
