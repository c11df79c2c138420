#!/usr/bin/env bash
# Runs that meet, are killed or run out of room, through velukons-cli on SQLite: nothing is lost,
# doubled or reported as success, and the next run repairs what a broken one left. The full-disk
# cases need root (they mount small tmpfs folders) and are skipped without it.
set -u
cli="$1"
admin="$2"
source "$(dirname "$0")/../support/cli_checks.sh"
use_private_environment
mounts=()
cleanup() {
  for folder in "${mounts[@]}"; do umount "$folder" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

status_of() { # set file
  key_of "$1" KonsStatus | iconv -f cp1252 -t utf-8
}
bookings_of() { # database, Mandant key
  "$admin" bookings "$1" "$2" | tail -n +2 | cut -d, -f5-19 | sort
}
# A set as the source set is, with some keys replaced: set_with SOURCE TARGET KEY=VALUE...
set_with() {
  local source=$1 target=$2
  shift 2
  local edits=()
  for pair in "$@"; do edits+=(-e "s#^${pair%%=*}=.*#${pair}#"); done
  tr -d '\r' <"$source" | sed "${edits[@]}" | sed 's/$/\r/' >"$target"
}
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Nothing of a run is left once it ended: no holder row, no working folder, no lock file.
expect_nothing_left() { # what, database
  [ "$(sqlite3 "$2" 'SELECT COUNT(*) FROM run_locks')" = 0 ] || fail "$1: a holder row is left"
  ls -d "$work"/velukons-run-* >/dev/null 2>&1 && fail "$1: a working folder is left"
  ls "$big"/*.lock "$work"/*.lock >/dev/null 2>&1 && fail "$1: a lock file is left"
}
expect_clean() { # what, database
  bookings_of "$2" "$mandant" >"$work/now"
  cmp -s "$work/clean" "$work/now" || fail "$1: the bookings differ from a clean run's"
}

big="$work/big"
check "demo group" 0 "$cli" demo --dir "$big" --scale 8
database="$big/demo.db"
mandant=$(key_of "$big/demo.kno" VELUMandKey)
bookings_of "$database" "$mandant" >"$work/clean"
[ -s "$work/clean" ] || fail "nothing booked"

# Copies of a set that keeps no profile (the server's one profile is taken) run into one
# Mandant at once: one books, the others are refused, and nothing is booked twice. A second
# login of such a set once opened the database anew and dropped the lock.
for i in 1 2 3; do
  set_with "$big/demo.kno" "$work/copy$i.kno" DBProfile=0 DBProfileName= "LogPath=$work/copy$i.log"
done
for trial in 1 2; do
  runs_at_once 0.5 "$work"/copy{1,2,3}.kno
  case "$exits" in *[!05\ ]*) fail "copies without a profile, trial $trial: exits$exits" ;; esac
  expect_clean "copies without a profile, trial $trial (exits$exits)" "$database"
done
expect_nothing_left "copies without a profile" "$database"

# First runs of one set that writes no log: one consolidation Mandant is created, and the set
# keeps its key; the others are refused while the first runs.
mandants_before=$("$admin" mandants "$database" | wc -l)
set_with "$big/demo.kno" "$work/first.kno" VELUMandKey= VELUGjKey= Log=0
# One set, once reached through a link: the runs meet all the same.
ln -s "$work/first.kno" "$work/link.kno"
runs_at_once 0 "$work/first.kno" "$work/link.kno" "$work/first.kno"
[ "$(echo "$exits" | tr ' ' '\n' | grep -c '^0$')" = 1 ] || fail "first runs: exits$exits"
created=$(($("$admin" mandants "$database" | wc -l) - mandants_before))
[ "$created" = 1 ] || fail "first runs created $created Mandanten"
[ -n "$(key_of "$work/first.kno" VELUMandKey)" ] || fail "first runs: no key in the set"
grep -q "Dieses Set wird gerade konsolidiert" "$work"/at_once_* || fail "first runs: no refusal said"

# Killed at points spread over a whole run: a set that says success has the clean bookings, the
# next run books them exactly, says what it removed of the killed run, and leaves nothing.
start=$(date +%s%N)
check "a run to time" 0 "$cli" run "$big/demo.kno"
duration_ms=$((($(date +%s%N) - start) / 1000000))
points=24
for i in $(seq 1 $points); do
  "$cli" run "$big/demo.kno" >/dev/null 2>&1 &
  pid=$!
  sleep "$(echo "scale=3; $duration_ms * $i / ($points + 1) / 1000" | bc)"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  bookings_of "$database" "$mandant" >"$work/now"
  case "$(status_of "$big/demo.kno")" in
  Erfolgreich*) cmp -s "$work/clean" "$work/now" || fail "kill $i: success over other bookings" ;;
  esac
  left_folder=$(ls -d "$work"/velukons-run-* 2>/dev/null)
  left_row=$(sqlite3 "$database" 'SELECT COUNT(*) FROM run_locks')
  check "run after kill $i" 0 "$cli" run "$big/demo.kno"
  expect_clean "run after kill $i" "$database"
  expect_nothing_left "run after kill $i" "$database"
  [ -z "$left_folder" ] || expect_in "kill $i: folder removal said" "$work/out" "Arbeitsordner abgebrochener Läufe entfernt: 1"
  [ "$left_row" = 0 ] || expect_in "kill $i: holder row removal said" "$work/out" "Verwaiste Laufsperren entfernt: 1"
done

# A temporary folder that cannot hold the working folder stops the run before anything.
set_with "$big/demo.kno" "$work/notmp.kno" "LogPath=$work/notmp.log"
touch "$work/afile"
check "temporary folder is a file" 3 env TMPDIR="$work/afile" "$cli" run "$work/notmp.kno"
expect_in "working folder refused" "$work/err" "Arbeitsdateien dieses Laufs"
expect_clean "temporary folder is a file" "$database"
case "$(status_of "$work/notmp.kno")" in
Erfolgreich*) ;;
*) fail "temporary folder is a file: the status changed to $(status_of "$work/notmp.kno")" ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: the full-disk cases mount tmpfs folders and need root"
  finish "velukons-cli under faults"
fi
small_folder() { # folder, size
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2" tmpfs "$1" && mounts+=("$1")
}

# The set's folder is full: the set cannot say that the run is under way, so nothing is deleted.
small_folder "$work/fullset" 64k
set_with "$big/demo.kno" "$work/fullset/demo.kno" "LogPath=$work/fullset.log"
head -c 1M /dev/zero >"$work/fullset/filler" 2>/dev/null
check "set folder full" 3 "$cli" run "$work/fullset/demo.kno"
expect_clean "set folder full" "$database"
expect_nothing_left "set folder full" "$database"

# The database's disk fills during the deletion of the previous run's bookings: the run fails
# and says so, never success; with room again the next run repairs it.
sqlite3 "$database" 'PRAGMA wal_checkpoint(TRUNCATE)' >/dev/null
size=$(stat -c %s "$database")
small_folder "$work/fulldb" "$((size + 400000))"
cp "$database" "$work/fulldb/demo.db"
sed -i "s#^path=.*#path=$work/fulldb/demo.db#" "$work/profiles.ini"
check "database disk full" 4 "$cli" run "$big/demo.kno"
expect_in "disk full said" "$work/err" "database or disk is full"
[ "$(status_of "$big/demo.kno")" = "Mit Fehlern abgebrochen" ] ||
  fail "database disk full: status $(status_of "$big/demo.kno")"
expect_in "summary says it failed" "$work/out" "Ergebnis des Laufs: mit Fehlern abgebrochen"
mount -o remount,size=200m "$work/fulldb"
check "run with room again" 0 "$cli" run "$big/demo.kno"
expect_clean "run with room again" "$work/fulldb/demo.db"
sed -i "s#^path=.*#path=$database#" "$work/profiles.ini"

finish "velukons-cli under faults"
