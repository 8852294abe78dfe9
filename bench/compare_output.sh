#!/usr/bin/env bash
# Compares what two console binaries print for the same statement, in every output format and at
# several batch sizes: standard output byte for byte, standard error apart from the timings.
#
#   bench/compare_output.sh OLD_BINARY NEW_BINARY HOST:PORT...
#
# Each HOST:PORT is a server of the console's protocol, e.g. the harness's bench server of
# ../shared/bench (`server --port 0 --form msgpack --rows 100000`, one per result form), or the
# stand-in serving bench/value_kinds.json (`zembrova_standin --scenario bench/value_kinds.json`),
# which answers STATEMENT=p with every kind of protocol value (absent elements included) and
# STATEMENT=m with every kind of MessagePack value, graph elements and schema values among them.
# Env: BATCHES (default "10000 32 7"), STATEMENT (default "MATCH (n) RETURN n"), FORMATS (default
# every output format).
# Exit: 0 when every output is the same, 1 otherwise.
set -euo pipefail
old=$1 new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mask() { sed -E 's/spends: [0-9]+ms/spends: Nms/; s/SystemTime \{ tv_sec: [0-9]+, tv_nsec: [0-9]+ \}/SystemTime/'; }
failed=0
for endpoint in "$@"; do
  for batch in ${BATCHES:-10000 32 7}; do
    for format in ${FORMATS:-table csv tsv jsonl vertical dot graphml}; do
      for side in old new; do
        # An empty working directory and home: no configuration file is read.
        (cd "$work" && HOME="$work" ZEMBROVA_OUTPUT_FORMAT=$format "${!side}" -u bench -p bench \
          -e "$endpoint" --batch-size "$batch" -q "${STATEMENT:-MATCH (n) RETURN n}" \
          >"$work/out.$side" 2>"$work/err.$side") || true
        mask <"$work/out.$side" >"$work/masked.$side"
        mask <"$work/err.$side" >"$work/errmasked.$side"
      done
      if cmp -s "$work/masked.old" "$work/masked.new" && cmp -s "$work/errmasked.old" "$work/errmasked.new"; then
        verdict=same
      else
        verdict=DIFFERENT
        failed=1
      fi
      echo "$endpoint batch $batch $format: $verdict ($(wc -c <"$work/out.new") bytes)"
    done
  done
done
exit "$failed"
