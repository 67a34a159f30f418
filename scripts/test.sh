#!/usr/bin/env bash
# Sets everything up and runs the whole test suite; exits with the suite's status.
source "$(dirname "$0")/lib.sh"
"$KALDO_ROOT/scripts/install-deps.sh"
"$KALDO_ROOT/scripts/build.sh"
"$KALDO_ROOT/scripts/db.sh" start
# shellcheck disable=SC1090
source "$KALDO_PG_ENV"
export QT_QPA_PLATFORM=offscreen
# Every fuzz target for a short budget first (KALDO_FUZZ_SECONDS, 0 skips), so the
# suite's own summary closes the output; a crash fails the run all the same.
fuzz_status=0
if [ "${KALDO_FUZZ_SECONDS:-10}" != 0 ]; then
  "$KALDO_ROOT/scripts/fuzz.sh" --seconds "${KALDO_FUZZ_SECONDS:-10}" || fuzz_status=$?
fi
cd "$KALDO_BUILD_DIR"
ctest_status=0
ctest --output-on-failure -j"${KALDO_TEST_JOBS:-2}" "$@" || ctest_status=$?
[ "$fuzz_status" -eq 0 ] || log "the fuzz targets failed (see above)"
exit $(( ctest_status != 0 ? ctest_status : fuzz_status ))
