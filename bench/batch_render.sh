#!/usr/bin/env bash
# Batch throughput of ziv-olma-render: 200 generated voice files of 5 to 30 s rendered with
# --jobs 1 and --jobs 2 (the median of three runs each, alternating), and the per-file overhead
# (start, open, close) from 200 files of 10 ms each with --jobs 1, and what --report (a record per
# file with EBU R128 loudness in and out and the true peak), the metadata (each file tagged by
# ffmpeg: INFO and bext, carried against --metadata strip), --loudness podcast, --learn (which reads
# each file to learn from it and to seed the guard, then renders it) and --auto (Learn stretch by
# stretch) cost with --jobs 1.
#   bench/batch_render.sh [BUILD_DIR] [FOLDER]     (defaults: build, a new temporary folder)
# Every output is written in full to the disk (fsync) before it replaces its target, so on a
# slow disk the disk bounds the scaling; a FOLDER on tmpfs (/dev/shm) measures the renderer alone.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
render="$build/ziv-olma-render" voice="$build/ziv-olma-demo-voice"
work=$(mktemp -d ${2:+"$2/ziv-olma-bench.XXXXXX"})
trap 'rm -rf "$work"' EXIT
export ZIV_OLMA_DOCUMENTS="$work"

mkdir -p "$work/library" "$work/tiny"
audio=0
for i in $(seq 0 199); do
  seconds=$(( 5 + (i * 7) % 26 ))
  audio=$(( audio + seconds ))
  name=$(printf 'line%03d.wav' "$i")
  (cd "$work/library" && "$voice" "$name" "$seconds" >/dev/null)
  # Tagged as a recorder and an editor leave a take: INFO and bext with its time reference.
  ffmpeg -nostdin -loglevel error -y -i "$work/library/$name" -c copy -write_bext 1 -metadata title="Line $i" \
    -metadata artist="Voice" -metadata description="Scene $i" -metadata time_reference=$(( i * 48000 )) "$work/tagged.wav"
  mv "$work/tagged.wav" "$work/library/$name"
done
(cd "$work/tiny" && "$voice" t.wav 0.01 >/dev/null)
for i in $(seq 1 199); do cp "$work/tiny/t.wav" "$work/tiny/t$i.wav"; done

now() { date +%s.%N; }
run() {  # jobs, input folder, [more options] -> seconds of wall time
  rm -rf "$work/out" "$work/report.jsonl"
  local start; start=$(now)
  "$render" "$2" --out-dir "$work/out" --jobs "$1" "${@:3}" >/dev/null
  awk -v a="$(now)" -v b="$start" 'BEGIN { printf "%.3f", a - b }'
}
median() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

one=() two=() reported=() stripped=() loud=() learned=() automated=()
for round in 1 2 3; do
  one+=("$(run 1 "$work/library")")
  two+=("$(run 2 "$work/library")")
  reported+=("$(run 1 "$work/library" --report "$work/report.jsonl")")
  stripped+=("$(run 1 "$work/library" --metadata strip)")
  loud+=("$(run 1 "$work/library" --loudness podcast)")
  learned+=("$(run 1 "$work/library" --learn)")
  automated+=("$(run 1 "$work/library" --auto)")
done
tiny=()
for round in 1 2 3; do tiny+=("$(run 1 "$work/tiny")"); done

m1=$(median "${one[@]}") m2=$(median "${two[@]}") mt=$(median "${tiny[@]}") mr=$(median "${reported[@]}")
ms=$(median "${stripped[@]}") ml=$(median "${loud[@]}") mn=$(median "${learned[@]}") ma=$(median "${automated[@]}")
awk -v folder="$(df --output=fstype "$work" | tail -n 1) $work" -v audio="$audio" -v m1="$m1" -v m2="$m2" -v mt="$mt" -v mr="$mr" \
    -v ms="$ms" -v ml="$ml" -v mn="$mn" -v ma="$ma" -v strip="${stripped[*]}" -v loud="${loud[*]}" -v learn="${learned[*]}" \
    -v auto="${automated[*]}" \
    -v one="${one[*]}" -v two="${two[*]}" -v rep="${reported[*]}" 'BEGIN {
  printf "library: 200 files, %d s of stereo audio (%.2f hours) in %s\n", audio, audio / 3600, folder
  printf "--jobs 1: %.2f s (runs: %s)\n", m1, one
  printf "--jobs 2: %.2f s (runs: %s)\n", m2, two
  printf "throughput --jobs 2 / --jobs 1: %.2f (target at least 1.8)\n", m1 / m2
  printf "real-time factor: %.0fx with --jobs 1, %.0fx with --jobs 2\n", audio / m1, audio / m2
  printf "per-file overhead: %.2f ms (200 files of 10 ms, %.3f s in all; target under 5 ms)\n", mt * 1000 / 200, mt
  printf "--jobs 1 with --report: %.2f s (runs: %s): %+.1f %% of the batch'"'"'s time (target at most 25 %%)\n", mr, rep, (mr / m1 - 1) * 100
  printf "--jobs 1 with --metadata strip: %.2f s (runs: %s): carrying the metadata costs %+.1f %% (target at most 2 %%)\n", ms, strip, (m1 / ms - 1) * 100
  printf "--jobs 1 with --loudness podcast: %.2f s (runs: %s): %+.1f %% of the batch'"'"'s time (target at most 30 %%)\n", ml, loud, (ml / m1 - 1) * 100
  printf "--jobs 1 with --learn: %.2f s (runs: %s): %.2fx a plain batch'"'"'s time (target at most 1.5x)\n", mn, learn, mn / m1
  printf "--jobs 1 with --auto: %.2f s (runs: %s): %.2fx a plain batch'"'"'s time (target at most 2x)\n", ma, auto, ma / m1
}'
