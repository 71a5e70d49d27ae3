#!/bin/sh
# Measures the three targets of the benchmarks in one run and prints the
# figures and their ratios:
#   1. the whole run (steps 3 to 10) on 100,000 documents and a map of 30,000
#      journals, 5,000 of them in the set, against the floor: cp of the
#      export, cp of the map, dd of a file of lines x 255 bytes;
#   2. the peak memory of the whole run at 10,000 and 100,000 documents;
#   3. the diversity step (k = 5,000 of N = 30,000) against a tight loop
#      over the same points in memory.
#
#   bench/run.sh [build folder] [scratch folder]
#
# The build folder must be configured with -DCMAKE_BUILD_TYPE=Release
# -DTARNWICK_BENCH=ON; the scratch folder needs about 1.5 GB.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
work=${2:-${TMPDIR:-/tmp}/tarnwick-bench}
runs=${RUNS:-5}

bash "$here/../scripts/setup-deps" bench
mkdir -p "$work"
if ! cmake --build "$build" --target make_inputs pipeline step_bench >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 1
fi
bin=$build/bench

now() { date +%s.%N; }
# Seconds since $1.
since() { echo "$(now) $1" | awk '{ printf "%.3f", $1 - $2 }'; }
min() { echo "$1 $2" | awk '{ print ($1 < $2) ? $1 : $2 }'; }
ratio() { echo "$1 $2" | awk '{ printf "%.2f", $1 / $2 }'; }

# Leaves only the inputs in folder $1.
clean() { find "$1" -mindepth 1 ! -name scopus.ris ! -name tarnwick.dbf -delete; }

echo "== inputs"
for docs in 10000 100000; do
  dir=$work/d$docs
  mkdir -p "$dir"
  clean "$dir"
  "$bin/make_inputs" "$dir" --docs $docs --journals 30000 --in-set 5000 | tee "$dir.info"
done
big=$work/d100000
lines=$(sed 's/.*lines=\([0-9]*\).*/\1/' "$big.info")

echo "== floor and whole run, 100,000 documents (best of $runs)"
floor=999999
whole=999999
i=0
while [ $i -lt "$runs" ]; do
  rm -rf "$work/floor"
  mkdir -p "$work/floor"
  sync
  start=$(now)
  cp "$big/scopus.ris" "$work/floor/scopus.ris"
  cp "$big/tarnwick.dbf" "$work/floor/tarnwick.dbf"
  dd if=/dev/zero of="$work/floor/lines.dbf" bs=1M count=$((lines * 255)) iflag=count_bytes 2>/dev/null
  t=$(since "$start")
  floor=$(min "$floor" "$t")

  clean "$big"
  sync
  start=$(now)
  "$bin/pipeline" "$big" >"$work/pipeline.out"
  t=$(since "$start")
  whole=$(min "$whole" "$t")
  i=$((i + 1))
done
rm -rf "$work/floor"
cat "$work/pipeline.out"
echo "floor (cp export + cp map + dd $lines x 255 bytes): $floor s"
echo "whole run:                                   $whole s"
echo "TARGET 1  whole run / floor = $(ratio "$whole" "$floor")  (at most 3)"

echo "== peak memory of the whole run (/usr/bin/time -v)"
for docs in 10000 100000; do
  clean "$work/d$docs"
  rss=$(/usr/bin/time -v "$bin/pipeline" "$work/d$docs" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): //p')
  echo "$docs documents: $rss kB"
  eval "rss_$docs=$rss"
done
echo "TARGET 2  peak $(echo "$rss_100000" | awk '{ printf "%.1f", $1 / 1024 }') MB at 100,000 documents (under 64), " \
     "100,000 / 10,000 documents = $(ratio "$rss_100000" "$rss_10000")  (about 1)"

echo "== each step alone and the diversity (Google Benchmark, 100,000 documents)"
"$bin/step_bench" "$big" --benchmark_filter='^step' 2>/dev/null
"$bin/step_bench" "$big" --benchmark_filter='^diversity' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=json \
  --benchmark_out="$work/diversity.json" --benchmark_out_format=json >/dev/null 2>&1
/usr/bin/python3 - "$work/diversity.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {b["run_name"].split("/")[0]: b["real_time"] for b in runs if b.get("aggregate_name") == "median"}
errors = [b["run_name"] + ": " + b.get("error_message", "") for b in runs if b.get("error_occurred")]
for e in errors:
    print("ERROR", e)
step, tight = median["diversity_step"], median["diversity_tight_loop"]
print(f"diversity step {step:.1f} ms, tight loop {tight:.1f} ms (medians of 5)")
print(f"TARGET 3  diversity step / tight loop = {step / tight:.2f}  (at most 2)")
PY
