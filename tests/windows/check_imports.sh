#!/usr/bin/env bash
# Checks that a Windows executable imports only DLLs that every Windows system has, so it runs
# without any runtime DLL beside it (libgcc, libstdc++ and winpthread linked in).
set -uo pipefail
exe=${1:?usage: check_imports.sh program.exe}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
if [ ! -f "$exe" ]; then
  echo "FAIL: $exe is missing (build the Windows tree first)"
  exit 1
fi
if ! imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); then
  echo "FAIL: $objdump could not read $exe"
  exit 1
fi
status=0
for dll in $imports; do
  case "${dll,,}" in
  kernel32.dll | user32.dll | gdi32.dll | opengl32.dll | msvcrt.dll | advapi32.dll) echo "ok    $dll" ;;
  *)
    echo "FAIL  $dll is not part of Windows"
    status=1
    ;;
  esac
done
if [ -z "$imports" ]; then
  echo "FAIL: no imports found in $exe"
  status=1
fi
exit $status
