#!/usr/bin/env bash
# Runs a command on a cluster of its own, made with the project's scripts and removed
# afterwards: tests that stop and start the database (KALDO_PG_DIR names it to
# scripts/db.sh) never touch the work tree's cluster other suites are using.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export KALDO_PG_DIR=$(mktemp -d /var/tmp/kaldo-own.XXXXXX)
chmod 755 "$KALDO_PG_DIR"
cleanup() { "$root/scripts/db.sh" stop >/dev/null 2>&1 || true; rm -rf "$KALDO_PG_DIR"; }
trap cleanup EXIT
"$root/scripts/db.sh" start >/dev/null
# shellcheck disable=SC1091
source "$KALDO_PG_DIR/env"
"$@"
