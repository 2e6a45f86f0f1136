#!/usr/bin/env bash
# The built ZIV-OLMA.clap in the CLAP render host written apart from the plug-in: it is listed as
# one effect by DORIM with Bypass flagged, renders what the offline renderer renders, bit for bit,
# and its saved state brings the settings back; Qtractor's scanner finds it as a stereo effect.
#   clap-render.sh CLAP_RENDER PLUGIN.clap ZIV-OLMA-RENDER DEMO-VOICE AUDIO-DIFF
set -euo pipefail
host=$1 plugin=$2 render=$3 voice=$4 diff=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

list=$("$host" "$plugin" --list)
echo "$list"
grep -qxF 'plugin com.dorim.ziv-olma | ZIV-OLMA | vendor DORIM | version 1.2.0 | features audio-effect equalizer mono stereo' <<<"$list" \
  || fail "not listed as the one effect by DORIM"
[ "$(grep -c ' | bypass' <<<"$list")" = 1 ] && grep -q '| Bypass |.*| bypass' <<<"$list" || fail "Bypass is not the one bypass parameter"

for rate in 44100 96000; do
  "$voice" "$work/in.wav" 2 "$rate" 2
  "$host" "$plugin" "$work/in.wav" "$work/clap.wav" --block 300 --text Presence=70 --text Air=80 --text Trim=-2.5 --save "$work/state.bin"
  "$render" "$work/in.wav" "$work/rendered.wav" --block 300 --set presence=70 --set air=80 --set trim=-2.5 >/dev/null
  "$diff" "$work/clap.wav" "$work/rendered.wav" || fail "at $rate Hz the CLAP renders other audio than the renderer"
done

# A host from Debian: Qtractor's plug-in scanner, as Qtractor runs it on every CLAP it finds.
scanner=/usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan
if [ -x "$scanner" ]; then
  scanned=$(echo "CLAP:$plugin" | xvfb-run -a "$scanner" 2>&1)
  grep -q "^CLAP|ZIV-OLMA|2:2|0:0|10:0|" <<<"$scanned" || fail "Qtractor's scanner did not find a stereo effect with ten parameters: $scanned"
else
  echo "Qtractor's plug-in scanner is not installed: that host's scan skipped"
fi

restored=$("$host" "$plugin" --list --load "$work/state.bin")
grep -q '| Presence |.*"70 %"' <<<"$restored" && grep -q '| Trim |.*"−2.5 dB"' <<<"$restored" || fail "the saved state did not bring the settings back: $restored"
echo "CLAP render host: listed, rendered bit for bit, state restored"
