#!/usr/bin/env bash
# bench/corpus.sh WORK_DIR: the shared corpus of the speed comparisons, made
# from files every Debian machine has, the same on every run:
#   text.dat    zcat of the first 600 *.gz under /usr/share/doc (path order)
#   binary.dat  the ELF files under /usr/lib/x86_64-linux-gnu (path order)
#   random.dat  /dev/urandom
# each cut to 18,432,000 bytes (twenty blocks of 900 KiB), and aes.dat, 64 MiB
# of /dev/urandom. Files already there are kept.
set -euo pipefail
work=$1
size=${CORPUS_BYTES:-18432000}
mkdir -p "$work"

make_file() {  # NAME COMMAND...: writes $work/NAME unless it is there already
  local file="$work/$1"
  shift
  [ -s "$file" ] && return
  "$@" > "$file.part" || true
  mv "$file.part" "$file"
}

text() {
  find /usr/share/doc -name '*.gz' -type f | LC_ALL=C sort | head -600 |
    xargs -d '\n' zcat 2>/dev/null | head -c "$size"
}

binary() {
  find /usr/lib/x86_64-linux-gnu -type f | LC_ALL=C sort | python3 -c '
import sys
left = int(sys.argv[1])
out = sys.stdout.buffer
for line in sys.stdin:
    path = line.rstrip("\n")
    try:
        with open(path, "rb") as f:
            if f.read(4) != b"\x7fELF":
                continue
            f.seek(0)
            data = f.read(left)
    except OSError:
        continue
    out.write(data)
    left -= len(data)
    if left == 0:
        break
' "$size"
}

make_file text.dat text
make_file binary.dat binary
make_file random.dat head -c "$size" /dev/urandom
make_file aes.dat head -c 67108864 /dev/urandom
for name in text binary random; do
  got=$(stat -c %s "$work/$name.dat")
  [ "$got" = "$size" ] || echo "corpus: $name.dat has only $got bytes on this machine" >&2
done
