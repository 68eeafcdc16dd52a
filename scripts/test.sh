#!/usr/bin/env bash
# Installs what is missing, builds every test under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs them, then builds the threading tests under ThreadSanitizer and runs those.
set -euo pipefail
cd "$(dirname "$0")/.."

# VELMOR_STAGE_TIMES=FILE appends "stage wall user system" (seconds, children included) for each
# stage to FILE; scripts/ci-time.sh reads it. Without it the stages just run.
stage() {
    local name=$1; shift
    if [ -z "${VELMOR_STAGE_TIMES:-}" ]; then "$@"; return; fi
    local TIMEFORMAT="$name %R %U %S"
    { time "$@" 2>&3; } 3>&2 2>>"$VELMOR_STAGE_TIMES"
}
packages() {
    bash scripts/install-deps.sh scanner
    python3 scripts/check-includes.py
}

# With ardour's VST3 scanner, which checks the product's bundle as an outside host; then each area
# includes only what its CMakeLists.txt says it uses, checked before anything is built.
stage packages packages

# A fresh clone in another folder still hits the compiler cache: paths are hashed relative to it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# The test programs start with this option (Tests/Support/LeakSuppressions.cpp); the tools they run
# (vst3-render loading a bundle) take it from here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}intercept_tls_get_addr=0"

# Pictures the tests draw for people to look at (a window of every control) are kept here.
export VELMOR_ARTIFACT_DIR="${VELMOR_ARTIFACT_DIR:-$PWD/build/artifacts}"

jobs=$(nproc)
# -Og: compiles as fast as -O0 under the sanitizers, and the tests run faster (the product's DSP
# tests in 20 s instead of 47 s on two cores). The test programs' own files compile at -O0 without
# UBSan's vptr check (cmake/Sanitizers.cmake); the libraries they test keep -Og and every check.
# Line tables only (-g1): sanitizer reports still name file and line, and compiling takes a third less
# (the test programs' own files go without, cmake/Sanitizers.cmake).
# Each test program and each library in one unity batch: about a third less compile time than batches
# of eight (the libraries of the AddressSanitizer build: 610 CPU-seconds instead of 920), at most about
# 1 GB for the largest; an edit then recompiles its whole library or program (see cmake/Velmor.cmake).
common=(-G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -Og" "-DCMAKE_C_FLAGS_DEBUG=-g1 -Og"
        -DVELMOR_UNITY_BATCH_SIZE=0 -DVELMOR_TEST_UNITY_BATCH_SIZE=0)

# The scanner is not sanitizer-built: it scans the Release bundle, built as scripts/run.sh builds it
# (each library in one unity batch there too, cmake/Velmor.cmake).
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_TESTS=OFF >/dev/null
stage release cmake --build build/run -j "$jobs" --target KordraxVST3

cmake -S . -B build/asan "${common[@]}" -DVELMOR_SANITIZER=address -DVELMOR_SCANNED_BUNDLE="$PWD/build/run/Kordrax.vst3" \
    >/dev/null
stage asan-build cmake --build build/asan -j "$jobs"

# The ThreadSanitizer build starts beside the AddressSanitizer tests at idle priority: the tests
# leave more than a quarter of the cores' time unused (they wait for the X server, for child
# processes and timers), which the build takes without taking time from them. Its output goes to
# a file, shown when it fails; the build is stopped with the script.
cmake -S . -B build/tsan "${common[@]}" -DVELMOR_SANITIZER=thread >/dev/null
if chrt --idle 0 true 2>/dev/null; then idle=(chrt --idle 0); else idle=(nice -n 19); fi
tsan_log=build/tsan/build.log
"${idle[@]}" ninja -C build/tsan -j "$jobs" velmor-tsan-tests >"$tsan_log" 2>&1 &
tsan_build=$!
trap 'kill "$tsan_build" 2>/dev/null || true' EXIT
stage asan-tests ctest --test-dir build/asan -j "$jobs" --output-on-failure

tsan_wait() {
    local status=0
    wait "$tsan_build" || status=$?
    trap - EXIT
    if [ "$status" -ne 0 ]; then
        cat "$tsan_log" >&2
        return "$status"
    fi
}
# Its stage is what is left of it once the tests are done; its CPU time counts in the stage
# during which it ends.
stage tsan-build tsan_wait
# TSan's shadow memory needs the classic address layout on kernels with high mmap randomisation.
stage tsan-tests setarch "$(uname -m)" -R ctest --test-dir build/tsan -L tsan -j "$jobs" --output-on-failure
