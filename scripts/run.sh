#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the demo consolidation on the embedded
# default database (created with the stand-in's demo group on first use). Run again, it
# consolidates into the same consolidation Mandant. Extra arguments go to `velukons-cli demo`
# (--dir DIR, --scale N).
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the demo needs: the tests and benchmarks are built by the test command.
bash scripts/build.sh velukons velukons-cli veluserver-admin label_files help_files >&2
exec build/bin/velukons-cli demo "$@"
