#!/usr/bin/env bash
# Builds a brand-new cluster with the project's scripts, loads the plant databases
# into it and checks what a station relies on; removes it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export KALDO_PG_DIR=$(mktemp -d /var/tmp/kaldo-fresh.XXXXXX)
chmod 711 "$KALDO_PG_DIR"
cleanup() { "$root/scripts/db.sh" stop >/dev/null 2>&1 || true; rm -rf "$KALDO_PG_DIR"; }
trap cleanup EXIT

"$root/scripts/db.sh" start
source "$KALDO_PG_DIR/env"
q() { runuser -u postgres -- env PGHOST="$PGHOST" PGPORT="$PGPORT" psql -X -qAt -U postgres -d "$1" -c "$2"; }

fail=0
check() {  # label, expected, actual
  if [ "$2" == "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected '$2', got '$3'"; fail=1; fi
}
check "owner schemas" 8 "$(q kaldo_demo "select count(*) from pg_namespace where nspname in ('kaldo','kaldo_pcp','kaldo_ven','kaldo_fis','kaldo_rh','kaldo_mat','kaldo_pec','kaldo_fin')")"
check "orafce reachable" "2" "$(q kaldo_demo "select nvl(null::int, 2) from dual")"
check "templates" "kaldo_demo_tpl,kaldo_tpl" "$(q postgres "select string_agg(datname, ',' order by datname) from pg_database where datistemplate and datname like 'kaldo%'")"
check "demo company" "1" "$(q kaldo_demo "select count(*) from kaldo_fis.empresa")"
check "operators are login roles" "t" "$(q postgres "select rolcanlogin from pg_roles where rolname = 'OPERADOR'")"
check "operators use passwords" "f" "$(q postgres "select rolpassword is null from pg_authid where rolname = 'OPERADOR'")"
check "role password kept only as a salted hash" "1" "$(q kaldo_demo "select count(*) from kaldo.role_protegida where senha_hash ~ '^\\\$2a\\\$'")"
check "server time zone" "America/Sao_Paulo" "$(q kaldo_demo "show timezone")"
check "three-argument to_char" "1.234,50" "$(q kaldo_demo "select to_char(1234.5::numeric, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS='',.''')")"
# An index name stands for one definition: a second file naming it otherwise would be
# skipped without a word by IF NOT EXISTS.
check "index names with one definition each" "" "$(perl -0777 -ne '
  while (/CREATE\s+(?:UNIQUE\s+)?INDEX\s+IF\s+NOT\s+EXISTS\s+(\w+)\s+(ON[^;]*);/gi) {
    my ($n, $d) = (lc $1, lc $2); $d =~ s/\s+/ /g; $def{$n}{$d} = 1;
  }
  END { print join(",", grep { keys %{$def{$_}} > 1 } sort keys %def) }' "$root"/plantdb/schema/*.sql)"
# a password is required over the socket for everyone but the superuser
if runuser -u postgres -- env PGHOST="$PGHOST" PGPORT="$PGPORT" PGPASSWORD=wrong psql -X -qAt -U OPERADOR -d kaldo_demo -c "select 1" >/dev/null 2>&1; then
  echo "FAILED: wrong password accepted"; fail=1
else
  echo "ok: wrong password refused"
fi
# nothing trusts: the superuser only by peer identity, everyone else by password
check "no trust in pg_hba.conf" "0" "$(grep -cE '^[^#]*\btrust\b' "$KALDO_PG_DIR/data/pg_hba.conf" || true)"
if runuser -u nobody -- env PGHOST="$PGHOST" PGPORT="$PGPORT" PGPASSWORD=wrong psql -X -qAt -U postgres -d kaldo_demo -c "select 1" >/dev/null 2>&1 \
   || runuser -u nobody -- env PGHOST=127.0.0.1 PGPORT="$PGPORT" PGPASSWORD=wrong psql -X -qAt -U postgres -d kaldo_demo -c "select 1" >/dev/null 2>&1; then
  echo "FAILED: another system user reached the superuser"; fail=1
else
  echo "ok: the superuser is refused without peer identity"
fi
check "socket folder closed to others" "750" "$(stat -c %a "$PGHOST")"
check "settings file private" "600" "$(stat -c %a "$KALDO_PG_DIR/settings.env")"
# reloading keeps working while the cluster runs, and no password shows in the
# process list meanwhile
secrets=$(sed -n 's/^KALDO_\(USER_ROLE\|DEMO\)_PASSWORD=//p' "$KALDO_PG_DIR/settings.env")
seen=$(mktemp)
( while :; do ps -eo args= >>"$seen"; sleep 0.05; done ) & watcher=$!
"$root/scripts/db.sh" reload >/dev/null
kill "$watcher"; wait "$watcher" 2>/dev/null || true
leaked=0
for s in $secrets; do grep -qF -- "$s" "$seen" && leaked=1; done
check "passwords never in the process list ($(wc -l <"$seen") lines seen)" 0 "$leaked"
rm -f "$seen"
# a settings folder made by another user stops the scripts with its name
other=$(mktemp -d /var/tmp/kaldo-other.XXXXXX); chown nobody "$other"
if out=$(KALDO_PG_DIR=$other "$root/scripts/db.sh" start 2>&1); then
  echo "FAILED: a folder of another user was used"; fail=1
else
  case $out in *"$other"*"another user"*) echo "ok: a folder of another user is refused" ;;
    *) echo "FAILED: unclear refusal: $out"; fail=1 ;; esac
fi
rm -rf "$other"
check "reload" "1" "$(q kaldo_demo "select count(*) from kaldo_fis.empresa")"
exit $fail
