#!/usr/bin/env bash
# Builds Vardex and runs the whole test suite (GUI tests run Qt offscreen).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
build=${VARDEX_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "${VARDEX_JOBS:-$(nproc)}" --timeout 900
