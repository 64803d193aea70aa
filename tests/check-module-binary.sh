#!/usr/bin/env bash
# Checks the module file exports only _mod_descrip and, on Windows, imports
# nothing but KERNEL32.dll and msvcrt.dll.
set -euo pipefail
module=$1
kind=$2
objdump=${OBJDUMP:-objdump}
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$kind" = win32 ]; then
  dump=$("$objdump" -p "$module")
  exports=$(printf '%s\n' "$dump" | awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[ \t]*\[/{print $NF; next} on && NF==0{on=0}')
  imports=$(printf '%s\n' "$dump" | awk '/DLL Name:/{print $3}' | sort -u | tr '\n' ' ')
  [ "$exports" = "_mod_descrip" ] || fail "exports are '$exports', expected only _mod_descrip"
  [ "$imports" = "KERNEL32.dll msvcrt.dll " ] || fail "imports are '$imports', expected KERNEL32.dll msvcrt.dll"
  printf '%s\n' "$dump" | grep -q 'file format pei-i386' || fail "not a 32-bit Windows DLL"
else
  exports=$("$objdump" -T "$module" | awk '$2 ~ /g/ && $4 != "*UND*" {print $NF}' | sort -u | tr '\n' ' ')
  [ "$exports" = "_mod_descrip " ] || fail "dynamic exports are '$exports', expected only _mod_descrip"
fi
echo "module binary interface: ok ($kind)"
