#!/usr/bin/env bash
# make fuzz: builds the fuzz preset and runs each fuzz target for a while, on its committed corpus
# and on what earlier runs found, and prints one line per target. A run's new inputs go to
# build/fuzz/corpus/<name>/, a fault's input to build/fuzz/artifacts/<name>/; the script fails when
# any target found one.
#   FUZZ_TARGETS  names to run, e.g. "deep_link mimeapps" (default: every target in fuzz/)
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_JOBS     parallel fuzzing processes per target (default: every core)
#   JOBS          parallel compilations (default: every core)
set -uo pipefail

cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
build_jobs=${JOBS:-$(nproc)}
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for source in fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
fi

# The longest input each target is given: whole files for the export and the calendars, a line or a
# small file for the rest.
max_len() {
  case "$1" in
    export_import | icalendar_read | icalendar_edit) echo 1048576 ;;
    *) echo 65536 ;;
  esac
}

cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz -j "$build_jobs" --target "${targets[@]/#/fuzz_}" || exit 1

# asio frees some of its own blocks with `operator delete` in one library after `aligned_alloc` in
# another (its choice depends on which standard header a file included first); glibc frees both
# alike, and ASan would stop every run that touches a strand on it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:alloc_dealloc_mismatch=0}
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen

failed=()
for name in "${targets[@]}"; do
  program=build/fuzz/fuzz/fuzz_$name
  corpus=build/fuzz/corpus/$name
  artifacts=build/fuzz/artifacts/$name
  log=build/fuzz/logs/$name.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  # The two calendar targets share the iCalendar words.
  words=fuzz/$name.dict
  [ "${name#icalendar_}" != "$name" ] && words=fuzz/icalendar.dict
  dictionary=()
  [ -f "$words" ] && dictionary=(-dict="$words")
  before=$(find "$corpus" -type f | wc -l)
  faults_before=$(find "$artifacts" -type f | wc -l)
  # New inputs go into the first corpus folder, so the committed one stays as it is.
  "$program" -fork="$jobs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$name")" -artifact_prefix="$artifacts/" "${dictionary[@]}" \
    "$corpus" "fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  # A run that stops on a fault can leave new inputs in the committed corpus; they belong to the
  # run's own. Only inputs that found a fault are committed, by hand, once minimised.
  git ls-files --others --exclude-standard -z "fuzz/corpus/$name" 2>/dev/null | xargs -0 -r mv -t "$corpus"
  after=$(find "$corpus" -type f | wc -l)
  faults=$(( $(find "$artifacts" -type f | wc -l) - faults_before ))
  # The last status line: "#<executions>: cov: <n> ft: <n> corp: … time: <seconds>s …". Its own
  # exec/s is the last job's; the rate printed is of the whole run.
  stats=$(grep -E '^#[0-9]+: cov: ' "$log" | tail -n 1)
  executions=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$stats")
  elapsed=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$stats")
  rate=""
  [ -n "$executions" ] && [ "${elapsed:-0}" -gt 0 ] && rate=$((executions / elapsed))
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$stats")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$stats")
  printf '%-22s executions %s  exec/s %s  cov: %s  ft: %s  new corpus files %d  faults %d\n' \
    "$name" "${executions:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" $((after - before)) "$faults"
  if [ "$status" -ne 0 ] || [ "$faults" -gt 0 ]; then
    failed+=("$name")
    echo "  see $log; the input is under $artifacts/" >&2
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "Fuzz targets that found a fault: ${failed[*]}" >&2
  exit 1
fi
