#!/usr/bin/env bash
# Builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# The server tests run against PostgreSQL too: a throwaway cluster lives as long as the tests.
bash scripts/with-postgres.sh ctest --test-dir build --output-on-failure --parallel "$(nproc)"
