#!/usr/bin/env bash
# Runs each fuzz target of a fuzz build for the given number of seconds, one after another:
#   scripts/fuzz.sh <fuzz build folder> <seconds per target>
# Each target starts from a fresh copy of its seed corpus (fuzz/corpus/<target>/) in the build
# folder, so what a run discovers never lands in the repository. libFuzzer's output goes to a log
# in the build folder; the summary line of each target is printed. A crash, a failed property, a
# timeout or a leak makes the script go on with the other targets and exit 1 at the end, after
# printing the end of the log and where the input that failed was saved.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
seconds=$2

# target and its own libFuzzer options: the longest input worth trying, and the G-code words.
targets=(
  "line_codec -max_len=4096 -dict=fuzz/gcode.dict"
  "number_format -max_len=8192"
  "program_reader -max_len=4096 -dict=fuzz/gcode.dict"
  "warp -max_len=2056 -dict=fuzz/gcode.dict"
  "random_programs -max_len=9"
  "height_map -max_len=8192"
)

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for entry in "${targets[@]}"; do
  read -r target options <<<"$entry"
  corpus=$build_dir/fuzz-corpus/$target
  artifacts=$build_dir/fuzz-artifacts/$target
  log=$build_dir/fuzz-logs/$target.log
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  cp fuzz/corpus/"$target"/* "$corpus"/
  echo "== fuzz_$target for $seconds s"
  # shellcheck disable=SC2086  # the options are separate words
  if "$build_dir/fuzz/fuzz_$target" $options -max_total_time="$seconds" -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$log" || true
  else
    tail -n 60 "$log"
    echo "fuzz_$target FAILED: the input that failed is in $artifacts/, the whole log in $log"
    failed+=("$target")
  fi
done

if ((${#failed[@]} > 0)); then
  echo "Fuzz targets that failed: ${failed[*]}"
  exit 1
fi
echo "Every fuzz target ran $seconds s without a failure."
