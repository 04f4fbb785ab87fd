#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (the tests start their own servers),
# $KG_JOBS at a time (every core by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh"
cd "${KG_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --timeout 300 -j "${KG_JOBS:-$(nproc)}" "$@"
