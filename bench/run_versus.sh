#!/usr/bin/env bash
# bench/run_versus.sh BUILD_DIR WORK_DIR: our work side by side with the tool
# a user would pick instead, on the corpus of bench/corpus.sh, best of ROUNDS
# (3) wall times, the runs of both sides alternating so that other load on
# the machine hits both alike. Each of ours is timed twice: through tarnhost,
# as a script pays for it (the process, reading and writing the files, the
# host's services), and the codec alone in one process on data in memory.
# MB/s are of the original data. Times are CPU seconds (user + system) of
# the process, which other jobs on a shared machine disturb far less than
# the wall clock; VERSUS_CLOCK=wall takes wall time instead (the same on an
# idle machine: everything here is one thread). The package extraction row
# (wall time, from
# bench/run_pkgextract.sh) is there when that ran before (scripts/bench
# runs it first).
set -euo pipefail
build=$1
work=$2
rounds=${VERSUS_ROUNDS:-3}
clock=${VERSUS_CLOCK:-cpu}
export BENCH_CLOCK=$clock  # bench_bwt2_codec and bench_aes measure the same way
here=$(cd "$(dirname "$0")" && pwd)
tarnhost="$build/bin/tarnhost"
library="$build/lib/blockio32a.so"
codec="$build/bin/bench_bwt2_codec"
for tool in bzip2 openssl; do
  command -v $tool >/dev/null || { echo "versus: $tool is not installed; run scripts/setup" >&2; exit 1; }
done
bash "$here/corpus.sh" "$work"

