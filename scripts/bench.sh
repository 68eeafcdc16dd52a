#!/usr/bin/env bash
# Installs what is missing, builds the benchmark programs in Release and runs them all.
# Extra arguments go to every program (e.g. --benchmark_filter=Formula).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DVELMOR_BUILD_TESTS=OFF -DVELMOR_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/release -j "$(nproc)"
found=0
while IFS= read -r program; do
    found=1
    echo "== ${program#build/release/}"
    "$program" "$@"
done < <(find build/release/Benchmarks -type f -executable -name '*Benchmark*' | sort)
if [ "$found" -eq 0 ]; then
    echo "no benchmark programs built yet"
fi
