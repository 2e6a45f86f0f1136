#!/usr/bin/env bash
# The Debian package as a user gets it: made from the build, its contents as expected, lintian
# without errors or warnings, and what it holds loaded from a temporary root it is unpacked into
# (never the machine's own system folders): the VST3 and LV2 through the project's host tests,
# the LV2 through lv2ls and lv2_validate, the renderer on a short file, the standalone under Xvfb.
#   package.sh BUILD_DIR VERSION VST3_HOST_TEST LV2_HOST_TEST DEMO_VOICE [JUCE_SOURCE_DIR]
# A build with the CLAP names its CLAP host test in OLMA_CLAP_HOST_TEST: the package then carries
# the CLAP too, loaded from the unpacked root by that test.
# Built against Debian's JUCE, whose codecs are the system's libraries, lintian must find nothing.
# Built against a JUCE source folder, which compiles its own copies of zlib, libpng and libjpeg in,
# lintian's embedded-library errors are expected and left out (the Debian package is made from
# the Debian build).
set -euo pipefail
build=$1 version=$2 vst3_test=$3 lv2_test=$4 demo_voice=$5 juce_source=${6:-}
deb="$build/ziv-olma_${version}_amd64.deb"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --build "$build" --target package >/dev/null
[ -f "$deb" ] || fail "no $deb"

expected="./usr/bin/ziv-olma
./usr/bin/ziv-olma-render
./usr/lib/lv2/ZIV-OLMA.lv2/dsp.ttl
./usr/lib/lv2/ZIV-OLMA.lv2/libZIV-OLMA.so
./usr/lib/lv2/ZIV-OLMA.lv2/manifest.ttl
./usr/lib/lv2/ZIV-OLMA.lv2/ui.ttl
./usr/lib/vst3/ZIV-OLMA.vst3/Contents/x86_64-linux/ZIV-OLMA.so
./usr/share/applications/ziv-olma.desktop
./usr/share/doc/ziv-olma/changelog.gz
./usr/share/doc/ziv-olma/copyright"
for size in 16 24 32 48 64 128 256 512; do
  expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/ziv-olma.png"
done
expected+=$'\n'"./usr/share/man/man1/ziv-olma-render.1.gz"$'\n'"./usr/share/man/man1/ziv-olma.1.gz"
# JUCE 8 adds the VST3 module description to the bundle.
if find "$build" -path '*VST3/ZIV-OLMA.vst3/Contents/Resources/moduleinfo.json' | grep -q .; then
  expected+=$'\n'"./usr/lib/vst3/ZIV-OLMA.vst3/Contents/Resources/moduleinfo.json"
fi
clap_test=${OLMA_CLAP_HOST_TEST:-}
[ -z "$clap_test" ] || expected+=$'\n'"./usr/lib/clap/ZIV-OLMA.clap"$'\n'"./usr/share/lintian/overrides/ziv-olma"
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v '/$' | sort)
if [ "$files" != "$(sort <<<"$expected")" ]; then
  diff <(sort <<<"$expected") <(echo "$files") >&2 || true
  fail "the package's files differ from the expected ones"
fi
dpkg-deb -f "$deb" Depends | grep -q 'libsndfile1' || fail "the dependencies were not computed from the binaries"

if command -v lintian >/dev/null; then
  complaints=$(lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep -E '^(E|W):' || true)
  if [ -n "$juce_source" ]; then
    complaints=$(grep -v ' embedded-library ' <<<"$complaints" || true)
  fi
  [ -z "$complaints" ] || fail "lintian: $complaints"
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
usr="$root/usr"

desktop-file-validate "$usr/share/applications/ziv-olma.desktop" || fail "desktop-file-validate"
for page in ziv-olma ziv-olma-render; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done
# A PNG's width and height are the big-endian words at bytes 16 and 20.
[ "$(od -An -tx1 -j16 -N8 "$usr/share/icons/hicolor/256x256/apps/ziv-olma.png" | tr -d ' \n')" = 0000010000000100 ] \
  || fail "the 256 icon is not 256 pixels square"

LV2_PATH="$usr/lib/lv2" lv2ls | grep -qxF 'urn:dorim:ziv-olma' || fail "lv2ls does not list the packaged plug-in"
lv2_validate "$usr/lib/lv2/ZIV-OLMA.lv2/manifest.ttl" "$usr/lib/lv2/ZIV-OLMA.lv2/dsp.ttl" "$usr/lib/lv2/ZIV-OLMA.lv2/ui.ttl" >/dev/null \
  || fail "lv2_validate"

home=$(mktemp -d "$root/home.XXXX")
export HOME=$home ZIV_OLMA_DOCUMENTS=$home
OLMA_VST3_PATH="$usr/lib/vst3/ZIV-OLMA.vst3" "$vst3_test" --gtest_filter='Vst3Host.ScanFindsOneEqEffectByDorim:Vst3Host.ProcessesAudio' >/dev/null \
  || fail "the packaged VST3 did not load in the VST3 host test"
OLMA_LV2_FOLDER="$usr/lib/lv2" OLMA_RENDER_PATH="$usr/bin/ziv-olma-render" "$lv2_test" >/dev/null \
  || fail "the packaged LV2 did not pass the LV2 host test"
if [ -n "$clap_test" ]; then
  OLMA_CLAP_PATH="$usr/lib/clap/ZIV-OLMA.clap" OLMA_RENDER_PATH="$usr/bin/ziv-olma-render" "$clap_test" >/dev/null \
    || fail "the packaged CLAP did not pass the CLAP host test"
fi

# The whole help first: a reader that stops after a line would end the writer by SIGPIPE.
help=$("$usr/bin/ziv-olma-render" --help) || fail "ziv-olma-render --help failed"
grep -q '^usage: ziv-olma-render' <<<"$help" || fail "ziv-olma-render --help"
"$demo_voice" "$home/in.wav" 1 >/dev/null
"$usr/bin/ziv-olma-render" "$home/in.wav" "$home/out.wav" --preset "Pop Shine" >/dev/null || fail "the packaged renderer failed"
[ -s "$home/out.wav" ] || fail "the packaged renderer wrote nothing"

# The standalone starts and stays up (its window on a virtual display).
xvfb-run -a -s "-screen 0 1920x1200x24" sh -c "'$usr/bin/ziv-olma' & pid=\$!; sleep 4; kill -0 \$pid && kill \$pid" >/dev/null 2>&1 \
  || fail "the packaged standalone did not stay up"
echo "package $deb: contents, lintian, desktop entry, manual pages, VST3, LV2, renderer and standalone all fine"
