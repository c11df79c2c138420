#!/usr/bin/env bash
# The two command-line programs as their commands declare them: a mistake named, the man pages
# and the bash completion in step with the options the programs take.
set -u
cli="$1"
admin="$2"
man_pages="$3"
source "$(dirname "$0")/../support/cli_checks.sh"
export VELUKONS_REGISTRY_DIR="$work/registry"

check "unknown option" 2 "$cli" run --frobnicate "$work/x.kno"
expect_in "unknown option named" "$work/err" "frobnicate"
one_line "unknown option" "$work/err"
check "missing value" 2 "$cli" run "$work/x.kno" --chart
expect_in "missing value named" "$work/err" "chart"
check "too many arguments" 2 "$cli" diff "$work/x.kno" only-one-run
expect_in "too many arguments: usage" "$work/err" "usage: velukons-cli diff SET.kno \[RUN_A RUN_B\]"
check "a command's help" 0 "$cli" run --help
expect_in "a command's help" "$work/out" "--replace-mandant yes|no"
check "a wrong subcommand" 2 "$admin" user remove someone
expect_in "a wrong subcommand" "$work/err" "usage: veluserver-admin user add NAME"
check "unknown admin option" 2 "$admin" mandants --verbose "$work/db"
expect_in "unknown admin option named" "$work/err" "verbose"

# Every option a program takes stands in its man page, and the man page names no other.
for program in "$cli" "$admin"; do
  name=$(basename "$program")
  check "$name completion" 0 "$program" --bash-completion
  cp "$work/out" "$work/$name.bash"
  takes=$(grep -o 'options="[^"]*"' "$work/$name.bash" | cut -d'"' -f2 | tr ' ' '\n' | sort -u)
  page="$man_pages/$name.1"
  named=$(grep -o '\\-\\-[a-z][a-z\\-]*' "$page" | sed 's/\\-/-/g' | sort -u)
  for option in $takes; do
    [ "$option" = --help ] && continue
    grep -qx -- "$option" <<<"$named" ||
      { echo "FAIL: $name $option is not in its man page"; failures=$((failures + 1)); }
  done
  for option in $named; do
    [ "$option" = --version ] && [ "$name" = velukons-cli ] && continue
    grep -qx -- "$option" <<<"$takes" ||
      { echo "FAIL: $name's man page names $option, which it does not take"; failures=$((failures + 1)); }
  done
done

# The completion offers what a user would type next.
completes() { # description, script, expected words, words typed (the last one being completed)
  local what=$1 script=$2 expected=$3
  shift 3
  local got
  got=$(cd "$work" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
    COMPREPLY=(); complete -p "$1" >/dev/null && $(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/");
    echo "${COMPREPLY[*]}"' _ "$script" "$@")
  [ "$got" = "$expected" ] || { echo "FAIL: $what: '$got', expected '$expected'"; failures=$((failures + 1)); }
}
mkdir -p "$work/sets" && touch "$work/sets/konzern.kno"
completes "commands" "$work/velukons-cli.bash" "run rules" velukons-cli ru
completes "options" "$work/velukons-cli.bash" "--replace-mandant --replace-year" velukons-cli run x --rep
completes "choices" "$work/velukons-cli.bash" "yes no" velukons-cli run x --replace-year ""
completes "set files" "$work/velukons-cli.bash" "sets/konzern.kno" velukons-cli check sets/k
completes "admin subcommand" "$work/veluserver-admin.bash" "add" veluserver-admin user ""
completes "admin option" "$work/veluserver-admin.bash" "--scale" veluserver-admin demo db --s

finish "command lines"
