#!/usr/bin/env bash
# Runs one libFuzzer target for a given time.
#   scripts/fuzz.sh TARGET SECONDS
# TARGET is a name of fuzz/corpus/ (column_data, dwdict, project_file, settings_file, ...).
# Builds with clang, AddressSanitizer and UndefinedBehaviorSanitizer into build-fuzz/ (or
# VARDEX_FUZZ_BUILD_DIR). The seed corpus fuzz/corpus/TARGET is only read; new inputs go to
# build-fuzz/corpus/TARGET and a crashing input to build-fuzz/crashes/TARGET/ (copy it into
# fuzz/corpus/TARGET/ with the fix, so that CTest replays it from then on).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-}
seconds=${2:-}
if [[ -z "$target" || ! "$seconds" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS   (targets: $(ls "$root/fuzz/corpus" | tr '\n' ' '))" >&2
  exit 2
fi
if [[ ! -d "$root/fuzz/corpus/$target" ]]; then
  echo "no fuzz target '$target' (targets: $(ls "$root/fuzz/corpus" | tr '\n' ' '))" >&2
  exit 2
fi
"$root/scripts/install-deps.sh"
build=${VARDEX_FUZZ_BUILD_DIR:-$root/build-fuzz}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  san="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVARDEX_BUILD_GUI=OFF -DVARDEX_BUILD_TESTS=OFF -DVARDEX_BUILD_FUZZ=ON \
    "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" -j "${VARDEX_JOBS:-$(nproc)}"
mkdir -p "$build/corpus/$target" "$build/crashes/$target"
export VARDEX_LOCALE=${VARDEX_LOCALE:-en_US}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# One input at a time, bounded in size and memory, so a claimed size in a
# header cannot pass as a find of its own.
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 -artifact_prefix="$build/crashes/$target/" \
  "$build/corpus/$target" "$root/fuzz/corpus/$target"
