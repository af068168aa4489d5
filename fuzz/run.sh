#!/usr/bin/env bash
# Builds the libFuzzer targets and fuzzes each for SECONDS, all targets at once (one core each).
#
#   fuzz/run.sh SECONDS [TARGET...]      TARGET: fuzz_reply, fuzz_metadata (default: both)
#
# Builds in build-fuzz/ with clang (FUZZ_CXX, default clang++-14). Each target's working corpus is
# <build>/corpus-<target>/, read together with the seeds in fuzz/corpus/; logs and fault
# artifacts stay in <build>/ too. Prints libFuzzer's final stats for each target. A crash, leak,
# timeout or out-of-memory input is copied into fuzz/regression/<kind>/ and the script exits 1.
set -euo pipefail

usage() {
    sed -n '2,9s/^# \{0,1\}//p' "$0" >&2
    exit 2
}
[[ $# -ge 1 && $1 =~ ^[0-9]+$ ]] || usage
seconds=$1
shift
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(fuzz_reply fuzz_metadata)
for target in "${targets[@]}"; do
    [[ $target == fuzz_reply || $target == fuzz_metadata ]] || usage
done

fuzz_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$fuzz_dir")

build_with() { # build_with COMPILER BUILD_DIR: configures once, builds; output in BUILD_DIR/fuzz-build.log
    echo "run.sh: building ${targets[*]} with $1 in ${2#"$repo"/}/"
    mkdir -p "$2"
    {
        if [[ ! -f $2/CMakeCache.txt ]]; then
            CXX=$1 cmake -S "$repo" -B "$2" -G Ninja -DKESTROVA_FUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
        fi &&
            cmake --build "$2" --target "${targets[@]}"
    } >"$2/fuzz-build.log" 2>&1
}

build=$repo/build-fuzz
if ! build_with "${FUZZ_CXX:-clang++-14}" "$build"; then
    grep -m 10 -E 'error' "$build/fuzz-build.log" >&2 || true
    echo "run.sh: the build failed, see ${build#"$repo"/}/fuzz-build.log" >&2
    exit 1
fi

stamp=$(date +%Y%m%d-%H%M%S)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_target() { # run_target TARGET LOG ARTIFACT_DIR
    local target=$1 kind=${1#fuzz_} seeds=()
    mkdir -p "$build/corpus-$target" "$3"
    [[ -d $fuzz_dir/corpus/$kind ]] && seeds+=("$fuzz_dir/corpus/$kind")
    local options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096
                   -artifact_prefix="$3/")
    if [[ $target == fuzz_reply ]]; then
        options+=(-dict="$fuzz_dir/reply.dict" -max_len=65536)
    else
        options+=(-max_len=16384)
    fi
    "$build/fuzz/$target" "${options[@]}" "$build/corpus-$target" "${seeds[@]}" >"$2" 2>&1
}

pids=()
for target in "${targets[@]}"; do
    log=$build/$target-$stamp.log
    artifacts=$build/artifacts-$target-$stamp
    echo "run.sh: fuzzing $target for ${seconds}s (log: ${log#"$repo"/})"
    run_target "$target" "$log" "$artifacts" &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    wait "${pids[$i]}" || true
    log=$build/$target-$stamp.log
    artifacts=$build/artifacts-$target-$stamp
    echo "== $target"
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || grep -E '^#[0-9]+' "$log" | tail -n 1 || true
    grep -E '^stat::' "$log" || true
    faults=()
    for file in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
        [[ -e $file ]] && faults+=("$file")
    done
    if [[ ${#faults[@]} -gt 0 ]]; then
        status=1
        mkdir -p "$fuzz_dir/regression/${target#fuzz_}"
        for file in "${faults[@]}"; do
            cp "$file" "$fuzz_dir/regression/${target#fuzz_}/"
            echo "FAULT: $(basename "$file") -> fuzz/regression/${target#fuzz_}/ (see ${log#"$repo"/})"
        done
        grep -E -A 30 'invariant broken|ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error' "$log" | head -n 60
    else
        echo "faults: none"
    fi
done
exit "$status"
