#!/usr/bin/env bash
# Whole runs through velukons-cli against the stand-in server on temporary databases.
set -u
cli="$1"
admin="$2"
source "$(dirname "$0")/../support/cli_checks.sh"
export VELUKONS_REGISTRY_DIR="$work/registry" VELUSERVER_PROFILES="$work/profiles.ini"
export VELUSERVER_DB="$work/default.db" XDG_DATA_HOME="$work/data" TMPDIR="$work"

key_of() { # set file, key
  tr -d '\r' <"$1" | sed -n "s/^$2=//p"
}
# The consolidation Mandant's bookings without their key and voucher number, sorted.
bookings_of() { # database, set file
  "$admin" bookings "$1" "$(key_of "$2" VELUMandKey)" | tail -n +2 | cut -d, -f5-19 | sort
}

demo="$work/demo"
check "demo run" 0 "$cli" demo --dir "$demo"
mandant=$(key_of "$demo/demo.kno" VELUMandKey)
year=$(key_of "$demo/demo.kno" VELUGjKey)
[ -n "$mandant" ] && [ -n "$year" ] || { echo "FAIL: keys not stored in the set"; failures=$((failures + 1)); }
expect_in "status stored" "$demo/demo.kno" "KonsStatus=Erfolgreich"
bookings_of "$demo/demo.db" "$demo/demo.kno" >"$work/first"
[ -s "$work/first" ] || { echo "FAIL: the first run booked nothing"; failures=$((failures + 1)); }

check "second run keeps the Mandant" 0 "$cli" run "$demo/demo.kno"
[ "$(key_of "$demo/demo.kno" VELUMandKey)" = "$mandant" ] || { echo "FAIL: a second Mandant"; failures=$((failures + 1)); }
bookings_of "$demo/demo.db" "$demo/demo.kno" >"$work/second"
cmp -s "$work/first" "$work/second" || { echo "FAIL: the second run's bookings differ"; diff "$work/first" "$work/second" | head; failures=$((failures + 1)); }

# A run killed while it books, then run again, ends with the bookings of a clean run.
big="$work/big"
check "scaled demo" 0 "$cli" demo --dir "$big" --scale 4
bookings_of "$big/demo.db" "$big/demo.kno" >"$work/clean"
"$cli" run "$big/demo.kno" >"$work/killed.out" 2>&1 &
pid=$!
for _ in $(seq 400); do
  [ "$(grep -c 'Exportierte BAB-Zeilen' "$big/VELUKons.log" 2>/dev/null || echo 0)" -ge 2 ] && break
  sleep 0.02
done
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
check "run after the kill" 0 "$cli" run "$big/demo.kno"
bookings_of "$big/demo.db" "$big/demo.kno" >"$work/after_kill"
cmp -s "$work/clean" "$work/after_kill" || { echo "FAIL: bookings after the kill differ from a clean run"; failures=$((failures + 1)); }

# A set without source Mandanten prepares the Mandant and ends with the failure status.
empty="$work/empty.kno"
tr -d '\r' <"$demo/demo.kno" | sed -e 's/^NrMan=.*/NrMan=0/' -e 's/^VELUMandKey=.*/VELUMandKey=/' \
  -e 's/^VELUGjKey=.*/VELUGjKey=/' | sed 's/$/\r/' >"$empty"
check "no source Mandanten" 4 "$cli" run "$empty"
expect_in "failure status" "$empty" "KonsStatus=Mit Fehlern abgebrochen"
[ -n "$(key_of "$empty" VELUMandKey)" ] || { echo "FAIL: no Mandant prepared"; failures=$((failures + 1)); }

# A source whose BAB does not fit stops the run with its log line.
monthly="$work/monthly.kno"
tr -d '\r' <"$demo/demo.kno" | sed -e 's/^Periodcode=.*/Periodcode=1/' | sed 's/$/\r/' >"$monthly"
check "misfit stops" 3 "$cli" run "$monthly"
expect_in "misfit logged" "$work/out" "passt nicht zur Periodizität des Sets"
check "misfit accepted" 0 "$cli" run "$monthly" --accept-misfits

check "run without a set" 2 "$cli" run
check "bad answer" 2 "$cli" run "$demo/demo.kno" --replace-year vielleicht
check "missing set" 1 "$cli" run "$work/none.kno"

finish "velukons-cli runs"
