#!/usr/bin/env bash
# Runs each libFuzzer harness of build-sanitize/fuzz for SECONDS (default 20) on a copy of its
# seed corpus: bash fuzz/run.sh [SECONDS] [HARNESS...]. Fails at the first crash, leak, hang or
# undefined behaviour; prints each harness's executions. Build first: scripts/build-sanitized.sh.
# VELUKONS_FUZZ_JOBS=N runs N fuzzing processes on one corpus (libFuzzer's fork mode), for long
# runs on a machine with N free cores. VELUKONS_FUZZ_RUNS=N ends a harness after N executions,
# before SECONDS when it gets there first (one process only).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] ||
  harnesses=(set_file ini label_file password booking_files dates_numbers)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The harnesses write their input to a file for each run: in memory where the machine has it.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
# The allocation stacks AddressSanitizer keeps for its reports pile up without bound through the
# system libraries (built without frame pointers, every stack looks new): within an hour they
# take a gigabyte and most of the time. A finding is run once more with them. A small quarantine
# still holds every block a run freed (inputs are small), and lets the next run reuse the memory
# instead of faulting in fresh pages: a third of the time otherwise. Filling each new block with a
# pattern (its first 4 KiB) took a sixth of the time of the harnesses that build many strings; the
# pattern only makes a read of uninitialised memory repeatable, which is not among the findings.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0:quarantine_size_mb=16:max_malloc_fill_size=0}"
jobs="${VELUKONS_FUZZ_JOBS:-1}"
parallel=()
# In fork mode a hang or a memory blow-up must stop the run as a crash does.
[ "$jobs" -le 1 ] || parallel=(-fork="$jobs" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
[ -z "${VELUKONS_FUZZ_RUNS:-}" ] || parallel+=(-runs="$VELUKONS_FUZZ_RUNS")
status=0
passed=0
failed=0
for name in "${harnesses[@]}"; do
  binary="build-sanitize/fuzz/${name}_fuzz"
  [ -x "$binary" ] || { echo "fuzz: $binary is missing (scripts/build-sanitized.sh)"; exit 1; }
  mkdir -p "$work/$name"
  cp -r "fuzz/corpus/$name/." "$work/$name/"
  # Inputs as long as the harness's own files can be: a longer one only slows the search.
  case "$name" in
    dates_numbers) max_len=256 ;;
    password | ini) max_len=1024 ;;
    label_file) max_len=5120 ;;
    *) max_len=4096 ;;
  esac
  started=$SECONDS
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix="$work/" -print_final_stats=1 "${parallel[@]}" "$work/$name" \
    >"$work/$name.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log")
    # Fork mode counts the executions of all its processes in its status lines.
    [ -n "$runs" ] || runs=$(sed -n 's/^#\([0-9]*\): cov:.*/\1/p' "$work/$name.log" | tail -n 1)
    echo "fuzz $name: ${runs:-?} executions in $((SECONDS - started)) s, no finding"
    passed=$((passed + 1))
  else
    echo "fuzz $name: FAILED"
    tail -n 40 "$work/$name.log"
    for finding in "$work"/crash-* "$work"/leak-*; do
      [ -f "$finding" ] || continue
      echo "fuzz $name: $(basename "$finding") once more, with allocation stacks:"
      ASAN_OPTIONS=malloc_context_size=30 "$binary" "$finding" 2>&1 | tail -n 60 || true
    done
    mkdir -p fuzz-findings
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-* fuzz-findings/ 2>/dev/null || true
    status=1
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
