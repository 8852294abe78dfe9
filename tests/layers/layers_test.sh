#!/usr/bin/env bash
# Every module includes only its own headers and those of the modules below it:
#   console -> client -> settings -> output -> value -> protocol -> error -> text
# A header of a higher module included from a lower one would compile (all modules share the
# include root), so the order is checked here.
set -euo pipefail
src=${1:?usage: layers_test.sh SOURCE_DIR}/src
order=(text error protocol value output settings client console)
status=0
for ((i = 0; i < ${#order[@]}; ++i)); do
  module=${order[i]}
  allowed=" ${order[*]:0:i+1} "
  while IFS= read -r line; do
    file=${line%%:*}
    included=${line#*#include \"}
    included=${included%%/*}
    if [[ $allowed != *" $included "* ]]; then
      echo "${file#"$src"/} includes a header of $included, above $module: ${line#*:}"
      status=1
    fi
  done < <(grep -rE '^#include "[a-z_]+/' "$src/$module" || true)
done
exit "$status"
