#!/usr/bin/env bash
# tolvane.exe as Windows will see it: a PE32+ program for x86-64 of the GUI
# subsystem that imports only DLLs every Windows has, with Lua 5.1.5 inside.
#   check_exe.sh TOLVANE_EXE OBJDUMP
set -u
exe=$1 objdump=$2
status=0
fail() { echo "check_exe: $exe: $*" >&2; status=1; }

headers=$("$objdump" -p "$exe") || { echo "check_exe: $objdump cannot read $exe" >&2; exit 1; }
grep -q 'file format pei-x86-64' <<<"$headers" || fail "not a PE image for x86-64"
grep -Eq '^Magic[[:space:]]+020b' <<<"$headers" || fail "not PE32+"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not of the GUI subsystem"

system='^(kernel32|user32|gdi32|shell32|imm32|winmm|wtsapi32|advapi32|ole32|comctl32|msvcrt)\.dll$'
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[ -n "$dlls" ] || fail "no import table read"
while read -r dll; do
  [ -z "$dll" ] || grep -Eiq "$system" <<<"$dll" || fail "imports $dll, not a system DLL"
done <<<"$dlls"

grep -aq 'Lua 5\.1\.5' "$exe" || fail "no \"Lua 5.1.5\" inside"
exit "$status"
