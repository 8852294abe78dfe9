#!/usr/bin/env bash
# Every module includes only its own headers and those of the modules below it, and links only
# the modules below it:
#   console -> client -> settings -> output -> value -> protocol -> error -> text
# A header of a higher module included from a lower one would compile (all modules share the
# include root), and a higher module named in a lower one's link list would link, so the order is
# checked here: the includes of src/MODULE, and the link lists of src/CMakeLists.txt
# (zembrova_module(NAME DEPS...) and target_link_libraries(module_NAME ...)).
set -euo pipefail
src=${1:?usage: layers_test.sh SOURCE_DIR}/src
order=(text error protocol value output settings client console)
status=0

# The modules at or below `module`, as " text error ... module ".
allowed_for() {
  local i
  for ((i = 0; i < ${#order[@]}; ++i)); do
    if [[ ${order[i]} == "$1" ]]; then
      echo " ${order[*]:0:i+1} "
      return
    fi
  done
}

for module in "${order[@]}"; do
  allowed=$(allowed_for "$module")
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

# Each command of src/CMakeLists.txt on one line, comments dropped, then those that give a
# module's link list: the module, then what it links.
while read -r module linked; do
  allowed=$(allowed_for "$module")
  [[ -n $allowed ]] || continue  # not one of the layered modules
  for library in $linked; do
    [[ $library == module_* ]] || continue
    if [[ $allowed != *" ${library#module_} "* ]]; then
      echo "src/CMakeLists.txt links $library, above $module, to module_$module"
      status=1
    fi
  done
done < <(sed 's/#.*//' "$src/CMakeLists.txt" | tr '\n' ' ' |
  grep -oE '(zembrova_module|target_link_libraries)\([^)]*\)' |
  sed -E 's/^zembrova_module\( *([a-z_]+)/\1/; s/^target_link_libraries\( *module_([a-z_]+)/\1/;
          s/\)$//; s/\b(PUBLIC|PRIVATE|INTERFACE)\b//g' |
  grep -E '^[a-z_]+( |$)' || true)
exit "$status"
