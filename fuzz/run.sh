#!/usr/bin/env bash
# Runs one fuzz target (after `make fuzz`) on a working copy of its seed corpus.
#   fuzz/run.sh datapacket [RUNS] [extra libFuzzer flags...]
# The working corpus and crash files go to build-fuzz/work/TARGET; crashes do
# not stop the run (fork mode), so several different ones can be collected.
# Replaying known findings: build-fuzz/fuzz_TARGET fuzz/regressions/TARGET/*
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:?target: datapacket, filter, rtf or settings}
runs=${2:-1000000}
shift $(( $# >= 2 ? 2 : 1 ))

binary=$root/build-fuzz/fuzz_$target
work=$root/build-fuzz/work/$target
mkdir -p "$work/corpus" "$work/artifacts"
if [[ -d $root/fuzz/corpus/$target ]]; then
  cp -n "$root/fuzz/corpus/$target"/* "$work/corpus/" 2>/dev/null || true
fi
flags=(-runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048
       -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
       -artifact_prefix="$work/artifacts/")
if [[ -f $root/fuzz/$target.dict ]]; then
  flags+=(-dict="$root/fuzz/$target.dict")
fi
exec "$binary" "${flags[@]}" "$@" "$work/corpus"
