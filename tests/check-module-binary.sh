#!/usr/bin/env bash
# Checks the module file exports only _mod_descrip and, on Windows, imports
# nothing but KERNEL32.dll and msvcrt.dll and carries no link time, so that two
# builds of one commit give the same file.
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
  # The COFF header's TimeDateStamp, 8 bytes into the PE header, and the export table's.
  pe=$(od -An -t u4 -j 60 -N 4 "$module" | tr -d ' ')
  stamp=$(od -An -t u4 -j $((pe + 8)) -N 4 "$module" | tr -d ' ')
  [ "$stamp" = 0 ] || fail "the PE header carries a link time ($stamp); builds would differ"
  export_stamp=$(printf '%s\n' "$dump" | awk '/^Time\/Date stamp/{print $NF}')
  [ "$export_stamp" = 0 ] || fail "the export table carries a link time ($export_stamp)"
else
  exports=$("$objdump" -T "$module" | awk '$2 ~ /g/ && $4 != "*UND*" {print $NF}' | sort -u | tr '\n' ' ')
  [ "$exports" = "_mod_descrip " ] || fail "dynamic exports are '$exports', expected only _mod_descrip"
fi
echo "module binary interface: ok ($kind)"
