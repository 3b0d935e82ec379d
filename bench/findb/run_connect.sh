#!/usr/bin/env bash
# Connecting to a flat-file store of 100,000 register entries: this checkout side by side with
# a baseline checkout, each run one whole command timed by hyperfine (installed when missing).
# One command, from anywhere:
#
#   bench/findb/run_connect.sh /path/to/baseline/checkout
#
# Two measurements: "connect" (20 connects and disconnects per run) and "open" (20 times a
# connect, what the accounts list and the first register read, and the disconnect). Both
# checkouts are built Release with this checkout's driver (bench/findb/connect) added beside
# the checkout's own tree, under CVL_CONNECT_BUILD (default build/connect-bench), so the
# baseline is only read. The store is made once by this checkout's driver (the file format is
# the same) and read by both. CVL_CONNECT_RUNS: runs per side (default 15);
# CVL_CONNECT_ENTRIES: the store's size (default 100000). Each measurement prints both sides'
# medians and this checkout's median as a share of the baseline's; hyperfine's JSON exports stay
# in the build directory.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/bench/baseline_arg.sh"
. "$root/bench/hyperfine.sh"
cvl_baseline_arg baseline-only "$@"
cvl_need_hyperfine
build=${CVL_CONNECT_BUILD:-$root/build/connect-bench}
runs=${CVL_CONNECT_RUNS:-15}
entries=${CVL_CONNECT_ENTRIES:-100000}
mkdir -p "$build"

# Builds the driver against checkout $1 in directory $2.
build_tree() {
  local tree=$1 dir=$2
  cvl_configure_driver "$tree" "$dir" "$here/connect" cvl_connect_bench || return 1
  cmake --build "$dir/out" --target bench_findb_connect >"$dir/build.log" 2>&1 ||
    { tail -n 30 "$dir/build.log" >&2; return 1; }
}

build_tree "$root" "$build/this"
build_tree "$base" "$build/baseline"
this=$build/this/out/driver/bench_findb_connect
baseline=$build/baseline/out/driver/bench_findb_connect

store=$build/store-$entries
if [ ! -f "$store/FLATDB/CvLDB.dat" ]; then
  rm -rf "$store"
  mkdir -p "$store"
  "$this" make "$store" "$entries"
fi

for mode in connect open; do
  echo "== $mode: this checkout, then the baseline ($base) =="
  cvl_hyperfine "$build/$mode.json" "$runs" \
    "this=$(printf '%q ' "$this" "$mode" "$store" 20)" \
    "baseline=$(printf '%q ' "$baseline" "$mode" "$store" 20)"
  echo
  cvl_hyperfine_medians "$build/$mode.json" this
  echo
done
