#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UBSan into build-sanitize/ (or
# $KG_SANITIZE_DIR) and runs the whole suite there; extra arguments go to ctest.
# Not part of CI: run it by hand after changes to the platform or the parsers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KG_SANITIZE_DIR:-$root/build-sanitize}"
jobs="${KG_JOBS:-$(nproc)}"
bash "$root/scripts/deps.sh"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKG_SANITIZE=ON
fi
cmake --build "$build" --parallel "$jobs"
# Leaks are not checked: Qt, GLib and fontconfig keep what they load until the process
# ends. Fiber switches are announced to ASan, so no stack-use-after-return option is
# needed. Any report ends the test that caused it.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --timeout 900 -j "$jobs" "$@"
