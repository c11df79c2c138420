#!/usr/bin/env bash
# The program installed as a user installs it: into a prefix of its own, run from there with
# nothing of the build folder, and its desktop files as the desktop's own tools read them.
set -u
build="$1"
source "$(dirname "$0")/../support/cli_checks.sh"
prefix="$work/prefix"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export VELUKONS_REGISTRY_DIR="$work/home/registry" VELUSERVER_PROFILES="$work/home/profiles.ini"
export VELUSERVER_DB="$work/home/default.db"

check "install" 0 cmake --install "$build" --prefix "$prefix"
for file in bin/velukons bin/velukons-cli bin/veluserver-admin share/velukons/lbl_d.txt \
  share/velukons/lbl_f.txt share/velukons/velukons.ini share/velukons/velukons_de.qhc \
  share/velukons/velukons_de.qch share/velukons/velukons_fr.qhc share/velukons/velukons_fr.qch \
  share/man/man1/velukons-cli.1.gz \
  share/man/man1/veluserver-admin.1.gz share/applications/velukons.desktop \
  share/bash-completion/completions/velukons-cli share/bash-completion/completions/veluserver-admin \
  share/metainfo/io.github.velukons.velukons.metainfo.xml \
  share/icons/hicolor/scalable/apps/velukons.svg share/mime/packages/velukons-set.xml; do
  [ -e "$prefix/$file" ] || { echo "FAIL: $file not installed"; failures=$((failures + 1)); }
done

check "version" 0 "$prefix/bin/velukons-cli" --version
expect_in "version" "$work/out" "1.0.0"
# The demo needs the label files: found in share/velukons, not beside the program.
check "demo from the prefix" 0 "$prefix/bin/velukons-cli" demo --scale 1
expect_in "demo from the prefix" "$work/out" "Die Konsolidierung wurde erfolgreich beendet."
[ -z "$(ls -A "$prefix/bin" | grep -v -x -e velukons -e velukons-cli -e veluserver-admin)" ] ||
  { echo "FAIL: the run wrote into the program folder"; ls "$prefix/bin"; failures=$((failures + 1)); }

if command -v man >/dev/null; then
  check "man page renders" 0 man --warnings -l "$prefix/share/man/man1/velukons-cli.1.gz"
  [ -s "$work/err" ] && { echo "FAIL: man warns"; cat "$work/err"; failures=$((failures + 1)); }
fi

if command -v desktop-file-validate >/dev/null; then
  check "desktop entry" 0 desktop-file-validate "$prefix/share/applications/velukons.desktop"
  [ -s "$work/out" ] && { echo "FAIL: desktop-file-validate:"; cat "$work/out"; failures=$((failures + 1)); }
fi
if command -v appstreamcli >/dev/null; then
  check "metainfo" 0 appstreamcli validate --no-net \
    "$prefix/share/metainfo/io.github.velukons.velukons.metainfo.xml"
fi
if command -v update-mime-database >/dev/null; then
  check "mime type" 0 update-mime-database "$prefix/share/mime"
  expect_in "mime type" "$prefix/share/mime/globs2" "application/x-velukons-set:\*.kno"
fi
finish install
