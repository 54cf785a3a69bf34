#!/usr/bin/env bash
# Installs the Debian 12 packages Kestrava builds and tests with, skipping those already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev qt6-qpa-plugins libgl-dev
  libxlsxwriter-dev libzip-dev zipcmp zipmerge ziptool libpugixml-dev
  libcli11-dev libfmt-dev nlohmann-json3-dev
  libtbb-dev libboost-math-dev libpcg-cpp-dev qt6-svg-dev libceres-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-openpyxl xvfb xauth poppler-utils
  locales fonts-dejavu-extra
  emscripten chromium
)
# The page's build and tests run on node and npm: Debian's, unless a node with its own npm is there.
if ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
