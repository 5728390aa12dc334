#!/usr/bin/env bash
# Builds the two test builds side by side: the sanitizer build in the foreground on every core, and
# the ThreadSanitizer build beside it on half of them at a lower priority, so that it takes up the
# cores the larger build leaves idle (its last objects, its links) instead of starting after it.
# The ThreadSanitizer build's output goes to build/tsan/build.log and is shown when it fails.
#   build-tests.sh JOBS
set -uo pipefail

jobs=${1:-$(nproc)}
side=$(( jobs / 2 > 0 ? jobs / 2 : 1 ))
log=build/tsan/build.log
mkdir -p build/tsan

nice -n 10 cmake --build --preset tsan -j "$side" >"$log" 2>&1 &
tsan=$!
cmake --build --preset dev -j "$jobs"
dev=$?
wait "$tsan"
side_status=$?

if [ "$side_status" -ne 0 ]; then
  cat "$log" >&2
  echo "build-tests: the ThreadSanitizer build failed" >&2
fi
[ "$dev" -eq 0 ] && [ "$side_status" -eq 0 ]
