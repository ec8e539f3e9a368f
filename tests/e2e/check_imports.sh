#!/usr/bin/env bash
# Every function tolvane.exe imports exists on Windows Vista: it is in the
# list of known functions, and the first Windows that has it is Vista or
# older. A later one must be looked up at run time (GetProcAddress).
#   check_imports.sh TOLVANE_EXE OBJDUMP LIST
set -u
exe=$1 objdump=$2 list=$3
status=0
declare -A first
while read -r dll name since; do
  [ -n "$dll" ] && [ "${dll#\#}" = "$dll" ] && first["$dll $name"]=$since
done <"$list"

imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ { dll = tolower($3); next }
  /^\t[0-9a-f]+\t +[0-9]+  / { print dll, $3 }')
[ -n "$imports" ] || { echo "check_imports: no imports read from $exe" >&2; exit 1; }
while read -r dll name; do
  since=${first["$dll $name"]:-}
  case "$since" in
    2000 | xp | vista) ;;
    "") echo "check_imports: $dll $name is not known to exist on Windows Vista" >&2; status=1 ;;
    *) echo "check_imports: $dll $name came with Windows $since: look it up at run time" >&2; status=1 ;;
  esac
done <<<"$imports"
exit "$status"
