#!/usr/bin/env bash
# Installs the console from a build folder into a temporary DESTDIR and checks what a user gets:
# exactly the console, its manual page, its bash completion and its README, under the prefix
# asked for; the installed console runs; the manual page renders without any groff warning and
# documents every option; the completion file completes options and file names.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: install_test.sh BUILD_DIR}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
export LC_ALL=C.UTF-8

prefix=/opt/zembrova
DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$work/root$prefix

# Nothing but the files listed beside this test, and nothing outside the prefix.
expected=$(sed "s|^|${prefix#/}/|" "$(dirname "$0")/installed_files" | sort)
actual=$(cd "$work/root" && find . ! -type d | sed 's|^\./||' | sort)
[[ $actual == "$expected" ]] || fail "installed files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

# The installed console runs on its own: no path into the build folder is left in it.
console=$installed/bin/zembrova_client
if readelf -d "$console" | grep -E 'RPATH|RUNPATH' | grep -qF "$build"; then
  fail "the installed console still looks for libraries in $build"
fi
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
label=$(cd "$work" && "$console" -v) || fail "zembrova_client -v failed"
# The label printed by -v carries the project's version, its numbers joined by dashes.
[[ -n $version && $label == "${version//./-}_"* ]] ||
  fail "version label '$label' does not carry the project version '$version'"
help=$(cd "$work" && "$console" --help) || fail "zembrova_client --help failed"
[[ $help == "Usage: zembrova_client [OPTIONS]"$'\n'* ]] || fail "unexpected help screen: $help"
# The options as the help screen lists them, e.g. "-u, --user USER" or "--batch-size BATCH_SIZE".
help_entries=$(grep -E '^ +-' <<<"$help" | sed 's/^ *//; s/  .*//; s/[<>]//g')
(($(wc -l <<<"$help_entries") >= 12)) || fail "could not read the options of the help screen"

# The manual page: no warning from groff with every warning on, nor from man.
page=$installed/share/man/man1/zembrova_client.1.gz
[[ $(zcat "$page" | head -n 1) == *" \"zembrova_client $version\" "* ]] ||
  fail "the manual page's title does not carry the project version '$version'"
warnings=$(zcat "$page" | groff -ww -man -z 2>&1) || fail "groff failed on the manual page"
[[ -z $warnings ]] || fail "groff warns about the manual page: $warnings"
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed"
[[ -z $warnings ]] || fail "man warns about the manual page: $warnings"
rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
while IFS= read -r entry; do
  grep -qE "^ +${entry}\$" <<<"$rendered" || fail "the manual page does not list '$entry'"
done <<<"$help_entries"
for section in SYNOPSIS OPTIONS CONFIGURATION ENVIRONMENT FILES 'EXIT STATUS' EXAMPLES; do
  grep -qx "$section" <<<"$rendered" || fail "the manual page has no $section section"
done

# The completion, sourced in a plain bash, against a few file names.
mkdir -p "$work/files/sub"
touch "$work/files/sub/alpha.zql" "$work/files/sub/beta.toml" "$work/files/sub/b c.toml"
every_form=$(grep -oE -- '(^|[ ,])-(-[a-z-]+|[a-z])' <<<"$help_entries" | tr -d ' ,' | sort | xargs)
# Each case: the words after the command name (the last is the one being completed, <empty> an
# empty word) and the completions expected, sorted.
cases=(
  "--con|--config-path --connect-timeout"
  "-|$every_form"
  "-f sub/a|sub/alpha.zql"
  "--file sub/|sub/alpha.zql sub/b c.toml sub/beta.toml"
  "--config-path sub/b|sub/b c.toml sub/beta.toml"
  "--config-path = sub/be|sub/beta.toml"
  "-u alice --us|"
  "--user alice -|$(tr ' ' '\n' <<<"$every_form" | grep -vxE -- '-u|--user' | xargs)"
  "-e <empty>|"
  "-q <empty>|"
)
for case in "${cases[@]}"; do
  read -ra words <<<"${case%%|*}"
  want=${case#*|}
  # shellcheck disable=SC2016  # expanded by the inner bash
  got=$(cd "$work/files" && bash --norc --noprofile -c '
    source "$1"; shift
    complete -p zembrova_client | grep -q -- "-F _zembrova_client" || exit 3
    COMP_WORDS=(zembrova_client "${@/#<empty>/}"); COMP_CWORD=$#
    _zembrova_client
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' _ \
    "$installed/share/bash-completion/completions/zembrova_client" "${words[@]}") ||
    fail "completion of '${words[*]}' failed"
  [[ $got == "$want" ]] || fail "completing '${words[*]}' gave '$got', expected '$want'"
done

((failures == 0)) || exit 1
echo "install test passed"
