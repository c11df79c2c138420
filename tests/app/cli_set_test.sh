#!/usr/bin/env bash
# velukons-cli show and check as a user meets them.
set -u
cli="$1"
source "$(dirname "$0")/../support/cli_checks.sh"
export VELUKONS_REGISTRY_DIR="$work/registry"

printf '[HDR]\r\nMBez1=Konzern\r\nDbeg=01.01.2026\r\nDend=31.12.2026\r\nDkons=31.03.2026\r\nLog=x\r\nNrMan=1\r\n[MLIST]\r\nM_0=1 / Nordwerk\xff2026\r\n' >"$work/good.kno"
printf '[HDR]\r\nMBez1=Konzern\r\nDbeg=01.01.2026\r\n' >"$work/bad.kno"
head -c 2000 /dev/urandom >"$work/noise.kno"

check "json" 0 "$cli" show "$work/good.kno" --json
expect_in "json" "$work/out" '"target_name1": "Konzern"'
expect_in "json" "$work/out" '"write_log_file": 0'
expect_in "json" "$work/out" '"fiscal_year_text": "2026"'
expect_in "malformed flag warned" "$work/err" "Log=x"
check "plain" 0 "$cli" show "$work/good.kno"
expect_in "plain" "$work/out" "mandant_text: 1 / Nordwerk"
check "check passes" 0 "$cli" check "$work/good.kno"
expect_in "check passes said" "$work/out" "Das Set kann gespeichert und konsolidiert werden:"
check "check fails" 1 "$cli" check "$work/bad.kno"
one_line "check fails" "$work/err"
check "missing file" 1 "$cli" show "$work/none.kno"
one_line "missing file" "$work/err"
check "not a set" 1 "$cli" show "$work/noise.kno"
one_line "not a set" "$work/err"
check "a folder" 1 "$cli" check "$work"
check "unknown command" 2 "$cli" frobnicate
# The README lists every command and option the program's help names.
readme="$(dirname "$0")/../../README.md"
"$cli" --help >"$work/help" 2>&1
for word in $(grep -o -- '--[a-z-]*\|^  [a-z]* SET.kno\|^  demo' "$work/help" | sed 's/ SET.kno//' | sort -u); do
  grep -q -- "${word# }" "$readme" || { echo "FAIL: '$word' of --help is not in the README"; failures=$((failures + 1)); }
done
# A row whose text held the field separator "ÿ" opens with its fields moved, but is refused by the
# check a run makes; a value longer than the file is read back refuses the set at once.
printf '[HDR]\r\nMBez1=Konzern\r\nDbeg=01.01.2026\r\nDend=31.12.2026\r\nDkons=31.12.2026\r\nNrMan=1\r\n[MLIST]\r\nM_0=1 / Nordwerk\xff2026\xff\xff1\xff2\xff1_20_2\xff0\xff1\xff1\xff0\xffKonsolidierung L'"'"'Ha\xff-les-Roses\xff20\xff\xffQuartal\r\n' >"$work/moved.kno"
check "show a moved row" 0 "$cli" show "$work/moved.kno"
expect_in "moved design key shown" "$work/out" "design_key: -les-Roses"
check "check a moved row" 1 "$cli" check "$work/moved.kno"
expect_in "moved row refused" "$work/err" "Das Zeichen ÿ steht in einem Text der Zeile 1"
{ printf '[HDR]\r\nMBez1=Konzern\r\nLogPath=/'; head -c 420 /dev/zero | tr '\0' p; printf '\r\nNrMan=0\r\n'; } >"$work/long.kno"
check "a cut value" 1 "$cli" check "$work/long.kno"
expect_in "cut value refused" "$work/err" "Wert im Set länger als 399 Zeichen: LogPath"
one_line "cut value refused" "$work/err"

# A set that names a profile the server does not have is never run elsewhere: without a profile
# file the server would fall back on its default database. Check, run and preview say so in one
# line, and the preview writes nothing.
printf '[HDR]\r\nMBez1=Konzern\r\nDbeg=01.01.2026\r\nDend=31.12.2026\r\nDkons=31.03.2026\r\nLogPath=%s/profile.log\r\nDBProfile=1\r\nDBProfileName=Gruppe\r\nNrMan=1\r\n[MLIST]\r\nM_0=1 / Nordwerk\xff2026\r\n' "$work" >"$work/profile.kno"
export VELUSERVER_PROFILES="$work/profiles.ini" VELUSERVER_DB="$work/default.db"
for command in "check" "run --preview" "run"; do
  expected=3
  [ "$command" = check ] && expected=1
  # shellcheck disable=SC2086 # the command's words
  check "no profile file: $command" "$expected" "$cli" $command "$work/profile.kno"
  expect_in "no profile file: $command" "$work/err" "Datenbankprofil des Sets unbekannt. Profile: keine (DBProfileName=Gruppe)"
  grep "Datenbankprofil" "$work/err" >"$work/said"
  one_line "no profile file: $command" "$work/said"
