#!/bin/sh
# Runs a window test that needs a display server with OpenGL (the toolpath view's tests).
#
# Listing the tests needs no display. Where DISPLAY is set the test uses that display; otherwise it
# runs under xvfb-run (an X server in memory, drawn by Mesa's software renderer). Where neither can
# be had, the test runs offscreen with VELMORA_NO_DISPLAY saying why, and its OpenGL cases skip with
# that reason (or fail, under CI=true).
for argument in "$@"; do
  case "$argument" in
    --gtest_list_tests) exec "$@" ;;
  esac
done
# Under the sanitizers the leak check is left out of these two tests only: Mesa's drivers and the X
# client libraries keep memory until the process ends. Every other window test still checks leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
fi
export VELMORA_NO_DISPLAY="xvfb-run is not installed (scripts/install-deps.sh installs it)"
export QT_QPA_PLATFORM=offscreen
exec "$@"
