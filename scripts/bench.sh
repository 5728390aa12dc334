#!/usr/bin/env bash
# make bench: runs every bench of the release build to its end, also after one fails, then prints
# the table of every goal line they printed, met or missed. A missed goal is a figure, not a
# failure: the script fails only when a bench could not run to its end, and names those.
#   BENCH_BUILD  the optimised build folder whose benches run (default build/release)
#   BENCH_LOG    where the benches' whole output goes (default <BENCH_BUILD>/bench/bench.log)
set -uo pipefail

cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build/release}
log=${BENCH_LOG:-$build/bench/bench.log}
: >"$log"
failed=()
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] && [ -f "$bench" ] || continue
  echo "== $bench" | tee -a "$log"
  "$bench" 2>&1 | tee -a "$log"
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || failed+=("$(basename "$bench") (exit $status)")
done

goals=$(grep -E '^goal ' "$log")
met=$(grep -c ' met$' <<<"$goals")
missed=$(grep -c ' missed$' <<<"$goals")
echo
echo "Goal lines: $((met + missed)), met $met, missed $missed (load average $(cut -d' ' -f1-3 /proc/loadavg))"
awk '{
  status = $NF; line = $0; sub(/^goal /, "", line); sub(/ (met|missed)$/, "", line)
  printf "  %-7s %s\n", status, line
}' <<<"$goals"

if [ "${#failed[@]}" -gt 0 ]; then
  printf 'Benchmarks that did not run to their end: %s\n' "${failed[*]}" >&2
  exit 1
fi
