# Sourced by the test command: a throwaway PostgreSQL cluster on a private port of 127.0.0.1.
# pg_cluster_start exports TARVINDO_TEST_PG_HOST, _PORT and _USER; pg_cluster_stop removes it all.

pg_cluster_start() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$bin" ]; then
    echo "pg-cluster: no PostgreSQL server installed" >&2
    return 1
  fi
  PG_CLUSTER_DIR=$(mktemp -d /tmp/tarvindo-pg.XXXXXX)
  local port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  local run=()
  if [ "$(id -u)" -eq 0 ]; then
    # initdb refuses root: the cluster belongs to the postgres user.
    chown postgres:postgres "$PG_CLUSTER_DIR"
    run=(runuser -u postgres --)
  fi
  PG_CLUSTER_RUN=("${run[@]}")
  PG_CLUSTER_BIN=$bin
  "${run[@]}" "$bin/initdb" -D "$PG_CLUSTER_DIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
  "${run[@]}" "$bin/pg_ctl" -D "$PG_CLUSTER_DIR/data" -l "$PG_CLUSTER_DIR/log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$PG_CLUSTER_DIR -c fsync=off -c max_connections=200" \
    start >/dev/null
  export TARVINDO_TEST_PG_HOST=127.0.0.1
  export TARVINDO_TEST_PG_PORT=$port
  export TARVINDO_TEST_PG_USER=postgres
  echo "pg-cluster: PostgreSQL on 127.0.0.1:$port"
}

pg_cluster_stop() {
  [ -n "${PG_CLUSTER_DIR:-}" ] || return 0
  "${PG_CLUSTER_RUN[@]}" "$PG_CLUSTER_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_CLUSTER_DIR"
  PG_CLUSTER_DIR=
}
