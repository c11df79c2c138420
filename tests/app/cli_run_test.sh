#!/usr/bin/env bash
# Whole runs through velukons-cli against the stand-in server on temporary databases.
set -u
cli="$1"
admin="$2"
source "$(dirname "$0")/../support/cli_checks.sh"
use_private_environment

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

# The demo's summary names what the server holds: the Mandant, all its bookings, the entries.
expect_in "summary: Mandant" "$work/out" "Konsolidierungsmandant: Konzern Demo ($mandant)"
# The count as the summary writes it, thousands grouped.
grouped=$(wc -l <"$work/first" | rev | sed 's/[0-9]\{3\}/&./g; s/\.$//' | rev)
expect_in "summary: bookings" "$work/out" "Geschriebene Buchungen: $grouped"
expect_in "summary: entries" "$work/out" "Angelegt: Kostenarten "
expect_in "summary: set" "$work/out" "Konsolidierungsset: $demo/demo.kno"

check "second run keeps the Mandant" 0 "$cli" run "$demo/demo.kno"
[ "$(key_of "$demo/demo.kno" VELUMandKey)" = "$mandant" ] || { echo "FAIL: a second Mandant"; failures=$((failures + 1)); }
bookings_of "$demo/demo.db" "$demo/demo.kno" >"$work/second"
cmp -s "$work/first" "$work/second" || { echo "FAIL: the second run's bookings differ"; diff "$work/first" "$work/second" | head; failures=$((failures + 1)); }
expect_in "summary closes a run" "$work/out" "Angelegt: Kostenarten 0, Kostenstellen 0, Kostenträger 0"
expect_in "summary: log" "$work/out" "Protokoll: $demo/VELUKons.log"

# A preview changes nothing and says what the run would do; in a pipe, without a terminal.
"$admin" bookings "$demo/demo.db" "$mandant" >"$work/before_preview"
cp "$demo/demo.kno" "$work/set_before_preview"
cp "$demo/VELUKons.log" "$work/log_before_preview"
check "preview" 0 "$cli" run "$demo/demo.kno" --preview </dev/null
expect_in "preview report" "$work/out" "Probelauf: auf dem Server wurde nichts geändert."
expect_in "preview deletes the previous bookings" "$work/out" \
  "Frühere Buchungen werden gelöscht: $(wc -l <"$work/second")"
"$admin" bookings "$demo/demo.db" "$mandant" >"$work/after_preview"
cmp -s "$work/before_preview" "$work/after_preview" || { echo "FAIL: the preview changed the bookings"; failures=$((failures + 1)); }
cmp -s "$work/set_before_preview" "$demo/demo.kno" || { echo "FAIL: the preview changed the set"; failures=$((failures + 1)); }
cmp -s "$work/log_before_preview" "$demo/VELUKons.log" || { echo "FAIL: the preview changed the log"; failures=$((failures + 1)); }
# A preview asked for a chart says that it draws none, and writes no file.
check "preview with a chart" 0 "$cli" run "$demo/demo.kno" --preview --chart "$work/preview.png" </dev/null
expect_in "a preview draws no chart" "$work/err" "Ein Probelauf zeichnet keine Auswertung. $work/preview.png"
[ ! -e "$work/preview.png" ] || { echo "FAIL: the preview wrote a chart"; failures=$((failures + 1)); }
expect_in "reconciliation in the log" "$demo/VELUKons.log" "Abstimmung ohne Differenz."
[ -s "$demo/VELUKons.log.abstimmung.csv" ] || { echo "FAIL: no reconciliation file"; failures=$((failures + 1)); }

# A run killed while it books, then run again, ends with the bookings of a clean run. The group
# is large enough that a run still books when the checks below meet it.
big="$work/big"
check "scaled demo" 0 "$cli" demo --dir "$big" --scale 12
# A scale for a group that exists is not silently ignored.
check "demo again with another scale" 0 "$cli" demo --dir "$big" --scale 2
expect_in "existing group kept" "$work/err" "exists and is used as it is; --scale makes a new group only"
bookings_of "$big/demo.db" "$big/demo.kno" >"$work/clean"
"$cli" run "$big/demo.kno" >"$work/killed.out" 2>&1 &
pid=$!
wait_until_booking "$big/VELUKons.log" 2
kill -9 "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
check "run after the kill" 0 "$cli" run "$big/demo.kno"
bookings_of "$big/demo.db" "$big/demo.kno" >"$work/after_kill"
cmp -s "$work/clean" "$work/after_kill" || { echo "FAIL: bookings after the kill differ from a clean run"; failures=$((failures + 1)); }
# The killed run left no half record in the history, and the repair changed nothing.
check "history after the kill" 0 "$cli" history "$big/demo.kno"
[ -s "$work/err" ] && { echo "FAIL: a damaged history record"; cat "$work/err"; failures=$((failures + 1)); }
check "changes after the repair" 0 "$cli" diff "$big/demo.kno"
expect_in "no change after the repair" "$work/out" "Keine Aenderung."
check "charts" 0 "$cli" diff "$big/demo.kno" --chart "$work/chart.png"
[ "$(head -c 8 "$work/chart.png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] ||
  { echo "FAIL: no PNG chart"; failures=$((failures + 1)); }
