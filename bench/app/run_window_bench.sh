#!/usr/bin/env bash
# The real CVL program in a window on a virtual X display (Xvfb, no GPU), this checkout side by
# side with a baseline checkout. One command, from anywhere:
#
#   bench/app/run_window_bench.sh /path/to/baseline/checkout
#   bench/app/run_window_bench.sh --alone     # this checkout alone
#
# Each run (bench/app/window_bench.cpp) imports one generated QIF file of CVL_WINDOW_ENTRIES
# entries (default 100,000) by the batch list and by the QIF import dialog, each into a fresh
# flat-file store, times CVL_WINDOW_KEYS key presses (default 40) from the key event to the
# changed pels on the X server, and the program's processor time over CVL_WINDOW_IDLE seconds
# (default 10) of nothing to do. Every run has an X server of its own.
#
# Both checkouts are built Release in directories of their own under CVL_WINDOW_BUILD (default
# build/window-bench in this checkout), so the baseline is only read. The table holds the median
# of CVL_WINDOW_REPS runs of this checkout (default 3) and of CVL_WINDOW_BASE_REPS runs of the
# baseline (default 1: a baseline whose dialog paints through a software GL rasteriser takes
# minutes a run). CVL_WINDOW_JOBS: build jobs (default 3).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
. "$root/bench/baseline_arg.sh"
cvl_baseline_arg alone "$@"
build=${CVL_WINDOW_BUILD:-$root/build/window-bench}
entries=${CVL_WINDOW_ENTRIES:-100000}
keys=${CVL_WINDOW_KEYS:-40}
idle=${CVL_WINDOW_IDLE:-10}
reps=${CVL_WINDOW_REPS:-3}
base_reps=${CVL_WINDOW_BASE_REPS:-1}
jobs=${CVL_WINDOW_JOBS:-3}

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/deps.sh" >&2; exit 1; }
done

# Builds checkout $1 in directory $2: the program, and the driver when $3 is "driver".
build_tree() {
  local tree=$1 dir=$2 what=$3 bench=OFF targets=(CVL)
  if [ "$what" = driver ]; then
    bench=ON
    targets+=(bench_window)
  fi
  cmake -S "$tree" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCVL_TESTS=OFF \
    -DCVL_BENCH=$bench >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; return 1; }
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}" >"$dir.build.log" 2>&1 ||
    { tail -n 30 "$dir.build.log" >&2; return 1; }
}

mkdir -p "$build"
build_tree "$root" "$build/this" driver
driver=$build/this/bench/app/bench_window
programs=("this=$build/this/src/app/finance/CVL")
if [ -n "$base" ]; then
  build_tree "$base" "$build/baseline" program
  programs+=("baseline=$build/baseline/src/app/finance/CVL")
fi

results=$build/results.txt
: >"$results"
# One run of program $2 labelled $1, on an X server of its own.
run() {
  local label=$1 program=$2 work
  work=$(mktemp -d "${TMPDIR:-/tmp}/cvl_window_XXXXXX")
  if xvfb-run -a -s '-screen 0 1024x768x24' "$driver" --program "$program" --label "$label" \
      --entries "$entries" --keys "$keys" --idle "$idle" --work "$work" >>"$results" \
      2>>"$build/runs.err"; then
    tail -n 1 "$results"
  else
    echo "$label: run failed (see $build/runs.err)" >&2
  fi
  rm -rf "$work"
}

most=$((reps > base_reps ? reps : base_reps))
for ((i = 0; i < most; i++)); do
  for entry in "${programs[@]}"; do
    label=${entry%%=*}
    want=$reps
    [ "$label" = baseline ] && want=$base_reps
    [ "$i" -lt "$want" ] && run "$label" "${entry#*=}"
  done
done

# The medians, one row per checkout.
echo
printf '%-9s %4s %10s %10s %7s %9s %9s %9s %8s\n' checkout runs 'batch s' 'dialog s' \
  dlg/bat 'key med' 'key 90th' 'key max' 'idle %'
for entry in "${programs[@]}"; do
  label=${entry%%=*}
  awk -v label="$label" '
    $1 == label {
      n++
      for (f = 2; f <= NF; f++) { split($f, kv, "="); v[kv[1], n] = kv[2] }
    }
    function median(key,   i, j, t, a) {
      for (i = 1; i <= n; i++) a[i] = v[key, i]
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return a[int((n + 1) / 2)]
    }
    END {
      if (n == 0) { printf "%-9s %4d (no run)\n", label, 0; exit }
      printf "%-9s %4d %10.3f %10.3f %7.2f %9.1f %9.1f %9.1f %8.2f\n", label, n,
             median("batch_s"), median("dialog_s"), median("ratio"), median("key_median_ms"),
             median("key_p90_ms"), median("key_max_ms"), median("idle_cpu_pct")
    }' "$results"
done
echo "(times of key presses in ms; idle: processor time as a share of one core)"
