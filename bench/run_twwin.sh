#!/usr/bin/env bash
# bench/run_twwin.sh BUILD_DIR WORK_DIR: the window layer's rows. bench_twwin
# takes the best of three of each measurement itself; this prints the table.
set -euo pipefail
build=$1
work=$2
mkdir -p "$work"
(cd "$work" && "$build/bin/bench_twwin") > "$work/runs.txt"
value() { awk -v k="$1" '$1 == k { print $2 }' "$work/runs.txt"; }
ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
row() {  # label ours-seconds theirs-seconds against
  printf "%-52s %10s %10s %7s  %s\n" "$1" "$(ms "$2")" "$(ms "$3")" \
    "$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')" "$4"
}
head -1 "$work/runs.txt"
printf "%-52s %10s %10s %7s  %s\n" "work" "ours ms" "beside ms" "ratio" "beside"
row "render 1024x768, 200 windows, through the procedures" "$(value render)" "$(value play)" \
  "cairo playing the same display list"
row "  of which painting the display list" "$(value paint)" "$(value play)" \
  "cairo playing the same display list"
row "PNG encoding of that picture" "$(value png)" "$(value play)" "cairo playing the display list"
row "1,000,000 SendMessageA to a procedure that returns" "$(value send)" "$(value call)" \
  "1,000,000 calls through a function pointer"
row "1,000,000 PostMessageA, pumped every 1,000" "$(value post)" "$(value call)" \
  "1,000,000 calls through a function pointer"
