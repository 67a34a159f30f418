#!/usr/bin/env bash
# demo-shift.sh [--boxes N] [--stations K] [--weight KG] [--out DIR] [--no-build]
#               [--printer-down] [--wrong-password]
#
# A whole shift with nobody at the keys: a database of its own copied from the demo
# plant, K stations (the real kaldo-station and its screens, offscreen), one scale
# simulator each and one virtual printer. Every station logs in as OPERADOR, enters
# Fraldinha (1005) of the generic order 2012, and weighs N boxes: the scale plays each box ("box
# KG"), the operator's F5 asks for the label once the screen shows the stable weight,
# the load is taken off. Then the report: boxes recorded, labels printed, boxes
# refused and why, the time from stable weight to the label's bytes at the printer
# (mean, p95, max), boxes per minute per station, and the folder of the label pictures.
# Everything it started is ended; exit status 1 when a station could not log in, a
# box was not labelled or the printer was down.
# --printer-down and --wrong-password show what the report says of a printer that
# refuses every label and of stations that cannot log in.
# The keys come from a test-only plugin (tests/driver) that only this script loads.
source "$(dirname "$0")/lib.sh"
export TZ=$KALDO_TZ   # station, scales and printer log the same wall clock

BOXES=5
STATIONS=2
WEIGHT=12.345
PRODUCT=1005
OUT=""
BUILD=1
PRINTER_MODE=()
WRONG_PASSWORD=0
while [ $# -gt 0 ]; do
  case "$1" in
    --boxes) BOXES=$2; shift ;;
    --stations) STATIONS=$2; shift ;;
    --weight) WEIGHT=$2; shift ;;
    --out) OUT=$2; shift ;;
    --no-build) BUILD=0 ;;
    --printer-down) PRINTER_MODE=(--refuse) ;;
    --wrong-password) WRONG_PASSWORD=1 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown option $1 (see --help)" ;;
  esac
  shift
done
[[ "$BOXES" =~ ^[1-9][0-9]*$ ]] || die "--boxes needs a positive number"
[[ "$STATIONS" =~ ^[1-9][0-9]?$ ]] || die "--stations needs a number from 1 to 99"
[[ "$WEIGHT" =~ ^[0-9]+\.[0-9]{3}$ ]] || die "--weight needs kilograms with three decimals, e.g. 12.345"

if [ "$BUILD" = 1 ]; then
  "$KALDO_ROOT/scripts/install-deps.sh"
  "$KALDO_ROOT/scripts/build.sh"
fi
"$KALDO_ROOT/scripts/db.sh" start >/dev/null
source "$KALDO_PG_ENV"

HOST_BIN=$KALDO_BUILD_DIR/apps/host/kaldo-station
SCALE_BIN=$KALDO_BUILD_DIR/apps/scale-sim/scale-sim
PRINTER_BIN=$KALDO_BUILD_DIR/apps/printer-sim/printer-sim
PLUGINS=$KALDO_BUILD_DIR/tests/driver/plugins
for b in "$HOST_BIN" "$SCALE_BIN" "$PRINTER_BIN"; do [ -x "$b" ] || die "$b is missing: build first"; done
[ -f "$PLUGINS/generic/libkaldokeys.so" ] || die "the key driver $PLUGINS/generic/libkaldokeys.so is missing: build first"

RUN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kaldo-shift.XXXXXX")
chmod 755 "$RUN_DIR"
LABELS=${OUT:-$RUN_DIR/labels}
mkdir -p "$LABELS"
DB=kaldo_shift_$$_$RANDOM
PIDS=()
DB_MADE=0

super() { as_postgres env PGHOST="$PGHOST" PGPORT="$PGPORT" psql -X -q -At -v ON_ERROR_STOP=1 -U postgres "$@"; }

