#!/usr/bin/env bash
# Installs what is missing, builds the Kordrax VST3 bundle and the vst3-render host in Release, and
# renders IN.wav through the plug-in to a mono 32-bit float OUT.wav (latency compensated, tail
# played out), then says what it rendered: input and output length, sample rate, latency, tail
# played, peak level and time taken. Further arguments go to vst3-render, e.g. --param "In Gain=-6"
# or --block 256; `bash scripts/run.sh --list-params` lists the parameters.
set -euo pipefail
caller=$PWD
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ $# -lt 1 ] || { [ "$1" != "--list-params" ] && [ $# -lt 2 ]; }; then
    echo "usage: bash scripts/run.sh IN.wav OUT.wav [vst3-render options]" >&2
    echo "       bash scripts/run.sh --list-params" >&2
    exit 2
fi

# A missing or unreadable input is said at once, before the build.
if [ "$1" != "--list-params" ]; then
    if [ ! -e "$1" ]; then
        echo "run.sh: no input file $1" >&2
        exit 1
    fi
    if [ -d "$1" ] || [ ! -r "$1" ]; then
        echo "run.sh: cannot read the input $1" >&2
        exit 1
    fi
fi

cd "$root"
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target KordraxVST3 vst3-render >/dev/null
render=(build/run/Tools/VST3Render/vst3-render --plugin build/run/Kordrax.vst3)

if [ "$1" = "--list-params" ]; then
    exec "${render[@]}" --list-params
fi
# Paths are the caller's.
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$caller/$1" ;; esac; }
in=$(absolute "$1")
out=$(absolute "$2")
shift 2
exec "${render[@]}" "$@" "$in" "$out"
