#!/usr/bin/env bash
# Runs the label station against the demo plant with a simulated serial scale.
#
#   scripts/run.sh [--offscreen] [--no-build] [--user OPERADOR|SUPERVISOR|CONSULTA] [-- <kaldo-station options>]
#
# Installs what is missing, builds, starts the private database cluster, starts the
# scale simulator (the generic scale and one scale of each brand, each on its own
# pseudo-terminal) and points the scales of the demo terminal ESTACAO-SERIAL at it,
# then starts kaldo-station as the demo operator OPERADOR (or --user). Without a
# display (no DISPLAY / WAYLAND_DISPLAY) a virtual X server is started; --offscreen
# runs without any screen at all (a smoke run).
source "$(dirname "$0")/lib.sh"

OFFSCREEN=0
BUILD=1
HOST_ARGS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --offscreen) OFFSCREEN=1 ;;
    --no-build) BUILD=0 ;;
    --user)
      shift
      case "${1:-}" in
        OPERADOR|SUPERVISOR|CONSULTA) RUN_USER=$1 ;;
        *) die "--user takes one of the demo operators: OPERADOR, SUPERVISOR, CONSULTA" ;;
      esac ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    --) shift; HOST_ARGS=("$@"); break ;;
    *) die "unknown option $1 (see --help)" ;;
  esac
  shift
done

"$KALDO_ROOT/scripts/install-deps.sh"
# Only what this run starts; ./scripts/test.sh builds the tests, benchmarks and fuzz targets.
[ "$BUILD" = 1 ] && "$KALDO_ROOT/scripts/build.sh" --target kaldo-station scale-sim printer-sim printer-sim-ctl floor-view
"$KALDO_ROOT/scripts/db.sh" start
# shellcheck disable=SC1090
source "$KALDO_PG_DIR/env"

HOST_BIN=$KALDO_BUILD_DIR/apps/host/kaldo-station
[ -x "$HOST_BIN" ] || die "$HOST_BIN is missing: the build did not produce the host program"

# Everything this run makes lives here and goes when it ends.
RUN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kaldo-run.XXXXXX")
chmod 700 "$RUN_DIR"
SIM_PID=""
READER_PID=""
XVFB_PID=""
HOST_PID=""
FLOOR_PID=""
# The scales of ESTACAO-SERIAL (plantdb/demo/100_parametro_balanca.sql), in the order
# the simulator reports them: generic, Toledo, Lider, LibraTek, Digitron.
SCALE_ITEMS=(1011 1012 1013 1014 1015)

demo_sql() { "$KALDO_ROOT/scripts/db.sh" psql -v ON_ERROR_STOP=1 -c "$1" >/dev/null; }

