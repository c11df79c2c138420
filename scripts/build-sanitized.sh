#!/usr/bin/env bash
# Builds everything once more with clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/, with the libFuzzer harnesses (build-sanitize/fuzz/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# fuzzer-no-link: the libraries carry the coverage the harnesses steer by.
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all"
flags+=" -fno-omit-frame-pointer"
[ -f build-sanitize/CMakeCache.txt ] ||
  cmake -S . -B build-sanitize "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVELUKONS_FUZZ=ON -DVELUKONS_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build build-sanitize --parallel "$(nproc)"
