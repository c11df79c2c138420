#!/usr/bin/env bash
# Two processes consolidating into one Mandant of a shared PostgreSQL database, as two
# workstations on one profile would: the second is refused and names the holder; a killed run
# leaves no lock behind. Needs the throwaway cluster of scripts/with-postgres.sh.
set -u
cli="$1"
admin="$2"
source "$(dirname "$0")/../support/cli_checks.sh"
if [ -z "${VELUSERVER_TEST_PG_HOST:-}" ]; then
  [ -n "${CI:-}" ] && { echo "FAIL: no PostgreSQL cluster: run the tests through scripts/test.sh"; exit 1; }
  echo "skipped: no PostgreSQL cluster (scripts/with-postgres.sh starts one)"
  exit 0
fi
use_private_environment
source "$(dirname "$0")/../../scripts/postgres_group.sh"
empty_postgresql || { echo "FAIL: cannot empty the test database"; exit 1; }
write_postgresql_profile "$work/profiles.ini"

bookings_of() { # set file
  "$admin" bookings @Gruppe "$(key_of "$1" VELUMandKey)" | tail -n +2 | cut -d, -f5-19 | sort
}

# Large enough that a run lasts a few seconds: the second workstation must meet it under way.
check "demo group on PostgreSQL" 0 "$admin" demo @Gruppe --scale 8
printf 'kennwort\n' | "$admin" user add konzern --db @Gruppe >/dev/null || { echo "FAIL: user add"; exit 1; }
export VELUKONS_USER=konzern VELUKONS_PASSWORD=kennwort
check "SQLite demo of the same group" 0 "$cli" demo --dir "$work/lite" --scale 8
set_on_postgresql "$work/lite/demo.kno" "$work/a.kno" "$work/a.log"
check "first run on PostgreSQL" 0 "$cli" run "$work/a.kno"
bookings_of "$work/a.kno" >"$work/clean"
[ -s "$work/clean" ] || { echo "FAIL: nothing booked"; failures=$((failures + 1)); }
# The bookings travel to PostgreSQL in batches and through the engine's own statements: every
# field comes back as the same run books it on SQLite.
check "the same run on SQLite" 0 "$cli" run "$work/lite/demo.kno"
"$admin" bookings "$work/lite/demo.db" "$(key_of "$work/lite/demo.kno" VELUMandKey)" |
  tail -n +2 | cut -d, -f5-19 | sort >"$work/lite_bookings"
cmp -s "$work/clean" "$work/lite_bookings" ||
  { echo "FAIL: the bookings on PostgreSQL differ from those on SQLite"; failures=$((failures + 1)); }
# The second workstation: the same set with its own log.
tr -d '\r' <"$work/a.kno" | sed "s#^LogPath=.*#LogPath=$work/b.log#" | sed 's/$/\r/' >"$work/b.kno"

rm -f "$work/a.log"
"$cli" run "$work/a.kno" >"$work/first.out" 2>&1 &
pid=$!
wait_until_booking "$work/a.log"
check "second workstation at once" 5 "$cli" run "$work/b.kno"
expect_in "holder named" "$work/err" "Gestartet von konzern"
wait "$pid" || { echo "FAIL: the first run failed"; cat "$work/first.out"; failures=$((failures + 1)); }
bookings_of "$work/a.kno" >"$work/both"
cmp -s "$work/clean" "$work/both" || { echo "FAIL: two runs at once changed the bookings"; failures=$((failures + 1)); }

# Copies of the set that keep no profile (the server's one profile is taken) at once: a second
# login of such a set once ended the session and its lock, and two runs booked into one Mandant.
write_postgresql_profile "$work/one_profile.ini"
for i in 1 2 3; do
  tr -d '\r' <"$work/a.kno" | sed -e 's/^DBProfile=.*/DBProfile=0/' -e 's/^DBProfileName=.*/DBProfileName=/' \
    -e "s#^LogPath=.*#LogPath=$work/copy$i.log#" | sed 's/$/\r/' >"$work/copy$i.kno"
done
VELUSERVER_PROFILES="$work/one_profile.ini" runs_at_once 0.5 "$work"/copy{1,2,3}.kno
case "$exits" in *[!05\ ]*) echo "FAIL: copies without a profile: exits$exits"; failures=$((failures + 1)) ;; esac
bookings_of "$work/a.kno" >"$work/copies"
cmp -s "$work/clean" "$work/copies" ||
  { echo "FAIL: copies without a profile (exits$exits) changed the bookings"; failures=$((failures + 1)); }

# Killed while booking: its connection ends, and with it the lock.
rm -f "$work/a.log"
"$cli" run "$work/a.kno" >/dev/null 2>&1 &
pid=$!
wait_until_booking "$work/a.log"
kill -9 "$pid"
wait "$pid" 2>/dev/null
# The server ends the killed client's backend, and with it the lock, a moment after the hang-up.
sleep 1
check "run after the kill" 0 "$cli" run "$work/b.kno"
bookings_of "$work/a.kno" >"$work/after_kill"
cmp -s "$work/clean" "$work/after_kill" || { echo "FAIL: bookings after the kill differ"; failures=$((failures + 1)); }

finish "run lock on PostgreSQL"