cleanup() {
  local rc=$?
  # A child that was killed reports a failure: that must not cut the clean-up short.
  set +e
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null && wait "$HOST_PID" 2>/dev/null
  [ -n "$FLOOR_PID" ] && kill "$FLOOR_PID" 2>/dev/null && wait "$FLOOR_PID" 2>/dev/null
  [ -n "$SIM_PID" ] && kill "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null
  [ -n "$READER_PID" ] && kill "$READER_PID" 2>/dev/null && wait "$READER_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  # A cluster the user stopped meanwhile stays stopped.
  if [ -n "$SIM_PID" ] && "$KALDO_ROOT/scripts/db.sh" status; then
    demo_sql "UPDATE kaldo_pcp.parametro_balanca_item SET porta = 'COM' || (id_parametro_balanca_item - 1010) WHERE id_parametro_balanca_item BETWEEN ${SCALE_ITEMS[0]} AND ${SCALE_ITEMS[-1]}" || true
  fi
  if [ -n "$READER_PID" ] && "$KALDO_ROOT/scripts/db.sh" status; then
    demo_sql "UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'U', porta_leitor = NULL, string_fim_leitor = NULL WHERE id_parametro_balanca = 101" || true
  fi
  rm -rf "$RUN_DIR"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- the scale simulator on a pseudo-terminal
SIM_BIN=""
for c in "$KALDO_BUILD_DIR/apps/scale-sim/scale-sim" "$KALDO_BUILD_DIR/apps/scale-sim"; do
  [ -f "$c" ] && [ -x "$c" ] && { SIM_BIN=$c; break; }
done
if [ -z "$SIM_BIN" ]; then
  log "note: no scale simulator in $KALDO_BUILD_DIR/apps/scale-sim; the station runs without a scale"
else
  # The demo's generic frame: STX, status E (stable) / O (oscillating), six digits
  # with three decimals, CR. The brand scales speak their own frames; every scale
  # gets the same readings.
  printf '%s\n' '0.000 s x5' '12.345 m x5' '12.345 s' > "$RUN_DIR/readings"
  mkfifo "$RUN_DIR/scale-in"
  exec 3<>"$RUN_DIR/scale-in"   # kept open so the simulator never sees the end of its input
  "$SIM_BIN" --protocol generic --start 2 --end 13 --stab-pos 2 --weight-pos 3 --weight-len 6 \
    --decimals 3 --stable-char E --osc-char O --script "$RUN_DIR/readings" \
    --also toledo --also lider --also libratek --also digitron \
    <"$RUN_DIR/scale-in" >"$RUN_DIR/scale.out" 2>"$RUN_DIR/scale.err" &
  SIM_PID=$!
  PTYS=()
  for _ in $(seq 100); do
    mapfile -t PTYS < <(sed -n 's/^PTY \(.*\)$/\1/p' "$RUN_DIR/scale.out" 2>/dev/null)
    [ "${#PTYS[@]}" -ge "${#SCALE_ITEMS[@]}" ] && break
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ "${#PTYS[@]}" -ge "${#SCALE_ITEMS[@]}" ] || { cat "$RUN_DIR/scale.err" >&2 || true; die "the scale simulator did not report its pseudo-terminals"; }
  for i in "${!SCALE_ITEMS[@]}"; do
    [[ "${PTYS[$i]}" =~ ^/dev/pts/[0-9]+$ ]] || die "the scale simulator reported a strange pseudo-terminal: ${PTYS[$i]}"
    demo_sql "UPDATE kaldo_pcp.parametro_balanca_item SET porta = '${PTYS[$i]}' WHERE id_parametro_balanca_item = ${SCALE_ITEMS[$i]}"
  done
  log "scale simulator on ${PTYS[0]} (terminal ESTACAO-SERIAL, generic scale); weigh a whole box with e.g.:"
  log "    echo 'box 15.250' > $RUN_DIR/scale-in    (moving, settled at 15.250 kg, taken off)"
  log "  a box is confirmed only after a moving reading; single readings: echo '15.250 s' ('m' = moving)"
  log "the Toledo, Lider, LibraTek and Digitron scales of the selector (${PTYS[*]:1}) get the same readings"
fi

# --- a serial barcode reader on a pseudo-terminal: ESTACAO-SERIAL reads with it
#     (reader type "S") while this run lasts; 22-digit internal labels cannot be
#     typed within a keyboard-wedge reader's second.
if [ -n "$SIM_BIN" ]; then
  mkfifo "$RUN_DIR/reader-in"
  exec 4<>"$RUN_DIR/reader-in"
  "$SIM_BIN" --reader <"$RUN_DIR/reader-in" >"$RUN_DIR/reader.out" 2>"$RUN_DIR/reader.err" &
  READER_PID=$!
  READER_PTY=""
  for _ in $(seq 100); do
    READER_PTY=$(sed -n 's/^PTY \(.*\)$/\1/p' "$RUN_DIR/reader.out" 2>/dev/null)
    [ -n "$READER_PTY" ] && break
    kill -0 "$READER_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [[ "$READER_PTY" =~ ^/dev/pts/[0-9]+$ ]]; then
    demo_sql "UPDATE kaldo_pcp.parametro_balanca SET tipo_leitor = 'S', porta_leitor = '$READER_PTY', string_inicio_leitor = NULL, string_fim_leitor = chr(13) WHERE id_parametro_balanca = 101"
    log "barcode reader simulator on $READER_PTY; scan a code (product, internal label) with e.g.:"
    log "    echo 0000200303000041010001 > $RUN_DIR/reader-in"
  else
    cat "$RUN_DIR/reader.err" >&2 || true
    log "note: the barcode reader simulator did not start; codes can still be typed"
  fi
fi

