#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test through CTest against a scratch
# PostgreSQL server that is stopped on exit.
set -euo pipefail
cd "$(dirname "$0")"

scripts/deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCVL_SANITIZE=ON -DCVL_TESTS=ON >/dev/null
cmake --build "$build"

eval "$(scripts/pg_scratch.sh start)"
trap 'scripts/pg_scratch.sh stop "$CVL_PG_DIR"' EXIT

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
