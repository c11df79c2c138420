#!/usr/bin/env bash
# Builds and runs every test: the suites, then the same suites once more under AddressSanitizer
# and UndefinedBehaviorSanitizer, then each fuzz harness for a short smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The server tests run against PostgreSQL too: a throwaway cluster lives as long as the tests.
bash scripts/with-postgres.sh ctest --test-dir build --output-on-failure --parallel "$(nproc)"
bash scripts/build-sanitized.sh
UBSAN_OPTIONS=print_stacktrace=1 \
  bash scripts/with-postgres.sh ctest --test-dir build-sanitize --output-on-failure \
  --parallel "$(nproc)"
bash fuzz/run.sh "${VELUKONS_FUZZ_SECONDS:-20}"
