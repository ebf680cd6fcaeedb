#!/usr/bin/env bash
# Runs the libFuzzer targets of a fuzz build, each from its seeds in fuzz/corpus/<target>/
# and its growing corpus in <build>/corpus/fuzz_<target>/.
#   usage: fuzz/run-fuzz.sh <build dir> [target ...]     (no target: every one)
#   FUZZ_SECONDS  time per target (default 20), or
#   FUZZ_RUNS     executions per target instead (e.g. 1000000)
#   FUZZ_JOBS     targets run side by side (default 1)
# A target that finds something (a crash, a sanitizer report, undefined behaviour, a
# leak, a hang past 30 s, memory past 2 GiB) fails the whole run; its reproducer stays in
# <build>/artifacts/fuzz_<target>/ and the end of its log is shown. Replay one with
#   <build>/fuzz/fuzz_<target> <reproducer>
set -uo pipefail
build=${1:?usage: run-fuzz.sh <build dir> [target ...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
jobs=${FUZZ_JOBS:-1}
if [ -n "${FUZZ_RUNS:-}" ]; then limit=(-runs="$FUZZ_RUNS"); else limit=(-max_total_time="${FUZZ_SECONDS:-20}"); fi

targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do targets+=("$build/fuzz/fuzz_${t#fuzz_}"); done
else
  for f in "$build"/fuzz/fuzz_*; do [ -x "$f" ] && targets+=("$f"); done
fi

run_one() {
  local bin=$1 name seeds
  name=$(basename "$bin")
  seeds="$here/corpus/${name#fuzz_}"
  [ -d "$seeds" ] || seeds=
  mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
  "$bin" "${limit[@]}" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" "$build/corpus/$name" $seeds > "$build/$name.log" 2>&1
  local rc=$?
  local runs cov
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/$name.log" | grep -o '[0-9]*$')
  cov=$(grep -E '^#[0-9]+' "$build/$name.log" | grep -o 'cov: [0-9]* ft: [0-9]*' | tail -n 1)
  if [ $rc -ne 0 ]; then
    tail -n 40 "$build/$name.log"
    echo "== $name FAILED (exit $rc): see $build/$name.log; reproducer:"
    ls -1 "$build/artifacts/$name/" | sed "s|^|   $build/artifacts/$name/|"
    return 1
  fi
  echo "== $name: ${runs:-?} executions, ${cov:-no coverage line}, nothing found"
}

failed=0
running=0
for bin in "${targets[@]}"; do
  run_one "$bin" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
