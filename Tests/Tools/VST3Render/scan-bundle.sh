#!/usr/bin/env bash
# Scans a bundle with ardour's VST3 scanner and checks what it found: exit 0, and the cache entry
# with the test plug-in's name, vendor, category and one mono main bus each way.
# usage: scan-bundle.sh SCANNER BUNDLE.vst3
set -euo pipefail
scanner=$1
bundle=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
output=$(HOME="$home" LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -f -v "$bundle" 2>&1) || {
    echo "$output"
    echo "scanner failed with exit code $?"
    exit 1
}
echo "$output"
for expected in 'name="Test Gain"' 'vendor="Velmor Tests"' 'category="Fx|Distortion"' 'sdk-version="VST 3.6.13"' \
    'n_inputs="1"' 'n_outputs="1"' 'uid="6A1B2C3D4E5F40718293A4B5C6D7E8F9"'; do
    if ! grep -qF "$expected" <<<"$output"; then
        echo "missing in the scanner's report: $expected"
        exit 1
    fi
done
