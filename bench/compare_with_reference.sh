#!/usr/bin/env bash
# Sets the engine beside the Python yardstick: generates replies of the given sizes, runs
# engine_throughput and reference.py on each, checks that both write byte-identical
# clipboard text, and prints both speeds and their ratio (by the CPU-time medians, which a
# busy machine disturbs less than the wall clock, and by the fastest runs), then the ratio's
# median over back-to-back pairs of runs.
#
#   bench/compare_with_reference.sh BUILD_DIR [SIZE...]     (sizes default to 1M 20M)
#   RUNS=N sets the runs per measurement (default 11).
#
# BUILD_DIR is a build configured with -DKESTROVA_BENCHMARKS=ON in Release, with the
# make_reply and engine_throughput targets built. Exits non-zero if any texts differ.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_DIR [SIZE...]" >&2
    exit 2
fi
build=$1
shift
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then
    sizes=(1M 20M)
fi
runs=${RUNS:-11}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpu_rate() { sed -n 's/.*CPU median [0-9.]* ms = \([0-9.]*\) MB\/s.*/\1/p'; }
best_rate() { sed -n 's/.*(fastest [0-9.]* ms = \([0-9.]*\) MB\/s).*/\1/p'; }

status=0
for size in "${sizes[@]}"; do
    reply=$work/reply-$size.json
    "$build/bench/make_reply" "$size" "$reply" 2>/dev/null
    engine=$("$build/bench/engine_throughput" "$reply" --runs "$runs" --text "$work/engine-$size.txt")
    reference=$(python3 "$here/reference.py" "$reply" --runs "$runs" --text "$work/reference-$size.txt")
    echo "== $size"
    echo "$engine"
    echo "$reference"
    if cmp -s "$work/engine-$size.txt" "$work/reference-$size.txt"; then
        echo "clipboard text: identical ($(wc -c < "$work/engine-$size.txt") bytes)"
    else
        echo "clipboard text: DIFFERENT"
        cmp "$work/engine-$size.txt" "$work/reference-$size.txt" | head -n 1 || true
        diff "$work/engine-$size.txt" "$work/reference-$size.txt" | head -n 10 || true
        status=1
    fi
    awk -v e="$(echo "$engine" | cpu_rate)" -v r="$(echo "$reference" | cpu_rate)" \
        -v eb="$(echo "$engine" | best_rate)" -v rb="$(echo "$reference" | best_rate)" \
        'BEGIN { printf "engine / reference: %.2fx by CPU-time medians, %.2fx by fastest runs\n", e / r, eb / rb }'
    # The ratio again from pairs run back to back, each side the fastest of three: the two sides
    # of a pair meet the same load, which on a shared machine changes from minute to minute.
    ratios=()
    for ((i = 0; i < runs; i++)); do
        e=$("$build/bench/engine_throughput" "$reply" --runs 3 | best_rate)
        r=$(python3 "$here/reference.py" "$reply" --runs 3 | best_rate)
        ratios+=("$(awk -v e="$e" -v r="$r" 'BEGIN { print e / r }')")
    done
    printf '%s\n' "${ratios[@]}" | sort -g | awk '{ a[NR] = $1 } END {
        m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
        printf "engine / reference in %d back-to-back pairs: median %.2fx (%.2fx to %.2fx)\n", NR, m, a[1], a[NR] }'
done
exit $status