done
printf '[Archiv]\nengine=sqlite\npath=%s/archiv.db\n' "$work" >"$work/profiles.ini"
check "only another profile: check" 1 "$cli" check "$work/profile.kno"
expect_in "only another profile: check" "$work/err" "Profile: Archiv (DBProfileName=Gruppe)"
check "only another profile: preview" 3 "$cli" run --preview "$work/profile.kno"
expect_in "only another profile: preview" "$work/err" "Datenbankprofil des Sets unbekannt. Profile: Archiv (DBProfileName=Gruppe)"
for written in default.db archiv.db profile.log; do
  [ ! -e "$work/$written" ] || { echo "FAIL: $written was written"; failures=$((failures + 1)); }
done
unset VELUSERVER_PROFILES VELUSERVER_DB

# Group rules: tables imported from spreadsheet CSV files and written back, shares, strictness;
# a bad file is named by line and column and changes nothing.
printf '[HDR]\r\nMBez1=Konzern\r\nNrMan=2\r\n[MLIST]\r\nM_0=1 / Nordwerk\xff2026\xff\xff11\r\nM_1=2 / S\xfcdhaus\xff2026\xff\xff12\r\n' >"$work/rules.kno"
cp "$work/rules.kno" "$work/rules-before.kno"
printf '\xef\xbb\xbfQuelle,Konzern,Bezeichnung\r\n6000,4000,"L\xc3\xb6hne, Geh\xc3\xa4lter"\r\n6010,4000,\r\n' >"$work/accounts.csv"
check "rules without any" 0 "$cli" rules "$work/rules.kno"
expect_in "rules without any" "$work/out" "1: 1 / Nordwerk, share 100.00 %, no table"
expect_in "rules without any" "$work/out" "eliminations: none"
cmp -s "$work/rules.kno" "$work/rules-before.kno" || { echo "FAIL: showing the rules changed the set"; failures=$((failures + 1)); }
printf 'Quelle;Konzern\n6000;4000\n6000;4100\n' >"$work/twice.csv"
check "a number twice" 1 "$cli" rules import "$work/rules.kno" --source 1 --accounts "$work/twice.csv"
expect_in "a number twice" "$work/err" "twice.csv:3:1: Nummer ist schon zugeordnet: 6000"
one_line "a number twice" "$work/err"
cmp -s "$work/rules.kno" "$work/rules-before.kno" || { echo "FAIL: a refused import changed the set"; failures=$((failures + 1)); }
check "import" 0 "$cli" rules import "$work/rules.kno" --source 1 --accounts "$work/accounts.csv"
expect_in "import" "$work/out" "2 accounts"
check "a share" 0 "$cli" rules set "$work/rules.kno" --source 2 --share 60,5
check "a share of 0" 2 "$cli" rules set "$work/rules.kno" --source 2 --share 0
check "a source the set lacks" 2 "$cli" rules set "$work/rules.kno" --source 3 --share 50
check "strict" 0 "$cli" rules set "$work/rules.kno" --strict yes
check "rules shown" 0 "$cli" rules "$work/rules.kno"
expect_in "rules shown: strict" "$work/out" "strict: yes"
expect_in "rules shown: share" "$work/out" "2: 2 / Südhaus, share 60.50 %"
expect_in "rules shown: entry" "$work/out" "6000 -> 4000  Löhne, Gehälter"
check "rules in json" 0 "$cli" show --json "$work/rules.kno"
expect_in "rules in json" "$work/out" '"12": "60.50"'
check "export" 0 "$cli" rules export "$work/rules.kno" --source 1 --accounts "$work/out.csv"
printf 'Quelle;Konzern;Bezeichnung\r\n6000;4000;L\xf6hne, Geh\xe4lter\r\n6010;4000;\r\n' >"$work/expected.csv"
cmp -s "$work/out.csv" "$work/expected.csv" || { echo "FAIL: the exported table differs"; failures=$((failures + 1)); }
check "export of a table the source lacks" 1 "$cli" rules export "$work/rules.kno" --source 2 --accounts "$work/none.csv"
check "a shared table" 0 "$cli" rules import "$work/rules.kno" --shared "Gruppe Süd" --source 2 --cost-objects "$work/accounts.csv"
check "a shared table shown" 0 "$cli" rules "$work/rules.kno"
expect_in "a shared table shown" "$work/out" '2: 2 / Südhaus, share 60.50 %, shared table "Gruppe Süd"'
check "its own table is not the shared one" 1 "$cli" rules import "$work/rules.kno" --source 2 --accounts "$work/accounts.csv"

