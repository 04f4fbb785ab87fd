#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan on) into
# build-fuzz/ (or $KG_FUZZ_DIR) and runs one of them, or each in turn, for a time.
#   scripts/fuzz.sh message|decoding|prefs|pop3|header|all [seconds per target, default 60]
# The corpus grows in build-fuzz/corpus/<target>; crashes land in build-fuzz/crashes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KG_FUZZ_DIR:-$root/build-fuzz}"
target="${1:-all}"
seconds="${2:-60}"
jobs="${KG_JOBS:-$(nproc)}"
case "$target" in
  message|decoding|prefs|pop3|header) targets=("$target") ;;
  all) targets=(message decoding prefs pop3 header) ;;
  *) echo "usage: $0 message|decoding|prefs|pop3|header|all [seconds]" >&2; exit 2 ;;
esac

bash "$root/scripts/deps.sh"
# libFuzzer comes with clang's runtime libraries.
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get install -y clang libclang-rt-14-dev
fi
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKG_FUZZ=ON
fi
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/crashes"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  dict=()
  [[ -f "$root/tests/fuzz/$t.dict" ]] && dict=(-dict="$root/tests/fuzz/$t.dict")
  echo "== fuzz_$t for ${seconds}s"
  "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 "${dict[@]}" \
    -artifact_prefix="$build/crashes/$t-" "$corpus"
done
