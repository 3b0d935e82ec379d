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

# Configures, in directory $2, a Release build of checkout $1 with the benchmark driver folder
# $3 beside it (project name $4), tests and the checkout's own benchmarks off, so that one
# driver source builds against this checkout and a baseline alike. The configure log stays in
# $2/configure.log and is shown when configuring fails.
#   cvl_configure_driver TREE DIR DRIVER_FOLDER PROJECT
cvl_configure_driver() {
  local tree=$1 dir=$2 driver=$3 project=$4
  mkdir -p "$dir/wrapper"
  cat >"$dir/wrapper/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project($project LANGUAGES C CXX)
set(CVL_TESTS OFF CACHE BOOL "" FORCE)
set(CVL_BENCH OFF CACHE BOOL "" FORCE)
add_subdirectory("$tree" tree)
add_subdirectory("$driver" driver)
CMAKE
  cmake -S "$dir/wrapper" -B "$dir/out" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$dir/configure.log" 2>&1 ||
    { cat "$dir/configure.log" >&2; return 1; }
}
