#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) into build-fuzz/ and runs each
# one for a budget, then prints runs, runs per second and crashes per target.
#
#   scripts/fuzz.sh [--minutes N | --seconds N] [--jobs J] [TARGET...]
#
# --minutes N (default 1) runs each target N minutes with -fork over J processes
# (default: the machine's cores); --seconds N runs each one N seconds in a single
# process, the figure each target must keep above 10,000 runs/s (CI: --seconds 10).
# Inputs found go to build-fuzz/corpus/<target>/ (seeded from fuzz/corpus/<target>/);
# a crash is kept in build-fuzz/crashes/<target>/ and the script exits 1: copy the
# file into fuzz/corpus/<target>/ once it is mended, and the normal suite replays it.
source "$(dirname "$0")/lib.sh"

seconds=60 fork=1 jobs=$(nproc) only=()
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) seconds=$(( $2 * 60 )) fork=1; shift 2 ;;
    --seconds) seconds=$2 fork=0; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) die "unknown option $1 (see --help)" ;;
    *) only+=("$1"); shift ;;
  esac
done

command -v clang++ >/dev/null || die "clang++ is missing: run scripts/install-deps.sh"
out=${KALDO_FUZZ_DIR:-$KALDO_ROOT/build-fuzz}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$KALDO_ROOT" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKALDO_BUILD_FUZZ=ON -DKALDO_BUILD_TESTS=OFF -DKALDO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$out" --target kaldo_fuzz -j"${KALDO_JOBS:-$(nproc)}" >/dev/null || die "the fuzz targets did not build"

mapfile -t targets < <(cd "$KALDO_ROOT/fuzz/corpus" && ls -d */ | tr -d /)
[ ${#only[@]} -gt 0 ] && targets=("${only[@]}")

printf '%-16s %-8s %12s %10s %8s\n' target mode runs runs/s crashes
total=0 crashes=0
for t in "${targets[@]}"; do
  bin=$out/fuzz/fuzz_$t
  [ -x "$bin" ] || die "no fuzz target $t"
  work=$out/corpus/$t crash=$out/crashes/$t log=$out/logs/$t.log
  mkdir -p "$work" "$crash" "$(dirname "$log")"
  # Inputs up to 1 KB: frames, codes, settings files and label templates are
  # shorter, and longer ones only slow the search.
  args=(-max_total_time="$seconds" -max_len=1024 -artifact_prefix="$crash/" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048)
  if [ "$fork" = 1 ]; then
    mode="fork=$jobs"
    args+=(-fork="$jobs" -ignore_crashes=1)
  else
    mode=single
  fi
  # Short allocation stacks and a small quarantine: most of a run went to recording
  # a stack per allocation; a crash report still names the faulting frames.
  ASAN_OPTIONS=detect_leaks=0:malloc_context_size=2:quarantine_size_mb=32 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" "${args[@]}" "$work" "$KALDO_ROOT/fuzz/corpus/$t" >"$log" 2>&1 || true
  # Single process: the final stats; fork mode: the last status line of the jobs.
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || true)
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  runs=${runs:-0}
  found=$(find "$crash" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  rate=$(( runs / (seconds > 0 ? seconds : 1) ))
  printf '%-16s %-8s %12s %10s %8s\n' "$t" "$mode" "$runs" "$rate" "$found"
  total=$(( total + runs )) crashes=$(( crashes + found ))
  if [ "$runs" -eq 0 ]; then
    log "$t ran nothing; see $log"
    crashes=$(( crashes + 1 ))
  fi
done
printf '%-16s %-8s %12s %10s %8s\n' all "" "$total" "" "$crashes"
if [ "$crashes" -gt 0 ]; then
  log "crashes or failures: see $out/crashes/ and $out/logs/"
  exit 1
fi
