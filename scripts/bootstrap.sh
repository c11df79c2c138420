#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Safe to run again: it asks apt
# only for what is missing, and runs `apt-get update` first when it has to install anything.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n
  qt6-tools-dev qt6-documentation-tools qt6-charts-dev libqt6opengl6-dev
  libsodium-dev fonts-dejavu-core
  postgresql libpq-dev sqlite3 libsqlite3-dev
  time bc clang libclang-rt-dev
  desktop-file-utils appstream shared-mime-info man-db lintian dpkg-dev file
  libgtest-dev libgmock-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
