#!/usr/bin/env bash
# Builds Vardex and runs the whole test suite (GUI tests run Qt offscreen).
#   scripts/test.sh             the normal build (build/) and suite
#   scripts/test.sh --sanitize  an AddressSanitizer + UndefinedBehaviorSanitizer build in its own
#                               folder (build-asan/, or VARDEX_ASAN_BUILD_DIR) and the suite run
#                               on it; any sanitizer report fails the test that caused it.
#                               VARDEX_SANITIZE_GUI=0 leaves the GUI out of that build and its
#                               tests (label "gui") out of the run; VARDEX_SANITIZE_SKIP=LABEL
#                               leaves out the tests of another label too (e.g. slow).
#   scripts/test.sh --quick     every test but those labelled gui, slow and fuzz (with --sanitize
#                               too: scripts/test.sh --sanitize --quick)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=0
quick=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --quick) quick=1 ;;
    *) echo "scripts/test.sh: unknown option $arg (known: --sanitize, --quick)" >&2; exit 2 ;;
  esac
done
ctest_args=()
skip=()
(( quick )) && skip+=(gui slow fuzz)
if (( sanitize )); then
  export VARDEX_BUILD_DIR=${VARDEX_ASAN_BUILD_DIR:-$root/build-asan}
  san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  gui=ON
  [[ "${VARDEX_SANITIZE_GUI:-1}" == 0 ]] && gui=OFF
  # -O1 with line tables only: the sanitizers' usual level, and the quickest build that still
  # names file and line in a report.
  "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARDEX_BUILD_GUI=$gui \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
    "-DCMAKE_C_FLAGS=$san" "-DCMAKE_CXX_FLAGS=$san" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
  # Leaks kept by system libraries are not ours (scripts/lsan.supp); the slow unwinder finds our
  # caller even under a library built without frame pointers.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_stack_use_after_return=0:strict_string_checks=1:fast_unwind_on_malloc=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
  [[ "$gui" == OFF ]] && skip+=(gui)
  [[ -n "${VARDEX_SANITIZE_SKIP:-}" ]] && skip+=("$VARDEX_SANITIZE_SKIP")
else
  "$root/scripts/build.sh"
fi
if (( ${#skip[@]} )); then
  ctest_args+=(-LE "^($(IFS='|'; echo "${skip[*]}"))\$")
fi
build=${VARDEX_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "${VARDEX_JOBS:-$(nproc)}" --timeout 900 "${ctest_args[@]}"
