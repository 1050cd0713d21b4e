#!/usr/bin/env bash
# Size and imported DLLs of two builds of the executable side by side
# (Markdown). A report, not a check: it fails only when a file is missing.
#   tools/ci/exe-report.sh MINGW_EXE MSVC_EXE
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 MINGW_EXE MSVC_EXE" >&2; exit 2; }
objdump=x86_64-w64-mingw32-objdump
imports() { "$objdump" -p "$1" | awk '/DLL Name:/ { print tolower($3) }' | sort; }
echo "| | MinGW-w64 (make dist) | MSVC |"
echo "|---|---|---|"
echo "| Size (bytes) | $(stat -c %s "$1") | $(stat -c %s "$2") |"
echo "| Imported DLLs | $(imports "$1" | paste -sd ' ') | $(imports "$2" | paste -sd ' ') |"
echo "| Only in MinGW | $(comm -23 <(imports "$1") <(imports "$2") | paste -sd ' ') | |"
echo "| Only in MSVC | | $(comm -13 <(imports "$1") <(imports "$2") | paste -sd ' ') |"
