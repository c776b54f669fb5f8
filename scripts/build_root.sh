# The guard on a build root that a script removes folders from below; sourced by scripts/test.sh and
# scripts/release.sh, so that both refuse the same roots.
# shellcheck shell=bash

# quorvale_build_root NAME FOLDER: prints FOLDER resolved (links and .. followed, as rm would find
# them), or says in one line why it could hold sources and returns 2. NAME is the setting it came
# from, for the message. Refused: a relative path, /, $HOME, the checkout, any folder holding it, and
# any folder inside it but build/ and below (sources live there).
quorvale_build_root() {
  local name=$1 folder=$2 top resolved
  top=$(CDPATH='' cd -- "$(dirname -- "${BASH_SOURCE[0]}")/.." && pwd -P)
  case "$folder" in
  /*) ;;
  *)
    echo "$name must be an absolute path: '$folder'" >&2
    return 2
    ;;
  esac
  resolved=$(realpath -m -- "$folder")
  case "$resolved/" in
  "$top"/build/*) ;;
  "$top"/*)
    echo "refusing to use '$resolved' ($name) as a build root: inside the checkout, only build/ holds builds" >&2
    return 2
    ;;
  esac
  case "$top/" in
  "$resolved"/*)
    echo "refusing to use '$resolved' ($name) as a build root: it holds the checkout" >&2
    return 2
    ;;
  esac
  if [ "$resolved" = / ] || [ "$resolved" = "$(realpath -m -- "${HOME:-/}")" ]; then
    echo "refusing to use '$resolved' ($name) as a build root" >&2
    return 2
  fi
  printf '%s\n' "$resolved"
}
