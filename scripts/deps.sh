#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, when missing.
# Uses apt-get as root, or through sudo otherwise.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev hyperfine
  # stores
  libsqlite3-dev libpq-dev postgresql
  # display, fonts and pictures
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev xvfb xauth
  # metric-compatible faces for "Times New Roman", "Arial" and "Courier"
  fonts-liberation2
  # real X input and pictures of the virtual display in the end-to-end tests
  xdotool libx11-dev x11-apps
  # the OFX parser the reader is measured against
  libofx-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
