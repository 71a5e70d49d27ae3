#!/bin/sh
# Measures the targets of the benchmarks in one run and prints the figures
# and their ratios (every time is the best of $RUNS, measured interleaved,
# each run in a folder that holds only its inputs):
#   1. the whole run (steps 3 to 10) on 100,000 documents and a map of 30,000
#      journals, 5,000 of them in the set, against the floor: cp of the
#      export and the map, and dd of the unpacked line table (lines x 255
#      bytes, 1 MB blocks); and the floor of the copies alone;
#   2. the peak memory of the whole run at 10,000 and 100,000 documents;
#   3. the time per document at 200,000 documents against 20,000, for
#      titles-only and full exports;
#   4. the peak disk use of the folder during the run, next to the export;
#   and the diversity step against a tight loop over the same points.
#
#   bench/run.sh [build folder] [scratch folder]
#
# The build folder must be configured with -DCMAKE_BUILD_TYPE=Release
# -DTARNWICK_BENCH=ON; the scratch folder needs about 2 GB. PIPELINE names
# another pipeline binary to measure on the same inputs (an older build).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-bench}
work=${2:-${TMPDIR:-/tmp}/tarnwick-bench}
runs=${RUNS:-4}

bash "$here/../scripts/setup-deps" bench
mkdir -p "$work"
if ! cmake --build "$build" --target make_inputs pipeline step_bench >"$work/build.log" 2>&1; then
  cat "$work/build.log"
  exit 1
fi
bin=$build/bench
pipeline=${PIPELINE:-$bin/pipeline}

now() { date +%s.%N; }
# Seconds since $1.
since() { echo "$(now) $1" | awk '{ printf "%.3f", $1 - $2 }'; }
min() { echo "$1 $2" | awk '{ print ($1 < $2) ? $1 : $2 }'; }
ratio() { echo "$1 $2" | awk '{ printf "%.2f", $1 / $2 }'; }

# Leaves only the inputs in folder $1.
clean() { find "$1" -mindepth 1 ! -name scopus.ris ! -name tarnwick.dbf -delete; }

# Runs the pipeline in folder $1 after cleaning it; prints the seconds.
timed_run() {
  clean "$1"
  sync
  start=$(now)
  "$pipeline" "$1" >"$work/pipeline.out"
  since "$start"
}

echo "== inputs"
make() {
  dir=$work/$1
  shift
  mkdir -p "$dir"
  clean "$dir"
  "$bin/make_inputs" "$dir" "$@" | tee "$dir.info"
}
make d10000 --docs 10000 --journals 30000 --in-set 5000
make d100000 --docs 100000 --journals 30000 --in-set 5000
make t20000 --docs 20000 --journals 30000 --in-set 5000 --titles-only
make t200000 --docs 200000 --journals 30000 --in-set 5000 --titles-only
make f20000 --docs 20000 --journals 30000 --in-set 5000
make f200000 --docs 200000 --journals 30000 --in-set 5000
big=$work/d100000
lines=$(sed 's/.*lines=\([0-9]*\).*/\1/' "$big.info")
export_bytes=$(sed 's/.*export_bytes=\([0-9]*\).*/\1/' "$big.info")

echo "== floor and whole run, 100,000 documents (best of $runs, interleaved)"
floor=999999
copies=999999
whole=999999
i=0
while [ $i -lt "$runs" ]; do
  rm -rf "$work/floor"
  mkdir -p "$work/floor"
  sync
  start=$(now)
  cp "$big/scopus.ris" "$work/floor/scopus.ris"
  cp "$big/tarnwick.dbf" "$work/floor/tarnwick.dbf"
  t=$(since "$start")
  copies=$(min "$copies" "$t")
  dd if=/dev/zero of="$work/floor/lines.dbf" bs=1M count=$((lines * 255)) iflag=count_bytes 2>/dev/null
  t=$(since "$start")
  floor=$(min "$floor" "$t")

  t=$(timed_run "$big")
  whole=$(min "$whole" "$t")
  i=$((i + 1))
