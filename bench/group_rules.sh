#!/usr/bin/env bash
# What group rules cost a run: the demo group at a scale (12 books about 100,000 bookings) run
# with and without rules, side by side and taken in turns on one machine. With rules, every
# source books by a mapping table of every number it books (accounts, cost centres, cost
# objects), at a share of 80 %, translated from euros and paired by an elimination rule with the
# next source (its revenue against the next one's material); without, the same set with its rules
# removed.
#   bash bench/group_rules.sh [--scale N] [--runs N]      (default: --scale 12 --runs 3)
# Prints each run's seconds, the medians and their ratio (goal: at most 1.10). Build first
# (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scale=12
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --scale) scale=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: bench/group_rules.sh [--scale N] [--runs N]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VELUKONS_REGISTRY_DIR="$work/registry" VELUSERVER_PROFILES="$work/profiles.ini"
export XDG_DATA_HOME="$work/data" TMPDIR="$work" VELUSERVER_DB="$work/default.db"
cli=build/bin/velukons-cli
admin=build/bin/veluserver-admin

"$cli" demo --dir "$work/demo" --scale "$scale" >"$work/demo.out" 2>&1 ||
  { echo "group_rules: the demo failed" >&2; tail "$work/demo.out" >&2; exit 1; }
# Without rules: the set's own sections only.
awk '/^\[/ { rules = ($0 ~ /^\[(KONSREGELN|ZUORDNUNG_[0-9]+|KURSE|ELIMINIERUNG)\]/) } !rules' \
  "$work/demo/demo.kno" >"$work/plain.kno"
cp "$work/demo/demo.kno" "$work/ruled.kno"

timed() { # set file: seconds
  local start end
  start=$(date +%s.%N)
  "$cli" run "$1" >"$work/run.out" 2>&1 ||
    { echo "group_rules: the run of $1 failed" >&2; tail "$work/run.out" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# Each set once before the timed runs: the consolidation Mandant and its entries are there. The
# run without rules names every number the sources book: the table maps each onto itself (a
# lookup like any other), and every source of the group's chart books by it, at 80 %.
timed "$work/plain.kno" >/dev/null
mandant=$(tr -d '\r' <"$work/plain.kno" | sed -n 's/^VELUMandKey=//p')
"$admin" bookings "$work/demo/demo.db" "$mandant" | tail -n +2 >"$work/bookings.csv"
column_of() { # from the end of a booking row: 9 account, 8 cost centre, 7 cost object
  awk -F, -v back="$1" '{ n = $(NF - back); if (n != "0") print n ";" n ";" }' "$work/bookings.csv" | sort -u
}
column_of 9 >"$work/accounts.csv"
column_of 8 >"$work/cost-centres.csv"
column_of 7 >"$work/cost-objects.csv"
sources=$("$cli" rules "$work/ruled.kno" | sed -n 's/^  \([0-9]*\): .*no table\(, currency.*\)\?$/\1/p')
shared=()
for source in $sources; do
  shared+=(--source "$source")
  "$cli" rules set "$work/ruled.kno" --source "$source" --share 80 --currency EUR >/dev/null
done
"$cli" rules import "$work/ruled.kno" --shared Konzern "${shared[@]}" \
  --accounts "$work/accounts.csv" --cost-centres "$work/cost-centres.csv" \
  --cost-objects "$work/cost-objects.csv" >/dev/null
# Every source's revenue against the next one's material, the company of its own chart under its
# own numbers.
sqlite3 -separator ';' "$work/demo/demo.db" \
  "SELECT id, CASE WHEN name1 = 'Ostmark SE' THEN '6800;6000' ELSE '8000;4000' END FROM mandants
   WHERE id IN (SELECT mandant_id FROM bab_versions) ORDER BY number" |
  awk -F';' 'NR > 1 { print key ";" revenue ";;;" $1 ";" $3 ";;" } { key = $1; revenue = $2 }' \
    >"$work/eliminations.csv"
"$cli" rules import "$work/ruled.kno" --eliminations "$work/eliminations.csv" >/dev/null
timed "$work/ruled.kno" >/dev/null
grep -q "Kurs × Anteil, zugeordnet" "$work/run.out" ||
  { echo "group_rules: the run with rules did not book by them" >&2; exit 1; }
grep -q "^Eliminiert: " "$work/run.out" ||
  { echo "group_rules: the run with rules eliminated nothing" >&2; exit 1; }
bookings=$(sed -n 's/^Geschriebene Buchungen: \([0-9.]*\).*/\1/p' "$work/run.out" | tr -d .)
: >"$work/plain.times"
: >"$work/ruled.times"
for _ in $(seq "$runs"); do
  timed "$work/plain.kno" >>"$work/plain.times"
  timed "$work/ruled.kno" >>"$work/ruled.times"
done
plain=$(median <"$work/plain.times")
ruled=$(median <"$work/ruled.times")
printf 'scale %s, %s bookings with rules\n' "$scale" "$bookings"
printf 'without rules: %s s (%s)\n' "$plain" "$(tr '\n' ' ' <"$work/plain.times")"
printf 'with rules:    %s s (%s)\n' "$ruled" "$(tr '\n' ' ' <"$work/ruled.times")"
printf 'ratio: %.3f (goal: at most 1.10)\n' "$(echo "$ruled / $plain" | bc -l)"
