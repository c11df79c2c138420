# Helpers for the command-line tests; source it, then call check, expect_in and one_line, and end
# with finish "NAME". A temporary folder $work is removed at exit.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The program's settings, database profiles, default database, data and temporary files, all
# inside $work.
use_private_environment() {
  export VELUKONS_REGISTRY_DIR="$work/registry" VELUSERVER_PROFILES="$work/profiles.ini"
  export VELUSERVER_DB="$work/default.db" XDG_DATA_HOME="$work/data" TMPDIR="$work"
}

key_of() { # set file, key
  tr -d '\r' <"$1" | sed -n "s/^$2=//p"
}

check() { # description, expected exit code, command...
  local what=$1 expected=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -ne "$expected" ]; then
    echo "FAIL: $what: exit $got, expected $expected"; cat "$work/err"; failures=$((failures + 1))
  fi
}

expect_in() { # description, file, text
  grep -q -- "$3" "$2" || { echo "FAIL: $1: '$3' not in output"; cat "$2"; failures=$((failures + 1)); }
}

one_line() { # description, file
  [ "$(wc -l <"$2")" -eq 1 ] || { echo "FAIL: $1: expected one line"; cat "$2"; failures=$((failures + 1)); }
}

# Waits (10 s at most) until a run's log holds its n-th exported source: the run is booking.
wait_until_booking() { # log file, n (default 1)
  local _ exported
  for _ in $(seq 500); do
    exported=$(grep -c 'Exportierte BAB-Zeilen' "$1" 2>/dev/null) || true
    [ "${exported:-0}" -ge "${2:-1}" ] && return
    sleep 0.02
  done
}

# Runs each set with "$cli run" in the background, delay seconds apart, waits for all, and leaves
# their exit codes in order in $exits (" 0 5 5"); the n-th run's output goes to $work/at_once_n.
runs_at_once() { # delay, set files...
  local delay=$1 set pid
  shift
  local pids=()
  for set in "$@"; do
    "$cli" run "$set" >"$work/at_once_$((${#pids[@]} + 1))" 2>&1 &
    pids+=($!)
    sleep "$delay"
  done
  exits=""
  for pid in "${pids[@]}"; do
    wait "$pid"
    exits="$exits $?"
  done
}

finish() { # name
  [ "$failures" -eq 0 ] && echo "$1: all checks passed"
  exit $((failures > 0))
}
