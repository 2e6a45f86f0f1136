#!/usr/bin/env bash
# The Windows build's checks, run here under Wine (start it under a virtual display):
#   checks.sh LINUX_BUILD WINDOWS_BUILD [TOOLS_FOLDER]
# - what the Windows programs import: only Windows' own DLLs (a static runtime);
# - Steinberg's validator for Windows (from TOOLS_FOLDER/windows) on the VST3: no test failed;
# - ziv-olma-render.exe against the Linux renderer on a table of inputs, every format written and
#   read (FLAC, Ogg Vorbis, Opus and MP3 through the codec libraries built for Windows), and the
#   batch form with its report and shards on a folder;
# - the standalone program starts, draws its editor with the Linux layout (both pictures in
#   WINDOWS_BUILD/review) and closes cleanly when asked;
# - the saved state and a user preset file written on each side, read on the other, every value exact.
# Prints PASS/FAIL per check and exits 1 when any failed.
set -uo pipefail
linux=$(cd "$1" && pwd) win=$(cd "$2" && pwd) tools=${3:-}

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo "$(dirname "$wine")/wineserver")
export WINEPREFIX="$win/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Each Windows program gets this long before it is ended (and named as such).
wine_limit=${OLMA_WINE_TIMEOUT:-300}

work=$(mktemp -d)
trap '"$wineserver" -k 2>/dev/null; rm -rf "$work"' EXIT
failures=0
pass() { echo "PASS $*"; }
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# Wine's services (services.exe, winedevice.exe, plugplay.exe, rpcss.exe) outlive the program that
# starts them and keep open whatever it was given: started here first, on their own, with their
# output in a file, no later call's pipe is held open by them. One server for every call below.
"$wineserver" -p </dev/null >"$win/wine-services.log" 2>&1
boot=()
[ -f "$WINEPREFIX/system.reg" ] || boot=(-i)   # a fresh prefix is made; an existing one starts
if ! timeout -k 10 "$wine_limit" "$wine" wineboot "${boot[@]}" </dev/null >>"$win/wine-services.log" 2>&1; then
  echo "FAIL Wine did not start its services within $wine_limit s (prefix $WINEPREFIX): $(tail -n 3 "$win/wine-services.log")"
  exit 1
fi

# Wine shows the Linux file system as drive Z:.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
# One Windows program, its output (without Windows' line ends) on standard output and its exit
# status returned; its output goes through a file, never a pipe that Wine could hold open, and
# after $wine_limit seconds it is ended, and said so.
runwin() {
  local out rc
  out=$(mktemp "$work/wine.XXXXXX")
  timeout -k 10 "$wine_limit" "$wine" "$@" </dev/null >"$out" 2>&1
  rc=$?
  tr -d '\r' <"$out"
  rm -f "$out"
  if [ $rc -eq 124 ] || [ $rc -eq 137 ]; then
    echo "TIMEOUT $(basename "$1") ${*:2}: ended after $wine_limit s" >&2
  fi
  return $rc
}
# One Windows program started in the background, its output in FILE ($! is its process): the
# caller bounds how long it may run.
startwin() { local out=$1; shift; "$wine" "$@" </dev/null >"$out" 2>&1 & }
# Waits up to SECONDS for process PID to end and returns its status; ends it and returns 124 if not.
awaitwin() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 124
  fi
  wait "$pid"
}

render_linux="$linux/ziv-olma-render"
render_win="$win/ziv-olma-render.exe"
diff_audio="$linux/crossplatform/olma-audio-diff"
vst3="$win/ZivOlma_artefacts/Release/VST3/ZIV-OLMA.vst3"

