#!/usr/bin/env bash
# Fails when a source file of the project is not as clang-format (.clang-format) writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
if git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "format: every source file is clang-formatted"
else
  exit 1
fi
