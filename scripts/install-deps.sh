#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and benchmarks with; with the argument
# "fuzz", also clang and its libFuzzer runtime, which only scripts/fuzz.sh needs; with "scanner", also
# ardour, whose VST3 scanner scripts/test.sh runs on the bundles as an outside host (83 packages,
# about 55 MB to download and 213 MB installed, about 60 to 75 s); with "ardour-try", ardour and the
# X tools that scripts/try-in-ardour.sh drives and photographs it with.
# Idempotent: asks apt only for what is missing, and updates its lists only then.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config python3 mold
    libgtest-dev libgmock-dev libbenchmark-dev
    libtinyxml2-dev libxerces-c-dev libboost-dev libutf8proc-dev libsimpleini-dev
    antlr3 libantlr3c-dev default-jre-headless
    libmuparser-dev
    angelscript-dev
    libsndfile1-dev libsamplerate0-dev
    libfftw3-dev libzita-convolver-dev
    libcairo2-dev libpng-dev libjpeg62-turbo-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
    libpango1.0-dev
    # Test only: a small face with Chinese characters, for the text fallback test.
    fonts-wqy-microhei
    librsvg2-dev
    libxcb1-dev libxcb-icccm4-dev libxcb-cursor-dev libxcb-xkb-dev libxcb-randr0-dev libxkbcommon-dev libxkbcommon-x11-dev
    libxcb-xtest0-dev libxcb-xfixes0-dev xvfb xauth
    # vst3-render reads an editor larger than the screen from its off-screen copy.
    libxcb-composite0-dev
    # Test only: the window manager the display tests of menus and dialogs inside a host run with.
    openbox
    # Benchmark only: the editor's paints, seen from the host through the X server's damage reports.
    libxcb-damage0-dev
    libeigen3-dev libqhull-dev
    libgl-dev libegl-dev libglu1-mesa-dev libgl1-mesa-dri
    locales
    dpf-plugins-vst dragonfly-reverb-vst amsynth
    # Test only: hosted plug-ins that size their state at the rate and block size they open with.
    zam-plugins
    # The manual: docs/manual.md through pandoc to groff's ms macros, and groff to PDF; poppler
    # rewrites the editor's picture into the PDF form groff embeds.
    pandoc groff poppler-utils
)
if [ "${1:-}" = "fuzz" ]; then
    packages+=(clang-14 libclang-rt-14-dev)
fi
if [ "${1:-}" = "scanner" ]; then
    packages+=(ardour)
fi
if [ "${1:-}" = "ardour-try" ]; then
    packages+=(ardour xdotool x11-utils imagemagick openbox)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
