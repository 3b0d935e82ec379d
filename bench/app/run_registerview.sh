#!/usr/bin/env bash
# Opening SCREEN_REGISTER over a register of 100,000 entries (count, load, first paint) on each
# store, this checkout side by side with a baseline checkout. One command, from anywhere:
#
#   bench/app/run_registerview.sh /path/to/baseline/checkout
#   bench/app/run_registerview.sh --alone     # this checkout alone
#
# Both checkouts are built Release in directories of their own under CVL_RV_BUILD (default
# build/registerview-bench in this checkout), each with this checkout's driver
# (bench/app/registerview) added beside the checkout's own tree, so the baseline is only read.
# Each driver run makes the register (CVL_RV_ENTRIES entries, default 100,000) and opens it five
# times; CVL_RV_REPS runs (default 3) per checkout and store, the checkouts taking turns. The
# PostgreSQL drivers each have a scratch server of their own (scripts/pg_scratch.sh), whose
# register is made by the first run and read by the later ones. The table holds the median of
# every open of a checkout and store, and this checkout's median as a share of the baseline's.
# CVL_RV_STORES: the stores (default "findb finsql pelmont"); CVL_RV_JOBS: build jobs
# (default 3). Failures and the drivers' messages go to runs.err in the build directory.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/bench/baseline_arg.sh"
cvl_baseline_arg alone "$@"
build=${CVL_RV_BUILD:-$root/build/registerview-bench}
entries=${CVL_RV_ENTRIES:-100000}
reps=${CVL_RV_REPS:-3}
stores=${CVL_RV_STORES:-findb finsql pelmont}
jobs=${CVL_RV_JOBS:-3}
mkdir -p "$build"

# Builds the drivers of the stores asked for against checkout $1 in directory $2.
build_tree() {
  local tree=$1 dir=$2 targets=() known store
  cvl_configure_driver "$tree" "$dir" "$here/registerview" cvl_registerview || return 1
  # Read whole: grep -q would stop at the first match and ninja would end with SIGPIPE.
  known=$(ninja -C "$dir/out" -t targets all 2>/dev/null)
  for store in $stores; do
    grep -q "^bench_registerview_$store:" <<<"$known" && targets+=("bench_registerview_$store")
  done
  cmake --build "$dir/out" -j "$jobs" --target "${targets[@]}" >"$dir/build.log" 2>&1 ||
    { tail -n 30 "$dir/build.log" >&2; return 1; }
}

names=()
trees=()
if [ -n "$base" ]; then names+=(baseline); trees+=("$base"); fi
names+=(branch); trees+=("$root")
for i in "${!trees[@]}"; do
  echo "building ${names[$i]} (${trees[$i]})" >&2
  build_tree "${trees[$i]}" "$build/${names[$i]}"
done

# One scratch server per checkout for the PostgreSQL drivers.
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

results=$build/results.txt
: >"$results"
: >"$build/runs.err"
# One run of store $2's driver of checkout $1: each open's time goes to the results.
run() {
  local name=$1 store=$2 driver=$build/$1/out/driver/bench_registerview_$2 out
  [ -x "$driver" ] || return 0
  if ! out=$(
    [ "$store" = pelmont ] && eval "${pg_env[$name]}"
    CVL_BENCH_VERBOSE=1 "$driver" "$entries" 2>>"$build/runs.err"
  ); then
    echo "$name $store: run failed (see $build/runs.err)" >&2
    return 0
  fi
  awk -v n="$name" -v s="$store" '$1 == "open" && $2 ~ /:$/ { print n, s, $3 }' <<<"$out" >>"$results"
  echo "$name $store: $(grep '^open (' <<<"$out" || echo 'no open timed')" >&2
}

for ((i = 0; i < reps; i++)); do
  for store in $stores; do
    for name in "${names[@]}"; do run "$name" "$store"; done
  done
done

echo
printf '%-8s %-9s %6s %12s %10s\n' store checkout opens 'median ms' 'to base'
for store in $stores; do
  awk -v store="$store" '
    $2 == store { v[$1, ++n[$1]] = $3 }
    function median(name,   i, j, t, a, k) {
      k = n[name]
      for (i = 1; i <= k; i++) a[i] = v[name, i]
      for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    END {
      split("baseline branch", order, " ")
      for (o = 1; o <= 2; o++) {
        name = order[o]
        if (!(name in n)) continue
        m[name] = median(name)
        ratio = ("baseline" in m && name == "branch") ? sprintf("%.2f", m[name] / m["baseline"]) : "-"
        printf "%-8s %-9s %6d %12.1f %10s\n", store, name, n[name], m[name], ratio
      }
    }' "$results"
done
