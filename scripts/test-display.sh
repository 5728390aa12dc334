#!/usr/bin/env bash
# Runs one test program for CTest, with or without a display.
#   VORNA_TEST_HEADLESS=1  no display at all: the display variables are unset and Qt draws offscreen.
#   otherwise              a private Xvfb server of its own (the display number is chosen by the
#                          server, so tests running in parallel never share or race for one).
# Listing the tests needs no display.
set -euo pipefail

for arg in "$@"; do
  if [ "$arg" = "--gtest_list_tests" ]; then
    exec env QT_QPA_PLATFORM=offscreen "$@"
  fi
done

if [ "${VORNA_TEST_HEADLESS:-}" = "1" ]; then
  unset DISPLAY WAYLAND_DISPLAY
  exec env QT_QPA_PLATFORM=offscreen "$@"
fi

work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "test-display: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[ -s "$work/display" ] || { echo "test-display: Xvfb gave no display number" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# No session bus: with none named, a program on an X display may try to start one through the
# display (autolaunch), which can hang a test; a bus address that does not exist fails at once.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
# The web engine's sandbox cannot start as root (CI runs as root).
if [ "$(id -u)" = "0" ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# Two system libraries that only a display brings trip checks that are not about our code: the GL
# driver is unloaded before LeakSanitizer looks, so its few bytes show up under an unknown module
# that no suppression can name, and the X keyboard library hands strndup a name that is bounded by
# its length but not terminated. Leak and strict string checks stay on in every headless run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:strict_string_checks=0"
"$@"
