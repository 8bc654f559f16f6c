#!/usr/bin/env bash
# The whole analysis of the bundled sample corpus (data/sample: 100 short
# Russian and English documents on five themes), headless:
#   installs the dependencies, builds Vardex, then runs
#   vardex-cli pipeline --folder data/sample --out-dir out/sample --seed 1
# which imports and lemmatizes the texts (mystem for the Russian files,
# porterstem for the English ones), builds the vocabulary, removes the stop
# words of data/stopwords, runs the Gibbs LDA engine (10 topics: five themes
# in two languages), sorts its Phi and Theta with fastcpusort and exports the
# most probable words and documents of every topic (vd_phi_sort_3.csv,
# vd_theta_sort_4.csv), writes the LDA-C file and runs HDP on it. It prints the
# counts of every step, the top words of every topic and the files written.
#   scripts/run-sample.sh [output folder] [extra pipeline options]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out/sample}
[[ $# -gt 0 ]] && shift

"$root/scripts/install-deps.sh"
echo "Building (this takes a while the first time)..." >&2
"$root/scripts/build.sh" >/dev/null
build=${VARDEX_BUILD_DIR:-$root/build}

echo "Running the analysis of data/sample into $out" >&2
VARDEX_DATA_DIR="$root/data" "$build/bin/vardex-cli" pipeline \
  --folder "$root/data/sample" --out-dir "$out" --seed 1 \
  --artm-fields 1,2 --artm-date-field 1 \
  --map "$root/data/sample/map/regions.dbf" --map-match "$root/data/sample/map/regions_match.dbf" \
  --map-region-field 2 "$@"
