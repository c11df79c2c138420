#!/usr/bin/env bash
# Runs a command with a throwaway PostgreSQL cluster: created in a temporary folder, listening on
# a unix socket there and on 127.0.0.1 only, stopped and removed afterwards. The command finds it
# through VELUSERVER_TEST_PG_HOST, _PORT, _DB and _USER.
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "with-postgres: PostgreSQL server binaries not found" >&2; exit 1; }

folder=$(mktemp -d /tmp/velupg.XXXXXX)
chmod 755 "$folder"
cleanup() {
  if [ -f "$folder/data/postmaster.pid" ]; then
    run_as_server "$bin/pg_ctl" -D "$folder/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$folder"
}
trap cleanup EXIT

# The server refuses to run as root; it runs as the postgres user when we are root.
run_as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    chown -R postgres "$folder"
    su postgres -s /bin/sh -c "$(printf '%q ' "$@")"
  else
    "$@"
  fi
}

# A port nothing answers on.
port=""
for _ in $(seq 50); do
  candidate=$((20000 + RANDOM % 40000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
[ -n "$port" ] || { echo "with-postgres: no free port found" >&2; exit 1; }
run_as_server "$bin/initdb" -D "$folder/data" -U velutest --auth=trust -E UTF8 --no-locale >/dev/null
run_as_server "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
  -o "-k $folder -p $port -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null
"$bin/createdb" -h "$folder" -p "$port" -U velutest velutest

export VELUSERVER_TEST_PG_HOST="$folder" VELUSERVER_TEST_PG_PORT="$port"
export VELUSERVER_TEST_PG_DB=velutest VELUSERVER_TEST_PG_USER=velutest
"$@"
