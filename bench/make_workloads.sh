#!/usr/bin/env bash
# Writes the two timing workloads of bench/warp_workloads.sh into a folder (made if missing):
#   big.gc   five copies of tests/data/programs/la_peinture.gc, one after another (903 k lines);
#   dome.gc  a 100 x 100 mm raster pocket in millimetres, 1000 rows of 0.1 mm, CR LF line ends.
# Usage: bench/make_workloads.sh <folder>. Generated rather than kept: together they are 20 MB.
set -euo pipefail
out=${1:?usage: make_workloads.sh <folder>}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"

source_program="$here/../tests/data/programs/la_peinture.gc"
: > "$out/big.gc"
for _ in 1 2 3 4 5; do cat "$source_program" >> "$out/big.gc"; done

awk 'BEGIN {
  printf "G21 G90\r\nG0 Z5\r\nG0 X0 Y0\r\nG1 Z-1 F300\r\n";
  # Row i goes across to X100 or back to X0 at Y = i / 10, then steps 0.1 mm on in Y. The
  # figures are made from whole tenths, so that no binary rounding shows in the text.
  for (i = 0; i < 1000; i++) {
    x = (i % 2 == 0) ? 100 : 0;
    printf "G1 X%d Y%d.%d\r\n", x, int(i / 10), i % 10;
    printf "G1 Y%d.%d\r\n", int((i + 1) / 10), (i + 1) % 10;
  }
}' > "$out/dome.gc"
