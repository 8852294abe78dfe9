#!/usr/bin/env bash
# The modules of src/ keep their layers:
#   console -> client -> settings -> output -> value -> protocol -> format -> picture -> error
#   -> text
# - each module links only modules below it (the link lists of src/CMakeLists.txt:
#   zembrova_module(NAME DEPS...) and target_link_libraries(module_NAME ...));
# - each module includes only its own headers and those of the modules it links, directly or
#   through another module, so that the build and the includes cannot disagree. A header of a
#   module that is not linked would compile (all modules share the include root), so it is caught
#   here;
# - every folder of src/ is a module, and no two source files share a name, so that an include or
#   a stack trace names one file.
set -euo pipefail
src=${1:?usage: layers_test.sh SOURCE_DIR}/src
order=(text error picture format protocol value output settings client console)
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

# Each command of src/CMakeLists.txt on one line, comments dropped, then those that give a
# module's link list: the module, then what it links.
declare -A uses=()  # module -> the modules it links directly, space-separated
while read -r module linked; do
  allowed=$(allowed_for "$module")
  if [[ -z $allowed ]]; then
    echo "src/CMakeLists.txt makes module_$module, which has no place in the layers"
    status=1
    continue
  fi
  for library in $linked; do
    [[ $library == module_* ]] || continue
    uses[$module]+=" ${library#module_}"
    if [[ $allowed != *" ${library#module_} "* ]]; then
      echo "src/CMakeLists.txt links $library, above $module, to module_$module"
      status=1
    fi
  done
  uses[$module]+=""
done < <(sed 's/#.*//' "$src/CMakeLists.txt" | tr '\n' ' ' |
  grep -oE '(zembrova_module|target_link_libraries)\([^)]*\)' |
  sed -E 's/^zembrova_module\( *([a-z_]+)/\1/; s/^target_link_libraries\( *module_([a-z_]+)/\1/;
          s/\)$//; s/\b(PUBLIC|PRIVATE|INTERFACE)\b//g' |
  grep -E '^[a-z_]+( |$)' || true)

# The modules a module may include: itself and everything it links, at any depth.
reachable() {
  local -A seen=()
  local todo=("$1") module
  while ((${#todo[@]})); do
    module=${todo[0]}
    todo=("${todo[@]:1}")
    [[ -n ${seen[$module]:-} ]] && continue
    seen[$module]=1
    # shellcheck disable=SC2206
    todo+=(${uses[$module]:-})
  done
  echo " ${!seen[*]} "
}

for module in "${!uses[@]}"; do
  allowed=$(reachable "$module")
  while IFS= read -r line; do
    file=${line%%:*}
    included=${line#*#include \"}
    included=${included%%/*}
    if [[ $allowed != *" $included "* ]]; then
      echo "${file#"$src"/} includes a header of $included, which $module does not link: ${line#*:}"
      status=1
    fi
  done < <(grep -rE '^#include "[a-z_]+/' "$src/$module" || true)
done

for dir in "$src"/*/; do
  module=$(basename "$dir")
  if [[ -z ${uses[$module]+set} ]]; then
    echo "src/$module is not a module of src/CMakeLists.txt"
    status=1
  fi
done

duplicates=$(find "$src" -name '*.h' -o -name '*.cc' | xargs -n1 basename | sort | uniq -d)
for name in $duplicates; do
  echo "two source files are named $name:" $(cd "$src" && find . -name "$name" | sort)
  status=1
done
exit "$status"
