#!/usr/bin/env bash
# Opening a register of 100,000 entries on the headless desktop (bench/app/registerview/registerview_bench.cpp)
# on the flat-file store and the embedded-SQL store, and the embedded-SQL store's register read
# alone (bench/finsql/register_read.cpp), this checkout side by side with a baseline checkout
# and, optionally, older commits of this checkout's repository. One command, from anywhere:
#
#   bench/app/run_registerview_bench.sh /path/to/baseline/checkout
#   bench/app/run_registerview_bench.sh --alone     # this checkout alone
#   CVL_REGVIEW_REVS="4d19d86" bench/app/run_registerview_bench.sh /path/to/baseline/checkout
#
# Every tree is built Release in a directory of its own under CVL_REGVIEW_BUILD (default
# build/registerview-bench in this checkout) with this checkout's drivers added beside it, so a
# baseline is only read; a commit named in CVL_REGVIEW_REVS is taken with git archive. The trees
# take turns, CVL_REGVIEW_REPS runs each (default 5). A register-view run opens the register five
# times and prints the median open; the table gives the median of those over the runs. The read
# is the first read after connecting (pages from the file) and the median of four more on the
# same connection. The last table is the peak resident memory of one read of a register of
# CVL_REGVIEW_BIG entries (default 1,000,000; 0 skips it), this checkout only.
# CVL_REGVIEW_ENTRIES: register size (default 100,000). CVL_REGVIEW_JOBS: build jobs (default 3).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/bench/baseline_arg.sh"
cvl_baseline_arg alone "$@"
build=${CVL_REGVIEW_BUILD:-$root/build/registerview-bench}
entries=${CVL_REGVIEW_ENTRIES:-100000}
reps=${CVL_REGVIEW_REPS:-5}
big=${CVL_REGVIEW_BIG:-1000000}
jobs=${CVL_REGVIEW_JOBS:-3}
mkdir -p "$build"
err=$build/runs.err
: >"$err"

# Builds the drivers against checkout $1 in directory $2.
build_tree() {
  local tree=$1 dir=$2
  cvl_configure_driver "$tree" "$dir" "$here/registerview" cvl_registerview || return 1
  cmake --build "$dir/out" -j "$jobs" --target bench_registerview_findb bench_registerview_finsql \
    bench_finsql_register_read >"$dir/build.log" 2>&1 || { tail -n 30 "$dir/build.log" >&2; return 1; }
}

trees=()
names=()
if [ -n "$base" ]; then
  trees+=("$base"); names+=(baseline)
fi
for rev in ${CVL_REGVIEW_REVS:-}; do
  src=$build/src-$rev
  rm -rf "$src"
  mkdir -p "$src"
  git -C "$root" archive "$rev" | tar -x -C "$src"
  trees+=("$src"); names+=("$rev")
done
trees+=("$root"); names+=(branch)
for i in "${!trees[@]}"; do
  echo "building ${names[$i]} (${trees[$i]})" >&2
  build_tree "${trees[$i]}" "$build/${names[$i]}"
done

# The register each tree's read works on, made by that tree's store.
for name in "${names[@]}"; do
  rm -rf "$build/$name/register"
  mkdir -p "$build/$name/register"
  "$build/$name/out/driver/bench_finsql_register_read" make "$build/$name/register" "$entries" \
    >/dev/null 2>>"$err"
done

results=$build/results.txt
: >"$results"
# Runs, with their results as "name what ms" lines.
for ((r = 0; r < reps; r++)); do
  for name in "${names[@]}"; do
    bin=$build/$name/out/driver
    for store in findb finsql; do
      ms=$("$bin/bench_registerview_$store" "$entries" 2>>"$err" |
        awk '/^open/ { for (i = 1; i < NF; i++) if ($i == "median") print $(i + 1) }') || true
      [ -n "$ms" ] && echo "$name open_$store $ms" >>"$results"
    done
    "$bin/bench_finsql_register_read" read "$build/$name/register" 5 2>>"$err" |
      awk -v name="$name" '
        { ms[NR] = $(NF-3) }
        END {
          if (NR < 5) exit 1
          print name, "read_first", ms[1]
          n = 0
          for (i = 2; i <= NR; i++) a[++n] = ms[i]
          for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
          print name, "read_again", (a[n/2] + a[n/2+1]) / 2
        }' >>"$results" || echo "$name: register read failed" >&2
  done
done

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit } m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%.1f", m }'
}

echo
echo "medians of $reps runs, ms ($entries entries); ratio: this branch / that tree"
printf '%-12s %12s %12s %12s %12s   %s\n' tree 'open findb' 'open finsql' 'read first' \
  'read again' 'finsql open ratio'
declare -A med
for name in "${names[@]}"; do
  for what in open_findb open_finsql read_first read_again; do
    med[$name,$what]=$(awk -v n="$name" -v w="$what" '$1 == n && $2 == w { print $3 }' "$results" | median)
  done
done
for name in "${names[@]}"; do
  ratio=$(awk -v a="${med[branch,open_finsql]}" -v b="${med[$name,open_finsql]}" \
    'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-12s %12s %12s %12s %12s   %s\n' "$name" "${med[$name,open_findb]}" \
    "${med[$name,open_finsql]}" "${med[$name,read_first]}" "${med[$name,read_again]}" "$ratio"
done

if [ "$big" -gt 0 ]; then
  dir=$build/branch/big
  rm -rf "$dir"
  mkdir -p "$dir"
  "$build/branch/out/driver/bench_finsql_register_read" make "$dir" "$big" >/dev/null 2>>"$err"
  /usr/bin/time -f '%M' -o "$build/big.rss" \
    "$build/branch/out/driver/bench_finsql_register_read" read "$dir" >"$build/big.out" 2>>"$err"
  echo
  echo "read of $big entries (this branch): $(cat "$build/big.out"); peak resident" \
    "$(awk '{ printf "%.1f MB", $1 / 1024 }' "$build/big.rss")"
  rm -rf "$dir"
fi
