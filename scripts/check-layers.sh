#!/usr/bin/env bash
# Fails when a file includes a header of a higher layer. Layers, lowest first: platform, contract,
# common, server, set, booking, run, charts, gui, app; a layer includes only its own and lower layers. The
# stand-in server (veluserver/) includes the platform and the contract alone.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(platform contract common server set booking run charts gui app)
rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}
failures=0
while IFS= read -r file; do
  if [[ $file == veluserver/* ]]; then
    own=$(rank contract)
  else
    own=$(rank "$(echo "$file" | cut -d/ -f2)")
  fi
  while IFS= read -r included; do
    folder=${included%%/*}
    [ "$folder" = "$included" ] && continue # a header of the file's own folder
    other=$(rank "$folder")
    [ "$other" -lt 0 ] && continue # not a layer of the program (Qt, the server's own)
    if [ "$other" -gt "$own" ]; then
      echo "layers: $file includes $included, a higher layer"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files 'src/*.h' 'src/*.cpp' 'veluserver/*.h' 'veluserver/*.cpp')
[ "$failures" -eq 0 ] && echo "layers: every include goes to the same or a lower layer"
exit $((failures > 0))
