#!/usr/bin/env bash
# Times `velmora-cli warp` on the two workloads of bench/make_workloads.sh: the pass-through of a
# 903 k-line program (model 0, accuracy 1) and a dome over a raster pocket (about 2 M steps).
# Usage: bench/warp_workloads.sh [build folder] [runs]. Prints the median wall time of `runs`
# runs (5 by default) with the input's MB/s and lines/s, and the output's size. Build Release.
set -euo pipefail
build_dir=${1:-build-release}
runs=${2:-5}
cli="$build_dir/cli/velmora-cli"
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make_workloads.sh" "$work"

# Median wall time in seconds of `runs` runs of the command after it.
median_seconds() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] / 1e9 }'
}

report() {
  local name=$1 input=$2 seconds=$3 output=$4
  local bytes lines
  bytes=$(stat -c %s "$input")
  lines=$(wc -l < "$input")
  awk -v n="$name" -v s="$seconds" -v b="$bytes" -v l="$lines" -v o="$(stat -c %s "$output")" 'BEGIN {
    printf "%-13s %7.3f s  %7.1f MB/s in  %10.0f lines/s  (%d lines, %.1f MB in, %.1f MB out)\n",
           n, s, b / 1e6 / s, l / s, l, b / 1e6, o / 1e6 }'
}

dome=(--model 3 --param "X Radius=60" --param "Y Radius=60" --param "X centre=50" --param "Y centre=50"
      --param "dZ=5" --accuracy 0.05 --no-verbose)

"$cli" warp "$work/big.gc" -o "$work/big.out" --model 0 --accuracy 1 --no-verbose 2> /dev/null
seconds=$(median_seconds "$cli" warp "$work/big.gc" -o "$work/big.out" --model 0 --accuracy 1 --no-verbose)
report pass-through "$work/big.gc" "$seconds" "$work/big.out"

"$cli" warp "$work/dome.gc" -o "$work/dome.out" "${dome[@]}" 2> /dev/null
seconds=$(median_seconds "$cli" warp "$work/dome.gc" -o "$work/dome.out" "${dome[@]}")
report dome "$work/dome.gc" "$seconds" "$work/dome.out"