# --- the virtual label printer: raw jobs on tcp://127.0.0.1:9100 (the demo terminals'
#     printer port), each label kept with its picture. When 9100 is taken it takes a
#     free port, written into porta_impressora_1 of the demo terminals and put back at
#     exit by its own clean-up, chained before the common one.
PRINTER_BIN=$KALDO_BUILD_DIR/apps/printer-sim/printer-sim
PRINTER_CTL=$KALDO_BUILD_DIR/apps/printer-sim/printer-sim-ctl
PRINTER_DIR=${KALDO_PRINTER_DIR:-$KALDO_BUILD_DIR/printer-jobs}
PRINTER_DEMO_URL=tcp://127.0.0.1:9100
PRINTER_PID=""
PRINTER_TERMINALS=""
printer_sim_stop() {
  [ -n "$PRINTER_PID" ] && kill "$PRINTER_PID" 2>/dev/null && wait "$PRINTER_PID" 2>/dev/null
  if [ -n "$PRINTER_TERMINALS" ] && "$KALDO_ROOT/scripts/db.sh" status; then
    demo_sql "UPDATE kaldo_pcp.parametro_balanca SET porta_impressora_1 = '$PRINTER_DEMO_URL' WHERE id_parametro_balanca IN ($PRINTER_TERMINALS)"
  fi
}
trap 'printer_rc=$?; set +e; printer_sim_stop; (exit "$printer_rc"); cleanup' EXIT
printer_sim_start() {  # port control-socket; sets PRINTER_PORT to the port it listens on, or empty
  PRINTER_PORT=""
  PRINTER_SOCK=$2
  "$PRINTER_BIN" --port "$1" --dir "$PRINTER_DIR" --preview --control "$2" >"$RUN_DIR/printer.out" 2>"$RUN_DIR/printer.err" &
  PRINTER_PID=$!
  for _ in $(seq 100); do
    PRINTER_PORT=$(sed -n '1s/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$RUN_DIR/printer.out" 2>/dev/null || true)
    [ -n "$PRINTER_PORT" ] && return 0
    kill -0 "$PRINTER_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill "$PRINTER_PID" 2>/dev/null || true
  wait "$PRINTER_PID" 2>/dev/null || true
  PRINTER_PID=""
}
if [ ! -x "$PRINTER_BIN" ]; then
  log "note: no virtual printer in $KALDO_BUILD_DIR/apps/printer-sim; labels go nowhere"
else
  # The printer takes printer-sim-ctl's own socket (in a folder private to the user), so
  # that the command needs no option, unless another virtual printer has it.
  default_sock=$("$PRINTER_CTL" --socket-path 2>/dev/null || true)
  own_sock=$RUN_DIR/printer-control.sock
  printer_sim_try() {  # port: on printer-sim-ctl's socket, else on the run's own
    printer_sim_start "$1" "${default_sock:-$own_sock}"
    if [ -z "$PRINTER_PORT" ] && grep -q "in use by another virtual printer" "$RUN_DIR/printer.err" 2>/dev/null; then
      printer_sim_start "$1" "$own_sock"
    fi
  }
  printer_sim_try 9100
  if [ -z "$PRINTER_PORT" ] && grep -q "is taken" "$RUN_DIR/printer.err" 2>/dev/null; then
    printer_sim_try 0
    if [ -n "$PRINTER_PORT" ]; then
      PRINTER_TERMINALS=$("$KALDO_ROOT/scripts/db.sh" psql -At -v ON_ERROR_STOP=1 -c \
        "UPDATE kaldo_pcp.parametro_balanca SET porta_impressora_1 = 'tcp://127.0.0.1:$PRINTER_PORT'
          WHERE porta_impressora_1 = '$PRINTER_DEMO_URL' RETURNING id_parametro_balanca" | grep -E '^[0-9]+$' | paste -sd, - || true)
      log "port 9100 is taken: the virtual printer is on $PRINTER_PORT, the demo terminals print there"
    fi
  fi
  [ -n "$PRINTER_PORT" ] || { cat "$RUN_DIR/printer.err" >&2 || true; die "the virtual printer did not start"; }
  log "virtual label printer on tcp://127.0.0.1:$PRINTER_PORT; labels and their pictures land in"
  log "    $PRINTER_DIR   (job-NNNNNN.zpl, index.txt; job-NNNNNN-1.png and printed.txt for labels that came out)"
  ctl_cmd="$PRINTER_CTL"
  [ "$PRINTER_SOCK" = "$default_sock" ] || ctl_cmd="$PRINTER_CTL --socket $PRINTER_SOCK"
  log "put it out of labels, paused, open or back to work (control socket $PRINTER_SOCK):"
  log "    $ctl_cmd paper-out | pause | head-open | ribbon-out | ready"
fi

# --- the supervisor's floor view, read-only, as the KALDO_VIEWER role: on
#     127.0.0.1:8088, or a free port when that one is taken
FLOOR_BIN=$KALDO_BUILD_DIR/apps/floor-view/floor-view
if [ ! -x "$FLOOR_BIN" ]; then
  log "note: no floor view in $KALDO_BUILD_DIR/apps/floor-view"
else
  VIEWER_PASSWORD=$(sed -n 's/^KALDO_DEMO_PASSWORD=//p' "$KALDO_SETTINGS")
  ( umask 077; printf '*:*:kaldo_demo:KALDO_VIEWER:%s\n' "$(printf '%s' "$VIEWER_PASSWORD" | sed 's/[\\:]/\\&/g')" > "$RUN_DIR/pgpass-viewer" )
  unset VIEWER_PASSWORD
  floor_start() {  # ADDRESS:PORT; sets FLOOR_URL, or leaves it empty
    FLOOR_URL=""
    PGPASSFILE="$RUN_DIR/pgpass-viewer" "$FLOOR_BIN" --listen "$1" --db "dbname=kaldo_demo" \
      >"$RUN_DIR/floor.out" 2>"$RUN_DIR/floor.err" &
    FLOOR_PID=$!
    for _ in $(seq 100); do
      FLOOR_URL=$(sed -n '1s/^floor-view: listening on \(http:[^ ]*\)$/\1/p' "$RUN_DIR/floor.out" 2>/dev/null || true)
      [ -n "$FLOOR_URL" ] && return 0
      kill -0 "$FLOOR_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$FLOOR_PID" 2>/dev/null || true
    wait "$FLOOR_PID" 2>/dev/null || true
    FLOOR_PID=""
  }
  floor_start 127.0.0.1:8088
  [ -n "$FLOOR_URL" ] || floor_start 127.0.0.1:0
  if [ -n "$FLOOR_URL" ]; then
    log "floor view (supervisor's page, read-only): $FLOOR_URL   JSON: ${FLOOR_URL}api/lines"
  else
    log "note: the floor view did not start: $(tail -n 2 "$RUN_DIR/floor.err" 2>/dev/null)"
  fi
fi

# --- the screen
if [ "$OFFSCREEN" = 1 ]; then
  export QT_QPA_PLATFORM=offscreen
  log "offscreen run: no window is visible"
elif [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || die "no display and no Xvfb: install xvfb or use --offscreen"
  n=99
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$RUN_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || die "Xvfb did not start: $(tail -n 3 "$RUN_DIR/xvfb.log")"
    sleep 0.1
  done
  export DISPLAY=":$n"
  export QT_QPA_PLATFORM=xcb
  log "no display: the station runs on the virtual X display $DISPLAY. To look at it:"
  log "    xwd -root -silent -display $DISPLAY | xwdtopnm | pnmtopng > /tmp/station.png   (packages x11-apps, netpbm)"
fi

# --- who is at the screen
DEMO_PASSWORD=$(sed -n 's/^KALDO_DEMO_PASSWORD=//p' "$KALDO_SETTINGS")
[ -n "$DEMO_PASSWORD" ] || die "no KALDO_DEMO_PASSWORD in $KALDO_SETTINGS"
log "demo operators: OPERADOR, SUPERVISOR, CONSULTA; demo password: $DEMO_PASSWORD"
RUN_USER=${RUN_USER:-OPERADOR}
log "the station opens as $RUN_USER on terminal ESTACAO-SERIAL (database kaldo_demo)"

# The password reaches libpq through a private password file, never the command line.
PASSFILE=$RUN_DIR/pgpass
( umask 077; printf '*:*:kaldo_demo:%s:%s\n' "$RUN_USER" "$(printf '%s' "$DEMO_PASSWORD" | sed 's/[\\:]/\\&/g')" > "$PASSFILE" )
chmod 600 "$PASSFILE"
unset DEMO_PASSWORD

# Server and station read the same wall clock: the login refuses clocks hours apart.
export TZ=$KALDO_TZ
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$RUN_DIR/xdg" && export XDG_RUNTIME_DIR=$RUN_DIR/xdg
fi
export ClientName=ESTACAO-SERIAL
export PGPASSFILE=$PASSFILE
# In the background and waited for, so that Ctrl-C or a TERM still cleans up.
"$HOST_BIN" --db "dbname=kaldo_demo user=$RUN_USER" "${HOST_ARGS[@]}" &
HOST_PID=$!
set +e
wait "$HOST_PID"
rc=$?
set -e
HOST_PID=""
exit "$rc"
