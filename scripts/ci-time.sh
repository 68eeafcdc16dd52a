#!/usr/bin/env bash
# Times the README's test command as a newcomer meets it: a fresh clone of this checkout's HEAD in
# a temporary folder, pinned to two cores, the compiler cache off (cold) or on (--warm), and prints
# wall, user and system seconds for each stage of scripts/test.sh and the load average around it.
#   bash scripts/ci-time.sh [--warm] [--cores LIST] [--keep DIR]
# LIST as taskset takes it (default 0,1). --keep DIR leaves the clone, its builds and the log in DIR
# (which must not exist yet): each build's .ninja_log then tells where the stage's time went.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
warm=0
cores=0,1
keep=""
while [ $# -gt 0 ]; do
    case "$1" in
        --warm) warm=1 ;;
        --cores) cores=$2; shift ;;
        --keep) keep=$2; shift ;;
        *) echo "usage: bash scripts/ci-time.sh [--warm] [--cores LIST] [--keep DIR]" >&2; exit 2 ;;
    esac
    shift
done

if [ -n "$keep" ]; then
    if [ -e "$keep" ]; then
        echo "ci-time: $keep exists already" >&2
        exit 2
    fi
    mkdir -p "$keep"
    work=$(cd "$keep" && pwd)
else
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
fi
git clone -q --no-local "$root" "$work/clone"
times="$work/times"
: >"$times"

if [ "$warm" -eq 1 ]; then cache=(); else cache=(CCACHE_DISABLE=1); fi
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
start=$(date +%s.%N)
status=0
env "${cache[@]}" VELMOR_STAGE_TIMES="$times" taskset -c "$cores" bash "$work/clone/scripts/test.sh" \
    >"$work/log" 2>&1 || status=$?
end=$(date +%s.%N)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/log" >&2
    echo "ci-time: the test command failed (exit $status)" >&2
fi
echo "cores $cores, compiler cache $([ "$warm" -eq 1 ] && echo on || echo off)," \
     "load average $load_before before, $load_after after"
awk -v total="$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')" '
    BEGIN { printf "| %-11s | %9s | %9s | %9s |\n|---|---:|---:|---:|\n", "stage", "wall s", "user s", "system s" }
    { printf "| %-11s | %9.1f | %9.1f | %9.1f |\n", $1, $2, $3, $4; w += $2; u += $3; s += $4 }
    END { printf "| %-11s | %9.1f | %9.1f | %9.1f |\n", "stages", w, u, s
          printf "whole command: %.1f s wall (%.1f min)\n", total, total / 60 }' "$times"
exit "$status"
