#!/usr/bin/env bash
# bench/run_srp.sh BUILD_DIR WORK_DIR: the login's arithmetic and hashing,
# ours beside OpenSSL, and a whole login on loopback; best of ROUNDS.
set -euo pipefail
build=$1
work=$2
mkdir -p "$work"
rounds=${SRP_BENCH_ROUNDS:-5}

"$build/bin/bench_srp" "$rounds" > "$work/runs.txt"
get() { awk -v a="$1" -v b="$2" '$1 == a && $2 == b { print $3 }' "$work/runs.txt"; }

# openssl speed reports thousands of bytes per second; the best of ROUNDS.
openssl_sha() {
  local best=0 v
  for _ in $(seq "$rounds"); do
    v=$(env "$@" openssl speed -evp sha256 -bytes 16384 -seconds 1 2>/dev/null |
      awk '/^sha256/ { v = $2; sub(/k$/, "", v); printf "%.1f", v / 1000 }')
    best=$(awk -v a="$best" -v b="${v:-0}" 'BEGIN { print (b > a ? b : a) }')
  done
  echo "$best"
}

row() {  # label ours theirs unit
  local ratio="-"
  if [ -n "$2" ] && [ -n "$3" ] && [ "$3" != 0 ]; then ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }'); fi
  printf "%-44s %10s %10s %7s\n" "$1" "${2:-n/a}" "${3:-n/a}" "$ratio"
}
printf "%-44s %10s %10s %7s\n" "login" "ours" "openssl" "ratio"
row "1024-bit modexp, plain (ms)" "$(get modexp ours)" "$(get modexp openssl)"
row "1024-bit modexp, Montgomery (ms)" "$(get modexp montgomery)" "$(get modexp openssl)"
row "client arithmetic of one login, plain (ms)" "$(get client ours)" "$(get client openssl)"
row "client arithmetic, Montgomery (ms)" "$(get client montgomery)" "$(get client openssl)"
row "SHA-256, 16 KB chunks (MB/s)" "$(get sha256 ours)" "$(openssl_sha)"
row "SHA-256, openssl without SHA instructions" "$(get sha256 ours)" "$(openssl_sha OPENSSL_ia32cap=":~0x20000000")"
printf "%-44s %10s\n" "whole login on loopback with the peer (ms)" "$(get login ours)"
