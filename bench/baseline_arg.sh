# Sourced by the benchmark scripts that run this checkout beside a baseline checkout: reads
# their one argument, the baseline checkout (or --alone for this checkout alone, where the
# script allows it), into $base, an absolute path, or empty for --alone. A missing or unknown
# argument gives the usage and exit status 2; a folder that is no checkout, exit status 1.
#   cvl_baseline_arg alone|baseline-only "$@"
cvl_baseline_arg() {
  local mode=$1
  shift
  local ok=1
  if [ $# -ne 1 ]; then
    ok=0
  elif [ "$1" = --alone ]; then
    [ "$mode" = alone ] || ok=0
  elif [ "${1#-}" != "$1" ]; then
    ok=0
  fi
  if [ "$ok" = 0 ]; then
    if [ "$mode" = alone ]; then
      echo "usage: $0 BASELINE_CHECKOUT | --alone" >&2
    else
      echo "usage: $0 BASELINE_CHECKOUT" >&2
    fi
    echo "  BASELINE_CHECKOUT: another checkout of this project to compare with" >&2
    [ "$mode" != alone ] || echo "  --alone: this checkout alone" >&2
    exit 2
  fi
  if [ "$1" = --alone ]; then
    base=""
    return
  fi
  [ -d "$1/src" ] || { echo "$0: no checkout of this project at $1" >&2; exit 1; }
  base=$(cd "$1" && pwd)
}
