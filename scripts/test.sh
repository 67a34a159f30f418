#!/usr/bin/env bash
# Sets everything up and runs the whole test suite; exits with the suite's status.
source "$(dirname "$0")/lib.sh"
"$KALDO_ROOT/scripts/install-deps.sh"
"$KALDO_ROOT/scripts/build.sh"
"$KALDO_ROOT/scripts/db.sh" start
# shellcheck disable=SC1090
source "$KALDO_PG_ENV"
export QT_QPA_PLATFORM=offscreen
cd "$KALDO_BUILD_DIR"
ctest --output-on-failure -j"${KALDO_TEST_JOBS:-2}" "$@"
