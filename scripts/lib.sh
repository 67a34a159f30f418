# Shared settings of the project's scripts. Sourced, never run.
set -euo pipefail

KALDO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KALDO_BUILD_DIR=${KALDO_BUILD_DIR:-$KALDO_ROOT/build}
# The cluster lives outside the work tree so the postgres user can reach it
# wherever the tree was cloned; one cluster per work tree.
_tree_id=$(printf '%s' "$KALDO_ROOT" | sha1sum | cut -c1-10)
# KALDO_PG_BENCH=1 names the tree's second cluster, the benchmarks' one, which keeps a
# plant's durability (fsync and synchronous commit on) so commits cost what they cost.
if [ "${KALDO_PG_BENCH:-0}" = 1 ]; then
  KALDO_PG_DIR=/var/tmp/kaldo-station/$_tree_id-bench
else
  KALDO_PG_DIR=${KALDO_PG_DIR:-/var/tmp/kaldo-station/$_tree_id}
fi
KALDO_PG_DATA=$KALDO_PG_DIR/data
KALDO_PG_SOCK=$KALDO_PG_DIR/sock
KALDO_PG_ENV=$KALDO_PG_DIR/env
KALDO_TZ=${KALDO_TZ:-America/Sao_Paulo}
KALDO_PG_BIN=${KALDO_PG_BIN:-/usr/lib/postgresql/15/bin}

log() { printf '[kaldo] %s\n' "$*" >&2; }
die() { printf '[kaldo] error: %s\n' "$*" >&2; exit 1; }

as_postgres() {
  if [ "$(id -un)" = postgres ]; then "$@"; else runuser -u postgres -- "$@"; fi
}
