#!/usr/bin/env bash
# What each entry costs pkgextract when entries are tiny: 20,000 small files
# (1 to 200 bytes, in 100 folders) extracted from a package archive beside
# tar -xf of an uncompressed .tar of the same tree; and 300,000 one-byte
# entries of one file, extracted and listed. Prints entries per second,
# best of a few runs, each into a fresh folder.
#   bench/run_pkgextract_entries.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
. "$(dirname "$0")/extract_common.sh"

small="$work/small"
if [ ! -f "$work/small.done" ]; then
  rm -rf "$small"
  python3 - "$small" <<'PY'
import os, random, sys
root = sys.argv[1]
rng = random.Random(20000)
for n in range(20000):
    d = os.path.join(root, "d%03d" % (n // 200))
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "f%05d.txt" % n), "wb") as f:
        f.write(bytes(rng.randrange(32, 127) for _ in range(rng.randrange(1, 201))))
PY
  touch "$work/small.done"
fi
one="$work/one"
mkdir -p "$one"
printf 'x' > "$one/f"

[ -f "$work/small.pkg" ] || "$writer" --from "$small" --out "$work/small.pkg"
[ -f "$work/small.tar" ] || tar -cf "$work/small.tar" -C "$small" .
[ -f "$work/one.pkg" ] || "$writer" --from "$one" --out "$work/one.pkg" --repeat 300000


t_small=$(best_time "$extractor" -x -d "$work/out" -f "$work/small.pkg")
diff -r -q "$small" "$work/out" > /dev/null || { echo "pkgextract output differs from the tree"; exit 1; }
t_tar=$(best_time tar -xf "$work/small.tar" -C "$work/out")
t_one=$(best_time "$extractor" -x -d "$work/out" -f "$work/one.pkg")
[ "$(cat "$work/out/f")" = x ] || { echo "the one file came out wrong"; exit 1; }
t_list=$(best_time "$extractor" -f "$work/one.pkg")

row() {  # what, entries, seconds
  printf "| %-38s | %7d | %7.2f | %11.0f |\n" "$1" "$2" "$3" "$(calc "$2 / $3")"
}
echo "best of $runs runs"
echo "| run                                    | entries | seconds | entries/s   |"
echo "|----------------------------------------|--------:|--------:|------------:|"
row "pkgextract -x, 20,000 small files" 20000 "$t_small"
row "tar -xf (.tar), the same files" 20000 "$t_tar"
row "pkgextract -x, 300,000 entries, one file" 300000 "$t_one"
row "pkgextract (listing), the same" 300000 "$t_list"
