#!/usr/bin/env bash
# Starts a throw-away PostgreSQL server for the tests and prints the settings to reach it:
#   eval "$(scripts/pg_scratch.sh start)"   ->  exports PGHOST PGPORT PGUSER CVL_PG_DIR
#   scripts/pg_scratch.sh stop "$CVL_PG_DIR"
#   scripts/pg_scratch.sh start --durable   ->  the same with fsync and synchronous commit on
#                                               (benchmarks: commits as durable as the other stores')
# The cluster lives in a temporary directory owned by the postgres user, listens on 127.0.0.1
# and on a socket in that directory, on a free port. Its date style is deliberately
# day-first so that the store has to set its own.
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bindir" ] || { echo "pg_scratch: PostgreSQL server binaries not found" >&2; exit 1; }

as_postgres() {
  if [ "$(id -un)" = postgres ]; then "$@";
  elif [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@";
  else sudo -u postgres "$@"; fi
}

case "${1:-}" in
  start)
    sync="-c fsync=off"
    [ "${2:-}" = --durable ] && sync="-c fsync=on -c synchronous_commit=on"
    dir=$(mktemp -d /tmp/cvl-pg.XXXXXX)
    chmod 755 "$dir"
    if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; else sudo chown postgres "$dir"; fi
    as_postgres "$bindir/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    for attempt in $(seq 1 20); do
      port=$(( 20000 + (RANDOM % 20000) ))
      if as_postgres "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
           -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c datestyle='ISO, DMY' $sync" \
           start >/dev/null 2>&1; then
        echo "export PGHOST=127.0.0.1 PGPORT=$port PGUSER=postgres CVL_PG_DIR=$dir CVL_PG_SOCKET=$dir"
        exit 0
      fi
    done
    echo "pg_scratch: could not start the server; log:" >&2
    cat "$dir/server.log" >&2 || true
    exit 1
    ;;
  stop)
    dir="${2:?directory}"
    as_postgres "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start [--durable] | stop DIR" >&2
    exit 2
    ;;
esac
