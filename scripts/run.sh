#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the demo consolidation on the embedded
# default database (created with the stand-in's demo group on first use). Run again, it
# consolidates into the same consolidation Mandant. Extra arguments go to `velukons-cli demo`
# (--dir DIR, --scale N).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >&2
exec build/bin/velukons-cli demo "$@"
