# Shared by the extraction drivers, sourced once $build and $work are set:
# the programs, the number of runs, arithmetic through python3, and the best
# wall time of a command over $runs runs, each extracting into a fresh
# $work/out.
runs=${PKGX_BENCH_RUNS:-3}
mkdir -p "$work"
extractor="$build/bin/pkgextract"
writer="$build/bin/pkgx_make_archive"
[ -x "$extractor" ] && [ -x "$writer" ] || { echo "build pkgextract and pkgx_make_archive first"; exit 1; }

calc() { python3 -c "print($1)"; }

best_time() {  # best wall time in seconds of "$@"
  local best=""
  for _ in $(seq "$runs"); do
    rm -rf "$work/out" && mkdir -p "$work/out"
    local start end t
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    t=$(calc "$end - $start")
    if [ -z "$best" ] || [ "$(calc "int($t < $best)")" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
