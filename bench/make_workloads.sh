#!/usr/bin/env bash
# Writes the timing workloads of bench/warp_workloads.sh into a folder (made if missing):
#   big.gc      five copies of tests/data/programs/la_peinture.gc, one after another (903 k lines);
#   dome.gc     a 100 x 100 mm raster pocket in millimetres, 1000 rows of 0.1 mm, CR LF line ends;
#   circles.gc  5000 whole circles of radius 10 going down as a helix, all through the same angles;
#   turning.gc  5000 whole circles of radius 10, each starting at an angle of its own.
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

awk 'BEGIN {
  printf "(Circles)\nG0 X0 Y0 Z1\n";
  for (i = 0; i < 5000; i++) printf "G2 X0 Y0 I10 J0 Z-1\n";
}' > "$out/circles.gc"

# The centre turns by about 0.07 degrees from one circle to the next, so no two start alike.
awk 'BEGIN {
  printf "(Turning circles)\nG0 X0 Y0 Z1\n";
  for (i = 0; i < 5000; i++) printf "G2 X0 Y0 I%.4f J%.4f Z-1\n", 10 * cos(i * 0.001234), 10 * sin(i * 0.001234);
}' > "$out/turning.gc"
