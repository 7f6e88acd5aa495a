#!/usr/bin/env bash
# The include check passes on the tree as it stands and fails, naming the
# file and the line, on a tree with an include against the layers.
set -euo pipefail
check="$1/tools/check-includes"
"$check" "$1"

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform/dbf" "$tree/link" "$tree/store"
printf '#pragma once\n' > "$tree/link/frame.h"
printf '#pragma once\n\n#include "link/frame.h"\n' > "$tree/platform/dbf/table.h"
printf '#include <QWidget>\n' > "$tree/store/data_files.cpp"
printf '#include "platform/dbf/table.h"\n' > "$tree/link/runs.cpp"

if out=$("$check" "$tree"); then
  echo "the check passed a tree with wrong-way includes"; exit 1
fi
expect() {
  grep -qF "$1" <<<"$out" || { echo "missing from the report: $1"; echo "$out"; exit 1; }
}
expect "platform/dbf/table.h:3: includes link/frame.h"
expect "store/data_files.cpp:1: includes <QWidget>"
if grep -q "link/runs.cpp" <<<"$out"; then
  echo "a downward include was reported"; echo "$out"; exit 1
fi
