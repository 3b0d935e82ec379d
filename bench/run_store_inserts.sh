#!/usr/bin/env bash
# Builds the store benchmarks (Release, -DCVL_BENCH=ON) and runs BM_InsertCommit10k of every
# store that has one: 10,000 register entries in date order, a commit after each. Prints the
# entries per second side by side.
#
# The PostgreSQL store's benchmark runs against a scratch server (scripts/pg_scratch.sh); this
# script turns fsync and synchronous commit on there, so every store keeps its durability.
# Each benchmark runs CVL_BENCH_REPETITIONS times (default 3) and the median is shown: a
# commit waits for the disk, whose sync time varies a lot from one moment to the next.
# Environment: CVL_BENCH_BUILD (build directory, default build/bench), CVL_BENCH_REPETITIONS.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${CVL_BENCH_BUILD:-$root/build/bench}
stores=(findb PELMONT finsql)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCVL_BENCH=ON -DCVL_TESTS=OFF \
  >"$build.configure.log" 2>&1 || { cat "$build.configure.log" >&2; exit 1; }

pg_dir=""
pg_fsync=""
cleanup() { if [ -n "$pg_dir" ]; then "$root/scripts/pg_scratch.sh" stop "$pg_dir" >/dev/null 2>&1 || true; fi; }
trap cleanup EXIT

results=$(mktemp -d)
for store in "${stores[@]}"; do
  [ -f "$root/bench/$store/CMakeLists.txt" ] || { echo "$store: no benchmark" >"$results/$store.txt"; continue; }
  if ! cmake --build "$build" --target "bench/$store/all" >"$results/$store.build.log" 2>&1; then
    echo "$store: build failed (see $results/$store.build.log)" >"$results/$store.txt"
    continue
  fi
  if [ "$store" = PELMONT ] && [ -z "$pg_dir" ]; then
    # fsync and synchronous commit on, so that its commits are as durable as the other stores'.
    if settings=$("$root/scripts/pg_scratch.sh" start --durable 2>"$results/pg.log"); then
      eval "$settings"
      pg_dir=$CVL_PG_DIR
      pg_fsync=$(psql -d postgres -Atc "SHOW fsync" 2>/dev/null || echo unknown)
    else
      echo "$store: no PostgreSQL server (see $results/pg.log)" >"$results/$store.txt"
      continue
    fi
  fi
  found=""
  while IFS= read -r exe; do
    if "$exe" --benchmark_list_tests 2>/dev/null | grep -q '^BM_InsertCommit10k'; then
      found=$exe
      break
    fi
  done < <(find "$build/bench/$store" -maxdepth 1 -type f -perm -u+x | sort)
  if [ -z "$found" ]; then
    echo "$store: no BM_InsertCommit10k" >"$results/$store.txt"
    continue
  fi
  "$found" --benchmark_filter='^BM_InsertCommit10k' --benchmark_format=json \
    --benchmark_repetitions="${CVL_BENCH_REPETITIONS:-3}" \
    >"$results/$store.json" 2>"$results/$store.err" || true
  python3 - "$store" "$results/$store.json" >"$results/$store.txt" <<'PY'
import json, sys
store, path = sys.argv[1], sys.argv[2]
try:
    data = json.load(open(path))
    runs = [x for x in data["benchmarks"] if x["name"].startswith("BM_InsertCommit10k")]
    medians = [x for x in runs if x.get("aggregate_name") == "median"]
    b = (medians or runs)[0]
    if b.get("error_occurred"):
        print(f"{store}: {b.get('error_message', 'error')}")
        sys.exit()
    if "entries_per_second" in b:
        rate = b["entries_per_second"]
    elif "items_per_second" in b:
        rate = b["items_per_second"]
    else:
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        rate = 10000 / (b["real_time"] * scale)
    label = "median of %d" % len([x for x in runs if x.get("run_type") != "aggregate"]) if medians else "1 run"
    print(f"{store}: {rate:,.0f} entries/s ({label})")
except Exception as e:
    print(f"{store}: no result ({e})")
PY
done

echo "BM_InsertCommit10k: 10,000 entries in date order, commit after each"
[ -n "$pg_fsync" ] && echo "  (PostgreSQL scratch server: fsync $pg_fsync)"
for store in "${stores[@]}"; do
  printf '  %s\n' "$(cat "$results/$store.txt")"
done
