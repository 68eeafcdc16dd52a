#!/usr/bin/env bash
# Installs what is missing, builds the benchmark programs in Release and runs them all.
# Extra arguments go to every program (e.g. --benchmark_filter=Formula). The product's program
# runs its benchmarks five times, interleaved, so that its closing summary holds medians; the
# summary is printed again at the very end. It runs on one core (the last one; VELMOR_BENCH_CORE
# names another, an empty value runs it unpinned), as its figures are for one core: a shared
# machine otherwise moves it between cores and its ratios with it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVELMOR_BUILD_TESTS=OFF -DVELMOR_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/release -j "$(nproc)"
found=0
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
while IFS= read -r program; do
    found=1
    echo "== ${program#build/release/}"
    if [[ "$program" == */VelmorPluginsKordraxBenchmarks ]]; then
        pin=()
        core=${VELMOR_BENCH_CORE-$(($(nproc) - 1))}
        if [ -n "$core" ] && command -v taskset >/dev/null && taskset -c "$core" true 2>/dev/null; then
            pin=(taskset -c "$core")
        fi
        "${pin[@]}" "$program" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
            --benchmark_report_aggregates_only=true "$@" | tee "$summary"
    else
        "$program" "$@"
    fi
done < <(find build/release/Benchmarks -type f -executable -name '*Benchmark*' | sort)
if [ "$found" -eq 0 ]; then
    echo "no benchmark programs built yet"
elif grep -q '^Summary' "$summary"; then
    echo
    sed -n '/^Summary/,$p' "$summary"
fi
