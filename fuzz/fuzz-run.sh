#!/bin/sh
# Runs fuzz targets, each for SECONDS, from its seed corpus in fuzz/corpus/<target>/; fails when
# any of them finds a crash, a leak or a time-out. New inputs go to <binary folder>/../fuzz-work/.
# Usage: fuzz-run.sh BINARY_FOLDER SECONDS [TARGET...]   (SECONDS 0: run the seeds once)
set -u
bin=$1
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$bin/../fuzz-work
[ $# -gt 0 ] || set -- $(cd "$bin" && ls *Fuzz)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}
failed=""
for target in "$@"; do
  seeds=$source_dir/corpus/$target
  if [ ! -d "$seeds" ]; then
    echo "$target: no seed corpus in $seeds"
    failed="$failed $target"
    continue
  fi
  mkdir -p "$work/corpus/$target" "$work/artifacts/$target" "$work/logs"
  log=$work/logs/$target.log
  if [ "$seconds" -eq 0 ]; then
    mode="-runs=0"
    corpus=""
  else
    mode="-max_total_time=$seconds"
    corpus=$work/corpus/$target
  fi
  if "$bin/$target" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/$target/" $mode $corpus "$seeds" >"$log" 2>&1; then
    echo "$target: $(grep -E '^#[0-9]+.*(DONE|INITED)' "$log" | tail -1)"
  else
    echo "$target: FAILED, see $log"
    failed="$failed $target"
  fi
done
[ -z "$failed" ] || { echo "fuzz targets that failed:$failed"; exit 1; }
