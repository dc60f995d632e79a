#!/usr/bin/env bash
# bench/run_calendar_import.sh BUILD_DIR WORK_DIR: the calendar's import of
# 1,000 to 200,000 dropped records into a year of 1,000 events: seconds until
# the year file is written, and records per second.
set -euo pipefail
build=$1
work=$2
mkdir -p "$work"
printf "%-10s %10s %14s\n" "records" "seconds" "records/s"
for count in 1000 10000 100000 200000; do
  read -r n seconds rate < <("$build/bin/bench_calendar_import" "$work/product" "$count")
  printf "%-10s %10s %14s\n" "$n" "$seconds" "$rate"
done
rm -rf "$work/product"
