#!/usr/bin/env bash
# Fails where the code calls a label by its bare numbers instead of its name, or where
# labels/names.tsv names a label the code no longer uses. The label readers themselves
# (common/labels.cpp, and the forms' table of "group/index" references) take numbers.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
bare=$(git grep -nE '(get_label|get_label_from)\((path, )?[0-9]' -- 'src/*.cpp' 'src/*.h' \
  ':!src/common/labels.cpp' || true)
if [[ -n $bare ]]; then
  echo "labels called by number instead of by name:"
  echo "$bare"
  status=1
fi
used=$(git grep -ohwE 'label::[a-z][a-z0-9_]*' -- 'src/*.cpp' 'src/*.h' | sort -u)
while IFS=$'\t' read -r group index name; do
  [[ -z $group || $group == \#* ]] && continue
  if ! grep -qx -- "label::$name" <<<"$used"; then
    echo "labels/names.tsv: $group/$index $name is used nowhere"
    status=1
  fi
done < labels/names.tsv
if [[ $status -eq 0 ]]; then
  echo "labels: every label is called by name, and every name is used"
fi
exit $status
