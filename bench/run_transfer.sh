#!/usr/bin/env bash
# bench/run_transfer.sh BUILD_DIR WORK_DIR: the same files (TRANSFER_FILES of
# TRANSFER_KB KiB of random bytes) moved over loopback several ways; MB/s of
# file bytes on the wall clock, best of TRANSFER_ROUNDS (the ready script's
# rows: of TRANSFER_SCRIPT_ROUNDS, both ways, and one file of TRANSFER_LARGE_MB
# MB), the ratio to the plain TCP copy, and what one script call costs. The
# peer rows serve port 443: as root here, else in a network namespace of our own.
set -euo pipefail
build=$1
work=$2
# shellcheck source=scripts/own-network.sh
. "$(dirname "$0")/../scripts/own-network.sh"
enter_own_network "$0" "$@" || no_peer="port 443 needs root or a user namespace"

count=${TRANSFER_FILES:-10}
kib=${TRANSFER_KB:-512}
rounds=${TRANSFER_ROUNDS:-5}
script_rounds=${TRANSFER_SCRIPT_ROUNDS:-3}
address=127.0.43.$((RANDOM % 200 + 20))
bin=$build/bin
mkdir -p "$work/files"
rm -f "$work/files/"*
for i in $(seq -w "$count"); do
  head -c $((kib * 1024)) /dev/urandom > "$work/files/f$i.bin"
done
files=("$work/files/"*)
mb=$(awk -v n="$count" -v k="$kib" 'BEGIN { printf "%.1f", n * k * 1024 / 1e6 }')

best() {  # best of N runs of a command that prints MB/s
  local n=$1 top=0 v
  shift
  for _ in $(seq "$n"); do
    v=$("$@") || v=0
    top=$(awk -v a="$top" -v b="$v" 'BEGIN { print (b > a ? b : a) }')
  done
  echo "$top"
}

# transfer_peer on $address:443 with an empty folder to send, for one session.
start_peer() {
  rm -rf "$work/served" "$work/received"
  mkdir -p "$work/served" "$work/received" "$work/outbox" "$work/inbox"
  "$bin/transfer_peer" --listen "$address:443" --identity BENCH1 --password bench \
    --send-dir "$work/served" --receive-dir "$work/received" > "$work/peer.out" &
  peer=$!
  for _ in $(seq 100); do
    grep -q '^port ' "$work/peer.out" 2>/dev/null && return 0
    sleep 0.05
  done
  return 1
}
stop_peer() { kill "$peer" 2>/dev/null || true; wait "$peer" 2>/dev/null || true; }

core_with_peer() {
  start_peer || { echo 0; return; }
  "$bin/bench_transfer" peer "$address" BENCH1 bench "${files[@]}" || echo 0
  stop_peer
}

# The ready script through tarnhost against transfer_peer: MB/s of `$1` MB,
# the files after it ($3 ...) sent (`$2` = send) or received (`$2` = receive).
script_with_peer() {
  local size=$1 direction=$2
  shift 2
  start_peer || { echo 0; return; }
  rm -rf "$work/outbox" "$work/inbox"
  mkdir -p "$work/outbox" "$work/inbox"
  if [ "$direction" = send ]; then cp "$@" "$work/outbox/"; else cp "$@" "$work/served/"; fi
  local start end
  start=$(date +%s.%N)
  "$bin/tarnhost" --script "$(dirname "$0")/../samples/transfer/session.tws" --set "server=$address" \
    --set identity=BENCH1 --set password=bench --set "outbox=$work/outbox" \
    --set "inbox=$work/inbox" > "$work/script.out" || { stop_peer; echo 0; return; }
  end=$(date +%s.%N)
  stop_peer
  awk -v b="$size" -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", b / (e - s) }'
}

# What one script call costs: 100,000 calls of a subroutine that returns at
# once (TviClk outside a session), alone and with the outbox listed as the
# script's send-slot calls list it; microseconds per call.
call_cost() {
  printf 'load "$libdir/comwire.so"\nloop 100000 {\n  TviClk %s\n}\n' "$1" > "$work/calls.tws"
  local start end
  start=$(date +%s.%N)
  "$bin/tarnhost" --script "$work/calls.tws" --set "dir=$work/files" > /dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 10 }'
}

tcp=$(best "$rounds" "$bin/bench_transfer" tcp "${files[@]}")
cores=$(best "$rounds" "$bin/bench_transfer" cores "${files[@]}")
large_mb=${TRANSFER_LARGE_MB:-50}
if [ -z "${no_peer:-}" ]; then
  head -c $((large_mb * 1000000)) /dev/urandom > "$work/large.bin"
  peer_row=$(best "$rounds" core_with_peer)
  script_send=$(best "$script_rounds" script_with_peer "$mb" send "${files[@]}")
  script_receive=$(best "$script_rounds" script_with_peer "$mb" receive "${files[@]}")
  large_send=$(best "$script_rounds" script_with_peer "$large_mb" send "$work/large.bin")
  large_receive=$(best "$script_rounds" script_with_peer "$large_mb" receive "$work/large.bin")
  rm -f "$work/large.bin"
fi
call_alone=$(call_cost "")
call_listing=$(call_cost '--list-dir "$dir"')

row() {  # label MB/s
  local ratio="-"
  if [ -n "$2" ] && [ "$2" != 0 ]; then ratio=$(awk -v a="$2" -v b="$tcp" 'BEGIN { printf "%.4f", a / b }'); fi
  printf "%-52s %10s %10s\n" "$1" "${2:-${no_peer:-n/a}}" "$ratio"
}
printf "%-52s %10s %10s\n" "transfer: $count files of $kib KiB ($mb MB)" "MB/s" "vs TCP"
row "plain TCP copy over loopback" "$tcp"
row "two link cores back to back in memory" "$cores"
row "link core against transfer_peer, pumped" "${peer_row:-}"
row "ready script sending (as a user runs it)" "${script_send:-}"
row "ready script receiving" "${script_receive:-}"
row "ready script sending one file of $large_mb MB" "${large_send:-}"
row "ready script receiving one file of $large_mb MB" "${large_receive:-}"
printf "%-52s %10s\n" "one script call, returning at once (us)" "$call_alone"
printf "%-52s %10s\n" "the same with the outbox listed (us)" "$call_listing"
echo "Each TviStat sleeps 10 ms and only TviStat reads the answers that move a slot"
echo "to its next chunk: a slot moves at most one 32-KiB chunk a round, so one file"
echo "alone goes at most 3.2 MB/s however fast the rest is, and a round receives at"
echo "most twice the 40,960-byte ring. Compare the script rows with the pumped core:"
echo "the same link against the same peer with no script in between."
