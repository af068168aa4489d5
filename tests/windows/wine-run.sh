#!/bin/sh
# Runs a Windows program under Wine for CTest (the cross build's CMAKE_CROSSCOMPILING_EMULATOR).
# Its output goes through files: helpers that Wine starts on the program's behalf inherit its
# streams and would hold CTest's pipes open for seconds after the program has ended.
out="$(mktemp)" err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
status=0
wine "$@" > "$out" 2> "$err" || status=$?
cat "$out"
cat "$err" >&2
exit "$status"