# --- Only Windows' own DLLs --------------------------------------------------------------------
system_dlls='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|OLEAUT32|COMDLG32|COMCTL32|WINMM|WS2_32|WSOCK32|IMM32|SHLWAPI|VERSION|WININET|CRYPT32|DWMAPI|WINSPOOL\.DRV|UXTHEME|MSVCRT|RPCRT4|IPHLPAPI|DXGI|D2D1|D3D11|DWRITE|OPENGL32|SETUPAPI|WINTRUST|UUID|API-MS-WIN-.*)\.DLL$'
for binary in "$render_win" "$win/ZivOlma_artefacts/Release/Standalone/ZIV-OLMA.exe" "$vst3/Contents/x86_64-win/ZIV-OLMA.vst3"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p' | tr '[:lower:]' '[:upper:]')
  foreign=$(echo "$imports" | grep -Ev "$system_dlls" || true)
  if [ -n "$imports" ] && [ -z "$foreign" ]; then
    pass "$(basename "$binary") imports only Windows' DLLs ($(echo $imports | tr ' ' ','))"
  else
    fail "$(basename "$binary") imports $(echo $foreign)"
  fi
done
# The bundle as Steinberg's layout has it: Contents/x86_64-win/NAME.vst3, nothing for other machines.
layout=$(cd "$vst3" && find . -type f | sort | tr '\n' ' ')
if [ -f "$vst3/Contents/x86_64-win/ZIV-OLMA.vst3" ] && ! echo "$layout" | grep -Eq 'Contents/(x86-win|arm64|.*linux)'; then
  pass "the VST3 bundle's layout: $layout"
else
  fail "the VST3 bundle's layout: $layout"
fi
exports=$(x86_64-w64-mingw32-objdump -p "$vst3/Contents/x86_64-win/ZIV-OLMA.vst3" | sed -n '/Ordinal\/Name Pointer/,/^$/p')
if echo "$exports" | grep -q ' GetPluginFactory$'; then
  pass "the VST3 exports GetPluginFactory"
else
  fail "the VST3 exports no GetPluginFactory"
fi

# --- Steinberg's validator ------------------------------------------------------------------------
validator="$tools/windows/validator.exe"
if [ -n "$tools" ] && [ -f "$validator" ]; then
  log="$work/validator.log"
  HOME="$work" runwin "$validator" -e "$(winpath "$vst3")" >"$log"
  summary=$(grep -E '^Result: [0-9]+ tests passed, [0-9]+ tests failed' "$log" | tail -n 1)
  if [[ "$summary" =~ ", 0 tests failed" ]]; then
    pass "validator.exe -e: $summary"
  else
    fail "validator.exe -e: ${summary:-no result line}"
    grep -B2 -A6 -E '\[(Failed|XXXXXXX)' "$log" | head -n 60
  fi
else
  echo "SKIPPED validator.exe: not in ${tools:-(no tools folder given)}/windows"
fi

