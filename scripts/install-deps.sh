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
  libzip-dev libpoppler-cpp-dev libxlsxwriter-dev
  hunspell-ru libhunspell-dev apertium-rus-ukr lttoolbox lttoolbox-dev
  qt6-base-dev qt6-charts-dev libqt6charts6 libqt6opengl6-dev libxkbcommon-dev libgl-dev
  xvfb xauth python3
  libshp-dev shapelib gdal-bin fonts-dejavu-core
  desktop-file-utils appstream dpkg-dev
  ocl-icd-libopencl1 pocl-opencl-icd
  locales
  openmpi-bin libopenmpi-dev
  # The readers the exchange tests hand the exported files to: LibreOffice
  # (spreadsheets), Chromium (the HTML report), gensim (the model files).
  libreoffice-calc-nogui chromium python3-gensim python3-numpy
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(python3-sklearn manpages python3.11-doc perl-doc time
             manpages-ru debian-faq-ru developers-reference-ru fortunes-ru wamerican)
fi

# The suite runs commands under the Russian and the US locale as well as C.UTF-8.
ensure_locales() {
  local want=() l
  for l in en_US.UTF-8 ru_RU.UTF-8; do
    locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || want+=("$l")
  done
  [[ ${#want[@]} -eq 0 ]] && return 0
  local SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  for l in "${want[@]}"; do
    grep -qx "$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  echo "Generating locales: ${want[*]}" >&2
  $SUDO locale-gen >/dev/null
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then ensure_locales; exit 0; fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
ensure_locales
