#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# given number of seconds, all at once, each in a scratch folder of its own:
#
#   fuzz/run.sh [seconds] [target...]      (default: 60 s, every target)
#
# TW_FUZZ_JOBS=n runs n fuzzing processes per target on one shared corpus
# (libFuzzer's -jobs and -workers; their logs are fuzz-<i>.log).
# The seed corpus in fuzz/corpus/<target>/ is copied, never written: what
# the run adds, its log and any crashing input stay in the output folder
# ($TW_FUZZ_OUT, or a new folder under the temp folder), whose path is
# printed. Exits non-zero when a target found a fault.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  targets=(dbf export)
fi

bash "$root/scripts/setup-deps" fuzz

build="$root/build-fuzz"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTARNWICK_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

out=${TW_FUZZ_OUT:-$(mktemp -d "${TMPDIR:-/tmp}/tw-fuzz-XXXXXX")}
mkdir -p "$out"
echo "fuzz output: $out"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

pids=()
for target in "${targets[@]}"; do
  work="$out/$target"
  mkdir -p "$work/corpus" "$work/findings"
  cp -n "$root/fuzz/corpus/$target/"* "$work/corpus/" 2>/dev/null || true
  options=(-max_total_time="$seconds" -max_len=65536 -timeout=25 -rss_limit_mb=2048
           -artifact_prefix="$work/findings/" -print_final_stats=1)
  if [[ ${TW_FUZZ_JOBS:-0} -gt 1 ]]; then
    options+=(-jobs="$TW_FUZZ_JOBS" -workers="$TW_FUZZ_JOBS")
  fi
  if [[ -f "$root/fuzz/$target.dict" ]]; then
    options+=(-dict="$root/fuzz/$target.dict")
  fi
  # The target makes and enters a scratch folder of its own; run it from the
  # work folder all the same, so that nothing lands anywhere else.
  (cd "$work" && "$build/fuzz/fuzz_$target" "${options[@]}" "$work/corpus" >"$work/log" 2>&1) &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    result=ok
  else
    result=FAILED
    status=1
  fi
  # The executions of every process of the target, from their final
  # statistics (with -jobs, the main log repeats what the workers' logs say).
  logs=("$out/$target"/fuzz-*.log)
  [[ -e ${logs[0]} ]] || logs=("$out/$target/log")
  runs=$({ cat "${logs[@]}" | grep -Eo 'stat::number_of_executed_units: *[0-9]+' || true; } |
         awk '{ s += $NF } END { print s + 0 }')
  findings=$(find "$out/$target/findings" -type f | wc -l)
  if [[ $findings -gt 0 ]]; then
    result=FAILED
    status=1
  fi
  echo "fuzz_$target: $result, $runs executions, $findings findings (log: $out/$target/log)"
done
exit "$status"
