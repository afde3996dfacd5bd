#!/usr/bin/env bash
# Starts the Velmora window. Where there is no display, warps the bundled example program with
# velmora-cli instead and says where the result went.
set -euo pipefail
build_dir=${1:-build}
shift || true

if [[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]] && [[ -x $build_dir/ui/velmora ]]; then
  exec "$build_dir/ui/velmora" "$@"
fi

example=examples/pocket.ngc
output="$build_dir/examples/Warped pocket.ngc"
mkdir -p "$build_dir/examples"
echo "No display found: warping $example with velmora-cli instead."
"$build_dir/cli/velmora-cli" warp "$example" -o "$output" --model "Elliptical Dome" \
  --param "X centre=30" --param "Y centre=20" --param "X Radius=40" --param "Y Radius=30" --param "dZ=2"
echo "The warped program is in: $output"
