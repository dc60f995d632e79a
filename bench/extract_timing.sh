# Shared by the extraction drivers (sourced): arithmetic through python3, and
# the best wall time of a command over $runs runs, each extracting into a
# fresh $work/out.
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
