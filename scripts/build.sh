#!/usr/bin/env bash
# Configures and builds into build/ (or $KG_BUILD_DIR), on $KG_JOBS jobs (every core by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KG_BUILD_DIR:-$root/build}"
type="${KG_BUILD_TYPE:-RelWithDebInfo}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
fi
cmake --build "$build" --parallel "${KG_JOBS:-$(nproc)}"
