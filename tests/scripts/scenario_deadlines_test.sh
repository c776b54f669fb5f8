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

# A scenario function without its declaration stops `list`, and so the configure, naming it; a
# declared one is listed with its budget. (Indented, so that this script is no harness script itself.)
cat >"$tmp/scenarios.sh" <<EOF
  source "$source_dir/tests/support/desktop.sh"
  desktop_scenario declared 7 alone "a declared scenario"
  scenario_declared() { :; }
  scenario_undeclared() { :; }
  desktop_main test "" "\$@"
EOF
cat >"$tmp/scenarios_test.mjs" <<EOF
  import { runScenario, scenario } from '$source_dir/tests/web/runner.mjs';
  scenario('declared', { budget: 7, alone: true }, 'a declared scenario', scenarioDeclared);
  async function scenarioDeclared() {}
  async function scenarioUndeclared() {}
  await runScenario();
EOF
runners=(bash)
command -v node >/dev/null && runners+=(node)
for runner in "${runners[@]}"; do
  script=$tmp/scenarios.sh
  [ "$runner" = node ] && script=$tmp/scenarios_test.mjs
  check_case="$runner ${script##*/}"
  if output=$("$runner" "$script" list 2>&1); then
    fail "listed an undeclared scenario: $output"
  elif grep -q 'ndeclared.* has no budget' <<<"$output"; then
    pass "refused, naming the function: $output"
  else
    fail "refused without naming the function: $output"
  fi
  sed -i '/ndeclared/d' "$script"
  output=$("$runner" "$script" list 2>&1)
  if [ "$output" = "declared 7 alone" ]; then
    pass "declared: $output"
  else
    fail "listed '$output', not 'declared 7 alone'"
  fi
done
check_case=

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
  described='' names=''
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
