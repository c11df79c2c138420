#!/usr/bin/env bash
# The admin command as a user meets it: its answers, its output and its exit codes.
set -u
admin="$1"
source "$(dirname "$0")/../support/cli_checks.sh"
export VELUSERVER_PROFILES="$work/profiles.ini" VELUSERVER_DB="$work/default.db"

check "help" 0 "$admin" --help
expect_in "help" "$work/out" "bookings DB MANDANT_KEY"
check "unknown command" 2 "$admin" frobnicate
one_line "unknown command" "$work/err"
check "bad scale" 2 "$admin" demo "$work/d.db" --scale 0
one_line "bad scale" "$work/err"
check "demo" 0 "$admin" demo "$work/d.db"
expect_in "demo" "$work/out" "4 Mandanten"
check "demo again" 1 "$admin" demo "$work/d.db"
one_line "demo again" "$work/err"
check "mandants" 0 "$admin" mandants "$work/d.db"
expect_in "mandants" "$work/out" "Nordwerk GmbH"
check "user without password" 1 "$admin" user add anna --db "$work/d.db" </dev/null
check "user" 0 bash -c "echo geheim | '$admin' user add anna --db '$work/d.db'"
check "password not on the command line" 2 "$admin" user add anna geheim
check "bookings of no Mandant" 1 "$admin" bookings "$work/d.db" 99
one_line "bookings of no Mandant" "$work/err"
check "bookings" 0 "$admin" bookings "$work/d.db" 1
expect_in "bookings" "$work/out" "key,key2,marker,voucher"
check "profiles without a file" 0 "$admin" profiles
expect_in "profiles" "$work/out" "no profile file"
check "unknown profile" 2 "$admin" mandants @Zentrale
one_line "unknown profile" "$work/err"
check "unreadable database" 1 "$admin" mandants /proc/no/such.db

# Commands that only read never create a database: not for a missing path, not in an empty file.
for command in mandants bookings; do
  extra=()
  [ "$command" = bookings ] && extra=(1)
  check "$command of a missing database" 1 "$admin" "$command" "$work/none/x.db" "${extra[@]}"
  one_line "$command of a missing database" "$work/err"
  expect_in "$command of a missing database" "$work/err" "No database at this path"
  : >"$work/empty.db"
  check "$command of an empty file" 1 "$admin" "$command" "$work/empty.db" "${extra[@]}"
  expect_in "$command of an empty file" "$work/err" "The database file is empty"
  [ -s "$work/empty.db" ] && { echo "FAIL: $command wrote into the empty file"; failures=$((failures + 1)); }
done
[ -e "$work/none" ] && { echo "FAIL: a folder was created for a missing database"; failures=$((failures + 1)); }

finish "admin command"
