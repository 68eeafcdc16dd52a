#!/usr/bin/env bash
# Scans a bundle with ardour's VST3 scanner as an outside host and checks what it found: exit 0,
# and each expected attribute (name, vendor, category, buses, ...) in the cache entry it reports.
# usage: scan-bundle.sh SCANNER BUNDLE.vst3 'attribute="value"'...
set -euo pipefail
scanner=$1
bundle=$2
shift 2
if [ ! -d "$bundle" ]; then
    echo "no bundle at $bundle (scripts/test.sh builds it)"
    exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
status=0
output=$(env -u XDG_CONFIG_HOME HOME="$home" LD_LIBRARY_PATH="$(dirname "$scanner")" timeout 60 "$scanner" -f -v "$bundle" 2>&1) || status=$?
echo "$output"
if [ "$status" -ne 0 ]; then
    echo "scanner failed with exit code $status"
    exit 1
fi
for expected in "$@"; do
    if ! grep -qF "$expected" <<<"$output"; then
        echo "missing in the scanner's report: $expected"
        exit 1
    fi
done