# Seconds of COMMAND (see the clock above), its standard output going to OUT.
timed() {  # OUT COMMAND...
  local out=$1 start end TIMEFORMAT='%3U %3S'
  shift
  if [ "$clock" = wall ]; then
    start=$(date +%s%N)
    "$@" >"$out"
    end=$(date +%s%N)
    awk -v t=$((end - start)) 'BEGIN { printf "%.6f", t / 1e9 }'
  else
    { time "$@" >"$out" 2>"$work/stderr.txt"; } 2>"$work/time.txt"
    cat "$work/stderr.txt" >&2
    awk '{ printf "%.6f", $1 + $2 }' "$work/time.txt"
  fi
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
mbps() { awk -v bytes="$1" -v s="$2" 'BEGIN { printf "%.1f", bytes / 1e6 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

row() {  # work data ours_tarnhost_s ours_codec_s theirs theirs_s bytes goal
  local host_mb codec_mb their_mb
  host_mb=$(mbps "$7" "$3")
  codec_mb=$(mbps "$7" "$4")
  their_mb=$(mbps "$7" "$6")
  printf "| %s | %s | %s | %s | %s %s | %s | %s | %s |\n" "$1" "$2" "$host_mb" "$codec_mb" \
    "$5" "$their_mb" "$(ratio "$host_mb" "$their_mb")" "$(ratio "$codec_mb" "$their_mb")" "$8"
}

echo "machine: $(lscpu | sed -n 's/^Model name: *//p'), $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "MB/s of the original data, $clock time, best of $rounds; ratio = ours / theirs (above 1: ours is faster)"
echo "| work | data | tarnhost MB/s | codec alone MB/s | against, MB/s | ratio tarnhost | ratio codec | goal |"
echo "|---|---|--:|--:|---|--:|--:|---|"

# --- AES-128 ECB, 64 MiB file to file ----------------------------------------
key=0123456789abcdef  # the 16 bytes are the key itself (hex below for openssl)
key_hex=$(printf %s "$key" | od -An -tx1 | tr -d ' \n')
aes_in="$work/aes.dat"
aes_bytes=$(stat -c %s "$aes_in")
host_best="" codec_best="" ossl_best=""
for _ in $(seq "$rounds"); do
  rm -f "$work/aes.ours" "$work/aes.ossl"
  t=$(timed /dev/null "$tarnhost" "$library" AesKey --value "$key" --then AesEncrypt \
    --value-file "$aes_in" --out "$work/aes.ours")
  host_best=$(min "$host_best" "$t")
  t=$(timed /dev/null openssl enc -aes-128-ecb -nopad -K "$key_hex" -in "$aes_in" -out "$work/aes.ossl")
  ossl_best=$(min "$ossl_best" "$t")
done
cmp -s "$work/aes.ours" "$work/aes.ossl" || { echo "versus: AesEncrypt differs from openssl" >&2; exit 1; }
codec_best=$("$build/bin/bench_aes" --whole "$aes_bytes")
row "AesKey + AesEncrypt, file to file" "64 MiB random" "$host_best" "$codec_best" \
  "openssl enc -aes-128-ecb -nopad" "$ossl_best" "$aes_bytes" "≥ 0.5 (stretch 1.0)"

# --- Bwt2 ----------------------------------------------------------------------
# One tarnhost run packs (or unpacks) every block of a file, one call each:
# the arguments, one a line, for SUBROUTINE on each FILE with OPTION FILE+IN
# and --out FILE+OUT.
calls() {  # SUBROUTINE OPTION IN OUT FILES...
  local subroutine=$1 option=$2 in=$3 out=$4 first=1
  shift 4
  for f in "$@"; do
    [ $first = 1 ] || printf '%s\n' --then
    first=0
    printf '%s\n' "$subroutine" "$option" "$f$in" --out "$f$out"
  done
}

bwt2_rows() {  # NAME BLOCK_SIZE LABEL PACK_GOAL UNPACK_GOAL
  local name=$1 size=$2 data="$work/$1.dat" dir="$work/blocks-$1-$2"
  local bytes
  bytes=$(stat -c %s "$data")
  rm -rf "$dir" && mkdir -p "$dir"
  split -b "$size" -d -a 3 "$data" "$dir/b"
  local blocks=("$dir"/b???)
  local pack_args unpack_args
  mapfile -t pack_args < <(calls Bwt2Pack --value-file "" .p "${blocks[@]}")
  mapfile -t unpack_args < <(calls Bwt2Unpack --stream-file .p .u "${blocks[@]}")

  local hp="" cp="" bp="" hu="" cu="" bu="" t
  for _ in $(seq "$rounds"); do
    t=$(timed /dev/null "$tarnhost" "$library" "${pack_args[@]}")
    hp=$(min "$hp" "$t")
    t=$("$codec" pack "$size" "$data" "$work/$name.bwt2")
    cp=$(min "$cp" "$t")
    t=$(timed "$work/$name.bz2" bzip2 -9 -c "$data")
    bp=$(min "$bp" "$t")
  done
  for f in "${blocks[@]}"; do cat "$f.p"; done | cmp -s - "$work/$name.bwt2" ||
    { echo "versus: $name: tarnhost and the codec made different streams" >&2; exit 1; }
  for _ in $(seq "$rounds"); do
    t=$(timed /dev/null "$tarnhost" "$library" "${unpack_args[@]}")
    hu=$(min "$hu" "$t")
    t=$("$codec" unpack "$work/$name.bwt2" "$work/$name.back")
    cu=$(min "$cu" "$t")
    t=$(timed /dev/null bzip2 -d -c "$work/$name.bz2")
    bu=$(min "$bu" "$t")
  done
  for f in "${blocks[@]}"; do cat "$f.u"; done | cmp -s - "$data" ||
    { echo "versus: $name: Bwt2Unpack did not give the data back" >&2; exit 1; }
  cmp -s "$work/$name.back" "$data" ||
    { echo "versus: $name: the decoder did not give the data back" >&2; exit 1; }
  local packed
  packed=$(stat -c %s "$work/$name.bwt2")
  row "Bwt2Pack, $3" "$name ($packed bytes)" "$hp" "$cp" "bzip2 -9 ($(stat -c %s "$work/$name.bz2") bytes)" "$bp" "$bytes" "$4"
  row "Bwt2Unpack, $3" "$name" "$hu" "$cu" "bzip2 -d" "$bu" "$bytes" "$5"
  rm -rf "$dir"
}

for name in text binary random; do
  bwt2_rows "$name" 921600 "900 KiB blocks" "≥ 1.5 (stretch 2)" "≥ 2 (stretch 3)"
done
# One largest block: the first 16,777,215 bytes of the text.
head -c 16777215 "$work/text.dat" >"$work/text16.dat"
bwt2_rows text16 16777215 "one 16 MB block" "≥ 1.0" "≥ 1.0"

# --- package extraction ----------------------------------------------------------
pkgx_times="$work/../pkgextract/times.txt"
if [ -s "$pkgx_times" ]; then
  read -r mb t_pkgx t_tar <"$pkgx_times"
  printf "| pkgextract -x, %s MB tree | its own files | %s | | tar -xjf %s | %s | | report |\n" "$mb" \
    "$(awk -v m="$mb" -v s="$t_pkgx" 'BEGIN { printf "%.1f", m / s }')" \
    "$(awk -v m="$mb" -v s="$t_tar" 'BEGIN { printf "%.1f", m / s }')" "$(ratio "$t_tar" "$t_pkgx")"
else
  echo "| pkgextract -x | (run bench/run_pkgextract.sh first) | | | tar -xjf | | | report |"
fi
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
