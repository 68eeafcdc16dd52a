#!/usr/bin/env bash
# Builds every fuzz harness of Fuzz/ with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (build/fuzz) and runs each for the given seconds (default 60).
# Each harness starts from its committed seeds (Fuzz/corpus/<harness>) and grows its own corpus in
# build/fuzz/corpus/<harness>, kept from run to run. A finding (crash, sanitizer report, lost data,
# timeout, memory blow-up) is saved as a reproducer in Fuzz/reproducers/<harness>/, the run goes on,
# and the script fails at the end. Extra arguments after the seconds pick harnesses by name.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true

bash scripts/install-deps.sh fuzz
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" "-DCMAKE_C_FLAGS_DEBUG=-g -O1" \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
      -DVELMOR_SANITIZER=fuzzer -DVELMOR_BUILD_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "${FUZZ_BUILD_JOBS:-$(nproc)}"

findings=0
summary=()
for program in $(find build/fuzz/Fuzz -maxdepth 1 -type f -executable -name '*Fuzzer' | sort); do
    harness=$(basename "$program" Fuzzer)
    if [ $# -gt 0 ] && [[ " $* " != *" $harness "* ]]; then
        continue
    fi
    corpus=build/fuzz/corpus/$harness
    reproducers=Fuzz/reproducers/$harness
    mkdir -p "$corpus" "$reproducers" Fuzz/corpus/"$harness"
    before=$(find "$reproducers" -type f | wc -l)
    dictionary=()
    if [ -f Fuzz/dictionaries/"$harness".dict ]; then dictionary=(-dict=Fuzz/dictionaries/"$harness".dict); fi
    log=build/fuzz/$harness.log
    echo "== $harness (${seconds} s)"
    # One fuzzing job at a time that restarts after a finding, so that every finding is kept.
    "$program" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$reproducers/" "${dictionary[@]}" "$corpus" Fuzz/corpus/"$harness" >"$log" 2>&1 || true
    executions=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    after=$(find "$reproducers" -type f | wc -l)
    new=$((after - before))
    findings=$((findings + new))
    summary+=("$(printf '%-20s %12s executions  %d new finding(s)' "$harness" "${executions:-0}" "$new")")
done

echo
printf '%s\n' "${summary[@]}"
if [ "$findings" -gt 0 ]; then
    echo "new reproducers in Fuzz/reproducers/: replay one with build/fuzz/Fuzz/<harness>Fuzzer <file>"
    exit 1
fi
