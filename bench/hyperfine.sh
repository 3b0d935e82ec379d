# Sourced by the benchmark scripts that time whole runs of a command. hyperfine (the Debian
# package) runs them; its JSON export gives each command's median, printed here with the
# ratio of this checkout's median to the other commands'.

cvl_bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Installs hyperfine when it is missing, the way ./test.sh installs what it needs.
cvl_need_hyperfine() {
  command -v hyperfine >/dev/null && return 0
  "$cvl_bench_root/scripts/deps.sh" >&2
  command -v hyperfine >/dev/null || { echo "$0: hyperfine could not be installed" >&2; exit 1; }
}

# Times each command RUNS times after two warm-up runs, with no shell between, and writes
# hyperfine's JSON export to JSON. A command is given as NAME=COMMAND, its words quoted as a
# shell would need them (printf %q).
#   cvl_hyperfine JSON RUNS NAME=COMMAND...
cvl_hyperfine() {
  local json=$1 runs=$2 spec args=()
  shift 2
  for spec in "$@"; do args+=(--command-name "${spec%%=*}" "${spec#*=}"); done
  hyperfine --shell=none --warmup 2 --runs "$runs" --style basic --export-json "$json" "${args[@]}"
}

# Prints, from hyperfine's JSON export JSON, each command's median and spread in ms and, on
# every other command's line, the median of the command named THIS as a share of it.
#   cvl_hyperfine_medians JSON THIS
cvl_hyperfine_medians() {
  python3 - "$1" "$2" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
this = next((r for r in results if r["command"] == sys.argv[2]), None)
print(f"{'command':<12} {'runs':>5} {'median ms':>11} {'min ms':>9} {'max ms':>9} {'this/that':>10}")
for r in results:
    ratio = f"{this['median'] / r['median']:.2f}" if this and r is not this and r["median"] else "-"
    print(f"{r['command']:<12} {len(r['times']):>5} {r['median'] * 1e3:>11.1f} "
          f"{r['min'] * 1e3:>9.1f} {r['max'] * 1e3:>9.1f} {ratio:>10}")
PY
}
