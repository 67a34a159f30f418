#!/usr/bin/env bash
# Installs the Debian packages the station builds and runs with. Safe to run again.
source "$(dirname "$0")/lib.sh"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-qpa-plugins libqt6sql6
  libpq-dev postgresql-15 postgresql-15-orafce postgresql-client-15
  libcups2-dev cups-client cups
  libgtest-dev libgmock-dev libbenchmark-dev
  xauth xvfb x11-apps netpbm
  zbar-tools  # tests read the barcodes of label pictures back
  qt6-httpserver-dev qt6-websockets-dev chromium  # the floor view, and its page test in a headless browser
  clang libclang-rt-14-dev  # the fuzz targets (scripts/fuzz.sh)
)

# --- the virtual printer's label pictures: Node with npm, and the npm renderer at the
#     version apps/printer-sim/package-lock.json locks (into apps/printer-sim/node_modules)
printer_preview_deps() {
  local dir=$KALDO_ROOT/apps/printer-sim want have
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    [ "$(id -u)" -eq 0 ] || die "installing nodejs npm needs root"
    log "installing nodejs npm"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
  fi
  want=$(cd "$dir" && node -p "require('./package-lock.json').packages['node_modules/zpl-renderer-js'].version")
  have=$(cd "$dir" && node -p "try { require('./node_modules/zpl-renderer-js/package.json').version } catch { '' }")
  if [ "$want" != "$have" ]; then
    log "installing zpl-renderer-js $want (label pictures of the virtual printer)"
    (cd "$dir" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >/dev/null) \
      || die "npm could not install zpl-renderer-js $want in $dir"
  fi
  # Its WebAssembly unpacked once, for a quick start of every picture (kaldo-label --png)
  (cd "$dir" && node prepare-renderer.mjs) \
    || log "the renderer stays packed: label pictures start slower, and look the same"
}
printer_preview_deps

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  log "packages already installed"
  exit 0
fi
[ "$(id -u)" -eq 0 ] || die "installing ${missing[*]} needs root"
log "installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# Debian's package starts its own cluster; ours is private, the system one is not used.
log "packages installed"
