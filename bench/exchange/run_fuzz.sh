#!/bin/sh
# Builds the readers' libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded
# time, seeded with the test fixtures and the files in bench/exchange/fuzz/seeds. Crashes are
# written to $OUT/crashes/<reader>/.
#   bench/exchange/run_fuzz.sh [seconds per target, default 60]
set -eu
SECONDS_EACH=${1:-60}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/fuzz-exchange}
OUT=${OUT:-$BUILD/fuzz-out}
# The targets work in a temporary directory of their own: every path handed to them is absolute.
mkdir -p "$BUILD" "$OUT"
BUILD=$(cd "$BUILD" && pwd)
OUT=$(cd "$OUT" && pwd)

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCVL_SANITIZE=ON -DCVL_BENCH=ON -DCVL_FUZZ=ON -DCVL_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target fuzz_qif fuzz_csv fuzz_ofx fuzz_batch fuzz_qifparse fuzz_csvparse

FIX=$ROOT/tests/fixtures
SEEDS=$ROOT/bench/exchange/fuzz/seeds
status=0
for reader in qif csv ofx batch qifparse csvparse; do
  corpus=$OUT/corpus/$reader
  crashes=$OUT/crashes/$reader
  mkdir -p "$corpus" "$crashes"
  case $reader in
    qif|qifparse) cp "$FIX"/real/qif/*.qif "$FIX"/qif/*.qif "$SEEDS"/*.qif "$corpus"/ 2>/dev/null || true ;;
    csv|csvparse) cp "$SEEDS"/*.csv "$corpus"/ 2>/dev/null || true ;;
    ofx) cp "$FIX"/real/ofx/*.ofx "$FIX"/ofx/*.ofx "$corpus"/ 2>/dev/null || true ;;
    batch) printf 'a.qif,H,A,0,1\r\nb.qif,H\r\n' > "$corpus"/list.txt
           printf 'a.qif,H,A,0,0\rmissing.qif,H,B\r/dev/zero,H,C\r' > "$corpus"/cr-only.txt ;;
  esac
  echo "== fuzz_$reader for ${SECONDS_EACH}s"
  if ! "$BUILD/bench/exchange/fuzz/fuzz_$reader" -max_total_time="$SECONDS_EACH" \
      -close_fd_mask=3 -max_len=8192 -artifact_prefix="$crashes/" -print_final_stats=1 \
      "$corpus" 2>"$OUT/$reader.log"; then
    echo "   crash: see $OUT/$reader.log and $crashes/"
    status=1
  fi
  tail -n 12 "$OUT/$reader.log" | grep -E 'stat::number_of_executed_units|stat::peak_rss|SUMMARY|cov:' | tail -n 3 || true
done
exit $status