check "charts into a folder that is none" 1 "$cli" diff "$big/demo.kno" --chart "$work/none/chart.png"

# A set without source Mandanten prepares the Mandant and ends with the failure status.
empty="$work/empty.kno"
tr -d '\r' <"$demo/demo.kno" | sed -e 's/^NrMan=.*/NrMan=0/' -e 's/^VELUMandKey=.*/VELUMandKey=/' \
  -e 's/^VELUGjKey=.*/VELUGjKey=/' -e 's/^Regeln=.*/Regeln=0/' | sed 's/$/\r/' >"$empty"
check "no source Mandanten" 4 "$cli" run "$empty"
expect_in "failure status" "$empty" "KonsStatus=Mit Fehlern abgebrochen"
[ -n "$(key_of "$empty" VELUMandKey)" ] || { echo "FAIL: no Mandant prepared"; failures=$((failures + 1)); }

# A source whose BAB does not fit stops the run with its log line.
monthly="$work/monthly.kno"
tr -d '\r' <"$demo/demo.kno" | sed -e 's/^Periodcode=.*/Periodcode=1/' | sed 's/$/\r/' >"$monthly"
check "misfit stops" 3 "$cli" run "$monthly"
expect_in "misfit logged" "$work/out" "passt nicht zur Periodizität des Sets"
expect_in "answer said" "$work/err" "answered no (--accept-misfits"
check "misfit accepted" 0 "$cli" run "$monthly" --accept-misfits

# show tells whether a password is stored, never the password or its stored form.
stored=$(key_of "$demo/demo.kno" LogPT)
check "show --json" 0 "$cli" show "$demo/demo.kno" --json
expect_in "password flagged" "$work/out" '"stored_password": true'
grep -q -- "$stored" "$work/out" && { echo "FAIL: show --json prints the stored password"; failures=$((failures + 1)); }
check "show" 0 "$cli" show "$demo/demo.kno"
expect_in "password flagged" "$work/out" 'stored_password: yes'
grep -q -- "$stored" "$work/out" && { echo "FAIL: show prints the stored password"; failures=$((failures + 1)); }

# Files that hold a stored password, and the database, are their owner's alone.
for file in "$demo/demo.kno" "$demo/demo.db"; do
  [ "$(stat -c %a "$file")" = 600 ] || { echo "FAIL: $file is $(stat -c %a "$file")"; failures=$((failures + 1)); }
done

# Two runs into one consolidation Mandant at once: the second is refused before it touches
# anything, names the holder and exits 5; the first books as a run alone does. Once with the same
# set (refused by the set's lock), once with a second set that writes another log (refused by the
# Mandant's).
tr -d '\r' <"$big/demo.kno" | sed "s#^LogPath=.*#LogPath=$big/other.log#" | sed 's/$/\r/' >"$big/other.kno"
for second in "$big/demo.kno" "$big/other.kno"; do
  rm -f "$big/VELUKons.log"
  "$cli" run "$big/demo.kno" >"$work/first.out" 2>&1 &
  pid=$!
  wait_until_booking "$big/VELUKons.log"
  check "second run at once ($(basename "$second"))" 5 "$cli" run "$second"
  # A preview meanwhile ends as the run would, naming the holder, and takes no lock.
  check "preview at once ($(basename "$second"))" 5 "$cli" run "$second" --preview
  expect_in "holder named to the preview" "$work/err" "Gestartet von"
  if [ "$second" = "$big/demo.kno" ]; then
    expect_in "set's holder named" "$work/err" "Dieses Set wird gerade konsolidiert"
    expect_in "holder's program named" "$work/err" "Gestartet von .*(velukons-cli $pid)"
  else
    expect_in "holder named" "$work/err" "Gestartet von demo"
  fi
  wait "$pid"
  [ $? -eq 0 ] || { echo "FAIL: the first run failed"; cat "$work/first.out"; failures=$((failures + 1)); }
  bookings_of "$big/demo.db" "$big/demo.kno" >"$work/both"
  cmp -s "$work/clean" "$work/both" || { echo "FAIL: two runs at once changed the bookings"; failures=$((failures + 1)); }
done

# SIGTERM while booking: the run stops at the next safe point, commits, stores its status and
# exits 6; the next run books as a clean run.
rm -f "$big/VELUKons.log"
"$cli" run "$big/demo.kno" >"$work/term.out" 2>&1 &
pid=$!
wait_until_booking "$big/VELUKons.log"
kill -TERM "$pid"
wait "$pid"
got=$?
[ "$got" -eq 6 ] || { echo "FAIL: SIGTERM: exit $got, expected 6"; cat "$work/term.out"; failures=$((failures + 1)); }
expect_in "stopped status" "$big/demo.kno" "KonsStatus=Unterbrochen"
expect_in "stop logged" "$big/VELUKons.log" "Konsolidierung auf Anforderung abgebrochen"
check "run after the stop" 0 "$cli" run "$big/demo.kno"
bookings_of "$big/demo.db" "$big/demo.kno" >"$work/after_stop"
cmp -s "$work/clean" "$work/after_stop" || { echo "FAIL: bookings after the stop differ from a clean run"; failures=$((failures + 1)); }