# Eliminations: rules imported from an eight-column CSV file and written back as it was, settings
# the set can keep; a bad file or settings the set cannot keep are refused in one line and change
# nothing.
printf 'Mandant;Konto;Kostenstelle;Kostentr\xe4ger;Gegenmandant;Gegenkonto;Gegenkostenstelle;Gegenkostentr\xe4ger\r\n11;4000;100;;12;6000;;\r\n12;4100;;;11;6100;;7\r\n' >"$work/eliminations.csv"
cp "$work/rules.kno" "$work/rules-before.kno"
for bad in '11;4000;;;99;6000|1:5: Kein Quellmandant des Sets: 99' \
  '11;4000;;;11;6000|1:5: Beide Seiten im selben Mandanten' \
  '11;;100;;12;6000|1:2: Mandant und Konto beider Seiten angeben' \
  '11;4000;;;12;6000;;;x|1:9: Eine Regel hat acht Spalten' \
  '11;4000;;;12;6000\r\n12;6000;;;11;4000|2:1: Regel steht doppelt, zuerst in Zeile 1'; do
  printf '%b\r\n' "${bad%%|*}" >"$work/bad-eliminations.csv"
  check "bad eliminations: ${bad#*|}" 1 "$cli" rules import "$work/rules.kno" --eliminations "$work/bad-eliminations.csv"
  expect_in "bad eliminations: ${bad#*|}" "$work/err" "bad-eliminations.csv:${bad#*|}"
  one_line "bad eliminations: ${bad#*|}" "$work/err"
done
cmp -s "$work/rules.kno" "$work/rules-before.kno" || { echo "FAIL: a refused elimination file changed the set"; failures=$((failures + 1)); }
check "eliminations imported" 0 "$cli" rules import "$work/rules.kno" --eliminations "$work/eliminations.csv"
expect_in "eliminations imported" "$work/out" "eliminations: 2 rules"
check "eliminations exported" 0 "$cli" rules export "$work/rules.kno" --eliminations "$work/out.csv"
cmp -s "$work/out.csv" "$work/eliminations.csv" || { echo "FAIL: the exported eliminations differ"; failures=$((failures + 1)); }
check "eliminations beside a table the source lacks" 1 "$cli" rules export "$work/rules.kno" --eliminations "$work/none.csv" --source 2 --accounts "$work/none-accounts.csv"
[ ! -e "$work/none.csv" ] || { echo "FAIL: a refused export wrote the eliminations"; failures=$((failures + 1)); }
cp "$work/rules.kno" "$work/rules-before.kno"
check "a booked difference without its account" 1 "$cli" rules set "$work/rules.kno" --difference booked --tolerance 1
expect_in "a booked difference without its account" "$work/err" "Differenzkonto fehlt"
one_line "a booked difference without its account" "$work/err"
check "an elimination cost centre of 0" 1 "$cli" rules set "$work/rules.kno" --elimination-cost-centre 0
expect_in "an elimination cost centre of 0" "$work/err" "Kostenstelle der Eliminierung: ganze Zahl ab 1"
check "a text with the separator" 1 "$cli" rules set "$work/rules.kno" --elimination-text "Konzern$(printf '\xc3\xbf')intern"
check "a tolerance of three decimals" 2 "$cli" rules set "$work/rules.kno" --tolerance 0.505
check "a difference neither left nor booked" 2 "$cli" rules set "$work/rules.kno" --difference halb --difference-account 8990
cmp -s "$work/rules.kno" "$work/rules-before.kno" || { echo "FAIL: refused elimination settings changed the set"; failures=$((failures + 1)); }
check "elimination settings" 0 "$cli" rules set "$work/rules.kno" --tolerance 0,5 --difference booked --difference-account 8990 --elimination-cost-centre 9980 --elimination-description "Konzern intern" --elimination-text "Elim. Q1"
check "eliminations shown" 0 "$cli" rules "$work/rules.kno"
expect_in "eliminations shown" "$work/out" "eliminations: 2 rules"
expect_in "eliminations shown: cost centre" "$work/out" "cost centre: 9980 Konzern intern"
expect_in "eliminations shown: text" "$work/out" "booking text: Elim. Q1"
expect_in "eliminations shown: tolerance" "$work/out" "tolerance: 0.50"
expect_in "eliminations shown: difference" "$work/out" "difference: booked on account 8990"
expect_in "eliminations shown: a rule" "$work/out" "Mandant 11 (1 / Nordwerk): account 4000, cost centre 100 <-> Mandant 12 (2 / Südhaus): account 6000$"
expect_in "eliminations shown: a cost object" "$work/out" "account 6100, cost object 7$"
check "eliminations in json" 0 "$cli" show --json "$work/rules.kno"
expect_in "eliminations in json" "$work/out" '"difference": "booked"'
expect_in "eliminations in json: a side" "$work/out" '"mandant_text": "2 / Südhaus"'
printf '11;4010;;;12;6010\r\n' >"$work/one-elimination.csv"
check "eliminations replaced" 0 "$cli" rules import "$work/rules.kno" --eliminations "$work/one-elimination.csv"
check "eliminations replaced: shown" 0 "$cli" rules "$work/rules.kno"
expect_in "eliminations replaced: shown" "$work/out" "eliminations: 1 rules"
expect_in "eliminations replaced: settings kept" "$work/out" "tolerance: 0.50"

