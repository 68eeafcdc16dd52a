#!/usr/bin/env bash
# Installs the Kordrax VST3 bundle where Linux hosts look for plug-ins without any setting:
#   bash scripts/install.sh              builds the Release bundle and copies it to ~/.vst3/
#   bash scripts/install.sh --system     the same into /usr/local/lib/vst3/ (asks for sudo)
#   bash scripts/install.sh --uninstall  removes the installed bundle (with --system: the system one)
# An older copy is replaced whole: the new bundle is copied beside it first, then swapped in, so
# no file of an older build stays and a failed copy leaves the old one working.
# Your presets, skins and settings live outside the bundle (~/Documents/Tarnwick Audio, ~/.config)
# and are never touched.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
    echo "usage: bash scripts/install.sh [--system] [--uninstall]" >&2
    exit 2
}

folder="$HOME/.vst3"
system=0
uninstall=0
for arg in "$@"; do
    case "$arg" in
        --system) system=1 ;;
        --uninstall) uninstall=1 ;;
        *) usage ;;
    esac
done
SUDO=""
if [ "$system" = 1 ]; then
    folder=/usr/local/lib/vst3
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
fi
bundle="$folder/Kordrax.vst3"

if [ "$uninstall" = 1 ]; then
    if [ -e "$bundle" ]; then
        $SUDO rm -rf -- "$bundle"
        echo "install.sh: removed $bundle"
    else
        echo "install.sh: no bundle at $bundle"
    fi
    exit 0
fi

cd "$root"
bash scripts/install-deps.sh
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# The build's output is shown only when it fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_TESTS=OFF &&
    cmake --build build/run -j "$(nproc)" --target KordraxVST3 KordraxPackage; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "install.sh: the build failed; nothing was installed" >&2
    exit 1
fi
built=build/run/Kordrax.vst3

$SUDO mkdir -p "$folder"
staged="$folder/.Kordrax.vst3.installing"
$SUDO rm -rf -- "$staged"
$SUDO cp -R "$built" "$staged"
$SUDO rm -rf -- "$bundle"
$SUDO mv -- "$staged" "$bundle"
echo "install.sh: installed $bundle"
if [ ! -f "$bundle/Contents/Resources/Kordrax data/manual.pdf" ]; then
    echo "install.sh: the bundle has no manual.pdf (pandoc or groff missing); see docs/manual.md" >&2
fi