done
rm -rf "$work/floor"
cat "$work/pipeline.out"
echo "floor (cp export + cp map + dd $lines x 255 bytes): $floor s"
echo "copies alone (cp export + cp map):           $copies s"
echo "whole run:                                   $whole s"
echo "TARGET 1  whole run / floor = $(ratio "$whole" "$floor")  (at most 3);" \
     "whole run / copies = $(ratio "$whole" "$copies")"

echo "== peak memory of the whole run (/usr/bin/time -v)"
for dir in d10000 d100000 t200000 f200000; do
  clean "$work/$dir"
  rss=$(/usr/bin/time -v "$pipeline" "$work/$dir" 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): //p')
  echo "$dir: $rss kB"
  eval "rss_$dir=$rss"
done
echo "TARGET 2  peak $(echo "$rss_d100000" | awk '{ printf "%.1f", $1 / 1024 }') MB at 100,000 documents (under 32)," \
     "100,000 less 10,000 documents = $(echo "$rss_d100000 $rss_d10000" | awk '{ printf "%.1f", ($1 - $2) / 1024 }') MB (at most 4)"

echo "== time per document, 20,000 and 200,000 documents (best of $runs, interleaved)"
for kind in t f; do
  small=999999
  large=999999
  count_small=999999
  count_large=999999
  i=0
  while [ $i -lt "$runs" ]; do
    small=$(min "$small" "$(timed_run "$work/${kind}20000")")
    count_small=$(min "$count_small" "$(awk '$2 == "CountJournals" { print $3 }' "$work/pipeline.out")")
    large=$(min "$large" "$(timed_run "$work/${kind}200000")")
    count_large=$(min "$count_large" "$(awk '$2 == "CountJournals" { print $3 }' "$work/pipeline.out")")
    i=$((i + 1))
  done
  name=$([ $kind = t ] && echo "titles-only" || echo "full")
  echo "$name: 20,000 documents $small s (the count $count_small s), 200,000 documents $large s (the count $count_large s)"
  echo "TARGET 3  $name: per document at 200,000 / at 20,000 = $(echo "$large $small" | awk '{ printf "%.2f", $1 / 10 / $2 }')  (at most 1.3);" \
       "the count alone: $(echo "$count_large $count_small" | awk '{ printf "%.2f", $1 / 10 / $2 }')"
done

echo "== peak disk use of the folder during the run (sampled every 10 ms)"
for dir in d100000 f200000; do
  clean "$work/$dir"
  inputs=$(du -sb "$work/$dir" | cut -f1)
  "$pipeline" "$work/$dir" >/dev/null &
  pid=$!
  peak=$inputs
  while kill -0 $pid 2>/dev/null; do
    b=$(du -sb "$work/$dir" 2>/dev/null | cut -f1)
    [ "${b:-0}" -gt "$peak" ] && peak=$b
    sleep 0.01
  done
  wait $pid
  b=$(du -sb "$work/$dir" | cut -f1)
  [ "$b" -gt "$peak" ] && peak=$b
  eb=$(sed 's/.*export_bytes=\([0-9]*\).*/\1/' "$work/$dir.info")
  echo "TARGET 4  $dir: export $(echo "$eb" | awk '{ printf "%.1f", $1 / 1e6 }') MB, inputs $(echo "$inputs" | awk '{ printf "%.1f", $1 / 1e6 }') MB," \
       "peak folder $(echo "$peak" | awk '{ printf "%.1f", $1 / 1e6 }') MB, written by the run $(echo "$peak $inputs" | awk '{ printf "%.1f", ($1 - $2) / 1e6 }') MB" \
       "(the unpacked line table alone: $(sed 's/.*lines=\([0-9]*\).*/\1/' "$work/$dir.info" | awk '{ printf "%.1f", $1 * 255 / 1e6 }') MB)"
done

echo "== the diversity step (Google Benchmark, 100,000 documents)"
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
print(f"diversity step {step:.1f} ms, tight loop {tight:.1f} ms (medians of 5): {step / tight:.2f} x")
PY
