#!/usr/bin/env bash
# Times `velmora-cli warp` on the workloads of bench/make_workloads.sh: the pass-through of a
# 903 k-line program (model 0, accuracy 1), a dome over a raster pocket (about 2 M steps), once on
# one thread and once with its steps on every core, and two programs of 5000 whole circles cut
# into ten million steps (accuracy 0.001), one whose circles all turn through the same angles and
# one whose circles each start at an angle of their own.
# Usage: bench/warp_workloads.sh [build folder] [runs]. Prints the median wall time of `runs`
# runs (5 by default), the median CPU time, the input's MB/s and lines/s over that CPU time, and
# the output's size. Build Release.
set -euo pipefail
build_dir=${1:-build-release}
runs=${2:-5}
cli="$build_dir/cli/velmora-cli"
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make_workloads.sh" "$work"

# "<wall> <cpu>": the median wall time and the median CPU time (user + system) in seconds of `runs`
# runs of the command after it. On a shared machine the CPU time is the steadier figure.
median_seconds() {
  local walls=() cpus=()
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" > /dev/null 2>&1
    read -r wall user system < "$work/time"
    walls+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')")
  done
  local middle=$(((runs + 1) / 2))
  echo "$(printf '%s\n' "${walls[@]}" | sort -g | sed -n "${middle}p")" \
       "$(printf '%s\n' "${cpus[@]}" | sort -g | sed -n "${middle}p")"
}

report() {
  local name=$1 input=$2 wall=$3 cpu=$4 output=$5
  local bytes lines
  bytes=$(stat -c %s "$input")
  lines=$(wc -l < "$input")
  awk -v n="$name" -v w="$wall" -v c="$cpu" -v b="$bytes" -v l="$lines" -v o="$(stat -c %s "$output")" 'BEGIN {
    printf "%-15s wall %6.2f s, cpu %6.2f s: %6.1f MB/s in, %8.0f lines/s (cpu)  (%d lines, %.1f MB in, %.1f MB out)\n",
           n, w, c, b / 1e6 / c, l / c, l, b / 1e6, o / 1e6 }'
}

dome=(--model 3 --param "X Radius=60" --param "Y Radius=60" --param "X centre=50" --param "Y centre=50"
      --param "dZ=5" --accuracy 0.05 --no-verbose)

"$cli" warp "$work/big.gc" -o "$work/big.out" --model 0 --accuracy 1 --no-verbose 2> /dev/null
read -r wall cpu < <(median_seconds "$cli" warp "$work/big.gc" -o "$work/big.out" --model 0 --accuracy 1 --no-verbose)
report pass-through "$work/big.gc" "$wall" "$cpu" "$work/big.out"

# The dome on one thread, then with its steps on every core (the default); the bytes are the same.
"$cli" warp "$work/dome.gc" -o "$work/dome.out" "${dome[@]}" 2> /dev/null
read -r wall cpu < <(median_seconds "$cli" warp "$work/dome.gc" -o "$work/dome.out" "${dome[@]}" --threads 1)
report "dome, 1 thread" "$work/dome.gc" "$wall" "$cpu" "$work/dome.out"
read -r wall cpu < <(median_seconds "$cli" warp "$work/dome.gc" -o "$work/dome.out" "${dome[@]}")
report "dome, cores" "$work/dome.gc" "$wall" "$cpu" "$work/dome.out"

# Whole circles at the finest accuracy (10 M lines out), with their steps on every core: all through
# the same angles, whose cosines and sines the run keeps, and each through angles of its own.
arcs=(--accuracy 0.001 --no-verbose)
for name in circles turning; do
  "$cli" warp "$work/$name.gc" -o "$work/$name.out" "${arcs[@]}" 2> /dev/null
  read -r wall cpu < <(median_seconds "$cli" warp "$work/$name.gc" -o "$work/$name.out" "${arcs[@]}")
  report "$name" "$work/$name.gc" "$wall" "$cpu" "$work/$name.out"
done
