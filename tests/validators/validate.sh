#!/usr/bin/env bash
# Runs a standard plug-in validator on the built VST3 bundle, with a fresh HOME so that no user
# file is read or written:
#   validate.sh pluginval|vst3-validator BUNDLE TOOLS_FOLDER
# The validator is taken from TOOLS_FOLDER, else from PATH; without one the test says it was
# skipped (exit 77, which CTest reports as skipped).
set -uo pipefail
kind=$1 bundle=$2 tools=$3

case $kind in
  pluginval)      names=(pluginval) ;;
  vst3-validator) names=(vst3-validator validator) ;;
  *) echo "unknown validator '$kind'" >&2; exit 2 ;;
esac

tool=""
for name in "${names[@]}"; do
  if [ -x "$tools/$name" ]; then tool="$tools/$name"; break; fi
  if command -v "$name" >/dev/null 2>&1; then tool=$(command -v "$name"); break; fi
done
if [ -z "$tool" ]; then
  echo "SKIPPED: $kind is neither in $tools nor on PATH"
  exit 77
fi

home=$(mktemp -d)
log=$(mktemp)
trap 'rm -rf "$home" "$log"' EXIT

if [ "$kind" = pluginval ]; then
  # Every test at the strictest level, the editor tests included (they need a display).
  HOME=$home "$tool" --strictness-level 10 --validate "$bundle" >"$log" 2>&1
  rc=$?
  grep -E '^!!!|Strictness level|^(SUCCESS|FAILURE)' "$log"
  if [ $rc -ne 0 ] || grep -q '^!!!' "$log" || ! grep -q '^SUCCESS' "$log"; then
    tail -n 60 "$log"
    exit 1
  fi
else
  # Steinberg's extensive tests.
  HOME=$home "$tool" -e "$bundle" >"$log" 2>&1
  rc=$?
  summary=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1)
  echo "${summary:-no result line}"
  if [ $rc -ne 0 ] || [[ ! "$summary" =~ ", 0 tests failed" ]]; then
    grep -B2 -A6 -E '\[(Failed|XXXXXXX)' "$log" | head -n 80
    exit 1
  fi
fi
