#!/usr/bin/env bash
# Every module includes only its own headers and those of the modules it uses, directly or through
# another module: the modules and what each uses are read from the zembrova_module lines of
# src/CMakeLists.txt (a dependency is written `module_NAME`), so the build and this check cannot
# disagree. A header of a module that is not used would compile (all modules share the include
# root), so it is caught here. Also checked: no two source files of src/ share a name, so that an
# include or a stack trace names one file.
set -euo pipefail
src=${1:?usage: layers_test.sh SOURCE_DIR}/src
status=0

declare -A uses=()  # module -> the modules it uses directly, space-separated
modules=()
while read -r name deps; do
  modules+=("$name")
  direct=""
  for dep in $deps; do
    [[ $dep == module_* ]] && direct+=" ${dep#module_}"
  done
  uses[$name]=$direct
done < <(sed -nE 's/^zembrova_module\(([a-z_]+)(.*)\)$/\1 \2/p' "$src/CMakeLists.txt")

# The modules a module may include: itself and everything it uses, at any depth.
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

for module in "${modules[@]}"; do
  allowed=$(reachable "$module")
  while IFS= read -r line; do
    file=${line%%:*}
    included=${line#*#include \"}
    included=${included%%/*}
    if [[ $allowed != *" $included "* ]]; then
      echo "${file#"$src"/} includes a header of $included, which $module does not use: ${line#*:}"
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
