#!/usr/bin/env bash
# Configures and builds the project into build/ (or $KALDO_BUILD_DIR).
source "$(dirname "$0")/lib.sh"
cmake -S "$KALDO_ROOT" -B "$KALDO_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${KALDO_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$KALDO_BUILD_DIR" -j"${KALDO_JOBS:-$(nproc)}" "$@"
