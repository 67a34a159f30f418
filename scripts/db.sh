#!/usr/bin/env bash
# The private PostgreSQL cluster of this work tree.
#   db.sh start    create the cluster when missing, start it, (re)load the plant
#                  databases when plantdb/ changed
#   db.sh stop     stop the cluster
#   db.sh status   exit status 0 when the cluster is running, touches nothing
#   db.sh reload   rebuild the plant databases from plantdb/
#   db.sh env      print the variables that reach the cluster (source it)
#   db.sh psql ... psql on the demo database as the cluster's superuser
#   db.sh --bench <command>
#                  the same on the benchmarks' cluster: a second cluster of this tree
#                  with a plant's durability (fsync, synchronous_commit and
#                  full_page_writes on), larger shared buffers and pg_stat_statements
if [ "${1:-}" = --bench ]; then
  shift
  export KALDO_PG_BENCH=1
fi
source "$(dirname "$0")/lib.sh"

pgctl() { as_postgres "$KALDO_PG_BIN/pg_ctl" -D "$KALDO_PG_DATA" "$@"; }

# Taken in a random order: clusters of their own (tests, the soak) made at the same
# time, or one stopped for a restart, rarely reach for the same port.
free_port() {
  local p
  for p in $(shuf -i 54330-54429); do
    if ! (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null && [ ! -e "$KALDO_PG_SOCK/.s.PGSQL.$p" ]; then
      echo "$p"; return
    fi
  done
  die "no free port between 54330 and 54429"
}

random_text() {  # length, character class
  local out=""
  while [ ${#out} -lt "$1" ]; do
    out+=$(head -c 256 /dev/urandom | tr -dc "$2")
  done
  printf '%s' "${out:0:$1}"
}

# A folder under a shared location is ours alone: made when missing, refused when
# another user owns it or others may write it (they could plant what root reads).
own_folder() {  # path, mode
  [ -L "$1" ] && die "$1 is a symbolic link; remove it or set KALDO_PG_DIR elsewhere"
  if [ ! -d "$1" ]; then
    mkdir -p "$1" || die "cannot create $1"
  fi
  local owner; owner=$(stat -c %u "$1")
  [ "$owner" = "$(id -u)" ] || die "$1 belongs to another user ($(stat -c %U "$1")); remove it or set KALDO_PG_DIR elsewhere"
  chmod "$2" "$1"
}

setting_value() {  # file, name: read without running the file
  sed -n "s/^$2=//p" "$1" | tail -n 1
}

ensure_settings() {
  # Installation settings: the KALDO_USER role password and the demo operators'
  # password, made once per cluster and kept readable by root only.
  local f=$KALDO_PG_DIR/settings.env
  if [ ! -f "$f" ]; then
    ( umask 077
      {
        echo "KALDO_USER_ROLE_PASSWORD=$(random_text 29 'A-Z0-9')"
        echo "KALDO_DEMO_PASSWORD=$(random_text 8 'a-z0-9')"
      } > "$f" )
  fi
  [ ! -L "$f" ] && [ "$(stat -c %u "$f")" = "$(id -u)" ] || die "$f belongs to another user; remove it"
  chmod 600 "$f"
  KALDO_USER_ROLE_PASSWORD=$(setting_value "$f" KALDO_USER_ROLE_PASSWORD)
  KALDO_DEMO_PASSWORD=$(setting_value "$f" KALDO_DEMO_PASSWORD)
}

# The cluster's folders: the parents only let postgres pass through to its own.
ensure_folders() {
  case "$KALDO_PG_DIR" in
    "/var/tmp/kaldo-station/$_tree_id"|"/var/tmp/kaldo-station/$_tree_id-bench")
      own_folder "$(dirname "$KALDO_PG_DIR")" 711 ;;
  esac
  own_folder "$KALDO_PG_DIR" 711
}

# Operators reach the socket through this group; everyone else only over TCP with
# a password.
socket_group() {
  getent group kaldo-db >/dev/null || groupadd --system kaldo-db || die "cannot create the group kaldo-db"
  echo kaldo-db
}

init_cluster() {
  id postgres >/dev/null 2>&1 || die "the postgres system user is missing: run scripts/install-deps.sh"
  ensure_folders
  mkdir -p "$KALDO_PG_DATA" "$KALDO_PG_SOCK"
  chown postgres:postgres "$KALDO_PG_DATA"
  chown postgres:"$(socket_group)" "$KALDO_PG_SOCK"
  chmod 700 "$KALDO_PG_DATA"
  chmod 750 "$KALDO_PG_SOCK"
  log "creating the cluster in $KALDO_PG_DATA"
  as_postgres "$KALDO_PG_BIN/initdb" -D "$KALDO_PG_DATA" -U postgres --auth-local=peer \
    --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >/dev/null
  local port; port=$(free_port)
  as_postgres tee -a "$KALDO_PG_DATA/postgresql.conf" >/dev/null <<CONF
port = $port
listen_addresses = '127.0.0.1'
unix_socket_directories = '$KALDO_PG_SOCK'
timezone = '$KALDO_TZ'
log_timezone = '$KALDO_TZ'
datestyle = 'iso, dmy'
search_path = '"\$user", public, oracle, pg_catalog'
password_encryption = 'scram-sha-256'
max_connections = 200
log_min_messages = warning
log_statement = none
CONF
  if [ "${KALDO_PG_BENCH:-0}" = 1 ]; then
    # What a plant pays for every commit; statement counts for the benchmarks.
    as_postgres tee -a "$KALDO_PG_DATA/postgresql.conf" >/dev/null <<CONF
fsync = on
synchronous_commit = on
full_page_writes = on
shared_buffers = 2GB
shared_preload_libraries = 'pg_stat_statements'
pg_stat_statements.track = top
CONF
  else
    # Tests: nothing they write needs to survive a crash of the machine.
    as_postgres tee -a "$KALDO_PG_DATA/postgresql.conf" >/dev/null <<CONF
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
  fi
}

# The superuser only by peer identity (the postgres system user, or root, who runs
# these scripts and the tests); every other role with its SCRAM password. Written
# at every start, so a cluster made by an older script loses its trust lines.
write_hba() {  # true when a file changed
  local hba ident changed=1
  hba='local   all   postgres                peer map=kaldo_super
local   all   all                     scram-sha-256
host    all   all       127.0.0.1/32  scram-sha-256'
  ident='kaldo_super   postgres   postgres
kaldo_super   root       postgres'
  if [ "$(cat "$KALDO_PG_DATA/pg_hba.conf" 2>/dev/null)" != "$hba" ]; then
    printf '%s\n' "$hba" | as_postgres tee "$KALDO_PG_DATA/pg_hba.conf" >/dev/null; changed=0
  fi
  if [ "$(cat "$KALDO_PG_DATA/pg_ident.conf" 2>/dev/null)" != "$ident" ]; then
    printf '%s\n' "$ident" | as_postgres tee "$KALDO_PG_DATA/pg_ident.conf" >/dev/null; changed=0
  fi
  return $changed
}

port_of() { sed -n 's/^port = \([0-9]*\)$/\1/p' "$KALDO_PG_DATA/postgresql.conf" | tail -n 1; }

write_env() {
  cat > "$KALDO_PG_ENV" <<ENV
export KALDO_PG_DIR='$KALDO_PG_DIR'
export PGHOST='$KALDO_PG_SOCK'
export PGPORT='$(port_of)'
export KALDO_SETTINGS='$KALDO_PG_DIR/settings.env'
ENV
}

start() {
  ensure_folders
  [ -f "$KALDO_PG_DATA/PG_VERSION" ] || init_cluster
  ensure_settings
  local hba_changed=1; write_hba && hba_changed=0
  if pgctl status >/dev/null 2>&1; then
    [ "$hba_changed" = 0 ] && pgctl reload >/dev/null
  else
    chown postgres:"$(socket_group)" "$KALDO_PG_SOCK"
    chmod 750 "$KALDO_PG_SOCK"
    # A port taken since the last run moves the cluster to a free one.
    local port; port=$(port_of)
    if (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null; then
      port=$(free_port); as_postgres sed -i "s/^port = .*/port = $port/" "$KALDO_PG_DATA/postgresql.conf"
    fi
    # Another cluster may take the chosen port before this one binds it: a new port.
    local try
    for try in 1 2 3; do
      pgctl -l "$KALDO_PG_DATA/server.log" -w -t 60 start >/dev/null && break
      if [ "$try" -lt 3 ] && tail -n 20 "$KALDO_PG_DATA/server.log" | grep -q 'Address already in use'; then
        port=$(free_port); as_postgres sed -i "s/^port = .*/port = $port/" "$KALDO_PG_DATA/postgresql.conf"
        continue
      fi
      tail -n 20 "$KALDO_PG_DATA/server.log" >&2; die "the cluster did not start"
    done
  fi
  write_env
  local want; want=$(plantdb_hash)
  if [ "$(cat "$KALDO_PG_DIR/plantdb.sha" 2>/dev/null)" != "$want" ]; then
    load
  fi
}

superpsql() {
  as_postgres env PGOPTIONS="${PGOPTIONS:--c client_min_messages=warning}" PGHOST="$KALDO_PG_SOCK" PGPORT="$(port_of)" psql -X -q -v ON_ERROR_STOP=1 -U postgres "$@"
}

plantdb_hash() { (cd "$KALDO_ROOT/plantdb" && find . -type f -name '*.sql' | sort | xargs sha1sum) | sha1sum | cut -c1-40; }

run_files() {  # database, folder
  local f
  # The passwords reach psql in its environment (\getenv in the files), never in
  # its arguments, which every user sees in the process list.
  export KALDO_DEMO_PASSWORD KALDO_USER_ROLE_PASSWORD
  for f in $(ls "$2"/*.sql 2>/dev/null | sort); do
    superpsql -d "$1" -f "$f" >/dev/null || die "loading $(basename "$f") into $1 failed"
  done
  export -n KALDO_DEMO_PASSWORD KALDO_USER_ROLE_PASSWORD
}

load() {
  ensure_settings
  log "loading the plant databases from plantdb/"
  local d
  for d in kaldo_demo kaldo_demo_tpl kaldo_tpl; do
    superpsql -d postgres -c "UPDATE pg_database SET datistemplate = false WHERE datname = '$d'" >/dev/null
    PGOPTIONS="-c client_min_messages=warning" superpsql -d postgres -c "DROP DATABASE IF EXISTS $d WITH (FORCE)" >/dev/null
  done
  # Cluster-wide objects (roles) first: they are shared by every database.
  superpsql -d postgres -c "CREATE DATABASE kaldo_tpl" >/dev/null
  run_files kaldo_tpl "$KALDO_ROOT/plantdb/schema"
  superpsql -d postgres -c "CREATE DATABASE kaldo_demo_tpl TEMPLATE kaldo_tpl" >/dev/null
  run_files kaldo_demo_tpl "$KALDO_ROOT/plantdb/demo"
  superpsql -d postgres -c "CREATE DATABASE kaldo_demo TEMPLATE kaldo_demo_tpl" >/dev/null
  # Test copies of the demo plant print nowhere unless a test names its printer: the
  # demo's network printer is a port of this machine, where a real printer may listen.
  superpsql -d kaldo_demo_tpl -c "UPDATE kaldo_pcp.parametro_balanca SET porta_impressora_1 = '/dev/null' WHERE porta_impressora_1 LIKE 'tcp://127.0.0.1:%'" >/dev/null
  superpsql -d postgres -c "UPDATE pg_database SET datistemplate = true WHERE datname IN ('kaldo_tpl','kaldo_demo_tpl')" >/dev/null
  plantdb_hash > "$KALDO_PG_DIR/plantdb.sha"
  log "plant databases ready: kaldo_demo (demo plant), kaldo_tpl and kaldo_demo_tpl (test templates)"
}

case "${1:-start}" in
  start) start ;;
  stop) [ -f "$KALDO_PG_DATA/PG_VERSION" ] && pgctl -m fast stop >/dev/null || true ;;
  status) [ -f "$KALDO_PG_DATA/PG_VERSION" ] && pgctl status >/dev/null 2>&1 ;;
  reload) start; load ;;
  env) start >/dev/null; cat "$KALDO_PG_ENV" ;;
  psql) shift; start; superpsql -d kaldo_demo "$@" ;;
  *) die "usage: db.sh [--bench] start|stop|status|reload|env|psql" ;;
esac