# Currencies: the rates of the bank's historical file averaged per period, a refused file that
# leaves the set as it was, and a check that names what a run would book without a rate.
printf '[HDR]\r\nMBez1=Konzern\r\nDbeg=01.01.2026\r\nDend=31.12.2026\r\nDkons=28.02.2026\r\nPeriodcode=1\r\nNRPeriod=2\r\nNrMan=1\r\n[MLIST]\r\nM_0=1 / Nordwerk\xff2026\xff\xff11\r\n' >"$work/rates.kno"
check "a group currency" 0 "$cli" rules set "$work/rates.kno" --currency chf
check "a source's currency" 0 "$cli" rules set "$work/rates.kno" --source 1 --currency EUR
check "not a currency" 2 "$cli" rules set "$work/rates.kno" --currency Franken
check "a check without rates" 1 "$cli" check "$work/rates.kno"
expect_in "a check without rates" "$work/err" "EUR M01, EUR M02"
cp "$work/rates.kno" "$work/rates-before.kno"
printf 'EUR;M01;0,95\r\nEUR;M19;1\r\n' >"$work/bad-rates.csv"
check "a bad rate file" 1 "$cli" rates import "$work/rates.kno" "$work/bad-rates.csv"
expect_in "a bad rate file" "$work/err" "bad-rates.csv:2:2:"
cmp -s "$work/rates.kno" "$work/rates-before.kno" || { echo "FAIL: a refused rate file changed the set"; failures=$((failures + 1)); }
check "the bank's file" 0 "$cli" rates import "$work/rates.kno" "$(dirname "$0")/../data/rates/eurofxref-hist.csv"
check "rates shown" 0 "$cli" rates "$work/rates.kno"
expect_in "rates shown" "$work/out" "EUR;M02;0.945"
# A run holds the set until it writes its end into it: a change meanwhile is refused, not lost.
sleep 60 &
holder=$!
printf '%s\nsleep\n%s\n' "$holder" "$(hostname)" >"$work/rates.kno.lock"
cp "$work/rates.kno" "$work/rates-held.kno"
check "rates while a run holds the set" 1 "$cli" rates import "$work/rates.kno" "$(dirname "$0")/../data/rates/eurofxref.csv"
expect_in "rates while a run holds the set" "$work/err" "(sleep $holder)"
check "a currency while a run holds the set" 1 "$cli" rules set "$work/rates.kno" --currency USD
cmp -s "$work/rates.kno" "$work/rates-held.kno" || { echo "FAIL: a held set was changed"; failures=$((failures + 1)); }
kill "$holder"
wait "$holder" 2>/dev/null
rm -f "$work/rates.kno.lock"
check "rules show the currency" 0 "$cli" rules "$work/rates.kno"
expect_in "rules show the currency" "$work/out" "1: 1 / Nordwerk, share 100.00 %, no table, currency EUR, translated"

# What the user is told about a set speaks the program's language; usage stays English.
mkdir -p "$work/registry"
printf '[Software/quiro/veluda/Projekt]\nSprache=F\n' >"$work/registry/current_user.ini"
check "not a set, in French" 1 "$cli" show "$work/noise.kno"
expect_in "not a set, in French" "$work/err" "Pas un fichier de jeu de ce programme"
check "missing file, in French" 1 "$cli" check "$work/none.kno"
expect_in "missing file, in French" "$work/err" "Aucun fichier de jeu sous"
check "show without file" 2 "$cli" show

finish "velukons-cli set commands"
