#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/: the targets named
# (bash scripts/build.sh [TARGET...]), or everything.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] ||
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELUKONS_WERROR=ON
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build --parallel "$(nproc)" "${targets[@]}"
