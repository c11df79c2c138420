#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from the build folder, clean for lintian,
# and working when unpacked into a root of its own.
set -u
build="$1"
source "$(dirname "$0")/../support/cli_checks.sh"
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
export VELUKONS_REGISTRY_DIR="$work/home/registry" VELUSERVER_PROFILES="$work/home/profiles.ini"
export VELUSERVER_DB="$work/home/default.db"

check "cpack" 0 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package"
package=$(ls "$work"/package/velukons_*_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || { echo "FAIL: no package built"; cat "$work/out" "$work/err"; finish package; }

check "contents" 0 dpkg-deb -c "$package"
for file in ./usr/bin/velukons ./usr/bin/velukons-cli ./usr/bin/veluserver-admin \
  ./usr/share/velukons/lbl_d.txt ./usr/share/velukons/lbl_f.txt ./usr/share/velukons/velukons.ini \
  ./usr/share/velukons/velukons_de.qhc ./usr/share/velukons/velukons_fr.qch \
  ./usr/share/applications/velukons.desktop ./usr/share/mime/packages/velukons-set.xml \
  ./usr/share/man/man1/velukons-cli.1.gz ./usr/share/doc/velukons/copyright \
  ./usr/share/bash-completion/completions/velukons-cli; do
  grep -q " $file\$" "$work/out" || { echo "FAIL: $file not in the package"; failures=$((failures + 1)); }
done
check "dependencies" 0 dpkg-deb -f "$package" Depends
for dependency in libqt6widgets6 libsodium23 libsqlite3-0 libpq5 libqt6sql6-sqlite; do
  expect_in "dependencies" "$work/out" "$dependency"
done

if command -v lintian >/dev/null; then
  # Errors and warnings fail; the informational tags (hardening notes and the like) do not.
  lintian --tag-display-limit 0 "$package" >"$work/lintian" 2>&1
  if grep -E '^[EW]: ' "$work/lintian"; then
    echo "FAIL: lintian"; failures=$((failures + 1))
  fi
fi

root="$work/root"
check "unpack" 0 dpkg -x "$package" "$root"
check "version from the package" 0 "$root/usr/bin/velukons-cli" --version
check "demo from the package" 0 "$root/usr/bin/velukons-cli" demo --scale 1
expect_in "demo from the package" "$work/out" "Die Konsolidierung wurde erfolgreich beendet."
finish package
