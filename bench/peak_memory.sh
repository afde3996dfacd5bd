#!/usr/bin/env bash
# Peak memory of `velmora-cli warp` on a program whose output is about 1 GB: it must stay under
# 200 MB whatever the output's size, since the output goes to its file as it is made.
# Usage: bench/peak_memory.sh [build folder]. Prints the output's size and the peak resident
# memory, and exits 1 when the peak passes the limit.
set -euo pipefail
build_dir=${1:-build}
cli="$build_dir/cli/velmora-cli"
limit_kb=$((200 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whole circles at the finest accuracy, each cut into 1999 steps, over 100 passes.
{
  echo "(Circles)"
  echo "G0 X0 Y0 Z1"
  for _ in $(seq 200); do echo "G2 X0 Y0 I10 J0 Z-1"; done
} > "$work/circles.ngc"

/usr/bin/time -f "%M" -o "$work/peak" \
  "$cli" warp "$work/circles.ngc" -o "$work/warped.ngc" --accuracy 0.001 --passes 100 --no-verbose 2> "$work/err"
peak_kb=$(tail -n 1 "$work/peak")
size=$(stat -c %s "$work/warped.ngc")
echo "output: $((size / 1024 / 1024)) MB, peak resident memory: $((peak_kb / 1024)) MB (limit $((limit_kb / 1024)) MB)"
if ((peak_kb > limit_kb)); then
  echo "peak memory over the limit" >&2
  exit 1
fi
