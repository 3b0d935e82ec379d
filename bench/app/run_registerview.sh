#!/usr/bin/env bash
# Opening SCREEN_REGISTER over a register of 100,000 entries (count, load, first paint) on the
# headless desktop on each store (bench/app/registerview), the embedded-SQL store's register
# read alone (bench/finsql/register_read.cpp), and the peak memory of one read of a register of
# 1,000,000 entries: this checkout side by side with a baseline checkout and, optionally, older
# commits of this checkout's repository. One command, from anywhere:
#
#   bench/app/run_registerview.sh /path/to/baseline/checkout
#   bench/app/run_registerview.sh --alone     # this checkout alone
#   CVL_RV_REVS="4d19d86" bench/app/run_registerview.sh /path/to/baseline/checkout
#
# Every tree is built Release in a directory of its own under CVL_RV_BUILD (default
# build/registerview-bench in this checkout) with this checkout's drivers added beside it, so a
# baseline is only read; a commit named in CVL_RV_REVS is taken with git archive. The trees
# take turns, CVL_RV_REPS runs each (default 5). A register-view run makes the register (the
# PostgreSQL drivers keep it in a scratch server of their own, scripts/pg_scratch.sh, made by
# the first run and read by the later ones) and opens it five times; the table gives the median
# of every open of a tree and store. A read run gives the first read after connecting (pages
# from the file) and the median of four more on the same connection; the table gives their
# medians over the runs. Every tree's row but this checkout's ends with this checkout's median
# as a share of that tree's. These times are taken inside the drivers (an open within a running
# program, a read after connecting), not over whole runs. The last line is the peak resident
# memory of one read of a register of CVL_RV_BIG entries (default 1,000,000; 0 skips it), this
# checkout only.
# CVL_RV_ENTRIES: register size (default 100,000). CVL_RV_STORES: the stores opened (default
# "findb finsql pelmont"). CVL_RV_JOBS: build jobs (default 3). Failures and the drivers'
# messages go to runs.err in the build directory.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/bench/baseline_arg.sh"
cvl_baseline_arg alone "$@"
build=${CVL_RV_BUILD:-$root/build/registerview-bench}
entries=${CVL_RV_ENTRIES:-100000}
reps=${CVL_RV_REPS:-5}
big=${CVL_RV_BIG:-1000000}
stores=${CVL_RV_STORES:-findb finsql pelmont}
jobs=${CVL_RV_JOBS:-3}
mkdir -p "$build"
err=$build/runs.err
: >"$err"

# Builds, against checkout $1 in directory $2, the register-view drivers of the stores asked
# for and the register read, those of them the checkout has.
build_tree() {
  local tree=$1 dir=$2 targets=() known target
  cvl_configure_driver "$tree" "$dir" "$here/registerview" cvl_registerview || return 1
  # Read whole: grep -q would stop at the first match and ninja would end with SIGPIPE.
  known=$(ninja -C "$dir/out" -t targets all 2>/dev/null)
  for target in $(printf 'bench_registerview_%s ' $stores) bench_finsql_register_read; do
    grep -q "^$target:" <<<"$known" && targets+=("$target")
  done
  cmake --build "$dir/out" -j "$jobs" --target "${targets[@]}" >"$dir/build.log" 2>&1 ||
    { tail -n 30 "$dir/build.log" >&2; return 1; }
}

trees=()
names=()
if [ -n "$base" ]; then
  trees+=("$base"); names+=(baseline)
fi
for rev in ${CVL_RV_REVS:-}; do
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

# One scratch server per tree for the PostgreSQL drivers.
declare -A pg_env pg_dir
cleanup() {
  local d
  for d in "${pg_dir[@]}"; do "$root/scripts/pg_scratch.sh" stop "$d" >/dev/null 2>&1 || true; done
}
trap cleanup EXIT
if [[ " $stores " == *" pelmont "* ]]; then
  for name in "${names[@]}"; do
    settings=$("$root/scripts/pg_scratch.sh" start)
    pg_env[$name]=$settings
    pg_dir[$name]=$(sed -n 's/.*CVL_PG_DIR=\([^ ]*\).*/\1/p' <<<"$settings")
  done
