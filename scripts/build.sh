#!/usr/bin/env bash
# Configures and builds the project into build/ (or $KALDO_BUILD_DIR).
source "$(dirname "$0")/lib.sh"
launcher=()
# A compiler cache, when the machine has one, shares objects between work trees.
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$KALDO_ROOT} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$KALDO_ROOT" -B "$KALDO_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${KALDO_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" >/dev/null
cmake --build "$KALDO_BUILD_DIR" -j"${KALDO_JOBS:-$(nproc)}" "$@"