# Runs of two sets on two databases at once, sharing the temporary folder, each book their own.
check "second demo" 0 "$cli" demo --dir "$work/demo2"
bookings_of "$work/demo2/demo.db" "$work/demo2/demo.kno" >"$work/clean2"
"$cli" run "$big/demo.kno" >/dev/null 2>&1 &
pid=$!
check "run beside another" 0 "$cli" run "$work/demo2/demo.kno"
wait "$pid" || { echo "FAIL: the run beside failed"; failures=$((failures + 1)); }
bookings_of "$big/demo.db" "$big/demo.kno" >"$work/beside1"
bookings_of "$work/demo2/demo.db" "$work/demo2/demo.kno" >"$work/beside2"
cmp -s "$work/clean" "$work/beside1" && cmp -s "$work/clean2" "$work/beside2" ||
  { echo "FAIL: runs beside each other mixed their values"; failures=$((failures + 1)); }
leftovers=$(find "$work" -maxdepth 1 -name 'velukons-run-*' -o -maxdepth 1 -name 'konsdettmp*')
[ -z "$leftovers" ] || { echo "FAIL: working files left: $leftovers"; failures=$((failures + 1)); }

# A log path that names another file (the database) or a folder stops the run before anything:
# one message, exit 3, the file unchanged.
sum_before=$(md5sum <"$demo/demo.db")
for target in "$demo/demo.db" "$demo"; do
  tr -d '\r' <"$demo/demo.kno" | sed "s#^LogPath=.*#LogPath=$target#" | sed 's/$/\r/' >"$work/badlog.kno"
  check "log path $target" 3 "$cli" run "$work/badlog.kno"
  expect_in "log path refused" "$work/err" "Kein Protokoll dieses Programms"
done
[ "$(md5sum <"$demo/demo.db")" = "$sum_before" ] || { echo "FAIL: the database changed"; failures=$((failures + 1)); }

# Logins that cannot succeed end at once with a line saying so (exit 3), never in a loop: a
# wrong password from the environment, a wrong stored one, and none at all without a terminal.
tr -d '\r' <"$demo/demo.kno" | sed -e 's/^LogName=.*/LogName=0/' | sed 's/$/\r/' >"$work/nologin.kno"
tr -d '\r' <"$demo/demo.kno" | sed -e 's/^LogPT=.*/LogPT=falsch/' | sed 's/$/\r/' >"$work/wrongpw.kno"
check "wrong password in the environment" 3 env VELUKONS_USER=demo VELUKONS_PASSWORD=falsch \
  timeout 60 "$cli" run "$work/nologin.kno"
expect_in "refusal said" "$work/err" "Die Anmeldung wurde abgelehnt:"
check "wrong stored password" 3 timeout 60 "$cli" run "$work/wrongpw.kno" </dev/null
expect_in "refusal said" "$work/err" "Die Anmeldung wurde abgelehnt:"
check "no login without a terminal" 3 timeout 60 "$cli" run "$work/nologin.kno" </dev/null
expect_in "login needed said" "$work/err" "Der Server verlangt eine Anmeldung: VELUKONS_USER"

# A profile the server does not know, among several: one line naming the known ones.
tr -d '\r' <"$demo/demo.kno" | sed -e 's/^DBProfile=.*/DBProfile=1/' \
  -e 's/^DBProfileName=.*/DBProfileName=Nirgendwo/' | sed 's/$/\r/' >"$work/noprofile.kno"
check "unknown profile" 3 "$cli" run "$work/noprofile.kno"
expect_in "unknown profile said" "$work/err" "Datenbankprofil des Sets unbekannt"

# The files beside the log that a run in one language wrote are the program's in the other too:
# a run in French replaces them (their heading is French then), and a run in German again.
for language in F D; do
  check "run in language $language" 0 env VELUKONS_REGISTRY_DIR="$work/registry_$language" \
    sh -c "mkdir -p '$work/registry_$language' &&
           printf '[Software/quiro/veluda/Projekt]\nSprache=$language\n' >'$work/registry_$language/current_user.ini' &&
           '$cli' run '$demo/demo.kno'"
done
head -1 "$demo/VELUKons.log.abstimmung.csv" | grep -q "^Mandant;Konto" ||
  { echo "FAIL: the reconciliation was not written anew in German"; failures=$((failures + 1)); }

check "run without a set" 2 "$cli" run
check "bad answer" 2 "$cli" run "$demo/demo.kno" --replace-year vielleicht
check "missing set" 1 "$cli" run "$work/none.kno"

finish "velukons-cli runs"