fi

# The register each tree's read works on, made by that tree's store.
for name in "${names[@]}"; do
  reader=$build/$name/out/driver/bench_finsql_register_read
  [ -x "$reader" ] || continue
  rm -rf "$build/$name/register"
  mkdir -p "$build/$name/register"
  "$reader" make "$build/$name/register" "$entries" >/dev/null 2>>"$err"
done

results=$build/results.txt
: >"$results"

# One run of tree $1's register-view driver of store $2: each open's time goes to the results
# as "tree open_<store> ms".
run_open() {
  local name=$1 store=$2 driver=$build/$1/out/driver/bench_registerview_$2 out
  [ -x "$driver" ] || return 0
  if ! out=$(
    [ "$store" = pelmont ] && eval "${pg_env[$name]}"
    CVL_BENCH_VERBOSE=1 "$driver" "$entries" 2>>"$err"
  ); then
    echo "$name $store: run failed (see $err)" >&2
    return 0
  fi
  awk -v n="$name" -v s="$store" '$1 == "open" && $2 ~ /:$/ { print n, "open_" s, $3 }' \
    <<<"$out" >>"$results"
  echo "$name $store: $(grep '^open (' <<<"$out" || echo 'no open timed')" >&2
}

# One run of tree $1's register read, five reads on one connection: "tree read_first ms" and
# "tree read_again ms" (the median of the four after the first) go to the results.
run_read() {
  local name=$1 reader=$build/$1/out/driver/bench_finsql_register_read
  [ -x "$reader" ] || return 0
  "$reader" read "$build/$name/register" 5 2>>"$err" |
    awk -v name="$name" '
      { ms[NR] = $(NF-3) }
      END {
        if (NR < 5) exit 1
        print name, "read_first", ms[1]
        n = 0
        for (i = 2; i <= NR; i++) a[++n] = ms[i]
        for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        print name, "read_again", (a[n/2] + a[n/2+1]) / 2
      }' >>"$results" || echo "$name: register read failed (see $err)" >&2
}

for ((r = 0; r < reps; r++)); do
  for name in "${names[@]}"; do
    for store in $stores; do run_open "$name" "$store"; done
    run_read "$name"
  done
done

echo
echo "medians, ms ($entries entries, $reps runs a tree); ratio: this branch / that tree"
python3 - "$results" "${names[@]}" <<'PY'
import statistics, sys
path, names = sys.argv[1], sys.argv[2:]
times = {}
for line in open(path):
    name, what, ms = line.split()
    times.setdefault((what, name), []).append(float(ms))
order = ["open_findb", "open_finsql", "open_pelmont", "read_first", "read_again"]
print(f"{'measurement':<13} {'tree':<12} {'count':>5} {'median ms':>11} {'ratio':>7}")
for what in order:
    own = times.get((what, "branch"))
    for name in names:
        got = times.get((what, name))
        if not got:
            continue
        median = statistics.median(got)
        ratio = f"{statistics.median(own) / median:.2f}" if own and name != "branch" and median else "-"
        print(f"{what:<13} {name:<12} {len(got):>5} {median:>11.1f} {ratio:>7}")
PY

reader=$build/branch/out/driver/bench_finsql_register_read
if [ "$big" -gt 0 ] && [ -x "$reader" ]; then
  dir=$build/branch/big
  rm -rf "$dir"
  mkdir -p "$dir"
  "$reader" make "$dir" "$big" >/dev/null 2>>"$err"
  /usr/bin/time -f '%M' -o "$build/big.rss" "$reader" read "$dir" >"$build/big.out" 2>>"$err"
  echo
  echo "read of $big entries (this branch): $(cat "$build/big.out"); peak resident" \
    "$(awk '{ printf "%.1f MB", $1 / 1024 }' "$build/big.rss")"
  rm -rf "$dir"
fi