cleanup() {
  local rc=$?
  set +e
  # The stations first (each runs under a subshell that waits for it).
  for f in "$RUN_DIR"/station-*/station.pid; do [ -f "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null; done
  [ "$DB_MADE" = 1 ] && super -d postgres -c "DROP DATABASE IF EXISTS $DB WITH (FORCE)" >/dev/null 2>&1
  [ -z "$OUT" ] && [ "$rc" = 0 ] && [ -z "${KALDO_SHIFT_KEEP:-}" ] && rm -rf "$RUN_DIR"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

super -d postgres -c "CREATE DATABASE $DB TEMPLATE kaldo_demo_tpl" >/dev/null
DB_MADE=1
sql() { super -d "$DB" -c "$1"; }

# --- the printers: one virtual printer per station, so a station's label never waits
# for another's connection
printer_start() {  # folder; sets PRINTER_PORT
  mkdir -p "$1"
  "$PRINTER_BIN" --port 0 --dir "$1" --preview "${PRINTER_MODE[@]}" >"$1.out" 2>"$1.err" &
  PIDS+=($!)
  PRINTER_PIDS+=($!)
  PRINTER_PORT=""
  for _ in $(seq 100); do
    PRINTER_PORT=$(sed -n '1s/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1.out" 2>/dev/null || true)
    [ -n "$PRINTER_PORT" ] && return 0
    sleep 0.1
  done
  die "the virtual printer did not start: $(cat "$1.err")"
}
PRINTER_PIDS=()

# --- the stations' scales and device parameters (copies of the demo terminal ESTACAO-SERIAL)
DEMO_PASSWORD=$(sed -n 's/^KALDO_DEMO_PASSWORD=//p' "$KALDO_SETTINGS")
[ -n "$DEMO_PASSWORD" ] || die "no KALDO_DEMO_PASSWORD in $KALDO_SETTINGS"
PASSFILE=$RUN_DIR/pgpass
( umask 077; printf '*:*:%s:OPERADOR:%s\n' "$DB" "$(printf '%s' "$DEMO_PASSWORD" | sed 's/[\\:]/\\&/g')" > "$PASSFILE" )

for k in $(seq "$STATIONS"); do
  d=$RUN_DIR/station-$k
  mkdir -p "$d"
  mkfifo "$d/scale-in"
  exec {fd}<>"$d/scale-in"   # held open: the simulator never sees the end of its input
  # A network Toledo scale on a free port: a TCP port is the station's alone, where a
  # pseudo-terminal's path can be opened by any program of the machine.
  "$SCALE_BIN" --protocol toledo --tcp --port 0 --interval 100 <"$d/scale-in" >"$d/scale.out" 2>"$d/scale.err" &
  PIDS+=($!)
  scale_port=""
  for _ in $(seq 100); do
    scale_port=$(sed -n 's/^TCP 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$d/scale.out" 2>/dev/null | head -1)
    [ -n "$scale_port" ] && break
    sleep 0.1
  done
  [ -n "$scale_port" ] || die "the scale of station $k did not start: $(cat "$d/scale.err")"
  printer_start "$LABELS/station-$k"
  id=$((900 + k))
  name=$(printf 'DEMO-TURNO-%02d' "$k")
  sql "CREATE TEMP TABLE pb AS SELECT * FROM kaldo_pcp.parametro_balanca WHERE id_parametro_balanca = 101;
       UPDATE pb SET id_parametro_balanca = $id, estacao = '$name', porta_impressora_1 = 'tcp://127.0.0.1:$PRINTER_PORT';
       INSERT INTO kaldo_pcp.parametro_balanca SELECT * FROM pb;
       CREATE TEMP TABLE pbi AS SELECT * FROM kaldo_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 1012;
       UPDATE pbi SET id_parametro_balanca_item = $id * 100 + 12, id_parametro_balanca = $id, padrao = 1,
                      comunicacao = 'I', porta = NULL, ip = '127.0.0.1', ip_porta = $scale_port;
       INSERT INTO kaldo_pcp.parametro_balanca_item SELECT * FROM pbi;" >/dev/null
  {
    echo "wait-window ^Login$ 120"
    echo "key Shift+Tab"
    echo "key Ctrl+A"
    echo "type OPERADOR"
    echo "key Tab"
    if [ "$WRONG_PASSWORD" = 1 ]; then echo "type errada0"; else echo "type-env KALDO_DRIVER_PASSWORD"; fi
    echo "key Return"
    echo "wait-window ^Saída da Produção$ 30"
    echo "sleep 500"
    echo "key F1"
    echo "sleep 300"
    echo "type $PRODUCT"
    echo "key Tab"
    echo "sleep 1000"
    echo "shot $d/product.png"
    echo "wait-text lblPesoBruto ^0[.,]000$ 30"
    for b in $(seq "$BOXES"); do
      echo "mark box $b"
      echo "scale box $WEIGHT hold 0"
      echo "wait-text lblPesoBruto ${WEIGHT//./[.,]} 30"
      # The weight shows at its first stable reading, the confirm button (F5) answers
      # from the second equal one on: like an operator, wait for it.
      echo "wait-enabled BitBtn3 30"
      echo "key F5"
      echo "label pnlEtiquetaExpedida 30"
      echo "sleep 900"
      echo "scale 0.000 s"
      echo "wait-text lblPesoBruto ^0[.,]000$ 30"
      echo "sleep 300"
    done
    echo "shot $d/end.png"
    echo "mark shift done"
    echo "quit"
  } >"$d/keys"
  (
    export QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$PLUGINS QT_QPA_GENERIC_PLUGINS="kaldokeys:$d/keys"
    export KALDO_DRIVER_LOG=$d/driver.log KALDO_DRIVER_SCALE=$d/scale-in KALDO_DRIVER_PASSWORD=$DEMO_PASSWORD
    export ClientName=$name PGPASSFILE=$PASSFILE TZ=$KALDO_TZ
    unset PGPASSWORD PGUSER PGDATABASE PGSERVICE
    mkdir -p "$d/home" && export HOME=$d/home XDG_CONFIG_HOME=$d/home/.config XDG_RUNTIME_DIR=$d/home TMPDIR=$d/home
    chmod 700 "$d/home"
    "$HOST_BIN" --db "dbname=$DB user=OPERADOR" >"$d/station.out" 2>"$d/station.err" &
    echo "$!" >"$d/station.pid"
    wait "$!"
    echo "$?" >"$d/station.rc"
  ) &
  PIDS+=($!)
  eval "STATION_PID_$k=$!"
done

ms() { date -d "$1" +%s%3N; }   # ISO local time -> milliseconds

report() {
  local rc=0 all_deltas=$RUN_DIR/deltas
  : >"$all_deltas"
  echo "Demo shift: $STATIONS station(s) x $BOXES box(es) of product $PRODUCT, $WEIGHT kg on the scale"
  if [ "${#PRINTER_MODE[@]}" -gt 0 ] || grep -q 'refusing' "$LABELS"/station-*.err 2>/dev/null; then
    echo "the printers are down: $(tail -q -n 1 "$LABELS"/station-*.err | sort -u)"
    rc=1
  fi
  for k in $(seq "$STATIONS"); do
    local d=$RUN_DIR/station-$k name
    name=$(printf 'DEMO-TURNO-%02d' "$k")
    mapfile -t boxes < <(sql "SELECT numero_caixa FROM kaldo_pcp.lote_entrada WHERE nome_terminal = '$name' ORDER BY id_lote_entrada")
    # Each label is timed from the stable weight it was printed for: the scale's last
    # "stable" before the label came. A box that got no label leaves its stable weight
    # unpaired instead of shifting every later box onto the box before it.
    local stable=() s
    while read -r s; do stable+=("$(ms "$s")"); done < <(sed -n 's/^box [0-9]* stable [0-9.]* \(.*\)$/\1/p' "$d/scale.out")
    local printed=0 deltas=() first="" last=""
    for i in "${!boxes[@]}"; do
      local job t
      job=$(grep -l -F "^FD${boxes[$i]}^FS" "$LABELS/station-$k"/job-*.zpl 2>/dev/null | head -1)
      [ -n "$job" ] || continue
      printed=$((printed + 1))
      t=$(awk -F'\t' -v f="$(basename "$job")" '$4 == f { print $1; exit }' "$LABELS/station-$k/index.txt")
      [ -n "$t" ] || continue
      local tj ts=""
      tj=$(ms "$t")
      for s in "${stable[@]}"; do [ "$s" -le "$tj" ] && ts=$s; done
      [ -n "$ts" ] || continue
      deltas+=($((tj - ts)))
      echo "$((tj - ts))" >>"$all_deltas"
      [ -z "$first" ] && first=$ts
      last=$tj
    done
    local refused
    refused=$(sql "SELECT count(*) || ' ' || nvl(string_agg(DISTINCT motivo, ' / '), '') FROM kaldo_pcp.lote_entrada_nao_impressa WHERE nome_terminal = '$name'")
    local screen
    screen=$(awk -F'\t' '$2 == "refused" { n++; w[$5]++ } END { printf "%d", n; for (m in w) printf " (%dx %s)", w[m], m }' "$d/driver.log" 2>/dev/null)
    echo "station $k ($name): ${#boxes[@]} boxes recorded, $printed labels printed"
    echo "  boxes refused at the screen: ${screen:-0}; taken back by the station: ${refused% }"
    local failed
    failed=$(awk -F'\t' '$2 == "fail" { print "step " $3 " \"" $4 "\": " $5 }' "$d/driver.log" 2>/dev/null)
    if [ -n "$failed" ]; then
      echo "  stopped at $failed"
      grep -q $'\tok\t[0-9]*\twait-window ^Saída' "$d/driver.log" 2>/dev/null || echo "  the station did not log in"
      rc=1
    elif ! grep -q $'\tmark shift done$' "$d/driver.log" 2>/dev/null; then
      echo "  the station ended before its shift did (exit status $(cat "$d/station.rc" 2>/dev/null || echo '?'))"
      rc=1
    fi
    if [ "${#deltas[@]}" -gt 0 ]; then
      printf '%s\n' "${deltas[@]}" | sort -n | awk -v first="$first" -v last="$last" -v n="$printed" '
        { v[NR] = $1; s += $1 }
        END { p = int(0.95 * NR + 0.999); if (p < 1) p = 1; if (p > NR) p = NR
              min = (last - first) / 60000.0
              printf "  stable weight to label at the printer: mean %.0f ms, p95 %d ms, max %d ms; %.1f boxes a minute\n",
                     s / NR, v[p], v[NR], (min > 0 ? n / min : 0) }'
    fi
    [ "${#boxes[@]}" = "$BOXES" ] && [ "$printed" = "$BOXES" ] || rc=1
  done
  if [ -s "$all_deltas" ]; then
    sort -n "$all_deltas" | awk '{ v[NR] = $1; s += $1 } END { p = int(0.95 * NR + 0.999); if (p > NR) p = NR
      printf "all stations: %d labels, stable weight to label at the printer: mean %.0f ms, p95 %d ms, max %d ms\n", NR, s / NR, v[p], v[NR] }'
  fi
  echo "label pictures: $LABELS/station-*/"
  [ "$rc" = 0 ] && echo "shift complete" || echo "shift FAILED"
  return "$rc"
}
# --- the shift: each station ends its keys with "shift done", or fails a step
deadline=$(( $(date +%s) + 120 + BOXES * 40 ))
for k in $(seq "$STATIONS"); do
  d=$RUN_DIR/station-$k
  while [ "$(date +%s)" -lt "$deadline" ]; do
    grep -q $'\tmark shift done$' "$d/driver.log" 2>/dev/null && break
    grep -q $'^[^\t]*\tfail\t' "$d/driver.log" 2>/dev/null && break
    pid_var=STATION_PID_$k
    kill -0 "${!pid_var}" 2>/dev/null || break
    sleep 0.5
  done
done
sleep 2   # the last labels' pictures
for k in $(seq "$STATIONS"); do
  pid_var=STATION_PID_$k
  for _ in $(seq 50); do kill -0 "${!pid_var}" 2>/dev/null || break; sleep 0.1; done
done

set +e
report
rc=$?
set -e
exit "$rc"
