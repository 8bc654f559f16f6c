#!/usr/bin/env bash
# Pictures of the program without a display of your own: starts the main
# window under Xvfb, walks the main job on the bundled sample corpus through
# the real controls (step 1, step 2.2, stop words, step 3, the viewer with an
# LDA-C export, an HDP run, a Gibbs LDA multiple-topics simulation) and saves
# a PNG of every tab.
#   scripts/screenshots.sh [output folder, default out/screenshots]
# Builds the program first when it has not been built (scripts/build.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out/screenshots}
build=${VARDEX_BUILD_DIR:-$root/build}
driver=$build/bin/vardex-screenshots

if [[ ! -x "$driver" ]]; then
  "$root/scripts/build.sh" >/dev/null
fi
command -v xvfb-run >/dev/null || "$root/scripts/install-deps.sh"
mkdir -p "$out" "$out/1024x768"
rm -f "$out"/*.png "$out"/1024x768/*.png
xvfb-run -a -s "-screen 0 1400x1000x24" env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}" \
  "$driver" "$out" "$root/data/sample" "$root/data/stopwords"
# The same walk on a 1024 x 768 screen, the window at the size the program gives it there.
xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp}" \
  "$driver" "$out/1024x768" "$root/data/sample" "$root/data/stopwords" --fit-screen
echo "Screenshots in $out:"
ls -1 "$out"/*.png "$out"/1024x768/*.png