# --- The renderer against the Linux renderer ------------------------------------------------------
# Different compilers and maths libraries: the outputs agree within 1e-5 (full scale 1).
tolerance=1e-5
largest=0
mkdir -p "$work/in" "$work/linux" "$work/windows"
# Renders INPUT into OUTPUT (a name in linux/ and windows/) on both systems with the arguments
# and passes when the two agree within WITHIN (largest difference) and RMS (dBFS); the
# comparison's line is left in `result`.
#   compare_renders LABEL INPUT OUTPUT WITHIN RMS [ARGUMENTS...]
compare_renders() {
  local label=$1 input=$2 output=$3 within=$4 rms=$5 rc
  shift 5
  result=""
  "$render_linux" "$input" "$work/linux/$output" "$@" >/dev/null 2>&1
  runwin "$render_win" "$(winpath "$input")" "$(winpath "$work/windows/$output")" "$@" >"$work/render.log"
  rc=$?
  if [ $rc -ne 0 ]; then
    fail "$label: exit $rc: $(tail -n 3 "$work/render.log")"
  elif result=$("$diff_audio" "$work/linux/$output" "$work/windows/$output" "$within" "$rms"); then
    pass "$label: $result"
  else
    fail "$label: $result"
  fi
}
cases=(
  # input name | seconds rate channels | output extension | renderer arguments
  "stimme-ü Ω|6 44100 1|wav|--preset|Pop Shine"
  "talk|6 48000 2|wav|"
  "hi-res|4 96000 2|aiff|--preset|Podcast Clarity"
  "dark|6 48000 1|wav|--set|presence=60|--set|air=80|--set|silk=30|--set|clean=0"
  "learned|8 48000 2|wav|--learn"
  "small blocks|3 44100 2|wav|--block|37|--set|stereo=1"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name shape extension rest <<<"$entry"
  IFS='|' read -r -a arguments <<<"$rest"
  input="$work/in/$name.wav"
  read -r seconds rate channels <<<"$shape"
  "$linux/ziv-olma-demo-voice" "$input" "$seconds" "$rate" "$channels" >/dev/null
  compare_renders "render '$name' ($shape, .$extension ${arguments[*]})" "$input" "$name.$extension" "$tolerance" 0 "${arguments[@]}"
  largest=$(awk -v a="$largest" -v b="$(echo "$result" | sed -n 's/.*largest difference //p')" 'BEGIN { print (b + 0 > a + 0) ? b : a }')
done
echo "largest difference between the renderers: $largest"

# The batch form: a folder with a subfolder, its report and its shards.
mkdir -p "$work/batch/sub"
cp "$work/in/talk.wav" "$work/batch/"
cp "$work/in/dark.wav" "$work/batch/sub/"
cp "$work/in/stimme-ü Ω.wav" "$work/batch/sub/"
"$render_linux" "$work/batch" --out-dir "$work/linux-batch" --recursive --format wav24 --preset "Pop Shine" \
  --report "$work/linux-report.csv" >/dev/null 2>&1
runwin "$render_win" "$(winpath "$work/batch")" --out-dir "$(winpath "$work/windows-batch")" --recursive --format wav24 \
  --preset "Pop Shine" --report "$(winpath "$work/windows-report.csv")" >"$work/batch.log"
rc=$?
rendered=$(grep -c ',rendered,' "$work/windows-report.csv" 2>/dev/null || echo 0)
batch_ok=1
for f in talk.wav sub/dark.wav "sub/stimme-ü Ω.wav"; do
  "$diff_audio" "$work/linux-batch/$f" "$work/windows-batch/$f" "$tolerance" >/dev/null || batch_ok=0
done
if [ $rc -eq 0 ] && [ "$rendered" = 3 ] && [ $batch_ok = 1 ]; then
  pass "batch: 3 files in a tree, 24-bit, each within $tolerance of Linux's, the report lists 3 rendered"
else
  fail "batch: exit $rc, $rendered rendered in the report, outputs agree: $batch_ok; $(tail -n 3 "$work/batch.log")"
fi

# Shards: the same relative path falls in the same share on both platforms.
shards_ok=1
for k in 1 2; do
  rm -rf "$work/ls" "$work/ws"
  "$render_linux" "$work/batch" --out-dir "$work/ls" --recursive --shard "$k/2" >/dev/null 2>&1
  runwin "$render_win" "$(winpath "$work/batch")" --out-dir "$(winpath "$work/ws")" --recursive --shard "$k/2" >/dev/null
  l=$(cd "$work/ls" 2>/dev/null && find . -type f | sort) w=$(cd "$work/ws" 2>/dev/null && find . -type f | sort)
  [ "$l" = "$w" ] || { shards_ok=0; echo "  share $k/2: Linux [$l] Windows [$w]"; }
done
[ $shards_ok = 1 ] && pass "shards: each share holds the same files on both platforms" || fail "shards differ between the platforms"

# Every format the Linux renderer reads and writes, through the codec libraries built for Windows.
# A bypassed render is the input itself (the FLAC's dither seeded by the input's name, the same on
# both): its FLAC, Opus and MP3 are the very samples Linux's are
# (Vorbis' encoder takes other paths with Windows' maths library: its difference is 70 dB down).
# A processed render differs from Linux's by up to 5e-7, which sends a lossy encoder down other
# paths: its decoded difference is bounded by its level (60 dB under full scale), not sample by sample.
help=$(runwin "$render_win" --help)
if echo "$help" | grep -q 'This build:'; then
  fail "the help still says this build lacks codecs: $(echo "$help" | grep 'This build:')"
else
  pass "the help names no codec this build lacks"
fi
codec_cases=(
  # output | largest difference | its RMS at most (dBFS) | renderer arguments
  "flac|0|-inf|--set|bypass=1"
  "opus|0|-inf|--set|bypass=1"
  "mp3|0|-inf|--set|bypass=1"
  "ogg|0.05|-60|--set|bypass=1"
  "flac|$tolerance|0|--preset|Pop Shine"    # 0 dBFS: the largest difference alone bounds it
  "ogg|0.1|-60|--preset|Pop Shine"
  "opus|0.1|-60|"
  "mp3|0.1|-60|--set|air=80"
)
for entry in "${codec_cases[@]}"; do
  IFS='|' read -r extension within rms rest <<<"$entry"
  IFS='|' read -r -a arguments <<<"$rest"
  compare_renders "write .$extension ${arguments[*]} (within $within, RMS $rms dBFS)" "$work/in/talk.wav" \
    "codec-${extension}-${within}-${#arguments[@]}.$extension" "$within" "$rms" "${arguments[@]}"
done
# And read: each of those files (Linux's) rendered again on both platforms.
for extension in flac ogg opus mp3; do
  compare_renders "read .$extension" "$(ls "$work"/linux/codec-"$extension"-*."$extension" | head -n1)" "read-$extension.wav" "$tolerance" 0
done

# Ctrl-C (Wine hands a SIGINT to the console program as Windows' Ctrl-C event): the batch stops,
# its temporaries go, and it exits 130 with the summary.
mkdir -p "$work/long"
for i in 1 2 3 4 5 6; do "$linux/ziv-olma-demo-voice" "$work/long/v$i.wav" 300 >/dev/null; done
startwin "$work/stop.raw" "$render_win" "$(winpath "$work/long")" --out-dir "$(winpath "$work/long-out")" --jobs 2 --block 1
runner=$!
for _ in $(seq 100); do
  ls "$work/long-out"/.*.part >/dev/null 2>&1 && break
  sleep 0.1
done
pkill -INT -f 'ziv-olma-render.exe'
awaitwin $runner 60
rc=$?
tr -d '\r' <"$work/stop.raw" >"$work/stop.log"
left=$(find "$work/long-out" -name '*.part' | wc -l)
if [ $rc -eq 130 ] && [ "$left" -eq 0 ] && grep -q '^Stopped by Ctrl-C' "$work/stop.log"; then
  pass "Ctrl-C: the batch stops, exit 130, no temporary left ($(grep '^Stopped' "$work/stop.log" | cut -c1-60)...)"
else
  fail "Ctrl-C: exit $rc, $left temporaries left: $(tail -n 2 "$work/stop.log")"
fi

# --- The standalone program: starts, draws its editor as on Linux, closes cleanly ------------------
picture="$linux/crossplatform/olma-window-picture"
review="$win/review"
mkdir -p "$review" "$work/home-linux" "$work/docs-standalone"
HOME="$work/home-linux" ZIV_OLMA_DOCUMENTS="$work/docs-standalone" \
  "$linux/ZivOlma_artefacts/Release/Standalone/ZIV-OLMA" >/dev/null 2>&1 &
linux_app=$!
"$picture" capture ZIV-OLMA "$review/standalone-linux.png" >/dev/null
kill $linux_app 2>/dev/null; wait $linux_app 2>/dev/null
startwin "$work/standalone.log" "$win/ZivOlma_artefacts/Release/Standalone/ZIV-OLMA.exe"
windows_app=$!
if size=$("$picture" capture ZIV-OLMA "$review/standalone-windows.png" 30); then
  pass "the standalone program starts under Wine and shows its window ($size, $review/standalone-windows.png)"
  # taskkill without /F asks the window to close, as its close button does.
  runwin taskkill /IM ZIV-OLMA.exe >/dev/null
  awaitwin $windows_app 15
  rc=$?
  if [ $rc -eq 124 ]; then
    fail "the standalone program did not close within 15 s of being asked"
    pkill -KILL -f 'ZIV-OLMA.exe'
  else
    [ $rc -eq 0 ] && pass "the standalone program closes cleanly when asked (exit 0)" \
      || fail "the standalone program exited $rc on closing: $(tail -n 3 "$work/standalone.log")"
  fi
  if result=$("$picture" compare "$review/standalone-linux.png" "$review/standalone-windows.png"); then
    pass "the standalone's window has the Linux layout: $result"
  else
    fail "the standalone's window differs from the Linux one: $result"
  fi
else
  fail "the standalone program showed no window under Wine: $(tail -n 3 "$work/standalone.log" | tr -d '\r')"
  pkill -KILL -f 'ZIV-OLMA.exe'
  awaitwin $windows_app 5
fi

# --- Saved state and preset files across the platforms --------------------------------------------
probe_linux="$linux/crossplatform/olma-state-probe"
probe_win="$win/crossplatform/olma-state-probe.exe"
"$probe_linux" write-state "$work/linux.state"
runwin "$probe_win" write-state "$(winpath "$work/windows.state")" >/dev/null
for side in linux windows; do
  "$probe_linux" read-state "$work/$side.state" >"$work/$side-on-linux.txt"
  runwin "$probe_win" read-state "$(winpath "$work/$side.state")" >"$work/$side-on-windows.txt"
  if [ -s "$work/$side-on-linux.txt" ] && cmp -s "$work/$side-on-linux.txt" "$work/$side-on-windows.txt"; then
    pass "state written on $side: every value ($(wc -l <"$work/$side-on-linux.txt") in both slots) the same on both platforms"
  else
    fail "state written on $side reads differently:"; diff "$work/$side-on-linux.txt" "$work/$side-on-windows.txt" | head
  fi
done
cmp -s "$work/linux-on-linux.txt" "$work/windows-on-windows.txt" && pass "state: both platforms save the same values" \
  || fail "state: the platforms save different values"

mkdir -p "$work/docs-linux" "$work/docs-windows"
preset_name="Lüftchen Ω"
linux_preset=$(ZIV_OLMA_DOCUMENTS="$work/docs-linux" "$probe_linux" write-preset "$preset_name")
windows_preset=$(ZIV_OLMA_DOCUMENTS="$(winpath "$work/docs-windows")" runwin "$probe_win" write-preset "$preset_name")
windows_preset_unix="$work/docs-windows/${windows_preset#*docs-windows\\}"
windows_preset_unix=${windows_preset_unix//\\//}
if [ -f "$linux_preset" ] && [ -f "$windows_preset_unix" ] && cmp -s "$linux_preset" "$windows_preset_unix"; then
  pass "preset file: the same bytes from both platforms ($(basename "$linux_preset"))"
else
  fail "preset file: Linux wrote '$linux_preset', Windows '$windows_preset'"
fi
for file in "$linux_preset" "$windows_preset_unix"; do
  a=$("$probe_linux" read-preset "$file") b=$(runwin "$probe_win" read-preset "$(winpath "$file")")
  if [ -n "$a" ] && [ "$a" = "$b" ]; then
    pass "preset file from ${file#$work/docs-}: the same values read on both platforms"
  else
    fail "preset file ${file#$work/docs-} reads differently: Linux [$a] Windows [$b]"
  fi
done

if [ $failures -gt 0 ]; then
  echo "Windows checks: $failures failed"
  exit 1
fi
echo "Windows checks: all passed"
