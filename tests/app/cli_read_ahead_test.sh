#!/usr/bin/env bash
# A run that reads the next sources while one books against a run that reads each source in its
# turn, on the demo group at scale 4 and 12: the same bookings byte for byte, the same log, the
# same value and account files of every source, and no file of the reading left behind. On
# PostgreSQL, where scripts/with-postgres.sh gives a cluster, the same bookings once more.
set -u
cli="$1"
admin="$2"
source "$(dirname "$0")/../support/cli_checks.sh"
use_private_environment
# Diagnostic level 98 keeps each run's working folder.
mkdir -p "$work/registry"
printf '[Software/quiro/velukons/Basedata]\ndebug=98\n' >"$work/registry/current_user.ini"

reading_ahead() { # set file, sources read ahead
  tr -d '\r' <"$1" | sed "/^Vorauslesen=/d; s/^KonsStatusCode=.*/&\nVorauslesen=$2/" |
    sed 's/$/\r/' >"$1.new" && mv "$1.new" "$1"
}
# The log without what differs between any two runs: times, durations, the folder.
plain_log() { # folder
  iconv -f cp1252 -t utf-8 "$1/VELUKons.log" | tr -d '\r' |
    sed -E "s#$1#DIR#g; s#velukons-run-[A-Za-z0-9]+#velukons-run-X#g; s/[0-9]{2}:[0-9]{2}:[0-9]{2}//g; s/^(Abstimmung|Dauer|Laufzeit)[^0-9]*[0-9]+.*//"
}
# Each source's working files as the newest record of the run hashed them.
file_hashes() { # folder
  local newest
  newest=$(ls "$1/VELUKons.log.verlauf"/*.json | sort | tail -n 1)
  grep -o '"\(value\|account\)_file_sha256":"[0-9a-f]*"' "$newest"
}
# The working folders the runs kept: none may hold a file of a source read ahead.
leftovers() {
  find "$work" -path '*velukons-run-*' -name 'ahead*' | head
}

for scale in 4 12; do
  ahead="$work/ahead$scale" turn="$work/turn$scale"
  check "demo at scale $scale" 0 "$cli" demo --dir "$ahead" --scale "$scale"
  check "demo at scale $scale, a second database" 0 "$cli" demo --dir "$turn" --scale "$scale"
  reading_ahead "$turn/demo.kno" 0
  # The second run of each replaces the first's bookings: both then hold the bookings of their
  # own way alone.
  check "run reading ahead, scale $scale" 0 "$cli" run "$ahead/demo.kno"
  check "run reading in turn, scale $scale" 0 "$cli" run "$turn/demo.kno"
  "$admin" bookings "$ahead/demo.db" "$(key_of "$ahead/demo.kno" VELUMandKey)" >"$work/a_bookings"
  "$admin" bookings "$turn/demo.db" "$(key_of "$turn/demo.kno" VELUMandKey)" >"$work/t_bookings"
  [ "$(wc -l <"$work/a_bookings")" -gt 1000 ] || { echo "FAIL: scale $scale booked too little"; failures=$((failures + 1)); }
  cmp -s "$work/a_bookings" "$work/t_bookings" ||
    { echo "FAIL: scale $scale: the bookings differ"; diff "$work/a_bookings" "$work/t_bookings" | head; failures=$((failures + 1)); }
  diff <(plain_log "$ahead") <(plain_log "$turn") >"$work/log_diff" ||
    { echo "FAIL: scale $scale: the logs differ"; head -20 "$work/log_diff"; failures=$((failures + 1)); }
  [ "$(file_hashes "$ahead" | wc -l)" -ge 2 ] || { echo "FAIL: scale $scale: no file hashes recorded"; failures=$((failures + 1)); }
  cmp -s <(file_hashes "$ahead") <(file_hashes "$turn") ||
    { echo "FAIL: scale $scale: the working files differ"; failures=$((failures + 1)); }
  [ -z "$(leftovers)" ] || { echo "FAIL: files read ahead were left: $(leftovers)"; failures=$((failures + 1)); }
done

if [ -n "${VELUSERVER_TEST_PG_HOST:-}" ]; then
  source "$(dirname "$0")/../../scripts/postgres_group.sh"
  write_postgresql_profile "$work/profiles.ini"
  empty_postgresql || { echo "FAIL: cannot empty the test database"; exit 1; }
  check "demo group on PostgreSQL" 0 "$admin" demo @Gruppe --scale 4
  printf 'kennwort\n' | "$admin" user add konzern --db @Gruppe >/dev/null || { echo "FAIL: user add"; exit 1; }
  export VELUKONS_USER=konzern VELUKONS_PASSWORD=kennwort
  set_on_postgresql "$work/ahead4/demo.kno" "$work/pg.kno" "$work/pg.log"
  pg_bookings() {
    "$admin" bookings @Gruppe "$(key_of "$work/pg.kno" VELUMandKey)" | tail -n +2 | cut -d, -f5-19 | sort
  }
  reading_ahead "$work/pg.kno" 0
  check "PostgreSQL, reading in turn" 0 "$cli" run "$work/pg.kno"
  pg_bookings >"$work/pg_turn"
  reading_ahead "$work/pg.kno" 3
  check "PostgreSQL, reading three ahead" 0 "$cli" run "$work/pg.kno"
  pg_bookings >"$work/pg_ahead"
  [ -s "$work/pg_turn" ] && cmp -s "$work/pg_turn" "$work/pg_ahead" ||
    { echo "FAIL: PostgreSQL: the bookings differ"; diff "$work/pg_turn" "$work/pg_ahead" | head; failures=$((failures + 1)); }
elif [ -n "${CI:-}" ]; then
  echo "FAIL: no PostgreSQL cluster: run the tests through scripts/test.sh"
  failures=$((failures + 1))
fi
finish cli_read_ahead
