#!/usr/bin/env bash
# Checks a Debian package of the console: its name, version and files; its changelog and the
# time stamps taken from it; a declared dependency on the package of every shared library the
# console links; the graph drawing programs as recommended packages; no error from lintian;
# and, when run as root on a machine where the package is not installed yet, that it installs
# with apt-get, runs, and removes cleanly.
#   package_test.sh PACKAGE.deb
set -euo pipefail
deb=$(realpath "${1:?usage: package_test.sh PACKAGE.deb}")
name=zembrova-client
work=$(mktemp -d)
installed_here=0
cleanup() {
  if ((installed_here)); then
    apt-get remove -y -qq -o DPkg::Lock::Timeout=300 "$name" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
export LC_ALL=C.UTF-8
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

[[ $(dpkg-deb -f "$deb" Package) == "$name" ]] || fail "package name is not $name"
version=$(dpkg-deb -f "$deb" Version)
# What an install puts on a machine, and the files that describe the package itself.
expected=$(cat "$(dirname "$0")"/{installed_files,package_only_files} | sed 's|^|./usr/|' | sort)
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[[ $actual == "$expected" ]] || fail "package files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"

dpkg-deb -x "$deb" "$work/extracted"
console=$work/extracted/usr/bin/zembrova_client
label=$("$console" -v) || fail "the packaged console does not run"
[[ $label == "${version//./-}_"* ]] || fail "version label '$label' does not match package version $version"
! readelf -S "$console" | grep -q '\.debug_info' || fail "the packaged console is not stripped"

# The changelog's latest entry is this version, and its date (or SOURCE_DATE_EPOCH, when the
# package was made with it set) is every time stamp in the package, so that the same build gives
# the same package.
changelog=$work/extracted/usr/share/doc/$name/changelog.gz
if [[ -f $changelog ]]; then
  gunzip -c "$changelog" >"$work/changelog"
  [[ $(dpkg-parsechangelog -l "$work/changelog" -S Version) == "$version" ]] ||
    fail "the latest changelog entry is not version $version"
  epoch=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$work/changelog" -S Timestamp)}
  released=$(date -u -d "@$epoch" '+%F %T')
  stamps=$(dpkg-deb --fsys-tarfile "$deb" | tar -t -v --utc --full-time | awk '{print $4, $5}' |
    sort -u)
  [[ $stamps == "$released" ]] || fail "time stamps other than $released:"$'\n'"$stamps"
fi

# Errors of lintian fail the test; its warnings are shown.
if lintian_output=$(lintian --fail-on error "$deb" 2>&1); then
  grep -v '^running with root privileges' <<<"$lintian_output" || true
else
  fail "lintian reports errors:"$'\n'"$lintian_output"
fi

# Every library the console links must come with a declared dependency on its package.
depends=" $(dpkg-deb -f "$deb" Depends | sed 's/ *([^)]*)//g; s/,/ /g') "
libraries=$(readelf -d "$console" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $libraries ]] || fail "no shared library found in the packaged console"
for soname in $libraries; do
  # ldd names the dynamic loader by its path alone ("/lib64/ld-linux-x86-64.so.2 (0x...)").
  path=$(ldd "$console" | awk -v lib="$soname" '$1 == lib {print $3} $1 ~ ("/" lib "$") {print $1}')
  # An empty path would match every file dpkg knows.
  [[ $path == /* ]] || { fail "ldd does not resolve $soname"; continue; }
  # With /lib a link to /usr/lib, dpkg knows each file under one of its two names.
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null ||
    dpkg -S "${path#/usr}" 2>/dev/null || true)
  owner=${owner%%:*}
  [[ -n $owner ]] || { fail "no package owns $soname ($path)"; continue; }
  [[ $depends == *" $owner "* ]] || fail "Depends lacks $owner (for $soname): $depends"
done

# The programs that draw graphs are recommended, never required: the console runs without them.
recommends=" $(dpkg-deb -f "$deb" Recommends | sed 's/ *([^)]*)//g; s/,/ /g') "
for program_package in graphviz libgraph-easy-perl; do
  [[ $recommends == *" $program_package "* ]] || fail "Recommends lacks $program_package: $recommends"
  [[ $depends != *" $program_package "* ]] || fail "Depends names $program_package: $depends"
done

if ((EUID != 0)); then
  echo "not root: the package is not installed"
elif dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed'; then
  echo "$name is installed on this machine already: it is left as it is"
else
  # One install at a time on this machine, whichever checkout runs the test.
  exec 9>/run/lock/zembrova-package-test.lock
  flock -w 600 9 || fail "another package test holds the lock"
  # apt-get reads local packages as its unprivileged download user.
  cp "$deb" "$work/" && chmod a+rx "$work" && chmod a+r "$work/${deb##*/}"
  installed_here=1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 \
    "$work/${deb##*/}" >"$work/install.log" 2>&1 || fail "apt-get install failed: $(cat "$work/install.log")"
  [[ $(command -v zembrova_client) == /usr/bin/zembrova_client ]] || fail "zembrova_client not on PATH"
  [[ $(cd "$work" && zembrova_client -v) == "$label" ]] || fail "the installed zembrova_client -v differs"
  [[ $(man -w zembrova_client) == /usr/share/man/man1/zembrova_client.1.gz ]] || fail "man finds no page"
  apt-get remove -y -qq -o DPkg::Lock::Timeout=300 "$name" >"$work/remove.log" 2>&1 ||
    fail "apt-get remove failed: $(cat "$work/remove.log")"
  installed_here=0
  for file in $expected; do
    [[ ! -e ${file#.} ]] || fail "${file#.} is left after the package was removed"
  done
  ! dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'ok installed' ||
    fail "$name is still installed after apt-get remove"
fi

((failures == 0)) || exit 1
echo "package test passed"
