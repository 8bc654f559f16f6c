#!/usr/bin/env bash
# Installs every Debian package Vardex needs to build, test and run.
# Idempotent: does nothing when all packages are present. Run as root (or with sudo).
#   scripts/install-deps.sh          build + test dependencies
#   scripts/install-deps.sh --bench  also the comparison tools used by bench/ and the Russian
#                                    texts tools/mystem/russian_texts.py reads
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libcli11-dev libpugixml-dev libsimpleini-dev
  libgsl-dev libstemmer-dev libeigen3-dev
  hunspell-ru libhunspell-dev apertium-rus-ukr lttoolbox lttoolbox-dev
  qt6-base-dev qt6-charts-dev libqt6charts6 libqt6opengl6-dev libxkbcommon-dev libgl-dev
  xvfb xauth python3
  libshp-dev shapelib gdal-bin fonts-dejavu-core
  desktop-file-utils appstream dpkg-dev
  ocl-icd-libopencl1 pocl-opencl-icd
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(python3-gensim python3-sklearn python3-numpy manpages time
             manpages-ru debian-faq-ru developers-reference-ru fortunes-ru)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
