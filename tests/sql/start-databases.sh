#!/usr/bin/env bash
# Starts a throwaway PostgreSQL 15 and a throwaway MariaDB on loopback ports, each in its own
# folder under one temporary folder, for the SQL tests. Prints the shell lines that tell the
# tests where they are:
#
#   eval "$(tests/sql/start-databases.sh)"        # sets KESTROVA_TEST_PG_PORT, ..._MARIADB_PORT, ..._DB_DIR
#   tests/sql/start-databases.sh stop "$KESTROVA_TEST_DB_DIR"
#
# Both servers refuse (PostgreSQL) or should not be run as root, so under root they run as
# `nobody`. Everything they write stays in the temporary folder; `stop` removes it.
set -euo pipefail

pg_bin=/usr/lib/postgresql/15/bin

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

port_free() {
  [ -z "$(ss -Hltn "sport = :$1" 2>/dev/null)" ]
}

free_port() {
  local p tries=0
  while [ $tries -lt 200 ]; do
    p=$((20000 + RANDOM % 40000))
    if port_free "$p"; then
      echo "$p"
      return 0
    fi
    tries=$((tries + 1))
  done
  echo "no free loopback port found" >&2
  return 1
}

stop_all() {
  local dir=$1
  [ -n "$dir" ] && [ -d "$dir" ] || return 0
  # Only a folder this script made: it holds our marker file.
  [ -f "$dir/.kestrova-test-databases" ] || { echo "not a test database folder: $dir" >&2; return 1; }
  if [ -f "$dir/pg/postmaster.pid" ]; then
    as_server_user "$pg_bin/pg_ctl" -D "$dir/pg" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  if [ -f "$dir/mariadb.pid" ]; then
    local pid
    pid=$(cat "$dir/mariadb.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
  fi
  rm -rf "$dir"
}

start_postgres() {
  local dir=$1 port=$2
  as_server_user "$pg_bin/initdb" -D "$dir/pg" -U kestrova --auth=trust -E UTF8 --locale=C.UTF-8 \
    >"$dir/pg-init.log" 2>&1 || { cat "$dir/pg-init.log" >&2; return 1; }
  # One role must give its password (the live DDL read tests a wrong one); every other is trusted.
  { echo "host all kestrova_pw 127.0.0.1/32 scram-sha-256"; cat "$dir/pg/pg_hba.conf"; } >"$dir/pg/pg_hba.new"
  mv "$dir/pg/pg_hba.new" "$dir/pg/pg_hba.conf"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir/pg/pg_hba.conf"
  as_server_user "$pg_bin/pg_ctl" -D "$dir/pg" -l "$dir/pg.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=100" \
    start >/dev/null 2>&1 || { cat "$dir/pg.log" >&2; return 1; }
  # It may read every test database as the tests' own role does.
  psql -h 127.0.0.1 -p "$port" -U kestrova -d postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE kestrova_pw LOGIN SUPERUSER PASSWORD 'kestrova-pw-secret'" >/dev/null
}

start_mariadb() {
  local dir=$1 port=$2
  mkdir -p "$dir/mariadb"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir/mariadb"
  local user=()
  [ "$(id -u)" -eq 0 ] && user=(--user=nobody)
  mariadb-install-db --no-defaults --datadir="$dir/mariadb" "${user[@]}" --skip-test-db \
    --auth-root-authentication-method=normal >"$dir/mariadb-init.log" 2>&1 \
    || { cat "$dir/mariadb-init.log" >&2; return 1; }
  # Grant tables are skipped: anyone on loopback is let in, which is all a throwaway test server needs.
  mariadbd --no-defaults --datadir="$dir/mariadb" "${user[@]}" --bind-address=127.0.0.1 --port="$port" \
    --socket="$dir/mariadb.sock" --pid-file="$dir/mariadb.pid" --skip-grant-tables --skip-name-resolve \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --innodb-buffer-pool-size=128M --innodb-flush-log-at-trx-commit=0 --skip-log-bin \
    --log-error="$dir/mariadb.log" >/dev/null 2>&1 &
  for _ in $(seq 1 300); do
    if mariadb --no-defaults --protocol=tcp -h 127.0.0.1 -P "$port" -u root -e 'SELECT 1' >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.1
  done
  cat "$dir/mariadb.log" >&2 || true
  return 1
}

case "${1:-start}" in
  stop)
    stop_all "${2:-}"
    ;;
  start)
    dir=$(mktemp -d /tmp/kestrova-db.XXXXXX)
    touch "$dir/.kestrova-test-databases"
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir"
    trap 'stop_all "$dir"' ERR
    pg_port=$(free_port)
    start_postgres "$dir" "$pg_port"
    maria_port=$(free_port)
    while [ "$maria_port" = "$pg_port" ]; do maria_port=$(free_port); done
    start_mariadb "$dir" "$maria_port"
    trap - ERR
    echo "export KESTROVA_TEST_DB_DIR=$dir"
    echo "export KESTROVA_TEST_PG_PORT=$pg_port"
    echo "export KESTROVA_TEST_MARIADB_PORT=$maria_port"
    ;;
  *)
    echo "usage: $0 [start | stop DIR]" >&2
    exit 2
    ;;
esac
