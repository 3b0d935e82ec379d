#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts one edition in a window:
#   ./run.sh            CVL, the flat-file edition (data in ./FLATDB)
#   ./run.sh finance    FINANCE, the embedded-SQL edition
#   ./run.sh tovarin    TOVARIN, the PostgreSQL edition
# Further arguments (such as -HOST=name or -IMPORT=list) are passed to the program.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

edition=CVL
case "${1:-}" in
  finance|FINANCE) edition=FINANCE; shift ;;
  tovarin|TOVARIN) edition=TOVARIN; shift ;;
  cvl|CVL) shift ;;
esac

"$here/scripts/deps.sh"
build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCVL_TESTS=OFF >/dev/null
cmake --build "$build"

program="$build/src/app/finance/$edition"
if [ ! -x "$program" ]; then
  echo "run.sh: the build made no $edition program ($program is missing)." >&2
  exit 1
fi
exec "$program" "$@"
