#!/usr/bin/env bash
# The LV2 bundle names the plug-in and its parameters by the URIs hosts keep in their sessions:
#   lv2-uris.sh BUNDLE
# Read with Debian's sordi, as statements, so that any way of writing the Turtle counts alike.
set -euo pipefail
bundle=$1
uri="urn:dorim:ziv-olma"
rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#type"
lv2="http://lv2plug.in/ns/lv2core#"

statements=$(for ttl in manifest.ttl dsp.ttl; do sordi "file://$bundle/$ttl"; done)
expect() {
  if ! grep -qF -- "$1" <<<"$statements"; then
    echo "missing: $1" >&2
    exit 1
  fi
}

expect "<$uri> <$rdf> <${lv2}Plugin>"
for id in presence air silk trim mix clean stereo bypass; do
  expect "<$uri:$id> <$rdf> <${lv2}Parameter>"
done
echo "the plug-in and its eight parameters keep their URIs"
