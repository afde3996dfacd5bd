#!/usr/bin/env bash
# Compares two velmora-cli programs (two builds, or a change and the program before it) on the
# pass-through and on the dome on one thread of bench/warp_workloads.sh, run by turns: A then B,
# then B then A, and so on. On a shared machine whose speed drifts from one minute to the next, the
# ratio of two runs side by side is steadier than either time. Prints, for each workload, the
# median and quartiles of B's CPU time (user + system) over A's, and whether the two wrote the same
# bytes.
# Usage: bench/compare_builds.sh <velmora-cli A> <velmora-cli B> [pairs (30)]. Build both Release.
set -euo pipefail
shopt -s inherit_errexit  # a run that fails inside $( ) ends the script too
cli_a=${1:?usage: compare_builds.sh <velmora-cli A> <velmora-cli B> [pairs]}
cli_b=${2:?usage: compare_builds.sh <velmora-cli A> <velmora-cli B> [pairs]}
pairs=${3:-30}
[[ $pairs =~ ^[1-9][0-9]*$ ]] || { echo "compare_builds.sh: pairs must be a whole number above 0, not '$pairs'" >&2; exit 2; }
for cli in "$cli_a" "$cli_b"; do
  [ -x "$cli" ] || { echo "compare_builds.sh: $cli is not a program that can be run" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/make_workloads.sh" "$work"

# The CPU time in seconds of one run of the command after the output name.
cpu_seconds() {
  local output=$1
  shift
  if ! /usr/bin/time -f "%U %S" -o "$work/time" "$@" -o "$output" > /dev/null 2>&1; then
    echo "compare_builds.sh: $* failed" >&2
    return 1
  fi
  awk '{ print $1 + $2 }' "$work/time"
}

compare() {
  local name=$1 input=$2
  shift 2
  local ratios=() a b
  for i in $(seq "$pairs"); do
    if ((i % 2)); then
      a=$(cpu_seconds "$work/a.out" "$cli_a" warp "$input" "$@")
      b=$(cpu_seconds "$work/b.out" "$cli_b" warp "$input" "$@")
    else
      b=$(cpu_seconds "$work/b.out" "$cli_b" warp "$input" "$@")
      a=$(cpu_seconds "$work/a.out" "$cli_a" warp "$input" "$@")
    fi
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print (a > 0 ? b / a : 1) }')")
  done
  local same="the same bytes"
  cmp -s "$work/a.out" "$work/b.out" || same="DIFFERENT bytes"
  printf '%s\n' "${ratios[@]}" | sort -g | awk -v n="$name" -v s="$same" '{ r[NR] = $1 } END {
    printf "%-15s B/A CPU time: median %.3f, quartiles %.3f to %.3f (%d pairs); %s\n",
           n, r[int((NR + 1) / 2)], r[int(NR / 4) + 1], r[int(3 * NR / 4) + 1], NR, s }'
}

compare pass-through "$work/big.gc" --model 0 --accuracy 1 --no-verbose
compare "dome, 1 thread" "$work/dome.gc" --model 3 --param "X Radius=60" --param "Y Radius=60" \
  --param "X centre=50" --param "Y centre=50" --param "dZ=5" --accuracy 0.05 --no-verbose --threads 1
