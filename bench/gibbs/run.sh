#!/usr/bin/env bash
# Reruns the whole Gibbs engine comparison (engine against gensim and
# scikit-learn on both corpora, speed, scaling) and keeps the log beside the
# results:
#   bench/gibbs/run.sh [WORKDIR] [run_bench.py options...]
#   bench/gibbs/run.sh WORKDIR --scaling-only     the scaling figure alone
# WORKDIR (default: a new folder under ${TMPDIR:-/tmp}) keeps the corpora between
# runs. Build folder: $VARDEX_BUILD_DIR, or build/ of the repository.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${VARDEX_BUILD_DIR:-$root/build}
work=${1:-}
[[ $# -gt 0 ]] && shift
[[ -z "$work" ]] && work=$(mktemp -d "${TMPDIR:-/tmp}/gibbs-bench.XXXXXX")
mkdir -p "$work"
args=("$@")
if [[ "${1:-}" == "--scaling-only" ]]; then
  args=(--corpora synthetic --skip-speed --skip-quality "${@:2}")
fi

"$root/scripts/install-deps.sh" --bench
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARDEX_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target gibbsldacore gibbs_bench
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load average $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 "$root/bench/gibbs/run_bench.py" --bin "$build/bin" --work "$work" "${args[@]}" 2>&1 | tee "$work/run.log"
echo "log: $work/run.log"
